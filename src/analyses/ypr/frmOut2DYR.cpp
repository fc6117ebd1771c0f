/*
 * Turns curve values that are already formatted as text into the lines of a printed report.
 * SetReport keeps a copy of the content, empties the value list and refills it in print order:
 * parameters, a table of ten E rows, then the plot heading. Rows count from 0, and the E of a row
 * and its label pick the last row by the same test, so change both together.
 */
#include "analyses/ypr/frmOut2DYR.h"

#include "analyses/ypr/frmOut3DYR.h"

float Out2DYRRowE(int row)
{
    // Row 0 gives 0.1 and row 8 gives 0.9; row 9 would reach 1.0 and is held at 0.99.
    return row == 9 ? 0.99f : static_cast<float>((row + 1) / 10.0);
}

QString Out2DYRRowLabel(int row)
{
    // The added zero gives each label two decimals: row 2 becomes 0.3, then 0.30.
    return row == 9 ? QStringLiteral("0.99") : QStringLiteral("0.%1").arg(row + 1) + QLatin1Char('0');
}

frmOut2DYR::frmOut2DYR(QWidget* parent) : ReportWindow(QStringLiteral("frmOut2DYR"), 1, parent)
{
    setHeaderLine(2, QStringLiteral("Header 2"));
    setHeaderLine(3, QStringLiteral("Header 3"));
}

void frmOut2DYR::SetReport(const Out2DYRContent& c)
{
    content_ = c;
    setHeaderLine(2, c.title);
    setHeaderLine(3, ReportGeneratedLine());
    clearValues();
    addValue(QStringLiteral("Parameters  ---------"), QString());
    if (!c.selectionFile.isEmpty())
        addValue(QStringLiteral("Selection file:"), c.selectionFile);
    if (!c.looText.isEmpty())
        addValue(QStringLiteral("Loo:"), c.looText);
    if (!c.l50Text.isEmpty())
        addValue(QStringLiteral("L-50:"), c.l50Text);
    if (!c.l75Text.isEmpty())
        addValue(QStringLiteral("L-75:"), c.l75Text);
    addValue(c.ratioLabel, c.ratioText);
    addValue(QStringLiteral("M/K:"), c.mkText);
    addValue(QStringLiteral("E-max:"), c.emaxText);
    addValue(QStringLiteral("E-10:"), c.e10Text);
    addValue(QStringLiteral("E-50:"), c.e50Text);
    addValue(QStringLiteral("Table  ---------"), QString());
    // Relative values, without unit: Y'/R and B'/R as the plot's axes name them.
    addRow(QStringLiteral("E"), {QStringLiteral("Y'/R"), QStringLiteral("B'/R")});
    for (int k = 0; k < 10; ++k)
        addRow(Out2DYRRowLabel(k),
               {c.yieldText[static_cast<std::size_t>(k)], c.biomassText[static_cast<std::size_t>(k)]});
    addValue(QStringLiteral("Plot  ---------------"), QString());
}
