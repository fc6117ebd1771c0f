// The ungrouped length-frequency editor: what a new window holds, what a
// save writes, what an open reads, what marks the window unsaved and what
// closing it does, rows, Save As and the report.
#include "SampleEditorFixture.h"

#include "common/SpreadGrid.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "core/ProgramFolder.h"
#include "datafiles/DataReaders.h"
#include "storage/Database.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextEdit>

#include <functional>

namespace {
// 10 July 2000 as days since 30 December 1899.
constexpr double kDefaultDateSerial = 36717;

// Setting the index from code does not emit activated, which Qt keeps for a choice by the user, so
// it is emitted by hand. The index is set first so that a handler reading the list finds the new
// item.
void pickItem(QComboBox* list, int index)
{
    list->setCurrentIndex(index);
    emit list->activated(index);
}
} // namespace

// newEditor points the window at a fresh template copy but does not call OpenFile, so these are
// the values the window starts with. The column title stays "<measurement>" until a unit is picked
// or a file is opened.
TEST_F(SampleEditorTest, ANewUngroupedWindowSavesItsDefaultsOnlyWithASpeciesName)
{
    ScopedScriptedResponder responder;
    frmULF& w = newEditor<frmULF>();
    SpreadGrid& g = *w.grdData();
    EXPECT_EQ(g.MaxCols(), 1);
    EXPECT_EQ(g.MaxRows(), 2);
    EXPECT_EQ(g.Text(0, 0), "Obs");
    EXPECT_EQ(g.Text(1, 0), "<measurement>");
    EXPECT_EQ(w.cmbULF[0]->currentText(), "cm");
    EXPECT_EQ(w.cmbULF[1]->currentText(), "Total length (TL)");
    EXPECT_EQ(w.cmbULF[1]->count(), 6);
    EXPECT_EQ(w.dtULF->date(), QDate(2000, 7, 10));
    EXPECT_EQ(w.WindowTypeCode(), "ULF");
    EXPECT_TRUE(w.IsSaved());

    // Without a species name nothing is written.
    const QByteArray original = bytes(w.Caption());
    // The required field is checked before anything is written: the save returns false with one
    // message, and the file stays the same byte for byte.
    EXPECT_FALSE(w.SaveFile());
    ASSERT_EQ(responder->messages().size(), 1u);
    EXPECT_EQ(responder->lastText(), "The field Species name is required. Please fill appropriate values.");
    EXPECT_EQ(bytes(w.Caption()), original);

    // With one, the header is written and, the grid being empty, no measures.
    typeInto(w.txtULF[0], "Sardinella");
    EXPECT_FALSE(w.IsSaved());
    ASSERT_TRUE(w.SaveFile());
    EXPECT_TRUE(w.IsSaved());
    // Still the one message from the refused save, so the successful one reported nothing.
    EXPECT_EQ(responder->messages().size(), 1u);
    const auto header = rows(w.Caption(), "SELECT * FROM \"Ungrouped_LF\"");
    ASSERT_EQ(header.size(), 1u);
    // SELECT * ties this list to the column order of the table: species, other identifier, date
    // serial, unit, type, remarks. The date is stored as a number, not as text.
    EXPECT_EQ(header[0], (QVariantList{"Sardinella", "", kDefaultDateSerial, "cm", "Total length (TL)", ""}));
    EXPECT_EQ(rows(w.Caption(), "SELECT COUNT(*) FROM \"ULF_Measures\"")[0][0].toInt(), 0);

    // Reopened without measures: the two empty rows of a new window, titled by the unit.
    frmULF& again = openEditor<frmULF>(w.Caption());
    EXPECT_EQ(again.grdData()->MaxRows(), 2);
    EXPECT_EQ(again.grdData()->DataRowCnt(), 0);
    EXPECT_EQ(again.grdData()->Text(1, 0), "Length (cm)");
    EXPECT_EQ(again.dtULF->date(), QDate(2000, 7, 10));
}

// Round trip of a fully filled window: every header field gets a value other than its default, so
// a field that was not saved or not read back would show up as the default after reopening.
TEST_F(SampleEditorTest, MeasuresAreStoredInGridOrderAndReopenWithTheHeader)
{
    ScopedScriptedResponder responder;
    frmULF& w = newEditor<frmULF>();
    typeInto(w.txtULF[0], "Leiognathus");
    typeInto(w.txtULF[1], "Station 4");
    // Picking a unit also retitles the grid column, here from "<measurement>" to "Length (mm)".
    // The type list has no part in the title.
    pickItem(w.cmbULF[0], 1);
    pickItem(w.cmbULF[1], 2);
    EXPECT_EQ(w.grdData()->Text(1, 0), "Length (mm)");
    w.dtULF->setDate(QDate(1999, 3, 5));
    w.rtxtULF->setPlainText("Trawl survey");
    // Ten rows; the empty ones between measurements and after the last are not stored.
    typeRows(*w.grdData(), {{"12.5"}, {""}, {"7.25"}, {"13"}, {""}, {"9"}, {""}, {""}, {""}, {""}});
    // typeRows grew the grid from 2 to 10 rows; an empty text only leaves its cell alone, so six
    // of the ten rows stay empty.
    EXPECT_EQ(w.grdData()->MaxRows(), 10);
    ASSERT_TRUE(w.SaveFile());
    EXPECT_TRUE(responder->messages().empty()) << responder->lastText().toStdString();

    // The table has no column for the position, so the order of the measures is the order of
    // insertion, read here through rowid. The values are deliberately unsorted: 12.5, 7.25, 13, 9.
    const auto measures = rows(w.Caption(), "SELECT \"Measure\" FROM \"ULF_Measures\" ORDER BY rowid");
    ASSERT_EQ(measures.size(), 4u);
    const double expected[4] = {12.5, 7.25, 13, 9};
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(measures[static_cast<std::size_t>(i)][0].toDouble(), expected[i]);
    // 5 March 1999 lies 493 days before 10 July 2000 (366 to 5 March 2000, then 127), and 36717 -
    // 493 = 36224.
    EXPECT_EQ(rows(w.Caption(), "SELECT * FROM \"Ungrouped_LF\"")[0],
              (QVariantList{"Leiognathus", "Station 4", 36224.0, "mm", "Fork length (FL)", "Trawl survey"}));

    frmULF& again = openEditor<frmULF>(w.Caption());
    EXPECT_TRUE(again.IsSaved());
    EXPECT_EQ(again.txtULF[0]->text(), "Leiognathus");
    EXPECT_EQ(again.txtULF[1]->text(), "Station 4");
    EXPECT_EQ(again.dtULF->date(), QDate(1999, 3, 5));
    EXPECT_EQ(again.cmbULF[0]->currentText(), "mm");
    EXPECT_EQ(again.cmbULF[1]->currentText(), "Fork length (FL)");
    EXPECT_EQ(again.rtxtULF->toPlainText(), "Trawl survey");
    EXPECT_EQ(again.grdData()->Text(1, 0), "Length (mm)");
    // The gaps are closed by the save: ten rows with four measures come back as exactly four rows,
    // without the two empty rows of a new window.
    ASSERT_EQ(again.grdData()->MaxRows(), 4);
    for (int r = 1; r <= 4; ++r)
        EXPECT_DOUBLE_EQ(again.grdData()->Text(1, r).toDouble(), expected[r - 1]);
    // The cells of an opened file take typed numbers like those of a new window.
    EXPECT_FALSE(typeCell(*again.grdData(), 1, 1, "0"));
    // Zero is refused and 0.01 is taken, so the lowest value a cell accepts lies above 0 and no
    // higher than 0.01.
    EXPECT_TRUE(typeCell(*again.grdData(), 1, 1, "0.01"));
}

// The file is filled with SQL instead of through the editor, so opening is tested on rows the
// editor did not write itself.
TEST_F(SampleEditorTest, ManyMeasurementsKeepTheirStoredOrderThroughOpenAndSave)
{
    const QString file = CopyTemplateTo("ULF", dir_.path(), "many");
    {
        // The block ends the connection before the editor opens the same file. Locals are
        // destroyed in reverse order: first the statement, then the transaction, then the database
        // they work on.
        Database db(file);
        Transaction transaction(db);
        db.execute("INSERT INTO \"Ungrouped_LF\" VALUES ('Sp', '', 36717, 'in', 'Others', '')");
        Statement insert = db.prepare("INSERT INTO \"ULF_Measures\" (\"Measure\") VALUES (?)");
        for (int i = 0; i < 250; ++i) {
            // The values fall from 100.0 to 37.75 (100 - 0.25 * 249), so a sort by size on opening
            // or saving would reverse them. Steps of 0.25 are exact in binary, which keeps
            // rounding out of the comparison.
            insert.bind(1, 100.0 - 0.25 * i);
            insert.run();
            // The same prepared statement serves all 250 rows, so it is reset after each run
            // before the next value is bound.
            insert.reset();
        }
        transaction.commit();
    }
    frmULF& w = openEditor<frmULF>(file);
    ASSERT_EQ(w.grdData()->MaxRows(), 250);
    EXPECT_EQ(w.grdData()->Text(1, 0), "Length (in)");
    EXPECT_DOUBLE_EQ(w.grdData()->Text(1, 1).toDouble(), 100.0);
    EXPECT_DOUBLE_EQ(w.grdData()->Text(1, 250).toDouble(), 100.0 - 0.25 * 249);
    // Taken before the save and compared as a whole afterwards: saving an unedited file must
    // change neither the values, nor their number, nor their order.
    const auto before = rows(file, "SELECT \"Measure\" FROM \"ULF_Measures\" ORDER BY rowid");
    ASSERT_TRUE(w.SaveFile());
    EXPECT_EQ(rows(file, "SELECT \"Measure\" FROM \"ULF_Measures\" ORDER BY rowid"), before);
}

TEST_F(SampleEditorTest, AFileTheEditorCannotReadIsRefusedAndTheWindowKeepsWhatItHeld)
{
    const QString good = CopyTemplateTo("ULF", dir_.path(), "good");
    execute(good, "INSERT INTO \"Ungrouped_LF\" VALUES ('Sp', 'id', 36717, 'cm', 'Others', 'r')");
    // The good file holds one measure, so the Null row that a case below adds is record 2 in the
    // message, and the case that opens shows "5" in row 1.
    execute(good, "INSERT INTO \"ULF_Measures\" VALUES (5)");
    const QString dates = QStringLiteral(", no date from 1/1/100 to 31/12/9999 (day/month/year)");
    struct Case {
        const char* name;
        QString sql;   // applied to a copy of the good file; empty: the file is no database
        QString fault; // named after "The file F cannot be read: "; empty: corrupted
        bool opens;
    };
    // Each case breaks one thing in its own copy of the good file, so the message can only come
    // from that fault. The last case shows the limits of the refusal: Null is allowed in the two
    // optional texts, and dates well before 1899 are valid.
    const std::vector<Case> cases = {
        {"a Null species name", "UPDATE \"Ungrouped_LF\" SET \"Speciesname\" = NULL",
         "in the header the field Speciesname holds no value", false},
        {"a Null sampling date", "UPDATE \"Ungrouped_LF\" SET \"Sampling_Date\" = NULL",
         "in the header the field Sampling_Date holds no number", false},
        {"a date beyond the calendar", "UPDATE \"Ungrouped_LF\" SET \"Sampling_Date\" = 1e300",
         "in the header the field Sampling_Date holds 1e+300" + dates, false},
        {"a date before the year 100", "UPDATE \"Ungrouped_LF\" SET \"Sampling_Date\" = -700000",
         "in the header the field Sampling_Date holds -700000" + dates, false},
        {"no header row", "DELETE FROM \"Ungrouped_LF\"", "it has no header record", false},
        {"a Null measure", "INSERT INTO \"ULF_Measures\" VALUES (NULL)", "in record 2 the field Measure holds no number",
         false},
        {"no measures table", "DROP TABLE \"ULF_Measures\"", "the table \"ULF_Measures\" is missing", false},
        {"no database", QString(), QString(), false},
        {"Null other identifier and remarks, a date of 1700",
         "UPDATE \"Ungrouped_LF\" SET \"Other_ID\" = NULL, \"Remarks\" = NULL, \"Sampling_Date\" = -72682", QString(),
         true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter gives each case a file of its own, so damage done for one case cannot reach
        // the next.
        const QString file = path(QStringLiteral("case%1.ulf").arg(n++));
        ASSERT_TRUE(QFile::copy(good, file));
        if (c.sql.isEmpty()) {
            // Plain text replaces the whole database file. The QFile is local to this branch, so
            // it is flushed and closed before the editor opens the file.
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("Species;Length\nSp;12.5\n");
        } else {
            execute(file, c.sql);
        }
        // A new responder for each case, so the count of messages below starts from zero.
        ScopedScriptedResponder responder;
        bool opened = false;
        // Passing the flag keeps openEditor from failing the test itself when OpenFile returns
        // false, which most of these cases expect.
        frmULF& w = openEditor<frmULF>(file, &opened);
        EXPECT_EQ(opened, c.opens);
        if (c.opens) {
            EXPECT_TRUE(responder->messages().empty());
            EXPECT_EQ(w.txtULF[1]->text(), "");
            // From 31 December 1700 to 30 December 1899 are 199 years less one day: 199 * 365 + 48
            // leap days - 1 = 72682. There are 48 leap days because 1800 was not a leap year.
            EXPECT_EQ(w.dtULF->date(), QDate(1700, 12, 31));
            EXPECT_EQ(w.grdData()->Text(1, 1), "5");
            continue;
        }
        ASSERT_EQ(responder->messages().size(), 1u);
        EXPECT_EQ(responder->lastText(), c.fault.isEmpty() ? CorruptedFileMessage(file) : FileRefusalMessage(file, c.fault));
        EXPECT_EQ(responder->messages()[0].title, "Invalid Data");
        EXPECT_EQ(responder->messages()[0].icon, MsgIcon::Exclamation);
        // A refused file leaves no trace in the window, even when only part of it is bad. With the
        // Null measure the header is readable, yet the species box stays empty and the title does
        // not become "Length (cm)".
        EXPECT_EQ(w.txtULF[0]->text(), "");
        EXPECT_EQ(w.cmbULF[0]->currentText(), "cm");
        EXPECT_EQ(w.grdData()->MaxRows(), 2);
        EXPECT_EQ(w.grdData()->Text(1, 0), "<measurement>");
    }
}

TEST_F(SampleEditorTest, EveryEditMarksTheWindowUnsavedAndClosingOffersToSave)
{
    // One entry for each way to change the window. An input added to the editor needs an entry
    // here, or nothing checks that it marks the window unsaved.
    struct Case {
        const char* name;
        std::function<void(frmULF&)> edit;
    };
    const std::vector<Case> cases = {
        {"species", [](frmULF& w) { typeInto(w.txtULF[0], "Other"); }},
        {"other identifier", [](frmULF& w) { typeInto(w.txtULF[1], "x"); }},
        {"unit", [](frmULF& w) { pickItem(w.cmbULF[0], 2); }},
        {"type", [](frmULF& w) { pickItem(w.cmbULF[1], 5); }},
        {"date", [](frmULF& w) { w.dtULF->setDate(QDate(2001, 1, 2)); }},
        {"remarks", [](frmULF& w) { w.rtxtULF->setPlainText("note"); }},
        {"cell", [](frmULF& w) { typeCell(*w.grdData(), 1, 1, "4"); }},
        {"insert row", [](frmULF& w) { w.InsertRow(); }},
        {"delete row", [](frmULF& w) { w.DeleteRow(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name becomes the file name, so every case works on a separate file. The edits
        // differ from what is saved here, such as 4 in the cell that holds 3.
        frmULF& saved = newEditor<frmULF>(c.name);
        typeInto(saved.txtULF[0], "Sp");
        typeCell(*saved.grdData(), 1, 1, "3");
        ASSERT_TRUE(saved.SaveFile());
        const QByteArray before = bytes(saved.Caption());

        // Created after the first save, so that only the questions of the window under test are
        // counted.
        ScopedScriptedResponder responder;
        frmULF& w = openEditor<frmULF>(saved.Caption());
        c.edit(w);
        EXPECT_FALSE(w.IsSaved());
        // Cancel keeps the window open; No closes it and leaves the file as last saved.
        responder->queueAnswer(MsgResult::Cancel);
        // QWidget::close returns false when the window refuses the close. Cancel must leave the
        // window unsaved, or the second close would not ask again and the queued No would go
        // unused.
        EXPECT_FALSE(w.close());
        ASSERT_EQ(responder->messages().size(), 1u);
        EXPECT_EQ(responder->lastText(), "Do you want to save changes you made to " + w.Caption());
        EXPECT_EQ(responder->messages()[0].title, "Unsaved Changes");
        EXPECT_EQ(responder->messages()[0].buttons, MsgButtons::YesNoCancel);
        responder->queueAnswer(MsgResult::No);
        EXPECT_TRUE(w.close());
        // The edit was dropped: the file still equals the bytes taken right after the save.
        EXPECT_EQ(bytes(saved.Caption()), before);
    }
    // A window without edits closes without a question.
    ScopedScriptedResponder responder;
    frmULF& w = newEditor<frmULF>("quiet");
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(responder->messages().empty());
}

TEST_F(SampleEditorTest, ClosingWithYesSavesAndAFailedSaveKeepsTheWindowAndTheOldFile)
{
    frmULF& first = newEditor<frmULF>();
    typeInto(first.txtULF[0], "Sp");
    typeRows(*first.grdData(), {{"1"}, {"2"}});
    ASSERT_TRUE(first.SaveFile());
    const QString file = first.Caption();
    const QByteArray saved = bytes(file);

    ScopedScriptedResponder responder;
    frmULF& w = openEditor<frmULF>(file);
    typeCell(*w.grdData(), 1, 1, "9");
    // A blank species name stops the save and the close.
    typeInto(w.txtULF[0], " ");
    // Yes starts a save, and the close depends on its result. A single space counts as a missing
    // name, so the save returns false and the window stays open with the edit still in it.
    responder->queueAnswer(MsgResult::Yes);
    EXPECT_FALSE(w.close());
    EXPECT_EQ(responder->lastText(), "The field Species name is required. Please fill appropriate values.");
    typeInto(w.txtULF[0], "Sp");

    // No template to build the new file from: the old file stays whole.
    QTemporaryDir emptyProgramFolder;
    // The program folder is shared by the whole process, so it is remembered here and set back
    // before the test goes on to a save that must succeed.
    const QString program = ProgramFolder();
    SetProgramFolder(emptyProgramFolder.path());
    responder->clear();
    EXPECT_FALSE(w.SaveFile());
    ASSERT_EQ(responder->messages().size(), 1u);
    EXPECT_TRUE(responder->lastText().startsWith("File Save Error. File not saved!"));
    EXPECT_EQ(responder->messages()[0].icon, MsgIcon::None);
    EXPECT_EQ(bytes(file), saved);
    EXPECT_FALSE(w.IsSaved());
    // The new file is built beside the old one under the added name ".saving"; after a failure
    // neither a changed original nor this leftover may remain.
    EXPECT_FALSE(QFile::exists(file + ".saving"));
    responder->queueAnswer(MsgResult::Yes);
    // The result is held in a variable so that the program folder is restored before it is
    // checked.
    const bool closed = w.close();
    SetProgramFolder(program);
    EXPECT_FALSE(closed);
    EXPECT_EQ(bytes(file), saved);

    // With the template back, Yes saves and the window closes.
    responder->queueAnswer(MsgResult::Yes);
    EXPECT_TRUE(w.close());
    // The 9 typed before the failed saves is written now, so those failures did not lose the edit.
    EXPECT_EQ(rows(file, "SELECT \"Measure\" FROM \"ULF_Measures\" ORDER BY rowid")[0][0].toDouble(), 9.0);
}

TEST_F(SampleEditorTest, InsertAndDeleteRowWorkOnTheSelectedRows)
{
    frmULF& w = newEditor<frmULF>();
    SpreadGrid& g = *w.grdData();
    typeRows(g, {{"1"}, {"2"}, {"3"}, {"4"}, {"5"}});
    moveTo(g, 1, 2);
    g.SetSelection(1, 2, 1, 4);
    w.InsertRow();
    // As many rows are inserted as are selected, above the first of them: rows 2 to 4 make three,
    // 5 + 3 = 8, and the old row 2 moves to row 5.
    ASSERT_EQ(g.MaxRows(), 8);
    const char* const afterInsert[8] = {"1", "", "", "", "2", "3", "4", "5"};
    for (int r = 1; r <= 8; ++r)
        EXPECT_EQ(g.Text(1, r), afterInsert[r - 1]) << r;
    // The inserted rows take numbers like the others.
    EXPECT_FALSE(typeCell(g, 1, 3, "abc"));
    EXPECT_TRUE(typeCell(g, 1, 3, "7.5"));
    // The model counts from 0, so index (2, 0) is grid row 3, column 1, the cell just filled with
    // 7.5.
    EXPECT_TRUE(g.model()->setData(g.model()->index(2, 0), QString(), Qt::EditRole));

    moveTo(g, 1, 2);
    g.SetSelection(1, 2, 1, 4);
    w.DeleteRow();
    // Deleting rows 2 to 4 removes exactly the three inserted ones, 8 - 3 = 5, so the grid is back
    // to 1 to 5.
    ASSERT_EQ(g.MaxRows(), 5);
    for (int r = 1; r <= 5; ++r)
        EXPECT_EQ(g.Text(1, r), QString::number(r));

    // Deleting every row leaves one empty row to type into.
    g.SetSelection(1, 1, 1, 5);
    w.DeleteRow();
    EXPECT_EQ(g.MaxRows(), 1);
    EXPECT_TRUE(typeCell(g, 1, 1, "2.5"));
}

TEST_F(SampleEditorTest, EnterAndTabInTheGridMoveDownAndAddARowAtTheEnd)
{
    frmULF& w = newEditor<frmULF>();
    w.show();
    SpreadGrid& g = *w.grdData();
    moveTo(g, 1, 1);
    pressKey(g, Qt::Key_Return);
    EXPECT_EQ(g.ActiveRow(), 2);
    // From row 1 Enter only moves, as row 2 exists. The next Enter starts on the last row and
    // therefore adds row 3 first.
    EXPECT_EQ(g.MaxRows(), 2);
    pressKey(g, Qt::Key_Return);
    EXPECT_EQ(g.MaxRows(), 3);
    EXPECT_EQ(g.ActiveRow(), 3);
    // The grid has a single column, so Tab has no next cell in the row and acts like Enter.
    pressKey(g, Qt::Key_Tab);
    EXPECT_EQ(g.MaxRows(), 4);
    EXPECT_EQ(g.ActiveRow(), 4);
    EXPECT_TRUE(typeCell(g, 1, 4, "11.25"));
    // The cells have an upper limit too: 11.25 is taken, 100000000 is not.
    EXPECT_FALSE(typeCell(g, 1, 4, "100000000"));

    // Enter moves along the header boxes: species, other identifier, date; unit, type, grid.
    auto enter = [](QWidget* target) {
        // The event goes straight to the given widget, whichever one has the focus, so each step
        // can be checked from its own starting point.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    };
    enter(w.txtULF[0]);
    EXPECT_EQ(w.focusWidget(), w.txtULF[1]);
    enter(w.txtULF[1]);
    EXPECT_EQ(w.focusWidget(), w.dtULF);
    enter(w.cmbULF[0]);
    EXPECT_EQ(w.focusWidget(), w.cmbULF[1]);
    enter(w.cmbULF[1]);
    EXPECT_EQ(w.focusWidget(), w.grdData());
}

TEST_F(SampleEditorTest, SaveAsKeepsTheUngroupedTypeAndRefusesTheGroupedOne)
{
    ScopedScriptedResponder responder;
    frmULF& w = newEditor<frmULF>();
    const QString original = w.Caption();
    typeInto(w.txtULF[0], "Sp");
    typeRows(*w.grdData(), {{"4.5"}});
    struct Case {
        QString name;
        QString savedAs; // empty: nothing is saved and the caption stays
        QString message;
        QString title;
    };
    // The extension decides: .ulf in upper or lower case is kept as typed, .lfq in either case is
    // refused, and another name gets .ulf added even if it has an extension, so notes.txt becomes
    // notes.txt.ulf.
    const std::vector<Case> cases = {
        {path("copy.ulf"), path("copy.ulf"), {}, {}},
        {path("upper.ULF"), path("upper.ULF"), {}, {}},
        {path("plain"), path("plain.ulf"), {}, {}},
        {path("notes.txt"), path("notes.txt.ulf"), {}, {}},
        {path("grouped.lfq"), {}, kULFSaveAsGroupedMessage, "Action not taken..."},
        {path("grouped.LFQ"), {}, kULFSaveAsGroupedMessage, "Action not taken..."},
        {path("missing/folder/x.ulf"), {},
         "The file " + path("missing/folder/x.ulf") + " cannot be saved: the folder " + path("missing/folder") +
             " does not exist.",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        responder->clear();
        // The cases run on one window, and each successful save changes its caption. After a
        // refusal the caption must be that of the last success, here plain notes.txt.ulf, not that
        // of the first file.
        const QString before = w.Caption();
        EXPECT_EQ(w.SaveFileAs(c.name), !c.savedAs.isEmpty());
        if (c.savedAs.isEmpty()) {
            ASSERT_EQ(responder->messages().size(), 1u);
            EXPECT_TRUE(responder->lastText().startsWith(c.message)) << responder->lastText().toStdString();
            EXPECT_EQ(responder->messages()[0].title, c.title);
            EXPECT_EQ(w.Caption(), before);
            EXPECT_FALSE(QFile::exists(c.name));
        } else {
            EXPECT_TRUE(responder->messages().empty());
            EXPECT_EQ(w.Caption(), c.savedAs);
            EXPECT_DOUBLE_EQ(rows(c.savedAs, "SELECT \"Measure\" FROM \"ULF_Measures\"")[0][0].toDouble(), 4.5);
        }
    }
    // The file the window started on was never touched by the saves under other names.
    EXPECT_EQ(rows(original, "SELECT COUNT(*) FROM \"Ungrouped_LF\"")[0][0].toInt(), 0);
}

TEST_F(SampleEditorTest, TheUngroupedReportHoldsTheHeaderTheMeasuresAndTheRemarks)
{
    ScopedScriptedResponder responder;
    frmULF& w = newEditor<frmULF>();
    typeInto(w.txtULF[0], "Sardinella");
    typeInto(w.txtULF[1], "Manila Bay");
    w.rtxtULF->setPlainText("Landings");
    typeRows(*w.grdData(), {{"12.5"}, {"7"}, {""}, {"13.25"}});
    w.GenerateOutput();
    const SpreadGrid& out = *w.grdOutput();
    EXPECT_EQ(out.MaxCols(), 5);
    // The height follows the grid: the column titles stand in row 11, the four grid rows in 12 to
    // 15, then come an empty row and the remarks, 11 + 4 + 2 = 17.
    ASSERT_EQ(out.MaxRows(), 17);
    EXPECT_EQ(out.Text(1, 1), "Tanvo II: Orv-Tessik Stock Assessment Tools");
    EXPECT_EQ(out.Text(1, 2), "Ungrouped Length Frequencies");
    EXPECT_TRUE(out.Text(1, 3).startsWith("Date generated: "));
    const char* const labels[5] = {"Species name:", "Other identifier:", "Sampling date:", "Unit of measurement:",
                                   "Type of measurement:"};
    const char* const values[5] = {"Sardinella", "Manila Bay", "10/07/2000", "cm", "Total length (TL)"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(out.Text(1, 5 + i), labels[i]);
        EXPECT_EQ(out.Text(2, 5 + i), values[i]);
    }
    EXPECT_EQ(out.Text(2, 11), "Obs.");
    EXPECT_EQ(out.Text(3, 11), "<measurement>"); // the unit list was never touched
    // The report numbers every grid row, so the empty third row keeps its number with no value
    // beside it, whereas a save leaves empty rows out.
    for (int r = 12; r <= 15; ++r)
        EXPECT_EQ(out.Text(2, r), QString::number(r - 11));
    EXPECT_EQ(out.Text(3, 12), "12.5");
    EXPECT_EQ(out.Text(3, 14), "");
    EXPECT_EQ(out.Text(3, 15), "13.25");
    EXPECT_EQ(out.Text(1, 16), "");
    EXPECT_EQ(out.Text(1, 17), "Remarks: Landings");

    ScopedScriptedFileDialog dialog;
    const QStringList lines = ExportReport(w, dialog, path("report"), path("report.tab"));
    ExpectTabDelimitedExportAsked(dialog);
    ASSERT_GE(lines.size(), 17);
    // The lines count from 0, so lines[10] is report row 11. The leading tab stands for the empty
    // first column.
    EXPECT_EQ(lines[10], "\tObs.\t<measurement>");
    // The exported file shows two decimals, 12.50, where the report grid has 12.5.
    EXPECT_EQ(lines[11], "\t1\t12.50");
    EXPECT_EQ(lines[13], "\t3\t");
    // Two tabs close the line, so three columns are written although the report grid has five.
    EXPECT_EQ(lines[16], "Remarks: Landings\t\t");

    // A cancelled dialog writes nothing; a report that cannot be written is reported.
    w.Export();
    EXPECT_TRUE(responder->messages().empty());
    // Only this path is queued, so the second Export gets past the dialog and fails at the write,
    // which gives the first message of the test.
    dialog->queuePath(path("missing/folder/report.tab"));
    w.Export();
    // In the words of every write's refusal, naming the folder missing.
    EXPECT_EQ(responder->lastText(), "The file " + path("missing/folder/report.tab") +
                                         " cannot be written: the folder " + path("missing/folder") +
                                         " does not exist.");

    ExpectPrintedAsPdf(w, path("report.pdf"), "Tanvo II: Ungrouped Length Frequencies");
}
