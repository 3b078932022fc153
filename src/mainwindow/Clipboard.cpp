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
    return clipboard->text(QClipboard::Clipboard) == text;
}

void Clipboard::setFailNext(bool fail)
{
    failNext = fail;
}

} // namespace sorvane
