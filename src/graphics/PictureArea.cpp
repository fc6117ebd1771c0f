#include "graphics/PictureArea.h"

#include "graphics/GraphGeometry.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace {
// The screen's twips per pixel, read once from the primary screen.
void ReadScreenMetricsOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const double dpiX = screen->logicalDotsPerInchX();
        const double dpiY = screen->logicalDotsPerInchY();
        if (dpiX > 0.0 && dpiY > 0.0)
            SetScreenTwipsPerPixel(static_cast<float>(1440.0 / dpiX), static_cast<float>(1440.0 / dpiY));
    }
}

int ButtonCode(Qt::MouseButtons buttons)
{
    int code = 0;
    if (buttons & Qt::LeftButton)
        code |= 1;
    if (buttons & Qt::RightButton)
        code |= 2;
    if (buttons & Qt::MiddleButton)
        code |= 4;
    return code;
}

int ShiftCode(Qt::KeyboardModifiers modifiers)
{
    int code = 0;
    if (modifiers & Qt::ShiftModifier)
        code |= 1;
    if (modifiers & Qt::ControlModifier)
        code |= 2;
    if (modifiers & Qt::AltModifier)
        code |= 4;
    return code;
}
} // namespace

PictureArea::PictureArea(QWidget* parent) : QWidget(parent)
{
    ReadScreenMetricsOnce();
    setAttribute(Qt::WA_OpaquePaintEvent);
    image_ = QImage(QSize(400, 300), QImage::Format_RGB32);
    image_.fill(ToQColor(backColor_));
    resize(image_.size());
    setMouseTracking(true);
}

QSize PictureArea::sizeHint() const
{
    return image().size();
}

void PictureArea::setBackColor(GraphColor color)
{
    backColor_ = color;
}

void PictureArea::setPicture(const QImage& image)
{
    image_ = image.convertToFormat(QImage::Format_RGB32);
    resize(image_.size());
    updateGeometry();
    update();
}

bool PictureArea::saveBitmap(const QString& fileName) const
{
    if (fileName.isEmpty())
        return false;
    return image().save(fileName, "BMP");
}

QPainter* PictureArea::beginPaint()
{
    syncImageSize();
    if (image_.isNull())
        return nullptr;
    return new QPainter(&image_);
}

void PictureArea::endPaint(QPainter* painter)
{
    delete painter;
    update();
}

void PictureArea::eraseBackground(QPainter& painter)
{
    painter.fillRect(image_.rect(), ToQColor(backColor_));
}

double PictureArea::deviceDpiX() const
{
    return 1440.0 / ScreenTwipsPerPixel(kHorizontalAxis);
}

double PictureArea::deviceDpiY() const
{
    return 1440.0 / ScreenTwipsPerPixel(kVerticalAxis);
}

void PictureArea::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(backColor_));
    painter.drawImage(0, 0, image_);
}

void PictureArea::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    syncImageSize();
}

void PictureArea::syncImageSize() const
{
    const QSize target = size();
    if (target == image_.size() || target.isEmpty())
        return;
    // The drawing so far is kept; new room shows the background.
    QImage grown(target, QImage::Format_RGB32);
    grown.fill(ToQColor(backColor_));
    QPainter painter(&grown);
    painter.drawImage(0, 0, image_);
    painter.end();
    image_ = grown;
}

QSize PictureArea::deviceSize() const
{
    syncImageSize();
    return image_.size();
}

const QImage& PictureArea::image() const
{
    syncImageSize();
    return image_;
}

void PictureArea::emitMouse(QMouseEvent* event, int kind)
{
    // The pixel under the pointer, in the user scale of the picture.
    const QPointF user = toUser(event->position());
    const int shift = ShiftCode(event->modifiers());
    const float x = static_cast<float>(user.x());
    const float y = static_cast<float>(user.y());
    if (kind == 0)
        emit mouseDown(ButtonCode(event->button()), shift, x, y);
    else if (kind == 1)
        emit mouseMove(ButtonCode(event->buttons()), shift, x, y);
    else
        emit mouseUp(ButtonCode(event->button()), shift, x, y);
}

void PictureArea::mousePressEvent(QMouseEvent* event)
{
    emitMouse(event, 0);
}

void PictureArea::mouseMoveEvent(QMouseEvent* event)
{
    emitMouse(event, 1);
}

void PictureArea::mouseReleaseEvent(QMouseEvent* event)
{
    emitMouse(event, 2);
}
