#pragma once
// Geometry of a graph frame: where the plot area lies inside the picture and
// how data values (world coordinates) map into picture units, plus the size
// conversions between points (1/72 inch), twips (1/20 point), screen pixels and
// picture units. No drawing here; the picture-area side is GraphDrawing.h.
//
// A zero data range or scale range would divide by zero: the mapping then uses
// a unit range instead, so a degenerate graph still draws (all points on one
// line) and nothing becomes infinite.
#include "graphics/GraphRecords.h"

#include <optional>

// Twips per screen pixel along an axis (1 horizontal, 2 vertical). The picture
// areas set it from the screen's resolution; 15 (96 dots per inch) until then.
float ScreenTwipsPerPixel(int axis);
void SetScreenTwipsPerPixel(float horizontal, float vertical);

float ConvertTwipsToPoints(double twips);
float PointsToPixels(float points, int axis);
float CorrectForAspect(float length, int axis, const GraphFrame& frame);
float ConvertPointsToWorld(float points, int axis, const GraphFrame& frame);
float ComputePercentOfAxis(float percent, int axis, const GraphFrame& frame);
float MapWorldToDevice(float value, const GraphFrame& frame, int axis);
Array1<float> MapWorldToDeviceArray(const Array1<float>& values, const GraphFrame& frame, int axis);

// Stores the picture's scale, margins and data ranges, recomputes the geometry
// and sets the axis positions that are given (an absent one stays as it was,
// with its flag false).
void InitGraphFrame(GraphFrame& frame, GraphColor backColor, float scaleLeft, float scaleRight, float scaleTop,
                    float scaleBottom, float marginBottom, float marginTop, float marginLeft, float marginRight,
                    float dataXMin, float dataXMax, float dataYMin, float dataYMax, std::optional<float> xAxisAt,
                    std::optional<float> yAxisAt, bool autoRedraw);

void UpdateFrameGeometry(GraphFrame& frame);

// The picture-size fields that ApplyPictureScale measures: twips per unit from
// the picture's size in twips and the frame's scale ranges.
void SetPictureSizeTwips(GraphFrame& frame, std::int32_t widthTwips, std::int32_t heightTwips);

// The standard frame of the length-frequency plots: white, user scale 0 to 100
// with y growing downward, margins bottom 20, top 5, left 10, right 2, both axes
// at 0, persistent drawing on.
void InitStandardFrame(GraphFrame& frame, float dataXMin, float dataXMax, float dataYMin, float dataYMax);

// The part of the segment (x1, y1)-(x2, y2) inside the box [left, right] x
// [top, bottom] (in either order), by Liang and Barsky's parametric clipping
// (1984); false, with the ends untouched, when no part of it lies inside.
bool ClipSegmentToBox(float& x1, float& y1, float& x2, float& y2, float left, float top, float right, float bottom);
