// A change in place is one transaction of the database engine in the file
// itself: another program's commit comes wholly before or wholly after it
// and is never undone, whatever writes the change (the sample weights, the
// means and s.d., a scenario's header and catches). A
// refused change changes nothing and names what is really in the way.
#include "FileContents.h"
#include "HostileFilesFixture.h"
#include "OtherProgram.h"
#include "ScenarioParts.h"
#include "WaitGuard.h"

#include "core/MessageService.h"
#include "datafiles/MSDWriter.h"
#include "datafiles/ScenarioFile.h"
#include "storage/Database.h"
#include "storage/EngineConnections.h"
#include "storage/FileLocks.h"
#include "storage/JournalBeside.h"
#include "storage/FilePages.h"
#include "storage/FileStamp.h"
#include "storage/LockWait.h"
#include "storage/ReadBasis.h"
#include "storage/ReadStamp.h"
#include "storage/SaveSteps.h"
#include "storage/TemplateFileSave.h"
#include "tools/manipulation/SampleTools.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <optional>
#include <set>
#include <string>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The first column of the first row of a query, read through a connection
// of the engine of its own (nothing settled); empty when there is none.
std::string Value(const QString& file, const char* sql)
{
    sqlite3* db = nullptr;
    std::string value = "<unread>";
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, kWorkGuardMs);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
            const int rc = sqlite3_step(st);
            value = rc == SQLITE_ROW && sqlite3_column_text(st, 0)
                        ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0))
                        : rc == SQLITE_ROW || rc == SQLITE_DONE ? "" : "<failed>";
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return value;
}

// A scenario of one species and one fleet with one catch record.
QString MakeScenario(const QString& folder)
{
    const QString path = CopyTemplateTo(QStringLiteral("SCE"), folder, QStringLiteral("fishery"));
    PutScenarioHeader(path, {QStringLiteral("Coastal"), QStringLiteral("kept")});
    PutScenarioSpecies(path, {{QStringLiteral("Sardine"), QStringLiteral("/d/sardine.spc")}});
    PutScenarioFleets(path, {{QStringLiteral("Trawl"), QStringLiteral("/d/trawl.flt")}});
    PutScenarioPair(path, QStringLiteral("Trawl"), QStringLiteral("Sardine"), {15, 20, kNegligibleR75, kNegligibleR50},
                     {{10, 100}});
    return path;
}

MSDHeader Header()
{
    MSDHeader h;
    h.FileName = QStringLiteral("catch.MSD");
    h.SpeciesName = QStringLiteral("Sardinella");
    h.Unit = QStringLiteral("cm");
    h.Remarks = QStringLiteral("kept");
    return h;
}

// Runs a write that throws DatabaseError when refused: empty, or its reason.
QString Refusal(const std::function<void()>& write)
{
    try {
        write();
        return {};
    } catch (const DatabaseError& e) {
        return e.message();
    }
}

// Every writer that changes part of a file in place, with a change of
// another program that touches another part of the same file.
struct Writer {
    const char* name;
    std::function<QString(const QString& folder)> make;
    const char* otherChange; // run by the other program inside its write transaction
    const char* otherShows;  // a query whose value shows the other program's commit: "other"
    std::function<QString(const QString& file)> write; // empty, or the reason of a refusal
    const char* oursShows;   // a query whose value shows the program's change
    const char* ours;        // that value
    const char* verb;        // what a refusal says cannot be done
};

const Writer kWriters[] = {
    {"the sample weights (the sample-weight tool)",
     [](const QString& folder) { return WriteLfq(folder, QStringLiteral("catch")); },
     "UPDATE \"Grouped_LF\" SET \"Remarks\" = 'other';", "SELECT \"Remarks\" FROM \"Grouped_LF\"",
     [](const QString& file) {
         SampleWeights w;
         w.sampleWeight = {1.25f, 2.5f, 3.75f};
         w.a = 0.01f;
         w.b = 3.0f;
         QString error;
         return UpdateSampleWeights(file, w, FileStamp(), &error) ? QString() : error;
     },
     "SELECT group_concat(\"Wt_Sample\") FROM (SELECT \"Wt_Sample\" FROM \"Sample_LF\" ORDER BY \"SampleNo\")",
     "1.25,2.5,3.75", "changed"},
    {"the means and s.d. of a sample",
     [](const QString& folder) {
         const QString file = QDir(folder).filePath(QStringLiteral("catch.MSD"));
         EXPECT_TRUE(WriteMSDSample(file, Header(), MSDHeaderRule::Replace, {1990, 1, 15}, {{20, 2, 100}},
                                    ComputedFrom::NoFile()));
         return file;
     },
     "UPDATE \"MSD\" SET \"Remarks\" = 'other';", "SELECT \"Remarks\" FROM \"MSD\"",
     [](const QString& file) {
         QString error;
         return WriteMSDSample(file, Header(), MSDHeaderRule::KeepExisting, {1990, 2, 14}, {{25, 2.5, 50}},
                               ComputedFrom::NoFile(), &error)
                    ? QString()
                    : error;
     },
     "SELECT group_concat(\"Length\") FROM \"MSD_Measures\"", "20.0,25.0", "changed"},
    {"a scenario's header", MakeScenario, "UPDATE \"Catches\" SET \"Catch\" = 7;",
     "SELECT CASE WHEN \"Catch\" = 7 THEN 'other' END FROM \"Catches\"",
     [](const QString& file) {
         return Refusal([&] { PutScenarioHeader(file, {QStringLiteral("Ours"), QStringLiteral("ours")}); });
     },
     "SELECT \"Title\" FROM \"Header\"", "Ours", "saved"},
    {"a scenario's catches", MakeScenario, "UPDATE \"Header\" SET \"Remarks\" = 'other';",
     "SELECT \"Remarks\" FROM \"Header\"",
     [](const QString& file) {
         return Refusal([&] {
             PutScenarioCatches(file, QStringLiteral("Trawl"), QStringLiteral("Sardine"), {{10, 100}, {12, 40}});
         });
     },
     "SELECT count(*) FROM \"Catches\"", "2", "saved"},
};

class ChangeInPlaceTest : public AnotherProgramTest {
protected:
    QString folder(const QString& name)
    {
        const QString f = path(name);
        QDir().mkpath(f);
        return f;
    }
};

} // namespace

// Another program has a write transaction open on the file when the change
// starts: one that lets readers in, or one that keeps them out too (as a
// commit under way does). When it commits while the change waits for it,
// both its commit and the change are in the file; when it holds on, the
// change is refused, naming it and the change (never a read), and its
// commit is in the file alone.
TEST_F(ChangeInPlaceTest, AnotherProgramsCommitMadeWhileAChangeWaitsIsKept)
{
    ScopedScriptedResponder messages;
    int n = 0;
    for (const Writer& w : kWriters) {
        const struct Holder {
            bool commitsMeanwhile;
            const char* begin;
        } holders[] = {{true, "BEGIN IMMEDIATE;"},
                       {true, "BEGIN EXCLUSIVE;"},
                       {false, "BEGIN IMMEDIATE;"},
                       {false, "BEGIN EXCLUSIVE;"}};
        for (const auto& [commitsMeanwhile, begin] : holders) {
            SCOPED_TRACE(std::string(w.name) + (commitsMeanwhile ? ", committed meanwhile" : ", held on") + ", " +
                         begin);
            const QString file = w.make(folder(QStringLiteral("case%1").arg(++n)));
            if (HasFatalFailure())
                return;
            const std::string oursBefore = Value(file, w.oursShows);
            // A holder that commits is waited for however long it takes.
            EnginePatience() = std::chrono::milliseconds(commitsMeanwhile ? kWaitGuardMs : 200);
            OtherProgram other(file);
            ASSERT_EQ(other.run(std::string(begin) + w.otherChange), SQLITE_OK);
            bool waited = false;
            ObserveLockWaits([&](const QString&) {
                waited = true;
                if (commitsMeanwhile) {
                    EXPECT_EQ(other.run("COMMIT;"), SQLITE_OK);
                }
            });
            const QString refused = w.write(file);
            ObserveLockWaits({});
            EXPECT_TRUE(waited);
            if (commitsMeanwhile) {
                EXPECT_EQ(refused, QString());
                EXPECT_EQ(Value(file, w.oursShows), w.ours);
            } else {
                EXPECT_TRUE(refused.contains(QStringLiteral("The file %1 cannot be %2 while another program is writing it")
                                                 .arg(QDir::toNativeSeparators(file), QString::fromLatin1(w.verb))))
                    << refused.toStdString();
                EXPECT_EQ(other.run("COMMIT;"), SQLITE_OK);
                EXPECT_EQ(Value(file, w.oursShows), oursBefore);
            }
            EXPECT_EQ(Value(file, w.otherShows), "other");
            EXPECT_EQ(HiddenFilesIn(QFileInfo(file).absolutePath()), QStringList());
        }
    }
}

// A change that waited for another program's commit then writes over it:
// what the program's own commit left is known, so that the next change
// resting on it goes through without a question, in both journal modes.
TEST_F(ChangeInPlaceTest, AChangeThatWaitedForAnotherProgramsCommitKnowsWhatItsOwnCommitLeft)
{
    ScopedScriptedResponder messages;
    EnginePatience() = std::chrono::milliseconds(kWaitGuardMs);
    for (const bool logMode : {false, true}) {
        SCOPED_TRACE(logMode ? "write-ahead log" : "rollback journal");
        const QString file = WriteLfq(folder(logMode ? QStringLiteral("log") : QStringLiteral("rollback")),
                                      QStringLiteral("grouped"));
        if (logMode)
            UseLog(file);
        OtherProgram other(file);
        ASSERT_EQ(other.run("BEGIN IMMEDIATE; UPDATE \"Grouped_LF\" SET \"Remarks\" = 'theirs';"), SQLITE_OK);
        bool committed = false;
        ObserveLockWaits([&](const QString&) {
            if (!committed)
                committed = other.run("COMMIT;") == SQLITE_OK;
        });
        const auto remarks = [](const char* text) {
            return [text](Database& db) {
                db.execute(QStringLiteral("UPDATE \"Grouped_LF\" SET \"Remarks\" = '%1'").arg(QLatin1String(text)));
            };
        };
        FileStamp written;
        {
            const WritesRestOnRead basis{FileStamp()}; // a Save As over a file not read
            QString error;
            ASSERT_TRUE(ChangeFileInPlace(file, remarks("ours"), &error)) << error.toStdString();
            written = basis.written();
        }
        ObserveLockWaits({});
        ASSERT_TRUE(committed);
        EXPECT_TRUE(written.isCurrent());
        const WritesRestOnRead next(written);
        QString error;
        EXPECT_TRUE(ChangeFileInPlace(file, remarks("ours again"), &error)) << error.toStdString();
        EXPECT_EQ(Value(file, "SELECT \"Remarks\" FROM \"Grouped_LF\""), "ours again");
        EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
    }
}

// Another program renames another data file over the name while the
// program's change commits: the file now at the name is not what the change
// wrote, and the next change resting on the change's stamp finds so.
TEST_F(ChangeInPlaceTest, AFileRenamedOverTheNameAsAChangeCommitsIsNotTakenForItsWrite)
{
    ScopedScriptedResponder messages;
    for (const bool logMode : {false, true}) {
        SCOPED_TRACE(logMode ? "write-ahead log" : "rollback journal");
        const QString dir = folder(logMode ? QStringLiteral("renamed-log") : QStringLiteral("renamed"));
        const QString file = WriteLfq(dir, QStringLiteral("grouped"));
        const QString other = WriteLfq(dir, QStringLiteral("other"));
        if (logMode)
            UseLog(file);
        ObserveSaveSteps([&](SaveStep step, const QString&) {
            if (step == SaveStep::Committing) {
                EXPECT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(file).constData()), 0);
            }
        });
        FileStamp written;
        {
            const WritesRestOnRead basis{FileStamp()};
            QString error;
            ASSERT_TRUE(ChangeFileInPlace(file, [](Database& db) {
                db.execute(QStringLiteral("UPDATE \"Grouped_LF\" SET \"Remarks\" = 'ours'"));
            }, &error)) << error.toStdString();
            written = basis.written();
        }
        ObserveSaveSteps({});
        const std::string theirs = Value(file, "SELECT \"Remarks\" FROM \"Grouped_LF\"");
        ASSERT_NE(theirs, "ours");
        EXPECT_FALSE(written.isCurrent());
        const WritesRestOnRead next(written);
        QString error;
        EXPECT_FALSE(ChangeFileInPlace(file, [](Database& db) {
            db.execute(QStringLiteral("UPDATE \"Grouped_LF\" SET \"Remarks\" = 'over theirs'"));
        }, &error));
        EXPECT_EQ(Value(file, "SELECT \"Remarks\" FROM \"Grouped_LF\""), theirs);
    }
}

// Changes in place while another program commits small changes in a loop,
// one connection each, nothing paced: every commit the other program was
// told went through is in the file, and so is every change the program
// called done.
TEST_F(ChangeInPlaceTest, ARaceOfCommitsLosesNone)
{
    EnginePatience() = std::chrono::milliseconds(2000);
    const QString file = WriteLfq(folder(QStringLiteral("race")), QStringLiteral("catch"));
    CommittingLoop other(file, "INSERT INTO \"GLF_Measures\" VALUES (8, %1, 1);");
    std::set<int> done;
    QStringList refusals;
    for (int k = 1; k <= 200; ++k) {
        QString error;
        if (ChangeFileInPlace(
                file,
                [k](Database& db) {
                    db.execute(QStringLiteral("INSERT INTO \"GLF_Measures\" VALUES (7, ?1, 1)"), {k});
                },
                &error))
            done.insert(k);
        else
            refusals << error;
    }
    const std::set<int> committed = other.stop();

    const auto stored = [&](int sample) {
        std::set<int> found;
        Database db(file, Database::Mode::ReadOnly);
        Statement st = db.prepare(QStringLiteral("SELECT \"Midlength\" FROM \"GLF_Measures\" WHERE \"SampleNo\" = ?1"));
        st.bind(1, sample);
        while (st.step())
            found.insert(st.value(0).toInt());
        return found;
    };
    EXPECT_EQ(stored(8), committed);
    EXPECT_EQ(stored(7), done);
    EXPECT_FALSE(done.empty());
    EXPECT_FALSE(committed.empty());
    for (const QString& r : refusals)
        EXPECT_TRUE(r.contains("another program is writing it") || r.contains("another program is reading it"))
            << r.toStdString();
    std::printf("%zu of 200 changes done, %zu refused; %zu commits of the other program\n", done.size(),
                std::size_t(refusals.size()), committed.size());
}

// A read-only connection of a file in write-ahead-log mode leaves an empty
// log and its index, which the program lets the engine release as the read
// closes. Another program that opens the file just after the program found
// the log idle commits into that log: held at that moment (the seam), it
// opens the file and commits at once, or opens it then and commits after
// the release. Either way its commit is in the log under its name: the
// program's next read sees it while that program still has the file open,
// and it stays in the file after that program closed it while the read held
// the file (a log no longer named would go with its last connection).
TEST_F(ChangeInPlaceTest, ReadsOfAFileInWriteAheadLogModeLoseNoCommitOfAnotherProgram)
{
    const struct Moment {
        const char* name;
        bool commitsAtTheSeam; // else it only reads there, and commits after the release
    } moments[] = {
        {"another program opens the file and commits as the log is found idle", true},
        {"another program opens the file as the log is found idle and commits after its release", false},
    };
    const char* const insert = "INSERT INTO \"GLF_Measures\" VALUES (8, 1, 1);";
    const char* const sampleEight = "SELECT count(*) FROM \"GLF_Measures\" WHERE \"SampleNo\" = 8";
    int n = 0;
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.name);
        const QString file = WriteLfq(folder(QStringLiteral("wal%1").arg(++n)), QStringLiteral("catch"));
        Alter(file, {QStringLiteral("PRAGMA journal_mode = WAL")});
        ASSERT_FALSE(QFile::exists(file + "-wal"));
        std::optional<OtherProgram> other(std::in_place, file);
        int seen = 0;
        ObserveIdleLogRelease([&](const QString&) {
            if (++seen == 1) {
                EXPECT_EQ(other->run(m.commitsAtTheSeam ? insert : "SELECT count(*) FROM \"GLF_Measures\";"),
                          SQLITE_OK);
            }
        });
        {
            Database first(file, Database::Mode::ReadOnly);
            EXPECT_EQ(first.scalar(QStringLiteral("SELECT count(*) FROM \"GLF_Measures\"")).toInt(), 15);
        }
        ObserveIdleLogRelease({});
        ASSERT_EQ(seen, 1) << "the read left no idle log to release";
        if (!m.commitsAtTheSeam) {
            ASSERT_EQ(other->run(insert), SQLITE_OK);
        }
        {
            Database next(file, Database::Mode::ReadOnly);
            EXPECT_EQ(next.scalar(QString::fromLatin1(sampleEight)).toInt(), 1)
                << "the program's read does not see the other program's commit";
            other.reset(); // it closes the file while the read holds it
        }
        EXPECT_EQ(Value(file, sampleEight), "1") << "the other program's commit was lost";
        EXPECT_EQ(Value(file, "PRAGMA integrity_check"), "ok");
    }
}

// The same reads again and again while another program opens the file,
// commits and closes it in a loop, nothing paced: no read fails, and every
// commit the other program was told went through is in the file. Each of its
// commits ends, so a read waits for it however long a busy machine takes
// (a fifth of a second is not always enough for its close's checkpoint).
TEST_F(ChangeInPlaceTest, ReadsOfAFileInWriteAheadLogModeNeverFailAgainstALoopOfCommits)
{
    EnginePatience() = std::chrono::milliseconds(kWaitGuardMs);
    const QString file = WriteLfq(folder(QStringLiteral("wal")), QStringLiteral("catch"));
    Alter(file, {QStringLiteral("PRAGMA journal_mode = WAL")});
    CommittingLoop other(file, "INSERT INTO \"GLF_Measures\" VALUES (8, %1, 1);");
    QStringList failures;
    for (int k = 0; k < 2000; ++k) {
        try {
            Database db(file, Database::Mode::ReadOnly);
            db.scalar(QStringLiteral("SELECT count(*) FROM \"GLF_Measures\""));
        } catch (const DatabaseError& e) {
            failures << e.message();
        }
    }
    const std::set<int> committed = other.stop();

    std::set<int> stored;
    {
        Database db(file, Database::Mode::ReadOnly);
        Statement st = db.prepare(QStringLiteral("SELECT \"Midlength\" FROM \"GLF_Measures\" WHERE \"SampleNo\" = 8"));
        while (st.step())
            stored.insert(st.value(0).toInt());
    }
    EXPECT_EQ(stored, committed);
    EXPECT_FALSE(committed.empty());
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " reads failed, the first: " << failures.value(0).toStdString();
    EXPECT_EQ(Value(file, "PRAGMA integrity_check"), "ok");
}

// Save As by copy of a file in write-ahead-log mode: a commit that another
// program makes into the source's log while the replace question is open is
// in the copy.
TEST_F(ChangeInPlaceTest, ACopyHoldsWhatAnotherProgramCommittedWhileTheQuestionWasOpen)
{
    ScopedScriptedResponder messages; // Yes to the replace question
    const QString dir = folder(QStringLiteral("copy"));
    const QString source = WriteLfq(dir, QStringLiteral("source"));
    const QString target = WriteLfq(dir, QStringLiteral("target"));
    Alter(source, {QStringLiteral("PRAGMA journal_mode = WAL")});
    // The other program keeps the source open: its commits stay in the log.
    OtherProgram other(source);
    ASSERT_EQ(other.run("SELECT count(*) FROM \"GLF_Measures\";"), SQLITE_OK);
    bool asked = false;
    const MessageTap tap([&](const MessageRecord& m) {
        if (!m.text.contains("already exists"))
            return;
        asked = true;
        EXPECT_EQ(other.run("UPDATE \"Grouped_LF\" SET \"Remarks\" = 'committed meanwhile';"), SQLITE_OK);
    });
    QString error;
    ASSERT_TRUE(CopyFileReplacing(source, target, &error)) << error.toStdString();
    EXPECT_TRUE(asked);
    EXPECT_GT(QFileInfo(source + "-wal").size(), 0); // the commit still lies in the log
    EXPECT_EQ(Value(target, "SELECT \"Remarks\" FROM \"Grouped_LF\""), "committed meanwhile");
    EXPECT_EQ(Value(target, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(Value(target, "SELECT sum(\"Frequency\") FROM \"GLF_Measures\""),
              Value(source, "SELECT sum(\"Frequency\") FROM \"GLF_Measures\""));
}

// Save As by copy of a file in write-ahead-log mode that another program
// has written and keeps open (its log holds its commits, which the file
// itself does not yet): the copy is read through the engine as a read is,
// and holds every commit, whatever the other program does meanwhile; the
// log stays the other program's, and it writes on.
TEST_F(ChangeInPlaceTest, ACopyOfAFileThatAnotherProgramKeepsOpenAfterItsCommitsHoldsThem)
{
    ScopedScriptedResponder messages; // Yes to the replace question
    const struct Keeps {
        const char* name;
        const char* then; // what the other program does after its commit, until the copy is made
    } keeps[] = {
        {"open and idle", ""},
        {"reading", "BEGIN; SELECT count(*) FROM \"GLF_Measures\";"},
        {"writing a change it has not committed",
         "BEGIN IMMEDIATE; UPDATE \"Grouped_LF\" SET \"Remarks\" = 'not yet';"},
    };
    int n = 0;
    for (const Keeps& k : keeps) {
        SCOPED_TRACE(k.name);
        const QString dir = folder(QStringLiteral("kept%1").arg(++n));
        const QString source = WriteLfq(dir, QStringLiteral("source"));
        const QString target = WriteLfq(dir, QStringLiteral("target"));
        Alter(source, {QStringLiteral("PRAGMA journal_mode = WAL")});
        OtherProgram other(source);
        ASSERT_EQ(other.run("UPDATE \"Grouped_LF\" SET \"Remarks\" = 'committed'; DELETE FROM \"GLF_Measures\" WHERE "
                            "\"SampleNo\" = 3;"),
                  SQLITE_OK);
        ASSERT_EQ(other.run(k.then), SQLITE_OK);
        ASSERT_GT(QFileInfo(source + "-wal").size(), 0); // the commits lie in the log only

        QString error;
        EXPECT_TRUE(CopyFileReplacing(source, target, &error)) << error.toStdString();
        EXPECT_EQ(Value(target, "SELECT \"Remarks\" FROM \"Grouped_LF\""), "committed");
        EXPECT_EQ(Value(target, "SELECT count(*) FROM \"GLF_Measures\""), "10");
        EXPECT_EQ(Value(target, "PRAGMA integrity_check"), "ok");
        EXPECT_GT(QFileInfo(source + "-wal").size(), 0);
        // The other program goes on as if nothing happened.
        other.run("ROLLBACK;"); // what it held, if anything
        EXPECT_EQ(other.run("UPDATE \"Grouped_LF\" SET \"Remarks\" = 'after';"), SQLITE_OK);
        EXPECT_EQ(Value(source, "SELECT \"Remarks\" FROM \"Grouped_LF\""), "after");
    }
}

// A deletion of a file in write-ahead-log mode that the system refuses only
// at the removal itself, for a reason the program cannot know before (here
// the file is a mount point): the file, taken out of that mode just before,
// is put back into it, holding what it held, and nothing is left beside it.
// A save writes into the file itself, mount point or not.
TEST_F(ChangeInPlaceTest, AStepRefusedOnlyByTheSystemPutsTheFileBackIntoWriteAheadLogMode)
{
    ScopedScriptedResponder messages; // Yes to the replace question
    const struct Step {
        const char* name;
        std::function<bool(const QString& file, QString* error)> take;
        const char* refusal; // %1 the file
    } steps[] = {
        {"a deletion", [](const QString& file, QString* error) { return DeleteDataFile(file, error); },
         "The file %1 cannot be deleted: Device or resource busy."},
    };
    int n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const QString dir = folder(QStringLiteral("mounted%1").arg(++n));
        const QString file = WriteLfq(dir, QStringLiteral("catch"));
        Alter(file, {QStringLiteral("UPDATE \"Grouped_LF\" SET \"Remarks\" = 'kept'"),
                     QStringLiteral("PRAGMA journal_mode = WAL")});
        const QByteArray name = QFile::encodeName(file);
        if (::mount(name.constData(), name.constData(), nullptr, MS_BIND, nullptr) != 0)
            GTEST_SKIP() << "needs root: mounts the file on itself (run the tests as root to include it)";
        QString error;
        const bool taken = step.take(file, &error);
        ::umount2(name.constData(), MNT_DETACH);
        EXPECT_FALSE(taken);
        EXPECT_EQ(error, QString::fromLatin1(step.refusal).arg(file));
        EXPECT_EQ(FileBytes(file).mid(18, 2), QByteArray("\x02\x02", 2)); // in write-ahead-log mode again
        EXPECT_EQ(Value(file, "SELECT \"Remarks\" FROM \"Grouped_LF\""), "kept");
        EXPECT_EQ(Value(file, "SELECT count(*) FROM \"GLF_Measures\""), "15");
        EXPECT_EQ(Value(file, "PRAGMA integrity_check"), "ok");
        EXPECT_LE(QFileInfo(file + "-wal").size(), 0);
        EXPECT_FALSE(QFile::exists(file + "-journal"));
        EXPECT_EQ(HiddenFilesIn(dir).filter(QStringLiteral(".LFQ.tanvo")), QStringList());
    }
}

// A save of a file in write-ahead-log mode that is refused (a wait for
// another program's write that the user cancels, a second target of a save
// of several files that another program writes) leaves the file byte for
// byte, its time and everything beside it as they were.
TEST_F(ChangeInPlaceTest, ARefusedReplaceOfAFileInWriteAheadLogModeLeavesItByteForByte)
{
    ScopedScriptedResponder messages;
    EnginePatience() = std::chrono::milliseconds(2000);
    // The wait's window, once shown, is cancelled at once.
    InstallLockWaitView([](const QString&) -> std::unique_ptr<LockWaitView> {
        struct Cancel : LockWaitView {
            bool keepWaiting() override { return false; }
        };
        return std::make_unique<Cancel>();
    });
    const auto save = [](const QString& file) {
        QString error;
        EXPECT_FALSE(WriteFileFromTemplate(
            file, QStringLiteral("LFQ"),
            [](Database& db) { db.execute(QStringLiteral("INSERT INTO \"Grouped_LF\" (\"Speciesname\") VALUES ('New')")); },
            &error));
        return error;
    };
    const struct Obstacle {
        const char* name;
        std::function<QString(const QString& dir, const QString& file)> refuse; // the refusal
        const char* says;
    } obstacles[] = {
        {"a cancelled wait for another program's write",
         [&](const QString&, const QString& file) {
             OtherProgram other(file);
             EXPECT_EQ(other.run("BEGIN IMMEDIATE;"), SQLITE_OK);
             return save(file);
         },
         "was cancelled"},
        {"a second target of a set that another program writes",
         [&](const QString& dir, const QString& file) {
             const QString second = WriteLfq(dir, QStringLiteral("second"));
             Alter(second, {QStringLiteral("PRAGMA journal_mode = WAL")});
             OtherProgram other(second);
             EXPECT_EQ(other.run("BEGIN IMMEDIATE;"), SQLITE_OK);
             std::vector<TemplateFilePart> parts;
             for (const QString& target : {file, second})
                 parts.emplace_back(target, QStringLiteral("LFQ"), WriterInOneTransaction([](Database& db) {
                                        db.execute(QStringLiteral("INSERT INTO \"Grouped_LF\" (\"Speciesname\") VALUES ('New')"));
                                    }));
             QString error;
             EXPECT_FALSE(SaveFilesFromTemplate(parts, WhenOneIsKept::WriteNone, &error));
             return error;
         },
         "second.LFQ"},
    };
    int n = 0;
    for (const Obstacle& o : obstacles) {
        SCOPED_TRACE(o.name);
        const QString dir = folder(QStringLiteral("refused%1").arg(++n));
        // "a" sorts before "second": the set takes its lock first.
        const QString file = WriteLfq(dir, QStringLiteral("a"));
        Alter(file, {QStringLiteral("PRAGMA journal_mode = WAL")});
        const QByteArray before = FileBytes(file);
        ASSERT_EQ(before.at(18), 2); // write-ahead-log mode
        const FileIdentity was = IdentityOf(file);
        const QString refused = o.refuse(dir, file);
        EXPECT_TRUE(refused.contains(QString::fromLatin1(o.says))) << refused.toStdString();
        EXPECT_EQ(FileBytes(file), before);
        EXPECT_EQ(IdentityOf(file), was); // the same file, its time unchanged
        EXPECT_FALSE(QFile::exists(file + "-wal"));
        EXPECT_FALSE(QFile::exists(file + "-journal"));
        EXPECT_EQ(HiddenFilesIn(dir).filter(QStringLiteral(".LFQ.tanvo")), QStringList());
    }
}

// A window's read of a file in write-ahead-log mode is stamped by the file's
// pages and its log's last commit, no row read, while another program keeps
// the file open with a commit in its log. That program's next commit, made
// while the window holds what it read, is found however it moved the log
// first: after a checkpoint that cuts the log to nothing, after a restart
// of the log from its start, and where the commit rewrote the log from its
// start to the same size and number of frames. A change resting on the read
// is then refused as a change since the read; where that program only
// checked the log into the file, the read is current and the change goes
// through.
TEST_F(ChangeInPlaceTest, AnotherProgramsCommitAfterAWindowsReadInLogModeIsFoundHoweverTheLogMoved)
{
    const std::string ours = "UPDATE \"Grouped_LF\" SET \"Remarks\" = 'ours';";
    const std::string theirs = "UPDATE \"Grouped_LF\" SET \"Remarks\" = 'them';"; // the same pages
    const struct {
        const char* name;
        std::string sql;
        const char* remarks; // the file's after the change resting on the read, or its refusal
        bool sameLogSize = false;
    } cases[] = {
        {"nothing", "", "window"},
        {"a checkpoint", "PRAGMA wal_checkpoint(PASSIVE);", "window"},
        {"a checkpoint that cuts the log", "PRAGMA wal_checkpoint(TRUNCATE);", "window"},
        {"a checkpoint that restarts the log", "PRAGMA wal_checkpoint(RESTART);", "window"},
        {"a commit after a checkpoint that cuts the log", "PRAGMA wal_checkpoint(TRUNCATE);" + theirs, "them"},
        {"a commit of another page after a restart of the log",
         "PRAGMA wal_checkpoint(RESTART); UPDATE \"GLF_Measures\" SET \"Frequency\" = 7 WHERE rowid = 3;", "ours"},
        {"the same frames rewritten from the log's start", "PRAGMA wal_checkpoint(RESTART);" + theirs, "them", true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = WriteLfq(folder(QStringLiteral("held%1").arg(++n)), QStringLiteral("catch"));
        Alter(file, {QStringLiteral("PRAGMA journal_mode = WAL")});
        OtherProgram other(file);
        ASSERT_EQ(other.run(ours), SQLITE_OK);
        const qint64 logSize = QFileInfo(file + "-wal").size();
        ASSERT_GT(logSize, 0);
        const FileStamp read = StampForRead(file);
        EXPECT_TRUE(read.content().isEmpty()); // no row read
        ASSERT_EQ(QFileInfo(file + "-wal").size(), logSize) << "the read moved the log";
        if (!c.sql.empty()) {
            ASSERT_EQ(other.run(c.sql), SQLITE_OK);
        }
        if (c.sameLogSize) {
            ASSERT_EQ(QFileInfo(file + "-wal").size(), logSize);
        }
        const bool current = std::string(c.remarks) == "window";
        EXPECT_EQ(read.isCurrent(), current);
        QString error;
        const WritesRestOnRead basis(read);
        const bool changed = ChangeFileInPlace(
            file, [](Database& db) { db.execute(QStringLiteral("UPDATE \"Grouped_LF\" SET \"Remarks\" = 'window'")); },
            &error);
        EXPECT_EQ(changed, current) << error.toStdString();
        if (!current) {
            EXPECT_TRUE(IsChangedSinceRead(error)) << error.toStdString();
        }
        EXPECT_EQ(Value(file, "SELECT \"Remarks\" FROM \"Grouped_LF\""), c.remarks);
    }
}

// One-row changes on behalf of a window, each resting on the stamp of the
// last, of a file of about a thousand pages in write-ahead-log mode, alone
// and while another program holds a read transaction open on it (the log
// then cannot be checked into the file, and holds every change since),
// the log's times moved before each change as a sync client moves them:
// from the second on, a change hashes the pages it wrote and what its check
// of the stamp reads of the log, never the file's pages. The last stamp is
// the file's pages as read whole once the log is checked into the file (a
// change resting on it goes through), and a row that another program
// commits since is still found: the next change is refused.
TEST_F(ChangeInPlaceTest, AOneRowChangeInLogModeBesideAnotherProgramsReadHashesWhatChanged)
{
    for (const bool reading : {false, true}) {
        SCOPED_TRACE(reading ? "another program reading" : "alone");
        const QString file = WriteLfq(folder(reading ? QStringLiteral("read") : QStringLiteral("alone")),
                                      QStringLiteral("catch"));
        Alter(file, {QStringLiteral("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 250000) "
                                    "INSERT INTO \"GLF_Measures\" SELECT 1 + i % 3, 10 + i, i FROM c"),
                     QStringLiteral("PRAGMA journal_mode = WAL")});
        const qsizetype pages = FilePages::Read(file).pageCount();
        ASSERT_GT(pages, 800);
        std::optional<OtherProgram> reader;
        if (reading) {
            reader.emplace(file);
            ASSERT_EQ(reader->run("BEGIN; SELECT count(*) FROM \"GLF_Measures\";"), SQLITE_OK);
        }
        const auto change = [&](const FileStamp& read, int value, QString* error) {
            const WritesRestOnRead basis(read);
            const bool changed = ChangeFileInPlace(file, [&](Database& db) {
                db.execute(QStringLiteral("UPDATE \"GLF_Measures\" SET \"Frequency\" = ?1 WHERE rowid = 5000"),
                           {value});
            }, error);
            return changed ? basis.written() : FileStamp();
        };
        FileStamp read = StampForRead(file);
        for (int n = 1; n <= 4; ++n) {
            SCOPED_TRACE("change " + std::to_string(n));
            ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file + "-wal").constData(), nullptr, 0) == 0,
                      QFile::exists(file + "-wal"));
            const std::uint64_t before = PagesHashed();
            QString error;
            read = change(read, n, &error);
            ASSERT_TRUE(read.isKnown()) << error.toStdString();
            if (n > 1) {
                EXPECT_LT(PagesHashed() - before, std::uint64_t(pages / 20)) << "of " << pages << " pages";
            }
        }
        if (reading) {
            ASSERT_GT(QFileInfo(file + "-wal").size(), 0) << "the log was checked into the file under the read";
        }
        // The read ended, another program's close checks the log into the
        // file: the pages read whole are those the last stamp holds.
        reader.reset();
        OtherProgram(file).run("SELECT count(*) FROM \"Grouped_LF\";");
        ASSERT_FALSE(QFile::exists(file + "-wal"));
        QString error;
        read = change(read, 5, &error);
        ASSERT_TRUE(read.isKnown()) << error.toStdString();
        {
            OtherProgram writer(file);
            ASSERT_EQ(writer.run("UPDATE \"GLF_Measures\" SET \"Frequency\" = -1 WHERE rowid = 90000;"), SQLITE_OK);
        }
        EXPECT_FALSE(change(read, 6, &error).isKnown());
        EXPECT_TRUE(IsChangedSinceRead(error)) << error.toStdString();
    }
}
