// Where the main window opens and how large: 580 by 400 pixels, frame included, centred on the
// screen.
#include "mainwindow/MainWindow.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace sorvane {

namespace {
constexpr QSize kOuterSize{580, 400};
}

// Before the window exists its frame is unknown: it is given the outer size as its own size
// for now, and placed so that a frame of the outer size is centred (a window's position is
// that of its frame).
void TForm1::placeOnScreen()
{
    resize(kOuterSize);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(kOuterSize.width() / 2, kOuterSize.height() / 2));
}

// Shrinks the window by its frame, so that window and frame together take the outer size. The
// frame is known when the window is shown on most platforms; on X11 the window manager adds it
// later, so this runs again when the window is first exposed.
void TForm1::fitOuterSize()
{
    const QWindow* window = windowHandle();
    if (window == nullptr || (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    resize(kOuterSize.shrunkBy(window->frameMargins()));
}

void TForm1::showEvent(QShowEvent* event)
{
    if (m_placing && windowHandle() != nullptr) {
        windowHandle()->installEventFilter(this);
        fitOuterSize();
    }
    QMainWindow::showEvent(event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (m_placing && watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
        m_placing = false;
        windowHandle()->removeEventFilter(this);
        fitOuterSize();
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace sorvane
