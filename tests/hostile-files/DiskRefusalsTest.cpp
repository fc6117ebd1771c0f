// A disk that refuses writes (an input/output error, no room left, a
// read-only disk), whichever file it refuses them for: the data file itself,
// its journal, its log, the program's new file built beside it, or every
// file of the folder. A change in place, an editor's Save and Save As, a copy
// over the file and a deletion are refused, each in the same words: "The
// file F cannot be <done>: the disk that holds the folder D could not be
// written (Input/output error).", "... is full.", "... is read-only."; the
// file stays byte for byte as it was. A disk that can no longer read the
// file is told in the same words: "The file F cannot be read: the disk that
// holds the folder D could not be read (Input/output error)." The disk is the
// pass-through file system in user space, failing the writes of the files
// chosen; it needs root rights (the case is skipped, with the reason,
// without them).
#include "EditorTestSupport.h"
#include "FileContents.h"
#include "HostileFilesFixture.h"

#include "core/MessageService.h"
#include "datafiles/DataReaders.h"
#include "datafiles/SharedData.h"
#include "editors/lf/frmLFQ.h"
#include "storage/Database.h"
#include "storage/TemplateFileSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <memory>
#include <string>

namespace {

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

// What the user is told of the file at target that the disk holding the
// folder refused with err.
QString DiskCause(int err, const QString& folder)
{
    switch (err) {
    case ENOSPC: return QStringLiteral("the disk that holds the folder %1 is full").arg(Native(folder));
    case EROFS:
        return QStringLiteral("the disk that holds the folder %1 is read-only").arg(Native(folder));
    default:
        return QStringLiteral("the disk that holds the folder %1 could not be written (Input/output error)")
            .arg(Native(folder));
    }
}

const char* ErrorName(int err) { return err == ENOSPC ? "full" : err == EROFS ? "read-only" : "input/output error"; }

// What each action is told, of the grouped file named name in the mounted
// folder (a copy's source lies outside it); target: the file it names.
enum class Action { Change, EditorSave, EditorSaveAs, Copy, Delete };

QString Refusal(Action action, const QString& folder, const QString& name, const QString& source, QString* target)
{
    const QString file = QDir(folder).filePath(name);
    *target = file;
    QString error;
    switch (action) {
    case Action::Change:
        EXPECT_FALSE(ChangeFileInPlace(
            file,
            [](Database& db) {
                db.execute(QStringLiteral("UPDATE \"GLF_Measures\" SET \"Frequency\" = -\"Frequency\""));
            },
            &error));
        return error;
    case Action::Copy: EXPECT_FALSE(CopyFileReplacing(source, file, &error)); return error;
    case Action::Delete:
        EXPECT_FALSE(DeleteDataFile(file, &error));
        EXPECT_TRUE(QFileInfo::exists(file));
        return error;
    case Action::EditorSave:
    case Action::EditorSaveAs: {
        ScopedScriptedResponder messages;
        frmLFQ editor;
        editor.SetCaption(file);
        editor.show();
        if (!editor.OpenFile())
            return QStringLiteral("<not opened> ") + messages->lastText();
        if (!TypeCell(*editor.grdData(), 1, 1, QStringLiteral("9")))
            return QStringLiteral("<not typed>");
        messages->clear();
        if (action == Action::EditorSaveAs) {
            *target = QDir(folder).filePath(QStringLiteral("new.lfq"));
            EXPECT_FALSE(editor.SaveFileAs(*target));
            EXPECT_EQ(editor.Caption(), file);
            EXPECT_FALSE(QFileInfo::exists(*target));
        } else {
            EXPECT_FALSE(editor.SaveFile());
        }
        EXPECT_FALSE(editor.IsSaved());
        EXPECT_EQ(messages->messages().size(), 1u);
        if (!messages->messages().empty()) {
            EXPECT_EQ(messages->messages().front().title, "Save Failed");
        }
        return messages->lastText();
    }
    }
    return {};
}

} // namespace

using DiskRefusalsTest = TempDirTest;

TEST_F(DiskRefusalsTest, EveryRefusalByTheDiskNamesTheFileItsFolderAndTheCauseAlike)
{
    if (const QString why = PassThroughMount::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    ScopedScriptedResponder messages; // a copy's replace question answered Yes
    // The names whose writes fail, in the mounted folder, after the file's
    // own: "", "-journal", "-wal".
    const QStringList file = {QString()};
    const QStringList journal = {QStringLiteral("-journal")};
    const QStringList log = {QStringLiteral("-wal")};
    const QStringList everyFile = {QString(), QStringLiteral("-journal"), QStringLiteral("-wal")};
    const struct Case {
        const char* name;
        Action action;
        bool logMode; // the file in write-ahead-log mode
        QStringList failing;
        bool hidden; // the program's new files fail too
        std::vector<int> errors;
        const char* verb; // what the refusal says cannot be done; empty: any word
    } cases[] = {
        {"a change in place, the file itself", Action::Change, false, file, false, {EIO, ENOSPC}, "changed"},
        {"a change in place, its journal", Action::Change, false, journal, false, {EIO, ENOSPC}, "changed"},
        {"a change in place, its log", Action::Change, true, log, false, {EIO, ENOSPC}, "changed"},
        {"an editor's Save, every file of the folder", Action::EditorSave, false, everyFile, true, {EIO, ENOSPC},
         "saved"},
        {"an editor's Save As, its new file", Action::EditorSaveAs, false, {}, true, {EIO, ENOSPC, EROFS}, "saved"},
        {"a copy over the file, every file of the folder", Action::Copy, false, everyFile, true, {EIO, ENOSPC}, ""},
        {"a deletion of a file in write-ahead-log mode, the file itself", Action::Delete, true, file, false,
         {EIO, ENOSPC}, "deleted"},
    };
    QDir().mkpath(path(QStringLiteral("sources")));
    const QString source = WriteLfq(path(QStringLiteral("sources")), QStringLiteral("source"),
                                    {QStringLiteral("UPDATE \"Grouped_LF\" SET \"Remarks\" = 'the source'")});
    int n = 0;
    for (const Case& c : cases) {
        for (const int err : c.errors) {
            SCOPED_TRACE(std::string(c.name) + ", " + ErrorName(err));
            const QString under = path(QStringLiteral("disk%1").arg(++n));
            const QString folder = path(QStringLiteral("mounted%1").arg(n));
            ASSERT_TRUE(QDir().mkpath(under));
            ASSERT_TRUE(QDir().mkpath(folder));
            const QString onDisk = WriteLfq(under, QStringLiteral("catch"));
            if (c.logMode)
                UseLog(onDisk);
            const QByteArray before = FileBytes(onDisk);
            const QString name = QFileInfo(onDisk).fileName();
            QStringList failing;
            for (const QString& suffix : c.failing)
                failing << name + suffix;
            PassThroughMount mount(under, folder, FailingWrites{c.hidden, failing, err});
            ASSERT_TRUE(mount.mounted()) << "the system did not allow the file system in user space to be mounted";

            QString target;
            const QString said = Refusal(c.action, folder, name, source, &target);
            // An editor's Save over the file says, in the same sentence, that
            // the file was left as it was.
            const QString left =
                c.action == Action::EditorSave ? QStringLiteral("; the file was left as it was") : QString();
            const QString expected = QStringLiteral("The file %1 cannot be %2: %3%4.")
                                         .arg(Native(target), QString::fromLatin1(c.verb), DiskCause(err, folder), left);
            if (*c.verb) {
                EXPECT_EQ(said.toStdString(), expected.toStdString());
            } else {
                EXPECT_TRUE(QRegularExpression(QStringLiteral("^The file %1 cannot be [a-z]+: %2\\.$")
                                                   .arg(QRegularExpression::escape(Native(target)),
                                                        QRegularExpression::escape(DiskCause(err, folder))))
                                .match(said)
                                .hasMatch())
                    << said.toStdString();
            }
            EXPECT_EQ(FileBytes(onDisk), before);
            EXPECT_EQ(HiddenFilesIn(under), QStringList());
        }
    }
}

// A disk that can no longer read the data file (every read of it an
// input/output error): a window's read, an editor's open and a copy from it
// are refused naming the file, its folder and the disk, as a write the disk
// refused is.
TEST_F(DiskRefusalsTest, EveryReadTheDiskFailsNamesTheFileItsFolderAndTheDisk)
{
    if (const QString why = PassThroughMount::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    ScopedScriptedResponder messages;
    const QString under = path(QStringLiteral("disk"));
    const QString folder = path(QStringLiteral("mounted"));
    ASSERT_TRUE(QDir().mkpath(under));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString name = QFileInfo(WriteLfq(under, QStringLiteral("catch"))).fileName();
    PassThroughMount mount(under, folder, FailingWrites{false, {}, EIO, {name}});
    ASSERT_TRUE(mount.mounted()) << "the system did not allow the file system in user space to be mounted";
    const QString file = QDir(folder).filePath(name);
    const QString copy = path(QStringLiteral("copy.lfq"));
    const struct Reader {
        const char* name;
        std::function<QString()> read;
    } readers[] = {
        {"a window's read",
         [&] {
             ReadLFQ(file);
             EXPECT_TRUE(ReadError);
             return messages->lastText();
         }},
        {"an editor's open",
         [&] {
             frmLFQ editor;
             editor.SetCaption(file);
             EXPECT_FALSE(editor.OpenFile());
             return messages->lastText();
         }},
        {"a copy from it",
         [&] {
             QString error;
             EXPECT_FALSE(CopyFileReplacing(file, copy, &error));
             EXPECT_FALSE(QFileInfo::exists(copy));
             return error;
         }},
    };
    const QString expected =
        QStringLiteral("The file %1 cannot be read: the disk that holds the folder %2 could not be read "
                       "(Input/output error).")
            .arg(Native(file), Native(folder));
    for (const Reader& r : readers) {
        SCOPED_TRACE(r.name);
        messages->clear();
        EXPECT_EQ(r.read().toStdString(), expected.toStdString());
    }
    EXPECT_EQ(HiddenFilesIn(under), QStringList());
}
