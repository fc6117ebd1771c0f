// Records of a save of several files beside a data file. Only one that the
// program wrote for this folder and these files is acted on, and the set it
// records is then finished as a save of it would be; whatever else lies
// beside the file (records naming other files, other folders or links, a
// folder copied with its records) is left byte for byte as it was, in every
// folder, while the file is read, changed and saved.
#include "FileContents.h"
#include "GillnetSet.h"
#include "KilledSave.h"
#include "HostileFilesFixture.h"
#include "OtherProgram.h"
#include "WriteSteps.h"

#include "core/MessageService.h"
#include "datafiles/DataReaders.h"
#include "datafiles/PRBWriter.h"
#include "datafiles/SharedData.h"
#include "storage/Database.h"
#include "storage/SettledDatabase.h"
#include "storage/HiddenFiles.h"
#include "storage/ContentReplace.h"
#include "storage/TemplateFileSave.h"
#include "storage/StorageMessages.h"
#include "storage/WriteHooks.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Everything in a folder and below it, by path from the folder: a file's
// bytes, where a link leads, or that a folder is there.
std::map<QString, QByteArray> Contents(const QString& folder)
{
    std::map<QString, QByteArray> all;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const QString name = QDir(folder).relativeFilePath(path);
        if (info.isSymLink())
            all[name] = "link to " + info.symLinkTarget().toUtf8();
        else if (info.isDir())
            all[name] = "folder";
        else
            all[name] = FileBytes(path);
    }
    return all;
}

void Write(const QString& file, const QByteArray& bytes) { ASSERT_TRUE(WriteFileBytes(file, bytes)); }

// ------------------------------------------------- a killed save of three files

// The three files as saved before, in write-ahead-log mode unless told
// otherwise (a save of several files leaves its record of the set in either
// mode), and a new save of them killed at the count-th step of the write
// named step; with engineWrites, at the engine's engineWrites-th write into
// the first file after that step (into its log in write-ahead-log mode).
void KilledGillnetSave(const QString& folder, const QString& step, int count, const QStringList& names = kGillnet,
                       const std::function<void()>& before = {}, bool logMode = true, int engineWrites = 0)
{
    ASSERT_TRUE(WritePRBFiles(GillnetFiles(folder, kOld, names), ComputedFrom::NoFile()));
    for (const QString& name : names)
        if (logMode)
            Alter(QDir(folder).filePath(name), {QStringLiteral("PRAGMA journal_mode = WAL")});
    if (before)
        before();
    const QString first = QDir(folder).filePath(names.front());
    const ChildEnd end = RunDyingAtTick(1, [&](const std::function<void()>& die) {
        int seen = 0, written = 0;
        ObserveWriteSteps([&](const QString& name) {
            if (name != step || ++seen != count)
                return;
            if (engineWrites == 0)
                die();
            TickAtEveryEngineFileChange(
                [&] {
                    if (++written == engineWrites)
                        die();
                },
                logMode ? first + QStringLiteral("-wal") : first);
        });
        WritePRBFiles(GillnetFiles(folder, kNew, names), ComputedFrom::NoFile());
    });
    ASSERT_EQ(end, ChildEnd::DiedAtTick);
}

// The set of the records in folder (one set, all its records there).
OwnSet RecordedSet(const QString& folder)
{
    const QStringList records =
        QDir(folder).entryList({QStringLiteral(".*.tanvo-set-*")}, QDir::Files | QDir::Hidden, QDir::Name);
    if (records.isEmpty())
        return {};
    return ReadOwnSet(QDir(folder).filePath(records.front())).value_or(OwnSet());
}

// A killed save of the three files whose record was written, and whose
// first file the engine had committed when the save was killed (its commit
// of files in write-ahead-log mode goes one file after another): that
// file's new content written into it, the other two as they were.
void KilledAfterItsFirstCommit(const QString& folder, const QStringList& names = kGillnet)
{
    KilledGillnetSave(folder, QStringLiteral("record of the set written"), int(names.size()), names);
    const OwnSet set = RecordedSet(folder);
    const auto first = std::find_if(set.files.begin(), set.files.end(),
                                    [&](const SetFile& f) { return f.target == QDir(folder).filePath(names[0]); });
    ASSERT_NE(first, set.files.end());
    SettledDatabase db;
    db.open(first->target);
    db.attach(first->building, QStringLiteral("incoming"), false);
    Transaction transaction(db);
    ReplaceContent(db, QStringLiteral("main"), QStringLiteral("incoming"));
    transaction.commit();
}

// Which save the k-th gillnet file holds: kOld, kNew or -1 (neither), read
// from a copy in scratch so that nothing beside it is settled.
float SavedScale(const QString& file, int k, const QString& scratch)
{
    QDir().mkpath(scratch);
    const QString look = QDir(scratch).filePath(QStringLiteral("look.prb"));
    for (const QString& f : {look, look + QStringLiteral("-wal"), look + QStringLiteral("-shm")})
        QFile::remove(f);
    if (!QFile::copy(file, look))
        return -1;
    // The commits its log holds are the file's.
    if (QFileInfo(file + QStringLiteral("-wal")).size() > 0 &&
        !QFile::copy(file + QStringLiteral("-wal"), look + QStringLiteral("-wal")))
        return -1;
    return ScaleReadFrom(look, k);
}

std::vector<float> SavedScales(const QString& folder, const QString& scratch, const QStringList& names = kGillnet)
{
    std::vector<float> scales;
    for (int k = 0; k < names.size(); ++k)
        scales.push_back(SavedScale(QDir(folder).filePath(names[k]), k, scratch));
    return scales;
}

const std::vector<float> kAllOld(3, kOld), kAllNew(3, kNew);

// The write hooks as the windows install them, recording what they are
// asked and told; allowed(path): whether an editor lets the write go ahead.
struct RecordedHooks {
    std::function<bool(const QString&)> allowed = [](const QString&) { return true; };
    QStringList asked, told;
    RecordedHooks()
    {
        DataFileWriteHooks hooks;
        hooks.mayWrite = [this](const QString& path, const QObject*) {
            asked << QFileInfo(path).fileName();
            return allowed(path);
        };
        hooks.written = [this](const QString& path, const QObject*) { told << QFileInfo(path).fileName(); };
        InstallDataFileWriteHooks(std::move(hooks));
    }
    ~RecordedHooks() { InstallDataFileWriteHooks({}); }
};

} // namespace

using SetRecordsTest = TempDirTest;

TEST_F(SetRecordsTest, AKilledSetIsFinishedByAReadAsASaveOfItWouldBe)
{
    const QString folder = path(QStringLiteral("gillnet"));
    QDir().mkpath(folder);
    // Killed once all three new files and their records were complete.
    KilledGillnetSave(folder, QStringLiteral("record of the set written"), 3);
    if (HasFatalFailure())
        return;
    ASSERT_EQ(SavedScales(folder, path("look")), kAllOld);
    RecordedHooks hooks;

    // An editor of one of the files keeps its unsaved changes: none is replaced.
    hooks.allowed = [](const QString& file) { return !file.endsWith(QLatin1String("gill2.prb")); };
    Database(QDir(folder).filePath(kGillnet[0]), Database::Mode::ReadOnly);
    EXPECT_EQ(SavedScales(folder, path("look")), kAllOld);
    EXPECT_TRUE(hooks.asked.contains(QStringLiteral("gill2.prb"))) << hooks.asked.join(' ').toStdString();
    EXPECT_TRUE(hooks.told.isEmpty());

    // A journal beside one of them that is not its own: none is replaced,
    // the journal stays, and the read of the other file goes on.
    hooks.allowed = [](const QString&) { return true; };
    const QString notes = QDir(folder).filePath(QStringLiteral("gill2.prb-journal"));
    Write(notes, "notes kept under the journal's name\n");
    Database(QDir(folder).filePath(kGillnet[0]), Database::Mode::ReadOnly);
    EXPECT_EQ(SavedScales(folder, path("look")), kAllOld);
    EXPECT_EQ(FileBytes(notes), QByteArray("notes kept under the journal's name\n"));
    EXPECT_TRUE(hooks.told.isEmpty());

    // Else the set is finished: each file asked about, replaced, and announced.
    ASSERT_TRUE(QFile::remove(notes));
    hooks.asked.clear();
    Database(QDir(folder).filePath(kGillnet[1]), Database::Mode::ReadOnly);
    EXPECT_EQ(SavedScales(folder, path("look")), kAllNew);
    EXPECT_EQ(hooks.asked, kGillnet);
    EXPECT_EQ(hooks.told, kGillnet);
    EXPECT_EQ(HiddenFilesIn(folder), QStringList());
}

// A killed save of the three files in write-ahead-log mode, its record
// written, while another program reads the second at a state before the
// last commit in its log (which keeps that log from being checked into the
// file whole): the record keeps the state of the first and third, and the
// content of the second; once that program is done, the next read finishes
// the set, all three new, and a file that another program changed since is
// still left as that program left it.
TEST_F(SetRecordsTest, ASetKilledWhileAnotherProgramReadsAnEarlierStateIsFinishedByTheContentKept)
{
    for (const bool changedSince : {false, true}) {
        SCOPED_TRACE(changedSince ? "the second changed since" : "none changed since");
        const QString folder = path(changedSince ? QStringLiteral("changed") : QStringLiteral("reading"));
        QDir().mkpath(folder);
        const QString second = QDir(folder).filePath(kGillnet[1]);
        std::optional<OtherProgram> reader;
        KilledGillnetSave(folder, QStringLiteral("record of the set written"), 3, kGillnet, [&] {
            reader.emplace(second);
            ASSERT_EQ(reader->run("BEGIN; SELECT count(*) FROM \"PRB_Measures\";"), SQLITE_OK);
            OtherProgram writer(second);
            ASSERT_EQ(writer.run("UPDATE \"PRB\" SET \"Remarks\" = 'later';"), SQLITE_OK);
        });
        if (HasFatalFailure())
            return;
        const OwnSet set = RecordedSet(folder);
        ASSERT_EQ(set.files.size(), 3u);
        for (const SetFile& f : set.files)
            EXPECT_EQ(f.beforeIsState, f.target != second) << f.target.toStdString();
        reader.reset();
        ASSERT_EQ(SavedScales(folder, path("look")), kAllOld);
        if (changedSince)
            Alter(second, {QStringLiteral("UPDATE \"PRB_Measures\" SET \"Probability\" = 0.5")});
        Database(QDir(folder).filePath(kGillnet[0]), Database::Mode::ReadOnly);
        EXPECT_EQ(SavedScales(folder, path("look")), changedSince ? (std::vector<float>{kNew, -1, kNew}) : kAllNew);
        EXPECT_EQ(HiddenFilesIn(folder), QStringList());
    }
}

TEST_F(SetRecordsTest, ARecordOfTheFirstVersionIsFinishedInItsOwnFolderOnly)
{
    // Records written by the first version named every file by its absolute
    // path, here reached through a link to the folder. A save killed once
    // its first file was replaced, its records rewritten so, and the folder
    // copied as it is.
    const QString folder = path(QStringLiteral("first"));
    QDir().mkpath(folder);
    const QString throughLink = path(QStringLiteral("link-to-first"));
    ASSERT_TRUE(QFile::link(folder, throughLink));
    KilledGillnetSave(folder, QStringLiteral("record of the set written"), 3);
    if (HasFatalFailure())
        return;
    // That version renamed each new file over its target: the first was.
    const OwnSet set = RecordedSet(folder);
    ASSERT_EQ(set.files.size(), 3u);
    for (const SetFile& f : set.files)
        if (f.target == QDir(folder).filePath(kGillnet[0])) {
            ASSERT_EQ(::rename(QFile::encodeName(f.building).constData(), QFile::encodeName(f.target).constData()), 0);
        }
    ASSERT_EQ(SavedScales(folder, path("look")), (std::vector<float>{kNew, kOld, kOld}));
    for (const QString& name : QDir(folder).entryList({QStringLiteral(".*.tanvo-set-*")}, QDir::Files | QDir::Hidden)) {
        const QString record = QDir(folder).filePath(name);
        QStringList lines = QString::fromUtf8(FileBytes(record)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.value(0), QStringLiteral("tanvo-set 7"));
        lines[0] = QStringLiteral("tanvo-set 1");
        // Nor did they note a write begun, or an undo.
        ASSERT_TRUE(lines.back().startsWith(QStringLiteral("began\t")));
        lines.removeLast();
        ASSERT_TRUE(lines.back().startsWith(QStringLiteral("undone\t")));
        lines.removeLast();
        for (int l = 1; l < lines.size(); ++l) {
            // Its lines named the files alone.
            QStringList fields = lines[l].split(QLatin1Char('\t')).mid(0, 3);
            for (int i = 1; i < fields.size(); ++i)
                fields[i] = QDir(throughLink).filePath(QString::fromUtf8(QByteArray::fromPercentEncoding(fields[i].toUtf8())));
            lines[l] = fields.join(QLatin1Char('\t'));
        }
        Write(record, (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    }
    const QString copy = path(QStringLiteral("copy"));
    QDir().mkpath(copy);
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        ASSERT_TRUE(QFile::copy(QDir(folder).filePath(name), QDir(copy).filePath(name)));
    const auto before = Contents(folder);

    // The copy's records name the first folder's files: neither folder's
    // files are replaced by a read of the copy, and its records stay.
    Database(QDir(copy).filePath(kGillnet[2]), Database::Mode::ReadOnly);
    EXPECT_TRUE(Contents(folder) == before) << "the first folder was changed by a read of the copy";
    EXPECT_EQ(SavedScales(copy, path("look")), (std::vector<float>{kNew, kOld, kOld}));
    EXPECT_EQ(QDir(copy).entryList({QStringLiteral(".*.tanvo-set-*")}, QDir::Files | QDir::Hidden).size(), 3);

    // In their own folder they are the program's, and the set is finished.
    Database(QDir(folder).filePath(kGillnet[1]), Database::Mode::ReadOnly);
    EXPECT_EQ(SavedScales(folder, path("look")), kAllNew);
    EXPECT_EQ(HiddenFilesIn(folder), QStringList());
}

// A killed set whose first file was written, and whose second another
// program changed before the next read: the read writes the third, which
// still holds what it held before the save, and leaves the second as that
// program left it (its content no longer the one the save found).
TEST_F(SetRecordsTest, AFileOfAKilledSetThatAnotherProgramChangedSinceIsLeftAsItLeftIt)
{
    const QString folder = path(QStringLiteral("gillnet"));
    QDir().mkpath(folder);
    KilledAfterItsFirstCommit(folder);
    if (HasFatalFailure())
        return;
    const QString second = QDir(folder).filePath(kGillnet[1]);
    Alter(second, {QStringLiteral("UPDATE \"PRB_Measures\" SET \"Probability\" = 0.5")});
    Database(QDir(folder).filePath(kGillnet[2]), Database::Mode::ReadOnly);
    EXPECT_EQ(SavedScales(folder, path("look")), (std::vector<float>{kNew, -1, kNew}));
    EXPECT_EQ(Database(second, Database::Mode::ReadOnly)
                  .scalar(QStringLiteral("SELECT min(\"Probability\") FROM \"PRB_Measures\""))
                  .toDouble(),
              0.5);
    EXPECT_EQ(HiddenFilesIn(folder), QStringList());
}

// A killed set whose second target held no data file when the save began
// (it is to be renamed over), and of which another program has made a data
// file since: the next read writes the other two and leaves the second as
// that program left it, in either journal mode of the others.
TEST_F(SetRecordsTest, ATargetOfAKilledSetThatAnotherProgramMadeADataFileOfIsLeftAsItLeftIt)
{
    for (const bool logMode : {false, true}) {
        SCOPED_TRACE(logMode ? "write-ahead-log mode" : "rollback mode");
        const QString folder = path(QStringLiteral("gillnet-%1").arg(int(logMode)));
        QDir().mkpath(folder);
        const QString second = QDir(folder).filePath(kGillnet[1]);
        KilledGillnetSave(
            folder, QStringLiteral("record of the set written"), 3, kGillnet,
            [&] { Write(second, "notes, no data file\n"); }, logMode);
        if (HasFatalFailure())
            return;
        ASSERT_EQ(RecordedSet(folder).files.size(), 3u);
        // Another program's data file, written into the file at the name.
        const QString elsewhere = path(QStringLiteral("elsewhere-%1").arg(int(logMode)));
        QDir().mkpath(elsewhere);
        ASSERT_TRUE(WritePRBFiles({GillnetFiles(elsewhere, 0.5f, {kGillnet[1]}).front()}, ComputedFrom::NoFile()));
        const QByteArray others = FileBytes(QDir(elsewhere).filePath(kGillnet[1]));
        Write(second, others);

        Database(QDir(folder).filePath(kGillnet[2]), Database::Mode::ReadOnly);
        EXPECT_EQ(SavedScales(folder, path("look")), (std::vector<float>{kNew, -1, kNew}));
        EXPECT_EQ(FileBytes(second), others);
        EXPECT_EQ(HiddenFilesIn(folder), QStringList());
    }
}

// What another program does to one file of a killed set before the next
// read, on the file and in the folder scratch of its own.
struct OtherProgramsAct {
    const char* name;
    bool keepsContent; // the content the save found is still there, whether or not that can be proven
    std::function<void(const QString& file, const QString& scratch, bool logMode)> act;
};

// A file that another program made as the k-th gillnet file was made (the
// same template, as many commits, the same journal mode) with other
// values: the same header and size.
QByteArray LookAlike(const QString& file, const QString& scratch, bool logMode)
{
    QDir().mkpath(scratch);
    const QString name = QFileInfo(file).fileName();
    const QString made = QDir(scratch).filePath(name);
    QFile::remove(made);
    EXPECT_TRUE(WritePRBFiles({GillnetFiles(scratch, 0.5f, {name}).front()}, ComputedFrom::NoFile()));
    if (logMode)
        Alter(made, {QStringLiteral("PRAGMA journal_mode = WAL")});
    return FileBytes(made);
}

// The engine's log of file and its index, which another program that puts
// a file of its own under the name leaves no more beside it.
void RemoveLog(const QString& file)
{
    for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(file + suffix);
}

void RunAsAnotherProgram(const QString& file, const std::string& sql)
{
    OtherProgram other(file);
    EXPECT_EQ(other.run(sql), SQLITE_OK) << sql;
}

const OtherProgramsAct kOtherProgramsActs[] = {
    {"nothing", true, [](const QString&, const QString&, bool) {}},
    {"a look-alike copied over it in place", false,
     [](const QString& file, const QString& scratch, bool logMode) {
         const QByteArray like = LookAlike(file, scratch, logMode);
         // Alike by what a record of the set may keep of the file but its time.
         ASSERT_EQ(like.left(100), FileBytes(file).left(100));
         ASSERT_EQ(like.size(), FileBytes(file).size());
         RemoveLog(file);
         Write(file, like);
     }},
    {"a changed copy renamed over it", false,
     [](const QString& file, const QString& scratch, bool) {
         QDir().mkpath(scratch);
         const QString copy = QDir(scratch).filePath(QStringLiteral("changed.prb"));
         RemoveLog(copy);
         QFile::remove(copy);
         ASSERT_TRUE(QFile::copy(file, copy));
         if (QFileInfo(file + QStringLiteral("-wal")).size() > 0) {
             ASSERT_TRUE(QFile::copy(file + QStringLiteral("-wal"), copy + QStringLiteral("-wal")));
         }
         Alter(copy, {QStringLiteral("UPDATE \"PRB_Measures\" SET \"Probability\" = 0.5")});
         RemoveLog(file);
         ASSERT_EQ(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(file).constData()), 0);
     }},
    {"a change in place", false,
     [](const QString& file, const QString&, bool) {
         RunAsAnotherProgram(file, "UPDATE \"PRB\" SET \"Remarks\" = 'another program''s';");
     }},
    {"a VACUUM", true, [](const QString& file, const QString&, bool) { RunAsAnotherProgram(file, "VACUUM;"); }},
    {"a checkpoint", true,
     [](const QString& file, const QString&, bool) {
         RunAsAnotherProgram(file, "PRAGMA wal_checkpoint(TRUNCATE);");
     }},
};

// A save of two or three files killed once every record of the set was
// written, or at the engine's first write into the first file once its
// journal is hot (the undo of which writes the file again), or into its
// log in write-ahead-log mode, in both journal modes; then
// another program acts on the second file before the next read. That read
// never writes into the other program's file: the set ends all new, or the
// user is told at that read which files hold the new content and which were
// left as that program left them.
TEST_F(SetRecordsTest, AKilledSetThatAnotherProgramActedOnEndsAllNewOrTheUserIsToldWhichFilesAreWhich)
{
    ScopedScriptedResponder messages;
    int n = 0;
    for (const bool logMode : {false, true})
        for (const int size : {2, 3})
            for (const bool atFirstWrite : {false, true})
                for (const OtherProgramsAct& other : kOtherProgramsActs) {
                    const QStringList names = kGillnet.mid(0, size);
                    SCOPED_TRACE(std::string(logMode ? "write-ahead-log mode, " : "rollback mode, ") +
                                 std::to_string(size) + " files, " +
                                 (atFirstWrite ? "killed at its write into the first, " : "killed after its records, ") +
                                 "then " + other.name);
                    const QString folder = path(QStringLiteral("set%1").arg(++n));
                    QDir().mkpath(folder);
                    KilledGillnetSave(folder, QStringLiteral("record of the set written"), size, names, {}, logMode,
                                      atFirstWrite ? 1 : 0);
                    if (HasFatalFailure())
                        return;
                    const QString first = QDir(folder).filePath(names[0]);
                    if (atFirstWrite && !logMode) {
                        ASSERT_GT(QFileInfo(first + QStringLiteral("-journal")).size(), 0);
                    }
                    ASSERT_EQ(SavedScales(folder, path("look"), names), std::vector<float>(size, kOld));

                    const QString acted = QDir(folder).filePath(names[1]);
                    other.act(acted, path(QStringLiteral("other%1").arg(n)), logMode);
                    if (HasFatalFailure())
                        return;
                    const QByteArray left = FileBytes(acted);
                    messages->clear();
                    Database(first, Database::Mode::ReadOnly);

                    const std::vector<float> scales = SavedScales(folder, path("look"), names);
                    for (int k = 0; k < size; ++k) {
                        if (k != 1) {
                            EXPECT_EQ(scales[std::size_t(k)], kNew) << names[k].toStdString();
                        }
                    }
                    EXPECT_EQ(HiddenFilesIn(folder), QStringList());
                    if (scales[1] == kNew) {
                        // Written only where the content the save found may still be there.
                        EXPECT_TRUE(other.keepsContent);
                        EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
                        continue;
                    }
                    EXPECT_FALSE(std::string(other.name) == "nothing") << "a set left unfinished";
                    EXPECT_EQ(FileBytes(acted), left) << "the other program's file was written";
                    ASSERT_EQ(messages->messages().size(), 1u);
                    const MessageRecord& told = messages->messages().front();
                    EXPECT_EQ(told.title, QStringLiteral("Interrupted Write Finished"));
                    QStringList others, inOrder;
                    for (int k = 0; k < size; ++k) {
                        inOrder << QDir::toNativeSeparators(QDir(folder).filePath(names[k]));
                        if (k != 1)
                            others << inOrder.back();
                    }
                    const QString said = told.text;
                    // The set named in its own order.
                    EXPECT_TRUE(said.startsWith(QStringLiteral("The save of %1 that was interrupted was finished in "
                                                               "part: ")
                                                    .arg(ListedNames(inOrder))))
                        << said.toStdString();
                    const QString tail =
                        QStringLiteral(" the new content, and %1, which another program wrote after the save was "
                                       "interrupted, was left as that program left it.")
                            .arg(QDir::toNativeSeparators(acted));
                    EXPECT_TRUE(said.endsWith(tail)) << said.toStdString();
                    // Every other file is named as holding the new content.
                    const QString holding = said.left(said.size() - tail.size());
                    EXPECT_TRUE(holding.endsWith(size == 2 ? QStringLiteral(" holds") : QStringLiteral(" hold")))
                        << said.toStdString();
                    for (const QString& file : others)
                        EXPECT_TRUE(holding.mid(holding.indexOf(QLatin1Char(':'))).contains(file)) << said.toStdString();
                }
}

// A set killed at its write into the first file, its journal hot, whose
// finish a journal beside the third that is not its own holds back: the
// first file's journal stays until the set can be finished (its undo, which
// writes the file, is then told from another program's write by it), and
// the read that finishes the set makes all three new and says nothing.
TEST_F(SetRecordsTest, AKilledSetsOwnJournalIsUndoneOnlyByTheReadThatFinishesTheSet)
{
    ScopedScriptedResponder messages;
    const QString folder = path(QStringLiteral("gillnet"));
    QDir().mkpath(folder);
    KilledGillnetSave(folder, QStringLiteral("record of the set written"), 3, kGillnet, {}, false, 1);
    if (HasFatalFailure())
        return;
    const QString journal = QDir(folder).filePath(kGillnet[0] + QStringLiteral("-journal"));
    const QByteArray hot = FileBytes(journal);
    ASSERT_FALSE(hot.isEmpty());
    const QString notes = QDir(folder).filePath(kGillnet[2] + QStringLiteral("-journal"));
    Write(notes, "notes kept under the journal's name\n");

    Database(QDir(folder).filePath(kGillnet[1]), Database::Mode::ReadOnly);
    EXPECT_EQ(SavedScales(folder, path("look")), kAllOld);
    EXPECT_EQ(FileBytes(journal), hot);

    ASSERT_TRUE(QFile::remove(notes));
    messages->clear();
    Database(QDir(folder).filePath(kGillnet[1]), Database::Mode::ReadOnly);
    EXPECT_EQ(SavedScales(folder, path("look")), kAllNew);
    EXPECT_EQ(HiddenFilesIn(folder), QStringList());
    EXPECT_FALSE(QFileInfo::exists(journal));
    EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
}

// A save of the three files that the disk fails on the first, second or
// third file once the records of the set are written, in both journal
// modes: full (a small file system, filled as the file before it is done),
// or failing every write of that file and of its journal or log with an
// input/output error (the pass-through file system). Failed on the first,
// every file is old, the records are gone, and the words say that nothing
// was saved; on a later one, the files before it are new, the words name
// them and every other file as put in place at the next read, and the
// records stay for that read, which (the disk emptied) makes all three new
// and says nothing more.
TEST_F(SetRecordsTest, ASetThatTheDiskFailsOnALaterFileEndsAllOldOrAllNewWithWordsThatSaySo)
{
    ScopedScriptedResponder messages; // the replace questions answered Yes
    int n = 0;
    for (const int err : {ENOSPC, EIO})
        for (const bool logMode : {false, true})
            for (const int failing : {0, 1, 2}) {
                SCOPED_TRACE(std::string(err == ENOSPC ? "full, " : "input/output error, ") +
                             (logMode ? "write-ahead-log mode, " : "rollback mode, ") + "failing on file " +
                             std::to_string(failing + 1));
                const QString folder = path(QStringLiteral("disk%1").arg(++n));
                const QString under = path(QStringLiteral("under%1").arg(n));
                QDir().mkpath(folder);
                QDir().mkpath(under);
                std::unique_ptr<ScopedTmpfs> small;
                std::unique_ptr<PassThroughMount> failingDisk;
                const auto oldFiles = [&](const QString& in) {
                    ASSERT_TRUE(WritePRBFiles(GillnetFiles(in, kOld), ComputedFrom::NoFile()));
                    for (const QString& name : kGillnet)
                        if (logMode)
                            Alter(QDir(in).filePath(name), {QStringLiteral("PRAGMA journal_mode = WAL")});
                };
                if (err == ENOSPC) {
                    small = std::make_unique<ScopedTmpfs>(folder, QStringLiteral("size=4m"));
                    if (!small->mounted())
                        GTEST_SKIP() << "the system does not allow a small file system to be mounted";
                    oldFiles(folder);
                } else {
                    if (const QString why = PassThroughMount::unavailable(); !why.isEmpty())
                        GTEST_SKIP() << why.toStdString();
                    oldFiles(under);
                    const QString name = kGillnet[failing];
                    failingDisk = std::make_unique<PassThroughMount>(
                        under, folder,
                        FailingWrites{false,
                                      {name, name + QStringLiteral("-journal"), name + QStringLiteral("-wal")},
                                      EIO});
                    ASSERT_TRUE(failingDisk->mounted());
                }
                if (HasFatalFailure())
                    return;
                const QString filler = QDir(folder).filePath(QStringLiteral("filler"));
                int recorded = 0;
                ObserveSaveSteps([&](SaveStep step, const QString& target) {
                    if (err != ENOSPC)
                        return;
                    const bool full = failing == 0 ? step == SaveStep::Recorded && ++recorded == kGillnet.size()
                                                   : step == SaveStep::Replaced &&
                                                         QFileInfo(target).fileName() == kGillnet[failing - 1];
                    if (full)
                        FillDisk(filler);
                });
                QString error;
                const bool saved = WritePRBFiles(GillnetFiles(folder, kNew), ComputedFrom::NoFile(), &error);
                ObserveSaveSteps({});
                EXPECT_FALSE(saved);
                const QString failed = QDir::toNativeSeparators(QDir(folder).filePath(kGillnet[failing]));
                EXPECT_TRUE(error.contains(failed)) << error.toStdString();
                std::vector<float> expected;
                QStringList written, rest;
                for (int k = 0; k < kGillnet.size(); ++k) {
                    expected.push_back(k < failing ? kNew : kOld);
                    (k < failing ? written : rest) << QDir::toNativeSeparators(QDir(folder).filePath(kGillnet[k]));
                }
                EXPECT_EQ(SavedScales(folder, path("look")), expected);
                if (failing == 0) {
                    EXPECT_TRUE(error.endsWith(QStringLiteral("; nothing was saved, and every file was left as it was.")))
                        << error.toStdString();
                    EXPECT_EQ(HiddenFilesIn(folder), QStringList());
                    continue;
                }
                const QString saidSaved =
                    QStringLiteral(" The files were saved in part: %1 %2 saved, and %3 %4 put in place the next time "
                                   "any of the files is read.")
                        .arg(written.join(QStringLiteral(" and ")), failing == 1 ? QStringLiteral("was") : QStringLiteral("were"),
                             rest.join(QStringLiteral(" and ")), rest.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"));
                EXPECT_TRUE(error.endsWith(saidSaved)) << error.toStdString();
                EXPECT_FALSE(HiddenFilesIn(folder).isEmpty());
                if (err != ENOSPC)
                    continue;
                ASSERT_TRUE(QFile::remove(filler));
                messages->clear();
                Database(QDir(folder).filePath(kGillnet[0]), Database::Mode::ReadOnly);
                EXPECT_EQ(SavedScales(folder, path("look")), kAllNew);
                EXPECT_EQ(HiddenFilesIn(folder), QStringList());
                EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
            }
}

// The gillnet files as saved before, in the folder under, in either mode,
// and the pass-through file system over it at folder, refusing as failing
// says.
std::unique_ptr<PassThroughMount> OldFilesOnFailingDisk(const QString& under, const QString& folder, bool logMode,
                                                        const FailingWrites& failing)
{
    QDir().mkpath(under);
    QDir().mkpath(folder);
    EXPECT_TRUE(WritePRBFiles(GillnetFiles(under, kOld), ComputedFrom::NoFile()));
    for (const QString& name : kGillnet)
        if (logMode)
            Alter(QDir(under).filePath(name), {QStringLiteral("PRAGMA journal_mode = WAL")});
    auto mount = std::make_unique<PassThroughMount>(under, folder, failing);
    EXPECT_TRUE(mount->mounted()) << "the system did not allow the file system in user space to be mounted";
    return mount;
}

// Which of the gillnet files in folder the words of a save put in place in
// part say were saved: those named before "was saved" or "were saved".
std::vector<bool> SaidSaved(const QString& said, const QString& folder)
{
    const qsizetype from = said.indexOf(QStringLiteral("The files were saved in part: "));
    qsizetype to = said.indexOf(QStringLiteral(" was saved"), from);
    if (to < 0)
        to = said.indexOf(QStringLiteral(" were saved"), from);
    const QString saved = from < 0 || to < 0 ? QString() : said.mid(from, to - from);
    std::vector<bool> named;
    for (const QString& name : kGillnet)
        named.push_back(saved.contains(QDir::toNativeSeparators(QDir(folder).filePath(name))));
    return named;
}

// A save of the three files whose data file's own write, or its sync, the
// disk refuses once, after that file's journal (its log in write-ahead-log
// mode) is on the disk: on the first, second or third file, as a full disk
// and as an input/output error, in both journal modes. The engine undoes
// the refused transaction in the rollback mode, which writes the file
// again. The words match the disk: told saved, every file is new; told that
// nothing was saved, every file is old and nothing is left beside them;
// told saved in part, the files named saved are new, and the next read (the
// disk working again) makes every file new without a word.
TEST_F(SetRecordsTest, ASetWhoseDataFileTheDiskRefusesOnceAfterItsJournalEndsAsItsWordsSay)
{
    if (const QString why = PassThroughMount::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    ScopedScriptedResponder messages; // the replace questions answered Yes
    int n = 0;
    for (const bool logMode : {false, true})
        for (const bool sync : {false, true})
            for (const int err : {ENOSPC, EIO})
                for (const int failing : {0, 1, 2}) {
                    SCOPED_TRACE(std::string(logMode ? "write-ahead-log mode, " : "rollback mode, ") +
                                 (sync ? "its sync refused, " : "its write refused, ") +
                                 (err == ENOSPC ? "full, " : "input/output error, ") + "file " +
                                 std::to_string(failing + 1));
                    const QString folder = path(QStringLiteral("disk%1").arg(++n));
                    FailingWrites refusing;
                    refusing.error = err;
                    refusing.call = {kGillnet[failing], sync, 1, false};
                    const auto mount =
                        OldFilesOnFailingDisk(path(QStringLiteral("under%1").arg(n)), folder, logMode, refusing);
                    if (HasFatalFailure())
                        return;
                    QString error;
                    messages->clear();
                    const bool saved = WritePRBFiles(GillnetFiles(folder, kNew), ComputedFrom::NoFile(), &error);
                    const std::vector<float> now = SavedScales(folder, path("look"));
                    if (saved) {
                        // The rollback mode writes the file, and syncs it, in its commit.
                        EXPECT_TRUE(logMode) << "the refused call was never made";
                        EXPECT_EQ(now, kAllNew);
                        EXPECT_EQ(HiddenFilesIn(folder), QStringList());
                        continue;
                    }
                    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(QDir(folder).filePath(kGillnet[failing]))))
                        << error.toStdString();
                    if (error.endsWith(QStringLiteral("; nothing was saved, and every file was left as it was."))) {
                        EXPECT_EQ(now, kAllOld) << error.toStdString();
                        EXPECT_EQ(HiddenFilesIn(folder), QStringList());
                        continue;
                    }
                    const std::vector<bool> said = SaidSaved(error, folder);
                    const bool inPart = error.contains(QStringLiteral("The files were saved in part: ")) ||
                                        error.contains(QStringLiteral("The files may not all have been saved: ")) ||
                                        error.contains(QStringLiteral(" None of the files was saved: "));
                    ASSERT_TRUE(inPart) << error.toStdString();
                    // None saved: the one that failed holds its write's own
                    // journal (its commit never made), the others their old content.
                    if (error.contains(QStringLiteral(" None of the files was saved: ")))
                        for (int k = 0; k < kGillnet.size(); ++k)
                            if (k != failing) {
                                EXPECT_EQ(now[std::size_t(k)], kOld) << error.toStdString();
                            }
                    for (std::size_t k = 0; k < said.size(); ++k) {
                        if (said[k]) {
                            EXPECT_EQ(now[k], kNew) << kGillnet[int(k)].toStdString() << " said saved";
                        }
                        EXPECT_NE(now[k], -1.0f) << kGillnet[int(k)].toStdString() << " holds neither";
                    }
                    // The next read, the disk working again (its one refusal made).
                    messages->clear();
                    Database(QDir(folder).filePath(kGillnet[2]), Database::Mode::ReadOnly);
                    EXPECT_EQ(SavedScales(folder, path("look")), kAllNew) << error.toStdString();
                    EXPECT_EQ(HiddenFilesIn(folder), QStringList());
                    EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
                }
}

// The same refusal of a data file's write, the disk going on refusing every
// write of that file. In the rollback mode a read meanwhile says that the
// save is not finished, and which files still hold what they held (it never
// shows their old content without a word), and a read of the first file,
// whose own journal the disk keeps from being undone, is refused for the
// disk's refusal, which is then all it says; the next read once the disk is
// mended makes every file new. In the write-ahead-log mode the set's commits are in the logs and the
// disk refuses only their copying into the file: the save is done, and every
// file reads new meanwhile, through its log, which stays until its pages
// are in the file.
TEST_F(SetRecordsTest, AReadOfASetTheDiskStillRefusesSaysThatItIsNotFinished)
{
    if (const QString why = PassThroughMount::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    ScopedScriptedResponder messages;
    // The rollback mode: the save refused, every read until the disk is
    // mended tells the set not finished, then the next makes all new.
    const auto readsTellSetNotFinished = [&](const QString& under, const QString& folder, int failing,
                                             const QString& error) {
        // Refused on the first file before the engine wrote into it: no set to finish.
        if (failing == 0 && error.endsWith(QStringLiteral("; nothing was saved, and every file was left as it was."))) {
            EXPECT_EQ(SavedScales(folder, path("look")), kAllOld);
            EXPECT_EQ(HiddenFilesIn(folder), QStringList());
            return;
        }
        std::vector<float> before(3, kOld);
        for (int k = 0; k < failing; ++k)
            before[std::size_t(k)] = kNew;
        ASSERT_EQ(SavedScales(folder, path("look")), before) << error.toStdString();
        ASSERT_FALSE(HiddenFilesIn(folder).isEmpty()) << error.toStdString();

        messages->clear();
        // The first file's own journal, which the disk keeps from being
        // undone, keeps that file from being read, told as the disk's
        // refusal, and once: the refusal is the one account of that read (the
        // save said that none of the files was saved). A later file's does
        // not.
        QString refused;
        try {
            Database(QDir(folder).filePath(kGillnet[0]), Database::Mode::ReadOnly);
        } catch (const DatabaseError& e) {
            refused = e.message();
        }
        if (failing == 0) {
            EXPECT_TRUE(error.contains(QStringLiteral(" None of the files was saved: "))) << error.toStdString();
            EXPECT_TRUE(refused.contains(QStringLiteral("holds a write to it that was interrupted, which must be "
                                                        "undone first, and ")))
                << refused.toStdString();
            EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
            messages->clear();
            EXPECT_NO_THROW(Database(QDir(folder).filePath(kGillnet[1]), Database::Mode::ReadOnly));
        } else {
            EXPECT_EQ(refused, QString());
        }
        QStringList all, old;
        for (int k = 0; k < kGillnet.size(); ++k) {
            all << QDir::toNativeSeparators(QDir(folder).filePath(kGillnet[k]));
            if (k >= failing)
                old << all.back();
        }
        const MessageRecord* told = nullptr;
        for (const MessageRecord& m : messages->messages())
            if (m.title == QStringLiteral("Interrupted Write Not Finished"))
                told = &m;
        ASSERT_NE(told, nullptr) << messages->lastText().toStdString();
        EXPECT_TRUE(told->text.startsWith(QStringLiteral("The save of %1 that was interrupted could not be "
                                                         "finished now. ")
                                              .arg(ListedNames(all))))
            << told->text.toStdString();
        EXPECT_TRUE(told->text.contains(all[failing])) << told->text.toStdString();
        EXPECT_TRUE(told->text.endsWith(QStringLiteral(" %1 still %2 what %3 held before that save, and %4 put "
                                                       "in place the next time any of the files is read.")
                                            .arg(ListedNames(old), old.size() == 1 ? "holds" : "hold",
                                                 old.size() == 1 ? "it" : "they", old.size() == 1 ? "is" : "are")))
            << told->text.toStdString();
        EXPECT_EQ(SavedScales(folder, path("look")), before);

        Write(QDir(under).filePath(QStringLiteral("mended")), "");
        messages->clear();
        Database(QDir(folder).filePath(kGillnet[0]), Database::Mode::ReadOnly);
        EXPECT_EQ(SavedScales(folder, path("look")), kAllNew);
        EXPECT_EQ(HiddenFilesIn(folder), QStringList());
        EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
    };
    // The log mode: the save done, every file new through its log.
    const auto readsNewThroughLogs = [&](const QString& under, const QString& folder, int failing, bool saved,
                                         const QString& error) {
        EXPECT_TRUE(saved) << error.toStdString();
        const QString refusedFile = QDir(folder).filePath(kGillnet[failing]);
        EXPECT_GT(QFileInfo(refusedFile + QStringLiteral("-wal")).size(), 0);
        messages->clear();
        for (const QString& name : kGillnet)
            EXPECT_NO_THROW(Database(QDir(folder).filePath(name), Database::Mode::ReadOnly)) << name.toStdString();
        EXPECT_EQ(SavedScales(folder, path("look")), kAllNew);
        EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();

        Write(QDir(under).filePath(QStringLiteral("mended")), "");
        Database(refusedFile, Database::Mode::ReadOnly);
        EXPECT_EQ(QFileInfo(refusedFile + QStringLiteral("-wal")).size(), 0);
        EXPECT_EQ(SavedScales(folder, path("look")), kAllNew);
        EXPECT_EQ(HiddenFilesIn(folder), QStringList());
        EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
    };
    int n = 0;
    for (const bool logMode : {false, true})
        for (const int err : {ENOSPC, EIO})
            for (const int failing : {0, 1, 2}) {
                SCOPED_TRACE(std::string(logMode ? "log mode, " : "rollback mode, ") +
                             (err == ENOSPC ? "full, " : "input/output error, ") + "file " +
                             std::to_string(failing + 1));
                const QString under = path(QStringLiteral("under%1").arg(++n));
                const QString folder = path(QStringLiteral("disk%1").arg(n));
                FailingWrites refusing;
                refusing.error = err;
                refusing.call = {kGillnet[failing], false, 1, true, QStringLiteral("mended")};
                const auto mount = OldFilesOnFailingDisk(under, folder, logMode, refusing);
                if (HasFatalFailure())
                    return;
                QString error;
                const bool saved = WritePRBFiles(GillnetFiles(folder, kNew), ComputedFrom::NoFile(), &error);
                if (logMode) {
                    readsNewThroughLogs(under, folder, failing, saved, error);
                } else {
                    ASSERT_FALSE(saved);
                    readsTellSetNotFinished(under, folder, failing, error);
                }
                if (HasFatalFailure())
                    return;
            }
}

// What another program does to the first file of a set killed at the
// engine's first write into it (its journal hot, or its log), before the
// next read.
struct ActOnKilledFirst {
    const char* name;
    std::function<void(const QString& file, const QString& scratch, bool logMode)> act;
};

const ActOnKilledFirst kActsOnKilledFirst[] = {
    {"a changed copy renamed over it",
     [](const QString& file, const QString& scratch, bool logMode) {
         QDir().mkpath(scratch);
         const QString copy = QDir(scratch).filePath(QStringLiteral("changed.prb"));
         ASSERT_TRUE(WritePRBFiles({GillnetFiles(scratch, 0.5f, {QStringLiteral("changed.prb")}).front()},
                                   ComputedFrom::NoFile()));
         if (logMode)
             Alter(copy, {QStringLiteral("PRAGMA journal_mode = WAL")});
         ASSERT_EQ(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(file).constData()), 0);
     }},
    {"a look-alike renamed over it",
     [](const QString& file, const QString& scratch, bool logMode) {
         const QByteArray like = LookAlike(file, scratch, logMode);
         const QString made = QDir(scratch).filePath(QStringLiteral("like.prb"));
         Write(made, like);
         ASSERT_EQ(::rename(QFile::encodeName(made).constData(), QFile::encodeName(file).constData()), 0);
     }},
    {"another program's plain read",
     [](const QString& file, const QString&, bool) {
         OtherProgram reader(file);
         EXPECT_EQ(reader.value("SELECT count(*) FROM \"PRB_Measures\""), "20");
     }},
};

// A save of the three files killed at the engine's first write into the
// first (its journal hot, in the rollback mode; its log, in the other),
// then another program acts on that file. The next read gives one account
// of each file, which the disk bears out: at most one message; every file
// it names as holding the new content holds it; one it names as left as
// another program left it holds that program's bytes; where it says a file
// that another program put in the place of one is kept, that copy holds
// that program's bytes; a ".before-recovery" copy is there only where it is
// named; without a word, every file is new. A plain read, which undoes the
// set's journal (as any reader of the engine does), writes nothing of its
// own: the set is finished all new, and nothing is said.
TEST_F(SetRecordsTest, AReadAfterAnotherProgramActedOnAKilledSetsOwnWriteGivesOneAccountOfEachFile)
{
    ScopedScriptedResponder messages;
    int n = 0;
    for (const bool logMode : {false, true})
        for (const ActOnKilledFirst& other : kActsOnKilledFirst) {
            SCOPED_TRACE(std::string(logMode ? "write-ahead-log mode, " : "rollback mode, ") + other.name);
            const QString folder = path(QStringLiteral("acted%1").arg(++n));
            QDir().mkpath(folder);
            KilledGillnetSave(folder, QStringLiteral("record of the set written"), 3, kGillnet, {}, logMode, 1);
            if (HasFatalFailure())
                return;
            const QString first = QDir(folder).filePath(kGillnet[0]);
            if (!logMode) {
                ASSERT_GT(QFileInfo(first + QStringLiteral("-journal")).size(), 0);
            }
            other.act(first, path(QStringLiteral("other%1").arg(n)), logMode);
            if (HasFatalFailure())
                return;
            const QByteArray left = FileBytes(first);
            messages->clear();
            Database(QDir(folder).filePath(kGillnet[1]), Database::Mode::ReadOnly);

            const std::vector<float> scales = SavedScales(folder, path("look"));
            EXPECT_EQ(HiddenFilesIn(folder), QStringList());
            const QStringList kept =
                QDir(folder).entryList({QStringLiteral("*.before-recovery*")}, QDir::Files | QDir::Hidden);
            EXPECT_LE(messages->messages().size(), 1u) << messages->lastText().toStdString();
            if (messages->messages().size() != 1) {
                EXPECT_EQ(scales, kAllNew);
                EXPECT_EQ(kept, QStringList()) << "kept without a word";
                continue;
            }
            EXPECT_NE(std::string(other.name), "another program's plain read") << "it wrote nothing of its own";
            const QString said = messages->lastText();
            EXPECT_EQ(messages->messages().front().title, QStringLiteral("Interrupted Write Finished"));
            QStringList all;
            for (const QString& name : kGillnet)
                all << QDir::toNativeSeparators(QDir(folder).filePath(name));
            EXPECT_TRUE(said.startsWith(QStringLiteral("The save of %1 that was interrupted was finished")
                                            .arg(ListedNames(all))))
                << said.toStdString();
            const QString leftWords = QStringLiteral("and %1, which another program wrote after the save was "
                                                     "interrupted, was left as that program left it.")
                                          .arg(all[0]);
            if (said.contains(leftWords)) {
                EXPECT_EQ(FileBytes(first), left);
                EXPECT_EQ(kept, QStringList()) << said.toStdString();
                EXPECT_EQ(scales[1], kNew);
                EXPECT_EQ(scales[2], kNew);
                continue;
            }
            // The file found put aside, and the set finished.
            EXPECT_EQ(scales, kAllNew) << said.toStdString();
            ASSERT_EQ(kept.size(), 1) << said.toStdString();
            const QString keptAs = QDir(folder).filePath(kept.front());
            EXPECT_TRUE(said.endsWith(QStringLiteral(": %1 hold the new content. The file that another program put "
                                                     "in the place of %2 after the save was interrupted is kept as "
                                                     "%3.")
                                          .arg(ListedNames(all), all[0], QDir::toNativeSeparators(keptAs))))
                << said.toStdString();
            EXPECT_EQ(FileBytes(keptAs), left) << "the copy kept is not the file that program left";
        }
}

TEST_F(SetRecordsTest, ReadingACopiedFolderFinishesTheCopyAndLeavesTheOriginalAsItWas)
{
    // Killed once the first file was written: the folder holds one new file,
    // the records and the other two new files, and is copied as it is.
    const QString original = path(QStringLiteral("original"));
    QDir().mkpath(original);
    KilledAfterItsFirstCommit(original);
    if (HasFatalFailure())
        return;
    ASSERT_EQ(SavedScales(original, path("look")), (std::vector<float>{kNew, kOld, kOld}));
    ASSERT_FALSE(HiddenFilesIn(original).isEmpty());
    const QString copy = path(QStringLiteral("copy"));
    QDir().mkpath(copy);
    for (const QString& name : QDir(original).entryList(QDir::Files | QDir::Hidden))
        ASSERT_TRUE(QFile::copy(QDir(original).filePath(name), QDir(copy).filePath(name)));
    const auto before = Contents(original);

    // The copies are other files than those the save found, but hold what
    // it found (the records keep the content of files this small): the set
    // is finished in the copy, as on a disk that numbers its files anew when
    // mounted again, and nothing is said.
    ScopedScriptedResponder messages;
    Database(QDir(copy).filePath(kGillnet[2]), Database::Mode::ReadOnly);
    EXPECT_EQ(SavedScales(copy, path("look")), kAllNew);
    EXPECT_EQ(HiddenFilesIn(copy), QStringList());
    EXPECT_TRUE(Contents(original) == before) << "the original folder was changed by a read of the copy";
    EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();

    // The original is settled by a read of its own.
    Database(QDir(original).filePath(kGillnet[2]), Database::Mode::ReadOnly);
    EXPECT_EQ(SavedScales(original, path("look")), kAllNew);
    EXPECT_EQ(HiddenFilesIn(original), QStringList());
}

TEST_F(SetRecordsTest, RecordsThatTheProgramDidNotWriteLeaveEveryFileAsItWas)
{
    ScopedScriptedResponder messages; // the replace question answered Yes
    // The program's working folder is set for each case, and put back.
    struct WorkingFolder {
        const QString before = QDir::currentPath();
        ~WorkingFolder() { QDir::setCurrent(before); }
    } workingFolder;
    // Each kind of record, written beside x.LFQ in the data folder; the
    // other folder and the program's working folder hold files that the
    // record names there.
    const struct Kind {
        const char* name;
        // The record's text, with DATA, OTHER and WORK for the three folders.
        const char* record;
        // Files and links that the kind puts in the data folder beside it.
        std::vector<std::pair<const char*, const char*>> links; // name, where it leads
        const char* folderAs = nullptr;                         // a folder under this name
    } kinds[] = {
        {"a text file named as the new file of another file",
         "tanvo-set 2\nrecord\t.x.LFQ.tanvo-set-aaaaaa\nfile\tnotes.txt\tprecious.sce\n",
         {}},
        {"a record that names another file as a record of the set",
         "tanvo-set 2\nrecord\t.x.LFQ.tanvo-set-aaaaaa\nrecord\timportant.doc\n"
         "file\t.x.LFQ.tanvo-bbbbbb\tx.LFQ\nfile\t.y.LFQ.tanvo-cccccc\ty.LFQ\n",
         {}},
        {"a set not all there whose new file is the user's document",
         "tanvo-set 2\nrecord\t.x.LFQ.tanvo-set-aaaaaa\nrecord\t.y.LFQ.tanvo-set-dddddd\n"
         "file\tthesis.docx\tx.LFQ\nfile\t.y.LFQ.tanvo-cccccc\ty.LFQ\n",
         {}},
        {"paths into another folder",
         "tanvo-set 2\nrecord\tDATA/.x.LFQ.tanvo-set-aaaaaa\nrecord\tOTHER/.a.LFQ.tanvo-set-eeeeee\n"
         "file\tOTHER/.a.LFQ.tanvo-ffffff\tOTHER/a.LFQ\nfile\tOTHER/.b.LFQ.tanvo-gggggg\tOTHER/b.LFQ\n",
         {}},
        {"paths of the first version of the records, into another folder",
         "tanvo-set 1\nrecord\tDATA/.x.LFQ.tanvo-set-aaaaaa\nrecord\tOTHER/.a.LFQ.tanvo-set-eeeeee\n"
         "file\tOTHER/.a.LFQ.tanvo-ffffff\tOTHER/a.LFQ\nfile\tDATA/.x.LFQ.tanvo-hhhhhh\tDATA/x.LFQ\n",
         {}},
        {"paths relative to the data folder or to the working folder",
         "tanvo-set 2\nrecord\t./.x.LFQ.tanvo-set-aaaaaa\nrecord\t../work/.w.LFQ.tanvo-set-iiiiii\n"
         "file\t../work/.w.LFQ.tanvo-jjjjjj\t../work/w.LFQ\nfile\t../other/.a.LFQ.tanvo-ffffff\t../other/a.LFQ\n",
         {}},
        {"a new file that is a link to another file",
         "tanvo-set 2\nrecord\t.x.LFQ.tanvo-set-aaaaaa\nfile\t.x.LFQ.tanvo-kkkkkk\tx.LFQ\n",
         {{".x.LFQ.tanvo-kkkkkk", "../other/a.LFQ"}}},
        {"a new file that is a folder", "tanvo-set 2\nrecord\t.x.LFQ.tanvo-set-aaaaaa\nfile\t.x.LFQ.tanvo-llllll\tx.LFQ\n",
         {}, ".x.LFQ.tanvo-llllll"},
        {"a record that is a link to a record elsewhere", nullptr,
         {{".x.LFQ.tanvo-set-aaaaaa", "../other/.a.LFQ.tanvo-set-eeeeee"}}},
    };

    int n = 0;
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const QString root = path(QStringLiteral("case%1").arg(++n));
        const QString data = root + QStringLiteral("/data");
        const QString other = root + QStringLiteral("/other");
        const QString work = root + QStringLiteral("/work");
        for (const QString& f : {data, other, work})
            QDir().mkpath(f);
        const QString x = WriteLfq(data, QStringLiteral("x"));
        // The user's files, some of them named like the program's own.
        for (const char* name : {"notes.txt", "precious.sce", "important.doc", "thesis.docx", "thesis.docx-journal"}) {
            Write(QDir(data).filePath(QString::fromLatin1(name)), QByteArray("the user's ") + name);
            Write(QDir(work).filePath(QString::fromLatin1(name)), QByteArray("the user's ") + name + " at work");
        }
        WriteLfq(other, QStringLiteral("a"));
        WriteLfq(other, QStringLiteral("b"));
        WriteLfq(work, QStringLiteral("w"));
        // What the records name in the other folders: records and new files of a set there.
        const QByteArray record = "tanvo-set 2\nrecord\t.a.LFQ.tanvo-set-eeeeee\nfile\t.a.LFQ.tanvo-ffffff\ta.LFQ\n";
        for (const char* name : {".a.LFQ.tanvo-set-eeeeee", ".b.LFQ.tanvo-set-eeeeee"})
            Write(QDir(other).filePath(QString::fromLatin1(name)), record);
        Write(QDir(work).filePath(QStringLiteral(".w.LFQ.tanvo-set-iiiiii")), record);
        for (const auto& [building, from] :
             {std::pair{".a.LFQ.tanvo-ffffff", "a.LFQ"}, std::pair{".b.LFQ.tanvo-gggggg", "b.LFQ"}})
            ASSERT_TRUE(QFile::copy(QDir(other).filePath(QString::fromLatin1(from)),
                                    QDir(other).filePath(QString::fromLatin1(building))));
        ASSERT_TRUE(QFile::copy(QDir(work).filePath(QStringLiteral("w.LFQ")),
                                QDir(work).filePath(QStringLiteral(".w.LFQ.tanvo-jjjjjj"))));
        if (kind.record) {
            QString text = QString::fromLatin1(kind.record);
            text.replace(QStringLiteral("DATA"), data).replace(QStringLiteral("OTHER"), other).replace(QStringLiteral("WORK"), work);
            Write(QDir(data).filePath(QStringLiteral(".x.LFQ.tanvo-set-aaaaaa")), text.toUtf8());
        }
        for (const auto& [name, to] : kind.links)
            ASSERT_TRUE(QFile::link(QString::fromLatin1(to), QDir(data).filePath(QString::fromLatin1(name))));
        if (kind.folderAs) {
            ASSERT_TRUE(QDir().mkpath(QDir(data).filePath(QString::fromLatin1(kind.folderAs))));
        }
        ASSERT_TRUE(QDir::setCurrent(work));
        auto before = Contents(root);
        before.erase(QStringLiteral("data/") + QFileInfo(x).fileName());

        // Read, changed in place and saved anew, as the windows do.
        messages->clear();
        ReadLFQ(x);
        EXPECT_FALSE(ReadError) << messages->lastText().toStdString();
        QString error;
        EXPECT_TRUE(ChangeFileInPlace(
            x, [](Database& db) { db.execute(QStringLiteral("UPDATE \"Grouped_LF\" SET \"Remarks\" = 'edited'")); },
            &error))
            << error.toStdString();
        EXPECT_TRUE(WriteFileFromTemplate(
            x, QStringLiteral("LFQ"),
            [](Database& db) {
                db.execute(QStringLiteral("INSERT INTO \"Grouped_LF\" VALUES ('Saved', 'Manila Bay', 'cm', "
                                          "'Total length (TL)', 10, 2, '')"));
            },
            &error))
            << error.toStdString();
        ASSERT_TRUE(QDir::setCurrent(workingFolder.before));

        EXPECT_EQ(Database(x, Database::Mode::ReadOnly).scalar(QStringLiteral("SELECT \"Speciesname\" FROM \"Grouped_LF\"")),
                  QVariant(QStringLiteral("Saved")));
        auto after = Contents(root);
        after.erase(QStringLiteral("data/") + QFileInfo(x).fileName());
        for (const auto& [name, bytes] : before) {
            const auto found = after.find(name);
            if (found == after.end())
                ADD_FAILURE() << name.toStdString() << " is gone";
            else if (found->second != bytes)
                ADD_FAILURE() << name.toStdString() << " was changed";
        }
        for (const auto& [name, bytes] : after)
            if (!before.count(name))
                ADD_FAILURE() << name.toStdString() << " was left behind";
    }
}

// The editors are asked about a set only on the window thread: a read on
// another thread leaves a killed set as it is, for the next read there.
TEST_F(SetRecordsTest, ASetIsFinishedOnlyByAReadOnTheWindowThread)
{
    const QString folder = path(QStringLiteral("gillnet"));
    QDir().mkpath(folder);
    KilledGillnetSave(folder, QStringLiteral("record of the set written"), 3);
    if (HasFatalFailure())
        return;
    RecordedHooks hooks;

    std::thread worker([&] { Database(QDir(folder).filePath(kGillnet[0]), Database::Mode::ReadOnly); });
    worker.join();
    EXPECT_EQ(SavedScales(folder, path("look")), kAllOld);
    EXPECT_TRUE(hooks.asked.isEmpty()) << hooks.asked.join(' ').toStdString();
    EXPECT_TRUE(hooks.told.isEmpty());

    Database(QDir(folder).filePath(kGillnet[0]), Database::Mode::ReadOnly);
    EXPECT_EQ(SavedScales(folder, path("look")), kAllNew);
    EXPECT_EQ(hooks.asked, kGillnet);
    EXPECT_EQ(hooks.told, kGillnet);
    EXPECT_EQ(HiddenFilesIn(folder), QStringList());
}

// Names may hold any byte but "/" and the null byte: the records carry them.
TEST_F(SetRecordsTest, ASetOfFilesWhoseNamesHoldTabsNewlinesOrBackslashesIsFinished)
{
    const QStringList names = {QStringLiteral("gill\\net.prb"), QStringLiteral("gill\tone%09.prb"),
                               QStringLiteral("gill\ntwo.prb\n")};
    const QString folder = path(QStringLiteral("gillnet"));
    QDir().mkpath(folder);
    // Killed once its first file was written: one new file, two old.
    KilledAfterItsFirstCommit(folder, names);
    if (HasFatalFailure())
        return;
    ASSERT_EQ(SavedScales(folder, path("look"), names), (std::vector<float>{kNew, kOld, kOld}));

    Database(QDir(folder).filePath(names[2]), Database::Mode::ReadOnly);
    EXPECT_EQ(SavedScales(folder, path("look"), names), kAllNew);
    EXPECT_EQ(HiddenFilesIn(folder), QStringList());
}

// A save of several files killed half-way is finished from records found
// by listing the folder: into a folder that may be written but not listed,
// it is refused before anything is written.
TEST_F(SetRecordsTest, ASaveOfSeveralFilesIntoAFolderThatCannotBeListedIsRefused)
{
    ASSERT_TRUE(QFile::setPermissions(dir_.path(), QFile::permissions(dir_.path()) | QFile::ExeGroup | QFile::ExeOther));
    const QString folder = path(QStringLiteral("drop-box"));
    QDir().mkpath(folder);
    ASSERT_TRUE(WritePRBFiles(GillnetFiles(folder, kOld), ComputedFrom::NoFile()));
    GiveToNobody(folder);
    for (const QString& name : kGillnet)
        GiveToNobody(QDir(folder).filePath(name));
    const auto before = Contents(folder);
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::WriteOwner | QFile::ExeOwner));

    ForkedWorker saving(
        [&](const std::function<void(char)>&) {
            ScopedScriptedResponder messages; // the replace questions answered Yes
            QString error;
            return WritePRBFiles(GillnetFiles(folder, kNew), ComputedFrom::NoFile(), &error) ? QStringLiteral("saved")
                                                                                             : error;
        },
        true);
    EXPECT_EQ(saving.next(), 'E');
    bool well = false;
    const QString said = saving.ended(&well);
    EXPECT_TRUE(well);
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::permissions(folder) | QFile::ReadOwner));
    EXPECT_TRUE(said.startsWith(QStringLiteral("The files cannot be saved together in the folder %1: it may not be "
                                               "listed")
                                    .arg(QDir::toNativeSeparators(folder))))
        << said.toStdString();
    EXPECT_TRUE(Contents(folder) == before) << "the folder was changed";
}

// A save of two or three files killed at every call of the engine that
// changes a file, in both journal modes; then another program copies a file
// of the same header and size over one target in place (keeping its inode:
// only its time and rows differ from what the save found), or renames a
// changed copy over it: each kill point takes the next target and act in
// turn, so that every target meets both acts across the save's writes. At
// the next read the other program's content survives, where it was put or
// in a copy kept beside it, and is named; the targets nobody touched end
// all new, or all old where the set had not begun. (The same kills with no
// other program: KilledSavesTest.)
TEST_F(SetRecordsTest, AKilledSetNeverWritesOverAnotherProgramsFileAtAnyKill)
{
    ScopedScriptedResponder messages;
    int n = 0, kills = 0, actedMidWrite = 0;
    for (const bool logMode : {false, true})
        for (const int size : {2, 3}) {
            const QStringList names = kGillnet.mid(0, size);
            // Every kill point until the save goes through.
            for (int tick = 1;; ++tick) {
                const int k = tick % size;
                const int act = 1 + (tick / size) % 2;
                // Every other round of acts, that file is read first on
                // another thread, which leaves the set to the window thread.
                const bool offThreadFirst = (tick / (2 * size)) % 2 == 1;
                SCOPED_TRACE(std::string(logMode ? "write-ahead-log mode, " : "rollback mode, ") +
                             std::to_string(size) + " files, killed at change " + std::to_string(tick) +
                             (act == 1 ? ", then a look-alike copied over " : ", then a changed copy renamed over ") +
                             names[k].toStdString() + (offThreadFirst ? ", read first on another thread" : ""));
                const QString folder = path(QStringLiteral("kill%1").arg(++n));
                QDir().mkpath(folder);
                ASSERT_TRUE(WritePRBFiles(GillnetFiles(folder, kOld, names), ComputedFrom::NoFile()));
                for (const QString& name : names)
                    if (logMode)
                        Alter(QDir(folder).filePath(name), {QStringLiteral("PRAGMA journal_mode = WAL")});
                const ChildEnd end = RunDyingAtTick(tick, [&](const std::function<void()>& die) {
                    TickAtEveryEngineFileChange(die);
                    WritePRBFiles(GillnetFiles(folder, kNew, names), ComputedFrom::NoFile());
                });
                if (end == ChildEnd::Finished)
                    break;
                ASSERT_EQ(end, ChildEnd::DiedAtTick);
                ++kills;
                const QString acted = QDir(folder).filePath(names[k]);
                const bool midWrite = QFileInfo(acted + QStringLiteral("-journal")).size() > 0 ||
                                      QFileInfo(acted + QStringLiteral("-wal")).size() > 0;
                const QString scratch = path(QStringLiteral("other%1").arg(n));
                if (act == 1) {
                    const QByteArray like = LookAlike(acted, scratch, logMode);
                    if (like.left(100) != FileBytes(acted).left(100) || like.size() != FileBytes(acted).size())
                        continue; // the target no longer looks like what the save found
                    RemoveLog(acted);
                    Write(acted, like);
                } else {
                    kOtherProgramsActs[2].act(acted, scratch, logMode);
                }
                if (HasFatalFailure())
                    return;
                actedMidWrite += midWrite;
                const QByteArray left = FileBytes(acted);
                messages->clear();
                QString refused;
                if (offThreadFirst) {
                    std::thread([&] {
                        try {
                            Database(acted, Database::Mode::ReadOnly);
                        } catch (const DatabaseError& e) {
                            refused = e.message();
                        }
                    }).join();
                    QCoreApplication::processEvents(); // what it tells, on the window thread
                }
                for (const QString& name : names) {
                    try {
                        Database(QDir(folder).filePath(name), Database::Mode::ReadOnly);
                    } catch (const DatabaseError& e) {
                        refused = e.message();
                    }
                }
                // The set's own journal beside a file that another program
                // renamed over the target, which it cannot belong to: the
                // read is refused, naming it, and that program's file is
                // left as it was.
                if (!refused.isEmpty()) {
                    EXPECT_EQ(act, 2) << refused.toStdString();
                    EXPECT_EQ(FileBytes(acted), left);
                    EXPECT_TRUE(refused.contains(QDir::toNativeSeparators(acted) + QStringLiteral("-journal")))
                        << refused.toStdString();
                    continue;
                }
                const std::vector<float> scales = SavedScales(folder, path("look"), names);
                const QString said = messages->messages().empty() ? QString() : messages->lastText();
                EXPECT_LE(messages->messages().size(), 1u) << said.toStdString();
                // The targets nobody touched end all new, or all old
                // where the set had not begun.
                bool othersNew = true, othersOld = true;
                for (int other = 0; other < size; ++other)
                    if (other != k) {
                        othersNew = othersNew && scales[std::size_t(other)] == kNew;
                        othersOld = othersOld && scales[std::size_t(other)] == kOld;
                    }
                EXPECT_TRUE(othersNew || othersOld) << said.toStdString();
                // The other program's content: where it was put, or kept and named.
                const QStringList kept =
                    QDir(folder).entryList({QStringLiteral("*.before-recovery*")}, QDir::Files | QDir::Hidden);
                if (FileBytes(acted) == left) {
                    EXPECT_EQ(kept, QStringList()) << said.toStdString();
                    if (othersNew) {
                        EXPECT_TRUE(said.contains(QDir::toNativeSeparators(acted) +
                                                  QStringLiteral(", which another program wrote")))
                            << said.toStdString();
                    } else {
                        EXPECT_TRUE(said.isEmpty()) << said.toStdString();
                    }
                } else {
                    ASSERT_EQ(kept.size(), 1) << "the other program's file was written over: " << said.toStdString();
                    const QString keptAs = QDir(folder).filePath(kept.front());
                    EXPECT_EQ(FileBytes(keptAs), left);
                    EXPECT_TRUE(said.contains(QDir::toNativeSeparators(keptAs))) << said.toStdString();
                    EXPECT_EQ(scales[std::size_t(k)], kNew);
                    EXPECT_TRUE(othersNew);
                }
                ASSERT_LT(tick, 400) << "the save never went through";
            }
        }
    EXPECT_GT(kills, 0);
    EXPECT_GT(actedMidWrite, 0);
}

// A save of three files killed once the first holds its new content,
// before the second is written; then the record beside the first goes, or a
// pipe or a link is put at its name. The records left say that the set began
// to write its files: the next read finishes it (all three new), and a name
// of a record that holds something else is left as it is and told.
TEST_F(SetRecordsTest, ASetWhoseRecordWentOrWasReplacedAfterAFileWasWrittenIsFinished)
{
    ScopedScriptedResponder messages;
    struct Row {
        const char* name;
        std::function<void(const QString& record)> act;
        bool told;
    } rows[] = {
        {"removed", [](const QString& record) { ASSERT_TRUE(QFile::remove(record)); }, false},
        {"a pipe put in its place",
         [](const QString& record) {
             ASSERT_TRUE(QFile::remove(record));
             ASSERT_EQ(::mkfifo(QFile::encodeName(record).constData(), 0644), 0);
         },
         true},
        {"a link put in its place",
         [](const QString& record) {
             ASSERT_TRUE(QFile::remove(record));
             ASSERT_TRUE(QFile::link(QStringLiteral("elsewhere"), record));
         },
         true},
    };
    int n = 0;
    for (const bool logMode : {false, true})
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(logMode ? "write-ahead-log mode, " : "rollback mode, ") + "its record " + row.name);
            const QString folder = path(QStringLiteral("gone%1").arg(++n));
            QDir().mkpath(folder);
            ASSERT_TRUE(WritePRBFiles(GillnetFiles(folder, kOld), ComputedFrom::NoFile()));
            for (const QString& name : kGillnet)
                if (logMode)
                    Alter(QDir(folder).filePath(name), {QStringLiteral("PRAGMA journal_mode = WAL")});
            // Killed once the first target is replaced, before the second is.
            const ChildEnd end = RunDyingAtTick(1, [&](const std::function<void()>& die) {
                ObserveWriteSteps([&](const QString& step) {
                    if (step == QStringLiteral("target replaced"))
                        die();
                });
                WritePRBFiles(GillnetFiles(folder, kNew), ComputedFrom::NoFile());
            });
            ASSERT_EQ(end, ChildEnd::DiedAtTick);
            const QStringList records = QDir(folder).entryList({QStringLiteral(".gill.prb.tanvo-set-*")},
                                                               QDir::Files | QDir::Hidden | QDir::System);
            ASSERT_EQ(records.size(), 1);
            const QString record = QDir(folder).filePath(records.front());
            row.act(record);
            if (HasFatalFailure())
                return;
            messages->clear();
            Database(QDir(folder).filePath(kGillnet[2]), Database::Mode::ReadOnly);
            EXPECT_EQ(SavedScales(folder, path("look")), kAllNew);
            EXPECT_EQ(messages->messages().size(), row.told ? 1u : 0u) << messages->lastText().toStdString();
            if (row.told) {
                EXPECT_TRUE(messages->lastText().contains(QDir::toNativeSeparators(record) +
                                                          QStringLiteral(" lies where a record of that save was")))
                    << messages->lastText().toStdString();
                EXPECT_TRUE(QFileInfo(record).isSymLink() || QFileInfo(record).exists()) << "it was removed";
            }
            QStringList left = HiddenFilesIn(folder);
            left.removeAll(records.front());
            EXPECT_EQ(left, QStringList());
        }
}

// A save of the three files in write-ahead-log mode killed once the second
// file's commit is in its log, before the log was checked into it; then
// another program renames a changed copy of it over it, leaving the log
// beside it. The log is the save's own write into the file that was there:
// the read keeps that program's file aside and names it, the log goes into
// the file at the name, and the set ends all new. So too where that file is
// first read on another thread, which leaves the set for the window thread:
// the log is still never written into that program's file as it lies.
TEST_F(SetRecordsTest, ASetsLogLeftBesideAFileAnotherProgramRenamedOverIsNamedAsTheSets)
{
    for (const bool offThread : {false, true}) {
        SCOPED_TRACE(offThread ? "first read on another thread" : "read on the window thread");
        ScopedScriptedResponder messages;
        const QString folder = path(offThread ? QStringLiteral("gillnet-worker") : QStringLiteral("gillnet"));
        QDir().mkpath(folder);
        ASSERT_TRUE(WritePRBFiles(GillnetFiles(folder, kOld), ComputedFrom::NoFile()));
        for (const QString& name : kGillnet)
            Alter(QDir(folder).filePath(name), {QStringLiteral("PRAGMA journal_mode = WAL")});
        const QString second = QDir(folder).filePath(kGillnet[1]);
        const ChildEnd end = RunDyingAtTick(1, [&](const std::function<void()>& die) {
            TickAtEveryEngineFileChange(die, second); // its log's check-in
            WritePRBFiles(GillnetFiles(folder, kNew), ComputedFrom::NoFile());
        });
        ASSERT_EQ(end, ChildEnd::DiedAtTick);
        ASSERT_GT(QFileInfo(second + QStringLiteral("-wal")).size(), 0);

        const QString copy = path(QStringLiteral("changed.prb"));
        ASSERT_TRUE(QFile::copy(second, copy));
        Alter(copy, {QStringLiteral("UPDATE \"PRB_Measures\" SET \"Probability\" = 0.5")});
        const QByteArray others = FileBytes(copy);
        ASSERT_EQ(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(second).constData()), 0);
        if (offThread) {
            std::thread([&] { Database(second, Database::Mode::ReadOnly); }).join();
            QCoreApplication::processEvents(); // told on the window thread
        }

        Database(QDir(folder).filePath(kGillnet[2]), Database::Mode::ReadOnly);
        EXPECT_EQ(SavedScales(folder, path("look")), kAllNew);
        const QStringList kept =
            QDir(folder).entryList({QStringLiteral("*.before-recovery*")}, QDir::Files | QDir::Hidden);
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(FileBytes(QDir(folder).filePath(kept.front())), others);
        // One account, by the read that found the log.
        ASSERT_EQ(messages->messages().size(), 1u);
        const QString keptAs = QDir::toNativeSeparators(QDir(folder).filePath(kept.front()));
        EXPECT_TRUE(messages->lastText().contains(
            offThread ? QStringLiteral("another program has put another file under that name since. That content was "
                                       "written into %1, as the save would have; the file as that program left it is "
                                       "kept as %2.")
                            .arg(QDir::toNativeSeparators(second), keptAs)
                      : QStringLiteral("The file that another program put in the place of %1 after the save was "
                                       "interrupted is kept as %2.")
                            .arg(QDir::toNativeSeparators(second), keptAs)))
            << messages->lastText().toStdString();
        EXPECT_EQ(HiddenFilesIn(folder), QStringList());
    }
}
