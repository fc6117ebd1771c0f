/*
 * Fills the style records and holds the three styles shared by the program, and converts font
 * names between QString and a fixed Latin-1 array. Until InitGraphDefaults runs, the shared styles
 * have only their member defaults, so both markers have size 0.
 */
#include "graphics/GraphRecords.h"

#include <algorithm>

MarkerStyle FilledMarkerStyle;
MarkerStyle OpenMarkerStyle;
PenStyle LinePen;

QString GraphFont::faceName() const
{
    // If no NUL is found, the search stops at the array's end and all 32 characters are read.
    const auto end = std::find(FaceName.begin(), FaceName.end(), '\0');
    return QString::fromLatin1(FaceName.data(), static_cast<int>(end - FaceName.begin()));
}

void GraphFont::setFaceName(const QString& name)
{
    // Clearing first removes the tail of a longer earlier name; GraphFont's equality compares all
    // 32 bytes, so leftovers would make equal names differ.
    FaceName.fill('\0');
    const QByteArray bytes = name.toLatin1();
    // The last character always stays NUL, so a name of 32 or more characters is cut to 31.
    const int count = std::min<int>(static_cast<int>(bytes.size()), static_cast<int>(FaceName.size()) - 1);
    std::copy_n(bytes.constData(), count, FaceName.begin());
}

MarkerStyle MakeDefaultFilledMarker()
{
    MarkerStyle style;
    MakeMarkerStyle(style, kColorYellow, 0.8f, 0);
    return style;
}

MarkerStyle MakeDefaultOpenMarker()
{
    MarkerStyle style;
    MakeMarkerStyle(style, kColorBlack, 0.8f, 0);
    return style;
}

PenStyle MakeDefaultPen()
{
    PenStyle pen;
    MakePen(pen, kColorBlack, 1, 0);
    return pen;
}

void MakeMarkerStyle(MarkerStyle& style, GraphColor fillColor, float size, std::int32_t fillStyle)
{
    style.FillColor = fillColor;
    style.Size = size;
    style.FillStyle = fillStyle;
}

void MakePen(PenStyle& pen, GraphColor color, std::int32_t width, std::int32_t style)
{
    pen.Color = color;
    pen.DrawWidth = width;
    pen.DrawStyle = style;
}

void MakeRect(BarStyle& bars, float classWidth, float startX, GraphColor outlineColor, GraphColor fillColor)
{
    bars.ClassWidth = classWidth;
    bars.XStart = startX;
    bars.OutlineColor = outlineColor;
    bars.FillColor = fillColor;
}

void InitGraphDefaults()
{
    // Replaces the shared styles whole, so a later call discards changes made to them.
    FilledMarkerStyle = MakeDefaultFilledMarker();
    OpenMarkerStyle = MakeDefaultOpenMarker();
    LinePen = MakeDefaultPen();
}
