/*
 * Builds the main window from two tables and handles closing it. kCommands gives every command one
 * QAction with its object name, caption, shortcut and handler; kButtons then picks which of those
 * actions go on the tool bar and gives them icons. Menus and tool bar find actions by object name
 * through action(), so the constructor must run buildActions before buildMenus and buildToolBar,
 * and FormCreate comes last, once the progress window and every widget exist. Closing the window
 * and the Exit command both do nothing while a scan runs, ask for confirmation, and on Yes end the
 * event loop through terminate.
 */
#include "mainwindow/MainWindow.h"

#include "controls/Dialogs.h"
#include "controls/ListBox.h"
#include "mainwindow/Icons.h"
#include "mainwindow/ProgressWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace sorvane {

namespace {

struct Command {
    const char* name;    // the menu item's name; the action's objectName
    const char* caption; // menu caption, access letter and blanks as shown
    const char* shortcut;
    void (TForm1::*handler)();
};

// Object names must be unique: action() returns the first child with a name, and the menus, the
// tool bar and kButtons all refer to commands by it.
const Command kCommands[] = {
    {"SelectFiles1", "&Add Files...", "Ctrl+R", &TForm1::SelectFiles1Click},
    {"RemoveFrom1", "&Remove Files...", "Ctrl+O", &TForm1::RemoveFrom1Click},
    {"scan1", "&Scan Files", "Ctrl+D", &TForm1::scan1Click},
    {"ClearScanHistory1", "&Clear File List", "", &TForm1::ClearScanHistory1Click},
    {"DelimitedText1", "D&elimited Text...", "", &TForm1::DelimitedText1Click},
    {"HTML1", "&Web Page...", "", &TForm1::HTML1Click},
    {"DelimitedText2", "&Delimited Text...", "", &TForm1::DelimitedText2Click},
    {"WebPage1", "&Web Page...", "", &TForm1::WebPage1Click},
    {"Preferences1", "&Preferences...", "", &TForm1::Preferences1Click},
    {"Exit1", "E&xit", "", &TForm1::Exit1Click},
    {"AddaEntry1", "&Add  Address... ", "", &TForm1::AddaEntry1Click},
    {"Copy1", "C&opy ", "Ctrl+C", &TForm1::Copy1Click},
    {"Find1", "&Find...", "Ctrl+F", &TForm1::FindDialog1Find},
    {"Delete1", "&Delete", "Del", &TForm1::Delete1Click},
    {"ClearSelection1", "Select &None", "", &TForm1::ClearSelection1Click},
    {"InvertSelection1", "&Invert Selection", "Ctrl+I", &TForm1::InvertSelection1Click},
    {"SelectAll1", "&Select All", "Ctrl+A", &TForm1::SelectAll1Click},
    {"HelpTopics1", "H&elp Topics...", "", &TForm1::HelpTopics1Click},
    {"About1", "&About", "", &TForm1::About1Click},
};

// The tool bar, left to right: button name, caption, command.
struct Button {
    const char* name;
    const char* caption;
    // Must name an entry of kCommands; caption is also the key toolIcon looks the drawing up by,
    // so an unknown caption gives a null icon.
    const char* command;
};

// Left-to-right order is this table's order; the numbers in the button names do not follow it.
const Button kButtons[] = {
    {"SpeedButton1", "Add", "SelectFiles1"},
    {"SpeedButton2", "Remove", "RemoveFrom1"},
    {"SpeedButton3", "Scan", "scan1"},
    {"SpeedButton4", "Clear", "ClearScanHistory1"},
    {"SpeedButton6", "Find", "Find1"},
    {"SpeedButton7", "All", "SelectAll1"},
    {"SpeedButton8", "Invert", "InvertSelection1"},
    {"SpeedButton5", "Copy", "Copy1"},
    {"SpeedButton10", "None", "ClearSelection1"},
    {"SpeedButton9", "Delete", "Delete1"},
};

// The keys of the command table. The lists get them too, so that a key whose command is disabled
// falls through to nothing instead of to a list's own handling of it (Ctrl+C copying the current
// entry, Ctrl+A selecting everything).
QList<QKeySequence> commandKeys()
{
    QList<QKeySequence> keys;
    for (const Command& command : kCommands) {
        // Commands without a shortcut are skipped, so the table yields eight key sequences, Del
        // among them.
        if (*command.shortcut)
            keys.append(QKeySequence(QString::fromLatin1(command.shortcut)));
    }
    return keys;
}

// A bar with one centred panel without bevel.
QLabel* statusPanel(const QString& name, const QString& text, int height)
{
    auto* label = new QLabel(text);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setFixedHeight(height);
    label->setFrameShape(QFrame::NoFrame);
    return label;
}

// The bottom status bar is 19 pixels high unless its text needs more. The size grip, taller than
// that in some styles, does not count: it keeps its place in the bottom right corner.
void fitBottomBar(QStatusBar* bar)
{
    constexpr int kDesignHeight = 19;
    // The grip is switched off while measuring so that only the text sets textHeight, and back on
    // before the height is fixed: text needing 17 pixels gives 19, text needing 23 gives 23.
    bar->setSizeGripEnabled(false);
    const int textHeight = bar->minimumSizeHint().height();
    bar->setSizeGripEnabled(true);
    bar->setFixedHeight(std::max(kDesignHeight, textHeight));
}

} // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Email Sorvane Pro"));
    setWindowIcon(applicationIcon());
    buildActions();
    buildMenus();
    buildToolBar();
    buildLayout();
    // The progress window is a child of this window, created after the layout and before
    // FormCreate.
    Form2 = new TForm2(this);
    FormCreate();
}

TForm1::~TForm1() = default;

QAction* TForm1::action(const QString& objectName) const
{
    // Only direct children are searched; buildActions parents every command action to this window,
    // so each one is found, and null comes back for an unknown name.
    return findChild<QAction*>(objectName, Qt::FindDirectChildrenOnly);
}

void TForm1::buildActions()
{
    for (const Command& command : kCommands) {
        auto* act = new QAction(QString::fromLatin1(command.caption), this);
        act->setObjectName(QString::fromLatin1(command.name));
        if (*command.shortcut)
            act->setShortcut(QKeySequence(QString::fromLatin1(command.shortcut)));
        // Window context lets a shortcut fire wherever focus is inside this window, including the
        // two lists that are handed the same keys.
        act->setShortcutContext(Qt::WindowShortcut);
        connect(act, &QAction::triggered, this, command.handler);
    }
    for (const Button& button : kButtons) {
        // Relies on every kButtons command naming an action created by the loop above; the result
        // is used without a null check.
        QAction* act = action(QString::fromLatin1(button.command));
        act->setIconText(QString::fromLatin1(button.caption));
        act->setIcon(toolIcon(QString::fromLatin1(button.caption)));
    }
}

void TForm1::buildMenus()
{
    // Adds an existing action by object name, so a menu item and its tool-bar button are the same
    // QAction and enabling or disabling one affects both.
    auto add = [this](QMenu* menu, const char* name) { menu->addAction(action(QString::fromLatin1(name))); };
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    for (const char* name : {"SelectFiles1", "RemoveFrom1", "scan1", "ClearScanHistory1"})
        add(file, name);
    file->addSeparator();
    m_saveListMenu = file->addMenu(QStringLiteral("Save &List As"));
    m_saveListMenu->setObjectName(QStringLiteral("SaveListAs1"));
    add(m_saveListMenu, "DelimitedText1");
    add(m_saveListMenu, "HTML1");
    m_saveSelectedMenu = file->addMenu(QStringLiteral("Sa&ve Selected As"));
    m_saveSelectedMenu->setObjectName(QStringLiteral("SaveSelectedAs1"));
    add(m_saveSelectedMenu, "DelimitedText2");
    add(m_saveSelectedMenu, "WebPage1");
    file->addSeparator();
    add(file, "Preferences1");
    file->addSeparator();
    add(file, "Exit1");

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    add(edit, "AddaEntry1");
    edit->addSeparator();
    for (const char* name : {"Copy1", "Find1", "Delete1"})
        add(edit, name);
    edit->addSeparator();
    add(edit, "ClearSelection1");
    add(edit, "InvertSelection1");
    edit->addSeparator();
    add(edit, "SelectAll1");

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    add(help, "HelpTopics1");
    help->addSeparator();
    add(help, "About1");
}

void TForm1::buildToolBar()
{
    Panel1 = addToolBar(QStringLiteral("Panel1"));
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setMovable(false);
    Panel1->setFloatable(false);
    // With the toggle action disabled and no context menu, the user has no way to hide the fixed
    // tool bar.
    Panel1->toggleViewAction()->setEnabled(false);
    Panel1->setContextMenuPolicy(Qt::PreventContextMenu);
    Panel1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    Panel1->setIconSize(QSize(24, 24));
    for (const Button& button : kButtons) {
        QAction* act = action(QString::fromLatin1(button.command));
        Panel1->addAction(act);
        // The tool button Qt created for the action takes the table's button name, so it can be
        // found by that name.
        QWidget* widget = Panel1->widgetForAction(act);
        widget->setObjectName(QString::fromLatin1(button.name));
        widget->setMinimumSize(45, 38);
    }
}

void TForm1::buildLayout()
{
    m_statusBar1 = statusPanel(QStringLiteral("StatusBar1"), QString(), 22);
    listbox1 = new TListBoxTabs;
    listbox1->setObjectName(QStringLiteral("listbox1"));
    listbox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Sorting uses the same m_order comparator that the binary search in containsAddress depends
    // on.
    listbox1->setSorted(true, [this](QStringView a, QStringView b) { return m_order.compare(a, b); });
    listbox1->setColumns(3);
    listbox1->setCommandKeys(commandKeys());
    connect(listbox1, &TListBox::userSelectionChanged, this, &TForm1::listbox1Click);
    m_statusBar2 = statusPanel(QStringLiteral("StatusBar2"), QStringLiteral("File Scan List"), 19);

    auto* upper = new QWidget;
    auto* upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    upperLayout->setSpacing(0);
    upperLayout->addWidget(listbox1, 1);
    upperLayout->addWidget(m_statusBar2);

    ListBox5 = new TListBoxHorz;
    ListBox5->setObjectName(QStringLiteral("ListBox5"));
    ListBox5->setSelectionMode(QAbstractItemView::SingleSelection);
    // The file list takes focus only from a click, not from Tab.
    ListBox5->setFocusPolicy(Qt::ClickFocus);
    ListBox5->setCommandKeys(commandKeys());

    Splitter1 = new QSplitter(Qt::Vertical);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(3);
    Splitter1->setChildrenCollapsible(false);
    Splitter1->addWidget(upper);
    Splitter1->addWidget(ListBox5);
    // Extra height goes to the upper pane; the file list keeps its share, starting at 71 pixels
    // against 400.
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    Splitter1->setSizes({400, 71});

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_statusBar1);
    layout->addWidget(Splitter1, 1);
    setCentralWidget(central);

    m_statusBottom = new QLabel(QStringLiteral("..."));
    m_statusBottom->setObjectName(QStringLiteral("StatusBar"));
    m_statusBottom->setAlignment(Qt::AlignCenter);
    statusBar()->addWidget(m_statusBottom, 1);
    fitBottomBar(statusBar());

    // Placement runs only after every widget is in the layout.
    placeOnScreen();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // Ignoring first means every early return keeps the window open; only a Yes accepts the close.
    event->ignore();
    if (m_scanRunning)
        return;
    if (Dialogs::confirm(this, QStringLiteral("Exit Now?")) == Dialogs::Answer::Yes) {
        event->accept();
        terminate();
    }
}

void TForm1::Exit1Click()
{
    if (m_scanRunning)
        return;
    if (Dialogs::confirm(this, QStringLiteral("Exit Now ?")) == Dialogs::Answer::Yes)
        terminate();
}

void TForm1::terminate()
{
    m_terminated = true;
    // Leaves the event loop with code 0; the flag lets terminateRequested report the confirmed
    // exit.
    QCoreApplication::exit(0);
}

} // namespace sorvane
