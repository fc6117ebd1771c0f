// Saving the grouped length-frequency editor: what reaches the file, in which
// order, what the analyses read back, and every check that stops a save
// before anything is written.
#include "FileContents.h"
#include "LfqEditorFixture.h"

#include "common/SpreadGrid.h"
#include "core/MessageService.h"
#include "core/ProgramFolder.h"
#include "datafiles/DataReaders.h"
#include "datafiles/LFQWriter.h"
#include "editors/lf/frmLFQSub.h"
#include "storage/Database.h"

#include <sqlite3.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextEdit>

TEST_F(LfqEditorTest, OneSampleIsTheFullColumnOfClassesAndReadsBackForTheAnalyses)
{
    ScopedScriptedResponder responder;
    frmLFQ& w = newEditor();
    typeLayout(w, "Sardinella", "10.5", "1");
    // Five classes; the empty cell inside the sample is a zero frequency.
    addSample(w, "15/6/1998", {"3", "", "7", "12", "2.5"});
    ASSERT_TRUE(w.SaveFile());
    EXPECT_TRUE(w.IsSaved());
    EXPECT_TRUE(responder->messages().empty()) << responder->lastText().toStdString();

    const auto measures =
        rows(w.Caption(), "SELECT \"SampleNo\", \"Midlength\", \"Frequency\" FROM \"GLF_Measures\" ORDER BY rowid");
    ASSERT_EQ(measures.size(), 5u);
    const double expected[5] = {3, 0, 7, 12, 2.5};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(measures[i][0].toInt(), 1);
        EXPECT_DOUBLE_EQ(measures[i][1].toDouble(), 10.5 + i);
        EXPECT_DOUBLE_EQ(measures[i][2].toDouble(), expected[i]);
    }
    EXPECT_DOUBLE_EQ(measures[3][1].toDouble(), 13.5); // class 4
    const auto samples = rows(w.Caption(), "SELECT \"SampleNo\", \"Sampling_Day\", \"Sampling_Month\", "
                                           "\"Sampling_Year\" FROM \"Sample_LF\"");
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples[0], (QVariantList{1, 15, 6, 1998}));
    const auto header = rows(w.Caption(), "SELECT * FROM \"Grouped_LF\"");
    ASSERT_EQ(header.size(), 1u);
    EXPECT_EQ(header[0], (QVariantList{"Sardinella", "", "cm", "Total length (TL)", 10.5, 1.0, ""}));

    // The reader of the analyses takes the layout saved.
    ReadLFQ(w.Caption());
    ASSERT_FALSE(ReadError);
    EXPECT_EQ(ActiveDataHeader.NumSamples, 1);
    EXPECT_EQ(ActiveDataHeader.NumClasses, 5);
    EXPECT_DOUBLE_EQ(ActiveDataHeader.LargestML, 14.5);
    EXPECT_DOUBLE_EQ(LFFrequencies(1, 4), 12.0);
    EXPECT_EQ(SampleDay(1), 15);
}

TEST_F(LfqEditorTest, SamplesAreSavedInDateOrderWithTheirHeadersAndReopenExactly)
{
    ScopedScriptedResponder responder;
    frmLFQ& w = newEditor();
    typeLayout(w, "Leiognathus", "5", "2");
    typeInto(w.txtLFQ[1], "Station 4");
    w.rtxtLFQ->setPlainText("Trawl survey");
    auto area = [](const QString& text) { return [text](frmLFQSub& d) { d.txtArea->setPlainText(text); }; };
    addSample(w, "20/5/1999", {"1", "2"}, area("May"));
    addSample(w, "3/1/1999", {"3", "4", "5"}, area("January"));
    addSample(w, "11/9/1998", {"", "6"}, area("September"));
    ASSERT_TRUE(w.SaveFile());

    // The window shows the new order.
    SpreadGrid& g = *w.grdData();
    EXPECT_EQ(g.Text(1, 0), "11/09/1998");
    EXPECT_EQ(g.Text(2, 0), "03/01/1999");
    EXPECT_EQ(g.Text(3, 0), "20/05/1999");
    EXPECT_EQ(g.MaxRows(), 3); // rows below the last value dropped
    const auto samples = rows(w.Caption(), "SELECT \"SampleNo\", \"Sampling_Day\", \"Sampling_Month\", "
                                           "\"Sampling_Year\", \"Area\" FROM \"Sample_LF\" ORDER BY \"SampleNo\"");
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_EQ(samples[0], (QVariantList{1, 11, 9, 1998, "September"}));
    EXPECT_EQ(samples[1], (QVariantList{2, 3, 1, 1999, "January"}));
    EXPECT_EQ(samples[2], (QVariantList{3, 20, 5, 1999, "May"}));
    const auto measures = rows(w.Caption(), "SELECT \"SampleNo\", \"Frequency\" FROM \"GLF_Measures\" ORDER BY rowid");
    ASSERT_EQ(measures.size(), 9u);
    const double expected[9] = {0, 6, 0, 3, 4, 5, 1, 2, 0};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(measures[i][0].toInt(), i / 3 + 1);
        EXPECT_DOUBLE_EQ(measures[i][1].toDouble(), expected[i]) << i;
    }

    // Reopened, the window holds what was saved; saved again, the file is the same.
    frmLFQ& again = openEditor(w.Caption());
    EXPECT_EQ(again.txtLFQ[0]->text(), "Leiognathus");
    EXPECT_EQ(again.txtLFQ[1]->text(), "Station 4");
    EXPECT_EQ(again.txtLFQ[2]->text(), "5");
    EXPECT_EQ(again.txtLFQ[3]->text(), "2");
    EXPECT_EQ(again.rtxtLFQ->toPlainText(), "Trawl survey");
    EXPECT_TRUE(again.IsSaved());
    SpreadGrid& r = *again.grdData();
    ASSERT_EQ(r.MaxCols(), 3);
    EXPECT_EQ(r.MaxRows(), 10); // fewer classes than the first 10 rows
    EXPECT_EQ(r.Text(1, 0), "11/9/1998");
    EXPECT_EQ(r.Text(0, 1), "5.0");
    EXPECT_EQ(r.Text(0, 3), "9.0");
    for (int c = 1; c <= 3; ++c)
        for (int row = 1; row <= 3; ++row)
            EXPECT_EQ(r.Text(c, row), expected[(c - 1) * 3 + row - 1] > 0
                                          ? QString::number(expected[(c - 1) * 3 + row - 1])
                                          : QString())
                << c << "," << row;
    ASSERT_TRUE(again.SampleHeader(2).has_value());
    EXPECT_EQ(again.SampleHeader(2)->Area, "January");
    const QVariantList before = rows(w.Caption(), "SELECT * FROM \"Sample_LF\" ORDER BY rowid")[1];
    ASSERT_TRUE(again.SaveFile());
    EXPECT_EQ(rows(w.Caption(), "SELECT * FROM \"Sample_LF\" ORDER BY rowid")[1], before);
    EXPECT_EQ(rows(w.Caption(), "SELECT COUNT(*) FROM \"GLF_Measures\"")[0][0].toInt(), 9);
    EXPECT_TRUE(responder->messages().empty()) << responder->lastText().toStdString();
}

TEST_F(LfqEditorTest, EmptySamplesAreNotStoredAndAKeptEmptySampleStopsTheSave)
{
    // A trailing sample without values goes silently; one inside is offered
    // for deletion: Yes deletes it, No stops the save once, with a message.
    struct Case {
        MsgResult answer;
        bool saved;
    };
    for (const Case c : {Case{MsgResult::Yes, true}, Case{MsgResult::No, false}}) {
        SCOPED_TRACE(c.saved ? "Yes" : "No");
        ScopedScriptedResponder responder;
        frmLFQ& w = newEditor(c.saved ? "yes" : "no");
        const QByteArray original = bytes(w.Caption());
        typeLayout(w, "Sp", "10", "1");
        addSample(w, "1/1/2000", {"4"});
        addSample(w, "1/2/2000", {});
        addSample(w, "1/3/2000", {"5"});
        addSample(w, "1/4/2000", {}); // trailing
        responder->queueAnswer(c.answer);
        EXPECT_EQ(w.SaveFile(), c.saved);
        // Only the inner empty sample was offered, once.
        int offers = 0;
        for (const MessageRecord& m : responder->messages())
            offers += m.text == "The sample of 01/02/2000 will be deleted. Are you sure?";
        EXPECT_EQ(offers, 1);
        if (c.saved) {
            EXPECT_EQ(w.grdData()->MaxCols(), 2);
            EXPECT_EQ(rows(w.Caption(), "SELECT COUNT(*) FROM \"Sample_LF\"")[0][0].toInt(), 2);
            EXPECT_EQ(
                rows(w.Caption(), "SELECT \"Frequency\" FROM \"GLF_Measures\" WHERE \"SampleNo\" = 2")[0][0].toDouble(),
                5.0);
        } else {
            EXPECT_EQ(responder->lastText(), "Sample No.2 has no frequencies. Data was not saved to disk. Please "
                                             "enter its frequencies or delete the sample and try again.");
            EXPECT_EQ(bytes(w.Caption()), original);
            EXPECT_FALSE(w.IsSaved());
            EXPECT_EQ(w.grdData()->MaxCols(), 3);
        }
    }
}

TEST_F(LfqEditorTest, DeletingSampleTwoOfFourRenumbersOnlyWhenSaved)
{
    const QString file = saveFile({"1/1/2000", "1/2/2000", "1/3/2000", "1/4/2000"}, {{"1"}, {"2"}, {"3"}, {"4"}});
    const QByteArray saved = bytes(file);
    {
        ScopedScriptedResponder responder;
        frmLFQ& w = openEditor(file);
        responder->queueAnswer(MsgResult::Yes);
        w.DeleteCol(2);
        EXPECT_EQ(responder->messages()[0].text, "The sample of 1/2/2000 will be deleted. Are you sure?");
        EXPECT_EQ(responder->messages()[0].buttons, MsgButtons::YesNo);
        EXPECT_EQ(w.grdData()->MaxCols(), 3);
        EXPECT_EQ(w.grdData()->Text(2, 0), "1/3/2000");
        EXPECT_EQ(w.SampleHeader(2)->Sampling_Month, 3);
        // Nothing reaches the file before the save: closing without saving keeps it whole.
        EXPECT_EQ(bytes(file), saved);
        responder->queueAnswer(MsgResult::No);
        EXPECT_TRUE(w.close());
        EXPECT_EQ(bytes(file), saved);
    }
    ScopedScriptedResponder responder;
    frmLFQ& w = openEditor(file);
    responder->queueAnswer(MsgResult::Yes);
    w.DeleteCol(2);
    ASSERT_TRUE(w.SaveFile());
    const auto samples = rows(file, "SELECT \"SampleNo\", \"Sampling_Month\" FROM \"Sample_LF\" ORDER BY \"SampleNo\"");
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_EQ(samples[1], (QVariantList{2, 3})); // the former sample 3
    EXPECT_EQ(rows(file, "SELECT \"Frequency\" FROM \"GLF_Measures\" WHERE \"SampleNo\" = 2")[0][0].toDouble(), 3.0);

    // Column 0 holds the midlengths: no sample to delete, nothing asked.
    responder->clear();
    w.DeleteCol(0);
    EXPECT_TRUE(responder->messages().empty());
    EXPECT_EQ(w.grdData()->MaxCols(), 3);
}

TEST_F(LfqEditorTest, AFailedSaveLeavesTheFileAsItWasAndTheWindowUnsaved)
{
    const QString file = saveFile({"1/1/2000"}, {{"1", "2"}});
    const QByteArray saved = bytes(file);
    ScopedScriptedResponder responder;
    frmLFQ& w = openEditor(file);
    ASSERT_TRUE(typeCell(w, 1, 1, "9"));
    EXPECT_FALSE(w.IsSaved());

    // No template to build the new file from.
    QTemporaryDir emptyProgramFolder;
    const QString program = ProgramFolder();
    SetProgramFolder(emptyProgramFolder.path());
    const bool result = w.SaveFile();
    SetProgramFolder(program);
    EXPECT_FALSE(result);
    EXPECT_TRUE(responder->lastText().startsWith("File Save Error. File not saved!"));
    EXPECT_EQ(bytes(file), saved);
    EXPECT_FALSE(w.IsSaved());
    EXPECT_FALSE(QFile::exists(file + ".saving"));

    // Closing: Yes tries the save again; it fails, so the window stays open.
    SetProgramFolder(emptyProgramFolder.path());
    responder->queueAnswer(MsgResult::Yes);
    const bool closed = w.close();
    SetProgramFolder(program);
    EXPECT_FALSE(closed);
    EXPECT_EQ(bytes(file), saved);
    // With the template back the same window saves.
    EXPECT_TRUE(w.SaveFile());
    EXPECT_EQ(rows(file, "SELECT \"Frequency\" FROM \"GLF_Measures\" ORDER BY rowid")[0][0].toDouble(), 9.0);
}

TEST_F(LfqEditorTest, ChecksRunBeforeAnythingIsWritten)
{
    const QString file = saveFile({"1/1/2000", "2/2/2000"}, {{"1"}, {"2"}});
    const QByteArray saved = bytes(file);
    struct Case {
        const char* name;
        std::function<void(frmLFQ&)> edit;
        QString message;
    };
    const std::vector<Case> cases = {
        {"three blank boxes",
         [](frmLFQ& w) {
             for (int i : {0, 2, 3})
                 typeInto(w.txtLFQ[static_cast<std::size_t>(i)], "  ");
         },
         "The fields Class interval, Smallest midlength and Species name are required. Please fill appropriate "
         "values."},
        {"text typed in a class box that was never left", [](frmLFQ& w) { typeInto(w.txtLFQ[3], "abc"); },
         "The input data is invalid. The smallest class midlength and class interval should be within the range of "
         "0.25 to 999 only. Please correct input."},
        {"an undated sample",
         [](frmLFQ& w) {
             w.grdData()->SetText(2, 0, "");
             typeCell(w, 2, 1, "5");
         },
         "Sample No.2 does not have a sampling date. Data was not saved to disk. Please correct the error and "
         "try again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedScriptedResponder responder;
        frmLFQ& w = openEditor(file);
        c.edit(w);
        EXPECT_FALSE(w.SaveFile());
        EXPECT_EQ(responder->lastText(), c.message);
        EXPECT_EQ(bytes(file), saved);
        EXPECT_FALSE(w.IsSaved());
    }
}

TEST_F(LfqEditorTest, HeaderAndMidlengthsComeFromTheSameNumbers)
{
    // The interval box is changed and the window saved without leaving the
    // box: both the header and the midlengths use the new interval.
    const QString file = saveFile({"1/1/2000"}, {{"1", "2", "3"}});
    ScopedScriptedResponder responder;
    frmLFQ& w = openEditor(file);
    typeInto(w.txtLFQ[3], "2.5");
    ASSERT_TRUE(w.SaveFile());
    EXPECT_DOUBLE_EQ(rows(file, "SELECT \"Class_Interval\" FROM \"Grouped_LF\"")[0][0].toDouble(), 2.5);
    const auto mids = rows(file, "SELECT \"Midlength\" FROM \"GLF_Measures\" ORDER BY rowid");
    ASSERT_EQ(mids.size(), 3u);
    EXPECT_DOUBLE_EQ(mids[2][0].toDouble(), 10.5 + 2 * 2.5);
    EXPECT_EQ(w.grdData()->Text(0, 3), "15.5");
}

TEST_F(LfqEditorTest, ASingleStoredAsADoubleShowsAsTheUserWouldWriteIt)
{
    // A converted file holds its header numbers as widened singles: a
    // smallest midlength of 13.499999642372131 (13.5 as the converter left
    // it), its classes moved with it. The box shows 13.5.
    const QString file = saveFile({"1/1/2000"}, {{"1", "2", "3"}});
    const double smallest = 13.499999642372131;
    {
        Database db(file);
        db.execute("UPDATE \"Grouped_LF\" SET \"Smallest_ML\" = ?", {smallest});
        db.execute("UPDATE \"GLF_Measures\" SET \"Midlength\" = \"Midlength\" + ?", {smallest - 10.5});
    }
    ScopedScriptedResponder responder;
    frmLFQ& w = openEditor(file);
    EXPECT_EQ(w.txtLFQ[2]->text(), "13.5");
    EXPECT_EQ(w.txtLFQ[2]->text().toFloat(), static_cast<float>(smallest));
    EXPECT_EQ(w.txtLFQ[3]->text(), "1");
    EXPECT_EQ(w.grdData()->Text(0, 2), "14.5"); // the midlengths from the same single
}

TEST_F(LfqEditorTest, SaveAsGivesTheTypeExtensionAndReportsAFailure)
{
    ScopedScriptedResponder responder;
    frmLFQ& w = newEditor();
    typeLayout(w, "Sp", "10", "1");
    addSample(w, "1/1/2000", {"4"});
    ASSERT_TRUE(w.SaveFileAs(path("copy")));
    EXPECT_EQ(w.Caption(), path("copy.lfq"));
    EXPECT_TRUE(QFile::exists(path("copy.lfq")));
    ASSERT_TRUE(w.SaveFileAs(path("other.LFQ")));
    EXPECT_EQ(w.Caption(), path("other.LFQ"));
    EXPECT_TRUE(responder->messages().empty());

    // A folder that does not exist: the user is told and the caption stays.
    EXPECT_FALSE(w.SaveFileAs(path("missing/folder/x.lfq")));
    EXPECT_EQ(responder->lastText(), "The file " + path("missing/folder/x.lfq") + " cannot be saved: the folder " +
                                         path("missing/folder") + " does not exist.");
    EXPECT_EQ(w.Caption(), path("other.LFQ"));
}

TEST_F(LfqEditorTest, SavingAnEmptyGridOffersToDeleteTheFile)
{
    struct Case {
        MsgResult answer;
        bool fileKept;
    };
    for (const Case c : {Case{MsgResult::No, true}, Case{MsgResult::Yes, false}}) {
        SCOPED_TRACE(c.fileKept ? "No" : "Yes");
        ScopedScriptedResponder responder;
        frmLFQ& w = newEditor(c.fileKept ? "kept" : "deleted");
        const QString file = w.Caption();
        const QPointer<frmLFQ> window(&w);
        typeLayout(w, "Sp", "10", "1");
        w.show();
        responder->queueAnswer(c.answer);
        EXPECT_FALSE(w.SaveFile());
        ASSERT_GE(responder->messages().size(), 1u);
        EXPECT_EQ(responder->messages()[0].text, "The grid is empty. Do you wish to delete this file?");
        EXPECT_EQ(QFile::exists(file), c.fileKept);
        if (c.fileKept) {
            EXPECT_EQ(responder->messages().size(), 1u);
            EXPECT_TRUE(w.isVisible());
            EXPECT_EQ(w.grdData()->MaxRows(), 10); // the grid stays as it was
        } else {
            EXPECT_EQ(responder->lastText(), "File " + file + " deleted.");
            ASSERT_FALSE(window.isNull());
            EXPECT_FALSE(window->isVisible()); // closed without a further question
            EXPECT_EQ(responder->messages().size(), 2u);
        }
    }
}

// The deletion of an emptied file rests on the file as the window read it:
// once another program has committed into it since, the user is asked
// first; No keeps the file, with that commit, and the window as it was.
TEST_F(LfqEditorTest, DeletingAnEmptiedFileThatAnotherProgramChangedAsksFirst)
{
    const QString file = saveFile({"1/3/2001"}, {{"4", "7", "2"}}, QStringLiteral("theirs"));
    delete editors_.back().data(); // the editor that wrote it
    ScopedScriptedResponder responder;
    frmLFQ& w = openEditor(file);
    w.show();
    responder->queueAnswer(MsgResult::Yes); // delete the sample
    w.DeleteCol(1);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "UPDATE \"Grouped_LF\" SET \"Remarks\" = 'theirs'", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    const QByteArray theirs = FileBytes(file);
    responder->clear();
    responder->queueAnswer(MsgResult::Yes); // delete the file
    responder->queueAnswer(MsgResult::No);  // although it changed
    EXPECT_FALSE(w.SaveFile());
    QStringList texts;
    for (const MessageRecord& m : responder->messages())
        texts << m.text;
    EXPECT_EQ(texts, QStringList({QStringLiteral("The grid is empty. Do you wish to delete this file?"),
                                  QStringLiteral("The file %1 was changed by another program since it was opened "
                                                 "here. Delete it all the same?")
                                      .arg(QDir::toNativeSeparators(file))}));
    EXPECT_EQ(FileBytes(file), theirs);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.HasUnsavedChanges());
}

// A change of the file's times, its mode or an extended attribute alone
// between two saves of a window working alone (touch, chmod to the same
// mode: sync clients and backup tools make such changes) asks nothing, in
// either journal mode: the second save writes what the window shows.
TEST_F(LfqEditorTest, ASaveAfterAChangeOfTheFilesTimesOrModeAloneAsksNothing)
{
    const struct {
        const char* name;
        MetadataChange change;
    } changes[] = {{"touched", MetadataChange::Touched},
                   {"its mode set as it was", MetadataChange::SameModeSet},
                   {"an extended attribute set", MetadataChange::AttributeSet}};
    int n = 0;
    for (const bool logMode : {false, true})
        for (const auto& c : changes) {
            SCOPED_TRACE(std::string(c.name) + (logMode ? ", write-ahead-log mode" : ", rollback mode"));
            const QString file = saveFile({"1/3/2001"}, {{"4", "7", "2"}}, QStringLiteral("alone%1").arg(++n));
            delete editors_.back().data(); // the editor that wrote it
            if (logMode) {
                sqlite3* db = nullptr;
                ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
                          SQLITE_OK);
                EXPECT_EQ(sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr), SQLITE_OK);
                sqlite3_close(db);
            }
            ScopedScriptedResponder responder;
            frmLFQ& w = openEditor(file);
            w.show();
            ASSERT_TRUE(typeCell(w, 1, 2, "9"));
            ASSERT_TRUE(w.SaveFile()) << responder->lastText().toStdString();
            QString why;
            if (!ChangeMetadataOnly(file, c.change, &why)) {
                // Not every file system keeps extended attributes.
                if (c.change != MetadataChange::AttributeSet)
                    ADD_FAILURE() << "the file system refused the change: " << why.toStdString();
                w.close();
                continue;
            }
            ASSERT_TRUE(typeCell(w, 1, 3, "5"));
            EXPECT_TRUE(w.SaveFile());
            for (const MessageRecord& m : responder->messages())
                ADD_FAILURE() << m.title.toStdString() << ": " << m.text.toStdString();
            ReadLFQ(file);
            ASSERT_FALSE(ReadError);
            EXPECT_EQ(LFFrequencies(1, 2), 9.0);
            EXPECT_EQ(LFFrequencies(1, 3), 5.0);
            w.close();
        }
}

// A window's own saves of 20,000 frequencies and then of 2,000 (90 of its
// 100 samples deleted), in either journal mode, then the file's times moved
// alone (touch): the next save asks nothing and writes what the window shows.
TEST_F(LfqEditorTest, OwnSavesOfFewerFrequenciesThenATouchAskNothing)
{
    constexpr int kSamples = 100, kClasses = 200;
    LFQHeader header;
    header.SpeciesName = QStringLiteral("Sardinella");
    header.Unit = QStringLiteral("cm");
    header.MeasurementType = QStringLiteral("Total length (TL)");
    header.SmallestML = 10;
    header.ClassInterval = 1;
    std::vector<SampleDate> dates;
    Array2<double> frequencies(1, kSamples, 1, kClasses, 0.0);
    for (int s = 1; s <= kSamples; ++s) {
        dates.push_back({2001 + (s - 1) / 12, (s - 1) % 12 + 1, 15});
        for (int c = 1; c <= kClasses; ++c)
            frequencies(s, c) = (s * 7 + c) % 97 + 1;
    }
    for (const bool logMode : {false, true}) {
        SCOPED_TRACE(logMode ? "write-ahead-log mode" : "rollback mode");
        const QString file = path(logMode ? QStringLiteral("many-log.LFQ") : QStringLiteral("many.LFQ"));
        QString error;
        ASSERT_TRUE(WriteLFQFile(CopyTemplateTo(QStringLiteral("LFQ"), dir_.path(), QFileInfo(file).baseName()), header,
                                 dates, frequencies, &error))
            << error.toStdString();
        if (logMode) {
            Database db(file);
            db.execute(QStringLiteral("PRAGMA journal_mode = WAL"));
        }
        ScopedScriptedResponder responder;
        frmLFQ& w = openEditor(file);
        w.show();
        ASSERT_TRUE(typeCell(w, 1, 1, "93"));
        ASSERT_TRUE(w.SaveFile()) << responder->lastText().toStdString();
        for (int deleted = 0; deleted < kSamples - 10; ++deleted) {
            responder->queueAnswer(MsgResult::Yes); // delete the sample
            w.DeleteCol(std::int16_t(w.grdData()->MaxCols()));
        }
        ASSERT_EQ(w.grdData()->MaxCols(), 10);
        ASSERT_TRUE(w.SaveFile()) << responder->lastText().toStdString();
        QString why;
        ASSERT_TRUE(ChangeMetadataOnly(file, MetadataChange::Touched, &why)) << why.toStdString();
        responder->clear();
        ASSERT_TRUE(typeCell(w, 2, 3, "5"));
        EXPECT_TRUE(w.SaveFile());
        for (const MessageRecord& m : responder->messages())
            ADD_FAILURE() << m.title.toStdString() << ": " << m.text.toStdString();
        ReadLFQ(file);
        ASSERT_FALSE(ReadError);
        EXPECT_EQ(ActiveDataHeader.NumSamples, 10);
        EXPECT_EQ(LFFrequencies(1, 1), 93.0);
        EXPECT_EQ(LFFrequencies(2, 3), 5.0);
        w.close();
    }
}

TEST_F(LfqEditorTest, AFileDeletedByAnotherEditorIsToldAsDeletedAndItsEditorKeepsWhatItShows)
{
    // The other editor open on the file, with and without changes of its own.
    for (const bool changed : {true, false}) {
        SCOPED_TRACE(changed ? "the other editor has unsaved changes" : "the other editor has none");
        const QString file =
            saveFile({"1/3/2001"}, {{"4", "7", "2"}}, changed ? QStringLiteral("changed") : QStringLiteral("same"));
        delete editors_.back().data(); // the editor that wrote it
        ScopedScriptedResponder responder;
        frmLFQ& other = openEditor(file);
        frmLFQ& deleting = openEditor(file);
        other.show();
        deleting.show();
        if (changed) {
            ASSERT_TRUE(typeCell(other, 1, 2, "9"));
        }
        ASSERT_EQ(other.HasUnsavedChanges(), changed);
        const QString shown = other.grdData()->Text(1, 2);

        // The deleting editor's only sample goes; its save offers to delete the file.
        responder->queueAnswer(MsgResult::Yes); // delete the sample
        deleting.DeleteCol(1);
        responder->clear();
        responder->queueAnswer(MsgResult::Yes); // delete the file
        if (changed)
            responder->queueAnswer(MsgResult::Yes); // the other editor's question
        EXPECT_FALSE(deleting.SaveFile());
        EXPECT_FALSE(QFile::exists(file));

        QStringList texts;
        for (const MessageRecord& m : responder->messages())
            texts << m.text;
        QStringList expected{QStringLiteral("The grid is empty. Do you wish to delete this file?")};
        if (changed) {
            expected << "The file " + file +
                            " is open in an editor that has unsaved changes. Deleting the file leaves that editor "
                            "with what it shows, saved in no file until it is saved again. Do you want to delete "
                            "the file?";
        }
        expected << "The file " + file +
                        " was deleted. This editor keeps what it shows; save it to write the file again."
                 << "File " + file + " deleted.";
        EXPECT_EQ(texts.join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());

        // The other editor shows what it showed, unsaved; its save writes the
        // file again (the deleting editor has closed and gone).
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(other.isVisible());
        EXPECT_EQ(other.grdData()->Text(1, 2), shown);
        EXPECT_TRUE(other.HasUnsavedChanges());
        responder->clear();
        ASSERT_TRUE(other.SaveFile()) << responder->lastText().toStdString();
        for (const MessageRecord& m : responder->messages())
            ADD_FAILURE() << m.title.toStdString() << ": " << m.text.toStdString();
        ReadLFQ(file);
        ASSERT_FALSE(ReadError);
        EXPECT_EQ(LFFrequencies(1, 2), changed ? 9.0 : 7.0);
        other.close();
    }
}

TEST_F(LfqEditorTest, AFileGoneFromDiskIsToldAsNotFoundNeverAsCorrupted)
{
    // Renamed by another program while its editor was open, then opened again
    // under its old name (a reload reads it the same way).
    const QString file = saveFile({"1/3/2001"}, {{"4", "7", "2"}});
    ASSERT_TRUE(QFile::rename(file, file + ".moved"));
    ScopedScriptedResponder responder;
    openEditor(file, false);
    ASSERT_EQ(responder->messages().size(), 1u);
    EXPECT_EQ(responder->lastText(),
              "The file " + file + " cannot be found. It may have been deleted, moved or renamed.");
    EXPECT_EQ(responder->messages()[0].title, QStringLiteral("File Not Found"));
    // The analyses' reader says the same.
    responder->clear();
    ReadLFQ(file);
    EXPECT_TRUE(ReadError);
    EXPECT_EQ(responder->lastText(),
              "The file " + file + " cannot be found. It may have been deleted, moved or renamed.");
}

TEST_F(LfqEditorTest, AFileOfManyClassesOpensWithAllItsRows)
{
    QStringList classes;
    for (int i = 1; i <= 25; ++i)
        classes << QString::number(i);
    const QString file = saveFile({"1/1/2000"}, {classes});
    EXPECT_EQ(rows(file, "SELECT COUNT(*) FROM \"GLF_Measures\"")[0][0].toInt(), 25);
    frmLFQ& w = openEditor(file);
    EXPECT_EQ(w.grdData()->MaxRows(), 25);
    EXPECT_EQ(w.grdData()->Text(1, 25), "25");
    EXPECT_EQ(w.grdData()->Text(0, 25), "34.5");
}
