/*
 * Draws the tool-bar glyphs and the window icon with QPainter and packages them as QIcons. Each
 * button is a row of kButtons holding its caption, a theme icon name and a drawing function; the
 * public functions find the row by caption and either return the theme icon or render the drawing.
 * Every drawing works in 32 by 32 units, and render scales the painter so one function serves each
 * pixmap size. iconFrom pairs each rendered size with a faded copy for the disabled state, while
 * applicationIcon renders the envelope at five sizes with no disabled copy.
 */
#include "mainwindow/Icons.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>

namespace sorvane {

namespace {

// Every glyph is drawn on a 32 by 32 grid and scaled to the pixmap's size.
using Glyph = void (*)(QPainter&);

const QColor kInk{40, 40, 40};
const QColor kPaper{250, 250, 245};
const QColor kBlue{30, 90, 190};
const QColor kGreen{20, 140, 40};
const QColor kRed{200, 30, 30};

// Round caps and joins: every stroke ends in a half circle of the pen's width instead of a square
// end.
QPen pen(const QColor& colour, qreal width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A sheet of paper whose top-right corner is cut off by a 6-unit fold; the two extra lines draw
// the fold's inner edges.
void page(QPainter& p, const QRectF& box)
{
    QPainterPath path;
    const qreal fold = 6;
    path.moveTo(box.topLeft());
    path.lineTo(box.right() - fold, box.top());
    path.lineTo(box.right(), box.top() + fold);
    path.lineTo(box.bottomRight());
    path.lineTo(box.bottomLeft());
    path.closeSubpath();
    p.setPen(pen(kInk, 1.5));
    p.setBrush(kPaper);
    p.drawPath(path);
    p.drawLine(QPointF(box.right() - fold, box.top()), QPointF(box.right() - fold, box.top() + fold));
    p.drawLine(QPointF(box.right() - fold, box.top() + fold), QPointF(box.right(), box.top() + fold));
}

// Grey strokes 4 units apart from the top down: textLines(p, 8, 17, 10, 3) draws at y 10, 14 and
// 18.
void textLines(QPainter& p, qreal left, qreal right, qreal top, int count)
{
    p.setPen(pen(QColor(120, 120, 120), 1.5));
    for (int i = 0; i < count; ++i)
        p.drawLine(QPointF(left, top + i * 4), QPointF(right, top + i * 4));
}

// A list of four rows; `marked` tells which rows are drawn selected.
void rows(QPainter& p, const std::array<bool, 4>& marked)
{
    p.setPen(pen(kInk, 1.5));
    p.setBrush(kPaper);
    p.drawRect(QRectF(4, 4, 24, 24));
    for (int i = 0; i < 4; ++i) {
        // Rows step 5.25 units from y 6, so the four 4.5-unit rows start at 6, 11.25, 16.5 and
        // 21.75, and the last ends at 26.25, inside the frame that runs from 4 to 28.
        const QRectF row(6, 6 + i * 5.25, 20, 4.5);
        if (marked[static_cast<std::size_t>(i)])
            p.fillRect(row, kBlue);
        p.setPen(pen(marked[static_cast<std::size_t>(i)] ? Qt::white : QColor(120, 120, 120), 1.2));
        p.drawLine(QPointF(row.left() + 2, row.center().y()), QPointF(row.right() - 4, row.center().y()));
    }
}

// A 14-unit disc in the bottom-right corner, centred on (23, 23); the plus and minus signs of
// drawAdd and drawRemove are drawn about that centre.
void badge(QPainter& p, const QColor& colour)
{
    p.setPen(pen(Qt::white, 1.5));
    p.setBrush(colour);
    p.drawEllipse(QRectF(16, 16, 14, 14));
}

void drawAdd(QPainter& p)
{
    page(p, QRectF(4, 2, 18, 24));
    textLines(p, 8, 17, 10, 3);
    badge(p, kGreen);
    p.setPen(pen(Qt::white, 2.5));
    p.drawLine(QPointF(23, 19), QPointF(23, 27));
    p.drawLine(QPointF(19, 23), QPointF(27, 23));
}

void drawRemove(QPainter& p)
{
    page(p, QRectF(4, 2, 18, 24));
    textLines(p, 8, 17, 10, 3);
    badge(p, kRed);
    p.setPen(pen(Qt::white, 2.5));
    p.drawLine(QPointF(19, 23), QPointF(27, 23));
}

void drawScan(QPainter& p)
{
    page(p, QRectF(6, 2, 20, 28));
    textLines(p, 10, 21, 9, 5);
    // The gradient runs vertically from clear at y 13 to partly opaque blue at y 21, where the
    // solid scan line sits, so the beam fades upward from the line.
    QLinearGradient beam(0, 13, 0, 21);
    beam.setColorAt(0, QColor(30, 90, 190, 0));
    beam.setColorAt(1, QColor(30, 90, 190, 160));
    p.fillRect(QRectF(2, 13, 28, 8), beam);
    p.setPen(pen(kBlue, 2));
    p.drawLine(QPointF(2, 21), QPointF(30, 21));
}

void drawClear(QPainter& p)
{
    rows(p, {false, false, false, false});
    p.save();
    // Moving the origin to (21, 21) before rotating turns the eraser about its own centre, and
    // save and restore keep the rotation from reaching any later drawing.
    p.translate(21, 21);
    p.rotate(-40);
    p.setPen(pen(kInk, 1.2));
    p.setBrush(QColor(240, 120, 140));
    p.drawRoundedRect(QRectF(-9, -4, 18, 8), 1.5, 1.5);
    p.setBrush(QColor(90, 130, 210));
    p.drawRoundedRect(QRectF(-9, -4, 7, 8), 1.5, 1.5);
    p.restore();
}

void drawFind(QPainter& p)
{
    p.setPen(pen(kInk, 2.5));
    p.setBrush(QColor(200, 225, 250));
    p.drawEllipse(QRectF(4, 4, 17, 17));
    p.setPen(pen(kInk, 4.5));
    p.drawLine(QPointF(19, 19), QPointF(28, 28));
    p.setPen(pen(Qt::white, 2));
    // Angles are in sixteenths of a degree, so this is a highlight arc from 100 to 170 degrees on
    // the lens's upper left.
    p.drawArc(QRectF(8, 8, 9, 9), 100 * 16, 70 * 16);
}

void drawAll(QPainter& p)
{
    rows(p, {true, true, true, true});
}

void drawInvert(QPainter& p)
{
    rows(p, {true, false, true, false});
    p.setPen(pen(kGreen, 2));
    p.setBrush(Qt::NoBrush);
    QPainterPath arrow;
    arrow.moveTo(22, 10);
    arrow.cubicTo(31, 12, 31, 22, 22, 24);
    p.drawPath(arrow);
    p.drawLine(QPointF(22, 24), QPointF(25, 21));
    p.drawLine(QPointF(22, 24), QPointF(25, 27));
}

void drawCopy(QPainter& p)
{
    page(p, QRectF(3, 2, 16, 21));
    textLines(p, 6, 13, 8, 3);
    page(p, QRectF(12, 9, 17, 21));
    textLines(p, 15, 23, 16, 3);
}

void drawNone(QPainter& p)
{
    rows(p, {false, false, false, false});
    p.setPen(pen(kInk, 1.2));
    p.setBrush(Qt::white);
    for (int i = 0; i < 4; ++i)
        p.drawRect(QRectF(20, 6.5 + i * 5.25, 3.5, 3.5));
}

void drawDelete(QPainter& p)
{
    // A wide dark cross under a narrower red one gives each red stroke a dark rim 1.25 units wide
    // on each side.
    p.setPen(pen(QColor(120, 10, 10), 7));
    p.drawLine(QPointF(7, 7), QPointF(25, 25));
    p.drawLine(QPointF(25, 7), QPointF(7, 25));
    p.setPen(pen(kRed, 4.5));
    p.drawLine(QPointF(7, 7), QPointF(25, 25));
    p.drawLine(QPointF(25, 7), QPointF(7, 25));
}

void drawApplication(QPainter& p)
{
    p.setPen(pen(kInk, 1.5));
    p.setBrush(QColor(245, 235, 200));
    p.drawRect(QRectF(2, 7, 28, 19));
    p.drawLine(QPointF(2, 7), QPointF(16, 18));
    p.drawLine(QPointF(30, 7), QPointF(16, 18));
    badge(p, kBlue);
    QFont font;
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(16, 16, 14, 14), Qt::AlignCenter, QStringLiteral("@"));
}

struct ButtonIcon {
    const char* caption;
    const char* themeName;
    Glyph glyph;
};

// The order here is the order toolIconNames reports, and findButton returns the first row whose
// caption matches.
constexpr std::array<ButtonIcon, 10> kButtons{{
    {"Add", "list-add", drawAdd},
    {"Remove", "list-remove", drawRemove},
    {"Scan", "system-search", drawScan},
    {"Clear", "edit-clear", drawClear},
    {"Find", "edit-find", drawFind},
    {"All", "edit-select-all", drawAll},
    {"Invert", "object-flip-horizontal", drawInvert},
    {"Copy", "edit-copy", drawCopy},
    {"None", "edit-select-none", drawNone},
    {"Delete", "edit-delete", drawDelete},
}};

// Matches the caption exactly and case-sensitively; the pointer is into the constant table, or
// null when no caption matches.
const ButtonIcon* findButton(const QString& name)
{
    for (const ButtonIcon& button : kButtons) {
        if (name == QLatin1String(button.caption))
            return &button;
    }
    return nullptr;
}

QImage render(Glyph glyph, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Maps the 32-unit grid onto the image: for size 24 the factor is 0.75, so a point at (16, 16)
    // lands at (12, 12).
    painter.scale(size / 32.0, size / 32.0);
    glyph(painter);
    return image;
}

// Grey, lighter and about half transparent: plainly out of use next to the enabled look.
QImage disabledLook(const QImage& source)
{
    // Converting to plain ARGB32 first gives each pixel its full colour values, so qGray below
    // reads the colour itself rather than one already scaled by alpha.
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            // Halving the grey and adding 128 lifts every shade into 128..255, and alpha drops to
            // 45 percent: an opaque black pixel becomes grey 128 with alpha 255 * 45 / 100 = 114.
            const int grey = 128 + qGray(pixel) / 2;
            line[x] = qRgba(grey, grey, grey, qAlpha(pixel) * 45 / 100);
        }
    }
    return image;
}

QIcon iconFrom(Glyph glyph)
{
    QIcon icon;
    for (const int size : {24, 32}) {
        const QImage normal = render(glyph, size);
        icon.addPixmap(QPixmap::fromImage(normal), QIcon::Normal);
        icon.addPixmap(QPixmap::fromImage(disabledLook(normal)), QIcon::Disabled);
    }
    return icon;
}

} // namespace

QStringList toolIconNames()
{
    QStringList names;
    for (const ButtonIcon& button : kButtons)
        names.append(QLatin1String(button.caption));
    return names;
}

QString toolIconThemeName(const QString& name)
{
    const ButtonIcon* button = findButton(name);
    return button != nullptr ? QLatin1String(button->themeName) : QString();
}

QIcon ownToolIcon(const QString& name)
{
    const ButtonIcon* button = findButton(name);
    return button != nullptr ? iconFrom(button->glyph) : QIcon();
}

QIcon toolIcon(const QString& name)
{
    const ButtonIcon* button = findButton(name);
    if (button == nullptr)
        return {};
    // QIcon::fromTheme returns the second argument when the current theme has no icon under that
    // name, so the own drawing is rendered on every call, even when the theme icon is used.
    return QIcon::fromTheme(QLatin1String(button->themeName), iconFrom(button->glyph));
}

QIcon applicationIcon()
{
    QIcon icon;
    // Only the Normal mode is given pixmaps, at five sizes from 16 to 64.
    for (const int size : {16, 24, 32, 48, 64})
        icon.addPixmap(QPixmap::fromImage(render(drawApplication, size)));
    return icon;
}

} // namespace sorvane
