#include "graphics/PictureArea.h"

#include "common/ExportFile.h"
#include "graphics/GraphGeometry.h"

#include "numerics/ParallelFor.h"
#include "numerics/ThreadStart.h"

#include <QGuiApplication>
#include <QMetaObject>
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

struct PictureArea::Job {
    QImage image;                   // drawn on by the worker
    std::vector<PictureStep> steps; // a copy of steps_[drawnSteps_ .. end - 1]
    std::size_t end = 0;
    std::uint64_t id = 0;
    DrawingCancel cancel{false};
    // Written by the worker, read once it has ended.
    std::size_t leftOut = 0;
    bool whole = false;
};

namespace {
// From this many steps still to draw, a worker draws them: some 35
// milliseconds of markers (3 to 4 microseconds each, in the Gulland and Holt
// graph's benchmark), so that a small picture is drawn at once as before and
// a large one never holds the user-interface thread. Every graph of field
// data has far fewer steps.
constexpr std::size_t kWorkerSteps = 10000;
} // namespace

PictureArea::PictureArea(QWidget* parent)
    : QWidget(parent), stepsLeftOut_(std::make_shared<std::atomic<std::size_t>>(0))
{
    ReadScreenMetricsOnce();
    setAttribute(Qt::WA_OpaquePaintEvent);
    image_ = QImage(QSize(400, 300), QImage::Format_RGB32);
    image_.fill(ToQColor(backColor_));
    resize(image_.size());
    setMouseTracking(true);
}

PictureArea::~PictureArea()
{
    // The worker writes only into its job, but tells this widget when it
    // ends: it is stopped before the widget goes.
    dropJob();
}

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
    dropJob();
    standIn_.reset();
    image_ = image.convertToFormat(QImage::Format_RGB32);
    Step step = wholePictureStep(image_);
    steps_.clear();
    steps_.push_back(std::move(step));
    drawnSteps_ = steps_.size();
    resize(image_.size());
    updateGeometry();
    update();
}

PictureArea::Snapshot PictureArea::snapshot() const
{
    syncImageSize();
    return {image_, steps_, drawnSteps_, backColor_};
}

void PictureArea::setSnapshot(const Snapshot& snapshot)
{
    dropJob();
    standIn_.reset();
    image_ = snapshot.image;
    steps_ = snapshot.steps;
    drawnSteps_ = std::min(snapshot.drawnSteps, steps_.size());
    backColor_ = snapshot.backColor;
    resize(image_.size());
    updateGeometry();
    update();
}

QImage PictureArea::imageOf(const Snapshot& snapshot)
{
    PictureArea picture;
    picture.setSnapshot(snapshot);
    return picture.image();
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

bool PictureArea::saveBitmap(const QString& fileName, QString* error) const
{
    if (fileName.isEmpty())
        return false;
    const QImage picture = image();
    return WriteExportFile(
        fileName, ExportKind::Bitmap,
        // The image writer loses the system's error: the disk says why
        // (ReplaceFileWhole).
        [&picture](const QString& building, QString*) { return picture.save(building, "BMP"); },
        error);
}

namespace {
// More steps than this are not kept in the list: the picture drawn so far
// becomes the only step, a held picture (its steps drawn again at a new size
// up to HeldPicture::kMaxRedrawnSteps, its image scaled beyond), so that a
// picture drawn over and over without being cleared cannot grow without end.
constexpr std::size_t kMaxSteps = 200000;
} // namespace

void PictureArea::record(Step step, std::shared_ptr<const StepExtra> extra)
{
    step.currentX = currentX;
    step.currentY = currentY;
    // Steps recorded one after another under the same state share it.
    if (!lastState_ || !drawsAsUnder(*lastState_))
        lastState_ = std::make_shared<const State>(state());
    step.state = lastState_;
    step.extra = std::move(extra);
    if (steps_.size() >= kMaxSteps)
        keepImageAsOnlyStep();
    // The widget is told once that its image is to change; the steps are
    // drawn when it is painted.
    if (drawnSteps_ >= steps_.size())
        update();
    steps_.push_back(std::move(step));
}

void PictureArea::forgetSteps()
{
    dropJob();
    steps_.clear();
    drawnSteps_ = 0;
}

void PictureArea::keepImageAsOnlyStep()
{
    // Few steps not yet drawn: drawn here, the held picture is its image at
    // once. Too many to draw here: the image is drawn when first needed, by
    // a worker or by what needs its pixels, from the image so far and the
    // steps not yet on it.
    const bool many = manyPending();
    if (many)
        dropJob();
    else
        drawPendingSteps();
    const std::size_t drawn = drawnSteps_;
    auto held = std::make_shared<HeldPicture>(many ? image_ : image_.copy(), std::move(steps_), drawn, stepsLeftOut_,
                                              backColor_);
    // Drawn from now on, while more steps are recorded, where a second core
    // can draw it: on one core its thread would only take turns with the
    // recording (it is then drawn when first needed, as fast).
    if (many && UsableCores() > 1)
        held->startDrawing();
    Step step;
    step.kind = Step::Kind::WholePicture;
    step.state = BlankState();
    auto extra = std::make_shared<StepExtra>();
    extra->held = std::move(held);
    step.extra = std::move(extra);
    // A picture drawn past the steps it keeps goes on: room for as many
    // again, taken once rather than grown step by step.
    steps_ = {};
    steps_.reserve(kMaxSteps);
    steps_.push_back(std::move(step));
    // The image already shows the held picture when it was drawn whole here.
    drawnSteps_ = many ? 0 : steps_.size();
}

void PictureArea::drawSteps(std::size_t first)
{
    std::size_t left = 0;
    if (first < steps_.size())
        StepPainter(image_).draw(steps_.data() + first, steps_.size() - first, nullptr, left);
    stepsLeftOut_->fetch_add(left);
    drawnSteps_ = steps_.size();
    standIn_.reset();
}

void PictureArea::drawPendingSteps() const
{
    auto* self = const_cast<PictureArea*>(this);
    if (job_)
        self->adoptJob();
    if (drawnSteps_ < steps_.size())
        self->drawSteps(drawnSteps_);
}

bool PictureArea::manyPending() const
{
    return StepsToDraw(steps_, drawnSteps_, image_.size()) >= kWorkerSteps;
}

void PictureArea::startJob()
{
    auto job = std::make_shared<Job>();
    job->image = image_;
    job->steps.assign(steps_.begin() + static_cast<std::ptrdiff_t>(drawnSteps_), steps_.end());
    job->end = steps_.size();
    job->id = ++jobsStarted_;
    PictureArea* self = this;
    std::optional<std::thread> thread = TryStartThread([job, self] {
        if (!WaitWhileBackgroundDrawingHeld(&job->cancel))
            return;
        job->whole = StepPainter(job->image).draw(job->steps.data(), job->steps.size(), &job->cancel, job->leftOut);
        // The widget waits for this thread before it goes, so it is there to be told.
        if (!job->cancel.load())
            QMetaObject::invokeMethod(self, [self, id = job->id] { self->jobEnded(id); }, Qt::QueuedConnection);
    });
    if (!thread) {
        drawSteps(drawnSteps_);
        return;
    }
    job_ = std::move(job);
    jobThread_ = std::move(thread);
}

void PictureArea::adoptJob()
{
    if (!job_)
        return;
    jobThread_->join();
    jobThread_.reset();
    const std::shared_ptr<Job> job = std::move(job_);
    job_.reset();
    if (!job->whole)
        return;
    image_ = std::move(job->image);
    drawnSteps_ = job->end;
    stepsLeftOut_->fetch_add(job->leftOut);
    standIn_.reset();
}

void PictureArea::dropJob()
{
    if (!job_)
        return;
    job_->cancel.store(true);
    jobThread_->join();
    jobThread_.reset();
    job_.reset();
}

void PictureArea::jobEnded(std::uint64_t id)
{
    if (!job_ || job_->id != id)
        return; // stopped and dropped since, or already taken
    adoptJob();
    update();
}

void PictureArea::redrawAt(QSize size)
{
    dropJob();
    if (!standIn_)
        standIn_ = image_;
    image_ = QImage(size, QImage::Format_RGB32);
    image_.fill(ToQColor(backColor_));
    drawnSteps_ = 0;
    // Many steps (a held picture drawn again at this size among them): the
    // worker starts now rather than at the next paint, so that the picture
    // is drawing from the new size on and nothing that reads it meanwhile
    // (a grab, a print) takes the old image scaled for the picture.
    if (manyPending())
        startJob();
    else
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
    recordAlignedText(text, x, y, alignment, offsetPixels, nullptr, 0);
}

void PictureArea::printRowLabel(const QString& text, float x, float y, Qt::Alignment alignment, QPointF offsetPixels,
                                const std::shared_ptr<const LabelRow>& row, int index)
{
    recordAlignedText(text, x, y, alignment, offsetPixels, row, index);
}

void PictureArea::recordAlignedText(const QString& text, float x, float y, Qt::Alignment alignment,
                                    QPointF offsetPixels, const std::shared_ptr<const LabelRow>& row, int index)
{
    // Recorded whole: which labels of the row show is decided each time the
    // steps are drawn, at the size they are drawn at.
    syncImageSize();
    Step step;
    step.kind = Step::Kind::AlignedText;
    step.v[0] = x, step.v[1] = y;
    step.alignment = alignment;
    auto extra = std::make_shared<StepExtra>();
    extra->text = text;
    extra->offset = offsetPixels;
    extra->row = row;
    extra->rowIndex = index;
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
    // Every primitive is recorded as a step and drawn by a StepPainter.
    return nullptr;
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
    syncImageSize();
    if (!job_ && drawnSteps_ < steps_.size()) {
        if (manyPending())
            startJob();
        else
            drawSteps(drawnSteps_);
    }
    const QImage& shown = standIn_ ? *standIn_ : image_;
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(backColor_));
    if (shown.size() == size())
        painter.drawImage(0, 0, shown);
    else
        painter.drawImage(QRectF(rect()), shown);
    if (job_) {
        // A note in the corner while the worker draws.
        const QString note = QStringLiteral("Drawing\u2026");
        QRect box = painter.fontMetrics().boundingRect(note).adjusted(-4, -2, 4, 2);
        box.moveTopLeft(QPoint(4, 4));
        painter.fillRect(box, QColor(255, 255, 225));
        painter.setPen(Qt::black);
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        painter.drawText(box, Qt::AlignCenter, note);
    }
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
