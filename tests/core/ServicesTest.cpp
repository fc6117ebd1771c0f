#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "core/SettingsStore.h"

#include <gtest/gtest.h>

TEST(MessageService, ScriptedResponderRecordsAndAnswersInOrderThenDefaults)
{
    ScopedScriptedResponder responder;
    responder->queueAnswer(MsgResult::No);
    EXPECT_EQ(ShowMessage("first?", MsgButtons::YesNo, MsgIcon::Question, "Title"), MsgResult::No);
    EXPECT_EQ(ShowMessage("second?", MsgButtons::YesNoCancel), MsgResult::Yes);
    EXPECT_EQ(ShowMessage("third", MsgButtons::RetryCancel), MsgResult::Retry);
    ASSERT_EQ(responder->messages().size(), 3u);
    EXPECT_EQ(responder->messages()[0].title, "Title");
    EXPECT_EQ(responder->messages()[0].icon, MsgIcon::Question);
    EXPECT_TRUE(responder->saw("second"));
    EXPECT_FALSE(responder->saw("fourth"));
}

TEST(MessageService, ScopedResponderRestoresThePreviousOne)
{
    auto before = CurrentMessageResponder();
    {
        ScopedScriptedResponder responder;
        EXPECT_NE(CurrentMessageResponder(), before);
    }
    EXPECT_EQ(CurrentMessageResponder(), before);
}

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
    DeleteSetting(kRunTimeApp, kRunTimeSection, "LastActive");
    EXPECT_EQ(ActiveFilePath(), "No Active File");
    SetActiveFilePath("/tmp/a.LFQ");
    EXPECT_EQ(ActiveFilePath(), "/tmp/a.LFQ");
}

TEST(FileDialogService, ScriptedAnswersAndCancelWithoutProvider)
{
    EXPECT_TRUE(GetOpenFileName("Open", "*.lfq").isEmpty());
    ScopedScriptedFileDialog dialog;
    dialog->queuePath("/tmp/x.lfq");
    EXPECT_EQ(GetSaveFileName("Save", "*.lfq"), "/tmp/x.lfq");
    EXPECT_TRUE(GetOpenFileName("Open", "*.lfq").isEmpty());
    ASSERT_EQ(dialog->requests().size(), 2u);
    EXPECT_EQ(dialog->requests()[0].kind, FileDialogRequest::Save);
}
