#pragma once
// Records of the two-dimensional graph engine: one graph (GraphFrame) with its
// two axes (AxisScale), texts with their fonts (GraphLabel, GraphFont) and the
// styles of markers, lines and histogram bars. Plain data; the procedures that
// fill and draw them live in GraphGeometry.h, AxisTicks.h and the drawing files.
//
// Colours are platform colour values: blue-green-red bytes, 0x00BBGGRR
// (0x00FFFF is yellow, 0xFF red).
#include "numerics/BoundedArray.h"

#include <QString>

#include <array>
#include <cstdint>

using GraphColor = std::uint32_t;

inline constexpr GraphColor kColorBlack = 0x000000;
inline constexpr GraphColor kColorWhite = 0xFFFFFF;
inline constexpr GraphColor kColorYellow = 0x00FFFF;
inline constexpr GraphColor kColorRed = 0x0000FF;

// Marker of an automatic first tick or tick step.
inline constexpr float kAutoValue = -9999.0f;

// Axis codes.
inline constexpr int kHorizontalAxis = 1;
inline constexpr int kVerticalAxis = 2;

// The fields of a logical font in their usual order. The engine fills height
// (negative: character height in pixels), escapement and orientation (tenths
// of a degree, counter-clockwise), italic, underline and the face name; the
// other fields stay 0 (0 weight is the normal weight).
struct GraphFont {
    std::int32_t Height = 0;
    std::int32_t Width = 0;
    std::int32_t Escapement = 0;
    std::int32_t Orientation = 0;
    std::int32_t Weight = 0;
    std::uint8_t Italic = 0;
    std::uint8_t Underline = 0;
    std::uint8_t StrikeOut = 0;
    std::uint8_t CharSet = 0;
    std::uint8_t OutPrecision = 0;
    std::uint8_t ClipPrecision = 0;
    std::uint8_t Quality = 0;
    std::uint8_t PitchAndFamily = 0;
    std::array<char, 32> FaceName{}; // NUL-terminated

    QString faceName() const;
    void setFaceName(const QString& name); // name and one NUL, cut or padded to 32 characters
    bool operator==(const GraphFont&) const = default;
};

// One text on a graph with its font; Width is the estimated width in points
// (half the point size per character).
struct GraphLabel {
    QString Text;
    GraphFont Font;
    float PointSize = 0.0f;
    std::int32_t Length = 0;
    float Width = 0.0f;
};

struct AxisScale {
    float DataMin = 0.0f;
    float DataMax = 0.0f;
    bool TicksOn = false;
    float FirstTick = 0.0f;
    float TickStep = 0.0f;
    std::int32_t TickCount = 0;
    Array1<float> Ticks{0, -1};     // numbered 0 .. TickCount - 1
    std::int32_t TickStyle = 0;     // 0 none, 1 outside, 2 across, 3 inside
    std::int32_t TickLengthPct = 0; // percent of the picture's horizontal scale range
    GraphLabel TickLabel;
    std::int32_t PowerOfTen = 0;
    QString NumberFormat;
    GraphLabel Title;
    bool HasTitle = false;
};

struct GraphFrame {
    bool AutoRedraw = true;
    GraphColor BackColor = kColorWhite;
    std::int32_t PictureWidthTwips = 0;
    std::int32_t PictureHeightTwips = 0;
    float ScaleLeft = 0.0f;
    float ScaleRight = 0.0f;
    float ScaleBottom = 0.0f;
    float ScaleTop = 0.0f;
    float ScaleXRange = 0.0f;
    float ScaleYRange = 0.0f;
    std::int32_t XSign = 0;
    std::int32_t YSign = 0;
    float TwipsPerUnitX = 0.0f;
    float TwipsPerUnitY = 0.0f;
    double MarginBottom = 0.0;
    double MarginTop = 0.0;
    double MarginLeft = 0.0;
    double MarginRight = 0.0;
    float PlotLeft = 0.0f;
    float PlotRight = 0.0f;
    float PlotWidth = 0.0f;
    float PlotBottom = 0.0f;
    float PlotTop = 0.0f;
    float PlotHeight = 0.0f;
    float DataXMin = 0.0f;
    float DataXMax = 0.0f;
    float DataXRange = 0.0f;
    float DataYMin = 0.0f;
    float DataYMax = 0.0f;
    float DataYRange = 0.0f;
    float XPerData = 0.0f;
    float YPerData = 0.0f;
    bool XAxisAtSet = false;
    bool YAxisAtSet = false;
    float XAxisAt = 0.0f; // data y of the horizontal axis, also the baseline of bars
    float YAxisAt = 0.0f; // data x of the vertical axis
    AxisScale XAxis;
    AxisScale YAxis;
};

// A circular point marker; Size is the radius in percent of the plot width.
struct MarkerStyle {
    std::int32_t FillStyle = 0; // the picture's fill style, 0 solid
    GraphColor FillColor = kColorBlack;
    float Size = 0.0f;
};

struct PenStyle {
    GraphColor Color = kColorBlack;
    std::int32_t DrawWidth = 1; // pixels
    std::int32_t DrawStyle = 0; // the picture's line style, 0 solid
};

struct BarStyle {
    float XStart = 0.0f;     // data x of the first bar's left edge
    float ClassWidth = 0.0f; // data width of every bar
    GraphColor OutlineColor = kColorBlack;
    GraphColor FillColor = kColorYellow;
};

// Default styles, set by InitGraphDefaults when the main window loads.
extern MarkerStyle FilledMarkerStyle;
extern MarkerStyle OpenMarkerStyle;
extern PenStyle LinePen;

MarkerStyle MakeDefaultFilledMarker();
MarkerStyle MakeDefaultOpenMarker();
PenStyle MakeDefaultPen();
void MakeMarkerStyle(MarkerStyle& style, GraphColor fillColor, float size, std::int32_t fillStyle);
void MakePen(PenStyle& pen, GraphColor color, std::int32_t width, std::int32_t style);
void MakeRect(BarStyle& bars, float classWidth, float startX, GraphColor outlineColor, GraphColor fillColor);
void InitGraphDefaults();
