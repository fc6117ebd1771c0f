#pragma once
// Where a picture shows the red of a fitted curve, in the picture's user scale.
#include "graphics/PictureArea.h"

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cmath>

inline bool IsCurveRed(const QColor& c)
{
    return c.red() > 200 && c.green() < 90 && c.blue() < 90;
}

// Whether a red pixel lies in the user-scale box (x1, y1)-(x2, y2) of the picture.
inline bool RedWithin(const PictureArea& picture, double x1, double y1, double x2, double y2)
{
    const QImage& image = picture.image();
    const QPointF a = picture.toDevice(static_cast<float>(x1), static_cast<float>(y1));
    const QPointF b = picture.toDevice(static_cast<float>(x2), static_cast<float>(y2));
    const int top = std::max(0, static_cast<int>(std::floor(std::min(a.y(), b.y()))));
    const int bottom = std::min(image.height() - 1, static_cast<int>(std::ceil(std::max(a.y(), b.y()))));
    const int left = std::max(0, static_cast<int>(std::floor(std::min(a.x(), b.x()))));
    const int right = std::min(image.width() - 1, static_cast<int>(std::ceil(std::max(a.x(), b.x()))));
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (IsCurveRed(image.pixelColor(x, y)))
                return true;
    return false;
}
