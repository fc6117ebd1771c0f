/*
 * Paints the toolbar icons and the logo with QPainter. ToolbarIcon checks the key, prepares a
 * transparent pixmap and lets drawIcon paint it through page, arrow or shapes of its own;
 * ProgramIcon does the same with DrawLogo at several sizes. Shapes are painted back to front, and
 * a brush or pen stays in force until the next one is set, so the order of the calls decides both
 * what covers what and its colour.
 */
#include "shell/Artwork.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

namespace {
// Side of a toolbar icon in pixels. The coordinates in drawIcon are written for this grid and do
// not scale with it.
constexpr int kSize = 24;

// A white sheet whose top right corner is cut off 5 units in, with two lines for the fold. The
// white brush stays set for the caller.
void page(QPainter& p, const QRectF& r)
{
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - 5, r.top());
    path.lineTo(r.right(), r.top() + 5);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(path);
    p.drawLine(QPointF(r.right() - 5, r.top()), QPointF(r.right() - 5, r.top() + 5));
    p.drawLine(QPointF(r.right() - 5, r.top() + 5), QPointF(r.right(), r.top() + 5));
}

void arrow(QPainter& p, bool left)
{
    // The sign mirrors the head about x = 12: the tip lies at 3 for left and at 21 for right.
    const double d = left ? -1 : 1;
    QPolygonF head;
    head << QPointF(12 + d * 9, 12) << QPointF(12 + d * 1, 4) << QPointF(12 + d * 1, 20);
    p.setBrush(QColor(40, 120, 40));
    p.drawPolygon(head);
    p.drawRect(QRectF(left ? 13 : 4, 9, 7, 6));
}

void drawIcon(QPainter& p, const QString& key)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(50, 50, 50), 1.2));
    if (key == QLatin1String("New")) {
        page(p, QRectF(5, 2, 14, 20));
    } else if (key == QLatin1String("Open")) {
        p.setBrush(QColor(230, 190, 80));
        p.drawRect(QRectF(2, 7, 17, 13));
        QPolygonF flap;
        flap << QPointF(5, 11) << QPointF(22, 11) << QPointF(19, 20) << QPointF(2, 20);
        p.setBrush(QColor(250, 215, 110));
        p.drawPolygon(flap);
    } else if (key == QLatin1String("Save")) {
        p.setBrush(QColor(60, 90, 160));
        p.drawRect(QRectF(3, 3, 18, 18));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6, 3, 12, 7));
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(7, 14, 10, 7));
    } else if (key == QLatin1String("Print")) {
        page(p, QRectF(7, 2, 10, 8));
        p.setBrush(QColor(170, 170, 170));
        p.drawRoundedRect(QRectF(2, 9, 20, 9), 2, 2);
        // Painted last so that it covers the lower edge of the body, from y = 15 to 18, like a
        // sheet coming out.
        page(p, QRectF(6, 15, 12, 7));
    } else if (key == QLatin1String("Cut")) {
        p.drawLine(QPointF(8, 3), QPointF(15, 15));
        p.drawLine(QPointF(16, 3), QPointF(9, 15));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(7, 18), 3.5, 3.5);
        p.drawEllipse(QPointF(17, 18), 3.5, 3.5);
    } else if (key == QLatin1String("Copy")) {
        page(p, QRectF(3, 2, 11, 14));
        page(p, QRectF(10, 8, 11, 14));
    } else if (key == QLatin1String("Paste")) {
        p.setBrush(QColor(180, 130, 70));
        p.drawRoundedRect(QRectF(3, 4, 15, 18), 2, 2);
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(7, 2, 7, 4));
        page(p, QRectF(10, 9, 11, 13));
    } else if (key == QLatin1String("Help")) {
        p.setBrush(QColor(60, 110, 200));
        p.drawEllipse(QRectF(2, 2, 20, 20));
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(15);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(2, 2, 20, 20), Qt::AlignCenter, QStringLiteral("?"));
    } else if (key == QLatin1String("Back")) {
        arrow(p, true);
    } else if (key == QLatin1String("Forward")) {
        arrow(p, false);
    } else if (key == QLatin1String("Stop")) {
        p.setBrush(QColor(200, 40, 40));
        p.drawEllipse(QRectF(3, 3, 18, 18));
        p.setPen(QPen(Qt::white, 2.5));
        p.drawLine(QPointF(8, 8), QPointF(16, 16));
        p.drawLine(QPointF(16, 8), QPointF(8, 16));
    } else if (key == QLatin1String("Refresh")) {
        p.setPen(QPen(QColor(40, 120, 40), 2.5));
        // Angles count in sixteenths of a degree, anticlockwise from three o'clock: the arc runs
        // from 60 to 340 degrees and leaves a gap of 80 at the right.
        p.drawArc(QRectF(4, 4, 16, 16), 60 * 16, 280 * 16);
        QPolygonF head;
        head << QPointF(14, 2) << QPointF(19, 6) << QPointF(13, 9);
        p.setBrush(QColor(40, 120, 40));
        p.drawPolygon(head);
    } else if (key == QLatin1String("Home")) {
        QPolygonF roof;
        roof << QPointF(12, 2) << QPointF(22, 11) << QPointF(2, 11);
        p.setBrush(QColor(190, 60, 50));
        p.drawPolygon(roof);
        p.setBrush(QColor(240, 230, 200));
        p.drawRect(QRectF(5, 11, 14, 10));
        p.setBrush(QColor(120, 80, 40));
        p.drawRect(QRectF(10, 14, 4, 7));
    } else if (key == QLatin1String("Search")) {
        p.setPen(QPen(QColor(50, 50, 50), 2.5));
        p.setBrush(QColor(210, 230, 250));
        p.drawEllipse(QRectF(3, 3, 12, 12));
        p.drawLine(QPointF(13.5, 13.5), QPointF(21, 21));
    }
}
} // namespace

QIcon ToolbarIcon(const QString& key)
{
    static const QStringList known = {"New",  "Open", "Save",    "Print", "Cut",     "Copy", "Paste",
                                      "Help", "Back", "Forward", "Stop",  "Refresh", "Home", "Search"};
    // The list must match the branches of drawIcon: a key only there would be turned away here, a
    // key only here would give a blank picture.
    if (!known.contains(key))
        return QIcon();
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    drawIcon(p, key);
    p.end();
    return QIcon(pixmap);
}

// Positions are fractions of r, so that the picture fits any size, and save and restore give the
// caller's painter back as it was. The line widths are fixed and look heavier in a small picture.
void DrawLogo(QPainter& p, const QRectF& r)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sea(r.topLeft(), r.bottomLeft());
    sea.setColorAt(0, QColor(20, 70, 130));
    sea.setColorAt(1, QColor(10, 30, 70));
    p.fillRect(r, sea);

    const double w = r.width(), h = r.height();
    // The fish: an ellipse body with a tail and an eye.
    QPainterPath body;
    body.addEllipse(QRectF(r.left() + 0.18 * w, r.top() + 0.30 * h, 0.55 * w, 0.32 * h));
    QPolygonF tail;
    tail << QPointF(r.left() + 0.70 * w, r.top() + 0.46 * h) << QPointF(r.left() + 0.88 * w, r.top() + 0.30 * h)
         << QPointF(r.left() + 0.88 * w, r.top() + 0.62 * h);
    body.addPolygon(tail);
    p.setPen(QPen(QColor(250, 250, 250), 1.5));
    p.setBrush(QColor(240, 170, 60));
    // Body and tail overlap between 0.70 and 0.73 of the width; merging them removes the outline
    // inside and the hole that odd-even filling would leave there.
    p.drawPath(body.simplified());
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(r.left() + 0.28 * w, r.top() + 0.42 * h), 0.02 * w, 0.02 * w);

    // Waves below it.
    p.setPen(QPen(QColor(140, 200, 240), 2));
    // Without this the open wave paths would be filled with the eye's black.
    p.setBrush(Qt::NoBrush);
    for (int row = 0; row < 2; ++row) {
        QPainterPath wave;
        const double y = r.top() + (0.75 + 0.1 * row) * h;
        wave.moveTo(r.left(), y);
        for (int i = 0; i < 4; ++i) {
            const double x0 = r.left() + i * w / 4;
            // One wave spans w / 4, a crest and then a trough, and ends where the next begins. A
            // quadratic curve gets half-way to its control point, so the swing is 0.025 h to
            // either side.
            wave.quadTo(x0 + w / 16, y - 0.05 * h, x0 + w / 8, y);
            wave.quadTo(x0 + 3 * w / 16, y + 0.05 * h, x0 + w / 4, y);
        }
        p.drawPath(wave);
    }
    p.restore();
}

QIcon ProgramIcon()
{
    // The logo at the sizes title bars, task bars and window lists ask for.
    static const QIcon icon = [] {
        QIcon made;
        // Each size is drawn afresh rather than scaled from another.
        for (int size : {16, 24, 32, 48, 64, 128}) {
            QPixmap pixmap(size, size);
            pixmap.fill(Qt::transparent);
            QPainter p(&pixmap);
            DrawLogo(p, QRectF(0, 0, size, size));
            p.end();
            made.addPixmap(pixmap);
        }
        return made;
    }();
    return icon;
}
