/*
 * Starts the desktop program: sets the application name and version, shows the main window and
 * runs the event loop.
 */
#include "mainwindow/MainWindow.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Email Sorvane Pro"));
    QApplication::setApplicationVersion(QStringLiteral(SORVANE_VERSION));
    sorvane::TForm1 window;
    window.show();
    return QApplication::exec();
}
