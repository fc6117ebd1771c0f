#include "editors/other/frmLAA.h"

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
                       {QStringLiteral("Unit of age measurement"), QStringLiteral("Unit_Of_Age_Measurement"),
                        {QStringLiteral("years"), QStringLiteral("month")}}},
                      false},
                     parent)
{
}
