#pragma once
// A printer page as a drawing surface: the same drawing as on a picture area,
// on the page of a QPrinter (or any paged device, such as a PDF writer). The
// scale is in twips of the page until set otherwise. Line widths and font
// heights given in screen pixels are scaled to the printer's resolution.
#include "graphics/DrawingSurface.h"

#include <QPainter>

class QPagedPaintDevice;

class PrinterSurface : public DrawingSurface {
public:
    // Starts the document; isActive() tells whether the device accepted it.
    explicit PrinterSurface(QPagedPaintDevice& device);
    ~PrinterSurface() override;
    PrinterSurface(const PrinterSurface&) = delete;
    PrinterSurface& operator=(const PrinterSurface&) = delete;

    bool isActive() const { return painter_.isActive(); }
    QSize deviceSize() const override;
    // Starts a new page; the drawing state is kept.
    bool newPage();
    // Ends the document; true when it was written completely.
    bool finish();
    QPainter& painter() { return painter_; }

protected:
    QPainter* beginPaint() override { return painter_.isActive() ? &painter_ : nullptr; }
    void endPaint(QPainter*) override {}
    void eraseBackground(QPainter& painter) override;
    double pixelScale() const override;
    double deviceDpiX() const override;
    double deviceDpiY() const override;

private:
    QPagedPaintDevice& device_;
    QPainter painter_;
};
