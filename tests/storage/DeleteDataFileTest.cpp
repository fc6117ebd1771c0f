// Deleting a data file goes through the same hooks as a write: the windows
// holding it are asked first and told afterwards, and nothing is deleted
// when they refuse or when a journal beside it cannot be dealt with.
#include "TestEnvironment.h"

#include "storage/Database.h"
#include "storage/TemplateFileSave.h"
#include "storage/WriteHooks.h"

#include <QFile>
#include <QFileInfo>

#include <vector>

namespace {
// Hooks that record every question and announcement, answering with allow.
struct RecordedHooks {
    bool allow = true;
    std::vector<QString> asked, told;
    RecordedHooks()
    {
        DataFileWriteHooks hooks;
        hooks.mayWrite = [this](const QString& path, const QObject*) {
            asked.push_back(path);
            return allow;
        };
        hooks.written = [this](const QString& path, const QObject*) { told.push_back(path); };
        InstallDataFileWriteHooks(std::move(hooks));
    }
    ~RecordedHooks() { InstallDataFileWriteHooks({}); }
};
} // namespace

using DeleteDataFileTest = TempDirTest;

TEST_F(DeleteDataFileTest, AskFirstDeleteThenTellAndRefuseWithoutDeleting)
{
    RecordedHooks hooks;
    const QString file = CopyTemplateTo(QStringLiteral("LFQ"), dir_.path(), QStringLiteral("catch"));

    // Refused by a window that holds the file: nothing deleted, nobody told.
    hooks.allow = false;
    QString error;
    EXPECT_FALSE(DeleteDataFile(file, &error));
    EXPECT_TRUE(IsDeclinedWrite(error)) << error.toStdString();
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(hooks.asked, std::vector<QString>{file});
    EXPECT_TRUE(hooks.told.empty());

    // Allowed: deleted, and the windows told of that file.
    hooks.allow = true;
    ASSERT_TRUE(DeleteDataFile(file, &error)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(hooks.told, std::vector<QString>{file});

    // A file that is not there any more.
    EXPECT_FALSE(DeleteDataFile(file, &error));
    EXPECT_TRUE(error.contains(file)) << error.toStdString();

    // A file beside which lies something that is no journal of it: refused,
    // naming it; both stay, and nobody is told.
    const QString other = CopyTemplateTo(QStringLiteral("LFQ"), dir_.path(), QStringLiteral("other"));
    QFile notes(other + "-journal");
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not a journal");
    notes.close();
    hooks.told.clear();
    EXPECT_FALSE(DeleteDataFile(other, &error));
    EXPECT_TRUE(error.contains(other + "-journal")) << error.toStdString();
    EXPECT_TRUE(QFile::exists(other));
    EXPECT_TRUE(QFile::exists(other + "-journal"));
    EXPECT_TRUE(hooks.told.empty());
}

TEST_F(DeleteDataFileTest, TheDeletionHooksAreAskedAndToldInsteadOfTheWriteHooksWhenInstalled)
{
    std::vector<QString> calls;
    bool allow = false;
    const auto record = [&calls](const char* what) {
        return [&calls, what](const QString& path, const QObject*) { calls.push_back(what + (" " + path)); };
    };
    DataFileWriteHooks hooks;
    hooks.mayWrite = [&](const QString& path, const QObject*) {
        calls.push_back("mayWrite " + path);
        return true;
    };
    hooks.written = record("written");
    hooks.mayDelete = [&](const QString& path, const QObject*) {
        calls.push_back("mayDelete " + path);
        return allow;
    };
    hooks.deleted = record("deleted");
    InstallDataFileWriteHooks(std::move(hooks));
    const QString file = CopyTemplateTo(QStringLiteral("LFQ"), dir_.path(), QStringLiteral("catch"));
    QString error;
    EXPECT_FALSE(DeleteDataFile(file, &error));
    EXPECT_TRUE(IsDeclinedWrite(error)) << error.toStdString();
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(calls, std::vector<QString>{"mayDelete " + file});
    calls.clear();
    allow = true;
    ASSERT_TRUE(DeleteDataFile(file, &error)) << error.toStdString();
    EXPECT_EQ(calls, (std::vector<QString>{"mayDelete " + file, "deleted " + file}));
    // A write still goes through the write hooks.
    calls.clear();
    ASSERT_TRUE(CreateEmptyFileFromTemplate(file, QStringLiteral("LFQ"), &error)) << error.toStdString();
    EXPECT_EQ(calls, (std::vector<QString>{"mayWrite " + file, "written " + file}));
    InstallDataFileWriteHooks({});
}
