#pragma once
// The main window's state and geometry in the settings store. Positions and
// sizes are kept in twips (1/1440 inch) as the text of a single-precision
// number; on screen one pixel is 15 twips.
#include <QRect>

inline constexpr double kTwipsPerPixel = 15.0;

int TwipsToPixels(double twips);
float PixelsToTwips(int pixels);

// 0 normal, 1 minimised, 2 maximised.
struct StoredWindowPlacement {
    int state = 0;
    QRect pixels; // left, top, width, height
};

// The geometry of a first start: nine tenths of the available screen area in
// each direction, centred; without a screen, left 1900, top 1200, width 10000
// and height 8000 twips.
QRect DefaultMainGeometry(const QRect& available);
// The same for the primary screen's available area.
QRect DefaultMainGeometry();

// Reads "WindowState" and, for a normal window only, the four geometry keys;
// values that are not numbers fall back to their defaults.
StoredWindowPlacement LoadMainPlacement();
// Writes the geometry when the state is normal, and the state always.
void SaveMainPlacement(const StoredWindowPlacement& placement);
