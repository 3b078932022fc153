#pragma once

#include <QWidget>

class QLabel;

namespace sorvane {

// A horizontal percentage bar: single border, navy fill, the whole-number percentage in the middle.
// The minimum is always 0. Setting the position is cheap: the bar is redrawn, at once, only when the
// shown percentage changes, so a caller may set it once per byte or per entry.
class TGauge : public QWidget {
    Q_OBJECT
public:
    explicit TGauge(QWidget* parent = nullptr);

    qint64 maximum() const { return max_; }
    qint64 position() const { return pos_; }
    // The whole part of 100 * position / maximum; 0 when the maximum is 0.
    int percent() const { return percent_; }
    // Paint events seen so far (for the tests of the redraw rule).
    int paintCount() const { return paintCount_; }

    // A negative maximum counts as 0; a position above the new maximum is lowered to it.
    void setMaximum(qint64 maximum);
    // Clamped into 0 .. maximum; repaints at once when the percentage changes.
    void setPosition(qint64 position)
    {
        if (position >= low_ && position < high_) {
            pos_ = position;
            return;
        }
        moveTo(position);
    }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void moveTo(qint64 position);
    void refresh();

    qint64 max_ = 100;
    qint64 pos_ = 0;
    int percent_ = 0;
    // Positions in [low_, high_) show percent_; any other position takes the slow path.
    qint64 low_ = 0;
    qint64 high_ = 1;
    int paintCount_ = 0;
};

// The small stay-on-top window with a message and a gauge that every long command shows while it
// works. It lives from start to exit and is only shown and hidden.
class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);

    QLabel* label1() const { return label1_; }
    TGauge* gauge1() const { return gauge1_; }

    // Gauge visibility, maximum, position and message, in this order, then fixup().
    void updateform(bool gaugeShown, qint64 maximum, qint64 position, const QString& message);
    void setGaugePosition(qint64 position) { gauge1_->setPosition(position); }
    // Repaints the window and everything on it at once.
    void fixup();

    // The longest message any command shows; the window is made wide enough for it.
    static QString longestMessage();

    // Showing returns once the window system has exposed the window, so that what the command
    // sets right after is drawn at once although it does not return to the event loop.
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void waitUntilExposed();
    void setMessage(const QString& message);
    void fitWidth(int textWidth);
    void centreOnScreen();

    QLabel* label1_;
    TGauge* gauge1_;
};

} // namespace sorvane
