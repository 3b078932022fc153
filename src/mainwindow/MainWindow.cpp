#include "mainwindow/MainWindow.h"

namespace sorvane {

TForm1::TForm1(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Email Sorvane Pro"));
    resize(580, 400);
}

} // namespace sorvane
