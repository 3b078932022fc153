#pragma once

#include "mainwindow/HelpFile.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QTabWidget;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;

namespace sorvane {

// The program's help viewer: one non-modal window with Contents, Index and Search tabs beside a
// text pane, reused for every request. A help file that cannot be found or read is reported in
// the viewer's own pane, never by the caller.
class HelpViewer : public QWidget {
    Q_OBJECT
public:
    // Opens the help file at its Help Topics window (the Contents tab, the first topic shown).
    static void showHelpTopics(const QString& helpFile);
    // Opens the help file at the topic with the given context number.
    static void showContext(const QString& helpFile, int context);
    // The one viewer window, created on first use.
    static HelpViewer* instance();

    // Where a bare file name is looked for, in order: the current directory (the caller makes it
    // the start-up directory), beside the executable, the installed data directory, then the
    // install and source-tree layouts relative to the executable. An absolute name is used as is.
    static QStringList candidatePaths(const QString& helpFile);
    static QStringList candidatePaths(const QString& helpFile, const QStringList& directories);
    static QStringList searchDirectories();
    // The first candidate that exists as a file, or an empty string.
    static QString locate(const QStringList& candidates);

    // Loads the help file into the window; false (and a report in the pane) when it is missing
    // or unreadable.
    bool open(const QString& helpFile);
    bool openPath(const QString& path);
    void showTopicsWindow();
    bool showContextTopic(int context);
    bool showTopic(const QString& id);

    QString loadedPath() const { return loadedPath_; }
    const HelpFile& helpFile() const { return file_; }
    QString currentTopicId() const { return currentId_; }
    QTabWidget* tabs() const { return tabs_; }
    QTreeWidget* contentsTree() const { return contents_; }
    QListWidget* indexList() const { return index_; }
    QLineEdit* indexEdit() const { return indexEdit_; }
    QLineEdit* searchEdit() const { return searchEdit_; }
    QListWidget* searchResults() const { return results_; }
    QTextBrowser* pane() const { return pane_; }

    // Fills the Search tab's result list for a query; returns the number of topics found.
    int runSearch(const QString& query);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit HelpViewer(QWidget* parent = nullptr);
    QWidget* buildContentsTab();
    QWidget* buildIndexTab();
    QWidget* buildSearchTab();
    void fillContents();
    void fillIndex();
    void clearTopics();
    void report(const QString& html);
    void jumpInIndex(const QString& text);
    void openLink(const QUrl& url);
    void raiseWindow();
    void joinModalDialog();

    HelpFile file_;
    QString loadedPath_;
    QString currentId_;
    QTabWidget* tabs_ = nullptr;
    QTreeWidget* contents_ = nullptr;
    QLineEdit* indexEdit_ = nullptr;
    QListWidget* index_ = nullptr;
    QLineEdit* searchEdit_ = nullptr;
    QListWidget* results_ = nullptr;
    QTextBrowser* pane_ = nullptr;
};

} // namespace sorvane
