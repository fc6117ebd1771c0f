// What a settle keeps of a file and of what lay beside it, and what it tells
// the user: every kept copy is the file or journal as found, byte for byte,
// and the message says what was done and which copy to go back to in which
// case, and nothing that did not happen.
#include "FileContents.h"
#include "HostileFilesFixture.h"
#include "KilledSave.h"
#include "OtherProgram.h"

#include "core/MessageService.h"
#include "datafiles/DataReaders.h"
#include "datafiles/SharedData.h"
#include "storage/Database.h"
#include "storage/JournalSettle.h"
#include "storage/TemplateFileSave.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// The file's remarks, records and sum of frequencies, read as the program reads.
std::string Content(const QString& file)
{
    try {
        Database db(file, Database::Mode::ReadOnly);
        return db.scalar(QStringLiteral("SELECT \"Remarks\" FROM \"Grouped_LF\"")).toString().toStdString() + " | " +
               db.scalar(QStringLiteral("SELECT count(*) FROM \"GLF_Measures\"")).toString().toStdString() + " | " +
               db.scalar(QStringLiteral("SELECT sum(\"Frequency\") FROM \"GLF_Measures\"")).toString().toStdString();
    } catch (const DatabaseError& e) {
        return e.message().toStdString();
    }
}

// Another program that runs sql on the file and is killed before it closes
// the file (so that it checks nothing of its log into the file).
void RunAndKill(const QString& file, const std::string& sql)
{
    OtherProgram other(file);
    ASSERT_EQ(other.run(sql), SQLITE_OK);
    other.kill();
}

// Another program's write of sql into file, killed within its commit: after
// it wrote the file's first page (the first page it writes), before any other.
void KillWithinCommit(const QString& file, const char* sql)
{
    const ChildEnd end = RunDyingAtTick(2, [&](const std::function<void()>& tick) {
        TickAtEveryEngineFileChange(tick, file);
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            ::_exit(3);
        sqlite3_exec(db, (std::string("BEGIN; ") + sql + " COMMIT;").c_str(), nullptr, nullptr, nullptr);
        ::_exit(3);
    });
    ASSERT_EQ(end, ChildEnd::DiedAtTick);
}

// Another program's large write of sql into file with a page cache of two
// pages, killed at its n-th write into the file: the pages its cache spilled
// are in the file, never the first (the engine keeps it for the commit), and
// their originals in its hot journal. With byThisProgram, the write is made
// through a connection of this program (its journal carries this program's
// mark, WriteMark.h), sql being one statement.
void KillAtWrite(const QString& file, const char* sql, int n, bool byThisProgram = false)
{
    const QByteArray header = FileBytes(file).left(100);
    const ChildEnd end = RunDyingAtTick(n, [&](const std::function<void()>& tick) {
        TickAtEveryEngineFileChange(tick, file);
        if (byThisProgram) {
            Database db(file);
            db.execute(QStringLiteral("PRAGMA cache_size = 2"));
            db.execute(QStringLiteral("PRAGMA synchronous = OFF")); // killed all the same
            Transaction transaction(db);
            db.execute(QString::fromLatin1(sql));
            ::_exit(3);
        }
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            ::_exit(3);
        sqlite3_exec(db, (std::string("PRAGMA cache_size = 2; BEGIN; ") + sql + " COMMIT;").c_str(), nullptr, nullptr,
                     nullptr);
        ::_exit(3);
    });
    ASSERT_EQ(end, ChildEnd::DiedAtTick);
    ASSERT_EQ(FileBytes(file).left(100), header); // the first page not yet written
    ASSERT_NE(FileBytes(file + "-journal").left(1), QByteArray(1, '\0'));
}

// What the message after a settle says of a journal judged the file's own,
// whatever proves it so.
const char* const kOwnJournalSaid = ": unless something else wrote the file since, it holds its last complete state.";
// What it says of a journal that nothing shows to be the file's own: what
// is known, and what follows from each write that may have left it.
const char* const kWhichWriteSaid = "Nothing in the files shows whether the journal was left by a write to this "
                                    "file. If a program was stopped while it wrote this file, the file now holds its "
                                    "last complete state.";

// How often the file at path is named in text: the path not followed by more
// of a longer name ("F-journal", "F.before-recovery").
int TimesNamed(const QString& text, const QString& path)
{
    const QRegularExpression named(QRegularExpression::escape(QDir::toNativeSeparators(path)) +
                                   QStringLiteral("(?![-\\w]|\\.\\w)"));
    int times = 0;
    for (QRegularExpressionMatchIterator match = named.globalMatch(text); match.hasNext(); match.next())
        ++times;
    return times;
}

const char* const kChangeInPlace = "UPDATE \"GLF_Measures\" SET \"Frequency\" = \"Frequency\" + 1;";
const char* const kGrow = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                          "INSERT INTO \"GLF_Measures\" SELECT 1, 5000 + i, 0.5 FROM n;";

} // namespace

using KeptCopiesTest = TempDirTest;

// Another program's write killed half-way, its journal beside the file: the
// file is settled as the engine settles it, to its last complete state, and
// the message says what was done in a few sentences that name each file
// once. A journal whose write reached the file's first page is the file's
// own: nothing kept, no advice, and the message says what proves it so and
// no more (that the file holds its last complete state unless something
// else wrote it since: a copy put over it in place would not show); so does
// one of this program's own write that only its mark proves so, whose cache
// spilled pages but not the first. One that nothing proves the file's own (the
// commonest: a large write killed once its cache spilled pages into the
// file, the first page not yet written) leaves one copy, the file as found,
// which the engine finds whole but which holds the killed write's half-done
// changes; the message never tells the user to put it back without saying
// so. A file found damaged is no file to go back to: nothing is kept.
TEST_F(KeptCopiesTest, TheMessageAfterASettleSaysWhatWasDoneAndWhichCopyToGoBackTo)
{
    ScopedScriptedResponder messages;
    const char* const remarkAndChange = "UPDATE \"Grouped_LF\" SET \"Remarks\" = 'never committed';"
                                        "UPDATE \"GLF_Measures\" SET \"Frequency\" = \"Frequency\" + 1;";
    const struct Case {
        const char* name;
        // Leaves what lies beside the file.
        std::function<void(const QString& file)> leave;
        bool kept; // the file as found is kept beside it
        std::vector<const char*> said;
        std::vector<const char*> notSaid;
    } cases[] = {
        {"the file's own journal, whose write reached the file's first page",
         [](const QString& file) { KillWithinCommit(file, kChangeInPlace); },
         false,
         {"was undone with",
          "The file's first page was the one that write had made: unless something else wrote the file since, it "
          "holds its last complete state."},
         {kWhichWriteSaid, "before-recovery", "in its place", "mark"}},
        {"this program's own write, every record changed, killed at the second write into the file",
         [](const QString& file) { KillAtWrite(file, kChangeInPlace, 2, true); },
         false,
         {"was undone with",
          "The journal carried the mark of this program's write to this very file: unless something else wrote the "
          "file since, it holds its last complete state."},
         {kWhichWriteSaid, "before-recovery", "in its place", "first page"}},
        {"3000 records inserted, killed at the third write into the file",
         [](const QString& file) { KillAtWrite(file, kGrow, 3); },
         true,
         {"was undone with", kWhichWriteSaid, "in its place", "half-done changes"},
         {kOwnJournalSaid, "before it changed", "hose the journal"}},
        {"every record changed, killed at the fifth write into the file",
         [](const QString& file) { KillAtWrite(file, kChangeInPlace, 5); },
         true,
         {"was undone with", kWhichWriteSaid, "in its place", "half-done changes"},
         {kOwnJournalSaid, "before it changed", "hose the journal"}},
        {"a remark never committed and every record changed, killed at the fourth write",
         [&](const QString& file) { KillAtWrite(file, remarkAndChange, 4); },
         true,
         {"was undone with", kWhichWriteSaid, "in its place", "half-done changes"},
         {kOwnJournalSaid, "before it changed", "hose the journal"}},
        // The same, beside a file found damaged besides (a page the journal
        // puts back holds what no page of a database holds).
        {"a journal whose copy of the first page is the file's, beside a file found damaged",
         [](const QString& file) {
             KillMidWrite(file, kGrow);
             const std::vector<quint32> pages = JournalPageNumbers(file + "-journal", 4096);
             const auto other = std::find_if(pages.begin(), pages.end(), [](quint32 page) { return page != 1; });
             ASSERT_NE(other, pages.end());
             QByteArray bytes = FileBytes(file);
             bytes.replace(qsizetype(*other - 1) * 4096, 4096, QByteArray(4096, '\xff'));
             ASSERT_TRUE(WriteFileBytes(file, bytes));
         },
         false,
         {"was undone with", kWhichWriteSaid, "was not kept", "damaged", "check what the file holds against a backup"},
         {"in its place", "before-recovery", kOwnJournalSaid}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = path(QStringLiteral("case%1").arg(++n));
        QDir().mkpath(folder);
        const QString file = WriteLargeLfq(folder, QStringLiteral("catch"));
        const std::string lastComplete = Content(file);
        c.leave(file);
        if (HasFatalFailure())
            return;
        const QString beside = file + "-journal";
        ASSERT_GT(QFileInfo(beside).size(), 0);
        const QByteArray fileFound = FileBytes(file);

        messages->clear();
        ReadLFQ(file);
        EXPECT_FALSE(ReadError) << messages->lastText().toStdString();
        ASSERT_EQ(messages->messages().size(), 1u);
        const QString said = messages->lastText();
        EXPECT_EQ(messages->messages().front().title, "Interrupted Write Finished");
        for (const char* words : c.said)
            EXPECT_TRUE(said.contains(QString::fromLatin1(words))) << words << "\n" << said.toStdString();
        for (const char* words : c.notSaid)
            EXPECT_FALSE(said.contains(QString::fromLatin1(words))) << words << "\n" << said.toStdString();
        // A few sentences, each file named once.
        EXPECT_LE(said.count(QRegularExpression(QStringLiteral("[.;:] [A-Z]"))), 5) << said.toStdString();
        const QString kept = file + ".before-recovery";
        for (const QString& named : {file, beside})
            EXPECT_EQ(TimesNamed(said, named), 1) << named.toStdString() << "\n" << said.toStdString();
        EXPECT_EQ(TimesNamed(said, kept), c.kept ? 1 : 0) << said.toStdString();
        // One copy at most, the file as found; never the journal.
        EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.before-recovery*")}, QDir::Files | QDir::Hidden),
                  c.kept ? QStringList{QFileInfo(kept).fileName()} : QStringList());
        if (c.kept) {
            EXPECT_EQ(FileBytes(kept), fileFound);
            // Whole to the engine, and not the last complete state: the
            // killed write's changes half done.
            const QString look = path(QStringLiteral("look%1/catch.lfq").arg(n));
            QDir().mkpath(QFileInfo(look).path());
            ASSERT_TRUE(QFile::copy(kept, look));
            EXPECT_EQ(Database(look, Database::Mode::ReadOnly)
                          .scalar(QStringLiteral("PRAGMA integrity_check"))
                          .toString()
                          .toStdString(),
                      "ok");
            EXPECT_NE(Content(look), lastComplete);
        }
        EXPECT_LE(QFileInfo(beside).size(), 0);
        EXPECT_EQ(Content(file), lastComplete);
        EXPECT_NE(FileBytes(file), fileFound);
        EXPECT_EQ(HiddenFilesIn(folder), QStringList());
    }
}

// A log that another program left beside a file in write-ahead-log mode (it
// could not check the log in at its close, or was killed), which the engine
// reads as the file's and whose result is a sound file of its type, is the
// file's ordinary state in that mode: the file is read as the engine reads
// it, in silence, and nothing is kept (going back to the file without the
// log would undo that program's commits).
TEST_F(KeptCopiesTest, AnotherProgramsLogIsReadInSilenceAndNothingIsKept)
{
    ScopedScriptedResponder messages;
    const struct Case {
        const char* name;
        std::string sql;
        const char* remarks; // what the file's remarks are then
    } cases[] = {
        {"a log of committed changes", "UPDATE \"Grouped_LF\" SET \"Remarks\" = 'committed';", "committed"},
        {"a log of changes never committed", std::string("PRAGMA cache_size = 2; BEGIN; ") + kChangeInPlace, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = path(QStringLiteral("case%1").arg(++n));
        QDir().mkpath(folder);
        const QString file = WriteLargeLfq(folder, QStringLiteral("catch"));
        UseLog(file);
        const std::string lastComplete = Content(file);
        RunAndKill(file, c.sql);
        if (HasFatalFailure())
            return;
        ASSERT_GT(QFileInfo(file + "-wal").size(), 0);

        messages->clear();
        ReadLFQ(file);
        EXPECT_FALSE(ReadError) << messages->lastText().toStdString();
        EXPECT_EQ(messages->messages().size(), 0u) << messages->lastText().toStdString();
        std::string expected = lastComplete;
        expected.replace(0, expected.find(' '), c.remarks);
        EXPECT_EQ(Content(file), expected);
        EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.before-recovery*")}, QDir::Files | QDir::Hidden),
                  QStringList());
        EXPECT_EQ(HiddenFilesIn(folder), QStringList());
    }
}

// A file in write-ahead-log mode found with both a hot journal and a log of
// committed changes beside it: both are applied, as the engine applies them
// (the journal first), and the file and the log are kept as found (going
// back to the file needs the log's commits beside it), each named once.
TEST_F(KeptCopiesTest, AJournalAndALogBesideOneFileAreBothAppliedAndTheFileAndLogKeptAsFound)
{
    ScopedScriptedResponder messages;
    const QString base = WriteLargeLfq(dir_.path(), QStringLiteral("base"));
    UseLog(base);
    if (HasFatalFailure())
        return;
    // The log: a committed change of a copy of the file, never checked in.
    QDir().mkpath(path("logged"));
    const QString logged = path("logged/catch.lfq");
    ASSERT_TRUE(QFile::copy(base, logged));
    RunAndKill(logged, "UPDATE \"Grouped_LF\" SET \"Remarks\" = 'committed in the log';");
    // The journal: a write to the same file, killed after its cache spilled
    // (a write the engine journals, in the other mode, page 1 untouched).
    QDir().mkpath(path("journaled"));
    const QString journaled = path("journaled/catch.lfq");
    QByteArray bytes = FileBytes(base);
    bytes[18] = 1;
    bytes[19] = 1;
    ASSERT_TRUE(WriteFileBytes(journaled, bytes));
    KillMidWrite(journaled, kChangeInPlace);
    if (HasFatalFailure())
        return;
    // The file half written, in write-ahead-log mode, with both beside it.
    const QString file = path("catch.lfq");
    bytes = FileBytes(journaled);
    bytes[18] = 2;
    bytes[19] = 2;
    ASSERT_TRUE(WriteFileBytes(file, bytes));
    ASSERT_TRUE(QFile::copy(journaled + "-journal", file + "-journal"));
    ASSERT_TRUE(QFile::copy(logged + "-wal", file + "-wal"));
    const QByteArray fileFound = FileBytes(file);
    const QByteArray logFound = FileBytes(file + "-wal");
    const std::string baseContent = Content(base);

    ReadLFQ(file);
    EXPECT_FALSE(ReadError) << messages->lastText().toStdString();
    const QString said = messages->lastText();
    EXPECT_EQ(FileBytes(file + ".before-recovery"), fileFound);
    EXPECT_FALSE(QFile::exists(file + ".before-recovery.journal"));
    EXPECT_EQ(FileBytes(file + ".before-recovery.wal"), logFound);
    for (const char* suffix : {"", "-journal", "-wal", ".before-recovery", ".before-recovery.wal"})
        EXPECT_EQ(TimesNamed(said, file + suffix), 1) << suffix << "\n" << said.toStdString();
    EXPECT_TRUE(said.contains("was undone with")) << said.toStdString();
    EXPECT_TRUE(said.contains("were written into it")) << said.toStdString();
    // The journal's originals back, then the log's commit on them.
    std::string expected = baseContent;
    expected.replace(0, expected.find(' '), "committed in the log");
    EXPECT_EQ(Content(file), expected);
    EXPECT_FALSE(QFile::exists(file + "-journal"));
    EXPECT_LE(QFileInfo(file + "-wal").size(), 0);
}

// Every name for the copies a settle must keep first is taken: nothing is
// applied, and the message names the names in the way.
TEST_F(KeptCopiesTest, ASettleWithEveryNameForItsCopiesTakenSaysWhichNames)
{
    ScopedScriptedResponder messages;
    const QString file = WriteLargeLfq(dir_.path(), QStringLiteral("catch"));
    KillMidWrite(file, kChangeInPlace);
    if (HasFatalFailure())
        return;
    const QString kept = file + ".before-recovery";
    for (int k = 1; k <= 1000; ++k)
        ASSERT_TRUE(WriteFileBytes(k == 1 ? kept : kept + QStringLiteral("-%1").arg(k), "someone's"));
    const QByteArray fileFound = FileBytes(file);
    const QByteArray journalFound = FileBytes(file + "-journal");

    ReadLFQ(file);
    EXPECT_TRUE(ReadError);
    const QString said = messages->lastText();
    EXPECT_TRUE(said.contains(QStringLiteral("%1 and every name numbered after it up to %1-1000 are taken")
                                  .arg(QDir::toNativeSeparators(kept))))
        << said.toStdString();
    EXPECT_EQ(FileBytes(file), fileFound);
    EXPECT_EQ(FileBytes(file + "-journal"), journalFound);
    EXPECT_EQ(FileBytes(kept), "someone's");
    EXPECT_EQ(HiddenFilesIn(dir_.path()), QStringList());
}

// The program's own change in place, killed at each of its writes into the
// file in turn (before the first, after the first page, ... after the last,
// before the engine could remove its journal): the next read undoes it,
// keeps no copy, and says that the file holds its last complete state,
// without advice to follow; the file then holds what it held before the
// change. The change negates every frequency, touching every page of the
// records.
TEST_F(KeptCopiesTest, TheProgramsOwnChangeKilledAtAnyWriteIsUndoneWithoutCopyOrAdvice)
{
    ScopedScriptedResponder messages;
    int writes = 0;
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        const QString folder = path(QStringLiteral("kill%1").arg(n));
        QDir().mkpath(folder);
        const QString file = WriteLargeLfq(folder, QStringLiteral("catch"));
        const std::string lastComplete = Content(file);
        const ChildEnd end = RunDyingAtTick(n, [&](const std::function<void()>& tick) {
            TickAtEveryEngineFileChange(tick, file);
            QString error;
            if (!ChangeFileInPlace(
                    file,
                    [](Database& db) {
                        db.execute(QStringLiteral("UPDATE \"GLF_Measures\" SET \"Frequency\" = -\"Frequency\""));
                    },
                    &error))
                ::_exit(3);
        });
        ASSERT_NE(end, ChildEnd::Crashed);
        if (end == ChildEnd::Finished) {
            writes = n - 1;
            EXPECT_NE(Content(file), lastComplete);
            break;
        }
        ASSERT_GT(QFileInfo(file + "-journal").size(), 0);
        const QByteArray fileFound = FileBytes(file);

        messages->clear();
        ReadLFQ(file);
        EXPECT_FALSE(ReadError) << messages->lastText().toStdString();
        ASSERT_EQ(messages->messages().size(), 1u);
        EXPECT_EQ(messages->messages().front().title, "Interrupted Write Finished");
        const QString said = messages->lastText();
        EXPECT_TRUE(said.contains("holds its last complete state.")) << said.toStdString();
        // A write that had reached the file (its first page written first)
        // is said undone and the file's own.
        if (n > 1) {
            EXPECT_TRUE(said.contains("was undone with")) << said.toStdString();
            EXPECT_TRUE(said.contains("The file's first page was the one that write had made")) << said.toStdString();
            EXPECT_TRUE(said.contains(kOwnJournalSaid)) << said.toStdString();
        }
        for (const char* advice : {"before-recovery", "cannot be told", "in its place"})
            EXPECT_FALSE(said.contains(QString::fromLatin1(advice))) << advice << "\n" << said.toStdString();
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QFileInfo(file).fileName()});
        EXPECT_EQ(Content(file), lastComplete);
        ASSERT_LT(n, 10000);
    }
    // Killed before its first write, after it, and after its last.
    EXPECT_GE(writes, 3);
}

// The program's own change in place, killed at each change of its journal
// before the change reached the file (the file's first page still the one
// the journal keeps); then another program copies over the file, in place, a
// copy of it with other frequencies and the same first page and size. The
// next read keeps that program's file aside and names it before the journal
// is undone into the file (or, where the journal holds no page yet, leaves
// it as it lies): the journal never goes silently over it.
TEST_F(KeptCopiesTest, AChangeKilledBeforeItReachedTheFileIsNeverUndoneInSilenceOverACopyPutOverIt)
{
    ScopedScriptedResponder messages;
    int keptAside = 0;
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        const QString folder = path(QStringLiteral("kill%1").arg(n));
        QDir().mkpath(folder);
        const QString file = WriteLfq(folder, QStringLiteral("catch"), LargeLfqStatements(1000));
        const QByteArray before = FileBytes(file);
        const ChildEnd end = RunDyingAtTick(n, [&](const std::function<void()>& tick) {
            TickAtEveryEngineFileChange(tick);
            if (!ChangeFileInPlace(file, [](Database& db) {
                    db.execute(QStringLiteral("UPDATE \"GLF_Measures\" SET \"Frequency\" = -\"Frequency\""));
                }))
                ::_exit(3);
        });
        ASSERT_NE(end, ChildEnd::Crashed);
        if (end == ChildEnd::Finished)
            break;
        ASSERT_LT(n, 1000);
        const int pageSize = 4096;
        if (QFileInfo(file + "-journal").size() == 0 || FileBytes(file).left(pageSize) != before.left(pageSize))
            continue; // no hot journal, or the change had reached the file
        // The other program's copy: the file changed by it, with the first
        // page the file had.
        const QString copy = path(QStringLiteral("copy%1.lfq").arg(n));
        ASSERT_TRUE(WriteFileBytes(copy, before));
        {
            OtherProgram other(copy);
            ASSERT_EQ(other.run("UPDATE \"GLF_Measures\" SET \"Frequency\" = \"Frequency\" + 1 WHERE rowid % 7 = 0"),
                      SQLITE_OK);
        }
        QByteArray like = FileBytes(copy);
        ASSERT_EQ(like.size(), before.size());
        like.replace(0, pageSize, before.left(pageSize));
        ASSERT_TRUE(WriteFileBytes(file, like)); // in place: the same file

        messages->clear();
        ReadLFQ(file);
        const QStringList kept =
            QDir(folder).entryList({QStringLiteral("*.before-recovery*")}, QDir::Files | QDir::Hidden);
        // A journal that holds no page yet leaves the file as it lies.
        if (FileBytes(file) == like) {
            EXPECT_EQ(kept, QStringList()) << messages->lastText().toStdString();
            continue;
        }
        ASSERT_EQ(kept.size(), 1) << "the other program's file was written over: "
                                  << messages->lastText().toStdString();
        ++keptAside;
        EXPECT_EQ(FileBytes(QDir(folder).filePath(kept.front())), like);
        ASSERT_EQ(messages->messages().size(), 1u);
        const QString said = messages->lastText();
        EXPECT_TRUE(said.contains(QStringLiteral("another program wrote the file after that write was stopped. The "
                                                 "file as that program left it is kept as %1")
                                      .arg(QDir::toNativeSeparators(QDir(folder).filePath(kept.front())))))
            << said.toStdString();
    }
    EXPECT_GT(keptAside, 0);
}

// A settle killed at each of its steps and writes into the file in turn
// (once the copy with the journal applied is checked, once the file as found
// is kept, before the first page put back, after the first, ... until it
// goes through), of the program's own change in place killed within its
// commit, of the program's own write killed after its cache spilled (its
// mark the only proof that it is the file's own), of another program's
// write killed after its cache spilled, and of another program's commits
// left in the log of a file in write-ahead-log mode. The next read goes on
// with it as the settle it was, or settles it anew: the file is whole and
// holds its last complete state, one copy at most is kept and it is the one
// the message names, the file's own journal is said proven so by what
// proved it so, and no message tells the user to put in the file's place a
// copy the engine finds damaged.
TEST_F(KeptCopiesTest, ASettleKilledAtAnyWriteIsGoneOnWithAsTheSettleItWas)
{
    ScopedScriptedResponder messages;
    // The program's own change: the later records deleted (their pages go
    // to the free list, counted on the first page, which the journal thus
    // holds among its first records) and every other frequency negated.
    const auto ownChange = [](Database& db) {
        db.execute(QStringLiteral("DELETE FROM \"GLF_Measures\" WHERE rowid > 9000"));
        db.execute(QStringLiteral("UPDATE \"GLF_Measures\" SET \"Frequency\" = -\"Frequency\""));
    };
    enum class Left { Journal, Copy, Log };
    const struct Case {
        const char* name;
        // Leaves what lies beside the file.
        std::function<void(const QString& file)> leave;
        Left left;
        // What the message says proves the journal the file's own (nullptr: nothing).
        const char* proof = nullptr;
    } cases[] = {
        {"the program's own change in place, killed within its commit",
         [&](const QString& file) {
             // Killed once it had written its first pages, page 1 first.
             const ChildEnd end = RunDyingAtTick(2, [&](const std::function<void()>& tick) {
                 TickAtEveryEngineFileChange(tick, file);
                 if (!ChangeFileInPlace(file, ownChange))
                     ::_exit(3);
             });
             ASSERT_EQ(end, ChildEnd::DiedAtTick);
             // The settle puts page 1 back before others.
             const std::vector<quint32> pages = JournalPageNumbers(file + "-journal", 4096);
             ASSERT_GE(pages.size(), 3u);
             ASSERT_NE(std::find(pages.begin(), pages.end() - 2, 1u), pages.end() - 2);
         },
         Left::Journal, "The file's first page was the one that write had made"},
        {"the program's own write killed after its cache spilled",
         [](const QString& file) { KillAtWrite(file, kChangeInPlace, 2, true); }, Left::Journal,
         "The journal carried the mark of this program's write to this very file"},
        {"another program's write killed after its cache spilled",
         [](const QString& file) { KillMidWrite(file, kGrow); }, Left::Copy},
        {"another program's commits in the log",
         [](const QString& file) {
             UseLog(file);
             RunAndKill(file, "UPDATE \"Grouped_LF\" SET \"Remarks\" = 'committed';"
                              "UPDATE \"GLF_Measures\" SET \"Frequency\" = \"Frequency\" + 1;");
         },
         Left::Log},
    };
    int folderNumber = 0;
    for (const Case& c : cases) {
        for (int n = 1;; ++n) {
            SCOPED_TRACE(std::string(c.name) + ", killed at write " + std::to_string(n));
            const QString folder = path(QStringLiteral("case%1").arg(++folderNumber));
            QDir().mkpath(folder);
            const QString file = WriteLargeLfq(folder, QStringLiteral("catch"));
            std::string lastComplete = Content(file);
            c.leave(file);
            if (HasFatalFailure())
                return;
            if (c.left == Left::Log) {
                // The commits in the log are the file's: read through a copy of both.
                ASSERT_GT(QFileInfo(file + "-wal").size(), 0);
                const QString look = path(QStringLiteral("look%1").arg(folderNumber));
                QDir().mkpath(look);
                for (const char* suffix : {"", "-wal"})
                    ASSERT_TRUE(QFile::copy(file + suffix, look + "/catch.lfq" + suffix));
                lastComplete = Content(look + "/catch.lfq");
                ASSERT_EQ(lastComplete.substr(0, 12), "committed | ");
            }
            const ChildEnd end = RunDyingAtTick(n, [&](const std::function<void()>& tick) {
                TickAtEveryEngineFileChange(tick, file);
                ObserveJournalSettle([&](SettleStep, const QString&) { tick(); });
                ReadLFQ(file);
            });
            ASSERT_NE(end, ChildEnd::Crashed);

            messages->clear();
            ReadLFQ(file);
            EXPECT_FALSE(ReadError) << messages->lastText().toStdString();
            EXPECT_EQ(Content(file), lastComplete);
            EXPECT_EQ(Database(file, Database::Mode::ReadOnly)
                          .scalar(QStringLiteral("PRAGMA integrity_check"))
                          .toString()
                          .toStdString(),
                      "ok");
            EXPECT_LE(QFileInfo(file + "-journal").size(), 0);
            EXPECT_LE(QFileInfo(file + "-wal").size(), 0);
            // Nothing kept by the read that went on; the first settle's copies, if any.
            const QString kept =
                QDir(folder).entryList({QStringLiteral("*.before-recovery*")}, QDir::Files | QDir::Hidden).join(' ');
            const QString name = QFileInfo(file).fileName();
            EXPECT_EQ(kept.toStdString(), c.left == Left::Copy ? (name + ".before-recovery").toStdString() : "");
            if (end == ChildEnd::Finished) {
                EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
                break;
            }
            if (c.left == Left::Log) {
                EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
            } else {
                ASSERT_EQ(messages->messages().size(), 1u);
                EXPECT_EQ(messages->messages().front().title, "Interrupted Write Finished");
            }
            const QString said = messages->lastText();
            const QString F = QDir::toNativeSeparators(file);
            if (c.proof) {
                EXPECT_TRUE(said.contains(QString::fromLatin1(c.proof) + QString::fromLatin1(kOwnJournalSaid)))
                    << said.toStdString();
                for (const char* advice : {"before-recovery", "cannot be told", "in its place"})
                    EXPECT_FALSE(said.contains(QString::fromLatin1(advice))) << advice << "\n" << said.toStdString();
            }
            // The one copy kept is the one named, whether the settle killed
            // had kept it and marked the journal, kept it only, or neither.
            const QString copy = file + ".before-recovery";
            if (c.left == Left::Copy) {
                EXPECT_EQ(TimesNamed(said, copy), 1) << said.toStdString();
            }
            // Put in the file's place only as a file the engine finds whole.
            if (said.contains(QStringLiteral("in its place"))) {
                const QString look = path("look.lfq");
                QFile::remove(look);
                ASSERT_TRUE(QFile::copy(copy, look));
                EXPECT_EQ(Database(look, Database::Mode::ReadOnly)
                              .scalar(QStringLiteral("PRAGMA integrity_check"))
                              .toString()
                              .toStdString(),
                          "ok")
                    << said.toStdString();
            }
            ASSERT_LT(n, 1000);
        }
    }
}
