// The variable-class length-frequency editor: the fill rules of the class
// grid, Enter and moving on past the last class, the checks before a save,
// what the file holds, Save As and the report.
#include "SampleEditorFixture.h"

#include "common/SpreadGrid.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QTextEdit>

namespace {
const QString kUpperLimitMessage =
    QStringLiteral("The upper limit of the class should be larger than the lower limit. Please correct.");
const QString kFrequencyMessage = QStringLiteral("The frequency should be positive. Please check.");

// The user leaves the cell (col, row) for the next cell of the row or the row below.
void leaveCell(SpreadGrid& g, int col, int row)
{
    g.SetActiveCell(col, row);
    if (col < g.MaxCols())
        g.SetActiveCell(col + 1, row);
    else
        g.SetActiveCell(1, row);
}
} // namespace

TEST_F(SampleEditorTest, LeavingAnEmptyClassCellFillsItFromItsNeighbours)
{
    ScopedScriptedResponder responder;
    frmVLF& w = newEditor<frmVLF>();
    SpreadGrid& g = *w.grdData();
    EXPECT_EQ(g.MaxCols(), 3);
    EXPECT_EQ(g.MaxRows(), 1);
    EXPECT_EQ(g.Text(1, 0), "From");
    EXPECT_EQ(g.Text(2, 0), "To");
    EXPECT_EQ(g.Text(3, 0), "Frequency");

    // From on the first row: 0; To: the next whole number above From; the frequency then 1.
    leaveCell(g, 1, 1);
    EXPECT_EQ(g.Text(1, 1), "0");
    EXPECT_FALSE(w.IsSaved());
    typeRows(g, {{"", "", ""}, {"10", "12.5", "4"}, {"", "", ""}, {"10.01", "", ""}, {"3", "", "7"}});
    leaveCell(g, 2, 1);
    EXPECT_EQ(g.Text(2, 1), "1");
    EXPECT_EQ(g.Text(3, 1), "1");
    // From after a class ending at 12.5: 12.51, in single precision.
    leaveCell(g, 1, 3);
    EXPECT_EQ(g.Text(1, 3), "12.51");
    leaveCell(g, 2, 4);
    EXPECT_EQ(g.Text(2, 4), "11");
    EXPECT_EQ(g.Text(3, 4), "1");
    // A typed frequency and filled cells are kept.
    leaveCell(g, 2, 5);
    EXPECT_EQ(g.Text(2, 5), "4");
    EXPECT_EQ(g.Text(3, 5), "7");
    leaveCell(g, 1, 2);
    leaveCell(g, 2, 2);
    EXPECT_EQ(g.Text(1, 2), "10");
    EXPECT_EQ(g.Text(2, 2), "12.5");
    EXPECT_EQ(g.Text(3, 2), "4");
    // Leaving a frequency fills nothing.
    g.SetText(3, 3, QString());
    leaveCell(g, 3, 3);
    EXPECT_EQ(g.Text(3, 3), "");
    // Without a number to follow, an empty From stays empty.
    g.SetText(2, 3, QString());
    g.SetText(1, 4, QString());
    leaveCell(g, 1, 4);
    EXPECT_EQ(g.Text(1, 4), "");
    EXPECT_TRUE(responder->messages().empty());
}

TEST_F(SampleEditorTest, EnterAndMovingOnPastTheLastClassStartTheNextClass)
{
    ScopedScriptedResponder responder;
    frmVLF& w = newEditor<frmVLF>();
    w.show();
    SpreadGrid& g = *w.grdData();

    // Past the last cell with no data: nothing appended, nothing said.
    g.SetActiveCell(3, 1);
    pressKey(g, Qt::Key_Tab);
    EXPECT_EQ(g.MaxRows(), 1);
    EXPECT_TRUE(responder->messages().empty());

    // Enter moves along the row; leaving To fills the frequency.
    typeCell(g, 1, 1, "10");
    g.SetActiveCell(1, 1);
    pressKey(g, Qt::Key_Return);
    EXPECT_EQ(g.ActiveCol(), 2);
    typeCell(g, 2, 1, "12.5");
    pressKey(g, Qt::Key_Return);
    EXPECT_EQ(g.ActiveCol(), 3);
    EXPECT_EQ(g.Text(3, 1), "1");
    typeCell(g, 3, 1, "4");

    // Past the last class 10 to 12.5 with frequency 4: a class from 12.51.
    pressKey(g, Qt::Key_Return);
    ASSERT_EQ(g.MaxRows(), 2);
    EXPECT_EQ(g.Text(1, 2), "12.51");
    EXPECT_EQ(g.ActiveCol(), 1);
    EXPECT_EQ(g.ActiveRow(), 2);
    EXPECT_TRUE(responder->messages().empty());
    // The new row takes numbers like the others.
    EXPECT_FALSE(typeCell(g, 3, 2, "-1"));

    // A class whose upper limit is not above its lower limit, or without a
    // frequency, is not followed by another.
    struct Case {
        QString to, frequency, message;
        int activeCol;
    };
    for (const Case& c : {Case{"12.51", "2", kUpperLimitMessage, 1}, Case{"15", "", kFrequencyMessage, 3}}) {
        SCOPED_TRACE(c.message.toStdString());
        responder->clear();
        g.SetText(2, 2, c.to);
        g.SetText(3, 2, c.frequency);
        g.SetActiveCell(3, 2);
        pressKey(g, Qt::Key_Tab);
        EXPECT_EQ(g.MaxRows(), 2);
        ASSERT_EQ(responder->messages().size(), 1u);
        EXPECT_EQ(responder->lastText(), c.message);
        EXPECT_EQ(responder->messages()[0].title, "");
        EXPECT_EQ(g.ActiveCol(), c.activeCol);
        EXPECT_EQ(g.ActiveRow(), 2);
    }

    // Enter in the frequency of a class above the last one starts the row
    // below at 0.01 above its upper limit, unless that row has its lower limit.
    g.SetText(2, 2, "15");
    g.SetText(3, 2, "3");
    w.InsertRow(); // an empty row 2 between the two classes
    ASSERT_EQ(g.MaxRows(), 3);
    g.SetText(1, 2, "12.51");
    g.SetText(2, 2, "13.75");
    g.SetText(3, 2, "6");
    g.SetText(1, 3, "");
    g.SetActiveCell(3, 2);
    pressKey(g, Qt::Key_Return);
    EXPECT_EQ(g.Text(1, 3), "13.76");
    EXPECT_EQ(g.ActiveCol(), 1);
    EXPECT_EQ(g.ActiveRow(), 3);
    g.SetText(1, 2, "11");
    g.SetActiveCell(3, 1);
    pressKey(g, Qt::Key_Return);
    EXPECT_EQ(g.Text(1, 2), "11");
    EXPECT_EQ(g.ActiveRow(), 2);
}

TEST_F(SampleEditorTest, TheUserCannotMoveIntoTheEmptyRowsBelowTheClasses)
{
    frmVLF& w = newEditor<frmVLF>();
    SpreadGrid& g = *w.grdData();
    typeRows(g, {{"1", "2", "3"}, {"", "", ""}, {"", "", ""}, {"", "", ""}});
    g.SetActiveCell(3, 1);
    g.SetActiveCell(2, 4);
    EXPECT_EQ(g.ActiveRow(), 1);
    g.SetActiveCell(2, 2);
    EXPECT_EQ(g.ActiveRow(), 2);
}

TEST_F(SampleEditorTest, ClassesWithoutAFrequencyAreNotStoredAndTheOthersReopenInOrder)
{
    ScopedScriptedResponder responder;
    frmVLF& w = newEditor<frmVLF>();
    typeInto(w.txtVLF[0], "Penaeus");
    w.cmbVLF[0]->setCurrentIndex(1);
    w.cmbVLF[1]->setCurrentIndex(3);
    // The first class starts at 0, which only the fill rule writes.
    typeRows(*w.grdData(), {{"", "5", "2"}, {"5.01", "7.5", ""}, {"7.51", "10", "11.5"}, {"10.01", "12", ""},
                            {"12.01", "20", "1"}});
    leaveCell(*w.grdData(), 1, 1);
    ASSERT_TRUE(w.SaveFile());
    EXPECT_TRUE(responder->messages().empty()) << responder->lastText().toStdString();
    const auto classes =
        rows(w.Caption(), "SELECT \"Length1\", \"Length2\", \"Frequency\" FROM \"VLF_Measures\" ORDER BY rowid");
    ASSERT_EQ(classes.size(), 3u);
    EXPECT_EQ(classes[0], (QVariantList{0.0, 5.0, 2.0}));
    EXPECT_EQ(classes[1], (QVariantList{7.51, 10.0, 11.5}));
    EXPECT_EQ(classes[2], (QVariantList{12.01, 20.0, 1.0}));
    EXPECT_EQ(rows(w.Caption(), "SELECT * FROM \"Variable_LF\"")[0],
              (QVariantList{"Penaeus", "", 36717.0, "mm", "Shell length (SL)", ""}));

    frmVLF& again = openEditor<frmVLF>(w.Caption());
    SpreadGrid& g = *again.grdData();
    ASSERT_EQ(g.MaxRows(), 3);
    EXPECT_EQ(g.Text(2, 0), "To");
    const char* const expected[3][3] = {{"0", "5", "2"}, {"7.51", "10", "11.5"}, {"12.01", "20", "1"}};
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c)
            EXPECT_EQ(g.Text(c, r), expected[r - 1][c - 1]) << c << "," << r;
    EXPECT_EQ(again.cmbVLF[1]->currentText(), "Shell length (SL)");
    EXPECT_TRUE(again.IsSaved());

    // A stored class must end above its start; the check comes before anything is written.
    const QByteArray saved = bytes(w.Caption());
    typeCell(g, 2, 2, "7.5");
    EXPECT_FALSE(again.SaveFile());
    EXPECT_EQ(responder->lastText(), kUpperLimitMessage);
    EXPECT_EQ(g.ActiveRow(), 2);
    EXPECT_EQ(bytes(w.Caption()), saved);
    EXPECT_FALSE(again.IsSaved());

    // A stored class needs both its limits: an empty one is no 0.
    ASSERT_TRUE(typeCell(g, 2, 2, "10"));
    ASSERT_TRUE(typeCell(g, 1, 3, ""));
    responder->clear();
    EXPECT_FALSE(again.SaveFile());
    ASSERT_EQ(responder->messages().size(), 1u);
    EXPECT_EQ(responder->lastText(), "The cell in row 3, column 'From' is empty. Please correct the input.");
    EXPECT_EQ(g.ActiveCol(), 1);
    EXPECT_EQ(g.ActiveRow(), 3);
    EXPECT_EQ(bytes(w.Caption()), saved);
    EXPECT_FALSE(again.IsSaved());
    ASSERT_TRUE(typeCell(g, 1, 3, "12.01"));
    ASSERT_TRUE(again.SaveFile());
    EXPECT_EQ(rows(w.Caption(), "SELECT \"Length1\", \"Length2\", \"Frequency\" FROM \"VLF_Measures\" ORDER BY rowid"),
              classes);
}

TEST_F(SampleEditorTest, VariableClassSaveAsWritesTheNewFileAndLeavesTheOldOne)
{
    frmVLF& first = newEditor<frmVLF>();
    typeInto(first.txtVLF[0], "Sp");
    typeRows(*first.grdData(), {{"1", "2", "3"}});
    ASSERT_TRUE(first.SaveFile());
    const QString file = first.Caption();
    const QByteArray saved = bytes(file);

    ScopedScriptedResponder responder;
    frmVLF& w = openEditor<frmVLF>(file);
    typeCell(*w.grdData(), 3, 1, "8");
    ASSERT_TRUE(w.SaveFileAs(path("copy.VLF")));
    EXPECT_EQ(w.Caption(), path("copy.VLF"));
    EXPECT_TRUE(w.IsSaved());
    EXPECT_EQ(bytes(file), saved);
    EXPECT_EQ(rows(path("copy.VLF"), "SELECT \"Frequency\" FROM \"VLF_Measures\"")[0][0].toDouble(), 8.0);
    ASSERT_TRUE(w.SaveFileAs(path("plain")));
    EXPECT_EQ(w.Caption(), path("plain.vlf"));

    // The grouped type is refused with its message; nothing is written.
    EXPECT_FALSE(w.SaveFileAs(path("grouped.lfq")));
    ASSERT_EQ(responder->messages().size(), 1u);
    EXPECT_EQ(responder->lastText(), VLFSaveAsGroupedMessage());
    EXPECT_TRUE(responder->lastText().startsWith(
        "The module is missing. Please contact the authors or visit the project website at "));
    EXPECT_TRUE(responder->lastText().endsWith(" to download module."));
    EXPECT_EQ(responder->messages()[0].title, "Missing Module...");
    EXPECT_EQ(responder->messages()[0].icon, MsgIcon::Exclamation);
    EXPECT_FALSE(QFile::exists(path("grouped.lfq")));
    EXPECT_EQ(w.Caption(), path("plain.vlf"));
}

TEST_F(SampleEditorTest, TheVariableClassReportHoldsEveryGridRowAsNumbers)
{
    ScopedScriptedResponder responder;
    frmVLF& w = newEditor<frmVLF>();
    typeInto(w.txtVLF[0], "Penaeus");
    w.dtVLF->setDate(QDate(2003, 11, 2));
    w.rtxtVLF->setPlainText("Market");
    typeRows(*w.grdData(), {{"", "5.5", "2"}, {"5.51", "8", "10"}, {"8.01", "", ""}});
    leaveCell(*w.grdData(), 1, 1);
    w.GenerateOutput();
    const SpreadGrid& out = *w.grdOutput();
    ASSERT_EQ(out.MaxRows(), 16);
    EXPECT_EQ(out.Text(1, 2), "Variable Class Grouping of Length Frequencies");
    EXPECT_EQ(out.Text(2, 7), "02/11/2003");
    const char* const titles[4] = {"Obs.", "From", "To", "Frequency"};
    for (int c = 2; c <= 5; ++c)
        EXPECT_EQ(out.Text(c, 11), titles[c - 2]);
    EXPECT_EQ(out.Text(2, 14), "3");
    EXPECT_EQ(out.Text(3, 13), "5.51");
    EXPECT_EQ(out.Text(4, 14), "");
    EXPECT_EQ(out.Text(1, 16), "Remarks: Market");

    ScopedScriptedFileDialog dialog;
    const QStringList lines = ExportReport(w, dialog, path("classes.tab"), path("classes.tab"));
    ASSERT_GE(lines.size(), 16);
    EXPECT_EQ(lines[10], "\tObs.\tFrom\tTo\tFrequency");
    EXPECT_EQ(lines[11], "\t1\t0.00\t5.50\t2.00");
    EXPECT_EQ(lines[13], "\t3\t8.01\t\t");

    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path("classes.pdf"));
    EXPECT_TRUE(w.PrintFile(printer));
    EXPECT_EQ(printer.docName(), "Tanvo II: Variable class grouping of LF");
    EXPECT_TRUE(QFile(path("classes.pdf")).size() > 0);
    EXPECT_TRUE(responder->messages().empty());
}

TEST_F(SampleEditorTest, TheDecimalsBoxShowsFrequenciesWithOrWithoutDecimals)
{
    frmVLF& w = newEditor<frmVLF>();
    SpreadGrid& g = *w.grdData();
    typeCell(g, 3, 1, "4");
    EXPECT_FALSE(w.chkDecimal->isChecked());
    EXPECT_EQ(g.model()->DisplayText(3, 1), "4.00");
    w.chkDecimal->click();
    EXPECT_EQ(g.model()->DisplayText(3, 1), "4.00");
    w.chkDecimal->click();
    EXPECT_EQ(g.model()->DisplayText(3, 1), "4");
    // Rows added later show the frequencies the same way; the limits keep 2 decimals.
    w.InsertRow();
    typeCell(g, 3, 1, "2.75");
    typeCell(g, 1, 1, "3");
    EXPECT_EQ(g.model()->DisplayText(3, 1), "3");
    EXPECT_EQ(g.model()->DisplayText(1, 1), "3.00");
    // Ticking it is no edit of the file.
    frmVLF& fresh = newEditor<frmVLF>("fresh");
    fresh.chkDecimal->click();
    EXPECT_TRUE(fresh.IsSaved());
}
