// Saving and opening length-at-age and catch-at-age files: what reaches the
// file, what the readers of the analyses make of it, the checks that stop a
// save before anything is written, and files the editors refuse to open.
#include "OtherEditorFixture.h"

#include "core/MessageService.h"
#include "core/ProgramFolder.h"
#include "datafiles/DataReaders.h"
#include "datafiles/SharedData.h"
#include "editors/other/frmXYF.h"
#include "storage/Database.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextEdit>

// The rows go in unsorted by age (2, 0.5, 0.1) with empty rows between them, so the stored order
// can match only if saving follows the grid. The file is first queried directly and then opened in
// a second window, which separates a fault in writing from one in reading.
TEST_F(OtherEditorTest, LengthAtAgeRowsAreSavedInGridOrderAndReopenExactly)
{
    ScopedScriptedResponder responder;
    frmLAA& w = newEditor<frmLAA>("LAA");
    typeInto(w.txtLAA[0], "Nemipterus");
    typeInto(w.txtLAA[1], "Station 4");
    w.dtLAA->setDate(QDate(1998, 3, 15));
    w.cmbLAA[0]->setCurrentIndex(1); // mm
    w.cmbLAA[1]->setCurrentIndex(5); // Others/Unknown
    w.cmbLAA[2]->setCurrentIndex(1); // month
    w.rtxtLAA->setPlainText("Otoliths\nread twice");
    typeRow(w, 1, {"2", "14.5", "1"});
    typeRow(w, 2, {});                  // never filled: not saved
    typeRow(w, 3, {"0.5", "9.25", "0.5"});
    typeRow(w, 4, {"0.1", "20", "0"});
    typeRow(w, 5, {});
    ASSERT_TRUE(w.SaveFile());
    EXPECT_TRUE(w.IsSaved());
    EXPECT_TRUE(responder->messages().empty()) << responder->lastText().toStdString();

    const auto header = rows(w.Caption(), "SELECT * FROM \"LAA\"");
    ASSERT_EQ(header.size(), 1u);
    // Dates are stored as a count of days from 30 December 1899, so 15 March 1998 becomes 35869.
    // The combo boxes are stored as their text, not as their index, and the line break in the
    // remarks must survive.
    EXPECT_EQ(header[0], (QVariantList{"Nemipterus", "Station 4", 35869.0, "mm", "Others/Unknown", "month",
                                       "Otoliths\nread twice"}));
    // SQL promises no order without ORDER BY; rowid gives the order in which the records were
    // inserted.
    const auto measures = rows(w.Caption(), "SELECT \"Age\", \"Length\", \"WF\" FROM \"LAA_Measures\" ORDER BY rowid");
    ASSERT_EQ(measures.size(), 3u);
    EXPECT_EQ(measures[0], (QVariantList{2.0, 14.5, 1.0}));
    // 0.5 and 9.25 have exact binary forms, so they can be compared directly even after passing
    // through 32 bits; 0.1 has none and is compared with its float value below.
    EXPECT_EQ(measures[1], (QVariantList{0.5, 9.25, 0.5}));
    // Stored as 32-bit numbers.
    EXPECT_EQ(measures[2][0].toDouble(), static_cast<double>(0.1f));

    frmLAA& back = openEditor<frmLAA>(w.Caption());
    EXPECT_TRUE(back.IsSaved());
    EXPECT_EQ(back.txtLAA[0]->text(), "Nemipterus");
    EXPECT_EQ(back.txtLAA[1]->text(), "Station 4");
    EXPECT_EQ(back.dtLAA->date(), QDate(1998, 3, 15));
    EXPECT_EQ(back.cmbLAA[0]->currentText(), "mm");
    EXPECT_EQ(back.cmbLAA[1]->currentText(), "Others/Unknown");
    EXPECT_EQ(back.cmbLAA[2]->currentText(), "month");
    EXPECT_EQ(back.rtxtLAA->toPlainText(), "Otoliths\nread twice");
    const SpreadGrid& g = *back.grdData();
    // Five rows were typed and two were empty, so the gap closes on reopening: typed row 3 is now
    // row 2 and typed row 4 is row 3. Text takes the column first, then the row.
    ASSERT_EQ(g.MaxRows(), 3);
    EXPECT_EQ(g.Text(2, 1), "14.5");
    EXPECT_EQ(g.Text(1, 2), "0.5");
    // Widened to double, the stored 0.1f is about 0.1000000015, and those digits would appear if
    // the cell were formatted from the double.
    EXPECT_EQ(g.Text(1, 3), "0.1"); // the float's own shortest text
    EXPECT_EQ(g.CellTypeAt(3, 3), CellType::Float);
}

// The date box is hidden, yet its value still goes into the header. The test follows it through a
// first save and through a reopen and second save, and in between passes the same file to the
// analysis reader.
TEST_F(OtherEditorTest, CatchAtAgeFileKeepsItsHiddenDateAndReadsBackSortedForTheAnalysis)
{
    ScopedScriptedResponder responder;
    frmCAA& w = newEditor<frmCAA>("CAA");
    EXPECT_FALSE(w.dtCAA->isVisible());
    typeInto(w.txtCAA[0], "Sardinella");
    w.cmbCAA[0]->setCurrentIndex(0); // numbers
    typeRow(w, 1, {"1", "1500", "1"});
    typeRow(w, 2, {"3", "200.5", "1"});
    typeRow(w, 3, {"2", "700", "0.5"});
    ASSERT_TRUE(w.SaveFile());
    const auto header = rows(w.Caption(), "SELECT \"Sampling_Date\", \"Unit_Of_Weight_Measurement\", "
                                           "\"Unit_Of_Age_Measurement\" FROM \"CAA\"");
    ASSERT_EQ(header.size(), 1u);
    // Neither the date nor the age unit is set in this test, so both values come from the editor
    // itself.
    EXPECT_EQ(header[0], (QVariantList{36717.0, "numbers", "years"})); // 10 July 2000

    // ReadCAA leaves its result in the shared ReadError, ActiveDataHeader and CAATable, so the
    // checks below must come before anything else that reads a file.
    ReadCAA(w.Caption());
    ASSERT_FALSE(ReadError);
    EXPECT_EQ(ActiveDataHeader.SpeciesName, "Sardinella");
    EXPECT_EQ(ActiveDataHeader.NumSamples, 3);
    // CAATable takes the column first and the sample second. Ages typed as 1, 3, 2 come back as 3,
    // 2, 1, so sample 1 carries the catch 200.5.
    EXPECT_FLOAT_EQ(CAATable(1, 1), 3.0f); // oldest first
    EXPECT_FLOAT_EQ(CAATable(2, 1), 200.5f);
    // Sample 3 is now age 1, with weighting factor 1; in typed order it would have been age 2 with
    // 0.5.
    EXPECT_FLOAT_EQ(CAATable(3, 3), 1.0f);

    // A stored date other than the default survives an open and a save.
    {
        // The inner block ends the life of this Database object before the editor opens the same
        // file.
        Database db(w.Caption());
        db.execute("UPDATE \"CAA\" SET \"Sampling_Date\" = ?", {35869.0});
    }
    frmCAA& again = openEditor<frmCAA>(w.Caption());
    EXPECT_EQ(again.dtCAA->date(), QDate(1998, 3, 15));
    ASSERT_TRUE(again.SaveFile());
    EXPECT_EQ(rows(w.Caption(), "SELECT \"Sampling_Date\" FROM \"CAA\"")[0][0].toDouble(), 35869.0);
}

// Each case reopens the good file, makes one valid edit and one bad one, and expects a single
// message, unchanged bytes and a window that still counts as unsaved.
TEST_F(OtherEditorTest, ChecksStopTheSaveBeforeAnythingIsWritten)
{
    ScopedScriptedResponder responder;
    frmLAA& w = filledAgeTable<frmLAA>("LAA", "Nemipterus", {{"2", "14.5", "1"}});
    ASSERT_TRUE(w.SaveFile());
    const QByteArray saved = bytes(w.Caption());

    struct Case {
        const char* name;
        std::function<void(frmLAA&)> edit;
        QString message;
    };
    const std::vector<Case> cases = {
        {"species name of blanks", [](frmLAA& e) { typeInto(e.txtLAA[0], "   "); },
         "The field Species name is required. Please fill appropriate values."},
        {"a saved row's cell holding no number", [](frmLAA& e) { e.grdData()->SetText(2, 1, "abc"); },
         "The cell in row 1, column 'Length' is not a number. Please correct the input."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A responder for each case starts with no messages, so a size of 1 below means this save
        // reported exactly one problem.
        ScopedScriptedResponder answers;
        frmLAA& e = openEditor<frmLAA>(w.Caption());
        // This changes the weighting factor from 1 to 2, a valid edit. If any part of the save ran
        // despite the bad field, the bytes would differ from the saved ones.
        typeCell(e, 3, 1, "2");
        c.edit(e);
        EXPECT_FALSE(e.SaveFile());
        ASSERT_EQ(answers->messages().size(), 1u);
        EXPECT_EQ(answers->lastText(), c.message);
        EXPECT_EQ(bytes(w.Caption()), saved);
        EXPECT_FALSE(e.IsSaved());
    }
}

// Every case runs twice: with one cell empty the save must stop and move the active cell there,
// and once that cell is filled the same window must save. Row numbers in the message are grid
// rows, so empty rows before the faulty one are counted.
TEST_F(OtherEditorTest, AnEmptyCellInARowWithValuesStopsTheSaveOfTheAgeTableAndXYEditors)
{
    struct Case {
        const char* name;
        const char* type;
        std::vector<QStringList> rows; // typed from row 1; {} leaves a row empty
        int row, col;                  // the empty cell named
        int records;                   // saved once it is filled
        const char* column;            // its column as the message names it
    };
    const Case cases[] = {
        {"length at age without its weighting factor", "LAA", {{"2", "14.5", "1"}, {"1", "9.25", ""}}, 2, 3, 2, "'W.F.'"},
        {"length at age without its age", "LAA", {{"", "12", "0.5"}}, 1, 1, 1, "'Age'"},
        {"catch at age without its catch, after an empty row", "CAA", {{"1", "10", "1"}, {}, {"4", "", "1"}}, 3, 2, 2, "'Catch'"},
        {"a point without X", "XYF", {{"", "4"}, {"2", "5"}}, 1, 1, 2, "'X'"},
        {"a point without Y, before an empty row", "XYF", {{"1", "4"}, {"3", ""}, {}}, 2, 2, 2, "'Y'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedScriptedResponder responder;
        EditorFrame* w = nullptr;
        if (QString(c.type) == "XYF") {
            auto& xy = newEditor<frmXYF>("XYF");
            // All the text boxes are filled so that the empty cell is the one thing left to
            // report; the test allows exactly one message.
            for (QLineEdit* box : xy.txtXYF)
                typeInto(box, "Label");
            w = &xy;
        } else if (QString(c.type) == "LAA") {
            w = &filledAgeTable<frmLAA>("LAA", "Nemipterus", {});
        } else {
            w = &filledAgeTable<frmCAA>("CAA", "Sardinella", {});
        }
        for (std::size_t r = 0; r < c.rows.size(); ++r)
            typeRow(*w, static_cast<int>(r) + 1, c.rows[r]);
        const QByteArray before = bytes(w->Caption());

        EXPECT_FALSE(w->SaveFile());
        ASSERT_EQ(responder->messages().size(), 1u);
        EXPECT_EQ(responder->lastText(), QStringLiteral("The cell in row %1, column %2 is empty. Please correct the "
                                                        "input.")
                                             .arg(c.row)
                                             .arg(QLatin1String(c.column)));
        EXPECT_EQ(bytes(w->Caption()), before);
        EXPECT_FALSE(w->IsSaved());
        EXPECT_EQ(w->grdData()->ActiveCol(), c.col);
        EXPECT_EQ(w->grdData()->ActiveRow(), c.row);

        // Filled, the row is saved with the value typed; empty rows are left out.
        ASSERT_TRUE(typeCell(*w, c.col, c.row, "7"));
        ASSERT_TRUE(w->SaveFile()) << responder->lastText().toStdString();
        const QString table = QString(c.type) + "_Measures";
        const auto stored = rows(w->Caption(), QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table));
        ASSERT_EQ(static_cast<int>(stored.size()), c.records);
        int storedRow = 0;
        // Turns the grid row into a zero-based record index by counting the filled rows before it.
        // For the catch case the cell is in row 3, row 1 counts and the empty row 2 does not, so
        // the value is expected in stored[1].
        for (int r = 1; r < c.row; ++r)
            storedRow += c.rows[static_cast<std::size_t>(r - 1)].isEmpty() ? 0 : 1;
        EXPECT_EQ(stored[static_cast<std::size_t>(storedRow)][c.col - 1].toDouble(), 7.0);
        // No case types a zero, and a null field also converts to 0, so a zero here would mean
        // that an empty cell or row had been written.
        for (const QVariantList& record : stored)
            for (const QVariant& value : record)
                EXPECT_NE(value.toDouble(), 0.0);
    }
}

// One edit, a catch of 99, stays pending through several failed saves and must reach the file
// unchanged once saving works again.
TEST_F(OtherEditorTest, AFailedSaveLeavesTheFileAsItWasAndTheWindowUnsaved)
{
    ScopedScriptedResponder responder;
    frmCAA& w = filledAgeTable<frmCAA>("CAA", "Sardinella", {{"1", "10", "1"}});
    ASSERT_TRUE(w.SaveFile());
    const QByteArray saved = bytes(w.Caption());
    typeCell(w, 2, 1, "99");

    // No template to build the new file from.
    QTemporaryDir emptyProgramFolder;
    const QString program = ProgramFolder();
    // The program folder is a global setting, so the old path is kept and put back below. The
    // checks in between are EXPECT, not ASSERT, because an early return would leave later tests
    // with the empty folder.
    SetProgramFolder(emptyProgramFolder.path());
    const bool result = w.SaveFile();
    EXPECT_FALSE(result);
    EXPECT_TRUE(responder->lastText().startsWith("File Save Error. File not saved!"));
    EXPECT_EQ(responder->messages().back().title, "Save Failed");
    EXPECT_EQ(bytes(w.Caption()), saved);
    EXPECT_FALSE(w.IsSaved());
    // A failed save must not leave its working file beside the real one.
    EXPECT_FALSE(QFile::exists(w.Caption() + ".saving"));

    // Closing: Yes tries the save again; it fails, so the window stays open.
    responder->queueAnswer(MsgResult::Yes);
    EXPECT_FALSE(w.close());
    SetProgramFolder(program);
    EXPECT_EQ(bytes(w.Caption()), saved);

    // A write-protected file is not replaced either.
    QFile::setPermissions(w.Caption(), QFile::ReadOwner);
    // Some accounts, such as root, can write in spite of the permission bits, so the refusal is
    // checked only where the protection takes effect.
    if (!QFileInfo(w.Caption()).isWritable()) {
        EXPECT_FALSE(w.SaveFile());
        EXPECT_TRUE(responder->lastText().contains("write-protected"));
        EXPECT_EQ(bytes(w.Caption()), saved);
    }
    // Write permission must be back before the last save, which has to succeed.
    QFile::setPermissions(w.Caption(), QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(w.SaveFile());
    EXPECT_EQ(rows(w.Caption(), "SELECT \"Catch\" FROM \"CAA_Measures\"")[0][0].toDouble(), 99.0);
}

// Save As copies the file on disk and not the window's contents. The window then belongs to the
// copy with its edits still pending, so a later save changes the copy and leaves the first file
// alone.
TEST_F(OtherEditorTest, SaveAsCopiesTheStoredFileAndKeepsTheEditsPending)
{
    ScopedScriptedResponder responder;
    frmLAA& w = filledAgeTable<frmLAA>("LAA", "Old name", {{"1", "10", "1"}});
    ASSERT_TRUE(w.SaveFile());
    const QString first = w.Caption();
    typeInto(w.txtLAA[0], "New name");

    ASSERT_TRUE(w.SaveFileAs(path("copy")));
    // The name was given without an extension, and the editor added the one for its type.
    EXPECT_EQ(w.Caption(), path("copy.laa"));
    EXPECT_EQ(bytes(path("copy.laa")), bytes(first));
    EXPECT_FALSE(w.IsSaved());
    // Closing asks for the new file; Yes writes the edits there only.
    responder->queueAnswer(MsgResult::Yes);
    EXPECT_TRUE(w.close());
    EXPECT_EQ(responder->lastText(), "Do you want to save changes you made to " + path("copy.laa"));
    EXPECT_EQ(rows(path("copy.laa"), "SELECT \"Speciesname\" FROM \"LAA\"")[0][0].toString(), "New name");
    EXPECT_EQ(rows(first, "SELECT \"Speciesname\" FROM \"LAA\"")[0][0].toString(), "Old name");

    // An existing file is replaced; a folder that does not exist is reported and the caption stays.
    frmLAA& other = openEditor<frmLAA>(first);
    // An upper-case extension is accepted as it stands: nothing is appended, and the caption keeps
    // the case given.
    ASSERT_TRUE(other.SaveFileAs(path("copy.LAA")));
    EXPECT_EQ(other.Caption(), path("copy.LAA"));
    EXPECT_EQ(bytes(path("copy.LAA")), bytes(first));
    EXPECT_FALSE(other.SaveFileAs(path("missing/folder/x.laa")));
    EXPECT_EQ(responder->lastText(), "The file " + path("missing/folder/x.laa") + " cannot be saved: the folder " +
                                         path("missing/folder") + " does not exist.");
    EXPECT_EQ(other.Caption(), path("copy.LAA"));
    // Onto itself: nothing to copy, nothing lost.
    EXPECT_TRUE(other.SaveFileAs(path("copy.LAA")));
    EXPECT_EQ(bytes(path("copy.LAA")), bytes(first));
}

// Each case damages its own copy of a good file with one SQL statement. A null fault marks the
// case that must open after all.
TEST_F(OtherEditorTest, FilesTheEditorCannotShowAreRefusedNamingTheirFault)
{
    ScopedScriptedResponder responder;
    frmLAA& good = filledAgeTable<frmLAA>("LAA", "Nemipterus", {{"1", "10", "1"}}, "good");
    ASSERT_TRUE(good.SaveFile());

    struct Case {
        const char* name;
        const char* sql;   // applied to a copy of the good file
        const char* fault; // named after "The file F cannot be read: "; none for a file that opens
    };
    const Case cases[] = {
        {"a header removed from a file with records", "DELETE FROM \"LAA\"", "it has no header record"},
        {"a header field without a value", "UPDATE \"LAA\" SET \"Sampling_Date\" = NULL",
         "in the header the field Sampling_Date holds no number"},
        {"a measure that is no number", "UPDATE \"LAA_Measures\" SET \"Length\" = NULL, \"Age\" = NULL", nullptr},
        {"a missing table", "DROP TABLE \"LAA_Measures\"", "the table \"LAA_Measures\" is missing"},
    };
    int copy = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter gives every case a new name, bad1.laa to bad4.laa; QFile::copy fails if the
        // target already exists.
        const QString file = path(QStringLiteral("bad%1.laa").arg(++copy));
        ASSERT_TRUE(QFile::copy(good.Caption(), file));
        {
            Database db(file);
            db.execute(c.sql);
        }
        // One responder serves all the cases, so the count is taken before opening and the refusal
        // must add exactly one message to it.
        const size_t before = responder->messages().size();
        const bool nullMeasures = !c.fault;
        frmLAA& w = openEditor<frmLAA>(file, nullMeasures);
        if (nullMeasures) {
            // Empty measure fields are shown as empty cells, not refused.
            EXPECT_EQ(w.grdData()->Text(1, 1), "");
            // The statement cleared Age and Length but not the weighting factor, so column 3 still
            // shows its 1.
            EXPECT_EQ(w.grdData()->Text(3, 1), "1");
            continue;
        }
        ASSERT_EQ(responder->messages().size(), before + 1);
        EXPECT_EQ(responder->lastText(), FileRefusalMessage(file, c.fault));
        EXPECT_EQ(responder->messages().back().title, "Invalid Data");
    }
    // Not a database at all: nothing more is known.
    QFile text(path("notes.laa"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("plain text, not a database");
    text.close();
    openEditor<frmCAA>(path("notes.laa"), false);
    // With no database to look into there is no particular fault to name, so the general message
    // is expected here instead of FileRefusalMessage.
    EXPECT_EQ(responder->lastText(), CorruptedFileMessage(path("notes.laa")));
    EXPECT_EQ(responder->messages().back().title, "Invalid Data");
}
