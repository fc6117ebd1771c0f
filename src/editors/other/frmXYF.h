#pragma once
// The editor of an XY regression file: the graph title and the two axis
// labels (all required), and one row per data point with its X and Y. A
// save is refused while a row holds one value without the other (an empty
// cell is no 0); empty rows are left out. The regression analysis reads the
// points in stored order. Save As saves the window whole into a new file
// built beside the new name and put in place in one step.
#include "editors/frame/EditorFrame.h"

class frmXYF : public EditorFrame {
    Q_OBJECT
public:
    explicit frmXYF(QWidget* parent = nullptr);

    // Leaving a cell checks nothing here.
    void CheckCellValues(int col, int row)
    {
        (void)col;
        (void)row;
    }

    std::array<QLabel*, 3> lblXYF{};
    std::array<QLineEdit*, 3> txtXYF{};
    std::array<QGroupBox*, 3>& fraXYF = fra;
    QTextEdit*& rtxtXYF = rtxt;

protected:
    bool prepareSave(const QString& path) override;
    void writeRecords(Database& db) override;
    std::function<void()> readFile(Database& db) override;
    bool fillReport(SpreadGridModel& out) override;
    void leaveCell(int col, int row, int, int, bool*) override { CheckCellValues(col, row); }
};
