// What a settle keeps of a file and of what lay beside it, and what it tells
// the user: every kept copy is the file or journal as found, byte for byte,
// and the message says what was done and which copy to go back to in which
// case, and nothing that did not happen.
#include "FileContents.h"
#include "HostileFilesFixture.h"
#include "OtherProgram.h"

#include "core/MessageService.h"
#include "datafiles/DataReaders.h"
#include "datafiles/SharedData.h"
#include "storage/Database.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <string>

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

void UseLog(const QString& file)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// Another program that runs sql on the file and is killed before it closes
// the file (so that it checks nothing of its log into the file).
void RunAndKill(const QString& file, const std::string& sql)
{
    OtherProgram other(file);
    ASSERT_EQ(other.run(sql), SQLITE_OK);
    other.kill();
}

const char* const kChangeInPlace = "UPDATE \"GLF_Measures\" SET \"Frequency\" = \"Frequency\" + 1;";
const char* const kGrow = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                          "INSERT INTO \"GLF_Measures\" SELECT 1, 5000 + i, 0.5 FROM n;";

} // namespace

using KeptCopiesTest = TempDirTest;

TEST_F(KeptCopiesTest, TheMessageAfterASettleSaysWhatWasDoneAndWhichCopyToGoBackTo)
{
    ScopedScriptedResponder messages;
    const struct Case {
        const char* name;
        // Leaves what lies beside the file.
        std::function<void(const QString& file)> leave;
        std::vector<const char*> said;
        std::vector<const char*> notSaid;
    } cases[] = {
        {"the file's own journal, holding its first page",
         [](const QString& file) { KillMidWrite(file, kGrow); },
         {"the write was undone with", "fits the file in every check the files allow", "is not a file to go back to"},
         {"cannot be told"}},
        {"a journal that holds no first page",
         [](const QString& file) { KillMidWrite(file, kChangeInPlace); },
         {"the write was undone with", "cannot be told from the files", "If it was,", "in its place, without"},
         {"fits the file"}},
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
        const QByteArray besideFound = FileBytes(beside);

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
        const QString kept = file + ".before-recovery";
        const QString keptBeside = kept + ".journal";
        for (const QString& named : {file, beside, kept, keptBeside})
            EXPECT_TRUE(said.contains(QDir::toNativeSeparators(named))) << said.toStdString();
        EXPECT_EQ(FileBytes(kept), fileFound);
        EXPECT_EQ(FileBytes(keptBeside), besideFound);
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
// (the journal first), and both are kept as found.
TEST_F(KeptCopiesTest, AJournalAndALogBesideOneFileAreBothKeptAsFound)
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
    const QByteArray journalFound = FileBytes(file + "-journal");
    const QByteArray logFound = FileBytes(file + "-wal");
    const std::string baseContent = Content(base);

    ReadLFQ(file);
    EXPECT_FALSE(ReadError) << messages->lastText().toStdString();
    const QString said = messages->lastText();
    EXPECT_EQ(FileBytes(file + ".before-recovery"), fileFound);
    EXPECT_EQ(FileBytes(file + ".before-recovery.journal"), journalFound);
    EXPECT_EQ(FileBytes(file + ".before-recovery.wal"), logFound);
    for (const char* suffix : {"-journal", "-wal", ".before-recovery", ".before-recovery.journal", ".before-recovery.wal"})
        EXPECT_TRUE(said.contains(QDir::toNativeSeparators(file + suffix))) << suffix << "\n" << said.toStdString();
    EXPECT_TRUE(said.contains("the write was undone")) << said.toStdString();
    EXPECT_TRUE(said.contains("they were written into the file")) << said.toStdString();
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
