// A file system that cannot sync a folder: every sync of a folder fails,
// with EINVAL (as the network and user-space file systems that cannot sync
// one answer) or with EIO (a failing disk), while its names are kept. A
// folder is synced after the commit that a journal's removal makes, or after
// the rename that gives a file its name: the save is on the disk by then,
// and is told done. Every kind of save, in both journal modes, is told done
// and holds its new content; a write killed before its commit, its journal
// hot beside the file, is undone there at the next read. The disk is the
// pass-through file system in user space, which needs root rights (skipped,
// with the reason, without them).
#include "FileContents.h"
#include "HostileFilesFixture.h"
#include "KilledSave.h"

#include "core/MessageService.h"
#include "core/ReplaceConsent.h"
#include "datafiles/DataReaders.h"
#include "datafiles/SharedData.h"
#include "editors/lf/frmLFQ.h"
#include "storage/Database.h"
#include "storage/TemplateFileSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTextEdit>

#include <cerrno>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using UnsyncedFoldersTest = TempDirTest;

const char* ErrorName(int err) { return err == EINVAL ? "EINVAL" : "EIO"; }

QString Remarks(const QString& file)
{
    if (!QFileInfo::exists(file))
        return QStringLiteral("<absent>");
    Database db(file, Database::Mode::ReadOnly);
    return db.scalar(QStringLiteral("SELECT \"Remarks\" FROM \"Grouped_LF\"")).toString();
}

// The grouped editor's Save of the file at path, its remarks typed anew, or
// its Save As to asName.
bool EditorSave(const QString& path, const QString& remarks, const QString& asName = {})
{
    frmLFQ editor;
    editor.SetCaption(path);
    editor.show();
    if (!editor.OpenFile())
        return false;
    editor.rtxtLFQ->clear();
    QTest::keyClicks(editor.rtxtLFQ, remarks);
    // The user agreed to replace the file as the editor's own action: where
    // the program follows which window acts, the typing made it the editor.
    RecordReplaceConsent(asName.isEmpty() ? path : asName);
    return asName.isEmpty() ? editor.SaveFile() : editor.SaveFileAs(asName);
}

const QStringList kThree = {QStringLiteral("a.LFQ"), QStringLiteral("b.LFQ"), QStringLiteral("c.LFQ")};

// The three files of folder saved as one, with new remarks.
bool SaveThreeTogether(const QString& folder, QString* error)
{
    std::vector<TemplateFilePart> parts;
    for (const QString& name : kThree)
        parts.emplace_back(folder + "/" + name, QStringLiteral("LFQ"), GroupedWriter(QStringLiteral("new")));
    return SaveFilesFromTemplate(parts, WhenOneIsKept::WriteNone, error);
}

// A write of another program's, or of this program's own change in place,
// killed before its commit: the file, partly written or not yet, and its
// journal hot beside it.
const char* const kEveryFrequency = "UPDATE \"GLF_Measures\" SET \"Frequency\" = \"Frequency\" + 1;";

void KillOwnChangeInPlace(const QString& file)
{
    // Ended at its second write into the file itself: the journal is
    // complete and synced before the first, and the first has changed the file.
    const ChildEnd end = RunDyingAtTick(2, [&](const std::function<void()>& tick) {
        TickAtEveryEngineFileChange(tick, file);
        ChangeFileInPlace(file, [](Database& db) { db.execute(QString::fromLatin1(kEveryFrequency)); });
    });
    ASSERT_EQ(end, ChildEnd::DiedAtTick);
    ASSERT_GT(QFileInfo(file + "-journal").size(), 0);
}

} // namespace

// Each kind of save onto the disk, in both journal modes: the existing
// targets made before the disk is mounted, the save through it, what it
// wrote read on the folder beneath.
TEST_F(UnsyncedFoldersTest, EverySaveIsToldDoneAndHoldsItsNewContent)
{
    if (const QString why = PassThroughMount::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("sources"))));
    const QString source = WriteLfq(path(QStringLiteral("sources")), QStringLiteral("source"),
                                    {QStringLiteral("UPDATE \"Grouped_LF\" SET \"Remarks\" = 'new'")});
    const struct Kind {
        const char* name;
        QStringList existing; // the targets there before the save
        QStringList targets;
        // The save of the folder's targets; false, with the reason, if refused.
        std::function<bool(const QString& folder, QString* error)> save;
    } kinds[] = {
        {"an editor's Save over the file", {QStringLiteral("catch.LFQ")}, {QStringLiteral("catch.LFQ")},
         [](const QString& folder, QString*) { return EditorSave(folder + "/catch.LFQ", QStringLiteral("new")); }},
        {"an editor's Save As to a new name", {QStringLiteral("catch.LFQ")}, {QStringLiteral("renamed.LFQ")},
         [](const QString& folder, QString*) {
             return EditorSave(folder + "/catch.LFQ", QStringLiteral("new"), folder + "/renamed.LFQ");
         }},
        {"a change in place", {QStringLiteral("catch.LFQ")}, {QStringLiteral("catch.LFQ")},
         [](const QString& folder, QString* error) {
             return ChangeFileInPlace(
                 folder + "/catch.LFQ",
                 [](Database& db) { db.execute(QStringLiteral("UPDATE \"Grouped_LF\" SET \"Remarks\" = 'new'")); },
                 error);
         }},
        {"a copy over the file", {QStringLiteral("catch.LFQ")}, {QStringLiteral("catch.LFQ")},
         [&](const QString& folder, QString* error) { return CopyFileReplacing(source, folder + "/catch.LFQ", error); }},
        {"three files saved as one over existing files", kThree, kThree, SaveThreeTogether},
        {"three files saved as one to new names", {}, kThree, SaveThreeTogether},
    };
    // Each kind in both journal modes of the files it saves over.
    std::vector<std::pair<const Kind*, bool>> cases;
    for (const Kind& kind : kinds)
        for (const bool logMode : {false, true})
            if (!logMode || !kind.existing.isEmpty())
                cases.emplace_back(&kind, logMode);
    for (const int err : {EINVAL, EIO}) {
        const QString under = path(QStringLiteral("disk-%1").arg(ErrorName(err)));
        const QString mounted = path(QStringLiteral("mounted-%1").arg(ErrorName(err)));
        ASSERT_TRUE(QDir().mkpath(mounted));
        for (std::size_t n = 0; n < cases.size(); ++n) {
            const QString folder = under + QStringLiteral("/case%1").arg(n);
            ASSERT_TRUE(QDir().mkpath(folder));
            for (const QString& name : cases[n].first->existing) {
                const QString file = WriteLfq(folder, QFileInfo(name).completeBaseName());
                if (cases[n].second)
                    UseLog(file);
            }
        }
        PassThroughMount mount(under, mounted, FailingWrites{false, {}, EIO, {}, false, err});
        if (!mount.mounted())
            GTEST_SKIP() << "the system did not allow the file system in user space to be mounted";
        for (std::size_t n = 0; n < cases.size(); ++n) {
            const auto& [kind, logMode] = cases[n];
            SCOPED_TRACE(std::string(kind->name) + (logMode ? ", write-ahead-log mode, " : ", rollback mode, ") +
                         ErrorName(err));
            const QString caseName = QStringLiteral("case%1").arg(n);
            const QString folder = mounted + "/" + caseName;
            for (const QString& name : kind->targets)
                RecordReplaceConsent(folder + "/" + name);
            ScopedScriptedResponder messages;
            QString error;
            EXPECT_TRUE(kind->save(folder, &error)) << error.toStdString();
            EXPECT_EQ(messages->lastText().toStdString(), "");
            EXPECT_EQ(messages->messages().size(), 0u);
            const QString onDisk = under + "/" + caseName;
            for (const QString& name : kind->targets) {
                EXPECT_EQ(Remarks(onDisk + "/" + name), QStringLiteral("new")) << name.toStdString();
                EXPECT_FALSE(QFileInfo::exists(onDisk + "/" + name + "-journal")) << name.toStdString();
            }
            EXPECT_EQ(HiddenFilesIn(onDisk), QStringList());
        }
    }
}

// A write killed before its commit, its journal hot beside the file: the
// next read through the disk undoes it (the undo's own removal of the
// journal syncs the folder) and reads the file's last complete content.
TEST_F(UnsyncedFoldersTest, AJournalLeftByAKilledWriteIsUndoneAtTheNextRead)
{
    if (const QString why = PassThroughMount::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const struct Kill {
        const char* name;
        std::function<void(const QString& file)> leave;
    } kills[] = {
        {"another program's write", [](const QString& file) { KillMidWrite(file, kEveryFrequency); }},
        {"the program's own change in place", KillOwnChangeInPlace},
    };
    for (const int err : {EINVAL, EIO}) {
        const QString under = path(QStringLiteral("disk-%1").arg(ErrorName(err)));
        const QString mounted = path(QStringLiteral("mounted-%1").arg(ErrorName(err)));
        ASSERT_TRUE(QDir().mkpath(mounted));
        std::vector<QString> complete;
        int n = 0;
        for (const Kill& kill : kills) {
            const QString folder = under + QStringLiteral("/case%1").arg(++n);
            ASSERT_TRUE(QDir().mkpath(folder));
            const QString file = WriteLargeLfq(folder, QStringLiteral("catch"));
            complete.push_back(EngineContentInPlace(file));
            kill.leave(file);
            if (HasFatalFailure())
                return;
        }
        PassThroughMount mount(under, mounted, FailingWrites{false, {}, EIO, {}, false, err});
        if (!mount.mounted())
            GTEST_SKIP() << "the system did not allow the file system in user space to be mounted";
        n = 0;
        for (const Kill& kill : kills) {
            const QString caseName = QStringLiteral("case%1").arg(++n);
            SCOPED_TRACE(std::string(kill.name) + ", " + ErrorName(err));
            ScopedScriptedResponder messages;
            ReadLFQ(mounted + "/" + caseName + "/catch.LFQ");
            EXPECT_FALSE(ReadError) << messages->lastText().toStdString();
            for (const MessageRecord& m : messages->messages())
                EXPECT_NE(m.icon, MsgIcon::Critical) << m.text.toStdString();
            const QString file = under + "/" + caseName + "/catch.LFQ";
            EXPECT_FALSE(QFileInfo::exists(file + "-journal"));
            EXPECT_EQ(EngineContentInPlace(file), complete[std::size_t(n - 1)]);
        }
    }
}
