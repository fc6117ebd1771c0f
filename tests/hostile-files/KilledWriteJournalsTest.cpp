// Journals left by writes of the engine that were killed before their
// commit, beside the file they were made for and beside files they were not
// made for (another copy of it edited as often, a backup restored over it).
// The engine itself cannot tell these apart: a read never mixes one into a
// file in silence. It refuses it, naming it, or puts it back with the file
// and the journal as they were kept beside it, and says so.
#include "FileContents.h"
#include "HostileFilesFixture.h"

#include "core/MessageService.h"
#include "datafiles/DataReaders.h"
#include "datafiles/SharedData.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <string>

namespace {

// Values changed in place: no page is added or freed, page 1 untouched.
const char* const kChangeInPlace = "UPDATE \"GLF_Measures\" SET \"Frequency\" = \"Frequency\" + 1;";
// A write that grows the file (page 1 counts the pages).
const char* const kGrow = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                          "INSERT INTO \"GLF_Measures\" SELECT 1, 5000 + i, 0.5 FROM n;";

// One commit that changes the remarks and every frequency by a step of its own.
void Edit(const QString& file, const char* remarks, int step)
{
    Alter(file, {QStringLiteral("BEGIN"),
                 QStringLiteral("UPDATE \"Grouped_LF\" SET \"Remarks\" = '%1'").arg(QString::fromLatin1(remarks)),
                 QStringLiteral("UPDATE \"GLF_Measures\" SET \"Frequency\" = \"Frequency\" + %1").arg(step),
                 QStringLiteral("COMMIT")});
}

// What a file holds, read from a copy of it alone in a folder of its own (so
// that nothing beside it takes part): its integrity, remarks, records and
// the sum of its frequencies.
std::string Content(const QString& file, const QString& scratch)
{
    QDir(scratch).removeRecursively();
    QDir().mkpath(scratch);
    const QString alone = scratch + QStringLiteral("/alone.lfq");
    if (!QFile::copy(file, alone))
        return "<no file>";
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(alone).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::string out;
    for (const char* sql :
         {"PRAGMA integrity_check", "SELECT \"Remarks\" FROM \"Grouped_LF\"", "SELECT count(*) FROM \"GLF_Measures\"",
          "SELECT sum(\"Frequency\") FROM \"GLF_Measures\""}) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            out += std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + " | ";
        else
            out += "<failed> | ";
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

// Copies another file's journal beside target.
void PutJournalBeside(const QString& from, const QString& target)
{
    QFile::remove(target + "-journal");
    ASSERT_TRUE(QFile::copy(from + "-journal", target + "-journal"));
}

// The journal of a killed write to another copy of target, both copies
// edited once since they were one (their change counters alike), beside
// target.
void AnotherCopysJournal(const QString& target, const QString& other, const char* write)
{
    const QString copy = other + "/copy.lfq";
    ASSERT_TRUE(QFile::copy(target, copy));
    Edit(target, "this copy", 10);
    Edit(copy, "the other copy", 20);
    KillMidWrite(copy, write);
    PutJournalBeside(copy, target);
}

} // namespace

using KilledWriteJournalsTest = TempDirTest;

TEST_F(KilledWriteJournalsTest, AJournalIsPutBackOnlyWithWhatWasThereKeptAndSaid)
{
    ScopedScriptedResponder messages;
    enum class Whose { Own, Other, Refused };
    const struct Kind {
        const char* name;
        // Leaves a journal beside target; other: a scratch folder.
        std::function<void(const QString& target, const QString& other)> leave;
        Whose whose;
        bool pageOne; // the journal holds page 1
    } kinds[] = {
        {"own journal of a write that changed values in place",
         [](const QString& target, const QString&) { KillMidWrite(target, kChangeInPlace); }, Whose::Own, false},
        {"own journal of a write that grew the file",
         [](const QString& target, const QString&) { KillMidWrite(target, kGrow); }, Whose::Own, true},
        {"another copy's journal, both edited as often, values changed in place",
         [](const QString& target, const QString& other) { AnotherCopysJournal(target, other, kChangeInPlace); },
         Whose::Other, false},
        {"another copy's journal, both edited as often, the file grown",
         [](const QString& target, const QString& other) { AnotherCopysJournal(target, other, kGrow); }, Whose::Other,
         true},
        {"a backup restored beside the journal of a later version",
         [](const QString& target, const QString& other) {
             const QString backup = other + "/backup.lfq";
             ASSERT_TRUE(QFile::copy(target, backup));
             Edit(target, "later version", 10);
             KillMidWrite(target, kChangeInPlace);
             ASSERT_TRUE(QFile::remove(target));
             ASSERT_TRUE(QFile::copy(backup, target));
         },
         Whose::Other, false},
        {"a journal naming pages beyond the size it records",
         [](const QString& target, const QString& other) {
             // The journal of a larger copy, its original page count made the file's.
             const QString larger = other + "/larger.lfq";
             ASSERT_TRUE(QFile::copy(target, larger));
             Alter(larger, {QString::fromLatin1(kGrow)});
             KillMidWrite(larger, kChangeInPlace);
             QByteArray journal = FileBytes(larger + "-journal");
             journal.replace(16, 4, FileBytes(target).mid(28, 4));
             ASSERT_TRUE(WriteFileBytes(target + "-journal", journal));
         },
         Whose::Refused, false},
    };

    int n = 0;
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const QString folder = path(QStringLiteral("case%1").arg(++n));
        const QString other = path(QStringLiteral("other%1").arg(n));
        QDir().mkpath(folder);
        QDir().mkpath(other);
        const QString target = WriteLargeLfq(folder, QStringLiteral("catch"));
        const std::string lastComplete = Content(target, path("look"));
        kind.leave(target, other);
        if (HasFatalFailure())
            return;
        const QString journal = target + "-journal";
        ASSERT_EQ(JournalHoldsPageOne(journal, 4096), kind.pageOne);
        const QByteArray fileFound = FileBytes(target);
        const QByteArray journalFound = FileBytes(journal);

        messages->clear();
        ReadLFQ(target);
        const QString said = messages->lastText();
        const QString kept = target + ".before-recovery";
        const bool settled = !QFile::exists(journal);
        // Never in silence, never the only copy of the file as found.
        if (settled || kind.whose == Whose::Own) {
            EXPECT_TRUE(settled);
            EXPECT_FALSE(ReadError) << said.toStdString();
            EXPECT_EQ(FileBytes(kept), fileFound);
            EXPECT_FALSE(QFile::exists(kept + ".journal"));
            ASSERT_EQ(messages->messages().size(), 1u);
            EXPECT_EQ(messages->messages().front().title, "Interrupted Write Finished");
            for (const QString& named : {journal, kept})
                EXPECT_TRUE(said.contains(QDir::toNativeSeparators(named))) << said.toStdString();
            // None of these writes reached the file's first page (the engine
            // spills every page but that one): nothing in the files shows
            // whether the journal was this file's, and the message says so.
            EXPECT_TRUE(said.contains("Nothing in the files shows whether the journal was left by a write to this "
                                      "file."))
                << said.toStdString();
        } else {
            EXPECT_TRUE(ReadError);
            EXPECT_TRUE(said.contains(QDir::toNativeSeparators(journal) + ", which does not belong to it"))
                << said.toStdString();
            EXPECT_EQ(FileBytes(journal), journalFound);
            EXPECT_EQ(FileBytes(target), fileFound);
            EXPECT_FALSE(QFile::exists(kept));
        }
        if (kind.whose == Whose::Own) {
            EXPECT_EQ(Content(target, path("look")), lastComplete);
        }
        if (kind.whose == Whose::Refused) {
            EXPECT_FALSE(settled);
        }
    }
}

// A file with two names: the settle through one leaves the other name
// holding the same, not the interrupted write's pages for good.
TEST_F(KilledWriteJournalsTest, EveryNameOfAFileHoldsWhatTheSettleOfOneMade)
{
    ScopedScriptedResponder messages;
    QDir().mkpath(path("data"));
    QDir().mkpath(path("elsewhere"));
    const QString target = WriteLargeLfq(path("data"), QStringLiteral("catch"));
    const std::string lastComplete = Content(target, path("look"));
    const QString otherName = path("elsewhere/same-catch.lfq");
    ASSERT_EQ(::link(QFile::encodeName(target).constData(), QFile::encodeName(otherName).constData()), 0);
    KillMidWrite(target, kChangeInPlace);
    if (HasFatalFailure())
        return;
    ASSERT_NE(Content(otherName, path("look")), lastComplete);

    ReadLFQ(target);
    EXPECT_FALSE(ReadError) << messages->lastText().toStdString();
    EXPECT_EQ(Content(target, path("look")), lastComplete);
    EXPECT_EQ(Content(otherName, path("look")), lastComplete);
    EXPECT_EQ(FileBytes(otherName), FileBytes(target));
    EXPECT_FALSE(QFile::exists(target + "-journal"));
    EXPECT_TRUE(QFile::exists(target + ".before-recovery"));
    EXPECT_EQ(HiddenFilesIn(path("data")), QStringList());
}
