// A write that rests on what a window read checks, under the engine's write
// lock, that the file still holds it: another program that commits while the
// write waits for that lock is never written over in silence. A computed
// write is refused; an editor's save asks first.
#include "EditorTestSupport.h"
#include "HostileFilesFixture.h"
#include "OtherProgram.h"
#include "ScenarioFiles.h"
#include "ScenarioParts.h"
#include "ScenarioShown.h"
#include "UserGestures.h"
#include "WaitGuard.h"

#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "datafiles/ScenarioFile.h"
#include "editors/other/frmScenario.h"
#include "storage/Database.h"
#include "storage/FilePaths.h"
#include "storage/FileStamp.h"
#include "storage/LockWait.h"
#include "storage/ReadBasis.h"
#include "storage/SaveSteps.h"
#include "storage/TemplateFileSave.h"
#include "tools/manipulation/frmSampleWt.h"

#include <sqlite3.h>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

namespace {
using WritesOverReadsTest = AnotherProgramTest;

QString Value(const QString& file, const QString& sql)
{
    Database db(file, Database::Mode::ReadOnly);
    return db.scalar(sql).toString();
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

    OtherProgram other(file);
    ASSERT_EQ(other.run("BEGIN IMMEDIATE; UPDATE \"GLF_Measures\" SET \"Frequency\" = 999 WHERE \"SampleNo\" = 1 AND "
                        "\"Midlength\" = 10;"),
              SQLITE_OK);
    EnginePatience() = std::chrono::milliseconds(kWaitGuardMs);
    bool waited = false;
    ObserveLockWaits([&](const QString&) {
        if (!waited) {
            EXPECT_EQ(other.run("COMMIT;"), SQLITE_OK);
        }
        waited = true;
    });
    messages->clear();
    QTest::mouseClick(w.cmdSample[frmSampleWt::kUpdate], Qt::LeftButton);
    ObserveLockWaits({});
    EXPECT_TRUE(waited);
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
// whichever part the save was about; No leaves the file with the other
// program's commit, and the window showing its change, unsaved.
TEST_F(WritesOverReadsTest, AfterYesAScenarioHoldsWhatItsEditorShowsPartByPart)
{
    ScopedScriptedResponder messages;
    const auto showPage = [](frmScenario& w, int page) {
        QTabBar* bar = w.tabSCE->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
        ASSERT_EQ(w.tabSCE->currentIndex(), page);
    };
    const struct {
        const char* name;
        // The user's change and the gesture that stores it.
        std::function<void(frmScenario&, const QString& folder)> save;
        // The window shows the change.
        std::function<bool(frmScenario&)> shows;
    } saves[] = {
        {"the title typed and left with Tab",
         [&](frmScenario& w, const QString&) {
             showPage(w, 0);
             TypeOver(w.txtSCE[0], QStringLiteral("Coast bay"));
             QTest::keyClick(w.txtSCE[0], Qt::Key_Tab);
         },
         [](frmScenario& w) { return w.txtSCE[0]->text() == QLatin1String("Coast bay"); }},
        {"a fleet added",
         [&](frmScenario& w, const QString& folder) {
             const QString gillnet = QDir(folder).filePath(QStringLiteral("gillnet.flt"));
             ASSERT_TRUE(PutFleetFile(gillnet, {QStringLiteral("Gillnet"), QStringLiteral("r")}));
             showPage(w, 0);
             ScopedScriptedFileDialog dialogs;
             dialogs->queuePath(gillnet);
             QTest::mouseClick(w.cmdSCE[2], Qt::LeftButton);
         },
         [](frmScenario& w) { return w.lstSCE[1]->count() == 2 && w.cmbSCE[1]->count() == 2; }},
        {"R50 typed and Return",
         [](frmScenario& w, const QString&) {
             TypeOver(w.txtSCE[5], QStringLiteral("45"));
             QTest::keyClick(w.txtSCE[5], Qt::Key_Return);
         },
         [](frmScenario& w) { return w.txtSCE[5]->text() == QLatin1String("45"); }},
        {"a catch typed and Save Catch Array",
         [](frmScenario& w, const QString&) {
             ASSERT_TRUE(TypeCell(*w.grdData(), 2, 3, QStringLiteral("8")));
             QTest::mouseClick(w.cmdSave[0], Qt::LeftButton);
         },
         [](frmScenario& w) { return w.grdData()->Text(2, 3) == QLatin1String("8"); }},
        {"L50 typed and Save File",
         [](frmScenario& w, const QString&) {
             TypeOver(w.txtSCE[2], QStringLiteral("16"));
             QTest::mouseClick(w.cmdSave[1], Qt::LeftButton);
         },
         [](frmScenario& w) { return w.txtSCE[2]->text() == QLatin1String("16"); }},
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
            w.SetCaption(file);
            w.show();
            w.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
            ASSERT_TRUE(w.OpenFile());
            showPage(w, 1); // the one species and the one fleet: the pair is shown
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


// A replace of a file in write-ahead-log mode lets the engine's lock go for
// the instant in which the file leaves that mode: a commit of another program
// in that instant is found when the lock is held again. The write resting on
// the file as read is refused, the commit is kept and the file stays in its
// mode; without that commit the same replace goes through.
TEST_F(WritesOverReadsTest, ACommitWhileAReplaceTakesTheFileOutOfItsLogModeIsKept)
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
            if (step != SaveStep::LeavingLog || !commits)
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
        }
    }
}
