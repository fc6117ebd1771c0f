// Saving, reopening and Save As of the means-and-s.d. editor: what reaches
// the file, what the analyses read back, and every check that stops a save
// before anything is written.
#include "MsdEditorFixture.h"

#include "common/SpreadGrid.h"
#include "core/MessageService.h"
#include "core/ProgramFolder.h"
#include "datafiles/DataReaders.h"
#include "datafiles/FileFault.h"
#include "datafiles/SharedData.h"
#include "storage/Database.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTextEdit>

// One save is read back three ways: by SQL in rowid order, through ReadMSD, and in a second
// window. 20 May is typed ahead of 3 January, and 8.75 ahead of 5.5 on the same day, so grid order
// and the analyses' order differ and a mix-up of the two shows.
TEST_F(MsdEditorTest, SavedRowsReadBackInGridOrderForTheWindowAndByDateForTheAnalyses)
{
    ScopedScriptedResponder responder;
    frmMSD& w = filledEditor({{"20", "5", "1999", "12.3", "1.25"},
                              {"3", "1", "1999", "8.75", "0.5"},
                              {"3", "1", "1999", "5.5", "0.00001"}});
    typeInto(w.txtMSD[1], "Station 4");
    // Index 1 is mm, as the header record shows below; a new file starts at cm, so this proves
    // that the chosen unit is what gets saved.
    w.cmbMSD[0]->setCurrentIndex(1);
    w.rtxtMSD->setPlainText("Components of the trawl samples");
    ASSERT_TRUE(w.SaveFile());
    EXPECT_TRUE(w.IsSaved());
    EXPECT_TRUE(responder->messages().empty()) << responder->lastText().toStdString();

    const auto header = rows(w.Caption(), "SELECT \"Speciesname\", \"Other_ID\", \"Unit_Of_Measurement\", "
                                          "\"Type_Of_Measurement\", \"Remarks\" FROM \"MSD\"");
    ASSERT_EQ(header.size(), 1u);
    EXPECT_EQ(header[0], (QVariantList{"Nemipterus", "Station 4", "mm", QVariant(), "Components of the trawl samples"}));
    const auto measures = rows(w.Caption(), "SELECT \"DateDay\", \"DateMonth\", \"DateYear\", \"Length\", \"SD\", "
                                            "\"Population\" FROM \"MSD_Measures\" ORDER BY rowid");
    ASSERT_EQ(measures.size(), 3u);
    EXPECT_EQ(measures[0].mid(0, 3), (QVariantList{20, 5, 1999}));
    // Lengths and standard deviations are stored as singles.
    EXPECT_EQ(measures[0][3].toDouble(), static_cast<double>(12.3f));
    // 1.25 and 0.5 are exact in binary, so they compare as plain numbers. 12.3 and 0.00001 are
    // not: 12.3 as a single reads back as about 12.3000002, which differs from the double 12.3,
    // hence the casts through float.
    EXPECT_EQ(measures[0][4].toDouble(), 1.25);
    EXPECT_EQ(measures[1][4].toDouble(), 0.5);
    EXPECT_EQ(measures[2][4].toDouble(), static_cast<double>(0.00001f));
    EXPECT_FALSE(measures[0][5].isValid()); // Population stays unset

    // The analyses' reader takes them by date, then by mean.
    ReadMSD(w.Caption());
    ASSERT_FALSE(ReadError);
    ASSERT_EQ(MSDTable.colHi(), 3);
    // MSDTable takes the column first and counts from 1. The two components of 3 January come
    // first, the smaller mean leading (5.5, then 8.75), and 20 May moves from first place to
    // third.
    EXPECT_FLOAT_EQ(static_cast<float>(MSDTable(4, 1)), 5.5f);
    EXPECT_FLOAT_EQ(static_cast<float>(MSDTable(4, 2)), 8.75f);
    EXPECT_EQ(MSDTable(1, 3), 20);
    EXPECT_EQ(ActiveDataHeader.SpeciesName, "Nemipterus");

    // Reopened, the window shows what was typed, the singles as typed.
    frmMSD& again = openEditor(w.Caption());
    EXPECT_TRUE(again.IsSaved());
    EXPECT_EQ(again.txtMSD[0]->text(), "Nemipterus");
    EXPECT_EQ(again.txtMSD[1]->text(), "Station 4");
    EXPECT_EQ(again.cmbMSD[0]->currentText(), "mm");
    EXPECT_EQ(again.rtxtMSD->toPlainText(), "Components of the trawl samples");
    ASSERT_EQ(again.grdData()->MaxRows(), 3);
    const QString p = QLocale().decimalPoint();
    EXPECT_EQ(rowTexts(again, 1), (QStringList{"20", "5", "1999", "12" + p + "3", "1" + p + "25"}));
    EXPECT_EQ(rowTexts(again, 2), (QStringList{"3", "1", "1999", "8" + p + "75", "0" + p + "5"}));
    // Saved again unchanged, the records are the same.
    ASSERT_TRUE(again.SaveFile());
    // The second window shows 12.3 while the file holds the single nearest to it. Equal records
    // after this save mean that opening and saving neither shift the numbers nor reorder the rows.
    EXPECT_EQ(rows(w.Caption(), "SELECT \"DateDay\", \"DateMonth\", \"DateYear\", \"Length\", \"SD\", \"Population\" "
                                "FROM \"MSD_Measures\" ORDER BY rowid"),
              measures);
}

// The save succeeds without a message here although rows are dropped from the grid. The next test
// holds the opposite case: a row with an s.d. but no mean, ahead of a component, stops the save.
TEST_F(MsdEditorTest, RowsWithoutAMeanAreLeftOutWithoutLosingTheRowsAfterThem)
{
    // Rows after the last mean hold no component and leave the grid; an empty
    // row between components is left out, the components after it are kept.
    struct Case {
        const char* name;
        std::vector<QStringList> grid;
        std::vector<double> written; // means, in order
        int rowsLeft;
    };
    // {} stands for a row that filledEditor adds but types nothing into. In the first case row 4
    // holds a date but no mean; as no mean follows, it goes with the empty rows and 2 of 5 rows
    // stay. In the second case row 3 goes and the rows below it move up, leaving 4.
    const std::vector<Case> cases = {
        {"trailing rows without a mean",
         {{"1", "1", "2000", "10", "1"}, {"2", "1", "2000", "11", "1"}, {}, {"4", "1", "2000"}, {}},
         {10, 11},
         2},
        {"an empty row between components",
         {{"1", "1", "2000", "10", "1"},
          {"2", "1", "2000", "11", "1"},
          {},
          {"4", "1", "2000", "13", "1"},
          {"5", "1", "2000", "14", "1"}},
         {10, 11, 13, 14},
         4},
        {"no mean at all", {{"1", "1", "2000"}}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedScriptedResponder responder;
        frmMSD& w = filledEditor(c.grid, c.name);
        ASSERT_TRUE(w.SaveFile());
        EXPECT_TRUE(responder->messages().empty()) << responder->lastText().toStdString();
        EXPECT_EQ(w.grdData()->MaxRows(), c.rowsLeft);
        const auto means = rows(w.Caption(), "SELECT \"Length\" FROM \"MSD_Measures\" ORDER BY rowid");
        ASSERT_EQ(means.size(), c.written.size());
        for (std::size_t i = 0; i < means.size(); ++i)
            EXPECT_EQ(means[i][0].toDouble(), c.written[i]);
        // The header is written even when no component is, so the third case still ends with one
        // MSD record.
        EXPECT_EQ(rows(w.Caption(), "SELECT COUNT(*) FROM \"MSD\"")[0][0].toInt(), 1);
    }
}

// A refused save gives one message and leaves the file, the grid and the unsaved state as they
// were. The rows of the table below lack s.d.s as well, yet the message names a date or a mean,
// even one in row 2, so those are checked over the grid before a missing s.d. is reported.
TEST_F(MsdEditorTest, AnImpossibleDateOrAMissingMeanOrSdStopsTheSaveBeforeAnythingIsWritten)
{
    const QString dateEnd = " is invalid. Data will not be saved. Please correct data before saving.";
    struct Case {
        const char* name;
        std::vector<QStringList> grid;
        QString message;
    };
    // An empty date cell counts as 0 in the message: 31, empty, 2000 reads as 31/0/2000, and a row
    // with no date at all as 0/0/0.
    const std::vector<Case> cases = {
        {"31 February", {{"31", "2", "2000", "10"}}, "The date entry 31/2/2000 for observation number 1" + dateEnd},
        {"empty month", {{"31", "", "2000", "10"}}, "The date entry 31/0/2000 for observation number 1" + dateEnd},
        {"no date in row 2", {{"1", "1", "2000", "10"}, {"", "", "", "11"}},
         "The date entry 0/0/0 for observation number 2" + dateEnd},
        {"values without a mean before a component",
         {{"1", "1", "2000", "10"}, {"2", "1", "2000", "", "1"}, {"3", "1", "2000", "12"}},
         "The mean for observation number 2 is missing. Data will not be saved. Please correct data before saving."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmMSD& w = filledEditor(c.grid, c.name);
        const QByteArray before = bytes(w.Caption());
        // A successful save removes rows without a mean from the grid; a refused one must leave
        // them, or the user would lose what was typed there.
        const int rowsBefore = w.grdData()->MaxRows();
        ScopedScriptedResponder responder;
        EXPECT_FALSE(w.SaveFile());
        ASSERT_EQ(responder->messages().size(), 1u);
        EXPECT_EQ(responder->messages()[0].text, c.message);
        EXPECT_EQ(responder->messages()[0].title, "Invalid Data");
        EXPECT_EQ(responder->messages()[0].icon, MsgIcon::Exclamation);
        EXPECT_EQ(bytes(w.Caption()), before);
        EXPECT_EQ(w.grdData()->MaxRows(), rowsBefore);
        EXPECT_FALSE(w.IsSaved());
        // A refused save must leave no override cursor behind, since Qt keeps showing it over the
        // whole application until it is restored.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    // A blank species name is named before the grid is looked at.
    frmMSD& w = filledEditor({{"31", "2", "2000", "10"}}, "nospecies");
    // Two spaces count as blank. The grid holds 31 February too, so a single message, about the
    // species name, proves the order of the checks.
    typeInto(w.txtMSD[0], "  ");
    const QByteArray before = bytes(w.Caption());
    ScopedScriptedResponder responder;
    EXPECT_FALSE(w.SaveFile());
    ASSERT_EQ(responder->messages().size(), 1u);
    EXPECT_EQ(responder->messages()[0].text, "The field Species name is required. Please fill appropriate values.");
    EXPECT_EQ(bytes(w.Caption()), before);

    // A mean without its s.d. is named as every editor names an empty cell;
    // the s.d. typed there, the component is saved with it.
    frmMSD& nosd = filledEditor({{"1", "1", "2000", "10", "1"}, {"2", "1", "2000", "11"}}, "nosd");
    const QByteArray fresh = bytes(nosd.Caption());
    // The responder still holds the message about the species name; without the clear the count
    // below would be 2.
    responder->clear();
    EXPECT_FALSE(nosd.SaveFile());
    ASSERT_EQ(responder->messages().size(), 1u);
    EXPECT_EQ(responder->lastText(), "The cell in row 2, column 's.d.' is empty. Please correct the input.");
    EXPECT_EQ(bytes(nosd.Caption()), fresh);
    EXPECT_FALSE(nosd.IsSaved());
    EXPECT_EQ(nosd.grdData()->MaxRows(), 2);
    ASSERT_TRUE(typeCell(nosd, 5, 2, "0.75"));
    ASSERT_TRUE(nosd.SaveFile());
    EXPECT_EQ(rows(nosd.Caption(), "SELECT \"SD\" FROM \"MSD_Measures\" ORDER BY rowid"),
              (std::vector<QVariantList>{{1.0}, {0.75}}));
}

// Here the checks pass and the save fails while building the file. The edit from 10 to 20 is
// pending, so an untouched file still holds 10 and the final save must bring 20.
TEST_F(MsdEditorTest, AFailedWriteLeavesThePreviousFileIntactAndTheWindowUnsaved)
{
    frmMSD& w = filledEditor({{"1", "1", "2000", "10", "1"}});
    ASSERT_TRUE(w.SaveFile());
    const QByteArray saved = bytes(w.Caption());
    typeCell(w, 4, 1, "20");
    // The new file cannot be built: its template is missing.
    const QString program = ProgramFolder();
    // The program folder is shared by the whole process, so the old value is kept and put back for
    // the last save, which needs the template again.
    SetProgramFolder(path("no-program"));
    ScopedScriptedResponder responder;
    EXPECT_FALSE(w.SaveFile());
    ASSERT_EQ(responder->messages().size(), 1u);
    EXPECT_TRUE(responder->messages()[0].text.startsWith("File Save Error. File not saved!"));
    EXPECT_EQ(responder->messages()[0].title, "Save Failed");
    EXPECT_EQ(bytes(w.Caption()), saved);
    EXPECT_FALSE(w.IsSaved());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    SetProgramFolder(program);
    EXPECT_TRUE(w.SaveFile());
    EXPECT_EQ(rows(w.Caption(), "SELECT \"Length\" FROM \"MSD_Measures\"")[0][0].toDouble(), 20.0);
}

// Population has no grid column, so the window has to carry the numbers of fish along with its
// rows. The test follows them through opening, a refused save, a successful one, and rows deleted
// and inserted.
TEST_F(MsdEditorTest, AFileOfComponentSeparationOpensInTableOrderAndKeepsItsNumbersOfFish)
{
    const QString file = CopyTemplateTo("MSD", dir_.path(), "separated");
    {
        Database db(file);
        db.execute("INSERT INTO \"MSD\" VALUES ('Sardinella', 'Bay', 'cm', 'Total length (TL)', "
                   "'; Data computed from length frequencies')");
        // June stands before March, so a window that sorted by date would fail the row checks
        // below. 250.5 shows that a number of fish need not be whole, and the last record has
        // neither s.d. nor Population.
        db.execute("INSERT INTO \"MSD_Measures\" VALUES (15, 6, 1998, 14.2, 1.1, 120), (15, 6, 1998, 9.8, 0.9, 300), "
                   "(1, 3, 1998, 8.4, 0.8, 250.5), (1, 3, 1998, 12.5, NULL, NULL)");
    }
    frmMSD& w = openEditor(file);
    ASSERT_EQ(w.grdData()->MaxRows(), 4);
    const QString p = QLocale().decimalPoint();
    EXPECT_EQ(rowTexts(w, 1), (QStringList{"15", "6", "1998", "14" + p + "2", "1" + p + "1"}));
    EXPECT_EQ(rowTexts(w, 3), (QStringList{"1", "3", "1998", "8" + p + "4", "0" + p + "8"}));
    EXPECT_EQ(rowTexts(w, 4), (QStringList{"1", "3", "1998", "12" + p + "5", ""}));
    EXPECT_EQ(w.rtxtMSD->toPlainText(), "; Data computed from length frequencies");

    // The component without its s.d. is named; nothing is written until it has one.
    const QByteArray stored = bytes(file);
    {
        ScopedScriptedResponder responder;
        EXPECT_FALSE(w.SaveFile());
        ASSERT_EQ(responder->messages().size(), 1u);
        EXPECT_EQ(responder->lastText(), "The cell in row 4, column 's.d.' is empty. Please correct the input.");
        EXPECT_EQ(bytes(file), stored);
        // The refusal also moves the active cell to the empty s.d. (column 5, row 4), where the
        // user has to type.
        EXPECT_EQ(w.grdData()->ActiveCol(), 5);
        EXPECT_EQ(w.grdData()->ActiveRow(), 4);
    }
    ASSERT_TRUE(typeCell(w, 5, 4, "0.7"));

    // Saved, every record keeps its number of fish and the header its type.
    ASSERT_TRUE(w.SaveFile());
    EXPECT_EQ(rows(file, "SELECT \"Type_Of_Measurement\" FROM \"MSD\"")[0][0].toString(), "Total length (TL)");
    const QString sql = "SELECT \"DateDay\", \"Length\", \"SD\", \"Population\" FROM \"MSD_Measures\" ORDER BY rowid";
    auto measures = rows(file, sql);
    ASSERT_EQ(measures.size(), 4u);
    EXPECT_EQ(measures[1][0].toInt(), 15);
    // A mean not typed keeps its stored 64-bit number; the s.d. typed is a
    // 32-bit number, as the file's typed means and s.d.s are.
    EXPECT_EQ(measures[1][1].toDouble(), 9.8);
    EXPECT_EQ(measures[3][2].toDouble(), static_cast<double>(0.7f));
    EXPECT_EQ(measures[0][3].toDouble(), 120.0);
    EXPECT_EQ(measures[2][3].toDouble(), 250.5);
    // The unset number stays NULL; a 0 written here would turn an unknown number into a count of
    // no fish.
    EXPECT_FALSE(measures[3][3].isValid());

    // The numbers move with their rows: the first row deleted, one typed in
    // before the last, which has none.
    SpreadGrid& g = *w.grdData();
    // Traced by mean: the rows 14.2, 9.8, 8.4, 12.5 become 9.8, 8.4, 12.5 after the delete. The
    // insert at row 3 gives 9.8, 8.4, empty, 12.5, and the empty row takes the mean 20. The
    // populations must then read 300, 250.5, NULL, NULL; numbers kept by position instead would
    // leave 120 on the first row.
    g.SetActiveCell(5, 1);
    w.DeleteRow();
    g.SetActiveCell(5, 3);
    w.InsertRow();
    for (int c = 1; c <= 5; ++c)
        typeCell(w, c, 3, QStringList{"2", "3", "1998", "20", "2"}[c - 1]);
    ASSERT_TRUE(w.SaveFile());
    measures = rows(file, sql);
    ASSERT_EQ(measures.size(), 4u);
    EXPECT_EQ(measures[0][3].toDouble(), 300.0);
    EXPECT_EQ(measures[1][3].toDouble(), 250.5);
    EXPECT_EQ(measures[2][1].toDouble(), 20.0);
    EXPECT_FALSE(measures[2][3].isValid());
    EXPECT_FALSE(measures[3][3].isValid());
    EXPECT_EQ(measures[3][1].toDouble(), 12.5);
}

TEST_F(MsdEditorTest, OpeningADamagedFileSaysSo)
{
    struct Case {
        const char* name;
        const char* sql;
        const char* fault; // named after "The file F cannot be read: "
    };
    const std::vector<Case> cases = {
        {"Null species", "INSERT INTO \"MSD\" VALUES (NULL, '', 'cm', NULL, '')",
         "in the header the field Speciesname holds no value"},
        {"Null remarks", "INSERT INTO \"MSD\" VALUES ('Sp', '', 'cm', NULL, NULL)",
         "in the header the field Remarks holds no value"},
        {"components without a header", "INSERT INTO \"MSD_Measures\" (\"DateDay\", \"DateMonth\", \"DateYear\", "
                                        "\"Length\", \"SD\") VALUES (1, 2, 1999, 10, 1)",
         "it has no header record"},
        {"missing table", "DROP TABLE \"MSD_Measures\"", "the table \"MSD_Measures\" is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = CopyTemplateTo("MSD", dir_.path(), c.name);
        {
            Database db(file);
            if (c.sql)
                db.execute(c.sql);
            // Without a header record this file would have a second fault, and the message could
            // name that instead of the missing table.
            if (QString(c.name) == "missing table")
                db.execute("INSERT INTO \"MSD\" VALUES ('Sp', '', 'cm', NULL, '')");
        }
        ScopedScriptedResponder responder;
        openEditor(file, false);
        ExpectDamagedFileMessage(*responder, FileRefusalMessage(file, c.fault));
    }
    // Not a database at all: nothing more is known.
    ASSERT_TRUE(WriteFileBytes(path("notes.msd"), "just some text, not a database"));
    ScopedScriptedResponder responder;
    openEditor(path("notes.msd"), false);
    ExpectDamagedFileMessage(*responder, CorruptedFileMessage(path("notes.msd")));
}

// The limit is tested at its edge: 32767 records load and fill the grid, and one more is refused.
TEST_F(MsdEditorTest, HoldsNoMoreRowsThanTheOtherEditors)
{
    const struct {
        int rows;
        bool loads;
        const char* shown; // as a refusal prints it
    } cases[] = {{32767, true, ""}, {32768, false, "32,768"}, {40000, false, "40,000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        const QString file = CopyTemplateTo("MSD", dir_.path(), QStringLiteral("rows%1").arg(c.rows));
        {
            Database db(file);
            db.execute("INSERT INTO \"MSD\" (\"Speciesname\", \"Other_ID\", \"Unit_Of_Measurement\", \"Remarks\") "
                       "VALUES ('Sp', '', 'cm', '')");
            // The recursive query counts i from 1 to the bound number and makes one record from
            // each i. Days run from 1 to 28, so they exist in any month and no message about dates
            // disturbs the checks below.
            db.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                       "INSERT INTO \"MSD_Measures\" (\"DateDay\", \"DateMonth\", \"DateYear\", \"Length\", \"SD\") "
                       "SELECT 1 + i % 28, 1 + i % 12, 1990, 10 + i % 50, 1.5 FROM n",
                       {c.rows});
        }
        ScopedScriptedResponder responder;
        frmMSD& w = openEditor(file, c.loads);
        if (c.loads) {
            EXPECT_TRUE(responder->messages().empty());
            ASSERT_EQ(w.grdData()->MaxRows(), 32767);
            // The last record has i = 32767, and 32767 % 50 is 17, so its mean is 27. Finding it
            // in the last row shows that the file was read through to its end.
            EXPECT_EQ(rowTexts(w, 32767)[3].toDouble(), 10 + 32767 % 50);
            // Full: no row more.
            w.grdData()->SetActiveCell(1, 100);
            w.InsertRow();
            EXPECT_EQ(w.grdData()->MaxRows(), 32767);
        } else {
            // A sound file, only too large: told so with both counts, not called corrupted.
            ASSERT_EQ(responder->messages().size(), 1u);
            EXPECT_EQ(responder->messages()[0].text.toStdString(),
                      QStringLiteral("The file %1 holds %2 records, more than the 32,767 this editor can hold. It is "
                                     "too large to be opened in the editor.")
                          .arg(QDir::toNativeSeparators(file), QLatin1String(c.shown))
                          .toStdString());
            EXPECT_EQ(responder->messages()[0].title, "File Too Large");
            // A refused file must not leave its records in the grid; the bound allows for a single
            // row.
            EXPECT_LE(w.grdData()->MaxRows(), 1);
        }
    }
}

TEST_F(MsdEditorTest, SaveAsCopiesTheFileAsLastSavedAndKeepsTheEditsPending)
{
    frmMSD& w = filledEditor({{"1", "1", "2000", "10", "1"}});
    ASSERT_TRUE(w.SaveFile());
    const QString original = w.Caption();
    const QByteArray saved = bytes(original);
    // The file keeps the mean 10 while the window holds 25, so a copy made by Save As must equal
    // the saved bytes and not what the window shows.
    typeCell(w, 4, 1, "25");
    ScopedScriptedResponder responder;

    // Any ending gets the type's extension. An existing file of the name so
    // made, which no save dialog asked about, is replaced only on Yes.
    {
        QFile old(path("copy.txt.msd"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old contents");
    }
    // Answers are queued ahead because the question is asked inside SaveFileAs. No must keep both
    // the window's file name and the old file; Yes replaces that file.
    responder->queueAnswer(MsgResult::No);
    EXPECT_FALSE(w.SaveFileAs(path("copy.txt")));
    EXPECT_EQ(w.Caption(), original);
    EXPECT_EQ(bytes(path("copy.txt.msd")), "old contents");
    responder->queueAnswer(MsgResult::Yes);
    ASSERT_TRUE(w.SaveFileAs(path("copy.txt")));
    ASSERT_EQ(responder->messages().size(), 2u);
    for (const MessageRecord& m : responder->messages())
        EXPECT_EQ(m.text, "The file " + path("copy.txt.msd") + " already exists. Do you want to replace it?");
    responder->clear();
    EXPECT_EQ(w.Caption(), path("copy.txt.msd"));
    EXPECT_EQ(bytes(path("copy.txt.msd")), saved);
    // The copy holds the saved 10 and the window 25, so the window is still unsaved although Save
    // As succeeded.
    EXPECT_FALSE(w.IsSaved());
    // MSD in capitals counts as the type's extension, so no second one is appended, whereas
    // copy.txt became copy.txt.msd.
    ASSERT_TRUE(w.SaveFileAs(path("Other.MSD")));
    EXPECT_EQ(w.Caption(), path("Other.MSD"));

    // The pending edit goes to the new file with the next save; the first stays.
    ASSERT_TRUE(w.SaveFile());
    EXPECT_EQ(rows(path("Other.MSD"), "SELECT \"Length\" FROM \"MSD_Measures\"")[0][0].toDouble(), 25.0);
    EXPECT_EQ(bytes(original), saved);
    EXPECT_TRUE(responder->messages().empty());

    // A copy that fails is reported and the window keeps its file.
    QFile::remove(path("Other.MSD"));
    EXPECT_FALSE(w.SaveFileAs(path("third.msd")));
    ASSERT_EQ(responder->messages().size(), 1u);
    EXPECT_TRUE(responder->messages()[0].text.startsWith("File Save Error. File not saved!"));
    EXPECT_EQ(w.Caption(), path("Other.MSD"));
    EXPECT_FALSE(QFile::exists(path("third.msd")));
    // Save As onto the window's own file changes nothing.
    frmMSD& same = openEditor(original);
    EXPECT_TRUE(same.SaveFileAs(original));
    EXPECT_EQ(bytes(original), saved);
}

// Such dates stop a save but not an open: the window must load the file so that the user can
// correct it there, guided by the record numbers in the message.
TEST_F(MsdEditorTest, AFileDatedOnADayTheCalendarLacksOpensForRepairNamingTheRecord)
{
    const QString file = CopyTemplateTo("MSD", dir_.path(), "dated");
    {
        Database db(file);
        db.execute("INSERT INTO \"MSD\" VALUES ('Sp', '', 'cm', NULL, '')");
        // Record 1 has a real date. Record 2 is dated 31 February and record 3 has month 13, so
        // the message must list 2 and 3.
        for (const QVariantList& r : std::vector<QVariantList>{{15, 1, 2001, 20.0, 1.0},
                                                               {31, 2, 2001, 25.0, 1.5},
                                                               {1, 13, 2001, 30.0, 2.0}})
            db.execute("INSERT INTO \"MSD_Measures\" (\"DateDay\", \"DateMonth\", \"DateYear\", \"Length\", \"SD\") "
                       "VALUES (?, ?, ?, ?, ?)",
                       r);
    }
    ScopedScriptedResponder responder;
    frmMSD& w = openEditor(file);
    ASSERT_EQ(responder->messages().size(), 1u);
    EXPECT_TRUE(responder->lastText().startsWith("Records 2, 3 hold dates the calendar lacks"))
        << responder->lastText().toStdString();
    EXPECT_EQ(rowTexts(w, 2), (QStringList{"31", "2", "2001", "25", "1.5"}));

    // Repaired in the grid, saved, and read by the analyses.
    ASSERT_TRUE(typeCell(w, 1, 2, "28"));
    ASSERT_TRUE(typeCell(w, 2, 3, "12"));
    // Drops the message given at opening, so that a failure below prints what the save or ReadMSD
    // reported.
    responder->clear();
    ASSERT_TRUE(w.SaveFile()) << responder->lastText().toStdString();
    ReadMSD(file);
    EXPECT_FALSE(ReadError) << responder->lastText().toStdString();
}
