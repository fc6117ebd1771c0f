// An editor's Save that the system refuses is told naming the file, its
// folder and the cause, in the words a change in place uses ("The file F
// cannot be saved: the disk that holds the folder D is full."): on a full
// disk (a small tmpfs) and on a disk that fails the writes of the program's
// new files with an input/output error (the pass-through file system). The
// file stays byte for byte as it was, and the window unsaved. So is every
// save of an editor or a sample tool that a write-protected file, a full
// disk, a read-only disk or a folder under the file's name refuses: in one
// sentence, never after the plain
// "File Save Error. File not saved!" nor twice; a sample tool's says in it
// that any file of the name was left as it was.
#include "EditorTestSupport.h"
#include "FileContents.h"
#include "HostileFilesFixture.h"

#include "common/SpreadGrid.h"
#include "core/MessageService.h"
#include "editors/lf/frmLFQ.h"
#include "tools/manipulation/frmSmooth.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QLineEdit>
#include <QPushButton>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

TEST_F(TempDirTest, AnEditorsSaveRefusedByTheSystemNamesTheFileItsFolderAndTheCause)
{
    ScopedScriptedResponder messages;
    const struct Case {
        const char* name;
        // Mounts the disk of the case on the folder, kept mounted in mount;
        // empty, or why it cannot be (the case is skipped).
        std::function<QString(const QString& folder, std::shared_ptr<void>& mount)> mountOver;
        // Breaks the disk once the file is open in the editor.
        std::function<void(const QString& folder)> thenBreak;
        std::function<QString(const QString& folder)> cause;
    } cases[] = {
        {"a full disk",
         [](const QString& folder, std::shared_ptr<void>& mount) {
             auto tmpfs = std::make_shared<ScopedTmpfs>(folder, QStringLiteral("size=256k"));
             mount = tmpfs;
             return tmpfs->mounted() ? QString()
                                     : QStringLiteral("needs root: mounts a small tmpfs (run the tests as root to "
                                                      "include it)");
         },
         [](const QString& folder) { FillDisk(QDir(folder).filePath(QStringLiteral("filler"))); },
         [](const QString& folder) {
             return QStringLiteral("the disk that holds the folder %1 is full").arg(Native(folder));
         }},
        {"an input/output error",
         [](const QString& folder, std::shared_ptr<void>& mount) {
             if (const QString why = PassThroughMount::unavailable(); !why.isEmpty())
                 return why;
             const QString under = folder + QStringLiteral("-disk");
             QDir().mkpath(under);
             auto fuse = std::make_shared<PassThroughMount>(under, folder, true);
             mount = fuse;
             return fuse->mounted() ? QString()
                                    : QStringLiteral("the system did not allow the file system in user space to be "
                                                     "mounted");
         },
         [](const QString&) {}, // it fails the program's new files from the first
         [](const QString& folder) {
             return QStringLiteral("the disk that holds the folder %1 could not be written (Input/output error)")
                 .arg(Native(folder));
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = path(QStringLiteral("case%1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(folder));
        std::shared_ptr<void> mount;
        if (const QString why = c.mountOver(folder, mount); !why.isEmpty()) {
            std::printf("skipped: %s %s\n", c.name, why.toUtf8().constData());
            continue;
        }
        const QString file = WriteLfq(folder, QStringLiteral("catch"));
        const QByteArray before = FileBytes(file);
        frmLFQ editor;
        editor.SetCaption(file);
        editor.show();
        ASSERT_TRUE(editor.OpenFile()) << messages->lastText().toStdString();
        ASSERT_TRUE(TypeCell(*editor.grdData(), 1, 1, QStringLiteral("9")));
        ASSERT_FALSE(editor.IsSaved());
        c.thenBreak(folder);
        if (HasFatalFailure())
            return;

        messages->clear();
        EXPECT_FALSE(editor.SaveFile());
        ASSERT_EQ(messages->messages().size(), 1u);
        EXPECT_EQ(messages->lastText().toStdString(),
                  QStringLiteral("The file %1 cannot be saved: %2; the file was left as it was.")
                      .arg(Native(file), c.cause(folder))
                      .toStdString());
        EXPECT_EQ(FileBytes(file), before);
        EXPECT_FALSE(editor.IsSaved());
        EXPECT_EQ(HiddenFilesIn(folder), QStringList());
    }
}

namespace {
// A save of the grouped file at target as a window makes it (a Save As from
// the window of source), run where ForkedWorker runs it: what the window
// said, or "saved".
QString EditorSave(const QString& target, const QString& source, bool saveAs)
{
    ScopedScriptedResponder messages; // the replace question answered Yes
    frmLFQ editor;                    // not shown: a forked process draws nothing
    editor.SetCaption(saveAs ? source : target);
    if (!editor.OpenFile())
        return QStringLiteral("<not opened> ") + messages->lastText();
    if (!TypeCell(*editor.grdData(), 1, 1, QStringLiteral("9")))
        return QStringLiteral("<not typed>");
    messages->clear();
    const bool saved = saveAs ? editor.SaveFileAs(target) : editor.SaveFile();
    if (saved)
        return QStringLiteral("saved");
    QStringList said;
    for (const MessageRecord& m : messages->messages())
        if (m.icon != MsgIcon::Question)
            said << m.title + QStringLiteral(": ") + m.text;
    return said.join(QLatin1Char('\n'));
}

// The smoothing tool's result of source written to target.
QString ToolSave(const QString& target, const QString& source)
{
    ScopedScriptedResponder messages; // the replace question answered Yes
    frmSmooth tool;
    tool.Initialize(source, 0);
    tool.txtSmooth[3]->setText(target);
    messages->clear();
    tool.cmdSmooth[frmSmooth::kProceed]->click();
    QStringList said;
    for (const MessageRecord& m : messages->messages())
        if (m.icon != MsgIcon::Question)
            said << m.title + QStringLiteral(": ") + m.text;
    return said.join(QLatin1Char('\n'));
}
} // namespace

TEST_F(TempDirTest, ASaveRefusedForAWriteProtectedFileOrByTheDiskIsOneSentence)
{
    // Every user may reach the folders (the write-protected cases work as
    // the user nobody when the test runs as root, whose rights write any file).
    ASSERT_TRUE(
        QFile::setPermissions(dir_.path(), QFile::permissions(dir_.path()) | QFile::ExeGroup | QFile::ExeOther));
    // Plain: the file write-protected in a folder nobody may write in;
    // Folder: a folder under the file's name.
    enum class Disk { Plain, Full, ReadOnly, Folder };
    // Both say, in the same sentence, that the file at the name was not
    // touched (a tool's, after the user agreed to replace it); where a folder
    // stands there, the refusal names it and nothing more.
    static constexpr const char* kLeft = "; the file was left as it was";
    enum class Who { EditorSave, EditorSaveAs, Tool };
    const struct Case {
        const char* name;
        Who who;
        Disk disk;
        const char* title;
        const char* verb;
        // The cause, of the target and its folder.
        std::function<QString(const QString& target)> cause;
        // What the message says was left, after the cause.
        const char* left;
    } cases[] = {
        {"an editor's Save over a write-protected file", Who::EditorSave, Disk::Plain, "Save Failed", "saved",
         [](const QString&) { return QStringLiteral("it is write-protected"); }, kLeft},
        {"an editor's Save As over a write-protected file", Who::EditorSaveAs, Disk::Plain, "Save Failed", "saved",
         [](const QString&) { return QStringLiteral("it is write-protected"); }, kLeft},
        {"a sample tool's result over a write-protected file", Who::Tool, Disk::Plain, "File Not Saved", "written",
         [](const QString&) { return QStringLiteral("it is write-protected"); }, kLeft},
        {"a sample tool's result on a full disk", Who::Tool, Disk::Full, "File Not Saved", "written",
         [](const QString& target) {
             return QStringLiteral("the disk that holds the folder %1 is full").arg(Native(QFileInfo(target).path()));
         },
         kLeft},
        {"an editor's Save on a read-only disk", Who::EditorSave, Disk::ReadOnly, "Save Failed", "saved",
         [](const QString& target) {
             return QStringLiteral("the disk that holds the folder %1 is read-only")
                 .arg(Native(QFileInfo(target).path()));
         },
         kLeft},
        {"a sample tool's result on a read-only disk", Who::Tool, Disk::ReadOnly, "File Not Saved", "written",
         [](const QString& target) {
             return QStringLiteral("the disk that holds the folder %1 is read-only")
                 .arg(Native(QFileInfo(target).path()));
         },
         kLeft},
        {"an editor's Save As onto a folder's name", Who::EditorSaveAs, Disk::Folder, "Save Failed", "saved",
         [](const QString&) { return QStringLiteral("there is a folder of that name"); }, ""},
        {"a sample tool's result onto a folder's name", Who::Tool, Disk::Folder, "File Not Saved", "written",
         [](const QString&) { return QStringLiteral("there is a folder of that name"); }, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = path(QStringLiteral("case%1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(folder));
        std::unique_ptr<ScopedTmpfs> disk;
        if (c.disk == Disk::Full || c.disk == Disk::ReadOnly) {
            disk = std::make_unique<ScopedTmpfs>(folder, QStringLiteral("size=256k"));
            if (!disk->mounted()) {
                std::printf("skipped: %s: needs root, mounts a small tmpfs\n", c.name);
                continue;
            }
        }
        const QString source = WriteLfq(folder, QStringLiteral("source"));
        const QString target = c.disk == Disk::Folder ? QDir(folder).filePath(QStringLiteral("catch.lfq"))
                                                      : WriteLfq(folder, QStringLiteral("catch"));
        if (c.disk == Disk::Folder) {
            ASSERT_TRUE(QDir().mkpath(QDir(target).filePath(QStringLiteral("inside"))));
        }
        const QByteArray before = FileBytes(target);
        if (c.disk == Disk::Full)
            FillDisk(QDir(folder).filePath(QStringLiteral("filler")));
        if (c.disk == Disk::ReadOnly) {
            ASSERT_TRUE(disk->makeReadOnly());
        }
        if (c.disk == Disk::Plain) {
            // The file write-protected, in a folder nobody may write in.
            for (const QString& name : {folder, source, target})
                GiveToNobody(name);
            ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        }
        ForkedWorker saving(
            [&](const std::function<void(char)>&) {
                switch (c.who) {
                case Who::EditorSave:
                    return EditorSave(target, source, false);
                case Who::EditorSaveAs:
                    return EditorSave(target, source, true);
                case Who::Tool:
                    return ToolSave(target, source);
                }
                return QString();
            },
            c.disk == Disk::Plain);
        EXPECT_EQ(saving.next(), 'E');
        bool well = false;
        const QString said = saving.ended(&well);
        EXPECT_TRUE(well);
        EXPECT_EQ(said.toStdString(),
                  QStringLiteral("%1: The file %2 cannot be %3: %4%5.")
                      .arg(QString::fromLatin1(c.title), Native(target), QString::fromLatin1(c.verb), c.cause(target),
                           QString::fromLatin1(c.left))
                      .toStdString());
        EXPECT_EQ(FileBytes(target), before);
        EXPECT_EQ(HiddenFilesIn(folder), QStringList());
        if (c.disk == Disk::Folder) {
            EXPECT_TRUE(QFileInfo(QDir(target).filePath(QStringLiteral("inside"))).isDir());
        }
    }
}
