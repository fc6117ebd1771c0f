#pragma once
// A picture area: a widget that shows a persistent image (every drawing goes
// into it, so the graph survives repaints and can be saved or copied), with a
// user scale, the drawing operations of DrawingSurface, mouse events in user
// coordinates and saving as a Windows bitmap.
#include "graphics/DrawingSurface.h"

#include <QImage>
#include <QWidget>

class PictureArea : public QWidget, public DrawingSurface {
    Q_OBJECT
public:
    explicit PictureArea(QWidget* parent = nullptr);

    QSize deviceSize() const override;

    // Kept for the callers that set it; drawing always goes into the persistent image.
    bool autoRedraw() const { return autoRedraw_; }
    void setAutoRedraw(bool on) { autoRedraw_ = on; }

    GraphColor backColor() const { return backColor_; }
    void setBackColor(GraphColor color);

    // The persistent image (what the graph looks like now).
    const QImage& image() const;
    // Replaces the picture by a copy of the image, at its own size: the widget
    // takes that size.
    void setPicture(const QImage& image);

    // Saves the persistent image as a Windows bitmap under the name as given
    // (no extension is added). False when the file could not be written.
    bool saveBitmap(const QString& fileName) const;

    QSize sizeHint() const override;

signals:
    // Mouse button code 1 left, 2 right, 4 middle; shift code 1 Shift, 2 Ctrl, 4 Alt;
    // x and y in the user scale.
    void mouseDown(int button, int shift, float x, float y);
    void mouseMove(int button, int shift, float x, float y);
    void mouseUp(int button, int shift, float x, float y);

protected:
    QPainter* beginPaint() override;
    void endPaint(QPainter* painter) override;
    void eraseBackground(QPainter& painter) override;
    double deviceDpiX() const override;
    double deviceDpiY() const override;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void emitMouse(QMouseEvent* event, int kind);
    // The image follows the widget's size, also while the widget is hidden
    // (a hidden widget gets its resize event only when shown).
    void syncImageSize() const;
    mutable QImage image_;
    GraphColor backColor_ = kColorWhite;
    bool autoRedraw_ = true;
};
