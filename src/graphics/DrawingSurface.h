#pragma once
// A surface that draws in a user scale: the common part of a picture area
// (PictureArea, drawing into its persistent image) and a printer page
// (PrinterSurface). It keeps the drawing state of the surface, as a picture
// box of a form designer would: foreground and fill colours, fill style, line
// width and style, the current position and the current font.
//
// Line styles (DrawStyle): 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot,
// 5 transparent, 6 inside solid. Fill styles: 0 solid, 1 transparent, others
// hatched. Line widths and font heights are in screen pixels; a printer page
// scales them to its resolution.
#include "graphics/GraphRecords.h"
#include "graphics/LabelRow.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPen>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

class QPaintDevice;
class QPainter;

QColor ToQColor(GraphColor color);
GraphColor FromQColor(const QColor& color);

// Circles are the graphs' markers, their radii given in horizontal user
// units of pictures of an ordinary size (the windows' pictures are some 350
// to 550 pixels wide). A widened or maximised picture would make them discs
// of tens of pixels: a radius is measured on the surface as it is, but on a
// picture no wider than this, in screen pixels.
inline constexpr double kMarkerPictureWidth = 480;
// The radius in device pixels of a circle of `radius` user units on a
// surface `width` device pixels wide whose user scale is `scaleWidth` units
// wide, pixelScale device pixels to the screen pixel.
double CircleRadiusPixels(double radius, double scaleWidth, int width, double pixelScale = 1.0);

// The advance and height in screen pixels of a text printed in the font (a
// printer page draws pixelScale device pixels for each).
QSizeF TextSizePixels(const GraphFont& font, const QString& text);

class DrawingSurface {
public:
    virtual ~DrawingSurface() = default;

    // User scale: the upper-left corner is (left, top), the lower-right corner
    // (right, bottom). Either direction may run backwards.
    void setScale(float left, float top, float right, float bottom);
    // Scale in twips of the device (1/1440 inch), the default of a printer page.
    void setScaleTwips();
    float scaleLeft() const { return twipsScale_ ? 0.0f : scaleLeft_; }
    float scaleTop() const { return twipsScale_ ? 0.0f : scaleTop_; }
    float scaleWidth() const { return twipsScale_ ? static_cast<float>(widthTwips()) : scaleWidth_; }
    float scaleHeight() const { return twipsScale_ ? static_cast<float>(heightTwips()) : scaleHeight_; }

    // Inner size of the surface in device pixels and in twips.
    virtual QSize deviceSize() const = 0;
    double widthTwips() const;
    double heightTwips() const;

    QPointF toDevice(float x, float y) const;
    QPointF toUser(const QPointF& device) const;

    // Drawing state.
    GraphColor foreColor = kColorBlack;
    GraphColor fillColor = kColorBlack;
    std::int32_t fillStyle = 1; // transparent until set
    std::int32_t drawWidth = 1;
    std::int32_t drawStyle = 0;
    float currentX = 0.0f;
    float currentY = 0.0f;
    void setGraphFont(const GraphFont& font) { font_ = font; }
    const GraphFont& graphFont() const { return font_; }

    // Primitives in user coordinates. A colour not given is the foreground colour.
    // Virtual so that a surface may record or redirect what is drawn.
    virtual void drawLine(float x1, float y1, float x2, float y2, std::optional<GraphColor> color = std::nullopt);
    // A box with corners (x1, y1) and (x2, y2): filled in the colour when filled
    // is true, else outlined in it.
    virtual void drawBox(float x1, float y1, float x2, float y2, std::optional<GraphColor> color = std::nullopt,
                         bool filled = false);
    // A circle of the radius (in horizontal user units, measured as
    // CircleRadiusPixels measures it) outlined in the colour and filled
    // according to the fill style and fill colour.
    virtual void drawCircle(float x, float y, float radius, std::optional<GraphColor> color = std::nullopt);
    // The radius in device pixels that drawCircle gives a radius.
    double circleRadiusPixels(float radius) const;
    virtual void drawPoint(float x, float y, std::optional<GraphColor> color = std::nullopt);
    // Prints the text with the current font, its cell's upper-left corner at
    // the current position, rotated about that corner by the font's
    // escapement; then moves the current position to the next line.
    virtual void printText(const QString& text);
    // Prints the text with the current font so that the point of its box
    // named by the alignment (left, right or centre; top, bottom or centre,
    // taken along the text's own direction) lies at (x, y), moved by the
    // offset in screen pixels; a font with an escapement turns the text
    // counter-clockwise about that point. The box is measured where the text
    // is drawn, so the text keeps its place against (x, y) at any size of the
    // surface, as a tick label beside its tick. The current position does not
    // move.
    virtual void printTextAligned(const QString& text, float x, float y, Qt::Alignment alignment,
                                  QPointF offsetPixels = {});
    // The same for label `index` of a row of labels along an axis: printed
    // only where the row shows it at the surface's size as it is when drawn
    // (LabelRow.h).
    virtual void printRowLabel(const QString& text, float x, float y, Qt::Alignment alignment, QPointF offsetPixels,
                               const std::shared_ptr<const LabelRow>& row, int index);
    // Screen pixels to one user unit across (or, vertical, down) the surface.
    double screenPixelsPerUnit(bool vertical) const;
    // Draws an image into the box of the given corner and size (user units).
    virtual void paintPicture(const QImage& image, float x, float y, float width, float height);
    // Erases the surface to its background and moves the current position to
    // the upper-left corner.
    virtual void clear();

    // Everything that decides how the next primitive draws: the user scale,
    // the colours, the fill and line styles, the current position and the font.
    struct State {
        float scaleLeft = 0.0f;
        float scaleTop = 0.0f;
        float scaleWidth = 1.0f;
        float scaleHeight = 1.0f;
        bool twipsScale = true;
        GraphColor foreColor = kColorBlack;
        GraphColor fillColor = kColorBlack;
        std::int32_t fillStyle = 1;
        std::int32_t drawWidth = 1;
        std::int32_t drawStyle = 0;
        float currentX = 0.0f;
        float currentY = 0.0f;
        GraphFont font;
    };
    State state() const;
    void setState(const State& state);
    // Whether the surface draws now as under state, its current position aside
    // (what a picture records with each step is then shared, not copied).
    bool drawsAsUnder(const State& state) const;

    // Extent of a text in user units with the current font (unrotated).
    QSizeF textSize(const QString& text) const;

protected:
    // The painter of the surface for one drawing operation; endPaint closes it.
    virtual QPainter* beginPaint() = 0;
    virtual void endPaint(QPainter* painter) = 0;
    virtual void eraseBackground(QPainter& painter) = 0;
    // Device pixels per screen pixel: 1 on the screen, more on a printer.
    virtual double pixelScale() const { return 1.0; }
    virtual double deviceDpiX() const = 0;
    virtual double deviceDpiY() const = 0;
    // Moves the current position where printText leaves it after a line of
    // the current font measured on the device: the left edge, one line lower.
    void moveToNextLine(const QPaintDevice* device);

private:
    QFont qfont() const;
    // Sets the painter's font, text colour and antialiasing for a text; the font's metrics on that device.
    QFontMetricsF prepareText(QPainter& painter) const;
    void applyPen(QPainter& painter, GraphColor color) const;
    // The pen applyPen made last and what it was made of.
    mutable std::optional<QPen> pen_;
    mutable GraphColor penColor_ = 0;
    mutable double penWidth_ = 0;
    mutable std::int32_t penStyle_ = 0;
    float scaleLeft_ = 0.0f;
    float scaleTop_ = 0.0f;
    float scaleWidth_ = 1.0f;
    float scaleHeight_ = 1.0f;
    bool twipsScale_ = true;
    GraphFont font_ = DefaultSurfaceFont();

public:
    static GraphFont DefaultSurfaceFont();
};
