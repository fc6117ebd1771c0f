#pragma once
// The common part of the editors of one length-frequency sample: the
// ungrouped file (one measurement per grid row, frmULF) and the
// variable-class file (one length class per grid row, frmVLF).
//
// Both show the sample's header (species, other identifier, sampling date,
// unit, type of measurement, remarks) above a grid of the measures, on the
// editor frame. Save As writes the window whole into the new file.
#include "editors/frame/EditorFrame.h"
#include "editors/lf/ULFHeader.h"

#include <QStringList>

#include <array>
#include <vector>

// What tells one file type of these editors from the other.
struct SampleFileLayout {
    QString typeCode;          // "ULF", "VLF"
    QString headerTable;       // one row: the sample's header
    QString measuresTable;     // one row per grid row
    QStringList measureFields; // fields of grid columns 1, 2, ...
    QString reportTitle;       // row 2 of the report
    QString printJobName;
    std::array<double, 5> reportColWidths{}; // characters
    std::vector<DataColumnSpec> columns;
    int startRows = 1;
    int enterColumn = 0; // see FrameLayout
};

inline const QString kFileSaveErrorMessage = QStringLiteral("File Save Error. File not saved!");
// The sampling date of a new window.
inline const QDate kDefaultSamplingDate = QDate(2000, 7, 10);
// Typed values of the measure cells, in the file's unit.
inline constexpr double kMinMeasure = 0.01;
inline constexpr double kMaxMeasure = 99999999.99;

// The controls under an editor's own names: fraULF, lblULF, txtULF, dtULF,
// cmbULF and rtxtULF for TANVO_SAMPLE_EDITOR_CONTROLS(ULF).
#define TANVO_SAMPLE_EDITOR_CONTROLS(suffix)                                                                           \
    std::array<QGroupBox*, 3>& fra##suffix = fra;                                                                      \
    std::array<QLabel*, 5>& lbl##suffix = lbl;                                                                         \
    std::array<QLineEdit*, 2>& txt##suffix = txt;                                                                      \
    QDateEdit*& dt##suffix = dt;                                                                                       \
    std::array<QComboBox*, 2>& cmb##suffix = cmb;                                                                      \
    QTextEdit*& rtxt##suffix = rtxt;

class LFSampleEditor : public EditorFrame {
    Q_OBJECT
public:
    // The header as the window holds it.
    ULFHeader HeaderFromWindow() const;

    // The text a cell gets for a single-precision value: its shortest exact form.
    static QString SingleText(float value);

protected:
    LFSampleEditor(SampleFileLayout layout, const QString& suffix, QWidget* parent);

    // ---- controls, with the indexes of the window's design
    std::array<QLabel*, 5> lbl{};
    std::array<QLineEdit*, 2> txt{}; // species name, other identifier
    QDateEdit* dt = nullptr;         // sampling date
    std::array<QComboBox*, 2> cmb{}; // unit, type of measurement

    // ---- what each file type does its own way
    virtual void writeHeader(Database& db, const ULFHeader& header) const = 0;
    // The grid rows into the measures table of the file open in db, inside its transaction.
    virtual bool writeMeasures(Database& db, QString* error) const = 0;
    // Report row 11 (column titles) and the data rows 12 .. 11 + rows.
    virtual void fillReportData(SpreadGridModel& out, int rows) = 0;
    // After a file was loaded into the window.
    virtual void afterOpen() {}

    std::function<void()> readFile(Database& db) override;
    bool writeFile(const QString& path, QString* error) override;
    bool fillReport(SpreadGridModel& out) override;

private:
    SampleFileLayout sample_;
};
