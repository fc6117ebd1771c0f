#pragma once
// The editor of a table of ages with one measure and a weighting factor per
// row: the length-at-age and the catch-at-age files are built the same way.
// Header: species name (required), other identifier, sampling date, and the
// unit lists of the format; grid: Age, the measure, W.F.
//
// A save is refused while a row holds a value but has an empty cell (an
// empty cell is no 0, and a row without its weighting factor would be
// lost); empty rows are left out. Leaving an empty cell fills it (Age 0.001,
// the measure 1 and then an empty W.F. 1).
#include "editors/frame/EditorFrame.h"

#include <QStringList>

#include <array>
#include <optional>
#include <utility>
#include <vector>

class QDateEdit;
class QLineEdit;

struct AgeTableFormat {
    QString typeCode;     // "LAA": also the header table; the measures are in "LAA_Measures"
    QString title;        // "Length-at-Age": the report's "... Data" and the print job's name
    QString measureField; // "Length": the field and the grid title of column 2
    double measureWidth = 7;
    // The sampling date is shown (length at age) or kept hidden (catch at age).
    bool dateShown = true;
    struct List {
        QString label; // also the tool tip
        QString field;
        QStringList items;
        bool besidePrevious = false; // on the row of the list before it
        QString reportLabel{};       // empty: the label and ":"
    };
    std::vector<List> lists;
    // Enter in a header box moves to the next box, and from the last list into the grid.
    bool enterMovesOn = false;
    // The ranges of Age, the measure and W.F. that the file's readers take
    // (RecordRanges.h): a save refuses a value outside them. None: no check.
    std::optional<std::array<RecordRange, 3>> savedRanges{};
    // The list (an index of `lists`) naming the unit of a measure that is a
    // length measured without classes: shown with the digits the lengths
    // need, never fewer than three (five for fish of a few millimetres kept
    // in metres). None: the measure keeps its three decimals.
    int measureUnitList = -1;
};

// The controls under an editor's own names: fraLAA, lblLAA, txtLAA, dtLAA,
// cmbLAA and rtxtLAA for TANVO_AGE_TABLE_CONTROLS(LAA).
#define TANVO_AGE_TABLE_CONTROLS(suffix)                                                                               \
    std::array<QGroupBox*, 3>& fra##suffix = fra;                                                                      \
    std::vector<QLabel*>& lbl##suffix = lbl;                                                                           \
    std::array<QLineEdit*, 2>& txt##suffix = txt;                                                                      \
    QDateEdit*& dt##suffix = dt;                                                                                       \
    std::vector<QComboBox*>& cmb##suffix = cmb;                                                                        \
    QTextEdit*& rtxt##suffix = rtxt;

class AgeTableEditor : public EditorFrame {
    Q_OBJECT
public:
    // Fills the cell the active cell leaves when it is empty.
    void CheckCellValues(int col, int row);

    // ---- controls; the editors give them their own names
    std::vector<QLabel*> lbl;          // design indexes; an index without a label is null
    std::array<QLineEdit*, 2> txt{};   // species name, other identifier
    QDateEdit* dt = nullptr;           // sampling date
    std::vector<QComboBox*> cmb;       // the format's lists

protected:
    AgeTableEditor(AgeTableFormat format, QWidget* parent);

    std::function<void()> readFile(Database& db) override;
    bool prepareSave(const QString& path) override;
    void writeRecords(Database& db) override;
    bool fillReport(SpreadGridModel& out) override;
    void leaveCell(int col, int row, int, int, bool*) override { CheckCellValues(col, row); }

    // Age, measure and W.F. of each row to save, in grid order (empty rows
    // left out), as prepareSave read and checked them: the write takes them.
    using SavedRow = std::array<double, 3>;
    std::vector<SavedRow> takeRowsToSave() { return std::exchange(toSave_, {}); }

private:
    AgeTableFormat format_;
    std::vector<SavedRow> toSave_;
};
