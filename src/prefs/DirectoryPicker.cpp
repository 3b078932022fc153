/*
 * Shows the directory tree with a label above it naming the open directory. A double click or
 * Enter on an entry calls openDirectory. openDirectory makes that entry the process's current
 * directory, updates the label, reveals the entry in the tree and emits directoryOpened. While
 * m_following is set, each layoutChanged from the model scrolls the open directory back to the
 * centre. A key press, mouse press, wheel turn or scroll-bar action clears the flag.
 */
#include "prefs/DirectoryPicker.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <functional>

namespace sorvane {

namespace {

// A tree view that reports Enter on its current entry, which a plain view leaves to the
// platform's idea of activation.
class DirectoryTree : public QTreeView {
public:
    using QTreeView::QTreeView;
    std::function<void(const QModelIndex&)> onEnter;
    std::function<void()> onUserAction;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Every key, Enter included, counts as the user looking around.
        if (onUserAction)
            onUserAction();
        // Enter with no current entry falls through to the base view.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
            if (onEnter)
                onEnter(currentIndex());
            event->accept();
            return;
        }
        QTreeView::keyPressEvent(event);
    }
};

} // namespace

DirectoryPicker::DirectoryPicker(QWidget* parent)
    : QWidget(parent), m_model(new QFileSystemModel(this)), m_openLabel(new QLabel(this))
{
    // Lists only directories, hidden ones and drives included, without the . and .. entries.
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives | QDir::Hidden);
    m_model->setRootPath(QDir::rootPath());

    auto* tree = new DirectoryTree(this);
    tree->onEnter = [this](const QModelIndex& index) { openIndex(index); };
    m_tree = tree;
    m_tree->setModel(m_model);
    // Every column but the name is hidden.
    for (int column = 1; column < m_model->columnCount(); ++column)
        m_tree->hideColumn(column);
    m_tree->setHeaderHidden(true);
    m_tree->setSortingEnabled(true);
    m_tree->sortByColumn(0, Qt::AscendingOrder);
    // A double click opens the entry through openIndex instead of folding it.
    m_tree->setExpandsOnDoubleClick(false);
    connect(m_tree, &QTreeView::doubleClicked, this, &DirectoryPicker::openIndex);

    // The model fills and sorts the tree in the background, which moves the open directory out of
    // sight; keep it in view until the user starts looking around.
    tree->onUserAction = [this] { m_following = false; };
    // Mouse presses and wheel turns arrive at the viewport, so the filter sits there.
    m_tree->viewport()->installEventFilter(this);
    connect(m_tree->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { m_following = false; });
    connect(m_model, &QAbstractItemModel::layoutChanged, this, [this] {
        if (m_following)
            m_tree->scrollTo(m_model->index(m_directory), QAbstractItemView::PositionAtCenter);
    });

    m_openLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_openLabel->setTextFormat(Qt::PlainText);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_openLabel);
    layout->addWidget(m_tree, 1);
}

bool DirectoryPicker::openDirectory(const QString& path)
{
    const QFileInfo info(path);
    // On an empty path, a non-directory or a failed change of directory, nothing changes: the
    // label, m_directory and the following state stay as they were.
    if (path.isEmpty() || !info.isDir() || !QDir::setCurrent(info.absoluteFilePath()))
        return false;
    // The path is read back from the process, which relative names such as those in
    // cannotCreateMessage are resolved against.
    m_directory = QDir::currentPath();
    m_openLabel->setText(QDir::toNativeSeparators(m_directory));
    revealDirectory();
    // Set after revealing, so that later background layout changes keep centring the directory.
    m_following = true;
    emit directoryOpened(m_directory);
    return true;
}

bool DirectoryPicker::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::Wheel)
        m_following = false;
    return QWidget::eventFilter(watched, event);
}

void DirectoryPicker::openIndex(const QModelIndex& index)
{
    if (index.isValid())
        openDirectory(m_model->filePath(index));
}

// Shows the open directory expanded and highlighted, its parents unfolded around it.
void DirectoryPicker::revealDirectory()
{
    const QModelIndex index = m_model->index(m_directory);
    // Every ancestor is expanded so the entry is reachable in the tree.
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        m_tree->expand(parent);
    m_tree->expand(index);
    m_tree->setCurrentIndex(index);
    m_tree->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

QString cannotOpenDirectoryMessage(const QString& path)
{
    // Shown with the platform's separators, like the open-directory label.
    return QStringLiteral("Cannot open directory %1").arg(QDir::toNativeSeparators(path));
}

} // namespace sorvane
