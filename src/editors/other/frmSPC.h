#pragma once
// The editor of a species table (.spc): the species name, the length groups
// (lower limit of the smallest, class size, number of groups), the
// population parameters and the length-weight coefficients in the header,
// and one row per length group in the grid with its limits, its fishing
// mortality (F-array) and the value of a unit of its yield. Leaving one of
// the three layout boxes after typing into one rebuilds the groups' limits.
#include "datafiles/SPCFile.h"
#include "editors/frame/EditorFrame.h"

class QLineEdit;

class frmSPC : public EditorFrame {
    Q_OBJECT
public:
    explicit frmSPC(QWidget* parent = nullptr);

    // Rebuilds the rows from the lower limit, class size and number of
    // groups; false (after a message naming the box, the cursor put back in
    // it) when one is not a number, and nothing when one is empty, 0 or
    // negative.
    bool RebuildGroups();

    // 0 species, 1 lower limit, 2 class size, 3 Ft, 4 M, 5 Loo, 6 K,
    // 7 recruits, 8 a, 9 b, 10 number of groups; remarks in rtxt.
    std::array<QLineEdit*, 11> txtSPC{};

protected:
    std::function<void()> readFile(Database& db) override;
    bool prepareSave(const QString& path) override;
    void writeRecords(Database& db) override;
    bool fillReport(SpreadGridModel& out) override;
    bool gridEnter() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The limits of groups narrower than a hundredth show the decimals that
    // tell them apart (those of the class size box).
    void formatRows(int first, int last) override;

private:
    // The number in box i (empty: 0); false after a message naming the box.
    bool boxNumber(int i, double& value) const;
    // The header record as saving stores it: the boxes' numbers as 32-bit
    // values (the boxes already checked).
    SpeciesTableHeader storedHeader() const;
    // Puts the cursor back in a box whose rebuild was refused (after the
    // message), its text selected, once the focus change under way is done.
    void returnCursorTo(int box);
    // The table as saving writes it: the stored header, and one [F-array]
    // and one [Value] record per row, in grid order, labelled by "From".
    SpeciesTable tableToSave() const;

    // A layout box (lower limit, class size, number of groups) has been
    // typed into since the groups were last built or the file read.
    bool layoutTyped_ = false;
    // A rebuild of the groups is running (its message box takes the focus),
    // or the cursor is going back to a refused box: no box left rebuilds.
    bool rebuilding_ = false;
};
