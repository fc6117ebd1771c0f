#pragma once
// Helpers of the graph tests: a picture area that records what is drawn on it,
// a plain image drawn on step by step, and a fixed screen resolution of 15
// twips per pixel (96 dots per inch).
#include "graphics/GraphGeometry.h"
#include "graphics/PictureArea.h"

#include <QPainter>

#include <vector>

struct DrawnLine {
    float x1, y1, x2, y2;
    GraphColor color;
    int width;
    int style;
};
struct DrawnBox {
    float x1, y1, x2, y2;
    GraphColor color;
    bool filled;
};
struct DrawnCircle {
    float x, y, radius;
    GraphColor fillColor;
    int fillStyle;
};
// A text printed at the current position, or (aligned) anchored on (x, y).
struct DrawnText {
    QString text;
    float x, y;
    GraphFont font;
    bool aligned;
    Qt::Alignment alignment;
    QPointF offset;
};

class RecordingPicture : public PictureArea {
public:
    std::vector<DrawnLine> lines;
    std::vector<DrawnBox> boxes;
    std::vector<DrawnCircle> circles;
    std::vector<DrawnText> texts;

    void drawLine(float x1, float y1, float x2, float y2, std::optional<GraphColor> color = std::nullopt) override
    {
        lines.push_back({x1, y1, x2, y2, color.value_or(foreColor), drawWidth, drawStyle});
        PictureArea::drawLine(x1, y1, x2, y2, color);
    }
    void drawBox(float x1, float y1, float x2, float y2, std::optional<GraphColor> color = std::nullopt,
                 bool filled = false) override
    {
        boxes.push_back({x1, y1, x2, y2, color.value_or(foreColor), filled});
        PictureArea::drawBox(x1, y1, x2, y2, color, filled);
    }
    void drawCircle(float x, float y, float radius, std::optional<GraphColor> color = std::nullopt) override
    {
        circles.push_back({x, y, radius, fillColor, fillStyle});
        PictureArea::drawCircle(x, y, radius, color);
    }
    void printText(const QString& text) override
    {
        texts.push_back({text, currentX, currentY, graphFont(), false, {}, {}});
        PictureArea::printText(text);
    }
    void printTextAligned(const QString& text, float x, float y, Qt::Alignment alignment,
                          QPointF offsetPixels = {}) override
    {
        texts.push_back({text, x, y, graphFont(), true, alignment, offsetPixels});
        PictureArea::printTextAligned(text, x, y, alignment, offsetPixels);
    }
    void printRowLabel(const QString& text, float x, float y, Qt::Alignment alignment, QPointF offsetPixels,
                       const std::shared_ptr<const LabelRow>& row, int index) override
    {
        texts.push_back({text, x, y, graphFont(), true, alignment, offsetPixels});
        PictureArea::printRowLabel(text, x, y, alignment, offsetPixels, row, index);
    }
    void forget()
    {
        lines.clear();
        boxes.clear();
        circles.clear();
        texts.clear();
    }
};

// Fixes the screen at 15 twips per pixel once the first picture area has read the real screen.
inline void UseScreenOf15TwipsPerPixel()
{
    PictureArea first;
    SetScreenTwipsPerPixel(15.0f, 15.0f);
}

// A plain image that each primitive draws on at once with a painter of its
// own, at the screen's resolution as a picture area: what a picture area must
// show after the same steps, however it draws them.
class ImageSurface : public DrawingSurface {
public:
    ImageSurface(QSize size, GraphColor back) : image(size, QImage::Format_RGB32), backColor(back)
    {
        image.fill(ToQColor(back));
    }
    QImage image;
    GraphColor backColor;

    QSize deviceSize() const override { return image.size(); }

protected:
    QPainter* beginPaint() override { return new QPainter(&image); }
    void endPaint(QPainter* painter) override { delete painter; }
    void eraseBackground(QPainter& painter) override { painter.fillRect(image.rect(), ToQColor(backColor)); }
    double deviceDpiX() const override { return 1440.0 / ScreenTwipsPerPixel(kHorizontalAxis); }
    double deviceDpiY() const override { return 1440.0 / ScreenTwipsPerPixel(kVerticalAxis); }
};
