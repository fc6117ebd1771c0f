#pragma once
// Drawing a graph frame on a picture area: preparing the picture (scale,
// background), the pen, axes with their ticks, tick labels and titles, and
// texts at any angle. The positions come from GraphGeometry.h and AxisTicks.h.
#include "graphics/GraphRecords.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class DrawingSurface;
class PictureArea;
struct RoundTicks;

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
// One tick label of an axis: the value it names, its tick's place along the
// axis (user units of the surface) and its text.
struct TickLabel {
    double value = 0;
    float at = 0;
    QString text;
};
// The tick labels of a horizontal axis at axisY (each as PrintTickLabelBelow
// prints it) or of a vertical axis at axisX (as PrintTickLabelLeft does),
// as one row (LabelRow.h): all of them where they fit at the size the
// surface is drawn at, else every k-th of the ticks `step` apart in value,
// and a label off those steps (a top between two of them) where it clears
// the labels shown beside it. Never two on top of each other.
// The labels of ticks at round values (AxisTicks.h): each the value of its
// tick with the decimals the ticks need, at its place along the axis
// (placeOf maps a value to the surface's user units).
std::vector<TickLabel> RoundTickLabels(const RoundTicks& ticks, const std::function<float(double)>& placeOf);
// The labels of ticks that count things (length classes, age groups), at
// every step-th of them from first to last: each the value of its tick
// (valueOf) in the number pattern, at its place along the axis (placeOf).
// As a row their values stand step times the values of neighbours apart.
std::vector<TickLabel> CountedTickLabels(int first, int last, int step, const std::function<double(int)>& valueOf,
                                         const std::function<float(int)>& placeOf, const QString& pattern);
void PrintTickLabelRowBelow(DrawingSurface& surface, const std::vector<TickLabel>& labels, double step,
                            std::int16_t points, float axisY);
void PrintTickLabelRowLeft(DrawingSurface& surface, const std::vector<TickLabel>& labels, double step,
                           std::int16_t points, float axisX);
// The title of a vertical axis at axisX whose tick labels PrintTickLabelLeft
// prints in labelPoints: read upwards from y (turned by 90 degrees), in
// Arial of the given size, its right edge a few pixels left of the widest of
// the labels, so that it stays clear of them whatever their digits and at
// any size of the picture (and on a printed page).
// Never beyond the surface's left edge, where it would be cut off: where
// the labels leave it too little room it stands at the edge.
void PrintTitleLeftOfTickLabels(DrawingSurface& surface, const QString& title, std::int16_t points, float axisX,
                                float y, const QStringList& labels, std::int16_t labelPoints);
// The room that those labels and that title take left of their axis, from
// the axis to the surface's left edge, a pixel to spare, in screen pixels:
// an axis that far from the edge or further shows them whole and apart.
double RoomForTickLabelsAndTitle(const QString& title, std::int16_t points, const QStringList& labels,
                                 std::int16_t labelPoints);
