// A write that rests on what a window read checks, under the engine's write
// lock, that the file still holds it: another program that commits while the
// write waits for that lock is never written over in silence. A computed
// write is refused; an editor's save asks first. Results written into another
// file check the files they were computed from under the lock of that file,
// and a refusal's advice, followed, leads to a write of the file as it is.
#include "EditorTestSupport.h"
#include "FileContents.h"
#include "HostileFilesFixture.h"
#include "OtherProgram.h"
#include "ScenarioFiles.h"
#include "ScenarioParts.h"
#include "ScenarioShown.h"
#include "UserGestures.h"
#include "WaitGuard.h"

#include "analyses/vpa_prediction/frmVPA2.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "core/ReplaceConsent.h"
#include "core/SettingsStore.h"
#include "datafiles/MSDWriter.h"
#include "datafiles/PRBWriter.h"
#include "datafiles/ScenarioFile.h"
#include "editors/other/frmScenario.h"
#include "storage/Database.h"
#include "storage/FilePaths.h"
#include "storage/FileStamp.h"
#include "storage/LockWait.h"
#include "storage/ReadBasis.h"
#include "storage/SaveSteps.h"
#include "storage/StorageMessages.h"
#include "storage/TemplateFileSave.h"
#include "tools/manipulation/frmAdjust.h"
#include "tools/manipulation/frmMerge.h"
#include "tools/manipulation/frmRaise.h"
#include "tools/manipulation/frmSampleWt.h"
#include "tools/manipulation/frmSmooth.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {
using WritesOverReadsTest = AnotherProgramTest;

QString Value(const QString& file, const QString& sql)
{
    Database db(file, Database::Mode::ReadOnly);
    return db.scalar(sql).toString();
}

// Another program that changes the frequency of the 10 cm class of sample 1
// to 999 in a write transaction, and commits it the first time the program
// waits for a lock while this object lives.
class CommitDuringTheWait {
public:
    explicit CommitDuringTheWait(const QString& file) : other_(file)
    {
        EXPECT_EQ(other_.run("BEGIN IMMEDIATE; UPDATE \"GLF_Measures\" SET \"Frequency\" = 999 WHERE \"SampleNo\" = 1 "
                             "AND \"Midlength\" = 10;"),
                  SQLITE_OK);
        EnginePatience() = std::chrono::milliseconds(kWaitGuardMs);
        ObserveLockWaits([this](const QString&) {
            if (!waited_) {
                EXPECT_EQ(other_.run("COMMIT;"), SQLITE_OK);
            }
            waited_ = true;
        });
    }
    ~CommitDuringTheWait() { ObserveLockWaits({}); }
    CommitDuringTheWait(const CommitDuringTheWait&) = delete;
    CommitDuringTheWait& operator=(const CommitDuringTheWait&) = delete;
    bool waited() const { return waited_; }

private:
    OtherProgram other_;
    bool waited_ = false;
};

// The sample weights of the file, by sample number.
std::vector<double> StoredWeights(const QString& file)
{
    Database db(file, Database::Mode::ReadOnly);
    std::vector<double> weights;
    for (const QVariantList& row : db.rows(QStringLiteral("SELECT \"Wt_Sample\" FROM \"Sample_LF\" ORDER BY \"SampleNo\"")))
        weights.push_back(row.front().toDouble());
    return weights;
}

// The mean weight of a fish of the class of midlength m and width w under
// W = 0.01 L^3: the integral of 0.01 L^3 over the class, divided by its width.
double MeanWeightOfClass(double m, double w)
{
    return 0.01 * (std::pow(m + w / 2, 4) - std::pow(m - w / 2, 4)) / (4 * w);
}

// The frequencies of sample 1 of the file, by class.
std::vector<double> FirstSample(const QString& file)
{
    Database db(file, Database::Mode::ReadOnly);
    std::vector<double> frequencies;
    for (const QVariantList& row : db.rows(QStringLiteral(
             "SELECT \"Frequency\" FROM \"GLF_Measures\" WHERE \"SampleNo\" = 1 ORDER BY \"Midlength\"")))
        frequencies.push_back(row.front().toDouble());
    return frequencies;
}

// A scenario editor shown and active, the file read.
void OpenScenarioShown(frmScenario& w, const QString& file)
{
    w.SetCaption(file);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    ASSERT_TRUE(w.OpenFile());
}

// A click on the tab of the editor's page.
void ShowScenarioPage(frmScenario& w, int page)
{
    QTabBar* bar = w.tabSCE->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
    ASSERT_EQ(w.tabSCE->currentIndex(), page);
}

// A Raise Samples window shown and active on file, sample 1 chosen and to be
// multiplied by a constant, into the file itself.
void RaiseFirstSampleOver(frmRaise& w, const QString& file, const QString& constant)
{
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.Initialize(file);
    ASSERT_EQ(w.lstRaise->count(), 3);
    ClickListRow(*w.lstRaise, 0);
    TypeOver(w.txtRaise[3], file);
    ClickCheckable(*w.optRaise[2]);
    TypeOver(w.txtRaise[4], constant);
}
} // namespace

// Another program changes a frequency while Update Samples waits for the
// lock: the weights, computed from the frequencies as they were, are not
// written; the file keeps the other program's change, and the window says
// its results are out of date instead of taking the changed file for its own.
TEST_F(WritesOverReadsTest, SampleWeightsOfFrequenciesChangedDuringTheWaitAreRefused)
{
    ScopedScriptedResponder messages;
    const QString file = WriteLfq(dir_.path(), QStringLiteral("weights"));
    const QString weights = QStringLiteral("SELECT group_concat(ifnull(\"Wt_Sample\", '-'), ' ') FROM \"Sample_LF\"");
    const QString frequency =
        QStringLiteral("SELECT \"Frequency\" FROM \"GLF_Measures\" WHERE \"SampleNo\" = 1 AND \"Midlength\" = 10");
    const QString before = Value(file, weights);
    frmSampleWt w;
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.Initialize(file);
    // The user types a and b and clicks Compute, then Update.
    TypeOver(w.txtSample[6], QStringLiteral("0.01"));
    TypeOver(w.txtSample[7], QStringLiteral("3"));
    QTest::mouseClick(w.cmdSample[frmSampleWt::kCompute], Qt::LeftButton);
    ASSERT_TRUE(w.cmdSample[frmSampleWt::kUpdate]->isEnabled()) << messages->lastText().toStdString();

    {
        const CommitDuringTheWait other(file);
        messages->clear();
        QTest::mouseClick(w.cmdSample[frmSampleWt::kUpdate], Qt::LeftButton);
        EXPECT_TRUE(other.waited());
    }
    EXPECT_EQ(messages->lastText(), QStringLiteral("The file ") + QDir::toNativeSeparators(file) +
                                        QStringLiteral(" has changed since the results were computed: nothing was "
                                                       "written. Compute again."));
    EXPECT_EQ(Value(file, frequency), "999");
    EXPECT_EQ(Value(file, weights), before);
    // The window holds the file as it was: it says so, and a second Update is refused at once.
    const auto* notice = w.findChild<QLabel*>(QStringLiteral("lblOutOfDate"));
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->isVisible());
    messages->clear();
    QTest::mouseClick(w.cmdSample[frmSampleWt::kUpdate], Qt::LeftButton);
    EXPECT_TRUE(messages->lastText().startsWith(QStringLiteral("The results are not written."))) << messages->lastText().toStdString();
    EXPECT_EQ(Value(file, weights), before);

    // As the refusal advises, the user computes again: Compute reads the
    // file as it is now, and Update writes the weights of its frequencies,
    // the other program's 999 fish of 10 cm among them.
    messages->clear();
    QTest::mouseClick(w.cmdSample[frmSampleWt::kCompute], Qt::LeftButton);
    EXPECT_FALSE(notice->isVisible());
    QTest::mouseClick(w.cmdSample[frmSampleWt::kUpdate], Qt::LeftButton);
    EXPECT_EQ(messages->lastText(), QStringLiteral("Sample weights for all samples were replaced with the computed values."));
    const std::vector<double> stored = StoredWeights(file);
    ASSERT_EQ(stored.size(), 3u);
    for (int s = 1; s <= 3; ++s) {
        double expected = 0;
        for (int c = 1; c <= 5; ++c)
            expected += (s == 1 && c == 1 ? 999.0 : 100.0 * s + c) * MeanWeightOfClass(10 + 2 * (c - 1), 2);
        EXPECT_NEAR(stored[static_cast<std::size_t>(s - 1)], expected, 0.05) << "sample " << s;
    }
}

// The scenario editor read the file before another program began a write
// transaction; its save, started while that transaction is open, waits, and
// once the other program has committed asks before it writes over that
// commit: No keeps the file and the window's unsaved changes, Yes saves.
TEST_F(WritesOverReadsTest, AScenarioSavedWhileAnotherProgramWritesAsksOnceItCommitted)
{
    ScopedScriptedResponder messages;
    const QString file = CopyTemplateTo(QStringLiteral("SCE"), dir_.path(), QStringLiteral("fishery"));
    PutScenarioHeader(file, {QStringLiteral("Coastal"), QStringLiteral("kept")});
    frmScenario w;
    w.SetCaption(file);
    ASSERT_TRUE(w.OpenFile());
    QTest::keyClicks(w.txtSCE[0], QStringLiteral(" bay"));
    ASSERT_TRUE(w.HasUnsavedChanges());
    const QString question = QStringLiteral("The file %1 was changed by another program since it was opened here. "
                                            "Replace it with what this window shows?")
                                 .arg(QDir::toNativeSeparators(file));
    EnginePatience() = std::chrono::milliseconds(kWaitGuardMs);
    for (const MsgResult answer : {MsgResult::No, MsgResult::Yes}) {
        SCOPED_TRACE(answer == MsgResult::Yes ? "Yes" : "No");
        const std::string remarks = answer == MsgResult::Yes ? "theirs again" : "theirs";
        OtherProgram other(file);
        ASSERT_EQ(other.run("BEGIN IMMEDIATE; UPDATE \"Header\" SET \"Remarks\" = '" + remarks + "';"), SQLITE_OK);
        std::vector<std::string> events;
        ObserveLockWaits([&](const QString&) {
            if (events.empty()) {
                EXPECT_EQ(other.run("COMMIT;"), SQLITE_OK);
            }
            events.push_back("waited");
        });
        const MessageTap asked([&](const MessageRecord& m) {
            if (m.text == question)
                events.push_back("asked");
        });
        messages->clear();
        messages->queueAnswer(answer);
        EXPECT_EQ(w.SaveFile(), answer == MsgResult::Yes);
        ObserveLockWaits({});
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.front(), "waited");
        EXPECT_EQ(events.back(), "asked");
        EXPECT_EQ(std::count(events.begin(), events.end(), "asked"), 1);
        if (answer == MsgResult::No) {
            EXPECT_EQ(Value(file, QStringLiteral("SELECT \"Title\" FROM \"Header\"")), "Coastal");
            EXPECT_EQ(Value(file, QStringLiteral("SELECT \"Remarks\" FROM \"Header\"")), "theirs");
            EXPECT_TRUE(w.HasUnsavedChanges());
            EXPECT_EQ(w.txtSCE[0]->text(), "Coastal bay");
        } else {
            EXPECT_EQ(Value(file, QStringLiteral("SELECT \"Title\" FROM \"Header\"")), "Coastal bay");
            EXPECT_FALSE(w.HasUnsavedChanges());
        }
    }
    // Its own save is what the window rests on now.
    QTest::keyClicks(w.txtSCE[0], QStringLiteral("s"));
    messages->clear();
    EXPECT_TRUE(w.SaveFile());
    EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
    EXPECT_EQ(Value(file, QStringLiteral("SELECT \"Title\" FROM \"Header\"")), "Coastal bays");
}


// The scenario editor's saves, each while another program holds a change of
// every part of the file (title and remarks, species, fleets, the selection
// and catches of the pair shown), committed while the save waits for the
// lock. Yes leaves the file holding what the window shows, part by part,
// whichever part the save was about, and the save says what it says without
// a question; No leaves the file with the other program's commit, and the
// window showing its change, unsaved.
TEST_F(WritesOverReadsTest, AfterYesAScenarioHoldsWhatItsEditorShowsPartByPart)
{
    ScopedScriptedResponder messages;
    const struct {
        const char* name;
        // The user's change and the gesture that stores it.
        std::function<void(frmScenario&, const QString& folder)> save;
        // The window shows the change.
        std::function<bool(frmScenario&)> shows;
        const char* told; // what the save says once done (empty: nothing)
    } saves[] = {
        {"the title typed and left with Tab",
         [&](frmScenario& w, const QString&) {
             ShowScenarioPage(w, 0);
             TypeOver(w.txtSCE[0], QStringLiteral("Coast bay"));
             QTest::keyClick(w.txtSCE[0], Qt::Key_Tab);
         },
         [](frmScenario& w) { return w.txtSCE[0]->text() == QLatin1String("Coast bay"); }, ""},
        {"a fleet added",
         [&](frmScenario& w, const QString& folder) {
             const QString gillnet = QDir(folder).filePath(QStringLiteral("gillnet.flt"));
             ASSERT_TRUE(PutFleetFile(gillnet, {QStringLiteral("Gillnet"), QStringLiteral("r")}));
             ShowScenarioPage(w, 0);
             ScopedScriptedFileDialog dialogs;
             dialogs->queuePath(gillnet);
             QTest::mouseClick(w.cmdSCE[2], Qt::LeftButton);
         },
         [](frmScenario& w) { return w.lstSCE[1]->count() == 2 && w.cmbSCE[1]->count() == 2; }, ""},
        {"R50 typed and Return",
         [](frmScenario& w, const QString&) {
             TypeOver(w.txtSCE[5], QStringLiteral("45"));
             QTest::keyClick(w.txtSCE[5], Qt::Key_Return);
         },
         [](frmScenario& w) { return w.txtSCE[5]->text() == QLatin1String("45"); }, "File saved successfully."},
        {"a catch typed and Save Catch Array",
         [](frmScenario& w, const QString&) {
             ASSERT_TRUE(TypeCell(*w.grdData(), 2, 3, QStringLiteral("8")));
             QTest::mouseClick(w.cmdSave[0], Qt::LeftButton);
         },
         [](frmScenario& w) { return w.grdData()->Text(2, 3) == QLatin1String("8"); },
         "Catches were saved successfully."},
        {"L50 typed and Save File",
         [](frmScenario& w, const QString&) {
             TypeOver(w.txtSCE[2], QStringLiteral("16"));
             QTest::mouseClick(w.cmdSave[1], Qt::LeftButton);
         },
         [](frmScenario& w) { return w.txtSCE[2]->text() == QLatin1String("16"); }, "File saved successfully."},
    };
    const std::string theirs = "UPDATE \"Header\" SET \"Title\" = 'Theirs', \"Remarks\" = 'their remarks';"
                               "INSERT INTO \"Species\" VALUES ('Hake', '/elsewhere/hake.spc');"
                               "UPDATE \"Fleet\" SET \"Filename\" = '/elsewhere/trawl.flt';"
                               "UPDATE \"Selection\" SET \"L50\" = 11;"
                               "UPDATE \"Catches\" SET \"Catch\" = 99;";
    EnginePatience() = std::chrono::milliseconds(kWaitGuardMs);
    int n = 0;
    for (const auto& save : saves) {
        for (const MsgResult answer : {MsgResult::Yes, MsgResult::No}) {
            SCOPED_TRACE(std::string(save.name) + (answer == MsgResult::Yes ? ", Yes" : ", No"));
            // Sardine caught by Trawl: selection 15, 20, 30, 40, catches 1 to 6.
            const QString folder = path(QStringLiteral("case%1").arg(++n));
            ASSERT_TRUE(QDir().mkpath(folder));
            const QString file = WriteOnePairScenario(folder);
            frmScenario w;
            ASSERT_NO_FATAL_FAILURE(OpenScenarioShown(w, file));
            ShowScenarioPage(w, 1); // the one species and the one fleet: the pair is shown
            ASSERT_EQ(w.txtSCE[2]->text(), "15.00");

            OtherProgram other(file);
            ASSERT_EQ(other.run("BEGIN IMMEDIATE;" + theirs), SQLITE_OK);
            bool waited = false;
            QByteArray committed;
            ObserveLockWaits([&](const QString&) {
                if (!waited) {
                    EXPECT_EQ(other.run("COMMIT;"), SQLITE_OK);
                    committed = FileBytes(file);
                }
                waited = true;
            });
            messages->clear();
            messages->queueAnswer(answer);
            save.save(w, folder);
            ObserveLockWaits({});
            EXPECT_TRUE(waited);
            const auto asked = std::count_if(messages->messages().begin(), messages->messages().end(),
                                             [](const MessageRecord& m) { return m.title == QLatin1String("File Changed"); });
            EXPECT_EQ(asked, 1) << messages->lastText().toStdString();
            QStringList told;
            for (const MessageRecord& m : messages->messages())
                if (m.title != QLatin1String("File Changed"))
                    told << m.text;
            EXPECT_EQ(told.join('\n').toStdString(), answer == MsgResult::Yes ? save.told : "");
            EXPECT_TRUE(save.shows(w));
            if (answer == MsgResult::Yes) {
                EXPECT_EQ(ScenarioDifference(file, ShownBy(w)).toStdString(), "");
                EXPECT_FALSE(w.HasUnsavedChanges());
            } else {
                EXPECT_EQ(FileBytes(file), committed);
                EXPECT_EQ(ReadScenario(file).header.title, "Theirs");
                EXPECT_TRUE(w.HasUnsavedChanges());
            }
        }
    }
}

// The scenario editor writes the pair it shows as it shows it: a pair shown
// without records, with the starting grid, is written without them. Records
// of the pair that another program added while the window showed none are
// removed by the save after Yes to "changed by another program"; the other
// pair keeps its records, and the window shows the file as it is.
TEST_F(WritesOverReadsTest, AScenarioPairShownWithoutRecordsIsSavedWithout)
{
    ScopedScriptedResponder messages;
    // The pair's records as stored, in order: selection records, then catch rows.
    const auto pairRecords = [](const QString& file, const QString& species) {
        Database db(file, Database::Mode::ReadOnly);
        QStringList records;
        for (const char* sql :
             {"SELECT \"Fleet\", \"L50\", \"L75\", \"R75\", \"R50\" FROM \"Selection\" WHERE \"Species\" = ? ORDER BY "
              "rowid",
              "SELECT \"Fleet\", \"Length Group\", \"Catch\" FROM \"Catches\" WHERE \"Species\" = ? ORDER BY rowid"})
            for (const QVariantList& row : db.rows(QString::fromLatin1(sql), {species})) {
                QStringList fields;
                for (const QVariant& v : row)
                    fields << v.toString();
                records << fields.join(QLatin1Char(','));
            }
        return records;
    };
    // Sardine and Anchovy caught by Trawl, Sardine's records removed.
    const QString file = WriteTwoSpeciesScenario(dir_.path());
    Alter(file, {QStringLiteral("DELETE FROM \"Selection\" WHERE \"Species\" = 'Sardine'"),
                 QStringLiteral("DELETE FROM \"Catches\" WHERE \"Species\" = 'Sardine'")});
    const QStringList anchovy = pairRecords(file, QStringLiteral("Anchovy"));
    ASSERT_EQ(anchovy.size(), 7);
    frmScenario w;
    ASSERT_NO_FATAL_FAILURE(OpenScenarioShown(w, file));
    // Sardine by Trawl chosen with the keyboard.
    ShowScenarioPage(w, 1);
    w.cmbSCE[0]->setFocus();
    QTest::keyClick(w.cmbSCE[0], Qt::Key_Down);
    ASSERT_EQ(ScenarioListName(w.cmbSCE[0]->currentText()), "Sardine");
    ASSERT_EQ(ScenarioListName(w.cmbSCE[1]->currentText()), "Trawl");
    ASSERT_EQ(w.txtSCE[2]->text(), ""); // no selection shown
    {
        OtherProgram other(file);
        ASSERT_EQ(other.run("INSERT INTO \"Selection\" VALUES ('Trawl', 'Sardine', 11, 12, 13, 14);"
                            "INSERT INTO \"Catches\" VALUES ('Trawl', 'Sardine', 12.5, 9);"
                            "INSERT INTO \"Catches\" VALUES ('Trawl', 'Sardine', 17.5, 8);"),
                  SQLITE_OK);
    }
    messages->clear();
    messages->queueAnswer(MsgResult::Yes);
    EXPECT_TRUE(w.SaveFile()) << messages->lastText().toStdString();
    EXPECT_EQ(std::count_if(messages->messages().begin(), messages->messages().end(),
                            [](const MessageRecord& m) { return m.title == QLatin1String("File Changed"); }),
              1);
    EXPECT_EQ(pairRecords(file, QStringLiteral("Sardine")).join(QStringLiteral("; ")).toStdString(), "");
    EXPECT_EQ(pairRecords(file, QStringLiteral("Anchovy")), anchovy);
    EXPECT_EQ(ReadScenario(file).species.size(), 2u);
    EXPECT_EQ(w.txtSCE[2]->text(), "");
}

// Catches stored with "Save Catch Array" before any selection was typed, in
// either journal mode: the pair reopened shows them, not the starting grid
// of 1s; the toolbar's Save with nothing edited keeps them, and "Save File"
// with a selection typed stores it beside them.
TEST_F(WritesOverReadsTest, CatchesStoredBeforeAnySelectionAreShownAndKeptBySaves)
{
    ScopedScriptedResponder messages;
    const QStringList typed = {QStringLiteral("4"),  QStringLiteral("9.5"), QStringLiteral("12"),
                               QStringLiteral("7"),  QStringLiteral("3"),   QStringLiteral("0.25")};
    // The pair's catches as stored, "length: catch" each, in order.
    const auto storedCatches = [](const QString& file) {
        QStringList rows;
        for (const CatchRecord& c : ReadScenarioCatches(file, QStringLiteral("Trawl"), QStringLiteral("Sardine")))
            rows << QStringLiteral("%1: %2").arg(c.lengthGroup).arg(c.catchValue);
        return rows.join(QStringLiteral("; ")).toStdString();
    };
    const std::string expected = "12.5: 4; 17.5: 9.5; 22.5: 12; 27.5: 7; 32.5: 3; 37.5: 0.25";
    for (const bool logMode : {false, true}) {
        SCOPED_TRACE(logMode ? "write-ahead-log mode" : "rollback mode");
        const QString folder = path(logMode ? QStringLiteral("log") : QStringLiteral("rollback"));
        ASSERT_TRUE(QDir().mkpath(folder));
        // Sardine caught by Trawl, the pair without records.
        const QString file = WriteOnePairScenario(folder);
        Alter(file, {QStringLiteral("DELETE FROM \"Selection\""), QStringLiteral("DELETE FROM \"Catches\"")});
        if (logMode)
            UseLog(file);
        {
            frmScenario w;
            ASSERT_NO_FATAL_FAILURE(OpenScenarioShown(w, file));
            ShowScenarioPage(w, 1);
            ASSERT_EQ(w.grdData()->MaxRows(), 6);
            ASSERT_EQ(w.grdData()->Text(2, 1), "1"); // the starting grid
            for (int r = 1; r <= 6; ++r)
                ASSERT_TRUE(TypeCell(*w.grdData(), 2, r, typed[r - 1]));
            messages->clear();
            QTest::mouseClick(w.cmdSave[0], Qt::LeftButton);
            ASSERT_EQ(messages->lastText(), "Catches were saved successfully.");
        }
        ASSERT_EQ(storedCatches(file), expected);
        ASSERT_FALSE(ReadScenarioSelection(file, QStringLiteral("Trawl"), QStringLiteral("Sardine")).has_value());

        frmScenario w;
        ASSERT_NO_FATAL_FAILURE(OpenScenarioShown(w, file));
        ShowScenarioPage(w, 1);
        EXPECT_EQ(w.txtSCE[2]->text(), "");
        ASSERT_EQ(w.grdData()->MaxRows(), 6);
        for (int r = 1; r <= 6; ++r)
            EXPECT_EQ(w.grdData()->Text(2, r).toDouble(), typed[r - 1].toDouble()) << r;
        EXPECT_FALSE(w.HasUnsavedChanges());

        // The toolbar's Save, nothing edited.
        messages->clear();
        EXPECT_TRUE(w.SaveFile()) << messages->lastText().toStdString();
        EXPECT_FALSE(messages->saw(QStringLiteral("changed by another program")));
        EXPECT_EQ(storedCatches(file), expected);

        // A selection typed, and "Save File".
        const char* lengths[4] = {"15", "20", "30", "40"};
        for (int i = 0; i < 4; ++i)
            TypeOver(w.txtSCE[static_cast<std::size_t>(i + 2)], QLatin1String(lengths[i]));
        messages->clear();
        QTest::mouseClick(w.cmdSave[1], Qt::LeftButton);
        EXPECT_EQ(messages->lastText(), "File saved successfully.");
        EXPECT_EQ(ScenarioDifference(file, ShownBy(w)).toStdString(), "");
        EXPECT_EQ(storedCatches(file), expected);
        EXPECT_EQ(Value(file, QStringLiteral("PRAGMA journal_mode")),
                  logMode ? QStringLiteral("wal") : QStringLiteral("delete"));
    }
}

// A save of a file in write-ahead-log mode that rests on the file as read:
// another program commits while the save builds its new content, before it
// takes the engine's write lock. The commit is found under the lock, the
// write is refused, the commit kept and the file stays in its mode; without
// that commit the same save goes through, the file still in its mode.
TEST_F(WritesOverReadsTest, ACommitBeforeASaveTakesItsLockIsFoundAndKept)
{
    const QString count = QStringLiteral("SELECT count(*) FROM \"Grouped_LF\" WHERE \"Speciesname\" = 'theirs'");
    for (const bool commits : {true, false}) {
        SCOPED_TRACE(commits ? "another program commits" : "alone");
        const QString file = WriteLfq(dir_.path(), commits ? QStringLiteral("logged") : QStringLiteral("alone"));
        {
            Database db(file);
            db.execute(QStringLiteral("PRAGMA journal_mode = WAL"));
        }
        const FileStamp read(file, FileStamp::WithContent::Kept);
        int gaps = 0;
        ObserveSaveSteps([&](SaveStep step, const QString& target) {
            if (step != SaveStep::Built || !commits)
                return;
            ++gaps;
            EXPECT_TRUE(IsSameFile(target, file));
            OtherProgram other(file);
            EXPECT_EQ(other.run("INSERT INTO \"Grouped_LF\" (\"Speciesname\") VALUES ('theirs');"), SQLITE_OK);
        });
        QString error;
        bool written = false;
        {
            const WritesRestOnRead basis(read);
            written = WriteFileFromTemplate(
                file, QStringLiteral("LFQ"),
                [](Database& db) { db.execute(QStringLiteral("INSERT INTO \"Grouped_LF\" (\"Speciesname\") VALUES ('ours')")); },
                &error);
        }
        ObserveSaveSteps({});
        if (commits) {
            EXPECT_EQ(gaps, 1);
            EXPECT_FALSE(written);
            EXPECT_EQ(error, ChangedSinceReadReason(file));
            EXPECT_EQ(Value(file, count), "1");
            EXPECT_EQ(Value(file, QStringLiteral("PRAGMA journal_mode")), "wal");
        } else {
            EXPECT_TRUE(written) << error.toStdString();
            EXPECT_EQ(Value(file, QStringLiteral("SELECT count(*) FROM \"Grouped_LF\" WHERE \"Speciesname\" = 'ours'")),
                      "1");
            EXPECT_EQ(Value(file, QStringLiteral("PRAGMA journal_mode")), "wal");
        }
    }
}

// A tool writing over its source is refused when another program changed the
// source while the write waited for the lock; pressing Proceed again, as the
// refusal advises, reads the file as it is now and writes what the tool makes
// of that: the other program's change raised with the rest.
TEST_F(WritesOverReadsTest, ARaiseRefusedForAnotherProgramsChangeIsWrittenWhenProceedIsPressedAgain)
{
    ScopedScriptedResponder messages;
    const QString file = WriteLfq(dir_.path(), QStringLiteral("raised"));
    frmRaise w;
    ASSERT_NO_FATAL_FAILURE(RaiseFirstSampleOver(w, file, QStringLiteral("2")));

    {
        const CommitDuringTheWait other(file);
        messages->clear();
        messages->queueAnswer(MsgResult::Yes); // the source is to be replaced
        QTest::mouseClick(w.cmdRaise[frmRaise::kProceed], Qt::LeftButton);
        EXPECT_TRUE(other.waited());
    }
    EXPECT_EQ(messages->lastText(), ChangedSinceReadReason(file));
    EXPECT_EQ(messages->messages().back().title, QStringLiteral("Results Out of Date"));
    EXPECT_EQ(FirstSample(file), (std::vector<double>{999, 102, 103, 104, 105}));

    messages->clear();
    messages->queueAnswer(MsgResult::Yes);
    QTest::mouseClick(w.cmdRaise[frmRaise::kProceed], Qt::LeftButton);
    EXPECT_EQ(messages->lastText(), QStringLiteral("The file has been saved to ") + file + QStringLiteral("."));
    EXPECT_EQ(FirstSample(file), (std::vector<double>{1998, 204, 206, 208, 210}));
}

// The read of a window that writes over what it read settles what another
// program's killed write left beside the file (its journal rolled back into
// the file, the user told); nothing is committed after the read, so the
// window's results are current and its write goes through: the settle is no
// change since the read. The write is killed before the window loads the file
// (Sample Weight Estimation), or between the load and Proceed, whose read
// settles it (Smooth over its source).
TEST_F(WritesOverReadsTest, AWriteOverAReadThatSettledAKilledWriteGoesThrough)
{
    ScopedScriptedResponder messages;
    const struct Case {
        const char* window;
        // Reads the file, computes and writes over it; killWrite leaves another
        // program's killed write beside the file.
        std::function<void(const QString& file, const std::function<void()>& killWrite)> readAndWrite;
        QString written; // what says it was written; empty: "The file has been saved to <file>."
    } cases[] = {
        {"Sample Weight Estimation",
         [](const QString& file, const std::function<void()>& killWrite) {
             killWrite();
             frmSampleWt w;
             w.show();
             w.activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
             w.Initialize(file);
             const auto* notice = w.findChild<QLabel*>(QStringLiteral("lblOutOfDate"));
             ASSERT_TRUE(notice);
             EXPECT_FALSE(notice->isVisible()) << notice->text().toStdString();
             TypeOver(w.txtSample[6], QStringLiteral("0.01"));
             TypeOver(w.txtSample[7], QStringLiteral("3"));
             QTest::mouseClick(w.cmdSample[frmSampleWt::kCompute], Qt::LeftButton);
             ASSERT_TRUE(w.cmdSample[frmSampleWt::kUpdate]->isEnabled());
             QTest::mouseClick(w.cmdSample[frmSampleWt::kUpdate], Qt::LeftButton);
         },
         QStringLiteral("Sample weights for all samples were replaced with the computed values.")},
        {"Smooth over its source",
         [](const QString& file, const std::function<void()>& killWrite) {
             frmSmooth w;
             w.show();
             w.activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
             w.Initialize(file, 0);
             TypeOver(w.txtSmooth[3], file);
             killWrite();
             QTest::mouseClick(w.cmdSmooth[frmSmooth::kProceed], Qt::LeftButton);
         },
         QString()},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        const QString file = WriteLfq(dir_.path(), QStringLiteral("killed%1").arg(++n));
        const QString scratch = path(QStringLiteral("scratch%1").arg(n));
        messages->clear(); // a question is answered Yes: the source replaced
        c.readAndWrite(file, [&] {
            LeaveOwnHotJournal(file, scratch);
            ASSERT_TRUE(QFile::exists(file + QStringLiteral("-journal")));
        });
        if (HasFatalFailure())
            return;
        const std::vector<MessageRecord> said = messages->messages();
        ASSERT_FALSE(said.empty());
        EXPECT_EQ(said.front().title, SettledMessageTitle()) << said.front().text.toStdString();
        const QString written =
            c.written.isEmpty() ? QStringLiteral("The file has been saved to ") + file + QStringLiteral(".") : c.written;
        EXPECT_EQ(said.back().text.toStdString(), written.toStdString());
        EXPECT_FALSE(QFile::exists(file + QStringLiteral("-journal")));
    }
}

// A source in write-ahead-log mode whose stamp keeps its content (as the
// stamp of a file the program built keeps it) and whose pages moved since
// (an index made and dropped by another program, which leaves a free page,
// and its log checked in; its content the same) is checked by its content
// under the target's write lock; while another program holds
// it so that it cannot be read, the write lets go of the target's lock,
// waits for the source (another program commits into the target meanwhile),
// takes the lock again and writes: never a source called changed for being
// held, never a wait holding the target.
TEST_F(WritesOverReadsTest, ASourceHeldByAnotherProgramIsWaitedForWithTheTargetLetGo)
{
    EnginePatience() = std::chrono::milliseconds(kWaitGuardMs);
    PRBFileContents prb;
    prb.Speciesname = QStringLiteral("Sardinella");
    prb.records = {{10, 0.25f}, {12, 0.75f}};
    const QString source = WriteLfq(dir_.path(), QStringLiteral("catch"));
    Alter(source, {QStringLiteral("PRAGMA journal_mode = WAL")});
    const QString target = path(QStringLiteral("ogive.prb"));
    ASSERT_TRUE(WritePRBFile(target, prb, ComputedFrom::NoFile()));
    RecordReplaceConsent(target);
    // Read with a commit in its log; another program then moves its pages
    // and checks the log in.
    OtherProgram keeper(source);
    ASSERT_EQ(keeper.run("UPDATE \"Grouped_LF\" SET \"Remarks\" = 'logged';"), SQLITE_OK);
    const FileStamp read = FileStamp::OfBuiltFile(source, source);
    ASSERT_FALSE(read.content().isEmpty());
    ASSERT_EQ(keeper.run("CREATE INDEX \"passing\" ON \"GLF_Measures\" (\"Frequency\"); DROP INDEX \"passing\"; "
                         "PRAGMA wal_checkpoint(TRUNCATE);"),
              SQLITE_OK);
    // It holds the file alone, so that nobody else reads it.
    ASSERT_EQ(keeper.run("PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; SELECT count(*) FROM \"Grouped_LF\";"),
              SQLITE_OK);
    int committed = -1;
    ObserveLockWaits([&](const QString&) {
        if (committed != -1)
            return;
        // The target is free meanwhile.
        OtherProgram other(target);
        committed = other.run("UPDATE \"PRB\" SET \"Remarks\" = 'theirs';");
        EXPECT_EQ(keeper.run("COMMIT; PRAGMA locking_mode = NORMAL; SELECT count(*) FROM \"Grouped_LF\";"), SQLITE_OK);
    });
    prb.records = {{10, 0.5f}, {12, 1.0f}};
    QString error;
    const bool written = WritePRBFile(target, prb, ComputedFrom(read), &error);
    ObserveLockWaits({});
    EXPECT_EQ(committed, SQLITE_OK) << "the write did not wait for the source, or held the target meanwhile";
    EXPECT_TRUE(written) << error.toStdString();
    EXPECT_EQ(Value(target, QStringLiteral("SELECT max(\"Probability\") FROM \"PRB_Measures\"")), "1");
}

// Results written into another file than the one they were computed from:
// another program that changes that source while the write waits for the
// lock on the target refuses the write under that lock, naming the source,
// and the target is left byte for byte as it was; without the change the
// write goes through. One case for each way results are put in place: a
// change in place (groups added to a means file), one file replaced, and a
// save of several files.
TEST_F(WritesOverReadsTest, ResultsOfASourceChangedWhileTheirWriteWaitsForTheTargetAreRefusedNamingIt)
{
    MSDHeader msd;
    msd.SpeciesName = QStringLiteral("Sardinella");
    msd.Unit = QStringLiteral("cm");
    PRBFileContents prb, earlier;
    prb.Speciesname = earlier.Speciesname = QStringLiteral("Sardinella");
    prb.records = {{10, 0.25f}, {12, 0.75f}};
    earlier.records = {{10, 0.5f}};
    const struct Route {
        const char* name;
        QStringList targets; // file names, the one another program holds first
        std::function<bool(const QStringList& targets, const ComputedFrom& sources, QString* error)> write;
    } routes[] = {
        {"groups added to a means file",
         {QStringLiteral("groups.msd")},
         [&](const QStringList& t, const ComputedFrom& sources, QString* error) {
             return WriteMSDSample(t[0], msd, MSDHeaderRule::KeepExisting, {1990, 2, 14}, {{25, 2.5, 50}}, sources,
                                   error);
         }},
        {"a probability file replaced",
         {QStringLiteral("ogive.prb")},
         [&](const QStringList& t, const ComputedFrom& sources, QString* error) {
             return WritePRBFile(t[0], prb, sources, error);
         }},
        {"two probability files saved as one",
         {QStringLiteral("a.prb"), QStringLiteral("b.prb")},
         [&](const QStringList& t, const ComputedFrom& sources, QString* error) {
             return WritePRBFiles({{t[0], prb}, {t[1], prb}}, sources, error);
         }},
    };
    EnginePatience() = std::chrono::milliseconds(kWaitGuardMs);
    int n = 0;
    for (const Route& route : routes) {
        for (const bool sourceChanges : {true, false}) {
            SCOPED_TRACE(std::string(route.name) + (sourceChanges ? ", source changed" : ", source as read"));
            const QString folder = path(QStringLiteral("case%1").arg(++n));
            ASSERT_TRUE(QDir().mkpath(folder));
            const QString source = WriteLfq(folder, QStringLiteral("catch"));
            QStringList targets;
            for (const QString& name : route.targets) {
                targets << QDir(folder).filePath(name);
                if (name.endsWith(QLatin1String(".msd")))
                    ASSERT_TRUE(WriteMSDSample(targets.back(), msd, MSDHeaderRule::Replace, {1990, 1, 15},
                                               {{20, 2, 100}}, ComputedFrom::NoFile()));
                else
                    ASSERT_TRUE(WritePRBFile(targets.back(), earlier, ComputedFrom::NoFile()));
                RecordReplaceConsent(targets.back());
            }
            std::vector<QByteArray> before;
            for (const QString& t : targets)
                before.push_back(FileBytes(t));
            const FileStamp read(source);

            OtherProgram holder(targets.front());
            ASSERT_EQ(holder.run("BEGIN IMMEDIATE;"), SQLITE_OK);
            bool waited = false;
            ObserveLockWaits([&](const QString&) {
                if (!waited) {
                    if (sourceChanges)
                        Alter(source, {QStringLiteral("UPDATE \"GLF_Measures\" SET \"Frequency\" = 999 WHERE rowid = 1")});
                    EXPECT_EQ(holder.run("ROLLBACK;"), SQLITE_OK);
                }
                waited = true;
            });
            QString error;
            const bool written = route.write(targets, ComputedFrom(read), &error);
            ObserveLockWaits({});
            EXPECT_TRUE(waited);
            if (sourceChanges) {
                EXPECT_FALSE(written);
                EXPECT_EQ(error, ChangedSinceReadReason(source));
                for (int i = 0; i < targets.size(); ++i)
                    EXPECT_EQ(FileBytes(targets[i]), before[static_cast<std::size_t>(i)]) << targets[i].toStdString();
            } else {
                EXPECT_TRUE(written) << error.toStdString();
                EXPECT_NE(FileBytes(targets.front()), before.front());
            }
        }
    }
}

// A sample tool writing into another file than its sources: another program
// that multiplies a source's frequencies by 100 while "File Exists ...
// replace?" is open (the source read, the result computed) refuses the write
// under the destination's lock, naming that source, and the destination
// keeps every byte; with the sources as read, Yes writes the result. Adjust
// reads one source; Merge two, the second of them changed.
TEST_F(WritesOverReadsTest, ASampleToolsFileRestsOnItsSourcesAsRead)
{
    ScopedScriptedResponder messages;
    const QString total = QStringLiteral("SELECT sum(\"Frequency\") FROM \"GLF_Measures\"");
    const auto showActive = [](QWidget& w) {
        w.show();
        w.activateWindow();
        return QTest::qWaitForWindowActive(&w);
    };
    const struct Tool {
        const char* name;
        int sources;
        // Reads the sources, computes and writes into destination.
        std::function<void(const QStringList& sources, const QString& destination)> run;
        QString done;             // the start of what says it was written
        QString interval;         // the class interval of the file written
        int samples;              // and its samples
        double totalOfEachSource; // the frequencies of each source summed, before any change
    } tools[] = {
        {"Adjust", 1,
         [&](const QStringList& sources, const QString& destination) {
             frmAdjust w;
             ASSERT_TRUE(showActive(w));
             TypeOver(w.txtAdjust[0], sources[0]);
             QTest::keyClick(w.txtAdjust[0], Qt::Key_Return);
             ASSERT_EQ(w.txtAdjust[1]->text(), "Sardinella");
             TypeOver(w.txtAdjust[4], QStringLiteral("4"));
             TypeOver(w.txtAdjust[5], destination);
             QTest::mouseClick(w.cmdAdjust[frmAdjust::kProceed], Qt::LeftButton);
         },
         QStringLiteral("The adjusted file has been saved"), QStringLiteral("4"), 3, 3045},
        {"Merge", 2,
         [&](const QStringList& sources, const QString& destination) {
             frmMerge w;
             ASSERT_TRUE(showActive(w));
             TypeOver(w.txtMerge[0], sources[0]);
             TypeOver(w.txtMerge[1], sources[1]);
             TypeOver(w.txtMerge[2], destination);
             QTest::mouseClick(w.cmdMerge[frmMerge::kProceed], Qt::LeftButton);
         },
         QStringLiteral("Merging process completed successfully."), QStringLiteral("2"), 6, 3045},
    };
    int n = 0;
    for (const Tool& tool : tools) {
        for (const bool sourceChanges : {true, false}) {
            SCOPED_TRACE(std::string(tool.name) + (sourceChanges ? ", a source changed" : ", sources as read"));
            const QString folder = path(QStringLiteral("tool%1").arg(++n));
            ASSERT_TRUE(QDir().mkpath(folder));
            QStringList sources;
            for (int i = 0; i < tool.sources; ++i)
                sources << WriteLfq(folder, QStringLiteral("catch%1").arg(i + 1));
            // The file there before: other fish, which a refused write leaves in place.
            const QString destination = WriteLfq(folder, QStringLiteral("result"),
                                                 {QStringLiteral("UPDATE \"GLF_Measures\" SET \"Frequency\" = 7")});
            const QByteArray before = FileBytes(destination);
            const QString changed = sources.back();
            int asked = 0;
            const MessageTap tap([&](const MessageRecord& m) {
                if (m.title != QLatin1String("File Exists"))
                    return;
                ++asked;
                if (sourceChanges) {
                    OtherProgram other(changed);
                    EXPECT_EQ(other.run("UPDATE \"GLF_Measures\" SET \"Frequency\" = 100 * \"Frequency\";"), SQLITE_OK);
                }
            });
            messages->clear(); // every question answered Yes
            tool.run(sources, destination);
            if (HasFatalFailure())
                return;
            EXPECT_EQ(asked, 1);
            ASSERT_FALSE(messages->messages().empty());
            const MessageRecord& last = messages->messages().back();
            if (sourceChanges) {
                EXPECT_EQ(last.text.toStdString(), ChangedSinceReadReason(changed).toStdString());
                EXPECT_EQ(last.title.toStdString(), "Results Out of Date");
                EXPECT_EQ(FileBytes(destination), before);
                EXPECT_EQ(Value(changed, total).toDouble(), 100 * tool.totalOfEachSource);
            } else {
                EXPECT_TRUE(last.text.startsWith(tool.done)) << last.text.toStdString();
                EXPECT_EQ(Value(destination, total).toDouble(), tool.sources * tool.totalOfEachSource);
                EXPECT_EQ(Value(destination, QStringLiteral("SELECT \"Class_Interval\" FROM \"Grouped_LF\"")),
                          tool.interval);
                EXPECT_EQ(Value(destination, QStringLiteral("SELECT count(*) FROM \"Sample_LF\"")),
                          QString::number(tool.samples));
            }
        }
    }
}

// A window's results saved into another file (the species table of a
// length-structured VPA): the length file changed by another program while the
// save waits for the table's lock refuses the save, told as a save refused
// before the wait is, naming the length file and how to bring the results up
// to date; the table is left as it was.
TEST_F(WritesOverReadsTest, ASpeciesTableOfLengthsChangedWhileItsSaveWaitsIsNotSaved)
{
    ScopedScriptedResponder messages;
    const QString lengths = WriteLfq(dir_.path(), QStringLiteral("stock"));
    const QString table = frmVPA2::SpeciesTablePath(lengths);
    ASSERT_FALSE(CopyTemplateTo(QStringLiteral("SPC"), dir_.path(), QFileInfo(table).completeBaseName()).isEmpty());
    ASSERT_TRUE(QFile::exists(table));
    const QByteArray tableBefore = FileBytes(table);
    SetActiveFilePath(lengths);
    frmVPA2 w;
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    TypeOver(w.txtParam[3], QStringLiteral("0.3"));
    TypeOver(w.txtParam[4], QStringLiteral("0.5"));
    TypeOver(w.txtParam[5], QStringLiteral("60"));
    TypeOver(w.txtParam[6], QStringLiteral("0.4"));
    QTest::mouseClick(w.cmdVPA2[frmVPA2::kCompute], Qt::LeftButton);
    ASSERT_TRUE(w.hasResults()) << messages->lastText().toStdString();

    OtherProgram holder(table);
    ASSERT_EQ(holder.run("BEGIN IMMEDIATE;"), SQLITE_OK);
    EnginePatience() = std::chrono::milliseconds(kWaitGuardMs);
    bool waited = false;
    ObserveLockWaits([&](const QString&) {
        if (!waited) {
            Alter(lengths, {QStringLiteral("UPDATE \"GLF_Measures\" SET \"Frequency\" = 2 * \"Frequency\" WHERE rowid = 1")});
            EXPECT_EQ(holder.run("ROLLBACK;"), SQLITE_OK);
        }
        waited = true;
    });
    messages->clear();
    messages->queueAnswer(MsgResult::Yes); // the table there is to be replaced
    QTest::mouseClick(w.cmdVPA2[frmVPA2::kSave], Qt::LeftButton);
    ObserveLockWaits({});
    EXPECT_TRUE(waited);
    ASSERT_FALSE(messages->messages().empty());
    EXPECT_TRUE(messages->lastText().startsWith(QStringLiteral("The results are not saved. The file ") +
                                                QDir::toNativeSeparators(lengths) +
                                                QStringLiteral(" has changed since the results were computed.")))
        << messages->lastText().toStdString();
    EXPECT_EQ(messages->messages().back().title, QStringLiteral("Results Out of Date"));
    EXPECT_EQ(FileBytes(table), tableBefore);
    const auto* notice = w.findChild<QLabel*>(QStringLiteral("lblOutOfDate"));
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->isVisible());
    SetActiveFilePath(kNoActiveFile);
}
