#pragma once
// The editor of a fleet file: the name of one fishing fleet and remarks.
// Both are required on saving; the file is rewritten whole from its template
// or not at all.
#include "editors/frame/EditorFrame.h"

class QLabel;
class QLineEdit;

class frmFLT : public EditorFrame {
    Q_OBJECT
public:
    explicit frmFLT(QWidget* parent = nullptr);

    QLabel* lblFleet = nullptr;
    std::array<QWidget*, 2> txtFleet{}; // name (QLineEdit), remarks (QTextEdit)
    QLineEdit* fleetName() const;

protected:
    void writeRecords(Database& db) override;
    std::function<void()> readFile(Database& db) override;
    bool fillReport(SpreadGridModel& out) override;
};
