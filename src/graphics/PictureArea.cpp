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

PictureArea::~PictureArea() = default;

QSize PictureArea::sizeHint() const
{
    return deviceSize();
}

void PictureArea::setBackColor(GraphColor color)
{
    backColor_ = color;
}

namespace {
// The state of steps made without a drawing state of their own (a whole picture).
std::shared_ptr<const DrawingSurface::State> BlankState()
{
    static const auto blank = std::make_shared<const DrawingSurface::State>();
    return blank;
}

bool SameStateApartFromPosition(const DrawingSurface::State& a, const DrawingSurface::State& b)
{
    return a.scaleLeft == b.scaleLeft && a.scaleTop == b.scaleTop && a.scaleWidth == b.scaleWidth &&
           a.scaleHeight == b.scaleHeight && a.twipsScale == b.twipsScale && a.foreColor == b.foreColor &&
           a.fillColor == b.fillColor && a.fillStyle == b.fillStyle && a.drawWidth == b.drawWidth &&
           a.drawStyle == b.drawStyle && a.font == b.font;
}
} // namespace

PictureArea::Step PictureArea::wholePictureStep(QImage image)
{
    Step step;
    step.kind = Step::Kind::WholePicture;
    step.state = BlankState();
    auto extra = std::make_shared<StepExtra>();
    extra->image = std::move(image);
    step.extra = std::move(extra);
    return step;
}

void PictureArea::setPicture(const QImage& image)
{
    image_ = image.convertToFormat(QImage::Format_RGB32);
    Step step = wholePictureStep(image_);
    steps_.clear();
    steps_.push_back(std::move(step));
    drawnSteps_ = steps_.size();
    resize(image_.size());
    updateGeometry();
    update();
}

void PictureArea::markBase()
{
    syncImageSize();
    base_ = steps_;
}

void PictureArea::restoreBase()
{
    syncImageSize();
    steps_ = base_;
    redrawAt(image_.size());
}

bool PictureArea::saveBitmap(const QString& fileName) const
{
    if (fileName.isEmpty())
        return false;
    return image().save(fileName, "BMP");
}

namespace {
// More steps than this are not kept: the image drawn so far becomes the only
// step (drawn scaled at a new size), so that a picture drawn over and over
// without being cleared cannot grow without end.
constexpr std::size_t kMaxSteps = 200000;
} // namespace

void PictureArea::record(Step step, std::shared_ptr<const StepExtra> extra)
{
    const State now = state();
    step.currentX = now.currentX;
    step.currentY = now.currentY;
    if (!lastState_ || !SameStateApartFromPosition(*lastState_, now))
        lastState_ = std::make_shared<const State>(now);
    step.state = lastState_;
    step.extra = std::move(extra);
    if (steps_.size() >= kMaxSteps) {
        drawPendingSteps();
        steps_.clear();
        steps_.push_back(wholePictureStep(image_.copy()));
        drawnSteps_ = steps_.size();
    }
    // The widget is told once that its image is to change; the steps are
    // drawn when it is painted.
    if (drawnSteps_ >= steps_.size())
        update();
    steps_.push_back(std::move(step));
}

void PictureArea::forgetSteps()
{
    steps_.clear();
    drawnSteps_ = 0;
}

void PictureArea::drawStep(const Step& step)
{
    const float* v = step.v;
    switch (step.kind) {
    case Step::Kind::Line:
        DrawingSurface::drawLine(v[0], v[1], v[2], v[3], step.color);
        break;
    case Step::Kind::Box:
        DrawingSurface::drawBox(v[0], v[1], v[2], v[3], step.color, step.filled);
        break;
    case Step::Kind::Circle:
        DrawingSurface::drawCircle(v[0], v[1], v[2], step.color);
        break;
    case Step::Kind::Point:
        DrawingSurface::drawPoint(v[0], v[1], step.color);
        break;
    case Step::Kind::Text:
        DrawingSurface::printText(step.extra->text);
        break;
    case Step::Kind::AlignedText:
        DrawingSurface::printTextAligned(step.extra->text, v[0], v[1], step.alignment, step.extra->offset);
        break;
    case Step::Kind::Picture:
        DrawingSurface::paintPicture(*step.extra->image, v[0], v[1], v[2], v[3]);
        break;
    case Step::Kind::WholePicture: {
        QPainter* painter = beginPaint();
        if (!painter)
            break;
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter->drawImage(QRectF(image_.rect()), *step.extra->image);
        endPaint(painter);
        break;
    }
    case Step::Kind::Clear: {
        const GraphColor live = backColor_;
        backColor_ = step.extra->backColor;
        DrawingSurface::clear();
        backColor_ = live;
        break;
    }
    }
}

void PictureArea::drawSteps(std::size_t first)
{
    if (first >= steps_.size() || image_.isNull()) {
        drawnSteps_ = steps_.size();
        return;
    }
    const State live = state();
    QPainter painter(&image_);
    // Each step is drawn as on a painter of its own: the render hints a step
    // sets are taken back before the next one; pen, brush and font are set by
    // each step that uses them.
    const QPainter::RenderHints fresh = painter.renderHints();
    const std::vector<bool> hidden = hiddenSteps(first, !fresh.testFlag(QPainter::Antialiasing));
    replayPainter_ = &painter;
    // The drawing operations change no state but the current position: a
    // state shared by the steps that follow is set once.
    const State* applied = nullptr;
    for (std::size_t i = first; i < steps_.size(); ++i) {
        if (hidden[i - first]) {
            ++stepsLeftOut_;
            continue;
        }
        const Step& step = steps_[i];
        if (step.state.get() != applied) {
            setState(*step.state);
            applied = step.state.get();
        }
        currentX = step.currentX;
        currentY = step.currentY;
        if (painter.renderHints() != fresh) {
            painter.setRenderHints(painter.renderHints() & ~fresh, false);
            painter.setRenderHints(fresh, true);
        }
        drawStep(step);
    }
    replayPainter_ = nullptr;
    painter.end();
    setState(live);
    drawnSteps_ = steps_.size();
}

void PictureArea::drawPendingSteps() const
{
    if (drawnSteps_ < steps_.size())
        const_cast<PictureArea*>(this)->drawSteps(drawnSteps_);
}

void PictureArea::redrawAt(QSize size)
{
    image_ = QImage(size, QImage::Format_RGB32);
    image_.fill(ToQColor(backColor_));
    drawSteps(0);
    update();
}

void PictureArea::drawLine(float x1, float y1, float x2, float y2, std::optional<GraphColor> color)
{
    syncImageSize();
    Step step;
    step.kind = Step::Kind::Line;
    step.v[0] = x1, step.v[1] = y1, step.v[2] = x2, step.v[3] = y2;
    step.color = color;
    record(std::move(step));
    // The position moves now, as the line drawn at once would move it.
    currentX = x2, currentY = y2;
}

void PictureArea::drawBox(float x1, float y1, float x2, float y2, std::optional<GraphColor> color, bool filled)
{
    syncImageSize();
    // A filled box over the whole picture hides every step before it.
    if (filled && QRectF(toDevice(x1, y1), toDevice(x2, y2)).normalized().contains(QRectF(image_.rect())))
        forgetSteps();
    Step step;
    step.kind = Step::Kind::Box;
    step.v[0] = x1, step.v[1] = y1, step.v[2] = x2, step.v[3] = y2;
    step.color = color;
    step.filled = filled;
    record(std::move(step));
    currentX = x2, currentY = y2;
}

void PictureArea::drawCircle(float x, float y, float radius, std::optional<GraphColor> color)
{
    syncImageSize();
    Step step;
    step.kind = Step::Kind::Circle;
    step.v[0] = x, step.v[1] = y, step.v[2] = radius;
    step.color = color;
    record(std::move(step));
    currentX = x, currentY = y;
}

void PictureArea::drawPoint(float x, float y, std::optional<GraphColor> color)
{
    syncImageSize();
    Step step;
    step.kind = Step::Kind::Point;
    step.v[0] = x, step.v[1] = y;
    step.color = color;
    record(std::move(step));
    currentX = x, currentY = y;
}

void PictureArea::printText(const QString& text)
{
    syncImageSize();
    Step step;
    step.kind = Step::Kind::Text;
    auto extra = std::make_shared<StepExtra>();
    extra->text = text;
    record(std::move(step), std::move(extra));
    moveToNextLine(&image_);
}

void PictureArea::printTextAligned(const QString& text, float x, float y, Qt::Alignment alignment, QPointF offsetPixels)
{
    syncImageSize();
    Step step;
    step.kind = Step::Kind::AlignedText;
    step.v[0] = x, step.v[1] = y;
    step.alignment = alignment;
    auto extra = std::make_shared<StepExtra>();
    extra->text = text;
    extra->offset = offsetPixels;
    record(std::move(step), std::move(extra));
}

void PictureArea::paintPicture(const QImage& image, float x, float y, float width, float height)
{
    syncImageSize();
    Step step;
    step.kind = Step::Kind::Picture;
    step.v[0] = x, step.v[1] = y, step.v[2] = width, step.v[3] = height;
    auto extra = std::make_shared<StepExtra>();
    extra->image = image;
    record(std::move(step), std::move(extra));
}

void PictureArea::clear()
{
    syncImageSize();
    // Erasing hides every step before it.
    forgetSteps();
    Step step;
    step.kind = Step::Kind::Clear;
    auto extra = std::make_shared<StepExtra>();
    extra->backColor = backColor_;
    record(std::move(step), std::move(extra));
    currentX = scaleLeft(), currentY = scaleTop();
}

QPainter* PictureArea::beginPaint()
{
    // Every primitive is recorded as a step and drawn with the painter of the
    // steps (drawSteps).
    return replayPainter_;
}

void PictureArea::endPaint(QPainter*) {}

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
    image();
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(backColor_));
    if (image_.size() == size())
        painter.drawImage(0, 0, image_);
    else
        painter.drawImage(QRectF(rect()), image_);
}

void PictureArea::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    syncImageSize();
}

void PictureArea::syncImageSize() const
{
    if (replayPainter_)
        return;
    const QSize target = size();
    if (target == image_.size() || target.isEmpty())
        return;
    // Drawn again at the new size: the image stays whole and in its place.
    const_cast<PictureArea*>(this)->redrawAt(target);
}

QSize PictureArea::deviceSize() const
{
    syncImageSize();
    return image_.size();
}

const QImage& PictureArea::image() const
{
    syncImageSize();
    drawPendingSteps();
    return image_;
}

void PictureArea::emitMouse(QMouseEvent* event, int kind)
{
    // The pixel under the pointer, in the user scale of the image shown there
    // (the image is drawn over the whole widget).
    syncImageSize();
    QPointF device = event->position();
    if (image_.size() != size() && !size().isEmpty())
        device = QPointF(device.x() * image_.width() / width(), device.y() * image_.height() / height());
    const QPointF user = toUser(device);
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
