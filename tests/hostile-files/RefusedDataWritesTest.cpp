// A disk that refuses a save's writes from one of them on, in the middle of
// the save: a small file system that fills up (no room left for any file:
// filled at each change of a file by the engine in turn, the data files,
// their journals, logs and the logs' index), or a disk that starts failing
// (an input/output error of every write and sync of the data file, its
// journal and log still written: at each of the data file's writes in turn).
// In the write-ahead-log mode the data file is written only by the
// checkpoints that copy the log into it, after the commit; in the rollback
// mode by the commit itself, once its journal is synced. For an editor's
// Save As over a file, a copy over a file, a change in place and three files
// saved as one: no save is told done over a file the engine cannot read, a
// save of one file is told done exactly when the file holds its new
// content, and every file reads its old content or its new one, whole (the
// engine's integrity check), once the disk works again, whatever a read made
// while it still refused. While it still refuses, a file a save called saved
// reads its new content (through the log the disk keeps from it), a file
// whose log the disk keeps is refused to a connection that may write in the
// disk's words, and a read tells one cause once, calling old only a file
// that holds its old content. Both disks need root rights (skipped, with the
// reason, without them).
#include "FileContents.h"
#include "HostileFilesFixture.h"
#include "KilledSave.h"

#include "core/MessageService.h"
#include "core/ReplaceConsent.h"
#include "datafiles/DataReaders.h"
#include "datafiles/SharedData.h"
#include "editors/lf/frmLFQ.h"
#include "storage/Database.h"
#include "storage/EngineFailures.h"
#include "storage/TemplateFileSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using RefusedDataWritesTest = TempDirTest;

// What a save was told: done or not, and the messages' words.
struct Told {
    bool done = false;
    QString said;
};

// The messages shown (the replace questions left out), and the error given.
QStringList Said(ScopedScriptedResponder& messages, const QString& error = {})
{
    QStringList said;
    for (const MessageRecord& m : messages->messages())
        if (m.icon != MsgIcon::Question)
            said << m.title + QStringLiteral(": ") + m.text;
    if (!error.isEmpty())
        said << error;
    return said;
}

// The new content: a grouped file of 3 samples by this many classes, many
// times the old one's pages (the files grow: a full disk refuses what it
// must find room for).
constexpr int kNewClasses = 600;

const QStringList kOne = {QStringLiteral("catch.LFQ")};
const QStringList kThree = {QStringLiteral("a.LFQ"), QStringLiteral("b.LFQ"), QStringLiteral("c.LFQ")};

// A kind of save over the targets, existing files of folder, with the new
// content (source: the grouped file of that content, for the editor's Save As
// and the copy).
struct Kind {
    const char* name;
    QStringList targets;
    std::function<Told(const QString& folder, const QString& source)> save;
};

const Kind kKinds[] = {
    {"an editor's Save As over a file", kOne,
     [](const QString& folder, const QString& source) {
         ScopedScriptedResponder messages; // the replace question answered Yes
         frmLFQ editor;
         editor.SetCaption(source);
         editor.show();
         if (!editor.OpenFile())
             return Told{false, QStringLiteral("<not opened> ") + messages->lastText()};
         messages->clear();
         const bool done = editor.SaveFileAs(folder + QStringLiteral("/catch.LFQ"));
         return Told{done, Said(messages).join(QLatin1Char('\n'))};
     }},
    {"a copy over a file", kOne,
     [](const QString& folder, const QString& source) {
         ScopedScriptedResponder messages;
         QString error;
         const bool done = CopyFileReplacing(source, folder + QStringLiteral("/catch.LFQ"), &error);
         return Told{done, Said(messages, error).join(QLatin1Char('\n'))};
     }},
    {"a change in place", kOne,
     [](const QString& folder, const QString&) {
         ScopedScriptedResponder messages;
         QString error;
         const bool done = ChangeFileInPlace(
             folder + QStringLiteral("/catch.LFQ"),
             [](Database& db) {
                 for (const QString& sql : LargeLfqStatements(kNewClasses))
                     db.execute(sql);
             },
             &error);
         return Told{done, Said(messages, error).join(QLatin1Char('\n'))};
     }},
    {"three files saved as one", kThree,
     [](const QString& folder, const QString&) {
         ScopedScriptedResponder messages;
         std::vector<TemplateFilePart> parts;
         for (const QString& name : kThree)
             parts.emplace_back(folder + "/" + name, QStringLiteral("LFQ"), LargeGroupedWriter(kNewClasses));
         QString error;
         const bool done = SaveFilesFromTemplate(parts, WhenOneIsKept::WriteNone, &error);
         return Told{done, Said(messages, error).join(QLatin1Char('\n'))};
     }},
};

// The disk under the saves: where the files lie as the program sees them,
// where the test makes the old ones, and how it refuses from the chosen
// write on (and works again).
struct Disk {
    const char* name;
    QString seen;  // the folder the saves write in
    QString under; // the same folder, as the test makes its files
    std::function<void()> refuse;
    std::function<void()> work;
    bool everyChange; // refuses from a change of any file by the engine on, else from a data file's write
};

// The files of targets that the words name as in list, the words that end it
// with ending (" still hold", " was saved"...), after the sentence that
// begins with head (empty: the last sentence before it).
QStringList NamedIn(const QString& words, const QString& head, const QStringList& endings, const QStringList& targets)
{
    qsizetype end = -1;
    for (const QString& ending : endings)
        if (end < 0)
            end = words.indexOf(ending);
    if (end < 0)
        return {};
    const qsizetype from = head.isEmpty() ? words.lastIndexOf(QStringLiteral(". "), end) + 2 : words.indexOf(head);
    if (from < 0 || from > end)
        return {};
    const QString names = words.mid(from, end - from);
    QStringList named;
    for (const QString& target : targets)
        if (names.contains(QDir::toNativeSeparators(target)))
            named << target;
    return named;
}

// What the engine makes of the file with what lies beside it (its hot
// journal undone, the commits of its log read), on copies in scratch: the
// file itself, on a disk that may refuse to have it settled, is left alone.
QString EngineContentOfCopy(const QString& file, const QString& scratch)
{
    QDir(scratch).removeRecursively();
    QDir().mkpath(scratch);
    const QString copy = QDir(scratch).filePath(QFileInfo(file).fileName());
    for (const QString& beside : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal")})
        if (QFileInfo::exists(file + beside) && !QFile::copy(file + beside, copy + beside))
            return {};
    return EngineContentInPlace(copy);
}

// A read of each target as a window reads it (which finishes a set), while
// the disk still refuses what the save was refused, then a connection that
// may write. The read may be refused for what the disk refuses, never for
// another program's work, in one message at most (one cause, told once); a
// save told done (and every file a save of several called saved) reads its
// new content without a word, through the log the disk keeps from the file
// in the write-ahead-log mode; a set not finished calls old only files that
// hold their old content. A connection that may write a file whose log the
// disk keeps from it is refused, in the disk's words. It damages nothing.
void ReadWhileRefusing(const QStringList& targets, const Told& told, const QString& oldContent,
                       const std::vector<QString>& newContent, const QString& scratch)
{
    const QStringList calledSaved =
        told.done ? targets
                  : NamedIn(told.said, QStringLiteral("The files were saved in part: "),
                            {QStringLiteral(" was saved"), QStringLiteral(" were saved")}, targets);
    for (int t = 0; t < targets.size(); ++t) {
        ScopedScriptedResponder messages;
        ReadLFQ(targets[t]);
        const QStringList said = Said(messages);
        const QString words = said.join(QLatin1Char('\n'));
        EXPECT_FALSE(words.contains(QStringLiteral("another program"))) << words.toStdString();
        EXPECT_LE(said.size(), 1) << "one cause told more than once: " << words.toStdString();
        if (calledSaved.contains(targets[t])) {
            EXPECT_FALSE(ReadError) << targets[t].toStdString() << " told saved: " << told.said.toStdString()
                                    << "; the read said: " << words.toStdString();
            EXPECT_EQ(ActiveDataHeader.NumClasses, kNewClasses) << targets[t].toStdString() << " read";
            EXPECT_EQ(EngineContentOfCopy(targets[t], scratch), newContent[std::size_t(t)])
                << targets[t].toStdString() << " told saved: " << told.said.toStdString();
        }
        for (const QString& old :
             NamedIn(words, {}, {QStringLiteral(" still holds what"), QStringLiteral(" still hold what")}, targets))
            EXPECT_EQ(EngineContentOfCopy(old, scratch), oldContent)
                << old.toStdString() << " called old, and it holds its new content: " << words.toStdString();
    }
    for (const QString& target : targets) {
        if (QFileInfo(target + QStringLiteral("-wal")).size() == 0)
            continue;
        ScopedScriptedResponder messages;
        try {
            const Database db(target, Database::Mode::ReadWrite);
            // The engine found room to write the log into the file.
            EXPECT_EQ(QFileInfo(target + QStringLiteral("-wal")).size(), 0) << target.toStdString();
        } catch (const DatabaseError& e) {
            const bool full = e.message().contains(DiskFullCause(target));
            const bool failing = e.message().contains(QString::fromLocal8Bit(std::strerror(EIO)));
            EXPECT_TRUE(full || failing) << e.message().toStdString();
        }
    }
}

} // namespace

TEST_F(RefusedDataWritesTest, NoSaveIsToldDoneOverAFileItLeftUnreadableWhereTheDiskRefusesAnyOfItsWrites)
{
    if (const QString why = PassThroughMount::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    // A full disk: a small file system of its own, filled at the write.
    const QString small = path(QStringLiteral("small"));
    ASSERT_TRUE(QDir().mkpath(small));
    ScopedTmpfs tmpfs(small, QStringLiteral("size=24m"));
    ASSERT_TRUE(tmpfs.mounted()) << "a tmpfs could not be mounted";
    const QString filler = small + QStringLiteral("/filler");
    // A failing disk: the pass-through file system, failing the data files'
    // writes while the switch is there.
    const QString under = path(QStringLiteral("under")), mounted = path(QStringLiteral("mounted"));
    const QString failSwitch = path(QStringLiteral("failing-now"));
    ASSERT_TRUE(QDir().mkpath(under) && QDir().mkpath(mounted));
    const QStringList dataFiles = kOne + kThree;
    PassThroughMount failing(under, mounted, FailingWrites{false, dataFiles, EIO, {}, false, 0, failSwitch});
    ASSERT_TRUE(failing.mounted()) << "the system did not allow the file system in user space to be mounted";
    const Disk disks[] = {
        {"a full disk", small, small, [&] { FillDisk(filler); }, [&] { QFile::remove(filler); }, true},
        {"a failing disk", mounted, under, [&] { ASSERT_TRUE(WriteFileBytes(failSwitch, "on")); },
         [&] { QFile::remove(failSwitch); }, false},
    };

    const QString sources = path(QStringLiteral("sources"));
    ASSERT_TRUE(QDir().mkpath(sources));
    const QString source = WriteLfq(sources, QStringLiteral("large"), LargeLfqStatements(kNewClasses));
    const QString oldContent = EngineContentInPlace(WriteLfq(sources, QStringLiteral("small")));
    ASSERT_FALSE(oldContent.isEmpty());
    // A point beyond any save's changes ends a loop that never ends.
    constexpr int kMostWrites = 600;
    int round = 0;
    for (const Kind& kind : kKinds)
        for (const bool logMode : {false, true}) {
            // What the save writes where nothing refuses it.
            const QString reference = path(QStringLiteral("reference%1").arg(++round));
            ASSERT_TRUE(QDir().mkpath(reference));
            for (const QString& name : kind.targets) {
                const QString file = WriteLfq(reference, QFileInfo(name).completeBaseName());
                if (logMode)
                    UseLog(file);
                RecordReplaceConsent(file);
            }
            ASSERT_TRUE(kind.save(reference, source).done);
            std::vector<QString> newContent;
            for (const QString& name : kind.targets) {
                newContent.push_back(EngineContentInPlace(reference + "/" + name));
                ASSERT_NE(newContent.back(), oldContent);
                ASSERT_FALSE(newContent.back().isEmpty());
            }
            for (const Disk& disk : disks) {
                int refusedAt = 0;
                for (int write = 1; write <= kMostWrites; ++write) {
                    SCOPED_TRACE(std::string(kind.name) + (logMode ? ", write-ahead-log mode, " : ", rollback mode, ") +
                                 disk.name + (disk.everyChange ? " from the engine's file change "
                                                               : " from the data files' write ") +
                                 std::to_string(write));
                    const QString caseName = QStringLiteral("case%1-%2").arg(round).arg(write);
                    const QString folder = disk.seen + "/" + caseName;
                    ASSERT_TRUE(QDir().mkpath(disk.under + "/" + caseName));
                    QStringList targets;
                    for (const QString& name : kind.targets) {
                        const QString file = WriteLfq(disk.under + "/" + caseName, QFileInfo(name).completeBaseName());
                        if (logMode)
                            UseLog(file);
                        targets << folder + "/" + name;
                        RecordReplaceConsent(targets.back());
                    }
                    int writes = 0;
                    TickAtEveryEngineFileChange(
                        [&] {
                            if (++writes == write)
                                disk.refuse();
                        },
                        disk.everyChange ? QStringList() : targets);
                    const Told told = kind.save(folder, source);
                    TickAtEveryEngineFileChange({});
                    const bool refused = writes >= write;
                    ReadWhileRefusing(targets, told, oldContent, newContent, path(QStringLiteral("look")));
                    disk.work();

                    // The next read, on a working disk, of each file as a
                    // window reads it (which finishes a set), then by the engine.
                    bool allNew = true;
                    for (int t = 0; t < targets.size(); ++t) {
                        ScopedScriptedResponder messages;
        ReadLFQ(targets[t]);
                        const QString content = EngineContentInPlace(targets[t]);
                        EXPECT_TRUE(content == oldContent || content == newContent[std::size_t(t)])
                            << targets[t].toStdString() << " holds neither its old content nor its new one"
                            << (content.isEmpty() ? " (the engine cannot read it)" : "") << "; the save said "
                            << (told.done ? "done" : "not done") << ": " << told.said.toStdString()
                            << "; the read said: " << Said(messages).join(QLatin1Char('\n')).toStdString();
                        allNew = allNew && content == newContent[std::size_t(t)];
                    }
                    if (told.done) {
                        EXPECT_TRUE(allNew) << "told done: " << told.said.toStdString();
                    } else if (targets.size() == 1) {
                        EXPECT_FALSE(allNew) << "told not done, and saved: " << told.said.toStdString();
                    }
                    QDir(disk.under + "/" + caseName).removeRecursively();
                    if (HasFatalFailure())
                        return;
                    if (!refused) {
                        EXPECT_TRUE(told.done) << told.said.toStdString();
                        break;
                    }
                    ++refusedAt;
                }
                // The save changed its files at least once, and was refused
                // at each of those changes in turn.
                EXPECT_GT(refusedAt, 0) << kind.name << (logMode ? ", write-ahead-log mode, " : ", rollback mode, ")
                                        << disk.name;
                std::printf("%s, %s, %s: refused at each of %d points\n", kind.name,
                            logMode ? "write-ahead-log mode" : "rollback mode", disk.name, refusedAt);
            }
        }
}

