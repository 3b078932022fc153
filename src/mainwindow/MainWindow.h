#pragma once

#include "harvest/AddressOrder.h"
#include "prefs/SorvProPref.h"

#include <QMainWindow>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QToolBar;

namespace sorvane {

class FileOpener;
class TForm2;
class TListBoxHorz;
class TListBoxTabs;

// The main window: the address list, the file scan list, the menus and the tool bar. Every
// command is a short handler here that calls into the subsystem folders.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Commands (menu items, tool-bar buttons and shortcuts share one QAction each).
    void SelectFiles1Click();
    void RemoveFrom1Click();
    void scan1Click();
    void ClearScanHistory1Click();
    void New2Click();
    void DelimitedText1Click();
    void DelimitedText2Click();
    void HTML1Click();
    void WebPage1Click();
    void Preferences1Click();
    void Exit1Click();
    void AddaEntry1Click();
    void Copy1Click();
    void FindDialog1Find();
    void Delete1Click();
    void ClearSelection1Click();
    void InvertSelection1Click();
    void SelectAll1Click();
    void HelpTopics1Click();
    void About1Click();
    void listbox1Click();

    // Shared methods.
    void Displaystatus();
    void updateform(bool gaugeShown, qint64 maximum, qint64 position, const QString& message);
    void startpro();
    void endpro();
    void fixup();

    // State that tests and benchmarks look at.
    bool scanRunning() const { return m_scanRunning; }
    bool busy() const { return m_busy; }
    // True once the user confirmed Exit or closing the window.
    bool terminateRequested() const { return m_terminated; }
    int addressCount() const { return m_addressCount; }
    int selectedCount() const { return m_selectedCount; }
    int overflowCount() const { return m_overflowCount; }
    bool autosave() const { return m_autosave; }
    bool numbers() const { return m_numbers; }
    QString startupDirectory() const { return m_startupDir; }
    TPLVXPrefSorvPro& prefs() { return m_pref; }
    TListBoxTabs* addressList() const { return listbox1; }
    TListBoxHorz* fileList() const { return ListBox5; }
    TForm2* progressWindow() const { return Form2; }
    QToolBar* toolBar() const { return Panel1; }
    QLabel* topStatus() const { return m_statusBar1; }
    QLabel* captionBar() const { return m_statusBar2; }
    QAction* action(const QString& objectName) const;
    // Test seam: where the scan run opens its files (the files on disk until set).
    void setFileOpener(FileOpener& opener) { m_opener = &opener; }
    QMenu* saveListMenu() const { return m_saveListMenu; }
    QMenu* saveSelectedMenu() const { return m_saveSelectedMenu; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class ScanHooks;
    friend class ScanHooks;

    void buildActions();
    void buildMenus();
    void buildToolBar();
    void buildLayout();
    void placeOnScreen();
    void fitOuterSize();
    void FormCreate();
    void applyStartup();
    void setCommandsEnabled(bool hasEntries, bool hasSelection);
    void terminate();

    // Scan run pieces.
    void fillMasterSet(class ScanRun& run) const;
    QStringList dropFinishedEntries();
    void rebuildAddressList(class ScanRun& run);
    void addToFileList(const QString& title, QLatin1StringView marker);
    QString askOverflowFile();

    // Export pieces.
    QString chooseSaveFile(const QString& title, const QString& extension, const QString& filter);
    bool writeOut(const QString& fileName, const QByteArrayList& lines);
    void Saveasdelimited();
    void buildLines(QByteArrayList& lines, bool selectedOnly, const std::function<QByteArray(QByteArrayView)>& line);
    QByteArrayList buildDelimited(bool selectedOnly);
    QByteArrayList buildWebPage(bool selectedOnly);
    void finishWebPage(bool written);
    // Bulk selection family.
    void runSelectionLoop(const QString& message, const std::function<bool(bool)>& action, bool withFixup);
    bool containsAddress(const QString& text) const;
    void warnIfOverListmax();

    AddressOrder m_order;
    TPLVXPrefSorvPro m_pref;
    QString m_startupDir;
    QString m_helpFile;
    QString m_saveDir;
    bool m_scanRunning = false;
    bool m_busy = false;
    bool m_terminated = false;
    bool m_placing = true; // until the window is first exposed
    bool m_autosave = false;
    bool m_numbers = false;
    int m_addressCount = 0;
    int m_selectedCount = 0;
    int m_overflowCount = 0;
    FileOpener* m_opener = nullptr;

    QToolBar* Panel1 = nullptr;
    QLabel* m_statusBar1 = nullptr;
    TListBoxTabs* listbox1 = nullptr;
    QLabel* m_statusBar2 = nullptr;
    QSplitter* Splitter1 = nullptr;
    TListBoxHorz* ListBox5 = nullptr;
    QLabel* m_statusBottom = nullptr;
    QStringList ListBox3;    // the scratch list of just-chosen paths
    QByteArrayList ListBox2; // the selection web page's line buffer
    TForm2* Form2 = nullptr;
    QMenu* m_saveListMenu = nullptr;
    QMenu* m_saveSelectedMenu = nullptr;
};

} // namespace sorvane
