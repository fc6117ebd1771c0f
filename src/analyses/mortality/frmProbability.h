#pragma once
// The probabilities of capture of the catch curve's left limb: hatched bars up
// to the first selected class, the level line of full selection after it,
// and the ogive fitted by the running average or by the logit window with
// L25, L50 and L75. Saves the probabilities as a .prb file and prints a
// report. Works on its own copy of the catch curve's hand-over; once the file
// that came from changes on disk the window says so and Print refuses.
#include "analyses/mortality/CaptureProbabilities.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class ComputedFrom;
class PictureArea;
class QLineEdit;
class QPushButton;
class ResultSources;

class frmProbability : public QWidget {
    Q_OBJECT
public:
    enum Command { kLogits = 0, kRunningAverage = 1, kSave = 2, kClose = 3, kPrint = 4 };

    explicit frmProbability(std::shared_ptr<const SelectionHandOver> record, QWidget* parent = nullptr);

    // A new extrapolation: the window starts again from it.
    void reload(std::shared_ptr<const SelectionHandOver> record);
    void cmdProbability_Click(int index);
    // Draws the last estimator's result and fills the three boxes.
    void DrawProbabilityCurve();
    // Writes the probabilities of every class, computed from sources; false
    // after a message when the file could not be written.
    bool SavePRBFromCatchCurve(const QString& path, const ComputedFrom& sources);

    const SelectionHandOver& record() const { return record_; }

    // How "Use Logits" opens the logit window; by default through the window
    // registry (frmLogits), with a notice when that window is not there.
    std::function<void()> showLogits;

    std::array<QLineEdit*, 3> txtProbability{};
    std::array<QPushButton*, 5> cmdProbability{};
    PictureArea* picProbability = nullptr;

private:
    void drawBase();
    void ShowLogits();
    void printReport();
    void save();

    SelectionHandOver record_;
    QString method_; // "Running average" or "Logits": how the lengths shown were found; empty before
    ResultSources* sources_ = nullptr;
};
