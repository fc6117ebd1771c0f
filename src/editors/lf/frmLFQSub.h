#pragma once
// The sample header dialog: the sampling date and the circumstances of the
// catch of one sample of a grouped length-frequency file (one row of
// Sample_LF). The editor hands it the header it holds for the sample and
// takes the edited header back on OK; the file itself is written only when
// the editor saves, so closing the editor without saving leaves the file's
// headers matching its frequencies.
//
// Hand-over as for every caller of the dialog: CurrentSampleNo names the
// sample, SubheaderFilePath the file (the dialog's caption); on OK the date
// comes back in SubheaderDay, SubheaderMonth and SubheaderYear, on Cancel
// SubheaderDay is 0.
#include "datafiles/SharedData.h"

#include <QDialog>

#include <array>
#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTextEdit;

class frmLFQSub : public QDialog {
    Q_OBJECT
public:
    // record: the header the editor holds for sample CurrentSampleNo; none for a new sample.
    explicit frmLFQSub(const std::optional<SampleSubheader>& record, QWidget* parent = nullptr);

    // Fills the controls from the header held for sample n (only the sample
    // number for a new sample).
    void ReadData(int sampleNo);
    // Writes the controls into the header of sample n.
    void SaveData(int sampleNo);
    // The header as confirmed with OK.
    const SampleSubheader& Record() const { return record_; }
    // 0: OK, 1: Cancel.
    void cmdLFQ_Click(int index);

    // The text boxes that hold numbers (32-bit floats in Sample_LF).
    static constexpr int kNumericBoxes[] = {4, 5, 6, 8, 9, 10, 11, 14};

    QGroupBox* fraSubHeader;
    QLineEdit* txtSampleNo;
    std::array<QComboBox*, 2> cmbLFQDate{}; // day, month
    QLineEdit* txtDateYear;
    std::array<QComboBox*, 2> cmbLFQ{}; // sex, bottom type
    // Text boxes 0 .. 15 as listed in Sample_LF order; box 1 (area) is the
    // multi-line txtArea and its entry here is nullptr.
    std::array<QLineEdit*, 16> txtLFQ{};
    QPlainTextEdit* txtArea;
    QTextEdit* rtxtLFQ;
    std::array<QPushButton*, 2> cmdLFQ{};
    QLabel* lblLengthWeight;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    // True when the box is empty or holds a number; otherwise says which box
    // is wrong and puts the focus on it.
    bool checkNumericBox(int index);
    bool hasRecord_ = false;
    SampleSubheader record_;
    std::vector<QWidget*> enterChain_;
};
