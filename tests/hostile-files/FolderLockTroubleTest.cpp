// What lies under the name of the folder's replace lock and keeps a save
// from taking it: the refusal names the lock file and what is wrong with it,
// never a write-protected folder or a plain system error, and the file is
// left as it was.
#include "FileContents.h"
#include "HostileFilesFixture.h"

#include "core/MessageService.h"
#include "storage/Database.h"
#include "storage/TemplateFileSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <string>

#include <unistd.h>

namespace {
// A save of the file; empty, or the reason it was refused.
QString Save(const QString& file)
{
    ScopedScriptedResponder messages; // the replace question answered Yes
    QString error;
    const bool saved = WriteFileFromTemplate(
        file, QStringLiteral("LFQ"),
        [](Database& db) {
            db.execute(QStringLiteral(
                "INSERT INTO \"Grouped_LF\" VALUES ('Saved', 'Manila Bay', 'cm', 'Total length (TL)', 10, 2, '')"));
        },
        &error);
    return saved ? QString() : error;
}
} // namespace

using FolderLockTroubleTest = TempDirTest;

TEST_F(FolderLockTroubleTest, ASaveRefusedByTheFoldersLockFileNamesItAndItsTrouble)
{
    const bool root = ::geteuid() == 0;
    const struct Case {
        const char* name;
        bool needsRoot;
        // Puts the trouble under the lock file's name.
        std::function<void(const QString& lockFile)> put;
        bool asNobody; // the save runs as another user than the lock file's
        const char* says; // after the lock file's name
    } cases[] = {
        {"a folder", false, [](const QString& lockFile) { ASSERT_TRUE(QDir().mkdir(lockFile)); }, false,
         ", which is a folder, lies beside it: the program keeps the lock of the folder under that name"},
        {"another user's lock file that only they may open", true,
         [](const QString& lockFile) {
             ASSERT_TRUE(WriteFileBytes(lockFile, QByteArray()));
             ASSERT_TRUE(QFile::setPermissions(lockFile, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                             QFile::ReadOther));
         },
         true, ", belongs to another user, who lets nobody else use it"},
    };
    // The worker runs as nobody: the temporary folder lets it through.
    ASSERT_TRUE(QFile::setPermissions(dir_.path(), QFile::permissions(dir_.path()) | QFile::ExeGroup | QFile::ExeOther));
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && !root) {
            std::printf("skipped: %s needs the tests to run as root (a file of another user)\n", c.name);
            continue;
        }
        const QString folder = path(QStringLiteral("case%1").arg(++n));
        QDir().mkpath(folder);
        const QString file = WriteLfq(folder, QStringLiteral("catch"));
        const QString lockFile = QDir(folder).filePath(QStringLiteral(".tanvo-replace-lock"));
        c.put(lockFile);
        if (HasFatalFailure())
            return;
        if (c.asNobody)
            for (const QString& owned : {folder, file})
                GiveToNobody(owned);
        const QByteArray before = FileBytes(file);

        QString said;
        if (c.asNobody) {
            ForkedWorker saving([&](const std::function<void(char)>&) { return Save(file); }, true);
            EXPECT_EQ(saving.next(), 'E');
            bool well = false;
            said = saving.ended(&well);
            EXPECT_TRUE(well);
        } else {
            said = Save(file);
        }
        EXPECT_TRUE(said.contains(QDir::toNativeSeparators(lockFile) + QString::fromLatin1(c.says))) << said.toStdString();
        EXPECT_FALSE(said.contains("write-protected")) << said.toStdString();
        EXPECT_EQ(FileBytes(file), before);
        // Nothing of the save is left but what was in the way.
        EXPECT_EQ(HiddenFilesIn(folder), QStringList{QStringLiteral(".tanvo-replace-lock")});
    }
}
