#pragma once
// The program's pictures, drawn rather than stored: the toolbar icons and the
// logo of the start and About windows.
#include <QIcon>
#include <QRect>
#include <QString>

class QPainter;

// The icon of a toolbar key: "New", "Open", "Save", "Print", "Cut", "Copy",
// "Paste", "Help", and the browser's "Back", "Forward", "Stop", "Refresh",
// "Home", "Search". An unknown key gives an empty icon.
QIcon ToolbarIcon(const QString& key);

// A fish over waves, filling the rectangle.
void DrawLogo(QPainter& painter, const QRectF& rect);

// The program's icon (the logo), on the main window and every child window.
QIcon ProgramIcon();
