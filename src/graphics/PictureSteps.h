#pragma once
// The steps of a picture area's drawing and what draws them on an image.
// A picture area draws its steps with a StepPainter on the user-interface
// thread when they are few, and hands a copy of them to a worker that draws
// them with a StepPainter of its own when they are many: the same code draws
// both, so the images are the same, pixel for pixel.
#include "graphics/DrawingSurface.h"

#include <QImage>
#include <QPointF>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class HeldPicture;

// What only texts, pictures and erasing carry.
struct PictureStepExtra {
    QString text;
    QPointF offset;
    std::optional<QImage> image; // only for pictures: an image is costly to make and drop
    // For a whole picture standing for the steps drawn before it: their
    // image, drawn when first needed (instead of image).
    std::shared_ptr<HeldPicture> held;
    GraphColor backColor = kColorWhite;
    // For a label of a row of tick labels: the row, and which label it is.
    std::shared_ptr<const LabelRow> row;
    int rowIndex = 0;
};

// One drawing operation with the drawing state it was given. Steps recorded
// one after another under the same state (a cloud of markers) share one copy
// of it; only the current position, which most steps move, is kept with each
// step. A step that carries no text, picture or colour to erase with has no
// extra. Neither the state nor the extra changes once recorded, so a worker
// may read them while the user-interface thread records more steps.
struct PictureStep {
    enum class Kind : std::uint8_t { Line, Box, Circle, Point, Text, AlignedText, Picture, WholePicture, Clear };
    Kind kind = Kind::Line;
    bool filled = false;
    Qt::Alignment alignment;
    float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float currentX = 0.0f, currentY = 0.0f;
    std::optional<GraphColor> color;
    std::shared_ptr<const DrawingSurface::State> state;
    std::shared_ptr<const PictureStepExtra> extra;
};

// A flag set from another thread to stop a drawing partway.
using DrawingCancel = std::atomic<bool>;

// Test seam: while held, the threads that draw pictures in the background
// wait before they start (a stop still ends them), so that a test sees a
// drawing under way however fast the machine. The program never holds them.
void HoldBackgroundDrawing(bool hold);
// Where a background drawing thread waits while they are held: false when
// stopped meanwhile.
bool WaitWhileBackgroundDrawingHeld(const DrawingCancel* cancel);

// For each of the n steps: whether later steps of them paint over every pixel
// it could change on an image of the size (lines drawn without antialiasing:
// whether the same line is drawn again later). Stops early, with a partial
// answer, when cancel is set. In PictureAreaHiddenSteps.cpp.
std::vector<bool> HiddenSteps(const PictureStep* steps, std::size_t n, QSize size, bool aliasedLines,
                              const DrawingCancel* cancel = nullptr);

// Draws steps on an image as if each had been drawn on its own at once, with
// one painter for them all, leaving out those that later steps paint over.
class StepPainter : public DrawingSurface {
public:
    explicit StepPainter(QImage& image) : image_(image) {}

    // Draws the n steps on the image. False when cancel was set partway (the
    // image is then drawn in part). leftOut grows by the steps left out.
    bool draw(const PictureStep* steps, std::size_t n, const DrawingCancel* cancel, std::size_t& leftOut);

    QSize deviceSize() const override { return image_.size(); }

protected:
    QPainter* beginPaint() override { return painter_; }
    void endPaint(QPainter*) override {}
    void eraseBackground(QPainter& painter) override;
    double deviceDpiX() const override;
    double deviceDpiY() const override;

private:
    // False when the step is a whole picture whose held image was cancelled.
    bool drawStep(const PictureStep& step, const DrawingCancel* cancel);

    QImage& image_;
    QPainter* painter_ = nullptr;
    GraphColor eraseColor_ = kColorWhite;
};

// The picture as it stood when a picture area had more steps than it keeps:
// the image of steps[first..] drawn on a base image that holds the steps
// before them. It is drawn once: on a thread of its own from startDrawing()
// on, or by whichever thread needs it first (a worker, or the user-interface
// thread when it needs the pixels at once); the others wait for that one.
// The steps left out of it are counted into the picture's count.
//
// It keeps its steps (those of the held pictures it stands on with them, up
// to kMaxRedrawnSteps in all), so that at another size the steps are drawn
// again at that size, as if they had been drawn there, rather than the image
// scaled; past that bound the image drawn once is scaled.
class HeldPicture {
public:
    static constexpr std::size_t kMaxRedrawnSteps = 2'000'000;

    // backColor: the colour the picture's image was filled with before its first step.
    HeldPicture(QImage base, std::vector<PictureStep> steps, std::size_t first,
                std::shared_ptr<std::atomic<std::size_t>> leftOut, GraphColor backColor = kColorWhite);
    // Stops the drawing of its own thread and waits for it.
    ~HeldPicture();
    HeldPicture(const HeldPicture&) = delete;
    HeldPicture& operator=(const HeldPicture&) = delete;

    // Starts drawing the image on a thread of its own (nothing when no
    // thread can be started: it is drawn when needed).
    void startDrawing();
    // The image; nothing when cancel was set before it was drawn whole (it is
    // then drawn again when next needed).
    std::optional<QImage> image(const DrawingCancel* cancel);
    // The size of image().
    QSize size() const { return size_; }
    // Whether its steps are kept to be drawn again at another size.
    bool redrawable() const { return redrawable_; }
    // Whether a picture of this size shows it drawn again (imageAt) rather
    // than its image scaled.
    bool redrawnAt(QSize size) const { return redrawable_ && size_ != size; }
    // The steps drawn again at another size (those of the held pictures it
    // stands on included).
    std::size_t totalSteps() const { return totalSteps_; }
    // Its steps drawn again on a fresh image of the size (redrawable() only);
    // nothing when cancel was set partway.
    std::optional<QImage> imageAt(QSize size, const DrawingCancel* cancel) const;
    // The steps still to draw for the image, those of the held pictures it
    // stands on included: none once it is drawn.
    std::size_t stepsToDraw() const { return stepsToDraw_.load(); }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool drawing_ = false; // a thread is drawing the image now
    std::optional<QImage> image_;
    QImage base_;
    const QSize size_;
    const GraphColor backColor_;
    // Never changed while kept for drawing again: read by any thread.
    std::vector<PictureStep> steps_;
    std::size_t first_ = 0;
    std::size_t totalSteps_ = 0;
    bool redrawable_ = false;
    std::shared_ptr<std::atomic<std::size_t>> leftOut_;
    std::atomic<std::size_t> stepsToDraw_{0};
    DrawingCancel stop_{false};
    std::optional<std::thread> thread_;
};

// The steps still to draw for steps[first..] on an image of the size: their
// number, and for a whole picture held among them, its own (all of its steps
// when it is to be drawn again at another size).
std::size_t StepsToDraw(const std::vector<PictureStep>& steps, std::size_t first, QSize size);
