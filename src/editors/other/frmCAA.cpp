#include "editors/other/frmCAA.h"

namespace {
AgeTableFormat catchAtAgeFormat()
{
    AgeTableFormat f;
    f.typeCode = QStringLiteral("CAA");
    f.headerTable = QStringLiteral("CAA");
    f.measureTable = QStringLiteral("CAA_Measures");
    f.measureField = QStringLiteral("Catch");
    f.measureWidth = 10;
    f.dateShown = false;
    // The catch unit is stored in the weight-unit field, "numbers" included.
    f.lists = {
        {QStringLiteral("Unit of catch measurement"), QStringLiteral("Unit_Of_Weight_Measurement"),
         {QStringLiteral("numbers"), QStringLiteral("tonnes"), QStringLiteral("kilograms"), QStringLiteral("grams")}},
        {QStringLiteral("Unit of age measurement"), QStringLiteral("Unit_Of_Age_Measurement"),
         {QStringLiteral("years"), QStringLiteral("month")}},
    };
    f.enterMovesOn = true;
    f.reportTitle = QStringLiteral("Catch-at-Age Data");
    f.reportLabels = {QStringLiteral("Species name:"), QStringLiteral("Other identifier:"),
                      QStringLiteral("Sampling date:"), QStringLiteral("Unit of weight measurement:"),
                      QStringLiteral("Unit of age measurement:")};
    f.printJobName = QStringLiteral("Tanvo 2: Catch-at-Age");
    return f;
}
} // namespace

frmCAA::frmCAA(QWidget* parent) : AgeTableEditor(catchAtAgeFormat(), parent) {}
