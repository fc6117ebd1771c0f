#pragma once
// The editor of a grouped length-frequency file: the file header in labelled
// boxes and the frequency matrix in a grid whose rows are the length classes
// (labelled with their midlengths) and whose columns are the samples (headed
// by their sampling dates). Each sample's header (Sample_LF row) is kept in
// the window with its column and written with the frequencies when the file
// is saved; nothing reaches the file before the save.
#include "common/EditorWindow.h"
#include "datafiles/SharedData.h"

#include <array>
#include <optional>
#include <vector>

// Shown when the smallest midlength or the class interval is refused.
inline const QString kClassLayoutMessage =
    QStringLiteral("The input data is invalid. The smallest class midlength and class interval should be within "
                   "the range of 0.25 to 999 only. Please correct input.");

// Width of a sample column, in characters.
inline constexpr double kSampleColWidth = 11;

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class SpreadGrid;

class frmLFQ : public EditorWindow {
    Q_OBJECT
public:
    explicit frmLFQ(QWidget* parent = nullptr);

    QString WindowTypeCode() const override { return QStringLiteral("LFQ"); }
    bool HasSampleColumns() const override { return true; }

    // ---- the editor-window contract
    bool SaveFileAs(const QString& path) override;
    bool SaveFile() override;
    bool PrintFile(QPrinter& printer) override;
    void Export() override;
    bool OpenFile() override;
    void InsertRow() override;
    void InsertCol() override;
    void DeleteRow() override;
    void DeleteCol(std::int16_t column) override;
    void AccessSubheader() override;
    SpreadGrid* grdData() override { return grdData_; }
    int activeColumn() const override;

    // Fills the hidden report grid; false when the class rows carry no
    // midlengths yet (no class layout).
    bool GenerateOutput();
    // Labels the class rows with their midlengths while both accepted numbers are set.
    void UpdateClassMidlength();
    // 0 "Edit Sample Header", 1 "Add Sample", 2 "Delete Sample".
    void cmdLFQ_Click(int index);

    bool IsSaved() const { return isSaved_; }
    float AcceptedSmallestML() const { return smallestML_; }
    float AcceptedClassInterval() const { return classInterval_; }
    // The header held for sample column k (from 1); none when the sample has none yet.
    std::optional<SampleSubheader> SampleHeader(int k) const;
    SpreadGrid* grdOutput() const { return grdOutput_; }

    // ---- controls, with the names and indexes of the window's design
    std::array<QGroupBox*, 3> fraLFQ{}; // "Headers", "Frequencies", "Remarks"
    std::array<QLabel*, 6> lblLFQ{};
    // 0 species name, 1 other identifier, 2 smallest midlength, 3 class interval
    std::array<QLineEdit*, 4> txtLFQ{};
    std::array<QComboBox*, 2> cmbLFQ{}; // unit, type of measurement
    QTextEdit* rtxtLFQ = nullptr;
    std::array<QPushButton*, 3> cmdLFQ{};
    QCheckBox* chkDecimal = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void setupGrid();
    void formatSampleColumns(int firstCol, int lastCol);
    void markUnsaved() { isSaved_ = false; }
    void updateSampleButtons();
    // A class box lost the focus: check it and accept its number.
    void validateLayoutBox(int index);
    // Adds one class row at the end and moves there.
    void addClassRow();
    // The whole save to a path; false when it stopped or failed (the user has been told).
    bool saveTo(const QString& path);
    bool checkLayoutBox(int index, double& value);
    void offerDeleteEmptyFile();

    SpreadGrid* grdData_ = nullptr;
    SpreadGrid* grdOutput_ = nullptr;
    std::vector<QWidget*> requiredControls_;
    // Sample header of column k at index k - 1.
    std::vector<std::optional<SampleSubheader>> subheaders_;
    float smallestML_ = 0;
    float classInterval_ = 0;
    bool isSaved_ = true;
    bool loading_ = false;
    bool closingQuietly_ = false;
};
