// The reports of the editors round a number as their grids do.
#include "OtherEditorFixture.h"

#include "common/SpreadGrid.h"
#include "common/SpreadGridModel.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "editors/other/frmGIN.h"
#include "editors/other/frmXYF.h"

#include <QLocale>

// Numbers half-way between two texts of the digits shown (9.995 with two
// decimals, 1.0005 with three) are printed and exported as the grid shows
// them, rounded from the number typed, not from its 32-bit copy (9.9949999,
// 1.0004999), which gave 9.99 and 1.000 beside the grid's 10.00 and 1.001.
TEST_F(OtherEditorTest, ReportsShowHalfWayNumbersAsTheGridShowsThem)
{
    ScopedScriptedResponder responder;
    const QString p = QLocale().decimalPoint();
    const auto text = [&p](const char* number) { return QString::fromLatin1(number).replace(QLatin1Char('.'), p); };

    frmGIN& gin = newEditor<frmGIN>("GIN", "gin");
    typeInto(gin.txtGIN[0], "Lutjanus");
    typeRow(gin, 1, {"15", "3", "1998", text("9.995"), "16", "3", "1998", text("12.345")});
    frmXYF& xy = newEditor<frmXYF>("XYF", "xy");
    typeRow(xy, 1, {text("1.0005"), text("2.0015")});

    const struct {
        EditorFrame& w;
        int firstReportRow; // of grid row 1
        std::vector<int> cols;
        QStringList shown; // as the grid shows those cells of row 1
    } cases[] = {
        {gin, 13, {4, 8}, {text("10.00"), text("12.35")}},
        {xy, 11, {1, 2}, {text("1.001"), text("2.002")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.w.WindowTypeCode().toStdString());
        ASSERT_TRUE(c.w.GenerateOutput());
        QStringList grid, report;
        for (const int col : c.cols) {
            grid << c.w.grdData()->model()->DisplayText(col, 1);
            report << c.w.grdOutput()->model()->DisplayText(col + 2, c.firstReportRow);
        }
        EXPECT_EQ(grid, c.shown);
        EXPECT_EQ(report, c.shown);
        ScopedScriptedFileDialog dialog;
        const QStringList lines = ExportReport(c.w, dialog, path(c.w.WindowTypeCode()), path(c.w.WindowTypeCode() + ".tab"));
        ASSERT_GE(lines.size(), c.firstReportRow);
        QStringList exported;
        for (const int col : c.cols)
            exported << lines[c.firstReportRow - 1].section(QLatin1Char('\t'), col + 1, col + 1);
        EXPECT_EQ(exported, c.shown);
    }
}
