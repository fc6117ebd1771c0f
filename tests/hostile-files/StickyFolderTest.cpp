// A file of another user in a shared folder with the sticky bit (mode 1777,
// as /tmp): anyone may write into the file, but only its owner may rename
// another file over it or remove it. A save and a copy over it write into
// the file itself, as any user allowed to write it may: it stays the owner's
// file. Its deletion by an ordinary user is refused before anything of the
// file changes (a file in write-ahead-log mode is not taken out of that mode
// first), and the refusal names the owner's rule and the folder, not a
// write-protected folder that anyone may write.
#include "FileContents.h"
#include "HostileFilesFixture.h"

#include "core/MessageService.h"
#include "storage/Database.h"
#include "storage/FileIdentity.h"
#include "storage/TemplateFileSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// What the system says of a file that a refused step must leave as it was.
struct Untouched {
    QByteArray bytes;
    ino_t inode = 0;
    timespec modified{}, changed{};
};

Untouched Now(const QString& file)
{
    Untouched now;
    now.bytes = FileBytes(file);
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) == 0) {
        now.inode = st.st_ino;
        now.modified = st.st_mtim;
        now.changed = st.st_ctim;
    }
    return now;
}

void ExpectSame(const Untouched& before, const Untouched& after)
{
    EXPECT_EQ(after.bytes, before.bytes);
    EXPECT_EQ(after.inode, before.inode);
    EXPECT_EQ(after.modified.tv_sec, before.modified.tv_sec);
    EXPECT_EQ(after.modified.tv_nsec, before.modified.tv_nsec);
    EXPECT_EQ(after.changed.tv_sec, before.changed.tv_sec);
    EXPECT_EQ(after.changed.tv_nsec, before.changed.tv_nsec);
}

void FillAsOurs(Database& db)
{
    db.execute(QStringLiteral("INSERT INTO \"Grouped_LF\" (\"Speciesname\") VALUES ('Ours')"));
}

using StickyFolderTest = TempDirTest;

} // namespace

TEST_F(StickyFolderTest, AFileOfAnotherUserThereIsWrittenInPlaceAndItsDeletionRefusedNamingTheOwnersRule)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root: the file belongs to another user than the one the program runs as (nobody)";
    ScopedScriptedResponder messages; // the replace question answered Yes, in the worker too
    // The worker runs as nobody: the temporary folder lets it through.
    ASSERT_TRUE(
        QFile::setPermissions(dir_.path(), QFile::permissions(dir_.path()) | QFile::ExeGroup | QFile::ExeOther));
    QDir().mkpath(path("sources"));
    const QString source = WriteLfq(path("sources"), QStringLiteral("ours"));
    ASSERT_EQ(::chmod(QFile::encodeName(path("sources")).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(source).constData(), 0644), 0);

    const struct Action {
        const char* name;
        std::function<QString(const QString& file)> act;
        const char* done; // as the refusal says it; none: the file is written
        const char* doing;
        const char* species; // what the file written holds
    } actions[] = {
        {"a save",
         [](const QString& file) {
             QString error;
             return WriteFileFromTemplate(file, QStringLiteral("LFQ"), FillAsOurs, &error) ? QString() : error;
         },
         nullptr, nullptr, "Ours"},
        {"Save As by copy over it",
         [&source](const QString& file) {
             QString error;
             return CopyFileReplacing(source, file, &error) ? QString() : error;
         },
         nullptr, nullptr, "Sardinella"},
        {"its deletion",
         [](const QString& file) {
             QString error;
             return DeleteDataFile(file, &error) ? QString() : error;
         },
         "deleted", "delete", nullptr},
    };
    int n = 0;
    for (const bool log : {true, false}) {
        for (const Action& a : actions) {
            SCOPED_TRACE(std::string(a.name) +
                         (log ? ", a file in write-ahead-log mode" : ", a file in rollback mode"));
            const QString folder = path(QStringLiteral("shared%1").arg(++n));
            QDir().mkpath(folder);
            const QString file = WriteLfq(folder, QStringLiteral("catch"));
            if (log)
                Alter(file, {QStringLiteral("PRAGMA journal_mode = WAL")});
            if (HasFatalFailure())
                return;
            ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0666), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 01777), 0);
            const Untouched before = Now(file);
            ASSERT_EQ(before.bytes.mid(18, 2), log ? QByteArray("\x02\x02", 2) : QByteArray("\x01\x01", 2));

            ForkedWorker worker([&](const std::function<void(char)>&) { return a.act(file); }, true);
            EXPECT_EQ(worker.next(), 'E');
            bool well = false;
            const QString said = worker.ended(&well);
            EXPECT_TRUE(well);
            if (!a.done) {
                EXPECT_EQ(said.toStdString(), "");
                EXPECT_EQ(Now(file).inode, before.inode);
                EXPECT_EQ(IdentityOf(file).owner, 0u);
                EXPECT_EQ(Database(file, Database::Mode::ReadOnly)
                              .scalar(QStringLiteral("SELECT \"Speciesname\" FROM \"Grouped_LF\""))
                              .toString()
                              .toStdString(),
                          a.species);
                EXPECT_EQ(HiddenFilesIn(folder), QStringList());
                continue;
            }
            EXPECT_EQ(said.toStdString(),
                      QStringLiteral("The file %1 cannot be %2: only its owner, the user root, may %3 it in the "
                                     "folder %4.")
                          .arg(QDir::toNativeSeparators(file), QLatin1String(a.done), QLatin1String(a.doing),
                               QDir::toNativeSeparators(folder))
                          .toStdString());
            ExpectSame(before, Now(file));
            // Nothing of the worker's is left beside it.
            EXPECT_EQ(HiddenFilesIn(folder), QStringList());
            for (const char* suffix : {"-journal", "-wal", "-shm"})
                EXPECT_FALSE(QFileInfo::exists(file + suffix)) << suffix;
        }
    }
}
