#pragma once
// A picture area: a widget that shows a persistent image (every drawing goes
// into it, so the graph survives repaints and can be saved or copied), with a
// user scale, the drawing operations of DrawingSurface, mouse events in user
// coordinates and saving as a Windows bitmap.
//
// The picture keeps the steps of its drawing in user coordinates and draws
// them again whenever it takes a new size (a maximised or resized window, a
// layout), so that the image always has the size of the widget, nothing of
// the drawing is cut or left at its old place, and a click is mapped through
// the same transform as the image it lands on. No window has to redraw for it.
//
// A step is drawn on the image when the image is next needed (shown, read,
// saved, printed or taken to a new size), together with every step recorded
// before it, in one painter, rather than with a painter of its own at once;
// a step whose every pixel later steps paint over (a marker inside a cloud of
// later markers, a line drawn again) is left out. The image is the same,
// pixel for pixel, as if each step had been drawn on its own at once.
//
// Many steps (a marker for each of a million records) take seconds to draw:
// when the widget is painted with that many steps still to draw, a worker
// thread draws a copy of them on a copy of the image, while the widget shows
// the picture as it was with a note that it is drawing, and the window goes
// on answering the user. A new size, an erase or anything that takes the
// steps away stops the worker; what needs the pixels at once (image(), a
// saved bitmap) waits for it.
#include "graphics/DrawingSurface.h"
#include "graphics/PictureSteps.h"

#include <QImage>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

class PictureArea : public QWidget, public DrawingSurface {
    Q_OBJECT
public:
    explicit PictureArea(QWidget* parent = nullptr);
    ~PictureArea() override;

    QSize deviceSize() const override;

    // Kept for the callers that set it; drawing always goes into the persistent image.
    bool autoRedraw() const { return autoRedraw_; }
    void setAutoRedraw(bool on) { autoRedraw_ = on; }

    GraphColor backColor() const { return backColor_; }
    void setBackColor(GraphColor color);

    // The persistent image (what the graph looks like now, at the widget's
    // size), with every step drawn on it.
    const QImage& image() const;
    // Replaces the picture by a copy of the image, at its own size: the widget
    // takes that size (at another size the image is drawn scaled to it).
    void setPicture(const QImage& image);

    // The picture as it stands, kept to be printed or shown later as it was
    // then: its steps and its image so far (a copy of at most the steps a
    // picture keeps; what is not yet drawn is drawn when the kept picture is
    // next read).
    struct Snapshot {
        QImage image;
        std::vector<PictureStep> steps;
        std::size_t drawnSteps = 0;
        GraphColor backColor = kColorWhite;
    };
    Snapshot snapshot() const;
    // Replaces the picture by the kept one, at its own size.
    void setSnapshot(const Snapshot& snapshot);
    // The kept picture's image, what is not yet drawn of it drawn here and now.
    static QImage imageOf(const Snapshot& snapshot);

    // A base drawing and the marks drawn over it: markBase() keeps the drawing
    // so far as the base, restoreBase() takes the picture back to it (drawn at
    // the picture's present size), so that other marks can be drawn over it.
    void markBase();
    void restoreBase();

    // Saves the persistent image as a Windows bitmap under the name as given
    // (no extension is added), through the export routine (WriteExportFile:
    // an editor open on the file is asked about, the file is replaced whole
    // or not at all). False when it was not written, the user told why
    // (unless the user said No); error holds the reason, or the kept-file
    // reason after No (IsDeclinedWrite).
    bool saveBitmap(const QString& fileName, QString* error = nullptr) const;

    QSize sizeHint() const override;

    // How many recorded steps the picture has left out of its drawing so far
    // because later steps paint over them.
    std::size_t stepsLeftOut() const { return stepsLeftOut_->load(); }

    // Whether a worker is drawing the picture's steps now. Meanwhile the
    // widget shows the picture as it was, with a note that it is drawing;
    // image() and what reads it wait for the worker.
    bool isDrawing() const { return job_ != nullptr; }

    // The primitives are kept as steps of the drawing, to be drawn when the
    // image is next needed; each moves the current position at once.
    void drawLine(float x1, float y1, float x2, float y2, std::optional<GraphColor> color = std::nullopt) override;
    void drawBox(float x1, float y1, float x2, float y2, std::optional<GraphColor> color = std::nullopt,
                 bool filled = false) override;
    void drawCircle(float x, float y, float radius, std::optional<GraphColor> color = std::nullopt) override;
    void drawPoint(float x, float y, std::optional<GraphColor> color = std::nullopt) override;
    void printText(const QString& text) override;
    void printTextAligned(const QString& text, float x, float y, Qt::Alignment alignment,
                          QPointF offsetPixels = {}) override;
    void printRowLabel(const QString& text, float x, float y, Qt::Alignment alignment, QPointF offsetPixels,
                       const std::shared_ptr<const LabelRow>& row, int index) override;
    void paintPicture(const QImage& image, float x, float y, float width, float height) override;
    void clear() override;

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
    using Step = PictureStep;
    using StepExtra = PictureStepExtra;
    // Steps handed to a worker, with the image it draws them on.
    struct Job;

    // A step that draws the image over the whole picture.
    static Step wholePictureStep(QImage image);
    void emitMouse(QMouseEvent* event, int kind);
    // The image follows the widget's size, also while the widget is hidden
    // (a hidden widget gets its resize event only when shown): at a new size
    // the steps are drawn again.
    void syncImageSize() const;
    // Keeps the step (a step that covers the whole picture replaces the
    // steps before it), to be drawn when the image is next needed.
    void record(Step step, std::shared_ptr<const StepExtra> extra = nullptr);
    // An aligned text as one step, a label of the row where one is given.
    void recordAlignedText(const QString& text, float x, float y, Qt::Alignment alignment, QPointF offsetPixels,
                           const std::shared_ptr<const LabelRow>& row, int index);
    // Forgets every step (a step that hides them all is recorded next).
    void forgetSteps();
    // Past the steps a picture keeps: the image of the steps so far becomes
    // the only step.
    void keepImageAsOnlyStep();
    // Draws the steps from the given one to the last on the image, here and
    // now, in one painter, leaving out those that later steps paint over.
    void drawSteps(std::size_t first);
    // Brings the image up to the last step: waits for a worker drawing it,
    // then draws what is left here.
    void drawPendingSteps() const;
    // A fresh image of the size in the background colour, with every step
    // drawn on it (by a worker when they are many).
    void redrawAt(QSize size);
    // Whether the steps not yet on the image are many enough for a worker.
    bool manyPending() const;
    // Hands the steps not yet on the image to a worker (draws them here when
    // no thread can be started).
    void startJob();
    // The worker's image taken as the picture's (waits for the worker to end).
    void adoptJob();
    // Stops the worker and drops what it drew.
    void dropJob();
    // Called on the user-interface thread when the worker of the job ended.
    void jobEnded(std::uint64_t id);

    // The picture at the widget's size with steps_[0 .. drawnSteps_ - 1] on it.
    mutable QImage image_;
    // What the widget shows while a worker draws the picture at a new size:
    // the picture as it was before.
    std::optional<QImage> standIn_;
    GraphColor backColor_ = kColorWhite;
    bool autoRedraw_ = true;
    std::vector<Step> steps_;
    // The state of the last step recorded, for the next step recorded under it.
    std::shared_ptr<const State> lastState_;
    std::vector<Step> base_;
    std::size_t drawnSteps_ = 0;
    // Counted by whichever thread draws (a held picture is drawn where first needed).
    std::shared_ptr<std::atomic<std::size_t>> stepsLeftOut_;
    std::shared_ptr<Job> job_;
    std::optional<std::thread> jobThread_;
    std::uint64_t jobsStarted_ = 0;
};
