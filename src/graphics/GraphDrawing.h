#pragma once
// Drawing a graph frame on a picture area: preparing the picture (scale,
// background), the pen, axes with their ticks, tick labels and titles, and
// texts at any angle. The positions come from GraphGeometry.h and AxisTicks.h.
#include "graphics/GraphRecords.h"

#include <QString>
#include <QStringList>

class DrawingSurface;
class PictureArea;

// Measures the picture in twips and gives it the frame's user scale.
void ApplyPictureScale(PictureArea& picture, GraphFrame& frame);
// Erases the picture, recomputes the geometry and prepares the picture.
void ClearGraph(PictureArea& picture, GraphFrame& frame);
// Copies the surface's line style and width into the pen (its colour stays).
void SavePen(const DrawingSurface& surface, PenStyle& pen);
// Sets the surface's line style and width from the pen.
void ApplyPen(DrawingSurface& surface, const PenStyle& pen);

void DrawAxis(DrawingSurface& surface, const GraphFrame& frame, int axis);
void DrawTickLabels(DrawingSurface& surface, GraphFrame& frame, int axis, float gapPercent);
void DrawAxisLabels(DrawingSurface& surface, GraphFrame& frame);
// ClearGraph, both axes, then their labels.
void DrawGraphFrame(PictureArea& picture, GraphFrame& frame);

// The logical font with which PrintRotatedText prints: Arial, the angle in
// tenths of a degree as escapement, the height from the size in points and the
// screen's vertical twips per pixel.
GraphFont MakeRotatedTextFont(std::int16_t angleTenths, std::int16_t points);
// Prints the text at (x, y) of the surface (a picture area or a printer page)
// in Arial, rotated counter-clockwise by the angle (tenths of a degree).
void PrintRotatedText(DrawingSurface& target, const QString& text, std::int16_t angleTenths, std::int16_t points,
                      double x, std::int32_t y);

// Tick labels in Arial of the given size (points), placed from their own
// measured size wherever they are drawn, so that each stays on its tick at any
// size of the picture (and on a printed page). The surface's font is put back.
// Under a tick of a horizontal axis: centred on the tick's x, its top a few
// pixels below the axis at y; line 1 is a second line under the label.
void PrintTickLabelBelow(DrawingSurface& surface, const QString& text, std::int16_t points, float tickX, float axisY,
                         int line = 0);
// Beside a tick of a vertical axis: centred on the tick's y, its right edge a
// few pixels left of the axis at x.
void PrintTickLabelLeft(DrawingSurface& surface, const QString& text, std::int16_t points, float axisX, float tickY);
// The title of a vertical axis at axisX whose tick labels PrintTickLabelLeft
// prints in labelPoints: read upwards from y (turned by 90 degrees), in
// Arial of the given size, its right edge a few pixels left of the widest of
// the labels, so that it stays clear of them whatever their digits and at
// any size of the picture (and on a printed page).
void PrintTitleLeftOfTickLabels(DrawingSurface& surface, const QString& title, std::int16_t points, float axisX,
                                float y, const QStringList& labels, std::int16_t labelPoints);
