// A save over an existing data file is one write transaction of the engine
// in the file itself: another program's connection to it, left open and
// idle, reads the saved content at its next read and writes after it; a
// file that came under a new name while the save built it is asked about,
// never replaced in silence; a save of two files in write-ahead-log mode
// that another program keeps committing into is saved or refused, loses
// none of that program's commits after it, and leaves nothing that a later
// read would finish; and saves and copies over a file in that mode that
// another program keeps open leave its log no larger than its content.
#include "FileContents.h"
#include "HostileFilesFixture.h"
#include "OtherProgram.h"
#include "ScenarioParts.h"
#include "WaitGuard.h"

#include "core/MessageService.h"
#include "core/ReplaceConsent.h"
#include "datafiles/ScenarioFile.h"
#include "editors/lf/frmLFQ.h"
#include "editors/other/frmScenario.h"
#include "storage/Database.h"
#include "storage/FileIdentity.h"
#include "storage/FileStamp.h"
#include "storage/ReadBasis.h"
#include "storage/ReadStamp.h"
#include "storage/SaveSteps.h"
#include "storage/TemplateFileSave.h"
#include "storage/WriteHooks.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <thread>

namespace {
using SavesInPlaceTest = AnotherProgramTest;

QString Scalar(const QString& file, const QString& sql)
{
    Database db(file, Database::Mode::ReadOnly);
    return db.scalar(sql).toString();
}

std::uint64_t InodeOf(const QString& file) { return IdentityOf(file, Links::Followed).inode; }
} // namespace

// The grouped editor's Save and the scenario editor's Save, and a copy of
// another grouped file over the file, in both journal modes, with another
// program's connection open on the file and idle: that connection reads
// what was saved, its next write commits after it, and the file holds both;
// the file is the same file throughout.
TEST_F(SavesInPlaceTest, AnotherProgramsIdleConnectionReadsEverySaveAndWritesAfterIt)
{
    int round = 0;
    for (const char* kind : {"grouped", "scenario"})
        for (const bool logMode : {false, true}) {
            SCOPED_TRACE(std::string(kind) + (logMode ? ", write-ahead-log mode" : ", rollback mode"));
            ScopedScriptedResponder messages;
            const QString folder = path(QStringLiteral("round%1").arg(++round));
            ASSERT_TRUE(QDir().mkpath(folder));
            const bool grouped = std::string(kind) == "grouped";
            QString file;
            if (grouped) {
                file = WriteLfq(folder, QStringLiteral("catch"));
            } else {
                file = CopyTemplateTo(QStringLiteral("SCE"), folder, QStringLiteral("fishery"));
                PutScenarioHeader(file, {QStringLiteral("Coastal"), QStringLiteral("remarks")});
            }
            if (logMode)
                Alter(file, {QStringLiteral("PRAGMA journal_mode = WAL")});
            const std::uint64_t inode = InodeOf(file);
            // What the window saves, and what the other program writes after it.
            const std::string saved = grouped ? "SELECT \"Remarks\" FROM \"Grouped_LF\""
                                              : "SELECT \"Title\" FROM \"Header\"";
            const std::string theirs = grouped ? "UPDATE \"Grouped_LF\" SET \"Other_ID\" = 'theirs';"
                                               : "UPDATE \"Header\" SET \"Remarks\" = 'theirs';";
            const QString theirsRead = grouped ? QStringLiteral("SELECT \"Other_ID\" FROM \"Grouped_LF\"")
                                               : QStringLiteral("SELECT \"Remarks\" FROM \"Header\"");

            OtherProgram other(file);
            ASSERT_NE(other.value(saved), "the window's");

            std::unique_ptr<EditorFrame> editor;
            if (grouped)
                editor = std::make_unique<frmLFQ>();
            else
                editor = std::make_unique<frmScenario>();
            editor->SetCaption(file);
            editor->show();
            ASSERT_TRUE(editor->OpenFile()) << messages->lastText().toStdString();
            if (grouped) {
                auto* w = static_cast<frmLFQ*>(editor.get());
                w->rtxtLFQ->clear();
                QTest::keyClicks(w->rtxtLFQ, QStringLiteral("the window's"));
            } else {
                auto* w = static_cast<frmScenario*>(editor.get());
                w->txtSCE[0]->clear();
                QTest::keyClicks(w->txtSCE[0], QStringLiteral("the window's"));
            }
            messages->clear();
            ASSERT_TRUE(editor->SaveFile()) << messages->lastText().toStdString();
            EXPECT_FALSE(messages->saw(QStringLiteral("changed by another program")));

            // The other program reads what was written, its next write
            // commits after it, and the file is the same file, in its mode.
            const auto readThenWrittenAfter = [&](const std::string& written) {
                EXPECT_EQ(other.value(saved), written);
                EXPECT_EQ(other.run(theirs), SQLITE_OK);
                EXPECT_EQ(Scalar(file, QString::fromStdString(saved)), QString::fromStdString(written));
                EXPECT_EQ(Scalar(file, theirsRead), QStringLiteral("theirs"));
                EXPECT_EQ(InodeOf(file), inode);
                EXPECT_EQ(Scalar(file, QStringLiteral("PRAGMA journal_mode")),
                          logMode ? QStringLiteral("wal") : QStringLiteral("delete"));
            };
            readThenWrittenAfter("the window's");
            if (grouped) {
                // A copy of another file over it, the other's connection still open.
                const QString another = WriteLfq(folder, QStringLiteral("another"));
                Alter(another, {QStringLiteral("UPDATE \"Grouped_LF\" SET \"Remarks\" = 'copied'")});
                RecordReplaceConsent(file);
                QString error;
                ASSERT_TRUE(CopyFileReplacing(another, file, &error)) << error.toStdString();
                readThenWrittenAfter("copied");
            }
            EXPECT_EQ(HiddenFilesIn(folder), QStringList());
        }
}

// A save to a name no file had, to which another program brings a file
// while the new one is built: that file is asked about as one found there
// at the start. No keeps it byte for byte; Yes writes the save into it. Off
// the window thread, where nobody can be asked, the save is refused.
TEST_F(SavesInPlaceTest, AFileThatCameUnderANewNameDuringTheSaveIsNeverReplacedInSilence)
{
    const QString theirs = WriteLfq(dir_.path(), QStringLiteral("theirs"));
    Alter(theirs, {QStringLiteral("UPDATE \"Grouped_LF\" SET \"Remarks\" = 'theirs'")});
    const QByteArray theirBytes = FileBytes(theirs);
    struct Row {
        const char* name;
        MsgResult answer;
        bool offWindowThread;
    };
    int round = 0;
    for (const Row& row : {Row{"No", MsgResult::No, false}, Row{"Yes", MsgResult::Yes, false},
                           Row{"off the window thread", MsgResult::Yes, true}}) {
        SCOPED_TRACE(row.name);
        ScopedScriptedResponder messages;
        messages->queueAnswer(row.answer);
        const QString target = path(QStringLiteral("new%1.lfq").arg(++round));
        ObserveSaveSteps([&](SaveStep step, const QString&) {
            if (step == SaveStep::Built) {
                ASSERT_TRUE(QFile::copy(theirs, target));
            }
        });
        bool saved = false;
        QString error;
        const auto save = [&] { saved = SaveFileFromTemplate(target, QStringLiteral("LFQ"), GroupedWriter("ours"), &error); };
        if (row.offWindowThread)
            std::thread(save).join();
        else
            save();
        ObserveSaveSteps({});
        const QString question = QStringLiteral("already exists");
        if (row.offWindowThread) {
            EXPECT_FALSE(saved);
            EXPECT_TRUE(messages->messages().empty());
            EXPECT_TRUE(error.contains(question)) << error.toStdString();
        } else {
            ASSERT_EQ(messages->messages().size(), 1u) << error.toStdString() << " saved " << saved;
            EXPECT_TRUE(messages->lastText().contains(question)) << messages->lastText().toStdString();
            EXPECT_EQ(saved, row.answer == MsgResult::Yes) << error.toStdString();
        }
        if (saved)
            EXPECT_EQ(Scalar(target, QStringLiteral("SELECT \"Remarks\" FROM \"Grouped_LF\"")), QStringLiteral("ours"));
        else
            EXPECT_EQ(FileBytes(target), theirBytes);
        EXPECT_EQ(HiddenFilesIn(dir_.path()), QStringList());
    }
}

// A save over a data file of another type, or of an older layout, makes it
// a file of the type saved, its tables the template's, in the file itself;
// one over what holds no database replaces it, once the user agreed.
TEST_F(SavesInPlaceTest, ASaveOverAnotherTypeOrOverNoDatabaseLeavesExactlyTheTemplatesTables)
{
    const auto tables = [](const QString& file) {
        Database db(file, Database::Mode::ReadOnly);
        QStringList names;
        for (const QVariantList& row :
             db.rows(QStringLiteral("SELECT name, sql FROM sqlite_schema ORDER BY name")))
            names << row[0].toString() + QLatin1Char(':') + row[1].toString();
        return names;
    };
    const QStringList grouped = tables(CopyTemplateTo(QStringLiteral("LFQ"), dir_.path(), QStringLiteral("template")));
    ScopedScriptedResponder messages; // the replace question, answered Yes
    struct Row {
        const char* name;
        std::function<QString()> old;
        bool sameFile; // the save writes into the file (a database), else replaces it
    };
    const Row rows[] = {
        {"an XY file", [&] { return CopyTemplateTo(QStringLiteral("XYF"), dir_.path(), QStringLiteral("xy")); }, true},
        {"an older layout",
         [&] {
             const QString f = WriteLfq(dir_.path(), QStringLiteral("older"));
             Alter(f, {QStringLiteral("ALTER TABLE \"Grouped_LF\" DROP COLUMN \"Remarks\""),
                       QStringLiteral("CREATE INDEX \"bySample\" ON \"GLF_Measures\" (\"SampleNo\")"),
                       QStringLiteral("PRAGMA user_version = 7")});
             return f;
         },
         true},
        {"a text file",
         [&] {
             const QString f = path(QStringLiteral("notes.lfq"));
             EXPECT_TRUE(WriteFileBytes(f, "field notes, not a database\n"));
             return f;
         },
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString file = row.old();
        const std::uint64_t inode = InodeOf(file);
        QString error;
        ASSERT_TRUE(SaveFileFromTemplate(file, QStringLiteral("LFQ"), GroupedWriter("ours"), &error))
            << error.toStdString();
        EXPECT_EQ(tables(file), grouped);
        EXPECT_EQ(Scalar(file, QStringLiteral("SELECT \"Remarks\" FROM \"Grouped_LF\"")), QStringLiteral("ours"));
        EXPECT_EQ(Scalar(file, QStringLiteral("PRAGMA user_version")), QStringLiteral("0"));
        EXPECT_EQ(Scalar(file, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        EXPECT_EQ(InodeOf(file) == inode, row.sameFile);
    }
    EXPECT_EQ(HiddenFilesIn(dir_.path()), QStringList());
}

namespace {
// rows frequencies into a grouped file.
void AddRows(Database& db, int rows)
{
    // In statements of 50,000 rows, each well inside the steps the engine allows one.
    for (int from = 0; from < rows; from += 50000)
        db.execute(QStringLiteral("WITH RECURSIVE r(i) AS (SELECT ?1 UNION ALL SELECT i + 1 FROM r WHERE i + 1 < ?2) "
                                  "INSERT INTO \"GLF_Measures\" SELECT 1 + i / 200, 10 + i % 200, i % 97 FROM r"),
                   {from, std::min(from + 50000, rows)});
}

// The grouped file at path, from the template, with rows frequencies.
TemplateFileWriter RowsWriter(int rows)
{
    return WriterInOneTransaction([rows](Database& db) {
        db.execute(QStringLiteral("INSERT INTO \"Grouped_LF\" VALUES ('Ours', '', 'cm', 'TL', 10, 1, '')"));
        AddRows(db, rows);
    });
}

// pageSize: the pages another program gave the file (0: the template's).
QString GroupedFile(const QString& folder, const QString& name, int rows, bool logMode, int pageSize = 0)
{
    const QString file = QDir(folder).filePath(name);
    QString error;
    EXPECT_TRUE(SaveFileFromTemplate(file, QStringLiteral("LFQ"), RowsWriter(rows), &error)) << error.toStdString();
    if (pageSize != 0)
        Alter(file, {QStringLiteral("PRAGMA page_size = %1").arg(pageSize), QStringLiteral("VACUUM")});
    if (logMode)
        Alter(file, {QStringLiteral("PRAGMA journal_mode = WAL")});
    return file;
}

// What a file and its log take on the disk, once every connection is closed.
qint64 SizeWithLog(const QString& file) { return QFileInfo(file).size() + QFileInfo(file + "-wal").size(); }
} // namespace

// A save of 10 rows over a file of 200,000, a save of 140,000 over 200,000,
// a copy of a small file over a large one, and a change in place that keeps
// 10 rows of 200,000, in either journal mode: the file keeps its identity
// and is left no larger than twice a fresh file of the same content; a save
// or a copy, which moves the pages of the new content into the file (built
// with the file's own page size), the size of the fresh file exactly.
TEST_F(SavesInPlaceTest, ASaveOrCopyOverALargerFileLeavesItNoLargerThanAFreshFile)
{
    // A save of rows over the file, whose pages are of pageSize (0: the template's).
    const auto saveOf = [](int rows, int pageSize) {
        return [rows, pageSize](const QString& file, const QString& folder, bool) {
            RecordReplaceConsent(file);
            QString error;
            EXPECT_TRUE(SaveFileFromTemplate(file, QStringLiteral("LFQ"), RowsWriter(rows), &error))
                << error.toStdString();
            if (pageSize != 0) {
                EXPECT_EQ(Scalar(file, QStringLiteral("PRAGMA page_size")), QString::number(pageSize));
            }
            return GroupedFile(folder, QStringLiteral("fresh.lfq"), rows, false, pageSize);
        };
    };
    const struct {
        const char* name;
        int rowsBefore;
        int pageSize; // of the file before (0: the template's)
        // Writes into file; returns the same content written at a new name.
        std::function<QString(const QString& file, const QString& folder, bool logMode)> write;
    } cases[] = {
        {"a save of 10 rows over 200,000", 200000, 0, saveOf(10, 0)},
        {"a save of 140,000 rows over 200,000", 200000, 0, saveOf(140000, 0)},
        {"a save of 140,000 rows over 200,000 in pages of 8 KB", 200000, 8192, saveOf(140000, 8192)},
        {"a copy of a file of 10 rows over one of 200,000", 200000, 0,
         [](const QString& file, const QString& folder, bool logMode) {
             const QString small = GroupedFile(folder, QStringLiteral("small.lfq"), 10, logMode);
             RecordReplaceConsent(file);
             QString error;
             EXPECT_TRUE(CopyFileReplacing(small, file, &error)) << error.toStdString();
             return small;
         }},
        {"a change that keeps 10 rows of 200,000", 200000, 0,
         [](const QString& file, const QString& folder, bool) {
             QString error;
             EXPECT_TRUE(ChangeFileInPlace(file, [](Database& db) {
                 db.execute(QStringLiteral("DELETE FROM \"GLF_Measures\" WHERE rowid > 10"));
             }, &error)) << error.toStdString();
             return GroupedFile(folder, QStringLiteral("fresh.lfq"), 10, false);
         }},
    };
    int n = 0;
    for (const bool logMode : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (logMode ? ", write-ahead-log mode" : ", rollback mode"));
            const QString folder = path(QStringLiteral("sizes%1").arg(++n));
            ASSERT_TRUE(QDir().mkpath(folder));
            const QString file = GroupedFile(folder, QStringLiteral("catch.lfq"), c.rowsBefore, logMode, c.pageSize);
            const std::uint64_t inode = InodeOf(file);
            const qint64 before = SizeWithLog(file);
            const QString fresh = c.write(file, folder, logMode);
            EXPECT_EQ(InodeOf(file), inode);
            EXPECT_EQ(Scalar(file, QStringLiteral("SELECT count(*) FROM \"GLF_Measures\"")),
                      Scalar(fresh, QStringLiteral("SELECT count(*) FROM \"GLF_Measures\"")));
            EXPECT_EQ(Scalar(file, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
            EXPECT_EQ(Scalar(file, QStringLiteral("PRAGMA journal_mode")),
                      logMode ? QStringLiteral("wal") : QStringLiteral("delete"));
            const qint64 after = SizeWithLog(file), freshSize = SizeWithLog(fresh);
            EXPECT_LE(after, 2 * freshSize) << "was " << before << " bytes, a fresh file " << freshSize;
            if (std::string(c.name).find("change") == std::string::npos) {
                EXPECT_EQ(after, freshSize);
            }
            EXPECT_EQ(HiddenFilesIn(folder), QStringList());
        }
}

// Two grouped files of 200,000 rows saved as one set with 10 rows each, in
// either journal mode (the rollback mode's one transaction over both files,
// the write-ahead-log mode's record of the set): each file keeps its
// identity and is left no larger than twice a fresh file of the same
// content, whole; and a save of either file resting on a read of it taken
// after the set's save asks nothing and goes through.
TEST_F(SavesInPlaceTest, ASetSavedWithFewRowsOverLargeFilesGivesTheSpaceBack)
{
    for (const bool logMode : {false, true}) {
        SCOPED_TRACE(logMode ? "write-ahead-log mode" : "rollback mode");
        const QString folder = path(logMode ? QStringLiteral("log") : QStringLiteral("rollback"));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QStringList files = {GroupedFile(folder, QStringLiteral("a.lfq"), 200000, logMode),
                                   GroupedFile(folder, QStringLiteral("b.lfq"), 200000, logMode)};
        std::vector<std::uint64_t> inodes;
        std::vector<TemplateFilePart> parts;
        for (const QString& file : files) {
            inodes.push_back(InodeOf(file));
            RecordReplaceConsent(file);
            parts.emplace_back(file, QStringLiteral("LFQ"), RowsWriter(10));
        }
        QString error;
        ASSERT_TRUE(SaveFilesFromTemplate(parts, WhenOneIsKept::WriteNone, &error)) << error.toStdString();
        const qint64 fresh = SizeWithLog(GroupedFile(folder, QStringLiteral("fresh.lfq"), 10, false));
        for (int k = 0; k < files.size(); ++k) {
            SCOPED_TRACE(files[k].toStdString());
            EXPECT_EQ(InodeOf(files[k]), inodes[std::size_t(k)]);
            EXPECT_EQ(Scalar(files[k], QStringLiteral("SELECT count(*) FROM \"GLF_Measures\"")), QStringLiteral("10"));
            EXPECT_EQ(Scalar(files[k], QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
            EXPECT_LE(SizeWithLog(files[k]), 2 * fresh);

            const FileStamp read = StampForRead(files[k]);
            ScopedScriptedResponder messages;
            const WritesRestOnRead basis(read);
            RecordReplaceConsent(files[k]);
            EXPECT_TRUE(SaveFileFromTemplate(files[k], QStringLiteral("LFQ"), RowsWriter(20), &error))
                << error.toStdString();
            EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
        }
        EXPECT_EQ(HiddenFilesIn(folder), QStringList());
    }
}

// Two files in write-ahead-log mode saved as one while another program
// opens one of them, commits a row and closes it, again and again: each
// round is saved, or refused naming the other program, with nothing left
// beside the files and nothing a later read would change; none of the other
// program's commits after the save is lost.
TEST_F(SavesInPlaceTest, ASetOfLogFilesThatAnotherProgramKeepsCommittingIntoLosesNothing)
{
    EnginePatience() = std::chrono::milliseconds(2000);
    int saves = 0;
    for (int round = 1; round <= 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const QString folder = path(QStringLiteral("round%1").arg(round));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString a = WriteLfq(folder, QStringLiteral("a"));
        const QString b = WriteLfq(folder, QStringLiteral("b"));
        for (const QString& file : {a, b})
            Alter(file, {QStringLiteral("PRAGMA journal_mode = WAL")});
        CommittingLoop other(a, "PRAGMA journal_mode = WAL; INSERT INTO \"GLF_Measures\" VALUES (%1, -1, 0);");
        std::vector<TemplateFilePart> parts;
        for (const QString& file : {a, b})
            parts.emplace_back(file, QStringLiteral("LFQ"), GroupedWriter(QStringLiteral("ours")));
        QString error;
        const bool saved = SaveFilesFromTemplate(parts, WhenOneIsKept::WriteNone, &error);
        // The other program commits after the save, once at least.
        const QString theirs = QStringLiteral("SELECT group_concat(\"SampleNo\", ' ') FROM \"GLF_Measures\" WHERE "
                                              "\"Midlength\" = -1");
        const auto theirRows = [&] {
            std::set<int> rows;
            for (const QString& n : Scalar(a, theirs).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                rows.insert(n.toInt());
            return rows;
        };
        const std::set<int> before = theirRows();
        for (int look = 0; look < kWaitGuardMs && theirRows() == before; ++look)
            QTest::qWait(1);
        const std::set<int> told = other.stop();
        const std::set<int> kept = theirRows();
        ASSERT_FALSE(told.empty());
        if (saved) {
            ++saves;
            EXPECT_EQ(Scalar(a, QStringLiteral("SELECT \"Remarks\" FROM \"Grouped_LF\"")), QStringLiteral("ours"));
            EXPECT_EQ(Scalar(b, QStringLiteral("SELECT \"Remarks\" FROM \"Grouped_LF\"")), QStringLiteral("ours"));
            // What it committed after the save is all there: every commit
            // from the first one kept on.
            ASSERT_FALSE(kept.empty());
            EXPECT_EQ(kept, std::set<int>(told.find(*kept.begin()), told.end()));
        } else {
            EXPECT_TRUE(error.contains(QStringLiteral("another program"))) << error.toStdString();
            EXPECT_EQ(kept, told);
            EXPECT_NE(Scalar(b, QStringLiteral("SELECT \"Remarks\" FROM \"Grouped_LF\"")), QStringLiteral("ours"));
        }
        EXPECT_EQ(HiddenFilesIn(folder), QStringList());
        // A read of either file changes nothing.
        const QByteArray contentA = ContentDigestOf(a), contentB = ContentDigestOf(b);
        Database(a, Database::Mode::ReadOnly);
        Database(b, Database::Mode::ReadOnly);
        EXPECT_EQ(ContentDigestOf(a), contentA);
        EXPECT_EQ(ContentDigestOf(b), contentB);
    }
    std::printf("%d of 12 rounds saved\n", saves);
}

// Five saves of 100,000 rows over a file in write-ahead-log mode, and three
// copies of another such file over it, while another program keeps a
// connection to it open (so that no close of the program's connections
// checks the log into the file): each write commits through the engine's
// copy of a database, which runs no automatic checkpoint of its own, and
// checks its log into the file as that checkpoint would; the log never
// holds more than about one content, and the file holds the last write.
TEST_F(SavesInPlaceTest, SavesAndCopiesOverALogFileThatAnotherProgramKeepsOpenLeaveALogOfOneContent)
{
    const QString file = GroupedFile(dir_.path(), QStringLiteral("catch.lfq"), 100000, true);
    const QString source = GroupedFile(dir_.path(), QStringLiteral("source.lfq"), 100000, true);
    Alter(source, {QStringLiteral("UPDATE \"Grouped_LF\" SET \"Remarks\" = 'copied'")});
    OtherProgram other(file);
    ASSERT_EQ(other.value("SELECT count(*) FROM \"GLF_Measures\""), "100000");
    const qint64 content = QFileInfo(file).size();
    ASSERT_GT(content, 1 << 20);
    for (int write = 1; write <= 8; ++write) {
        SCOPED_TRACE(write <= 5 ? "save " + std::to_string(write) : "copy " + std::to_string(write - 5));
        RecordReplaceConsent(file);
        QString error;
        const QString remarks = write <= 5 ? QStringLiteral("saved %1").arg(write) : QStringLiteral("copied");
        ASSERT_TRUE(write <= 5 ? SaveFileFromTemplate(file, QStringLiteral("LFQ"), WriterInOneTransaction([&](Database& db) {
                                     db.execute(QStringLiteral("INSERT INTO \"Grouped_LF\" VALUES ('Ours', '', 'cm', "
                                                               "'TL', 10, 1, ?1)"),
                                                {remarks});
                                     AddRows(db, 100000);
                                 }), &error)
                               : CopyFileReplacing(source, file, &error))
            << error.toStdString();
        EXPECT_LE(QFileInfo(file + "-wal").size(), content + content / 8) << "a content is " << content << " bytes";
        EXPECT_EQ(other.value("SELECT \"Remarks\" FROM \"Grouped_LF\""), remarks.toStdString());
    }
}

namespace {
// The bytes this process has read and written through the system so far
// (its own accounting: rchar and wchar of /proc/self/io).
std::pair<qint64, qint64> BytesReadAndWritten()
{
    QFile io(QStringLiteral("/proc/self/io"));
    qint64 read = -1, written = -1;
    if (io.open(QIODevice::ReadOnly))
        for (const QByteArray& line : io.readAll().split('\n')) {
            if (line.startsWith("rchar:"))
                read = line.mid(6).trimmed().toLongLong();
            else if (line.startsWith("wchar:"))
                written = line.mid(6).trimmed().toLongLong();
        }
    return {read, written};
}
} // namespace

// Two grouped files of 200,000 rows saved with 10 rows each, as one set and
// each alone, in either journal mode: the set reads and writes about what
// the two saves alone do (each a write transaction of the engine in its
// file, its record beside them), not the files' content.
TEST_F(SavesInPlaceTest, ASetOverLargeFilesReadsAndWritesWhatItsFilesSavesAloneDo)
{
    for (const bool logMode : {false, true}) {
        SCOPED_TRACE(logMode ? "write-ahead-log mode" : "rollback mode");
        const QString folder = path(logMode ? QStringLiteral("log") : QStringLiteral("rollback"));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString large = GroupedFile(folder, QStringLiteral("large.lfq"), 200000, logMode);
        const auto targets = [&](const QString& prefix) {
            QStringList files;
            for (const char* name : {"a.lfq", "b.lfq"}) {
                files << QDir(folder).filePath(prefix + QLatin1String(name));
                if (!QFile::copy(large, files.back()))
                    ADD_FAILURE() << "the target could not be made";
                RecordReplaceConsent(files.back());
            }
            return files;
        };
        // The bytes read and written by save, as a sum.
        const auto cost = [](const std::function<bool(QString*)>& save) {
            const auto before = BytesReadAndWritten();
            QString error;
            EXPECT_TRUE(save(&error)) << error.toStdString();
            const auto after = BytesReadAndWritten();
            return (after.first - before.first) + (after.second - before.second);
        };
        qint64 alone = 0;
        for (const QString& file : targets(QStringLiteral("alone-")))
            alone += cost([&](QString* error) {
                return SaveFileFromTemplate(file, QStringLiteral("LFQ"), RowsWriter(10), error);
            });
        const QStringList set = targets(QStringLiteral("set-"));
        const qint64 together = cost([&](QString* error) {
            std::vector<TemplateFilePart> parts;
            for (const QString& file : set)
                parts.emplace_back(file, QStringLiteral("LFQ"), RowsWriter(10));
            return SaveFilesFromTemplate(parts, WhenOneIsKept::WriteNone, error);
        });
        const qint64 content = QFileInfo(large).size();
        ASSERT_GT(content, 2 << 20);
        EXPECT_LT(together, 2 * alone + 64 * 1024) << "alone " << alone << " bytes, a file " << content;
        for (const QString& file : set) {
            EXPECT_EQ(Scalar(file, QStringLiteral("SELECT count(*) FROM \"GLF_Measures\"")), QStringLiteral("10"));
            EXPECT_EQ(SizeWithLog(file), SizeWithLog(QDir(folder).filePath(QStringLiteral("alone-a.lfq"))));
        }
        EXPECT_EQ(HiddenFilesIn(folder), QStringList());
    }
}
