// Replacing an existing data file: every write routine that puts new content
// in place of a file asks first, unless the user agreed already (the save
// dialog that returned the name); No writes nothing. Updates in place do not
// ask; a consent covers one write of the file as it was when it was given.
#include "FileContents.h"
#include "TestEnvironment.h"

#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "storage/Database.h"
#include "storage/TemplateFileSave.h"
#include "storage/WriteHooks.h"

#include <functional>
#include <thread>

namespace {
QString speciesOf(const QString& path)
{
    Database db(path, Database::Mode::ReadOnly);
    return db.scalar("SELECT \"Speciesname\" FROM \"Grouped_LF\"").toString();
}

// A grouped file holding only its header row, species as given.
bool saveHeader(const QString& path, const QString& species, QString* error)
{
    return WriteFileFromTemplate(
        path, "LFQ",
        [&](Database& db) {
            db.execute("INSERT INTO \"Grouped_LF\" (\"Speciesname\") VALUES (?)", {species});
        },
        error);
}

QString question(const QString& path)
{
    return "The file " + path + " already exists. Do you want to replace it?";
}

class ReplaceQuestionTest : public TempDirTest {
protected:
    ScopedScriptedResponder messages;
    ScopedScriptedFileDialog dialogs;
};
} // namespace

TEST_F(ReplaceQuestionTest, EveryRoutineThatReplacesAFileAsksAndNoLeavesItByteIdentical)
{
    QString error;
    const QString source = path("source.lfq");
    ASSERT_TRUE(saveHeader(source, "Source", &error)) << error.toStdString();
    struct Routine {
        const char* name;
        std::function<bool(const QString&, QString*)> write;
    };
    const Routine routines[] = {
        {"from the template", [](const QString& p, QString* e) { return saveHeader(p, "New", e); }},
        {"copy", [&](const QString& p, QString* e) { return CopyFileReplacing(source, p, e); }},
        {"empty template", [](const QString& p, QString* e) { return CreateEmptyFileFromTemplate(p, "LFQ", e); }},
    };
    const QByteArray old = "not the new content";
    for (const Routine& r : routines) {
        SCOPED_TRACE(r.name);
        const QString target = path(QString::fromLatin1(r.name) + ".lfq");
        // A new name: written without a question.
        messages->clear();
        EXPECT_TRUE(r.write(target, &error)) << error.toStdString();
        EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();

        // An existing file: asked; No writes nothing and says the file was kept.
        ASSERT_TRUE(WriteFileBytes(target, old));
        messages->clear();
        messages->queueAnswer(MsgResult::No);
        error.clear();
        EXPECT_FALSE(r.write(target, &error));
        ASSERT_EQ(messages->messages().size(), 1u);
        EXPECT_EQ(messages->messages()[0].text, question(target));
        EXPECT_EQ(messages->messages()[0].buttons, MsgButtons::YesNo);
        EXPECT_TRUE(IsKeptExistingFile(error)) << error.toStdString();
        EXPECT_TRUE(IsDeclinedWrite(error));
        EXPECT_EQ(FileBytes(target), old);

        // Yes replaces it.
        messages->clear();
        messages->queueAnswer(MsgResult::Yes);
        EXPECT_TRUE(r.write(target, &error)) << error.toStdString();
        EXPECT_EQ(messages->messages().size(), 1u);
        EXPECT_NE(FileBytes(target), old);
    }

    // A change in place keeps the file and asks nothing.
    messages->clear();
    EXPECT_TRUE(ChangeFileInPlace(
        source, [](Database& db) { db.execute("UPDATE \"Grouped_LF\" SET \"Speciesname\" = 'Changed'"); }, &error));
    EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
    EXPECT_EQ(speciesOf(source), "Changed");
}

TEST_F(ReplaceQuestionTest, AFileChosenInTheSaveDialogIsNotAskedAboutAgainOnceAndOnlyAsItWas)
{
    QString error;
    const QString file = path("chosen.lfq");
    ASSERT_TRUE(saveHeader(file, "First", &error));
    auto choose = [&](const QString& p) {
        dialogs->queuePath(p);
        return GetSaveFileName("Save As", "Grouped (*.lfq)");
    };

    // Chosen in the dialog (which asked): the write asks nothing more.
    messages->clear();
    ASSERT_EQ(choose(file), file);
    EXPECT_TRUE(saveHeader(file, "Second", &error)) << error.toStdString();
    EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
    EXPECT_EQ(speciesOf(file), "Second");

    // The consent was used: the next write of the same name asks.
    messages->queueAnswer(MsgResult::No);
    EXPECT_FALSE(saveHeader(file, "Third", &error));
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_EQ(messages->messages()[0].text, question(file));
    EXPECT_EQ(speciesOf(file), "Second");

    // Changed by someone else after the dialog: asked again.
    ASSERT_EQ(choose(file), file);
    ASSERT_TRUE(WriteFileBytes(file, "rewritten by another program"));
    const QByteArray rewritten = FileBytes(file);
    messages->clear();
    messages->queueAnswer(MsgResult::No);
    EXPECT_FALSE(saveHeader(file, "Fourth", &error));
    EXPECT_EQ(messages->messages().size(), 1u);
    EXPECT_EQ(FileBytes(file), rewritten);

    // A new name when chosen, a file by the time of the write: asked.
    const QString fresh = path("fresh.lfq");
    ASSERT_EQ(choose(fresh), fresh);
    ASSERT_TRUE(WriteFileBytes(fresh, "appeared meanwhile"));
    messages->clear();
    messages->queueAnswer(MsgResult::No);
    EXPECT_FALSE(saveHeader(fresh, "Fifth", &error));
    EXPECT_EQ(messages->messages().size(), 1u);
    EXPECT_EQ(FileBytes(fresh), "appeared meanwhile");
}

TEST_F(ReplaceQuestionTest, AWriteOffTheWindowThreadNeverReplacesAFileNobodyAgreedTo)
{
    QString error;
    const QString file = path("busy.lfq");
    ASSERT_TRUE(WriteFileBytes(file, "kept"));
    bool written = true;
    std::thread worker([&] { written = saveHeader(file, "Worker", &error); });
    worker.join();
    EXPECT_FALSE(written);
    EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
    EXPECT_TRUE(error.contains(file)) << error.toStdString();
    EXPECT_FALSE(IsDeclinedWrite(error));
    EXPECT_EQ(FileBytes(file), "kept");
}
