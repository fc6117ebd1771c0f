#pragma once
// The editor of a grouped length-frequency file: the file header in labelled
// boxes and the frequency matrix in a grid whose rows are the length classes
// (labelled with their midlengths) and whose columns are the samples (headed
// by their sampling dates). Each sample's header (Sample_LF row) is kept in
// the window with its column and written with the frequencies when the file
// is saved; nothing reaches the file before the save.
#include "datafiles/SharedData.h"
#include "editors/frame/EditorFrame.h"
#include "numerics/BoundedArray.h"

#include <array>
#include <optional>
#include <vector>

// Shown when the smallest midlength or the class interval is refused.
inline const QString kClassLayoutMessage =
    QStringLiteral("The input data is invalid. The smallest class midlength and class interval should be within "
                   "the range of 0.25 to 999 only. Please correct input.");

// The most frequencies (samples times classes) the editor opens: a file of
// this size opens and saves within about a second on a laptop; field data
// hold hundreds of samples of hundreds of classes. The analyses read larger
// files (kMaxLFQRecords).
inline constexpr int kMaxLFQEditorCells = 250'000;

// Width of a sample column, in characters.
inline constexpr double kSampleColWidth = 11;

class QCheckBox;
class QPushButton;

class frmLFQ : public EditorFrame {
    Q_OBJECT
public:
    explicit frmLFQ(QWidget* parent = nullptr);

    bool HasSampleColumns() const override { return true; }

    // ---- the editor-window contract beyond the frame's
    void InsertCol() override;
    void DeleteCol(std::int16_t column) override;
    void AccessSubheader() override;

    // Labels the class rows with their midlengths while both accepted numbers are set.
    void UpdateClassMidlength();
    // 0 "Edit Sample Header", 1 "Add Sample", 2 "Delete Sample".
    void cmdLFQ_Click(int index);

    float AcceptedSmallestML() const { return smallestML_; }
    float AcceptedClassInterval() const { return classInterval_; }
    // The header held for sample column k (from 1); none when the sample has none yet.
    std::optional<SampleSubheader> SampleHeader(int k) const;

    // ---- controls, with the names and indexes of the window's design
    std::array<QGroupBox*, 3>& fraLFQ = fra; // "Headers", "Frequencies", "Remarks"
    std::array<QLabel*, 6> lblLFQ{};
    // 0 species name, 1 other identifier, 2 smallest midlength, 3 class interval
    std::array<QLineEdit*, 4> txtLFQ{};
    std::array<QComboBox*, 2> cmbLFQ{}; // unit, type of measurement
    QTextEdit*& rtxtLFQ = rtxt;
    std::array<QPushButton*, 3> cmdLFQ{};
    QCheckBox* chkDecimal = nullptr;

protected:
    // Reads the whole file: header, matrix and sample headers.
    std::function<void()> readFile(Database& db) override;
    // Every check, the samples put in date order; the file's contents kept for writeFile.
    bool prepareSave(const QString& path) override;
    bool writeFile(const QString& path, QString* error) override;
    // False when the class rows carry no midlengths yet (no class layout).
    bool fillReport(SpreadGridModel& out) override;
    void formatRows(int first, int last) override;
    bool gridKey(int key) override;
    // Adds one class row at the end and moves there, in the active sample's column.
    void advance() override;
    void rowsInserted(int, int) override { UpdateClassMidlength(); }
    void rowsDeleted(int, int) override { UpdateClassMidlength(); }
    void headerNumberAccepted(int field, float value) override;
    bool mayClose() override;
    void closing() override;

private:
    void setupGrid();
    void formatCells(int firstCol, int lastCol, int firstRow, int lastRow);
    void formatSampleColumns(int firstCol, int lastCol);
    // A sample column wide enough for its date.
    void setSampleColWidth(int col);
    void updateSampleButtons();
    bool checkLayoutBox(int index, double& value);
    void offerDeleteEmptyFile();

    // Sample header of column k at index k - 1.
    std::vector<std::optional<SampleSubheader>> subheaders_;
    float smallestML_ = 0;
    float classInterval_ = 0;
    bool closingQuietly_ = false;
    // What the save being made writes.
    LFQHeader pendingHeader_;
    std::vector<SampleSubheader> pendingRecords_;
    Array2<double> pendingFrequencies_;
};
