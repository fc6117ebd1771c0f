#include "editors/other/frmLAA.h"

namespace {
AgeTableFormat lengthAtAgeFormat()
{
    AgeTableFormat f;
    f.typeCode = QStringLiteral("LAA");
    f.headerTable = QStringLiteral("LAA");
    f.measureTable = QStringLiteral("LAA_Measures");
    f.measureField = QStringLiteral("Length");
    f.measureWidth = 7;
    f.dateShown = true;
    f.lists = {
        {QStringLiteral("Unit of length measurement"), QStringLiteral("Unit_Of_Length_Measurement"),
         {QStringLiteral("cm"), QStringLiteral("mm"), QStringLiteral("in"), QStringLiteral("g"), QStringLiteral("kg")}},
        {QStringLiteral("Type of measurement"), QStringLiteral("Type_Of_Measurement"),
         {QStringLiteral("Total length (TL)"), QStringLiteral("Standard length (SL)"), QStringLiteral("Fork length (FL)"),
          QStringLiteral("Shell length (SL)"), QStringLiteral("Mantle length (ML)"), QStringLiteral("Others/Unknown")},
         true},
        {QStringLiteral("Unit of age measurement"), QStringLiteral("Unit_Of_Age_Measurement"),
         {QStringLiteral("years"), QStringLiteral("month")}},
    };
    f.enterMovesOn = false;
    f.reportTitle = QStringLiteral("Length-at-Age Data");
    f.reportLabels = {QStringLiteral("Species name:"),
                      QStringLiteral("Other identifier:"),
                      QStringLiteral("Sampling date:"),
                      QStringLiteral("Unit of length measurement:"),
                      QStringLiteral("Type of measurement:"),
                      QStringLiteral("Unit of age measurement:")};
    f.printJobName = QStringLiteral("Tanvo 2: Length-at-Age");
    return f;
}
} // namespace

frmLAA::frmLAA(QWidget* parent) : AgeTableEditor(lengthAtAgeFormat(), parent) {}
