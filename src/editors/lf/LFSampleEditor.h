#pragma once
// The common part of the editors of one length-frequency sample: the
// ungrouped file (one measurement per grid row, frmULF) and the
// variable-class file (one length class per grid row, frmVLF).
//
// Both show the sample's header (species, other identifier, sampling date,
// unit, type of measurement, remarks) above a grid of the measures. Nothing
// reaches the file before a save; a save checks everything first and then
// rebuilds the whole file from its template, replacing the old file only
// when the new one is complete. Every edit marks the window unsaved, and
// closing an unsaved window offers Yes, No and Cancel.
#include "common/EditorWindow.h"
#include "editors/lf/ULFHeader.h"

#include <QStringList>

#include <array>
#include <vector>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTextEdit;
class QVBoxLayout;
class SpreadGrid;
class SpreadGridModel;

// What tells one file type of these editors from the other.
struct SampleFileLayout {
    QString typeCode;          // "ULF", "VLF"
    QString headerTable;       // one row: the sample's header
    QString measuresTable;     // one row per grid row
    QStringList measureFields; // fields of grid columns 1, 2, ...
    QString reportTitle;       // row 2 of the report
    QString printJobName;
    std::array<double, 5> reportColWidths{}; // characters
};

inline const QString kFileSaveErrorMessage = QStringLiteral("File Save Error. File not saved!");
// The sampling date of a new window.
inline const QDate kDefaultSamplingDate = QDate(2000, 7, 10);
// Typed values of the measure cells, in the file's unit.
inline constexpr double kMinMeasure = 0.01;
inline constexpr double kMaxMeasure = 99999999.99;

class LFSampleEditor : public EditorWindow {
    Q_OBJECT
public:
    QString WindowTypeCode() const override { return layout_.typeCode; }

    // ---- the editor-window contract
    bool SaveFile() override;
    bool PrintFile(QPrinter& printer) override;
    void Export() override;
    bool OpenFile() override;
    void InsertRow() override;
    void DeleteRow() override;
    SpreadGrid* grdData() override { return grdData_; }
    int activeColumn() const override;

    // Fills the hidden report grid grdOutput: the header, the measures and the remarks.
    void GenerateOutput();

    bool IsSaved() const { return isSaved_; }
    SpreadGrid* grdOutput() const { return grdOutput_; }
    // The boxes that must not be blank on saving.
    const std::vector<QWidget*>& RequiredControls() const { return requiredControls_; }
    // The header as the window holds it.
    ULFHeader HeaderFromWindow() const;

    // The text a cell gets for a single-precision value: its shortest exact form.
    static QString SingleText(float value);

protected:
    LFSampleEditor(SampleFileLayout layout, const QString& suffix, QWidget* parent);

    // ---- controls, with the indexes of the window's design
    std::array<QGroupBox*, 2> fra{}; // "Headers", "Frequencies"
    std::array<QLabel*, 5> lbl{};
    std::array<QLineEdit*, 2> txt{}; // species name, other identifier
    QDateEdit* dt = nullptr;         // sampling date
    std::array<QComboBox*, 2> cmb{}; // unit, type of measurement
    QLabel* Label1 = nullptr;        // "Remarks"
    QTextEdit* rtxt = nullptr;
    // The column of the data frame that holds the grid; an editor may put
    // controls of its own above the grid.
    QVBoxLayout* gridColumn = nullptr;

    // ---- what each file type does its own way
    // Formats of the data cells, rows 1 .. MaxRows.
    virtual void formatDataCells() = 0;
    // Checks of the grid before anything is written; false stops the save
    // (the user has been told why).
    virtual bool checkGridBeforeSave() { return true; }
    virtual void writeHeader(Database& db, const ULFHeader& header) const = 0;
    // The grid rows into the measures table of the file at path.
    virtual bool writeMeasures(const QString& path, QString* error) const = 0;
    // Report row 11 (column titles) and the data rows 12 .. 11 + rows.
    virtual void fillReportData(SpreadGridModel& out, int rows) = 0;
    // After a file was loaded into the window.
    virtual void afterOpen() {}
    // Enter on the grid while no cell is being typed into; true when handled.
    virtual bool gridEnter() { return false; }
    // Tab or Enter on the last cell of the grid.
    virtual void gridAdvance() = 0;

    // The whole save to a path; false when it stopped or failed (the user has been told).
    bool saveTo(const QString& path);
    void markUnsaved()
    {
        if (!loading_)
            isSaved_ = false;
    }
    // The grid's width follows its columns; call after changing them.
    void fitGridWidth();

    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    SpreadGrid* grdData_ = nullptr;
    SpreadGrid* grdOutput_ = nullptr;
    std::vector<QWidget*> requiredControls_;

private:
    void buildControls(const QString& suffix);

    SampleFileLayout layout_;
    bool isSaved_ = true;
    bool loading_ = false;
};
