// The frame parts the analysis windows share: the samples and rule the user
// chose read back as the computations index them, the list filled without
// the signals the windows take for user changes, the dates of short date
// arrays, the active file of a window's type, and the shared buttons.
#include "common/AnalysisWindowFrame.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "core/SettingsStore.h"
#include "datafiles/SharedData.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <array>

// Fills a real sample list and real rule buttons, acts on them as a user would, and reads the
// choices back through ChosenSamples and ChosenTransform. Those two work on the widgets' present
// state, so no copy of the choice has to be kept in step.
TEST(AnalysisWindowFrame, ReadsBackTheSamplesAndRuleTheUserChose)
{
    QWidget window;
    QListWidget* list = nullptr;
    std::array<QRadioButton*, 3> rules{};
    QCheckBox* weighting = nullptr;
    auto* help = new QPushButton(QStringLiteral("?"), &window);
    MakeSampleListBox(QStringLiteral("Data Selection"), QStringLiteral("Select"), list, &window);
    MakeTransformationBox(rules, weighting, help, &window);
    int userChanges = 0;
    // Connected before the first fill, so a selection signal let out by either fill would be
    // counted below.
    QObject::connect(list, &QListWidget::itemSelectionChanged, [&] { ++userChanges; });

    // A second file replaces the first one's samples, every one chosen, and
    // the window hears of no change the user made.
    FillSampleList(*list, {QStringLiteral("1/1/2001"), QStringLiteral("1/2/2001")});
    FillSampleList(*list, {QStringLiteral("15/1/2002"), QStringLiteral("15/2/2002"), QStringLiteral("15/3/2002")});
    EXPECT_EQ(userChanges, 0);
    // Two dates and then three leave 3 items, not 5, so a fill drops what the list held. The
    // assertion stops the test here, because item(0) and item(1) are dereferenced next.
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("15/1/2002"));
    EXPECT_EQ(ChosenSamples(*list), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(ChosenTransform(rules), CatchTransform::Raw);
    EXPECT_FALSE(weighting->isChecked());

    // The list counts items from 0 and the flags follow that order: deselecting item 1 clears the
    // middle flag only.
    list->item(1)->setSelected(false);
    rules[2]->click();
    EXPECT_EQ(ChosenSamples(*list), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(ChosenTransform(rules), CatchTransform::SquareRootOfTotal);
    rules[1]->click();
    EXPECT_EQ(ChosenTransform(rules), CatchTransform::PercentOfTotal);
}

TEST(AnalysisWindowFrame, DatePartsAFileLacksShowAsZero)
{
    // Arrays from 1 with a missing third sample, and arrays from 0.
    Array1<std::int16_t> day(1, 2, 0), month(1, 2, 0), year(1, 2, 0);
    day(1) = 5, month(1) = 6, year(1) = 1999, day(2) = 7, month(2) = 8, year(2) = 2000;
    // Three samples are asked of arrays that end at 2, so the third date is made of zeros instead
    // of being read past the end.
    EXPECT_EQ(SampleDateTexts(day, month, year, 3),
              (std::vector<QString>{QStringLiteral("5/6/1999"), QStringLiteral("7/8/2000"), QStringLiteral("0/0/0")}));
    // The sample number is the index even when an array starts at 0: sample 1 reads element 1, and
    // sample 2 lies past the upper bound. Counting from the lower bound would give 3/4/2010 twice.
    Array1<std::int16_t> day0(0, 1, 3), month0(0, 1, 4), year0(0, 1, 2010);
    EXPECT_EQ(SampleDateTexts(day0, month0, year0, 2),
              (std::vector<QString>{QStringLiteral("3/4/2010"), QStringLiteral("0/0/0")}));

    LFQHeader header;
    header.NumSamples = 2;
    header.Day = {9};
    header.Month = {10};
    // Each part is looked up by itself: the second sample has a year but no day or month, which
    // gives 0/0/2021.
    header.Year = {2020, 2021};
    EXPECT_EQ(SampleDateTexts(header), (std::vector<QString>{QStringLiteral("9/10/2020"), QStringLiteral("0/0/2021")}));
}

TEST(AnalysisWindowFrame, LoadsTheActiveFileOnlyWhenItIsOfTheWindowsType)
{
    const struct {
        const char* active;
        const char* extension;
        bool loads;
    } cases[] = {
        {"/data/stock.lfq", "LFQ", true}, {"/data/STOCK.LFQ", "LFQ", true}, {"/data/stock.caa", "LFQ", false},
        {"/data/stock.caa", "CAA", true}, {"No Active File", "LFQ", false},
    };
    // The active path is shared by the whole program, so it is kept here and put back after the
    // loop. The loop uses EXPECT, not ASSERT, so that a failing case still reaches that step.
    const QString before = ActiveFilePath();
    for (const auto& c : cases) {
        SetActiveFilePath(QString::fromLatin1(c.active));
        // The extension matches in either case, and the path comes back spelled as it was set.
        EXPECT_EQ(ActiveFileWithExtension(QString::fromLatin1(c.extension)),
                  c.loads ? QString::fromLatin1(c.active) : QString())
            << c.active << " " << c.extension;
    }
    SetActiveFilePath(before);
}

TEST(AnalysisWindowFrame, SharedButtonsDoTheirCommandAndNoOther)
{
    ScopedScriptedResponder messages;
    ScopedScriptedFileDialog dialogs;
    QWidget window;
    window.show();
    enum { kCompute = 0, kPrint = 1, kOpen = 2, kHelp = 3, kClose = 4 };
    // The ids go in as print, close, open, help, which is not the order of the enum. Compute has
    // no place among them, so its index is left to the window.
    const FrameCommandIds ids{kPrint, kClose, kOpen, kHelp};
    int printed = 0;
    QStringList loaded;
    const auto run = [&](int index) {
        return RunFrameCommand(
            index, ids, window, [&] { ++printed; }, [&](const QString& p) { loaded << p; });
    };

    // False means that the index is no shared command and the caller must handle it.
    EXPECT_FALSE(run(kCompute));
    EXPECT_FALSE(run(-1)); // a command the window lacks is never run
    EXPECT_TRUE(messages->messages().empty());
    EXPECT_EQ(printed, 0);

    EXPECT_TRUE(run(kPrint));
    EXPECT_EQ(printed, 1);

    dialogs->queuePath(QString()); // cancelled: nothing loaded
    dialogs->queuePath(QStringLiteral("/data/other.lfq"));
    // True says that the command was recognised, not that a file was loaded: the cancelled dialog
    // returns it too.
    EXPECT_TRUE(run(kOpen));
    EXPECT_TRUE(run(kOpen));
    EXPECT_EQ(loaded, QStringList{QStringLiteral("/data/other.lfq")});
    ASSERT_EQ(dialogs->requests().size(), 2u);
    EXPECT_EQ(dialogs->requests()[0].title, QStringLiteral("Open..."));
    EXPECT_TRUE(dialogs->requests()[0].filter.startsWith(QStringLiteral("Grouped frequencies (*.lfq)")));

    EXPECT_TRUE(run(kHelp));
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_EQ(messages->messages()[0].title, QStringLiteral("Help Message"));
    EXPECT_TRUE(messages->saw(QStringLiteral("Temporal weighting will weight each sample")));

    // Checked before closing, so that the hidden window afterwards is the work of the close
    // command.
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(run(kClose));
    EXPECT_FALSE(window.isVisible());
}
