// The probabilities-of-capture and value-by-size editors: the midlength
// series typed and re-spaced as a user does it, what reaches the file and
// what the selection analyses read back, and their reports.
#include "OtherEditorFixture.h"

#include "common/NumericInput.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "datafiles/DataReaders.h"
#include "datafiles/PRBWriter.h"
#include "datafiles/SharedData.h"
#include "editors/other/frmPRB.h"
#include "editors/other/frmVAL.h"
#include "storage/Database.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPrinter>
#include <QTest>
#include <QTextEdit>

#include <optional>

namespace {
// The midlengths of rows 1 .. grid rows, empty cells as none.
std::vector<std::optional<double>> mids(MidlengthSeriesEditor& w)
{
    std::vector<std::optional<double>> out;
    for (int r = 1; r <= w.grdData()->MaxRows(); ++r) {
        const QString t = w.grdData()->Text(1, r);
        out.push_back(t.isEmpty() ? std::nullopt : std::optional<double>(t.toDouble()));
    }
    return out;
}
using Mids = std::vector<std::optional<double>>;
constexpr std::nullopt_t none = std::nullopt;

bool yellow(const SpreadGrid& g, int col, int row)
{
    const CellFormat f = g.model()->Format(col, row);
    return f.hasBackColor && QColor::fromRgba(f.backColor) == QColor(255, 255, 0);
}

// Types text into the active cell as a user does: the first key opens the
// cell's editor, the rest go into it, Enter ends it.
void typeActive(SpreadGrid& grid, const QString& text)
{
    QTest::keyClicks(&grid, text.left(1));
    QWidget* editor = nullptr;
    for (QWidget* child : grid.viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisible())
            editor = child;
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, text.mid(1));
    QTest::keyClick(editor, Qt::Key_Return);
}
} // namespace

struct SeriesCase {
    const char* name;
    const char* type;
    QStringList start;        // midlengths typed into rows 1 .. (empty: left empty)
    int changeRow;            // 0: none; else the row whose midlength is then typed
    QString changeTo;
    int enterRow;             // 0: none; else the active cell enters column 1 of this row
    bool advance;             // then the user moves on past the last cell
    Mids expected;
    int activeCol, activeRow; // where the active cell ends
};

TEST_F(OtherEditorTest, TheMidlengthSeriesFollowsTheFirstTwoRowsAndWritesNothingUnasked)
{
    const SeriesCase cases[] = {
        {"10 and 12 give 14, then 16", "PRB", {"10", "12"}, 0, {}, 0, true, {10, 12, 14}, 2, 3},
        {"the same in a value file", "VAL", {"10", "12"}, 0, {}, 0, true, {10, 12, 14}, 2, 3},
        {"row 2 changed to 12.5 re-spaces rows 3 to 5", "PRB", {"10", "12", "", "", ""}, 2, "12.5", 0, false,
         {10, 12.5, 15, 17.5, 20}, 1, 2},
        {"row 1 changed to 11 re-spaces rows 3 and 4", "VAL", {"10", "12", "", ""}, 1, "11", 0, false,
         {11, 12, 13, 14}, 1, 1},
        {"empty rows 1 and 2 are filled with 1", "PRB", {"", ""}, 0, {}, 0, true, {1, 1, 1}, 2, 3},
        {"a value file never fills rows 1 and 2", "VAL", {"", ""}, 0, {}, 0, true, {none, none, none}, 2, 3},
        {"nothing is filled from an empty row above", "PRB", {"10", "12", "", ""}, 0, {}, 4, false,
         {10, 12, none, none}, 2, 4},
        {"a cleared row 1 re-spaces nothing", "VAL", {"10", "12", "14", "16"}, 1, "", 0, false,
         {none, 12, 14, 16}, 1, 1},
        {"a step below the minimum writes nothing", "PRB", {"10", "5"}, 0, {}, 0, true, {10, 5, none}, 2, 3},
        {"zero is a value midlength, below it nothing", "VAL", {"10", "5", "", ""}, 2, "5", 0, false,
         {10, 5, 0, none}, 1, 2},
        {"past the maximum nothing is written", "PRB", {"99999990", "99999999"}, 0, {}, 0, true,
         {99999990, 99999999, none}, 2, 3},
        {"a filled midlength is kept when entered", "PRB", {"10", "12", "14", "30"}, 0, {}, 4, false,
         {10, 12, 14, 30}, 2, 4},
        // Classes finer than the column's two decimals are written with the
        // decimals that keep them.
        {"classes of 0.001 m: 0.011 and 0.012 give 0.013", "PRB", {"0.011", "0.012"}, 0, {}, 0, true,
         {0.011, 0.012, 0.013}, 2, 3},
        {"row 2 changed to 0.0125 re-spaces rows 3 and 4", "VAL", {"0.011", "0.012", "", ""}, 2, "0.0125", 0, false,
         {0.011, 0.0125, 0.014, 0.0155}, 1, 2},
    };
    for (const SeriesCase& c : cases) {
        SCOPED_TRACE(c.name);
        MidlengthSeriesEditor& w = QString(c.type) == "PRB"
                                       ? static_cast<MidlengthSeriesEditor&>(newEditor<frmPRB>(c.type))
                                       : static_cast<MidlengthSeriesEditor&>(newEditor<frmVAL>(c.type));
        SpreadGrid& g = *w.grdData();
        // The rows given, their cells written as a stored file shows them.
        g.SetMaxRows(std::max<int>(1, static_cast<int>(c.start.size())));
        for (int r = 1; r <= c.start.size(); ++r)
            g.model()->SetText(1, r, c.start[r - 1]);
        w.show();
        if (c.changeRow > 0) {
            g.SetActiveCell(1, c.changeRow);
            if (c.changeTo.isEmpty()) {
                g.setFocus();
                QTest::keyClick(&g, Qt::Key_Delete);
            } else {
                typeActive(g, c.changeTo);
            }
        }
        if (c.enterRow > 0) {
            g.SetActiveCell(2, 1);
            g.SetActiveCell(1, c.enterRow);
        }
        if (c.advance) {
            g.SetActiveCell(2, g.MaxRows());
            g.setFocus();
            QTest::keyClick(&g, Qt::Key_Tab);
        }
        EXPECT_EQ(mids(w), c.expected);
        EXPECT_EQ(g.ActiveCol(), c.activeCol);
        EXPECT_EQ(g.ActiveRow(), c.activeRow);
        // A row added by moving on shows its midlength on yellow; rows 1 and 2 stay white.
        if (c.advance) {
            EXPECT_TRUE(yellow(g, 1, g.MaxRows()));
            EXPECT_FALSE(yellow(g, 2, g.MaxRows()));
        }
        EXPECT_FALSE(yellow(g, 1, 1));
        EXPECT_FALSE(yellow(g, 1, 2));
        // The editor's own writes leave the saved flag alone.
        EXPECT_EQ(w.IsSaved(), c.changeRow == 0);
    }
}

TEST_F(OtherEditorTest, AProbabilitiesFileIsTypedSavedReopenedAndReadBySelection)
{
    ScopedScriptedResponder responder;
    frmPRB& w = newEditor<frmPRB>("PRB");
    SpreadGrid& g = *w.grdData();
    EXPECT_EQ(g.Text(0, 0), "Obs");
    EXPECT_EQ(g.Text(1, 0), "Midlength");
    EXPECT_EQ(g.Text(2, 0), "Probability");
    EXPECT_EQ(w.fraPRB[1]->title(), "Frequencies");
    // The cells' limits bind typing.
    EXPECT_FALSE(typeCell(w, 2, 1, "1.5"));
    EXPECT_FALSE(typeCell(w, 1, 1, "0"));
    EXPECT_TRUE(typeCell(w, 2, 1, "1"));
    g.model()->SetText(2, 1, QString());

    // Header by Enter chain, then the grid: Enter in the probability moves to
    // the next row's midlength, moving on adds the series rows.
    w.show();
    w.activateWindow();
    w.txtPRB[0]->setFocus();
    QTest::keyClicks(w.txtPRB[0], "Upeneus");
    QTest::keyClick(w.txtPRB[0], Qt::Key_Return);
    EXPECT_EQ(w.focusWidget(), w.txtPRB[1]);
    QTest::keyClicks(w.txtPRB[1], "Trawl 1998");
    QTest::keyClick(w.txtPRB[1], Qt::Key_Return);
    EXPECT_EQ(w.focusWidget(), w.cmbPRB[0]);
    QTest::keyClick(w.cmbPRB[0], Qt::Key_Return);
    EXPECT_EQ(w.focusWidget(), &g);
    g.SetActiveCell(1, 1);
    typeActive(g, "10"); // Enter in a midlength stays in the row
    EXPECT_EQ(g.ActiveRow(), 1);
    g.SetActiveCell(2, 1);
    typeActive(g, "0.1"); // Enter in a probability moves to the next row's midlength
    EXPECT_EQ(g.ActiveCol(), 1);
    EXPECT_EQ(g.ActiveRow(), 2);
    typeActive(g, "12");
    g.SetActiveCell(2, 2);
    typeActive(g, "0.3"); // past the last cell: row 3 at 14, the probability active
    EXPECT_EQ(g.MaxRows(), 3);
    EXPECT_EQ(g.ActiveCol(), 2);
    EXPECT_EQ(g.ActiveRow(), 3);
    QTest::keyClick(&g, Qt::Key_Return); // row 3 left without probability
    typeActive(g, "0.8");
    typeActive(g, "1"); // Enter adds row 6, its midlength given by the series
    ASSERT_EQ(g.MaxRows(), 6);
    EXPECT_EQ(mids(w), (Mids{10, 12, 14, 16, 18, 20}));
    g.SetActiveCell(2, 1);
    g.model()->SetText(1, 1, QString());
    w.rtxtPRB->setPlainText("From the 1998 survey");
    EXPECT_FALSE(w.IsSaved());

    // The report: rows 13, 14, 16 and 17 with grid numbers, 15 and 18 blank, remarks on 20.
    ASSERT_TRUE(w.GenerateOutput());
    const SpreadGrid& out = *w.grdOutput();
    EXPECT_EQ(out.MaxRows(), 20);
    EXPECT_EQ(out.Text(1, 1), "Tanvo II: Orv-Tessik Stock Assessment Tools");
    EXPECT_EQ(out.Text(1, 2), "Probabilities of Capture Data");
    EXPECT_EQ(out.Text(1, 7), "Unit of length measurement:");
    EXPECT_EQ(out.Text(4, 12), "Probability");
    const int obs[] = {1, 2, 0, 4, 5, 0};
    for (int r = 1; r <= 6; ++r)
        EXPECT_EQ(out.Text(2, 12 + r), obs[r - 1] ? QString::number(obs[r - 1]) : QString()) << r;
    EXPECT_EQ(out.Text(3, 13), QString()); // the empty midlength stays blank
    EXPECT_EQ(out.Text(1, 20), "Remarks: From the 1998 survey");

    // A probability without its midlength, then a midlength inside the
    // classes without its probability, stop the save; the row the series ran
    // on to after the last probability is left out.
    const QByteArray before = bytes(w.Caption());
    for (const auto& [col, row, fill, title] :
         {std::tuple{1, 1, "10", "'Midlength'"}, std::tuple{2, 3, "0.5", "'Probability'"}}) {
        responder->clear();
        EXPECT_FALSE(w.SaveFile());
        EXPECT_EQ(responder->lastText(), QStringLiteral("The cell in row %1, column %2 is empty. Please correct the input.")
                                             .arg(row)
                                             .arg(QLatin1String(title)));
        EXPECT_EQ(bytes(w.Caption()), before);
        EXPECT_FALSE(w.IsSaved());
        ASSERT_TRUE(typeCell(w, col, row, fill));
    }
    responder->clear();
    ASSERT_TRUE(w.SaveFile());
    EXPECT_TRUE(responder->messages().empty()) << responder->lastText().toStdString();
    EXPECT_TRUE(w.IsSaved());
    EXPECT_EQ(rows(w.Caption(), "SELECT * FROM \"PRB\"")[0],
              (QVariantList{"Upeneus", "Trawl 1998", "cm", "From the 1998 survey"}));
    const auto measures = rows(w.Caption(), "SELECT \"Length\", \"Probability\" FROM \"PRB_Measures\" ORDER BY rowid");
    ASSERT_EQ(measures.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(measures[static_cast<std::size_t>(i)][0].toDouble(), 10.0 + 2 * i) << i;
    EXPECT_FLOAT_EQ(measures[2][1].toFloat(), 0.5F);
    EXPECT_FLOAT_EQ(measures[3][1].toFloat(), 0.8F);
    EXPECT_EQ(measures[4][1].toDouble(), 1.0);

    // Reopened exactly as saved, series rows yellow.
    frmPRB& back = openEditor<frmPRB>(w.Caption());
    EXPECT_EQ(back.grdData()->MaxRows(), 5);
    EXPECT_EQ(mids(back), (Mids{10, 12, 14, 16, 18}));
    EXPECT_EQ(back.grdData()->Text(2, 4), "0.8");
    EXPECT_TRUE(yellow(*back.grdData(), 1, 3));
    EXPECT_TRUE(back.IsSaved());

    // The selection analyses read evenly spaced classes.
    ReadPRB(w.Caption());
    ASSERT_FALSE(ReadError);
    EXPECT_EQ(ActiveDataHeader.NumClasses, 5);
    EXPECT_DOUBLE_EQ(ActiveDataHeader.SmallestML, 10.0);
    EXPECT_DOUBLE_EQ(ActiveDataHeader.ClassInterval, 2.0);
    EXPECT_DOUBLE_EQ(ActiveDataHeader.LargestML, 18.0);
    EXPECT_FLOAT_EQ(PRBTable(2, 4), 0.8F);
}

TEST_F(OtherEditorTest, AGillnetCurveAboveOneAndFortyClassesOpenAndSaveUnchanged)
{
    ScopedScriptedResponder responder;
    PRBFileContents contents{"Sardinella", "Gillnet", "mm", "", {}};
    for (int i = 0; i < 40; ++i)
        contents.records.push_back({50.0 + 5 * i, i == 10 ? 1.25F : 0.5F});
    ASSERT_TRUE(WritePRBFile(path("gillnet.prb"), contents, ComputedFrom::NoFile()));
    frmPRB& w = openEditor<frmPRB>(path("gillnet.prb"));
    const SpreadGrid& g = *w.grdData();
    ASSERT_EQ(g.MaxRows(), 40);
    EXPECT_EQ(g.Text(2, 11), "1.25");
    EXPECT_EQ(w.cmbPRB[0]->currentText(), "mm");
    for (int r = 1; r <= 40; ++r)
        EXPECT_EQ(yellow(g, 1, r), r >= 3) << r;
    ASSERT_TRUE(w.GenerateOutput());
    EXPECT_EQ(w.grdOutput()->Text(4, 23).toDouble(), 1.25);
    ASSERT_TRUE(w.SaveFile());
    EXPECT_EQ(rows(w.Caption(), "SELECT \"Probability\" FROM \"PRB_Measures\" ORDER BY rowid")[10][0].toDouble(), 1.25);
    EXPECT_TRUE(responder->messages().empty()) << responder->lastText().toStdString();
}

// A file of classes of 0.001 (lengths kept in metres): the grid and the
// report show each midlength with the digits that tell it from its
// neighbours, those of the same classes in millimetres (11.00 mm as
// 0.01100), and a save writes the midlengths as stored.
TEST_F(OtherEditorTest, ClassesFinerThanAHundredthAreShownApart)
{
    ScopedScriptedResponder responder;
    PRBFileContents contents{"Sardinella", "Trawl", "m", "", {}};
    for (int i = 0; i < 12; ++i)
        contents.records.push_back({0.011 + 0.001 * i, 0.08F * static_cast<float>(i)});
    ASSERT_TRUE(WritePRBFile(path("metres.prb"), contents, ComputedFrom::NoFile()));
    frmPRB& w = openEditor<frmPRB>(path("metres.prb"));
    const SpreadGrid& g = *w.grdData();
    ASSERT_EQ(g.MaxRows(), 12);
    ASSERT_TRUE(w.GenerateOutput());
    for (int r = 1; r <= 12; ++r) {
        const QString shown = FormatNumber(contents.records[static_cast<std::size_t>(r - 1)].Length, "0.00000");
        EXPECT_EQ(g.model()->DisplayText(1, r), shown) << r;
        EXPECT_EQ(w.grdOutput()->model()->DisplayText(3, 12 + r), shown) << r;
    }
    TypeInto(w.txtPRB[1], QStringLiteral("Trawl, again"));
    ASSERT_TRUE(w.SaveFile()) << responder->lastText().toStdString();
    const auto stored = rows(w.Caption(), "SELECT \"Length\" FROM \"PRB_Measures\" ORDER BY rowid");
    ASSERT_EQ(stored.size(), 12u);
    for (std::size_t k = 0; k < 12; ++k)
        EXPECT_EQ(stored[k][0].toDouble(), contents.records[k].Length) << k + 1;
    EXPECT_TRUE(responder->messages().empty()) << responder->lastText().toStdString();
}

TEST_F(OtherEditorTest, AValueFileNeedsCurrencyAndSpeciesAndReportsEveryRow)
{
    ScopedScriptedResponder responder;
    frmVAL& w = newEditor<frmVAL>("VAL");
    EXPECT_EQ(w.fraVAL[1]->title(), "Values");
    EXPECT_EQ(w.grdData()->Text(2, 0), "Value");
    EXPECT_TRUE(typeCell(w, 1, 1, "0")); // zero is a midlength and a value here
    EXPECT_FALSE(typeCell(w, 2, 1, "100000000"));
    const QByteArray before = bytes(w.Caption());
    typeInto(w.txtVAL[1], "Market 2001");
    EXPECT_FALSE(w.SaveFile());
    EXPECT_EQ(responder->lastText(), "The fields Currency and Species name are required. Please fill appropriate values.");
    typeInto(w.txtVAL[0], "Lutjanus");
    EXPECT_FALSE(w.SaveFile());
    EXPECT_EQ(responder->lastText(), "The field Currency is required. Please fill appropriate values.");
    EXPECT_EQ(bytes(w.Caption()), before);
    typeInto(w.txtVAL[2], "PHP");
    typeInto(w.txtVAL[1], "");

    typeRow(w, 1, {"10", "100"});
    typeRow(w, 2, {"12", ""});
    typeRow(w, 3, {"", "140"});
    typeRow(w, 4, {"", "160"});
    EXPECT_EQ(mids(w), (Mids{10, 12, 14, 16}));

    // Every row is reported; the empty value of row 2 shows blank.
    w.rtxtVAL->setPlainText("Landing prices");
    ASSERT_TRUE(w.GenerateOutput());
    const SpreadGrid& out = *w.grdOutput();
    EXPECT_EQ(out.MaxRows(), 18);
    EXPECT_EQ(out.Text(1, 2), "Value Array");
    EXPECT_EQ(out.Text(1, 8), "Currency:");
    EXPECT_EQ(out.Text(2, 8), "PHP");
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(out.Text(2, 12 + r), QString::number(r));
    EXPECT_EQ(out.Text(3, 14).toDouble(), 12.0);
    EXPECT_EQ(out.Text(4, 14), QString());
    EXPECT_EQ(out.Text(1, 18), "Remarks: Landing prices");

    // The class of row 2 has no value: the save names it and writes nothing.
    responder->clear();
    const QByteArray unsaved = bytes(w.Caption());
    EXPECT_FALSE(w.SaveFile());
    EXPECT_EQ(responder->lastText(), "The cell in row 2, column 'Value' is empty. Please correct the input.");
    EXPECT_EQ(bytes(w.Caption()), unsaved);
    ASSERT_TRUE(typeCell(w, 2, 2, "120"));
    responder->clear();
    ASSERT_TRUE(w.SaveFile());
    EXPECT_TRUE(responder->messages().empty()) << responder->lastText().toStdString();
    const auto measures = rows(w.Caption(), "SELECT \"Length\", \"Value\" FROM \"VAL_Measures\" ORDER BY rowid");
    ASSERT_EQ(measures.size(), 4u);
    EXPECT_EQ(measures[1], (QVariantList{12.0, 120.0}));
    EXPECT_EQ(measures[2], (QVariantList{14.0, 140.0}));
    EXPECT_EQ(rows(w.Caption(), "SELECT * FROM \"VAL\"")[0], (QVariantList{"Lutjanus", "", "cm", "PHP", "Landing prices"}));

    frmVAL& back = openEditor<frmVAL>(w.Caption());
    EXPECT_EQ(mids(back), (Mids{10, 12, 14, 16}));
    EXPECT_EQ(back.txtVAL[2]->text(), "PHP");
    EXPECT_TRUE(yellow(*back.grdData(), 1, 3));
}

TEST_F(OtherEditorTest, NumbersBeyondSinglePrecisionAreRefusedAsTheReaderRefusesThem)
{
    struct Case {
        const char* type;
        const char* rows;  // VALUES of the measures table
        const char* fault; // what the editor names, as the reader of the analyses (PRB) names it
    };
    const Case cases[] = {
        {"PRB", "(10, 0.5), (12, 1e999)", "in record 2 the field Probability holds infinity"},
        {"PRB", "(10, 0.5), (-1e999, 1)", "in record 2 the field Length holds -infinity"},
        {"PRB", "(10, 0.5), (12, 1e308)", "in record 2 the field Probability holds 1e+308"},
        {"VAL", "(10, 2.5), (12, 1e999)", "in record 2 the field Value holds infinity"},
        {"VAL", "(1e308, 2.5)", "in record 1 the field Length holds 1e+308"},
        {"VAL", "(10, -1e39)", "in record 1 the field Value holds -1e+39"},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.rows);
        const QString file = CopyTemplateTo(c.type, dir_.path(), QStringLiteral("huge%1").arg(++k));
        {
            Database db(file);
            if (QString(c.type) == "PRB")
                db.execute("INSERT INTO \"PRB\" VALUES ('Sp', '', 'cm', '')");
            else
                db.execute("INSERT INTO \"VAL\" VALUES ('Sp', '', 'cm', 'USD', '')");
            db.execute(QStringLiteral("INSERT INTO \"%1_Measures\" VALUES %2").arg(c.type, c.rows));
        }
        const QByteArray before = FileBytes(file);
        const QString refusal = "The file " + file + " cannot be read: " + c.fault +
                                ", outside the range -3.402823e+38 to 3.402823e+38.";
        {
            ScopedScriptedResponder responder;
            if (QString(c.type) == "PRB")
                openEditor<frmPRB>(file, false);
            else
                openEditor<frmVAL>(file, false);
            ExpectDamagedFileMessage(*responder, refusal);
        }
        if (QString(c.type) == "PRB") {
            ScopedScriptedResponder responder;
            ReadPRB(file); // the reader of the analyses names the record, the field and the range alike
            EXPECT_TRUE(ReadError);
            ASSERT_EQ(responder->messages().size(), 1u);
            EXPECT_EQ(responder->lastText(), refusal);
        }
        EXPECT_EQ(FileBytes(file), before);
    }
    // The largest single-precision numbers still open.
    const QString file = CopyTemplateTo("PRB", dir_.path(), QStringLiteral("largest"));
    {
        Database db(file);
        db.execute("INSERT INTO \"PRB\" VALUES ('Sp', '', 'cm', '')");
        db.execute("INSERT INTO \"PRB_Measures\" VALUES (10, 0.5), (12, 3.4e38)");
    }
    ScopedScriptedResponder responder;
    frmPRB& w = openEditor<frmPRB>(file);
    EXPECT_TRUE(responder->messages().empty());
    EXPECT_EQ(w.grdData()->MaxRows(), 2);
}
