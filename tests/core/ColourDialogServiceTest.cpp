// The colour-dialog service: answers in order, a cancel and an empty queue
// give no colour, and without a provider no dialog is shown.
#include "core/ColourDialogService.h"

#include <gtest/gtest.h>

TEST(ColourDialogService, ScriptedAnswersAndCancel)
{
    {
        ScopedScriptedColourDialog dialog;
        dialog->queueColour(0x00FF00);
        dialog->queueCancel();
        EXPECT_EQ(GetColour(0x0000FF), std::optional<std::uint32_t>(0x00FF00));
        EXPECT_EQ(GetColour(0x00FF00), std::nullopt);
        EXPECT_EQ(GetColour(0x123456), std::nullopt); // nothing queued: cancelled
        EXPECT_EQ(dialog->requests(), (std::vector<std::uint32_t>{0x0000FF, 0x00FF00, 0x123456}));
    }
    const auto previous = InstallColourDialogProvider(nullptr);
    EXPECT_EQ(GetColour(0), std::nullopt);
    InstallColourDialogProvider(previous);
}
