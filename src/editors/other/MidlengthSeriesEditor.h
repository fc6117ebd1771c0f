#pragma once
// An editor of one value per length class (probabilities of capture, value
// by size): column 1 holds the class midlengths, column 2 the value. The user
// types the midlengths of rows 1 and 2; their difference is the class
// interval, and the editor fills every later row's midlength (shown on
// yellow) from the row above plus that interval, in 32-bit arithmetic.
//
// The editor writes only what follows from numbers the user typed: nothing
// is filled from an empty cell, and a midlength the series would carry
// outside the column's limits (a negative interval, past the maximum) is not
// written.
//
// A class is saved with both its numbers: a save is refused while a row has
// a midlength without its value or a value without its midlength. Rows never
// filled are left out, and so are the rows after the last value whose
// midlength only the series gave (moving on adds a row with its midlength,
// before its value is typed).
#include "editors/frame/EditorFrame.h"
#include "numerics/DataUnit.h"

#include <optional>
#include <vector>

class MidlengthSeriesEditor : public EditorFrame {
    Q_OBJECT
public:
    // The midlength of row r as a number; none when the cell is empty or holds no number.
    std::optional<float> Mid(int row) const;

protected:
    // fillFirstRows: moving into a later row fills empty midlengths of rows
    // 1 and 2 with 1 first (probabilities of capture).
    MidlengthSeriesEditor(FrameLayout layout, bool fillFirstRows, QWidget* parent);

    void formatRows(int first, int last) override;
    void advance() override;
    void leaveCell(int col, int row, int newCol, int newRow, bool* cancel) override;
    void cellChanged(int col, int row) override;
    bool prepareSave(const QString& path) override;
    // The stored records shown, their midlengths from row 3 on yellow.
    void colourSeries();

    // A record as a save writes it: the grid row, its midlength and its value
    // (as stored, or as typed in 32-bit numbers).
    struct Measure {
        int row;
        double length;
        double value;
    };
    // One record per grid row whose value is filled, in grid order
    // (prepareSave has refused such a row without its midlength).
    std::vector<Measure> measuresToSave() const;
    // The records into table (Length, valueField): those given, or measuresToSave().
    void writeMeasures(Database& db, const QString& table, const char* valueField) const;
    void writeMeasures(Database& db, const QString& table, const char* valueField,
                       const std::vector<Measure>& measures) const;
    // The records of table in stored order, as shown by showMeasures.
    StoredRecords readMeasures(Database& db, const QString& table, const char* valueField) const;
    void showMeasures(const StoredRecords& records);

    struct SeriesReport {
        QString title;
        std::vector<QString> labels, values;
        double widths[4];
        int valueDecimals;
        double valueMinimum, valueMaximum;
        double lengthMaximum;
        int lengthDecimals;
        bool onlyRowsWithValue; // rows without a value stay blank
    };
    // The report: the header from row 5, the column titles in row 12 and
    // grid row r in row 12 + r, the remarks in the last row (grid rows + 14).
    // An empty cell is reported blank.
    bool fillSeriesReport(SpreadGridModel& out, const SeriesReport& report);

    // The decimals the midlengths are shown and filled in with: the
    // column's, or as many as tell classes of the step between rows 1 and 2
    // apart in the unit chosen (0.011, 0.012 for classes of 0.001, kept in
    // metres), or as many as rows 1 and 2 are written with (0.0125), at most 9.
    int midDecimals() const;
    // The unit of the lengths, as the editor's unit list names it.
    virtual UnitOfLength lengthUnit() const = 0;
    // Every midlength shown with midDecimals (after the step or the unit changed).
    void showMidDecimals();

private:
    // The last row the save takes: the last with a value, or with a midlength
    // typed in row 1 or 2; 0 when none.
    int lastRowToSave() const;
    // Writes value into Mid(row) when it lies within the column's limits.
    bool setMid(int row, float value);
    bool fillFirstRows_;
};

inline const QColor kSeriesYellow{255, 255, 0};
