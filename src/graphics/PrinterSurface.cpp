/*
 * Keeps one painter open on a paged device from construction until finish(), so that pages share
 * its state, and supplies the device's size and resolution for scaling, with 96 dpi where the
 * device reports none.
 */
#include "graphics/PrinterSurface.h"

#include "graphics/GraphGeometry.h"

#include <QPagedPaintDevice>

PrinterSurface::PrinterSurface(QPagedPaintDevice& device) : device_(device)
{
    painter_.begin(&device_);
    setScaleTwips();
}

PrinterSurface::~PrinterSurface()
{
    finish();
}

QSize PrinterSurface::deviceSize() const
{
    return {device_.width(), device_.height()};
}

bool PrinterSurface::newPage()
{
    return painter_.isActive() && device_.newPage();
}

// A second call returns false, so the destructor may call it after an explicit finish.
bool PrinterSurface::finish()
{
    if (!painter_.isActive())
        return false;
    return painter_.end();
}

void PrinterSurface::eraseBackground(QPainter& painter)
{
    painter.fillRect(QRect(QPoint(0, 0), deviceSize()), Qt::white);
}

// At 600 dpi and 15 twips per screen pixel this gives 600 x 15 / 1440 = 6.25.
double PrinterSurface::pixelScale() const
{
    // Device pixels per screen pixel.
    return deviceDpiY() * ScreenTwipsPerPixel(kVerticalAxis) / 1440.0;
}

double PrinterSurface::deviceDpiX() const
{
    return device_.logicalDpiX() > 0 ? device_.logicalDpiX() : 96.0;
}

double PrinterSurface::deviceDpiY() const
{
    return device_.logicalDpiY() > 0 ? device_.logicalDpiY() : 96.0;
}
