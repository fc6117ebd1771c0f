// An editor's Save that the system refuses is told naming the file, its
// folder and the cause, in the words a change in place uses ("The file F
// cannot be saved: the disk that holds the folder D is full."): on a full
// disk (a small tmpfs) and on a disk that fails the writes of the program's
// new files with an input/output error (the pass-through file system). The
// file stays byte for byte as it was, and the window unsaved.
#include "EditorTestSupport.h"
#include "FileContents.h"
#include "HostileFilesFixture.h"

#include "common/SpreadGrid.h"
#include "core/MessageService.h"
#include "editors/lf/frmLFQ.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Fills the disk of the folder to the last byte.
void FillDisk(const QString& folder)
{
    QFile fill(QDir(folder).filePath(QStringLiteral("filler")));
    ASSERT_TRUE(fill.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'f');
    while (fill.write(block) == block.size() && fill.flush()) {
    }
    const QByteArray byte(1, 'f');
    while (fill.write(byte) == 1 && fill.flush()) {
    }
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
         [](const QString& folder) { FillDisk(folder); },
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
                  QStringLiteral("The file %1 cannot be saved: %2.")
                      .arg(Native(file), c.cause(folder))
                      .toStdString());
        EXPECT_EQ(FileBytes(file), before);
        EXPECT_FALSE(editor.IsSaved());
        EXPECT_EQ(HiddenFilesIn(folder), QStringList());
    }
}
