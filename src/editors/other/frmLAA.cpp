/*
 * Sets up the length-at-age editor by handing its whole description to the base class, and turns
 * the finished grid into one set of contents for the shared writer. On a save, writeRecords
 * gathers the boxes, the date, the lists and the grid rows first and writes them in a single call
 * at the end.
 */
#include "editors/other/frmLAA.h"

#include "datafiles/LAAWriter.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTextEdit>

// The three list descriptions stand in the order in which writeRecords reads cmbLAA, so moving one
// here means changing its index there.
frmLAA::frmLAA(QWidget* parent)
    : AgeTableEditor({QStringLiteral("LAA"),
                      QStringLiteral("Length-at-Age"),
                      QStringLiteral("Length"),
                      7,
                      true,
                      {{QStringLiteral("Unit of length measurement"),
                        QStringLiteral("Unit_Of_Length_Measurement"),
                        {QStringLiteral("cm"), QStringLiteral("mm"), QStringLiteral("in"), QStringLiteral("g"),
                         QStringLiteral("kg")}},
                       {QStringLiteral("Type of measurement"), QStringLiteral("Type_Of_Measurement"),
                        MeasurementTypes(QStringLiteral("Others/Unknown")), true},
                       {QStringLiteral("Unit of age measurement"),
                        QStringLiteral("Unit_Of_Age_Measurement"),
                        {QStringLiteral("years"), QStringLiteral("month")}}},
                      false,
                      std::array{kRecordAgeRange, kRecordLengthRange, kWeightingFactorRange},
                      0},
                     parent)
{
}

void frmLAA::writeRecords(Database& db)
{
    LAAFileContents contents;
    contents.Speciesname = txtLAA[0]->text();
    contents.Other_ID = txtLAA[1]->text();
    contents.Sampling_Date = dtLAA->date();
    contents.Unit_Of_Length_Measurement = cmbLAA[0]->currentText();
    contents.Type_Of_Measurement = cmbLAA[1]->currentText();
    contents.Unit_Of_Age_Measurement = cmbLAA[2]->currentText();
    contents.Remarks = rtxtLAA->toPlainText();
    // Records in grid order, as the save's checks read them; empty rows are not saved.
    for (const SavedRow& row : takeRowsToSave())
        contents.records.push_back({row[0], row[1], row[2]});
    // Called last, because the header values and the records go to the writer together in this one
    // object.
    WriteLAAContents(db, contents);
}
