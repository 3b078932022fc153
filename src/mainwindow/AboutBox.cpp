/*
 * Builds the modal About dialog: the application icon beside a bold title and a version line, over
 * a centred OK button that accepts it. showAboutBox() runs one on the stack and returns what
 * exec() returns.
 */
#include "mainwindow/AboutBox.h"

#include "mainwindow/Icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace sorvane {

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      title_(new QLabel(QStringLiteral("Email Sorvane Pro"), this)),
      version_(new QLabel(QStringLiteral("Version " SORVANE_VERSION), this)),
      ok_(new QPushButton(QStringLiteral("&OK"), this))
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    setModal(true);

    QFont bold = title_->font();
    bold.setBold(true);
    // For example, a 9 pt font becomes 11.25 pt.
    bold.setPointSizeF(bold.pointSizeF() * 1.25);
    title_->setFont(bold);

    auto* picture = new QLabel(this);
    picture->setPixmap(applicationIcon().pixmap(32, 32));
    picture->setAlignment(Qt::AlignTop);

    auto* text = new QVBoxLayout;
    text->addWidget(title_);
    text->addWidget(version_);
    text->addStretch();

    auto* top = new QHBoxLayout;
    top->addWidget(picture);
    top->addSpacing(12);
    top->addLayout(text, 1);

    auto* buttons = new QHBoxLayout;
    // Stretches on both sides centre the button.
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // Fixes the dialog at its layout's size hint, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
}

int showAboutBox(QWidget* parent)
{
    TAboutBox box(parent);
    return box.exec();
}

} // namespace sorvane
