#include "editors/other/frmCAA.h"

// The catch unit is stored in the weight-unit field, "numbers" included, and
// reported under that field's name.
frmCAA::frmCAA(QWidget* parent)
    : AgeTableEditor({QStringLiteral("CAA"),
                      QStringLiteral("Catch-at-Age"),
                      QStringLiteral("Catch"),
                      10,
                      false,
                      {{QStringLiteral("Unit of catch measurement"),
                        QStringLiteral("Unit_Of_Weight_Measurement"),
                        {QStringLiteral("numbers"), QStringLiteral("tonnes"), QStringLiteral("kilograms"),
                         QStringLiteral("grams")},
                        false,
                        QStringLiteral("Unit of weight measurement:")},
                       {QStringLiteral("Unit of age measurement"), QStringLiteral("Unit_Of_Age_Measurement"),
                        {QStringLiteral("years"), QStringLiteral("month")}}},
                      true},
                     parent)
{
}
