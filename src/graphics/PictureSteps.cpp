#include "graphics/PictureSteps.h"

#include "graphics/GraphGeometry.h"
#include "numerics/ThreadStart.h"

#include <QPainter>

#include <chrono>
#include <thread>

namespace {
// Steps drawn between two looks at the cancel flag: a few milliseconds of
// markers at most.
constexpr std::size_t kStepsBetweenLooks = 256;

bool Cancelled(const DrawingCancel* cancel)
{
    return cancel != nullptr && cancel->load(std::memory_order_relaxed);
}
} // namespace

void StepPainter::eraseBackground(QPainter& painter)
{
    painter.fillRect(image_.rect(), ToQColor(eraseColor_));
}

double StepPainter::deviceDpiX() const
{
    return 1440.0 / ScreenTwipsPerPixel(kHorizontalAxis);
}

double StepPainter::deviceDpiY() const
{
    return 1440.0 / ScreenTwipsPerPixel(kVerticalAxis);
}

bool StepPainter::drawStep(const PictureStep& step, const DrawingCancel* cancel)
{
    using Kind = PictureStep::Kind;
    const float* v = step.v;
    switch (step.kind) {
    case Kind::Line:
        DrawingSurface::drawLine(v[0], v[1], v[2], v[3], step.color);
        break;
    case Kind::Box:
        DrawingSurface::drawBox(v[0], v[1], v[2], v[3], step.color, step.filled);
        break;
    case Kind::Circle:
        DrawingSurface::drawCircle(v[0], v[1], v[2], step.color);
        break;
    case Kind::Point:
        DrawingSurface::drawPoint(v[0], v[1], step.color);
        break;
    case Kind::Text:
        DrawingSurface::printText(step.extra->text);
        break;
    case Kind::AlignedText:
        DrawingSurface::printRowLabel(step.extra->text, v[0], v[1], step.alignment, step.extra->offset, step.extra->row,
                                      step.extra->rowIndex);
        break;
    case Kind::Picture:
        DrawingSurface::paintPicture(*step.extra->image, v[0], v[1], v[2], v[3]);
        break;
    case Kind::WholePicture: {
        std::optional<QImage> held;
        if (const std::shared_ptr<HeldPicture>& picture = step.extra->held) {
            // At another size its steps are drawn again at this one.
            held = picture->redrawnAt(image_.size()) ? picture->imageAt(image_.size(), cancel) : picture->image(cancel);
            if (!held)
                return false;
        }
        const QImage& shown = held ? *held : *step.extra->image;
        if (shown.size() == image_.size()) {
            painter_->drawImage(0, 0, shown);
        } else {
            painter_->setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter_->drawImage(QRectF(image_.rect()), shown);
        }
        break;
    }
    case Kind::Clear:
        eraseColor_ = step.extra->backColor;
        DrawingSurface::clear();
        break;
    }
    return true;
}

bool StepPainter::draw(const PictureStep* steps, std::size_t n, const DrawingCancel* cancel, std::size_t& leftOut)
{
    if (n == 0 || image_.isNull())
        return true;
    QPainter painter(&image_);
    // Each step is drawn as on a painter of its own: the render hints a step
    // sets are taken back before the next one; pen, brush and font are set by
    // each step that uses them.
    const QPainter::RenderHints fresh = painter.renderHints();
    const std::vector<bool> hidden = HiddenSteps(steps, n, image_.size(), !fresh.testFlag(QPainter::Antialiasing), cancel);
    if (Cancelled(cancel))
        return false;
    painter_ = &painter;
    // The drawing operations change no state but the current position: a
    // state shared by the steps that follow is set once.
    const State* applied = nullptr;
    std::size_t left = 0;
    bool whole = true;
    for (std::size_t i = 0; i < n; ++i) {
        if (i % kStepsBetweenLooks == 0 && Cancelled(cancel)) {
            whole = false;
            break;
        }
        if (hidden[i]) {
            ++left;
            continue;
        }
        const PictureStep& step = steps[i];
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
        if (!drawStep(step, cancel)) {
            whole = false;
            break;
        }
    }
    painter_ = nullptr;
    painter.end();
    if (whole)
        leftOut += left;
    return whole;
}

namespace {
// The held picture that steps[first] is, if any (a held picture stands first
// among the steps when it stands anywhere).
const HeldPicture* HeldAt(const std::vector<PictureStep>& steps, std::size_t first)
{
    if (first >= steps.size())
        return nullptr;
    const PictureStep& front = steps[first];
    return front.kind == PictureStep::Kind::WholePicture && front.extra ? front.extra->held.get() : nullptr;
}
} // namespace

HeldPicture::HeldPicture(QImage base, std::vector<PictureStep> steps, std::size_t first,
                         std::shared_ptr<std::atomic<std::size_t>> leftOut, GraphColor backColor)
    : base_(std::move(base)), size_(base_.size()), backColor_(backColor), steps_(std::move(steps)), first_(first),
      leftOut_(std::move(leftOut)), stepsToDraw_(StepsToDraw(steps_, first_, size_))
{
    const HeldPicture* under = HeldAt(steps_, 0);
    totalSteps_ = steps_.size() + (under ? under->totalSteps() : 0);
    redrawable_ = totalSteps_ <= kMaxRedrawnSteps && (under == nullptr || under->redrawable());
}

std::size_t StepsToDraw(const std::vector<PictureStep>& steps, std::size_t first, QSize size)
{
    if (first >= steps.size())
        return 0;
    std::size_t count = steps.size() - first;
    if (const HeldPicture* held = HeldAt(steps, first))
        count += held->redrawnAt(size) ? held->totalSteps() : held->stepsToDraw();
    return count;
}

std::optional<QImage> HeldPicture::imageAt(QSize size, const DrawingCancel* cancel) const
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(ToQColor(backColor_));
    // Counted once, when first drawn: a new size leaves out the same steps.
    std::size_t left = 0;
    if (!StepPainter(image).draw(steps_.data(), steps_.size(), cancel, left))
        return std::nullopt;
    return image;
}

HeldPicture::~HeldPicture()
{
    stop_.store(true);
    if (thread_)
        thread_->join();
}

void HeldPicture::startDrawing()
{
    thread_ = TryStartThread([this] {
        if (WaitWhileBackgroundDrawingHeld(&stop_))
            (void)image(&stop_);
    });
}

namespace {
std::atomic<bool> backgroundDrawingHeld{false};
}

void HoldBackgroundDrawing(bool hold)
{
    backgroundDrawingHeld.store(hold);
}

bool WaitWhileBackgroundDrawingHeld(const DrawingCancel* cancel)
{
    while (backgroundDrawingHeld.load()) {
        if (Cancelled(cancel))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return !Cancelled(cancel);
}

std::optional<QImage> HeldPicture::image(const DrawingCancel* cancel)
{
    std::unique_lock lock(mutex_);
    // Another thread drawing it: waited for, unless this one is cancelled
    // meanwhile.
    while (drawing_ && !image_) {
        changed_.wait_for(lock, std::chrono::milliseconds(5));
        if (Cancelled(cancel))
            return std::nullopt;
    }
    if (image_)
        return image_;
    drawing_ = true;
    QImage image = base_;
    lock.unlock();
    // Nothing else reads or writes the steps while this thread draws.
    std::size_t left = 0;
    const std::size_t first = std::min(first_, steps_.size());
    const bool whole = StepPainter(image).draw(steps_.data() + first, steps_.size() - first, cancel, left);
    std::vector<PictureStep> drawn;
    lock.lock();
    drawing_ = false;
    if (whole) {
        image_ = std::move(image);
        stepsToDraw_.store(0);
        leftOut_->fetch_add(left);
        // Drawn once: what only this image needed goes (outside the lock:
        // a held picture among the steps may go with them). Steps kept to
        // be drawn again at another size stay.
        base_ = QImage();
        if (!redrawable_)
            drawn.swap(steps_);
    }
    changed_.notify_all();
    std::optional<QImage> result = image_;
    lock.unlock();
    drawn.clear();
    return result;
}
