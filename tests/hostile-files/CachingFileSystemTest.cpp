// Data files on a file system in user space that passes every call through
// to a folder and keeps attributes for a second, as such file systems do by
// default, each name of a file apart (hard links on): a size learnt under one
// name lags a write made under another. The program's copies are written
// through a descriptor opened before they take their name (a second link,
// where the file system cannot rename without replacing), and the engine
// then opens them by that name. A killed write's own hot journal is still
// judged and settled as the file's own, and a save goes through. On such a
// file system giving whole-second times, the program's own writes in turn
// are never taken for another program's, and a change made within the
// second of a stamp is found although the file's times did not move.
#include "FileContents.h"
#include "HostileFilesFixture.h"
#include "OwnWritesInTurn.h"

#include "core/MessageService.h"
#include "datafiles/DataReaders.h"
#include "datafiles/SharedData.h"
#include "storage/Database.h"
#include "storage/FilePages.h"
#include "storage/FileStamp.h"
#include "storage/TemplateFileSave.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <memory>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file's species and the count of its records, read as the program reads.
QString Content(const QString& file)
{
    try {
        Database db(file, Database::Mode::ReadOnly);
        return db.scalar(QStringLiteral("SELECT \"Speciesname\" FROM \"Grouped_LF\"")).toString() + QLatin1Char('|') +
               db.scalar(QStringLiteral("SELECT count(*) FROM \"GLF_Measures\"")).toString();
    } catch (const DatabaseError& e) {
        return e.message();
    }
}

class CachingFileSystemTest : public TempDirTest {
protected:
    // A second mount, at coarse/, of coarse-folder/, that keeps times in
    // whole seconds; null where the folders cannot be made.
    std::unique_ptr<PassThroughMount> mountWholeSecondTimes()
    {
        if (!QDir().mkpath(path(QStringLiteral("coarse-folder"))) || !QDir().mkpath(path(QStringLiteral("coarse"))))
            return nullptr;
        FailingWrites wholeSeconds;
        wholeSeconds.wholeSecondTimes = true;
        return std::make_unique<PassThroughMount>(path(QStringLiteral("coarse-folder")), path(QStringLiteral("coarse")),
                                                  wholeSeconds);
    }
    void SetUp() override
    {
        if (const QString why = PassThroughMount::unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("folder"))) && QDir().mkpath(path(QStringLiteral("mounted"))));
        mount_ = std::make_unique<PassThroughMount>(path(QStringLiteral("folder")), path(QStringLiteral("mounted")));
        if (!mount_->mounted())
            GTEST_SKIP() << "the system did not allow the file system in user space to be mounted";
    }
    void TearDown() override { mount_.reset(); }

    std::unique_ptr<PassThroughMount> mount_;
};

} // namespace

TEST_F(CachingFileSystemTest, AKilledWritesOwnJournalIsSettledAsTheFilesOwn)
{
    const QString folder = path(QStringLiteral("mounted"));
    const QString file = WriteLfq(folder, QStringLiteral("catch"));
    const QString whole = Content(file);
    ASSERT_EQ(whole.toStdString(), "Sardinella|15");
    // A change killed after its cache spilled: the file half written, its
    // originals in its journal.
    KillMidWrite(file, "UPDATE \"Grouped_LF\" SET \"Speciesname\" = 'half-written';"
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
                       "INSERT INTO \"GLF_Measures\" SELECT 9, i, i FROM n;");
    if (HasFatalFailure())
        return;

    ScopedScriptedResponder messages;
    ReadLFQ(file);
    ASSERT_FALSE(ReadError) << messages->lastText().toStdString();
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_EQ(messages->messages().front().title, "Interrupted Write Finished");
    EXPECT_TRUE(messages->lastText().contains("was undone with")) << messages->lastText().toStdString();
    EXPECT_FALSE(QFile::exists(file + "-journal"));
    EXPECT_EQ(Content(file), whole);
    // What was kept is the file as found, byte for byte.
    EXPECT_TRUE(QFile::exists(file + ".before-recovery"));
    EXPECT_EQ(HiddenFilesIn(folder), QStringList());
}

TEST_F(CachingFileSystemTest, ASaveAndAChangeInPlaceGoThrough)
{
    const QString folder = path(QStringLiteral("mounted"));
    const QString file = WriteLfq(folder, QStringLiteral("catch"));
    QString error;
    ASSERT_TRUE(WriteFileFromTemplate(
        file, QStringLiteral("LFQ"),
        [](Database& db) {
            db.execute(QStringLiteral("INSERT INTO \"Grouped_LF\" VALUES ('Saved', 'Manila Bay', 'cm', "
                                      "'Total length (TL)', 10, 2, '')"));
        },
        &error))
        << error.toStdString();
    EXPECT_EQ(Content(file).toStdString(), "Saved|0");
    ASSERT_TRUE(ChangeFileInPlace(
        file, [](Database& db) { db.execute(QStringLiteral("UPDATE \"Grouped_LF\" SET \"Speciesname\" = 'Changed'")); },
        &error))
        << error.toStdString();
    EXPECT_EQ(Content(file).toStdString(), "Changed|0");
    EXPECT_EQ(HiddenFilesIn(folder), QStringList());
}

// On a file system that keeps whole-second times, where a check never
// trusts the times and compares the pages, the program's own writes in
// turn (saves of 20,000, 2,000 and 6,000 rows; changes in place that free
// pages and take them again from the free list), with nothing touching the
// file: the last stamp stays current and the next write resting on it goes
// through.
TEST_F(CachingFileSystemTest, OnAFileSystemOfWholeSecondTimesOwnWritesInTurnAreNeverTakenForAnothers)
{
    const std::unique_ptr<PassThroughMount> coarse = mountWholeSecondTimes();
    ASSERT_TRUE(coarse && coarse->mounted());
    const struct {
        const char* name;
        std::vector<OwnWrite> writes;
    } sequences[] = {
        {"saves of 20,000, 2,000 and 6,000 rows", {SaveOfRows(20000), SaveOfRows(2000), SaveOfRows(6000)}},
        {"changes to 12,000 rows, to 16,000, to 11,000 and to 19,000",
         {ChangeToRows(12000), ChangeToRows(16000), ChangeToRows(11000), ChangeToRows(19000)}},
    };
    int n = 0;
    for (const auto& s : sequences) {
        SCOPED_TRACE(s.name);
        const QString file = path(QStringLiteral("coarse/catch%1.lfq").arg(++n));
        QString error;
        ASSERT_TRUE(SaveOfRows(20000)(file, &error)) << error.toStdString();
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
        ASSERT_EQ(st.st_mtim.tv_nsec, 0);
        ASSERT_EQ(st.st_ctim.tv_nsec, 0);
        const FileStamp stamp = WritesInTurn(file, s.writes);
        if (HasFailure())
            return;
        EXPECT_TRUE(stamp.isCurrent());
        const WritesRestOnRead basis(stamp);
        EXPECT_TRUE(ChangeToRows(18000)(file, &error)) << error.toStdString();
    }
}

// On a file system that keeps whole-second times, a file in write-ahead-log
// mode stamped beside a log of no commit (a log's header and no frame),
// then changed in place within the same second, its size kept: what the
// system says of the file (identity, size and times) is what it said at the
// stamp, and times that lay within the clock's step of the stamp prove
// nothing. The change is found, by the stamp and by its pages alone.
TEST_F(CachingFileSystemTest, AFileChangedWithinTheSecondOfItsStampBesideALogOfNoCommitIsFoundOut)
{
    const std::unique_ptr<PassThroughMount> coarse = mountWholeSecondTimes();
    ASSERT_TRUE(coarse && coarse->mounted());
    const QString file = WriteLfq(path(QStringLiteral("coarse")), QStringLiteral("tick"));
    Alter(file, {QStringLiteral("PRAGMA journal_mode = WAL")});
    // The header of a log of such a file's pages: of a commit into a copy,
    // whose connection leaves its log as it closes.
    const QString copy = path(QStringLiteral("copy.lfq"));
    ASSERT_TRUE(QFile::copy(file, copy));
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(copy).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        EXPECT_EQ(sqlite3_exec(db, "UPDATE \"Grouped_LF\" SET \"Remarks\" = 'logged'", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    const QByteArray logHeader = FileBytes(copy + "-wal").left(32);
    ASSERT_EQ(logHeader.size(), 32);
    const auto writeInPlace = [&](const QString& at, const QByteArray& bytes) {
        QFile f(at);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_EQ(f.write(bytes), bytes.size());
    };
    writeInPlace(file + "-wal", logHeader);

    const QByteArray original = FileBytes(file);
    QByteArray changed = original;
    const qsizetype at = changed.indexOf("Sardinella", 100);
    ASSERT_GT(at, 0);
    changed[at + 9] = 'b';
    const auto times = [&] {
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
        return std::pair{st.st_mtim.tv_sec, st.st_ctim.tv_sec};
    };
    // A few times over: whichever second each write falls in, the change is
    // found; where both fell in one (nearly always), only the pages tell.
    int sameTimes = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        writeInPlace(file, original);
        const FileStamp stamp(file);
        const FilePages pages = FilePages::Read(file);
        ASSERT_TRUE(pages.isKnown());
        ASSERT_TRUE(stamp.isCurrent());
        const auto before = times();
        writeInPlace(file, changed);
        if (HasFatalFailure())
            return;
        sameTimes += times() == before ? 1 : 0;
        EXPECT_FALSE(pages.heldBy(file));
        EXPECT_FALSE(stamp.isCurrent());
    }
    RecordProperty("changes_within_the_stamps_second", sameTimes);
}
