/*
 * Builds the Preferences dialog's widgets and holds its only live behaviour: the delimited-text
 * preview and the Help button. The constructor makes the three pages, the button row and their
 * connections, then fixes the window size. The preferences command fills and reads the dialog
 * through the public widget pointers set here. The preview is recomputed whenever either radio
 * group is clicked, and once each time the dialog is shown, because filling the groups by code
 * emits no click. Enter finds no default button and Escape is swallowed, so only the buttons and
 * the window's close command end the dialog.
 */
#include "prefs/PreferencesForm.h"

#include "output/Delimited.h"
#include "prefs/DirectoryPicker.h"
#include "prefs/RadioGroup.h"
#include "prefs/UpDownBox.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

namespace sorvane {

namespace {

// The smallest size the dialog is fixed at. The layout's size hint is only grown to reach it: a
// hint of 330x300 gives 351x300.
const QSize clientSize(351, 270);

// A tick box with its box to the right of its text.
QCheckBox* rightBox(const QString& text, const QString& name, QWidget* parent)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    // Mirroring the widget's layout direction is what moves the box to the right of its text.
    box->setLayoutDirection(Qt::RightToLeft);
    return box;
}

QPushButton* plainButton(const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // Neither default nor auto-default, so Enter in the dialog presses no button and does not
    // accept it.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setMinimumSize(75, 25);
    return button;
}

} // namespace

TForm4::TForm4(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Preferences"));
    // No minimise or maximise button. The close button rejects the dialog, like Cancel.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    notebook = new QTabWidget(this);
    dir1 = new DirectoryPicker(notebook);
    dir1->setObjectName(QStringLiteral("dir1"));
    dir2 = new DirectoryPicker(notebook);
    dir2->setObjectName(QStringLiteral("dir2"));
    notebook->addTab(dir1, QStringLiteral("Open Directory"));
    notebook->addTab(dir2, QStringLiteral("Save Directory"));
    notebook->addTab(buildOtherOptions(), QStringLiteral("Other Options"));
    // Opens on the third page, "Other Options".
    notebook->setCurrentIndex(2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->addWidget(notebook, 1);
    layout->addWidget(buildButtons());

    connect(RadioGroup1, &RadioGroup::itemClicked, this, &TForm4::RadioGroup1Click);
    // Both groups drive the same preview because it depends on both indexes. The index the signal
    // carries is ignored.
    connect(RadioGroup2, &RadioGroup::itemClicked, this, &TForm4::RadioGroup1Click);
    // Runs last so that the hint covers every page and the button row.
    setFixedSize(sizeHint().expandedTo(clientSize));
}

QWidget* TForm4::buildOtherOptions()
{
    auto* page = new QWidget(notebook);

    auto* listLength = new QGroupBox(QStringLiteral("Set Maximum List Length"), page);
    UpDown1 = new UpDownBox(100, 30000, 100, QStringLiteral("Edit1"), listLength);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    (new QVBoxLayout(listLength))->addWidget(UpDown1);

    auto* view = new QGroupBox(QStringLiteral("View Options"), page);
    CheckBox3 = rightBox(QStringLiteral("Maximise on startup "), QStringLiteral("CheckBox3"), view);
    Label2 = new QLabel(QStringLiteral("Columns showing "), view);
    Label2->setObjectName(QStringLiteral("Label2"));
    UpDown2 = new UpDownBox(1, 5, 1, QStringLiteral("Edit2"), view);
    UpDown2->setObjectName(QStringLiteral("UpDown2"));
    Label2->setBuddy(UpDown2);
    auto* viewLayout = new QGridLayout(view);
    viewLayout->addWidget(CheckBox3, 0, 0, 1, 2);
    viewLayout->addWidget(Label2, 1, 0);
    viewLayout->addWidget(UpDown2, 1, 1);

    RadioGroup1 = new RadioGroup(
        QStringLiteral("Set Text Delimiter"),
        {QStringLiteral("None"), QStringLiteral(" Text ;"), QStringLiteral(" Text :"), QStringLiteral(" Text ,")},
        page);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup2 =
        new RadioGroup(QStringLiteral("Text Specifier"),
                       {QStringLiteral("None"), QStringLiteral("\" Text \""), QStringLiteral("' Text  '")}, page);
    RadioGroup2->setObjectName(QStringLiteral("RadioGroup2"));

    auto* current = new QGroupBox(QStringLiteral("Current Delimited Text Setting"), page);
    Label1 = new QLabel(QStringLiteral("Text"), current);
    Label1->setObjectName(QStringLiteral("Label1"));
    // Plain text, so the quote characters in the preview show as typed and are never read as
    // markup.
    Label1->setTextFormat(Qt::PlainText);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    (new QVBoxLayout(current))->addWidget(Label1, 0, Qt::AlignCenter);

    auto* scan = new QGroupBox(QStringLiteral("Scan Options"), page);
    CheckBox2 =
        rightBox(QStringLiteral("Include email addresses which contain numbers"), QStringLiteral("CheckBox2"), scan);
    CheckBox1 =
        rightBox(QStringLiteral("Auto save to file when list maximum reached"), QStringLiteral("CheckBox1"), scan);
    auto* scanLayout = new QVBoxLayout(scan);
    scanLayout->addWidget(CheckBox2);
    scanLayout->addWidget(CheckBox1);

    // Four rows: list length above view options on the left, the two radio groups side by side on
    // the right with the preview under them, and the scan options across the full width.
    auto* grid = new QGridLayout(page);
    grid->addWidget(listLength, 0, 0);
    grid->addWidget(view, 1, 0, 2, 1);
    grid->addWidget(RadioGroup1, 0, 1, 2, 1);
    grid->addWidget(RadioGroup2, 0, 2, 2, 1);
    grid->addWidget(current, 2, 1, 1, 2);
    grid->addWidget(scan, 3, 0, 1, 3);
    return page;
}

QWidget* TForm4::buildButtons()
{
    auto* row = new QWidget(this);
    Button2 = plainButton(QStringLiteral("&Help"), QStringLiteral("Button2"), row);
    Button3 = plainButton(QStringLiteral("&Cancel"), QStringLiteral("Button3"), row);
    Button1 = plainButton(QStringLiteral("&Close"), QStringLiteral("Button1"), row);
    connect(Button2, &QPushButton::clicked, this, &TForm4::Button2Click);
    // Cancel rejects and Close accepts. The command copies values back only from an accepted
    // dialog.
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(6, 0, 6, 0);
    layout->addStretch();
    layout->addWidget(Button2);
    layout->addWidget(Button3);
    layout->addWidget(Button1);
    return row;
}

void TForm4::setHelp(const QString& startupDir, std::function<void()> openHelpContext1)
{
    m_startupDir = startupDir;
    m_openHelp = std::move(openHelpContext1);
}

void TForm4::RadioGroup1Click()
{
    // Both indexes are passed as decimal text. With no item selected, that text is "-1".
    const QString q = converttextid(QString::number(RadioGroup2->itemIndex()));
    const QString d = convertdelimiter(QString::number(RadioGroup1->itemIndex()));
    Label1->setText(q + QStringLiteral("Text") + q + d);
}

void TForm4::Button2Click()
{
    // The pickers move the current directory, and the help file is looked up without one.
    if (!m_startupDir.isEmpty())
        QDir::setCurrent(m_startupDir);
    // With an empty callback, Help only changes the directory.
    if (m_openHelp)
        m_openHelp();
}

void TForm4::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centres the dialog on the available area of its own screen each time it is shown. With no
    // screen, it keeps its position.
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    RadioGroup1Click();
}

void TForm4::keyPressEvent(QKeyEvent* event)
{
    // No cancel button: Escape does not close the dialog.
    if (event->key() == Qt::Key_Escape) {
        // Accepting the key stops QDialog from handling it, since QDialog would reject the dialog
        // on Escape.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace sorvane
