#pragma once
// Trawl-type selection from a probabilities-of-capture file: the records as
// hatched bars, then the ogive and L25, L50, L75 from the logit plot or the
// running average, and a report. Works on the copy of the file taken when it
// was loaded; once the file changes on disk the window says so and Print
// refuses.
#include "analyses/mortality/TrawlSelection.h"

#include <QWidget>

#include <array>

class PictureArea;
class QLineEdit;
class QPushButton;
class ResultSources;

class frmProbability2 : public QWidget {
    Q_OBJECT
public:
    enum Command { kLogits = 0, kRunningAverage = 1, kClose = 3, kPrint = 4, kOpen = 5 };

    explicit frmProbability2(QWidget* parent = nullptr);

    // Reads the file; an unreadable or unusable one leaves the window as it was.
    void Initialize(const QString& path);
    void cmdProbability_Click(int index);
    void DrawSelectionLengths();

    const SelectionHandOver& record() const { return record_; }
    bool loaded() const { return loaded_; }

    std::array<QLineEdit*, 3> txtProb{};
    std::array<QLineEdit*, 3> txtProbability{};
    std::array<QPushButton*, 6> cmdProbability{};
    PictureArea* picProbability = nullptr;

private:
    void OpenInitialize();
    void ShowLogits();
    void chooseFile();
    void printReport();

    SelectionHandOver record_;
    bool loaded_ = false;
    QString method_; // "Running average" or "Logits": how the lengths shown were found; empty before

    int loads_ = 0; // a logit fit belongs to the file loaded when it was asked for
    ResultSources* sources_ = nullptr;
};
