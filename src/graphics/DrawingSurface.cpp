/*
 * Turns drawing calls in user units into QPainter calls in device pixels. Each primitive asks
 * beginPaint for a painter, gives up if there is none, maps its points through toDevice, draws
 * with the current colours, styles and font, and hands the painter back to endPaint. Sizes given
 * in screen pixels, such as pen widths, font heights and label offsets, are multiplied by
 * pixelScale, so a finer device keeps the proportions. Mapping reads the scale through its
 * getters, which switch between the stored scale and twips. Lines, boxes, circles, points and
 * printed text also move the current position, which printText starts from.
 */
#include "graphics/DrawingSurface.h"

#include "graphics/GraphGeometry.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

// Red sits in the lowest byte: 0xFF8040 gives red 64, green 128 and blue 255. Bits above the third
// byte are ignored.
QColor ToQColor(GraphColor color)
{
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

// The inverse of ToQColor for opaque colours; the alpha of the QColor is lost.
GraphColor FromQColor(const QColor& color)
{
    return static_cast<GraphColor>(color.red()) | (static_cast<GraphColor>(color.green()) << 8) |
           (static_cast<GraphColor>(color.blue()) << 16);
}

GraphFont DrawingSurface::DefaultSurfaceFont()
{
    GraphFont font;
    font.setFaceName(QStringLiteral("Arial"));
    // The height is negative to mean the character height, as in DeviceFont.
    font.Height = -static_cast<std::int32_t>(std::nearbyint(PointsToPixels(8.0f, kVerticalAxis)));
    return font;
}

// Width and height keep their sign, which is how a direction runs backwards. With top 100 and
// bottom 0 the height is -100, and toDevice puts y = 100 at the top edge and y = 0 at the bottom.
void DrawingSurface::setScale(float left, float top, float right, float bottom)
{
    twipsScale_ = false;
    scaleLeft_ = left;
    scaleTop_ = top;
    scaleWidth_ = right - left;
    scaleHeight_ = bottom - top;
}

// The stored scale stays in its fields, merely hidden by the getters until setScale clears the
// flag.
void DrawingSurface::setScaleTwips()
{
    twipsScale_ = true;
}

double DrawingSurface::widthTwips() const
{
    // At 96 dots per inch, 960 pixels are 10 inches or 14400 twips.
    return deviceSize().width() * 1440.0 / deviceDpiX();
}

double DrawingSurface::heightTwips() const
{
    return deviceSize().height() * 1440.0 / deviceDpiY();
}

QPointF DrawingSurface::toDevice(float x, float y) const
{
    const QSize size = deviceSize();
    // A scale of no width or height counts as one unit, which avoids a division by zero. On a
    // scale from 0 to 10 over 500 pixels, x = 2.5 lands at 125.
    const double w = scaleWidth() == 0.0f ? 1.0 : scaleWidth();
    const double h = scaleHeight() == 0.0f ? 1.0 : scaleHeight();
    return {(x - scaleLeft()) / w * size.width(), (y - scaleTop()) / h * size.height()};
}

// The inverse of toDevice; here it is an empty surface that must not lead to a division by zero.
QPointF DrawingSurface::toUser(const QPointF& device) const
{
    const QSize size = deviceSize();
    const double w = size.width() == 0 ? 1.0 : size.width();
    const double h = size.height() == 0 ? 1.0 : size.height();
    return {scaleLeft() + device.x() / w * scaleWidth(), scaleTop() + device.y() / h * scaleHeight()};
}

void DrawingSurface::applyPen(QPainter& painter, GraphColor color) const
{
    // The pen of the last primitive serves again when nothing of it changed
    // (a painter takes the same pen at no cost).
    const double width = std::max(1, drawWidth) * pixelScale();
    // Everything the pen is built from is compared, so a change of colour, width, style or pixel
    // scale makes a new one. Anything added to the pen below must be added to this test as well.
    if (pen_ && penColor_ == color && penWidth_ == width && penStyle_ == drawStyle) {
        painter.setPen(*pen_);
        return;
    }
    QPen pen(ToQColor(color));
    pen.setWidthF(width);
    switch (drawStyle) {
    case 1:
        pen.setStyle(Qt::DashLine);
        break;
    case 2:
        pen.setStyle(Qt::DotLine);
        break;
    case 3:
        pen.setStyle(Qt::DashDotLine);
        break;
    case 4:
        pen.setStyle(Qt::DashDotDotLine);
        break;
    case 5:
        pen.setStyle(Qt::NoPen);
        break;
    // Takes style 0, the inside solid style 6 and any unknown value.
    default:
        pen.setStyle(Qt::SolidLine);
        break;
    }
    // Flat caps end a line at its end points; Qt's default square cap would run on by half the
    // pen's width.
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    pen_ = pen, penColor_ = color, penWidth_ = width, penStyle_ = drawStyle;
}

// Without a painter nothing is drawn and the current position stays where it was; the box, circle
// and point behave alike.
void DrawingSurface::drawLine(float x1, float y1, float x2, float y2, std::optional<GraphColor> color)
{
    QPainter* painter = beginPaint();
    if (!painter)
        return;
    applyPen(*painter, color.value_or(foreColor));
    painter->drawLine(toDevice(x1, y1), toDevice(x2, y2));
    endPaint(painter);
    currentX = x2;
    currentY = y2;
}

void DrawingSurface::drawBox(float x1, float y1, float x2, float y2, std::optional<GraphColor> color, bool filled)
{
    QPainter* painter = beginPaint();
    if (!painter)
        return;
    // On a scale that runs backwards the second corner may lie above or left of the first;
    // normalizing keeps the width and height from being negative.
    const QRectF box = QRectF(toDevice(x1, y1), toDevice(x2, y2)).normalized();
    const QColor c = ToQColor(color.value_or(foreColor));
    if (filled) {
        // A filled box has no outline, so the line width and style do not affect it.
        painter->fillRect(box, c);
    } else {
        applyPen(*painter, color.value_or(foreColor));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(box);
    }
    endPaint(painter);
    currentX = x2;
    currentY = y2;
}

// A radius of 2 on a scale 100 units wide gives 6 pixels on a surface 300 wide, but 9.6 on one 960
// wide, because the width counts only up to 480 screen pixels. The sign of the scale does not
// matter.
double CircleRadiusPixels(double radius, double scaleWidth, int width, double pixelScale)
{
    const double units = scaleWidth == 0 ? 1.0 : std::fabs(scaleWidth);
    return radius / units * std::min(static_cast<double>(width), kMarkerPictureWidth * pixelScale);
}

double DrawingSurface::circleRadiusPixels(float radius) const
{
    return CircleRadiusPixels(radius, scaleWidth(), deviceSize().width(), pixelScale());
}

void DrawingSurface::drawCircle(float x, float y, float radius, std::optional<GraphColor> color)
{
    QPainter* painter = beginPaint();
    if (!painter)
        return;
    applyPen(*painter, color.value_or(foreColor));
    const double r = circleRadiusPixels(radius);
    // The brush depends on fillColor alone, while the colour argument affects just the outline.
    // Values outside 0 to 6 get the diagonal cross.
    switch (fillStyle) {
    case 0:
        painter->setBrush(ToQColor(fillColor));
        break;
    case 1:
        painter->setBrush(Qt::NoBrush);
        break;
    case 2:
        painter->setBrush(QBrush(ToQColor(fillColor), Qt::HorPattern));
        break;
    case 3:
        painter->setBrush(QBrush(ToQColor(fillColor), Qt::VerPattern));
        break;
    case 4:
        painter->setBrush(QBrush(ToQColor(fillColor), Qt::FDiagPattern));
        break;
    case 5:
        painter->setBrush(QBrush(ToQColor(fillColor), Qt::BDiagPattern));
        break;
    case 6:
        painter->setBrush(QBrush(ToQColor(fillColor), Qt::CrossPattern));
        break;
    default:
        painter->setBrush(QBrush(ToQColor(fillColor), Qt::DiagCrossPattern));
        break;
    }
    painter->setRenderHint(QPainter::Antialiasing, true);
    // One radius serves both directions, so the circle stays round even where the horizontal and
    // vertical scales differ.
    painter->drawEllipse(toDevice(x, y), r, r);
    endPaint(painter);
    currentX = x;
    currentY = y;
}

void DrawingSurface::drawPoint(float x, float y, std::optional<GraphColor> color)
{
    QPainter* painter = beginPaint();
    if (!painter)
        return;
    applyPen(*painter, color.value_or(foreColor));
    painter->drawPoint(toDevice(x, y));
    endPaint(painter);
    currentX = x;
    currentY = y;
}

namespace {
// The font of a graph font on a device of pixelScale device pixels per screen pixel.
QFont DeviceFont(const GraphFont& font, double pixelScale)
{
    QFont f(font.faceName().isEmpty() ? QStringLiteral("Arial") : font.faceName());
    // A negative height is the character height in pixels, a positive one the
    // cell height; both are taken as the pixel size of the font.
    const int pixels = std::max(1, static_cast<int>(std::lround(std::abs(font.Height) * pixelScale)));
    // Height 0 means 11 screen pixels. A height of -11 at pixelScale 4 gives 44, and other heights
    // never fall below 1, since Qt needs a pixel size above zero.
    f.setPixelSize(font.Height == 0 ? static_cast<int>(std::lround(11 * pixelScale)) : pixels);
    f.setItalic(font.Italic != 0);
    f.setUnderline(font.Underline != 0);
    f.setStrikeOut(font.StrikeOut != 0);
    // A weight of 0 leaves the default weight of QFont.
    if (font.Weight > 0)
        f.setWeight(static_cast<QFont::Weight>(std::clamp(font.Weight, 100, 900)));
    return f;
}
} // namespace

QFont DrawingSurface::qfont() const
{
    return DeviceFont(font_, pixelScale());
}

// Needs no surface, so labels can be measured before they are drawn; the font's escapement is not
// taken into account.
QSizeF TextSizePixels(const GraphFont& font, const QString& text)
{
    const QFontMetricsF metrics(DeviceFont(font, 1.0));
    return {metrics.horizontalAdvance(text), metrics.height()};
}

QSizeF DrawingSurface::textSize(const QString& text) const
{
    const QFontMetricsF metrics(qfont());
    const QSize size = deviceSize();
    const double w = size.width() == 0 ? 1.0 : size.width();
    const double h = size.height() == 0 ? 1.0 : size.height();
    // The absolute values keep the extent positive on a scale that runs backwards.
    return {metrics.horizontalAdvance(text) / w * std::fabs(scaleWidth()),
            metrics.height() / h * std::fabs(scaleHeight())};
}

QFontMetricsF DrawingSurface::prepareText(QPainter& painter) const
{
    const QFont f = qfont();
    painter.setFont(f);
    painter.setPen(ToQColor(foreColor));
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // Measured on the painter's own device, so that alignment agrees with what is drawn there.
    return QFontMetricsF(f, painter.device());
}

void DrawingSurface::printText(const QString& text)
{
    QPainter* painter = beginPaint();
    if (!painter)
        return;
    const QFontMetricsF metrics = prepareText(*painter);
    painter->save();
    // The origin moves to the current position before the turn, so the text turns about its own
    // corner. Escapement is in tenths of a degree counter-clockwise while QPainter turns
    // clockwise, hence the minus: 900 becomes -90.
    painter->translate(toDevice(currentX, currentY));
    painter->rotate(-font_.Escapement / 10.0);
    // drawText takes the baseline, so the ascent brings the top of the cell to the origin.
    painter->drawText(QPointF(0.0, metrics.ascent()), text);
    painter->restore();
    // Fetched before endPaint, as the painter is not to be used after it.
    const QPaintDevice* device = painter->device();
    endPaint(painter);
    moveToNextLine(device);
}

void DrawingSurface::moveToNextLine(const QPaintDevice* device)
{
    const QFontMetricsF metrics(qfont(), device);
    const QSize size = deviceSize();
    const double h = size.height() == 0 ? 1.0 : size.height();
    currentX = scaleLeft();
    // The sign of scaleHeight is kept, so the next line is lower on the surface even when y grows
    // upwards. A font 20 pixels high on a surface of 400 pixels and 100 units moves it by 5 units.
    // The escapement plays no part.
    currentY = static_cast<float>(currentY + metrics.height() / h * scaleHeight());
}

double DrawingSurface::screenPixelsPerUnit(bool vertical) const
{
    const QSize size = deviceSize();
    const double units = std::abs(vertical ? scaleHeight() : scaleWidth());
    const double pixels = (vertical ? size.height() : size.width()) / pixelScale();
    // A scale without extent gives 0, not the one unit that toDevice assumes. For 2000 device
    // pixels at pixelScale 4 over 100 units the result is 5.
    return units > 0 ? pixels / units : 0.0;
}

void DrawingSurface::printRowLabel(const QString& text, float x, float y, Qt::Alignment alignment, QPointF offsetPixels,
                                   const std::shared_ptr<const LabelRow>& row, int index)
{
    // Without a row the label is always printed. The decision is taken at each call from the
    // present size and scale, so the same label may show on one surface and not on another.
    if (row && !row->shows(static_cast<std::size_t>(index), screenPixelsPerUnit(row->vertical)))
        return;
    printTextAligned(text, x, y, alignment, offsetPixels);
}

void DrawingSurface::printTextAligned(const QString& text, float x, float y, Qt::Alignment alignment,
                                      QPointF offsetPixels)
{
    QPainter* painter = beginPaint();
    if (!painter)
        return;
    const QFontMetricsF metrics = prepareText(*painter);
    // The corner of the text's box from the aligned point, in the text's own direction.
    const double width = metrics.horizontalAdvance(text);
    const double height = metrics.height();
    // Without a flag for a direction the text starts at the point, as with left and top. A text 30
    // wide and 12 high, aligned right and centred vertically, gets left -30 and top -6.
    double left = 0.0;
    if (alignment & Qt::AlignRight)
        left = -width;
    else if (alignment & Qt::AlignHCenter)
        left = -width / 2.0;
    double top = 0.0;
    if (alignment & Qt::AlignBottom)
        top = -height;
    else if (alignment & Qt::AlignVCenter)
        top = -height / 2.0;
    // The offset is added after the mapping, so it keeps its direction on the surface whichever
    // way the scale runs, and does not turn with the text.
    const QPointF at = toDevice(x, y) + offsetPixels * pixelScale();
    if (font_.Escapement == 0) {
        painter->drawText(QPointF(at.x() + left, at.y() + top + metrics.ascent()), text);
    } else {
        // Turned counter-clockwise about the aligned point by the font's angle.
        painter->save();
        painter->translate(at);
        painter->rotate(-font_.Escapement / 10.0);
        painter->drawText(QPointF(left, top + metrics.ascent()), text);
        painter->restore();
    }
    endPaint(painter);
}

void DrawingSurface::paintPicture(const QImage& image, float x, float y, float width, float height)
{
    QPainter* painter = beginPaint();
    if (!painter)
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawImage(QRectF(toDevice(x, y), toDevice(x + width, y + height)).normalized(), image);
    endPaint(painter);
}

// Copies the stored scale and the twips flag rather than the getters' results, so that setState
// brings back both. A twips scale thus follows the size of the surface it is restored on.
DrawingSurface::State DrawingSurface::state() const
{
    State s;
    s.scaleLeft = scaleLeft_;
    s.scaleTop = scaleTop_;
    s.scaleWidth = scaleWidth_;
    s.scaleHeight = scaleHeight_;
    s.twipsScale = twipsScale_;
    s.foreColor = foreColor;
    s.fillColor = fillColor;
    s.fillStyle = fillStyle;
    s.drawWidth = drawWidth;
    s.drawStyle = drawStyle;
    s.currentX = currentX;
    s.currentY = currentY;
    s.font = font_;
    return s;
}

// The floats are compared exactly, so any change of scale counts. A setting added to State must be
// added here, in state and in setState.
bool DrawingSurface::drawsAsUnder(const State& s) const
{
    return s.scaleLeft == scaleLeft_ && s.scaleTop == scaleTop_ && s.scaleWidth == scaleWidth_ &&
           s.scaleHeight == scaleHeight_ && s.twipsScale == twipsScale_ && s.foreColor == foreColor &&
           s.fillColor == fillColor && s.fillStyle == fillStyle && s.drawWidth == drawWidth &&
           s.drawStyle == drawStyle && s.font == font_;
}

// The kept pen needs no reset, since applyPen compares it with the settings at each use.
void DrawingSurface::setState(const State& s)
{
    scaleLeft_ = s.scaleLeft;
    scaleTop_ = s.scaleTop;
    scaleWidth_ = s.scaleWidth;
    scaleHeight_ = s.scaleHeight;
    twipsScale_ = s.twipsScale;
    foreColor = s.foreColor;
    fillColor = s.fillColor;
    fillStyle = s.fillStyle;
    drawWidth = s.drawWidth;
    drawStyle = s.drawStyle;
    currentX = s.currentX;
    currentY = s.currentY;
    font_ = s.font;
}

void DrawingSurface::clear()
{
    QPainter* painter = beginPaint();
    if (painter) {
        eraseBackground(*painter);
        endPaint(painter);
    }
    // The position goes back to the corner even when there was no painter, unlike in the drawing
    // primitives.
    currentX = scaleLeft();
    currentY = scaleTop();
}
