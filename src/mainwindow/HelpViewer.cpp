/*
 * Shows a help file in one top-level window, with Contents, Index and Search tabs beside a text
 * browser. The static showHelpTopics() and showContext() get the single instance, find and load
 * the file through open(), show a topic and raise the window. open() tries candidatePaths() in
 * order and locate() takes the first existing file; a failure shows an HTML report in the pane
 * instead of a topic. Each tree and list item that leads to a topic stores its id under kIdRole,
 * and showTopic() puts the topic into the pane and selects it in Contents.
 */
#include "mainwindow/HelpViewer.h"

#include "mainwindow/Icons.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QStringDecoder>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace sorvane {

namespace {

constexpr int kIdRole = Qt::UserRole;
// Links of the form topic:<id> in a body open that topic through openLink().
const QString kLinkScheme = QStringLiteral("topic");

QString htmlEscaped(const QString& text)
{
    // Titles, file names and error text are escaped before going into HTML; topic bodies are HTML
    // already and are not.
    return text.toHtmlEscaped();
}

} // namespace

// ---- Finding the file ---------------------------------------------------------------------------

QStringList HelpViewer::searchDirectories()
{
    // Order matters: locate() takes the first match, so a file in the current directory wins over
    // one beside the program.
    const QString appDir = QCoreApplication::applicationDirPath();
    return {QDir::currentPath(), appDir, QStringLiteral(SORVANE_DATA_DIR),
            QDir::cleanPath(appDir + QStringLiteral("/../share/sorvane")),
            QDir::cleanPath(appDir + QStringLiteral("/../../share/help"))};
}

QStringList HelpViewer::candidatePaths(const QString& helpFile, const QStringList& directories)
{
    // An absolute name is only cleaned and tried, with no search.
    if (QFileInfo(helpFile).isAbsolute())
        return {QDir::cleanPath(helpFile)};
    QStringList paths;
    for (const QString& directory : directories) {
        const QString path = QDir::cleanPath(QDir(directory).absoluteFilePath(helpFile));
        // Directories that resolve to the same place, such as a current directory that is the
        // program's own, are tried once.
        if (!paths.contains(path))
            paths.append(path);
    }
    return paths;
}

QStringList HelpViewer::candidatePaths(const QString& helpFile)
{
    return candidatePaths(helpFile, searchDirectories());
}

QString HelpViewer::locate(const QStringList& candidates)
{
    for (const QString& path : candidates) {
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

// ---- The window ---------------------------------------------------------------------------------

HelpViewer* HelpViewer::instance()
{
    // QPointer turns null when the viewer is deleted, so a later call builds a new one;
    // deleteLater at quit frees the window, which has no parent.
    static QPointer<HelpViewer> viewer;
    if (viewer.isNull()) {
        viewer = new HelpViewer;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, viewer.data(), &QObject::deleteLater);
    }
    return viewer.data();
}

void HelpViewer::showHelpTopics(const QString& helpFile)
{
    HelpViewer* viewer = instance();
    if (viewer->open(helpFile))
        viewer->showTopicsWindow();
    viewer->raiseWindow();
}

void HelpViewer::showContext(const QString& helpFile, int context)
{
    HelpViewer* viewer = instance();
    if (viewer->open(helpFile))
        viewer->showContextTopic(context);
    viewer->raiseWindow();
}

HelpViewer::HelpViewer(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("HelpViewer"));
    // Closing the help window does not quit the application, even when it is the last window open.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowIcon(applicationIcon());
    setWindowTitle(QStringLiteral("Help Topics"));

    tabs_ = new QTabWidget;
    tabs_->addTab(buildContentsTab(), QStringLiteral("Contents"));
    tabs_->addTab(buildIndexTab(), QStringLiteral("Index"));
    tabs_->addTab(buildSearchTab(), QStringLiteral("Search"));

    pane_ = new QTextBrowser;
    // Links are handed to openLink() instead of being followed by the browser.
    pane_->setOpenLinks(false);
    connect(pane_, &QTextBrowser::anchorClicked, this, &HelpViewer::openLink);

    auto* splitter = new QSplitter;
    splitter->addWidget(tabs_);
    splitter->addWidget(pane_);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({230, 470});

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter);
    resize(760, 520);
}

QWidget* HelpViewer::buildContentsTab()
{
    contents_ = new QTreeWidget;
    contents_->setHeaderHidden(true);
    connect(contents_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // Book items carry no id, so selecting one shows nothing.
        if (item != nullptr && !item->data(0, kIdRole).toString().isEmpty())
            showTopic(item->data(0, kIdRole).toString());
    });
    return contents_;
}

QWidget* HelpViewer::buildIndexTab()
{
    auto* page = new QWidget;
    indexEdit_ = new QLineEdit;
    indexEdit_->setPlaceholderText(QStringLiteral("Type the first letters of a word"));
    index_ = new QListWidget;
    // textEdited fires only for the user's typing, not for text set by code.
    connect(indexEdit_, &QLineEdit::textEdited, this, &HelpViewer::jumpInIndex);
    connect(index_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { showTopic(item->data(kIdRole).toString()); });
    connect(indexEdit_, &QLineEdit::returnPressed, this, [this] {
        if (index_->currentItem() != nullptr)
            showTopic(index_->currentItem()->data(kIdRole).toString());
    });
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("&Type the word you are looking for:")));
    layout->addWidget(indexEdit_);
    layout->addWidget(index_, 1);
    return page;
}

QWidget* HelpViewer::buildSearchTab()
{
    auto* page = new QWidget;
    searchEdit_ = new QLineEdit;
    auto* find = new QPushButton(QStringLiteral("&List Topics"));
    results_ = new QListWidget;
    connect(find, &QPushButton::clicked, this, [this] { runSearch(searchEdit_->text()); });
    connect(searchEdit_, &QLineEdit::returnPressed, this, [this] { runSearch(searchEdit_->text()); });
    // The "No topics found." item has no id; activating it finds no topic and does nothing.
    connect(results_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { showTopic(item->data(kIdRole).toString()); });
    auto* row = new QHBoxLayout;
    row->addWidget(searchEdit_, 1);
    row->addWidget(find);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Type the words to search for:")));
    layout->addLayout(row);
    layout->addWidget(results_, 1);
    return page;
}

bool HelpViewer::open(const QString& helpFile)
{
    // The tried paths are kept so the not-found report can list every place looked at.
    const QStringList tried = candidatePaths(helpFile);
    const QString path = locate(tried);
    if (path.isEmpty()) {
        clearTopics();
        QString html = QStringLiteral("<h3>Help file not found</h3><p>The help file \"%1\" could not be found. "
                                      "These places were tried:</p><ul>")
                           .arg(htmlEscaped(helpFile));
        for (const QString& candidate : tried)
            html += QStringLiteral("<li>%1</li>").arg(htmlEscaped(QDir::toNativeSeparators(candidate)));
        report(html + QStringLiteral("</ul>"));
        return false;
    }
    return openPath(path);
}

bool HelpViewer::openPath(const QString& path)
{
    HelpFile loaded;
    // file_ is replaced only once the file has loaded.
    if (!loaded.load(path)) {
        clearTopics();
        report(QStringLiteral("<h3>Help file not readable</h3><p>The help file \"%1\" could not be read.</p><p>%2</p>")
                   .arg(htmlEscaped(QDir::toNativeSeparators(path)), htmlEscaped(loaded.error())));
        return false;
    }
    file_ = loaded;
    loadedPath_ = path;
    setWindowTitle(file_.title().isEmpty() ? QStringLiteral("Help Topics")
                                           : QStringLiteral("Help Topics: %1").arg(file_.title()));
    fillContents();
    fillIndex();
    results_->clear();
    return true;
}

void HelpViewer::clearTopics()
{
    file_ = HelpFile();
    loadedPath_.clear();
    currentId_.clear();
    contents_->clear();
    index_->clear();
    results_->clear();
    setWindowTitle(QStringLiteral("Help Topics"));
}

void HelpViewer::report(const QString& html)
{
    currentId_.clear();
    pane_->setHtml(html);
}

void HelpViewer::fillContents()
{
    // Keeps currentItemChanged from showing topics while the tree is rebuilt.
    const QSignalBlocker quiet(contents_);
    contents_->clear();
    QHash<QString, QTreeWidgetItem*> books;
    for (const HelpTopic& topic : file_.topics()) {
        QTreeWidgetItem* parent = nullptr;
        if (!topic.book.isEmpty()) {
            // One tree node per distinct book name, made at its first topic; topics without a book
            // sit at the top level.
            parent = books.value(topic.book);
            if (parent == nullptr) {
                parent = new QTreeWidgetItem(contents_, {topic.book});
                books.insert(topic.book, parent);
            }
        }
        auto* item = parent != nullptr ? new QTreeWidgetItem(parent, {topic.title})
                                       : new QTreeWidgetItem(contents_, {topic.title});
        item->setData(0, kIdRole, topic.id);
    }
    contents_->expandAll();
}

void HelpViewer::fillIndex()
{
    index_->clear();
    for (const auto& [keyword, id] : file_.index()) {
        auto* item = new QListWidgetItem(keyword, index_);
        item->setData(kIdRole, id);
        // Each id comes from file_.index(), so byId() finds it.
        item->setToolTip(file_.byId(id)->title);
    }
}

void HelpViewer::jumpInIndex(const QString& text)
{
    for (int row = 0; row < index_->count(); ++row) {
        // The first keyword in sorted order that starts with the typed text is selected, e.g. "pr"
        // selects "printing" before "proxy".
        if (index_->item(row)->text().startsWith(text.trimmed(), Qt::CaseInsensitive)) {
            index_->setCurrentRow(row);
            index_->scrollToItem(index_->item(row), QAbstractItemView::PositionAtTop);
            return;
        }
    }
}

int HelpViewer::runSearch(const QString& query)
{
    results_->clear();
    const QStringList ids = file_.search(query);
    for (const QString& id : ids) {
        auto* item = new QListWidgetItem(file_.byId(id)->title, results_);
        item->setData(kIdRole, id);
    }
    // The message shows only for a real query; a blank one leaves the list empty.
    if (ids.isEmpty() && !query.trimmed().isEmpty())
        new QListWidgetItem(QStringLiteral("No topics found."), results_);
    return static_cast<int>(ids.size());
}

void HelpViewer::showTopicsWindow()
{
    // Tab 0 is Contents; the first topic in file order is shown.
    tabs_->setCurrentIndex(0);
    if (!file_.topics().isEmpty())
        showTopic(file_.topics().first().id);
}

bool HelpViewer::showContextTopic(int context)
{
    const HelpTopic* topic = file_.byContext(context);
    // Context 0 is shared by topics without a number, so it never selects one.
    if (context == 0 || topic == nullptr) {
        report(QStringLiteral("<h3>Topic not found</h3><p>The help file \"%1\" holds no topic with the context "
                              "number %2.</p>")
                   .arg(htmlEscaped(QDir::toNativeSeparators(loadedPath_)))
                   .arg(context));
        return false;
    }
    return showTopic(topic->id);
}

bool HelpViewer::showTopic(const QString& id)
{
    const HelpTopic* topic = file_.byId(id);
    if (topic == nullptr)
        return false;
    currentId_ = id;
    // The title is escaped; the body goes in as HTML.
    pane_->setHtml(QStringLiteral("<h2>%1</h2>\n%2").arg(htmlEscaped(topic->title), topic->body));

    // Blocked so that selecting the tree item does not call showTopic again.
    const QSignalBlocker quiet(contents_);
    for (QTreeWidgetItemIterator it(contents_); *it != nullptr; ++it) {
        if ((*it)->data(0, kIdRole).toString() == id) {
            contents_->setCurrentItem(*it);
            break;
        }
    }
    return true;
}

void HelpViewer::openLink(const QUrl& url)
{
    // For "topic:printing" the path is "printing".
    if (url.scheme() == kLinkScheme)
        showTopic(url.path());
}

void HelpViewer::raiseWindow()
{
    // Must come before show(), because reparenting hides a widget.
    joinModalDialog();
    show();
    raise();
    activateWindow();
}

// A modal dialog (Preferences, with its Help button) blocks input to every other window. While one
// is open the viewer becomes a window of that dialog, which keeps it usable, and goes back to
// being a window of its own when the dialog is hidden.
void HelpViewer::joinModalDialog()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == this || parentWidget() == modal)
        return;
    const QRect where = geometry();
    // setParent can move and hide the widget, so its geometry is saved and put back.
    setParent(modal, Qt::Window);
    setGeometry(where);
    // The filter notices when the dialog hides, so the viewer can leave it.
    modal->installEventFilter(this);
}

bool HelpViewer::eventFilter(QObject* watched, QEvent* event)
{
    // Reparenting back to no parent hides the viewer, so it is shown again only if it was visible
    // before.
    if (watched == parentWidget() && event->type() == QEvent::Hide) {
        watched->removeEventFilter(this);
        const bool wasVisible = isVisible();
        const QRect where = geometry();
        setParent(nullptr, Qt::Window);
        setGeometry(where);
        if (wasVisible)
            show();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace sorvane
