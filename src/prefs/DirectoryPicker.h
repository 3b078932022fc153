#pragma once

#include <QWidget>

class QFileSystemModel;
class QLabel;
class QModelIndex;
class QTreeView;

namespace sorvane {

// A directory tree with one open directory. The user opens another directory by double-clicking
// it or by pressing Enter on it; merely highlighting an entry opens nothing. Opening a directory
// also makes it the process's current directory.
class DirectoryPicker : public QWidget {
    Q_OBJECT
public:
    explicit DirectoryPicker(QWidget* parent = nullptr);

    // Opens path: shows it in the tree and makes it the current directory. False, with nothing
    // changed, when it is not an existing directory that can be entered.
    bool openDirectory(const QString& path);
    // The directory that is open (not the highlighted entry).
    QString directory() const { return m_directory; }
    QTreeView* tree() const { return m_tree; }

signals:
    void directoryOpened(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openIndex(const QModelIndex& index);
    void revealDirectory();

    QFileSystemModel* m_model;
    QTreeView* m_tree;
    QLabel* m_openLabel;
    QString m_directory;
    bool m_following = false; // keep the open directory in view while the tree fills
};

// "Cannot open directory %s": a directory that a picker cannot open.
QString cannotOpenDirectoryMessage(const QString& path);

} // namespace sorvane
