/*
 * Builds the shared widgets of the K-scan windows and keeps plot, trend line and background run in
 * step. ShowKScan marks the finished scan as the picture's base, so it has to come before
 * ShowKScanTrend or ShowBareKScan, which both restore that base. The file tab reads its values
 * from the shared ActiveDataHeader, which must already hold the file just read. BackgroundRun's
 * cancel and wait finish here what its start began: both block on the worker thread, then settle
 * the window's state.
 */
#include "analyses/growth_lf/KScanTabParts.h"

#include "analyses/growth_lf/ElefanKScanPlot.h"
#include "common/FrequencyGrid.h"
#include "common/NumericInput.h"
#include "common/ReadOut.h"
#include "common/SignificantDigits.h"
#include "common/SpreadGrid.h"
#include "core/SettingsStore.h"
#include "datafiles/LengthClasses.h"
#include "datafiles/SharedData.h"
#include "graphics/PictureArea.h"
#include "numerics/DataUnit.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

void AddCaptionRow(QGridLayout* grid, int row, const QString& caption, QWidget* field)
{
    // The label is made without a parent; Qt gives it one once the grid belongs to a widget.
    grid->addWidget(new QLabel(caption), row, 0);
    grid->addWidget(field, row, 1);
}

// ---- the grouped file

void LayOutDataFileTab(QWidget* page, const std::array<QLineEdit*, 6>& boxes, QPushButton* open)
{
    auto* frame = new QGroupBox(QStringLiteral("Data"), page);
    auto* grid = new QGridLayout(frame);
    // The order must match the boxes, as ShowDataFileHeader fills them by index.
    const QString captions[6] = {QStringLiteral("Filename:"),          QStringLiteral("Species name:"),
                                 QStringLiteral("Other identifiers:"), QStringLiteral("Class size:"),
                                 QStringLiteral("Largest midlength:"), QStringLiteral("Unit of measurement:")};
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        MakeReadOut(boxes[i]); // the file's own, which typing cannot change
        AddCaptionRow(grid, static_cast<int>(i), captions[i], boxes[i]);
    }
    grid->addWidget(open, 0, 2);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(frame);
    layout->addStretch();
}

void ShowDataFileHeader(const std::array<QLineEdit*, 6>& boxes)
{
    const LFQHeader& header = ActiveDataHeader;
    // Box 0, the file name, is left to the caller because the header is not its source here.
    boxes[1]->setText(header.SpeciesName);
    boxes[2]->setText(header.OtherID);
    const UnitOfLength unit = UnitNamed(header.Unit);
    boxes[3]->setText(ClassIntervalText(header.ClassInterval, header.SmallestML, unit));
    // The largest midlength is derived, not stored: a smallest midlength of 2.5 with 10 classes of
    // 5 gives 2.5 + 9 * 5 = 47.5.
    boxes[4]->setText(ClassRowText(header.SmallestML + (header.NumClasses - 1) * header.ClassInterval,
                                   header.ClassInterval, header.SmallestML, unit));
    boxes[5]->setText(header.Unit);
}

int LooDecimalsOfActiveFile()
{
    const LFQHeader& header = ActiveDataHeader;
    const double largest = header.SmallestML + (header.NumClasses - 1) * header.ClassInterval;
    // Two in the unit the defaults count (those of a computed length, and
    // more where the fish lie below one unit of the scaled file).
    return LengthScaleOf(header.ClassInterval, largest, UnitNamed(header.Unit)).unitDecimals(2);
}

// ---- the plot

KScanPictures MakeKScanPictures(QWidget* page)
{
    KScanPictures pictures;
    pictures.shown = new PictureArea(page);
    pictures.shown->setMinimumSize(420, 300);
    pictures.shown->setScale(0, 0, 100, 100);
    return pictures;
}

void ShowKScan(const KScanPictures& pictures, float loo, UnitOfLength unit, const Array2<float>& table, int rows)
{
    DrawKScanFrame(*pictures.shown, loo, unit);
    DrawKScanCurve(*pictures.shown, table, rows);
    pictures.shown->update();
    // Marked after the curve and before any trend line, so that restoring the base brings back the
    // bare scan.
    pictures.shown->markBase();
}

void ShowKScanTrend(const KScanPictures& pictures, const KScanTrendResult& trend, const std::vector<float>& ks)
{
    // Starting from the bare scan removes the trend line of an earlier width, which would
    // otherwise stay under the new one.
    ShowBareKScan(pictures);
    DrawKScanTrend(*pictures.shown, trend, ks);
    pictures.shown->update();
}

void ShowBareKScan(const KScanPictures& pictures)
{
    pictures.shown->restoreBase();
}

// ---- the trend line

TrendLineControls AddTrendLineControls(QGridLayout* grid, int row, int columns, QWidget* parent)
{
    TrendLineControls controls;
    controls.tick = new QCheckBox(QStringLiteral("Apply trend line"), parent);
    grid->addWidget(controls.tick, row, 0, 1, columns);
    controls.width = new QScrollBar(Qt::Horizontal, parent);
    // Starting at 3 with steps of 2 keeps arrow and page moves on odd widths; only a drag or a
    // setValue can land on an even one.
    controls.width->setRange(3, 15);
    controls.width->setSingleStep(2);
    controls.width->setPageStep(2);
    controls.width->setValue(3);
    controls.width->setEnabled(false);
    controls.label = new QLabel(QStringLiteral("3"), parent);
    auto* widthRow = new QHBoxLayout;
    widthRow->addWidget(new QLabel(QStringLiteral("Width:"), parent));
    widthRow->addWidget(controls.width, 1);
    widthRow->addWidget(controls.label);
    grid->addLayout(widthRow, row + 1, 0, 1, columns);
    return controls;
}

void ConnectTrendWidth(QObject* context, const TrendLineControls& controls, std::function<void()> redraw)
{
    // The handler holds copies of the control pointers, and the connection ends when `context` is
    // destroyed, so `context` should not outlive the controls.
    QObject::connect(controls.width, &QScrollBar::valueChanged, context,
                     [controls, redraw = std::move(redraw)](int value) {
                         if (value % 2 == 0) {
                             QScrollBar* bar = controls.width;
                             // setValue emits valueChanged again, and that nested call, now with
                             // an odd value, sets the label and redraws; hence the return below. A
                             // drag to 6 becomes 7. Stepping down would be needed only if the
                             // maximum were even.
                             bar->setValue(value + 1 <= bar->maximum() ? value + 1 : value - 1);
                             return;
                         }
                         controls.label->setText(QString::number(value));
                         if (controls.tick->isChecked())
                             redraw();
                     });
}

void ResetTrendWidth(const TrendLineControls& controls)
{
    {
        // With signals blocked the valueChanged handler does not run, so there is no redraw and
        // the label has to be set by hand below.
        const QSignalBlocker block(controls.width);
        controls.width->setValue(3);
    }
    controls.label->setText(QStringLiteral("3"));
}

// ---- the response surface

void FillSurfaceGrid(SpreadGrid& grid, const Array1<float>& looHeading, const Array1<float>& kHeading,
                     const Array2<float>& scores, const std::function<std::uint32_t(float)>& colour, int looDecimals)
{
    const auto heading = [](float value) { return FormatNumber(value, QStringLiteral("0.00")); };
    SpreadGridModel& model = grid;
    model.BeginUpdate();
    model.ClearRange(-1, -1, -1, -1, false);
    model.SetMaxCols(kSurfaceSize);
    model.SetMaxRows(kSurfaceSize);
    // Calls take the column before the row, and `scores` is indexed the same way: scores(3, 7)
    // belongs to the third Loo and the seventh K.
    model.SetText(0, 0, QStringLiteral("K\\Loo"));
    model.SetCellType(1, 1, kSurfaceSize, kSurfaceSize, CellType::Number);
    model.SetDecimals(1, 1, kSurfaceSize, kSurfaceSize, 3);
    for (int r = 1; r <= kSurfaceSize; ++r)
        model.SetText(0, r, heading(kHeading(r)));
    for (int c = 1; c <= kSurfaceSize; ++c) {
        model.SetText(c, 0, FormatDecimals(looHeading(c), looDecimals));
        for (int r = 1; r <= kSurfaceSize; ++r) {
            model.SetNumber(c, r, scores(c, r));
            // The colour comes from the full score, not from the three decimals shown, so cells
            // with the same text can differ in colour.
            model.SetBackColor(c, r, c, r, ToQColor(colour(scores(c, r))));
        }
    }
    model.EndUpdate();
    grid.SetColWidth(0, 6);
    grid.SetRowHeight(0, 12);
}

void EmptyResultGrid(SpreadGrid& grid)
{
    grid.ClearRange(-1, -1, -1, -1, false);
    grid.SetMaxCols(0);
    grid.SetMaxRows(0);
}

// ---- the tab

void LayOutKScanTab(QWidget* page, QWidget* input, PictureArea* plot, QWidget* maximum)
{
    auto* left = new QVBoxLayout;
    left->addWidget(input);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(maximum);
    right->addStretch();
    // Building the outer layout on the page makes the widgets in all three columns children of the
    // page.
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(left);
    layout->addWidget(plot, 1);
    layout->addLayout(right);
}

// ---- the hand-over

void SaveGrowthParameters(const std::array<QString, 6>& values)
{
    // Position alone ties a value to its key: values[0] goes to LastLoo and values[5] to LastSL,
    // so a caller with another order would swap settings unnoticed.
    static const QString keys[6] = {QStringLiteral("LastLoo"), QStringLiteral("LastK"),  QStringLiteral("LastC"),
                                    QStringLiteral("LastWP"),  QStringLiteral("LastSS"), QStringLiteral("LastSL")};
    for (std::size_t i = 0; i < values.size(); ++i)
        SaveSetting(kRunTimeApp, kRunTimeSection, keys[i], values[i]);
}

void ShowGrowthCurvePlot(QWidget* window, const std::function<void()>& show)
{
    if (show) {
        show();
        return;
    }
    // Climbs the parents to the first one whose meta-object offers this method, which spares a
    // dependency on the main window's class. The signature is matched as text, without spaces. If
    // no parent has it, nothing happens.
    for (QWidget* w = window->parentWidget(); w; w = w->parentWidget())
        if (w->metaObject()->indexOfMethod("RouteMenuItem(QString,int)") >= 0) {
            // Queued, so the route runs from the event loop after the current handler has
            // returned.
            QMetaObject::invokeMethod(w, "RouteMenuItem", Qt::QueuedConnection,
                                      Q_ARG(QString, QStringLiteral("BarGraphMenu")), Q_ARG(int, -1));
            return;
        }
}

// ---- the run

void BackgroundRun::cancel()
{
    // Set before the wait, so that work which polls the flag can stop early. A result already
    // queued for the window also checks it and is dropped.
    if (cancel_)
        cancel_->store(true);
    future_.waitForFinished();
    // Still true here means that the result was never handed back, so the cursor and the bar must
    // be put right now. After a completed run the bar is left alone, since hiding it is up to
    // `done`.
    if (running_) {
        running_ = false;
        window_->unsetCursor();
        if (bar_)
            bar_->setVisible(false);
    }
}

void BackgroundRun::wait()
{
    future_.waitForFinished();
    // The finished thread has only queued its result. Delivering the window's pending calls here
    // makes `done` run before wait() returns; this must happen on the window's own thread.
    QCoreApplication::sendPostedEvents(window_, QEvent::MetaCall);
}
