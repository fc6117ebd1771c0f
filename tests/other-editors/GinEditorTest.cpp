// The growth-increment editor: the checks that run before every save, what
// reaches the file and what the tagging analyses read back, and its report.
#include "GrowthIncrementRead.h"
#include "OtherEditorFixture.h"

#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "datafiles/DataReaders.h"
#include "datafiles/SharedData.h"
#include "editors/other/frmGIN.h"
#include "storage/Database.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>

namespace {
// Runs the growth-increment editor through saving, reading back, reporting and repairing a file.
// Tests type rows of eight cells, tagging day, month, year and length followed by the same four at
// recapture, then look at the database tables, the messages shown and the shared data that the
// analysis reader fills. Saving first requires the species name, then trims trailing empty rows
// and checks the remaining cells and dates. A refusal leaves the file's bytes alone, whereas a
// growth warning still lets the save go ahead.
const QString kSpeciesTip = QStringLiteral("Species name");

// Collects the message texts in the order they were shown, so that one comparison checks their
// number, order and wording.
QStringList messageTexts(const ScriptedMessageResponder& r)
{
    QStringList texts;
    for (const MessageRecord& m : r.messages())
        texts << m.text;
    return texts;
}
} // namespace

TEST_F(OtherEditorTest, GrowthIncrementsAreSavedAndReadBackForTheTaggingAnalyses)
{
    ScopedScriptedResponder responder;
    frmGIN& w = newEditor<frmGIN>("GIN");
    const SpreadGrid& g = *w.grdData();
    EXPECT_EQ(g.MaxCols(), 8);
    EXPECT_EQ(g.MaxRows(), 1);
    EXPECT_EQ(g.Text(0, 0), "Obs.");
    EXPECT_EQ(g.Text(4, 0), "Length");
    EXPECT_EQ(g.Text(5, 0), "Day");
    // Format takes the column first: column 2 is a tagging column and shaded, column 6 a recapture
    // column and not.
    EXPECT_TRUE(g.model()->Format(2, 1).hasBackColor);
    EXPECT_FALSE(g.model()->Format(6, 1).hasBackColor);
    EXPECT_EQ(w.lblGIN[4]->text(), "(NOTE: Yellow column refers to tagging data and unshaded, i.e. white, refers to "
                                   "data at recapture.)");
    // The grid's limits: years 1800 to 2100, lengths above 0.
    EXPECT_FALSE(typeCell(w, 3, 1, "1799"));
    EXPECT_FALSE(typeCell(w, 7, 1, "2101"));
    EXPECT_FALSE(typeCell(w, 4, 1, "0"));
    EXPECT_TRUE(typeCell(w, 3, 1, "1800"));

    typeInto(w.txtGIN[0], "Lutjanus");
    // The lists count from 0, so these choices are the "mm" and "Fork length (FL)" expected in the
    // saved header.
    w.cmbGIN[0]->setCurrentIndex(1);
    w.cmbGIN[1]->setCurrentIndex(2);
    w.rtxtGIN->setPlainText("Tagged off Samar");
    typeRow(w, 1, {"15", "3", "1998", "12.5", "16", "3", "1998", "13"});
    typeRow(w, 2, {"31", "12", "1999", "20", "1", "6", "2001", "31.25"});
    typeRow(w, 3, {}); // trailing empty rows are trimmed
    ASSERT_TRUE(w.SaveFile());
    EXPECT_TRUE(responder->messages().empty()) << responder->lastText().toStdString();
    // Trimming shortens the visible grid too, not just what is written to the file.
    EXPECT_EQ(g.MaxRows(), 2);
    EXPECT_EQ(rows(w.Caption(), "SELECT * FROM \"GIN\"")[0],
              (QVariantList{"Lutjanus", "", "mm", "Fork length (FL)", "Tagged off Samar"}));
    const auto measures = rows(w.Caption(), "SELECT * FROM \"GIN_Measures\" ORDER BY rowid");
    ASSERT_EQ(measures.size(), 2u);
    EXPECT_EQ(measures[1], (QVariantList{31, 12, 1999, 20.0, 1, 6, 2001, 31.25}));

    // Reads the saved file the way the tagging analyses do and leaves the result in shared
    // globals, so the checks below must come before another read.
    ReadAndCommitGIN(w.Caption());
    ASSERT_FALSE(ReadError);
    EXPECT_EQ(ActiveDataHeader.NumSamples, 2);
    EXPECT_FLOAT_EQ(GINTable(4, 1), 12.5f);
    // GINTable takes column then row: column 7 of record 2 is the recapture year.
    EXPECT_FLOAT_EQ(GINTable(7, 2), 2001.0f);

    frmGIN& back = openEditor<frmGIN>(w.Caption());
    EXPECT_EQ(back.grdData()->MaxRows(), 2);
    EXPECT_EQ(back.grdData()->Text(8, 2), "31.25");
    EXPECT_EQ(back.grdData()->Text(1, 2), "31");
    EXPECT_EQ(back.cmbGIN[1]->currentText(), "Fork length (FL)");
    // Filling the window from the file must not count as an edit.
    EXPECT_TRUE(back.IsSaved());

    // Enter moves along the header boxes, through both lists, into the grid.
    back.show();
    QWidget* chain[] = {back.txtGIN[0], back.txtGIN[1], back.cmbGIN[0], back.cmbGIN[1], back.grdData()};
    // The grid is only the last destination, so four key presses cover the five widgets.
    for (int i = 0; i < 4; ++i) {
        pressKey(chain[i], Qt::Key_Return);
        EXPECT_EQ(back.focusWidget(), chain[i + 1]) << i;
    }
    back.hide();

    // A new window saved with no data keeps the header alone and no rows.
    frmGIN& empty = newEditor<frmGIN>("GIN", "empty");
    typeInto(empty.txtGIN[0], "Lutjanus");
    ASSERT_TRUE(empty.SaveFile());
    // The single empty row of a new window is trimmed like any trailing one, which leaves the grid
    // with no rows at all.
    EXPECT_EQ(empty.grdData()->MaxRows(), 0);
    EXPECT_EQ(rows(empty.Caption(), "SELECT COUNT(*) FROM \"GIN\"")[0][0].toInt(), 1);
    EXPECT_EQ(rows(empty.Caption(), "SELECT COUNT(*) FROM \"GIN_Measures\"")[0][0].toInt(), 0);
}

TEST_F(OtherEditorTest, GrowthIncrementChecksStopTheSaveWithTheirMessages)
{
    // Tagged on 1 January 2000 at length 10 and recaptured on 1 June at 12, this row passes every
    // check. Each case changes only the cells it is about.
    const QStringList good = {"1", "1", "2000", "10", "1", "6", "2000", "12"};
    // Copies the good row and replaces one or two cells. Columns count from 1, and a col2 of 0
    // means there is no second change.
    auto row = [&good](int col, const QString& text, int col2 = 0, const QString& text2 = QString()) {
        QStringList r = good;
        r[col - 1] = text;
        if (col2 > 0)
            r[col2 - 1] = text2;
        return r;
    };
    struct Case {
        const char* name;
        std::vector<QStringList> rows;
        QStringList messages;
        bool saves;
    };
    const QString rec = "The date of recapture cannot be less than or equal to date of tagging. Please correct row ";
    const QString shrink = "WARNING! Growth is either stunted or virtual shrinkage occurred for observation no. ";
    // Trailing empty rows bring no message, but an empty row between filled ones is reported once,
    // at its first cell. Recapture must be at least a day after tagging: 1 January for both is
    // refused, 2 January passes. An unchanged length (10 and 10) already earns the warning, as
    // does a smaller one (9). Warnings don't end the checks, so rows 1 and 3 warn before row 4,
    // recaptured in 1999, stops the save.
    const Case cases[] = {
        {"empty cells in two rows",
         {good, row(8, ""), row(1, ""), {}, {}},
         {"The cell in row 2, column 8 ('Length') is empty. Please correct the input.",
          "The cell in row 3, column 1 ('Day') is empty. Please correct the input."},
         false},
        {"an empty row between filled rows",
         {good, {}, good},
         {"The cell in row 2, column 1 ('Day') is empty. Please correct the input."},
         false},
        {"31 February", {row(1, "31", 2, "2")},
         {"Invalid date input for date on row 1. Please check before saving."}, false},
        {"recapture on the tagging day", {row(6, "1")}, {rec + "1 before saving."}, false},
        {"recapture one day later", {row(5, "2", 6, "1")}, {}, true},
        {"warnings then a date error",
         {row(8, "10"), good, row(8, "9"), row(7, "1999")},
         {shrink + "1", shrink + "3", rec + "4 before saving."},
         false},
        {"a warning only", {row(8, "10")}, {shrink + "1"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedScriptedResponder responder;
        frmGIN& w = newEditor<frmGIN>("GIN");
        typeInto(w.txtGIN[0], "Lutjanus");
        for (std::size_t r = 0; r < c.rows.size(); ++r)
            typeRow(w, static_cast<int>(r) + 1, c.rows[r]);
        const QByteArray before = bytes(w.Caption());
        EXPECT_EQ(w.SaveFile(), c.saves);
        EXPECT_EQ(messageTexts(*responder), c.messages);
        // The file must change exactly when the save succeeds; a refused save may not leave a
        // partial write behind.
        EXPECT_EQ(bytes(w.Caption()) != before, c.saves);
        EXPECT_EQ(w.IsSaved(), c.saves);
        // Gone before the next case: a window left open on the file with
        // unsaved changes would be asked when the next one saves.
        delete editors_.back().data();
    }
    // The required field comes first: no other message, no trimming.
    ScopedScriptedResponder responder;
    frmGIN& w = newEditor<frmGIN>("GIN");
    typeRow(w, 1, row(8, ""));
    typeRow(w, 3, {});
    EXPECT_FALSE(w.SaveFile());
    EXPECT_EQ(messageTexts(*responder), QStringList{"The field " + kSpeciesTip +
                                                    " is required. Please fill appropriate values."});
    // Row 1 has an empty length and rows 2 and 3 are empty. Three rows remaining and a single
    // message show that neither the trimming nor the cell check was reached.
    EXPECT_EQ(w.grdData()->MaxRows(), 3);
}

TEST_F(OtherEditorTest, GrowthIncrementReportPutsTheRemarksBelowTheLastObservation)
{
    ScopedScriptedResponder responder;
    frmGIN& w = newEditor<frmGIN>("GIN");
    // The single empty row of a new window is no part of the report: the
    // header and the remarks only.
    ScopedScriptedFileDialog dialog;
    dialog->queuePath(path("none.tab"));
    w.Export();
    EXPECT_TRUE(QFile::exists(path("none.tab")));
    // Twelve rows down to the titles plus the remarks. No blank row comes between, unlike in the
    // age-table reports.
    EXPECT_EQ(w.grdOutput()->MaxRows(), 13);
    EXPECT_EQ(w.grdOutput()->Text(2, 13), "");
    EXPECT_TRUE(responder->messages().empty());

    typeInto(w.txtGIN[0], "Lutjanus");
    w.rtxtGIN->setPlainText("Tagged off Samar");
    typeRow(w, 1, {"15", "3", "1998", "12.5", "16", "3", "1998", "13"});
    typeRow(w, 2, {"1", "1", "1999", "20", "1", "6", "2001", "31.25"});
    ASSERT_TRUE(w.GenerateOutput());
    const SpreadGrid& out = *w.grdOutput();
    EXPECT_EQ(out.MaxCols(), 10);
    // Two observations move the remarks to row 12 + 2 + 1 = 15.
    EXPECT_EQ(out.MaxRows(), 15);
    EXPECT_EQ(out.Text(1, 2), "Growth Increment Data");
    EXPECT_EQ(out.Text(1, 7), "Unit of measurement:");
    EXPECT_EQ(out.Text(2, 8), "Total length (TL)");
    // The group titles stand one row above the column titles, over report columns 3 to 6 and 7 to
    // 10.
    EXPECT_EQ(out.Text(4, 11), "Tagging");
    EXPECT_EQ(out.Text(8, 11), "Recaptured");
    EXPECT_EQ(out.Text(2, 12), "Obs.");
    EXPECT_EQ(out.Text(10, 12), "Length");
    // The report puts a label column and the observation number first, so the grid's column 8
    // becomes column 10, and observation 2 is in row 14.
    EXPECT_EQ(out.Text(10, 14), "31.25");
    EXPECT_EQ(out.Text(1, 15), "Remarks: Tagged off Samar");

    dialog->queuePath(path("gin.tab"));
    w.Export();
    QFile tab(path("gin.tab"));
    ASSERT_TRUE(tab.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(tab.readAll()).split("\r\n");
    ASSERT_GE(lines.size(), 15);
    // Days, months and years are written as whole numbers and lengths with two decimals, so 12.5
    // becomes 12.50.
    EXPECT_EQ(lines[12], "\t1\t15\t3\t1998\t12.50\t16\t3\t1998\t13.00");
    EXPECT_EQ(w.WindowTypeCode(), "GIN");
}

TEST_F(OtherEditorTest, AGrowthIncrementFileDatedOnADayTheCalendarLacksOpensForRepairNamingTheRecord)
{
    const QString file = CopyTemplateTo("GIN", dir_.path(), "dated");
    {
        // The records go in through SQL because the editor refuses to save such a date. The block
        // closes the database before the file is read.
        Database db(file);
        db.execute("INSERT INTO \"GIN\" VALUES ('Sp', 'Id', 'cm', 'TL', '')");
        // The second record is recaptured on 31 February 2002; the first is valid, so the message
        // has to name record 2.
        for (const QVariantList& r : std::vector<QVariantList>{{1, 1, 1999, 10, 1, 6, 2002, 15},
                                                               {1, 1, 1999, 11, 31, 2, 2002, 16}})
            db.execute("INSERT INTO \"GIN_Measures\" VALUES (?, ?, ?, ?, ?, ?, ?, ?)", r);
    }
    ScopedScriptedResponder responder;
    ReadAndCommitGIN(file);
    EXPECT_TRUE(ReadError);
    // Drops what the failed read reported, so that the count below covers only the editor's own
    // message.
    responder->clear();
    frmGIN& w = openEditor<frmGIN>(file);
    ASSERT_EQ(responder->messages().size(), 1u);
    EXPECT_TRUE(responder->lastText().startsWith("Record 2 holds a date the calendar lacks"))
        << responder->lastText().toStdString();
    // The impossible day is shown as stored, so the user can see which cell to correct.
    EXPECT_EQ(w.grdData()->Text(5, 2), "31");

    // With 28 the recapture date exists and is later than the tagging in 1999, and the length grew
    // from 11 to 16, so no check stands in the way of the save.
    ASSERT_TRUE(typeCell(w, 5, 2, "28"));
    responder->clear();
    ASSERT_TRUE(w.SaveFile()) << responder->lastText().toStdString();
    ReadAndCommitGIN(file);
    EXPECT_FALSE(ReadError) << responder->lastText().toStdString();
}
