#include "mainwindow/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace sorvane {

namespace {

bool failNext = false;

} // namespace

bool Clipboard::setText(const QString& text)
{
    if (failNext) {
        failNext = false;
        return false;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr)
        return false;
    clipboard->setText(text, QClipboard::Clipboard);
    // Read back what the clipboard now holds: a clipboard owned by another program that refused
    // the text still shows its old content. The data are shared, so this copies nothing.
    const QString held = clipboard->text(QClipboard::Clipboard);
    return held.size() == text.size() && (held.constData() == text.constData() || held == text);
}

void Clipboard::setFailNext(bool fail)
{
    failNext = fail;
}

} // namespace sorvane
