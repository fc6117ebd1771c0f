/*
 * Checks the message, settings and file-dialog services without a user at the screen. Scripted
 * objects answer from a queue and record what they were asked, so a test queues its answers, makes
 * the calls and then looks at the record. Each is in force only for the life of a local variable,
 * which is why the inner braces and loop bodies matter here.
 */
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "core/SettingsStore.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

// One answer serves three messages. The first takes the queued No; the others find the queue empty
// and get the default of their buttons, Yes for YesNoCancel and Retry for RetryCancel.
TEST(MessageService, ScriptedResponderRecordsAndAnswersInOrderThenDefaults)
{
    ScopedScriptedResponder responder;
    responder->queueAnswer(MsgResult::No);
    EXPECT_EQ(ShowMessage("first?", MsgButtons::YesNo, MsgIcon::Question, "Title"), MsgResult::No);
    EXPECT_EQ(ShowMessage("second?", MsgButtons::YesNoCancel), MsgResult::Yes);
    EXPECT_EQ(ShowMessage("third", MsgButtons::RetryCancel), MsgResult::Retry);
    // ASSERT ends the test on a wrong count, so the indexing below stays in range.
    ASSERT_EQ(responder->messages().size(), 3u);
    EXPECT_EQ(responder->messages()[0].title, "Title");
    EXPECT_EQ(responder->messages()[0].icon, MsgIcon::Question);
    // saw accepts a part of the text: "second" is found in "second?".
    EXPECT_TRUE(responder->saw("second"));
    EXPECT_FALSE(responder->saw("fourth"));
}

// A window's handler names its refusals: warnings and critical messages
// shown without a title take the innermost name; titled messages, other
// icons and messages after the handler keep theirs.
TEST(MessageService, UntitledRefusalsTakeTheNameOfTheWindowWhoseHandlerRuns)
{
    ScopedScriptedResponder responder;
    {
        const ScopedRefusalTitle outer(QStringLiteral("Hoenig Model"));
        ShowMessage(QStringLiteral("a."), MsgButtons::OK, MsgIcon::Exclamation);
        {
            const ScopedRefusalTitle inner(QStringLiteral("Raise Samples"));
            ShowMessage(QStringLiteral("b."), MsgButtons::OK, MsgIcon::Critical);
        }
        ShowMessage(QStringLiteral("c."), MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
        ShowMessage(QStringLiteral("d."), MsgButtons::OK, MsgIcon::Information);
        ShowMessage(QStringLiteral("e."), MsgButtons::OK, MsgIcon::Exclamation);
    }
    ShowMessage(QStringLiteral("f."), MsgButtons::OK, MsgIcon::Exclamation);
    // In order: a. takes the outer name, b. the inner one, c. keeps its own title, d. is mere
    // information and stays untitled, e. follows the inner scope and takes the outer name again,
    // and f. follows both.
    const std::vector<QString> titles = {"Hoenig Model", "Raise Samples", "Invalid Data", "", "Hoenig Model", ""};
    ASSERT_EQ(responder->messages().size(), titles.size());
    for (std::size_t i = 0; i < titles.size(); ++i)
        EXPECT_EQ(responder->messages()[i].title, titles[i]) << i;

    // A period is added only where the closing mark is missing. The blank after "Please correct! "
    // is dropped, and an empty text stays empty.
    for (const auto& [text, sentence] : std::vector<std::pair<QString, QString>>{
             {"The disk is full", "The disk is full."},
             {"The disk is full.", "The disk is full."},
             {"Please correct! ", "Please correct!"},
             {"Save it?", "Save it?"},
             {"", ""}})
        EXPECT_EQ(WithFinalPeriod(text), sentence) << text.toStdString();
}

TEST(MessageService, ScopedResponderRestoresThePreviousOne)
{
    // It does not matter which responder is in force here, only that the same one is back after
    // the braces.
    auto before = CurrentMessageResponder();
    {
        ScopedScriptedResponder responder;
        EXPECT_NE(CurrentMessageResponder(), before);
    }
    EXPECT_EQ(CurrentMessageResponder(), before);
}

// The three saved values differ in application or section but share the key, so a store that
// ignored either part would return the wrong number. After the deletion the caller's default comes
// back.
TEST(SettingsStore, ValuesPersistPerApplicationSectionAndKey)
{
    EXPECT_EQ(GetSetting("App", "S", "missing", "dflt"), "dflt");
    SaveSetting("App", "S", "Key", "1");
    SaveSetting("Other", "S", "Key", "2");
    SaveSetting("App", "T", "Key", "3");
    EXPECT_EQ(GetSetting("App", "S", "Key"), "1");
    EXPECT_EQ(GetSetting("Other", "S", "Key"), "2");
    EXPECT_EQ(GetSetting("App", "T", "Key"), "3");
    DeleteSetting("App", "S", "Key");
    EXPECT_EQ(GetSetting("App", "S", "Key", "gone"), "gone");
}

TEST(SettingsStore, ActiveFileDefaultsToNoActiveFile)
{
    // Removes a path left by an earlier run, so that the default is what gets read.
    DeleteSetting(kRunTimeApp, kRunTimeSection, "LastActive");
    EXPECT_EQ(ActiveFilePath(), "No Active File");
    SetActiveFilePath("/tmp/a.LFQ");
    EXPECT_EQ(ActiveFilePath(), "/tmp/a.LFQ");
}

TEST(FileDialogService, ScriptedAnswersAndCancelWithoutProvider)
{
    // This call comes before the scripted dialog exists, so it is not among the two requests
    // counted below.
    EXPECT_TRUE(GetOpenFileName("Open", "*.lfq").isEmpty());
    ScopedScriptedFileDialog dialog;
    dialog->queuePath("/tmp/x.lfq");
    EXPECT_EQ(GetSaveFileName("Save", "*.lfq"), "/tmp/x.lfq");
    // The queue is empty by now, which counts as a cancel, yet the request is still recorded.
    EXPECT_TRUE(GetOpenFileName("Open", "*.lfq").isEmpty());
    ASSERT_EQ(dialog->requests().size(), 2u);
    EXPECT_EQ(dialog->requests()[0].kind, FileDialogRequest::Save);
}

TEST(FileDialogService, ANameGivenItsExtensionAfterTheDialogIsAskedAboutWhenThatFileExists)
{
    // The dialog asked only about "data"; "data.lfq" is another file, which
    // must not be replaced without a question.
    QTemporaryDir dir;
    const QString existing = dir.filePath("data.lfq");
    // Creates an empty file; the unnamed QFile closes it at the end of the statement.
    QFile(existing).open(QIODevice::WriteOnly);
    // typed is the path the dialog gives, answer the reply waiting if a question comes, expected
    // the path returned, and asked whether the question has to appear.
    struct Case {
        QString typed;
        MsgResult answer;
        QString expected;
        bool asked;
    };
    // "data" becomes data.lfq, which exists: No gives an empty path and Yes the full one.
    // fresh.lfq does not exist, so its No is never used.
    const Case cases[] = {
        {dir.filePath("data"), MsgResult::No, QString(), true},
        {dir.filePath("data"), MsgResult::Yes, existing, true},
        {dir.filePath("fresh"), MsgResult::No, dir.filePath("fresh.lfq"), false},
        {existing, MsgResult::No, existing, false}, // chosen whole: the dialog asked
    };
    for (const Case& c : cases) {
        // Both are new for each case, so an unused answer cannot reach the next one.
        ScopedScriptedFileDialog dialog;
        ScopedScriptedResponder responder;
        responder->queueAnswer(c.answer);
        dialog->queuePath(c.typed, "Grouped (*.lfq)");
        EXPECT_EQ(GetSaveFileName("Save", "Grouped (*.lfq);;All Files (*.*)"), c.expected) << c.typed.toStdString();
        EXPECT_EQ(responder->saw("data.lfq already exists. Do you want to replace it?"), c.asked)
            << c.typed.toStdString();
    }
}
