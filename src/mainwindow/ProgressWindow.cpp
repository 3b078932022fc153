/*
 * Draws a percentage bar and shows it, with a one-line message, in a fixed-size stay-on-top
 * progress window. TGauge keeps the range of positions that map to its current whole percentage.
 * Most position updates only store the value, and a change of percentage repaints at once. TForm2
 * lays out its label and gauge from font metrics and only ever widens itself to fit the text. On
 * each show it centres itself, then turns the event loop until the window is exposed, so that
 * later immediate repaints reach the screen.
 */
#include "mainwindow/ProgressWindow.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QWindow>

#include <algorithm>
#include <limits>

namespace sorvane {

namespace {

// Layout in pixels: the gauge is inset by kMargin on each side of the kDesignWidth window, so it
// starts 262 - 16 = 246 wide.
constexpr int kMargin = 8;
constexpr int kLabelLeft = 9;
constexpr int kLabelTop = 10;
constexpr int kGaugeGap = 2;
constexpr int kBottomMargin = 5;
constexpr int kDesignWidth = 262;
constexpr QColor kNavy{0, 0, 128};
// How long a show waits for the window system to expose the window, and how often it looks.
constexpr int kExposeTimeoutMs = 1000;
constexpr int kExposePollMs = 5;

// floor(100 * position / maximum) for 0 <= position <= maximum, without overflow.
int percentOf(qint64 position, qint64 maximum)
{
    if (maximum <= 0)
        return 0;
    // The 128-bit product keeps position * 100 from overflowing near the qint64 limit, and
    // division truncates, which is the floor for these non-negative values.
    return static_cast<int>(static_cast<__int128>(position) * 100 / maximum);
}

// The smallest position that shows at least `percent`: ceil(percent * maximum / 100).
qint64 firstPositionOf(int percent, qint64 maximum)
{
    const __int128 scaled = static_cast<__int128>(percent) * maximum;
    // Adding 99 before dividing rounds up: percent 3 with maximum 200 gives (600 + 99) / 100 = 6.
    return static_cast<qint64>((scaled + 99) / 100);
}

} // namespace

TGauge::TGauge(QWidget* parent) : QWidget(parent)
{
    // Builds the fast-path range for the default maximum 100 and position 0; the percentage stays
    // 0, so nothing is repainted here.
    refresh();
}

void TGauge::setMaximum(qint64 maximum)
{
    max_ = std::max<qint64>(maximum, 0);
    pos_ = std::min(pos_, max_);
    refresh();
}

void TGauge::moveTo(qint64 position)
{
    pos_ = std::clamp<qint64>(position, 0, max_);
    refresh();
}

void TGauge::refresh()
{
    // Rebuilds [low_, high_) around the new percentage: maximum 200 and position 7 give 3%, low_ 6
    // and high_ 8, so positions 6 and 7 later take the fast path.
    const int shown = percentOf(pos_, max_);
    if (max_ == 0) {
        low_ = 0;
        high_ = 1;
    } else {
        low_ = firstPositionOf(shown, max_);
        // At 100% the range must include max_ itself, so high_ is one past it, except at the
        // qint64 limit where max_ + 1 would overflow.
        high_ = shown >= 100 ? (max_ == std::numeric_limits<qint64>::max() ? max_ : max_ + 1)
                             : firstPositionOf(shown + 1, max_);
    }
    if (shown == percent_)
        return;
    percent_ = shown;
    // repaint() draws at once, so the change shows even when the caller does not return to the
    // event loop.
    repaint();
}

QSize TGauge::sizeHint() const
{
    return {kDesignWidth - 2 * kMargin, std::max(13, fontMetrics().height() + 2)};
}

void TGauge::paintEvent(QPaintEvent*)
{
    ++paintCount_;
    QPainter painter(this);
    const QRect frame = rect();
    const QRect inner = frame.adjusted(1, 1, -1, -1);
    // The fill is proportional to the inner width: 244 inner pixels at 50% fill 122.
    const int filled = static_cast<int>(static_cast<qint64>(inner.width()) * percent_ / 100);
    const QRect done(inner.left(), inner.top(), filled, inner.height());
    const QRect rest(inner.left() + filled, inner.top(), inner.width() - filled, inner.height());

    painter.fillRect(rest, palette().color(QPalette::Window));
    painter.fillRect(done, kNavy);
    painter.setPen(Qt::black);
    // Shrunk by one because an outline drawn with a one-pixel pen reaches one pixel past the
    // rectangle's width and height.
    painter.drawRect(frame.adjusted(0, 0, -1, -1));

    // The text reads black over the empty part and white over the filled part.
    const QString text = QString::number(percent_) + QLatin1Char('%');
    painter.setClipRect(rest);
    painter.setPen(Qt::black);
    painter.drawText(inner, Qt::AlignCenter, text);
    painter.setClipRect(done);
    painter.setPen(Qt::white);
    painter.drawText(inner, Qt::AlignCenter, text);
}

TForm2::TForm2(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      label1_(new QLabel(this)), gauge1_(new TGauge(this))
{
    setObjectName(QStringLiteral("Form2"));
    label1_->setObjectName(QStringLiteral("Label1"));
    gauge1_->setObjectName(QStringLiteral("Gauge1"));
    setWindowTitle(QStringLiteral("Email Sorvane Pro"));

    const int lineHeight = label1_->fontMetrics().height();
    label1_->move(kLabelLeft, kLabelTop);
    label1_->setText(QStringLiteral("Label1"));
    label1_->adjustSize();
    // The gauge sits below the label's line plus a gap, but never higher than 25: a 16-pixel line
    // gives 10 + 16 + 2 = 28.
    const int gaugeTop = std::max(25, kLabelTop + lineHeight + kGaugeGap);
    const int gaugeHeight = gauge1_->sizeHint().height();
    gauge1_->setGeometry(kMargin, gaugeTop, kDesignWidth - 2 * kMargin, gaugeHeight);
    // With a gauge top of 28 and an 18-pixel gauge, the height is 28 + 18 + 5 = 51, never below
    // 43.
    setFixedSize(kDesignWidth, std::max(43, gaugeTop + gaugeHeight + kBottomMargin));
    fitWidth(label1_->fontMetrics().horizontalAdvance(longestMessage()));
}

QString TForm2::longestMessage()
{
    return QStringLiteral("Building Delimited Text File...Please Wait");
}

void TForm2::updateform(bool gaugeShown, qint64 maximum, qint64 position, const QString& message)
{
    gauge1_->setVisible(gaugeShown);
    gauge1_->setMaximum(maximum);
    // The maximum is set first so the position is clamped against the new range.
    gauge1_->setPosition(position);
    setMessage(message);
    fixup();
}

void TForm2::fixup()
{
    repaint();
}

void TForm2::setMessage(const QString& message)
{
    label1_->setText(message);
    label1_->adjustSize();
    fitWidth(label1_->width());
}

void TForm2::fitWidth(int textWidth)
{
    const int needed = kLabelLeft + textWidth + kLabelLeft;
    // Only widens: a need of 318 turns a 262 window into 318 and the gauge into 302, while smaller
    // needs change nothing.
    if (needed <= width())
        return;
    setFixedWidth(needed);
    gauge1_->resize(needed - 2 * kMargin, gauge1_->height());
}

void TForm2::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    if (visible)
        waitUntilExposed();
}

// Until the window system has exposed the window, a repaint draws nothing, and the exposure is
// an event that a command would handle only after its end. So it is handled here, with no user
// input and no timers, so that no command can start meanwhile.
void TForm2::waitUntilExposed()
{
    const QWindow* window = windowHandle();
    const QDeadlineTimer deadline(kExposeTimeoutMs);
    // Stops when there is no native window, when it is exposed, or after one second, whichever
    // comes first.
    while (window != nullptr && !window->isExposed() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers);
        if (!window->isExposed())
            QThread::msleep(kExposePollMs);
    }
}

void TForm2::showEvent(QShowEvent* event)
{
    // frameGeometry is used so the window with its frame, not only its client area, is centred.
    centreOnScreen();
    QWidget::showEvent(event);
}

void TForm2::centreOnScreen()
{
    const QScreen* where = screen();
    if (where == nullptr)
        return;
    QRect box = frameGeometry();
    box.moveCenter(where->availableGeometry().center());
    move(box.topLeft());
}

} // namespace sorvane
