// What the ELEFAN I window refuses: files it cannot read or score, work
// before there is data or a result, and inputs the score is not defined for.
#include "ElefanWindowFixture.h"
#include "WideGroupedFile.h"

#include "analyses/growth_lf/ElefanScan.h"
#include "analyses/growth_lf/ElefanSearch.h"
#include "common/SpreadGrid.h"
#include "core/FileDialogService.h"
#include "core/SettingsStore.h"
#include "datafiles/FileFault.h"
#include "datafiles/LFQWriter.h"
#include "graphics/PrintDialogService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace {
QString WriteGarbage(const QString& path)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write("this is not a database");
    return path;
}

bool AnySettingWritten()
{
    // A key that was never stored comes back as the marker, so one stored as empty text still
    // counts as written. These are the six keys that a hand-over to the growth-curve plot fills.
    for (const char* key : {"LastLoo", "LastK", "LastC", "LastWP", "LastSS", "LastSL"})
        if (GetSetting(kRunTimeApp, kRunTimeSection, key, QStringLiteral("<unset>")) != QLatin1String("<unset>"))
            return true;
    return false;
}
} // namespace

TEST_F(ElefanWindowTest, AnUnreadableFileLeavesTheWindowOpenAndEmpty)
{
    auto w = openWindow(WriteGarbage(path("broken.lfq")));
    EXPECT_TRUE(sawMessage(CorruptedFileMessage(path("broken.lfq"))));
    EXPECT_FALSE(w->HasData());
    // Box 0 is left out because it keeps the path of the refused file.
    for (int i = 1; i <= 5; ++i)
        EXPECT_TRUE(w->txtELEFAN1[static_cast<std::size_t>(i)]->text().isEmpty()) << i;
    EXPECT_EQ(w->SSample->count(), 0);
    for (int tab : {1, 2, 3}) {
        w->tabELEFAN1->setCurrentIndex(tab);
        EXPECT_FALSE(w->cmdELEFAN1[frmELEFAN1::kCompute]->isEnabled()) << tab;
    }

    // A good file through "...", then a broken one: the data goes, the window stays.
    ScopedScriptedFileDialog files;
    files->queuePath(file);
    click(*w, frmELEFAN1::kOpen);
    ASSERT_TRUE(w->HasData());
    EXPECT_EQ(files->requests().back().title, "Open...");
    files->queuePath(path("broken.lfq"));
    // The same text was recorded when the window opened; without clearing, the check below would
    // pass on that older message.
    messages->clear();
    click(*w, frmELEFAN1::kOpen);
    EXPECT_TRUE(sawMessage(CorruptedFileMessage(path("broken.lfq"))));
    EXPECT_FALSE(w->HasData());
    EXPECT_TRUE(w->txtELEFAN1[1]->text().isEmpty());
    EXPECT_EQ(w->txtSS->count(), 0);

    // Cancel in the open dialog changes nothing.
    click(*w, frmELEFAN1::kOpen);
    // No path is queued for this click, which the scripted dialog takes as Cancel. The box still
    // names the broken file although its data is gone.
    EXPECT_EQ(w->txtELEFAN1[0]->text(), path("broken.lfq"));
}

// A grouped file of more frequencies than the analyses read (50,000 samples
// of 21 classes) is refused as too large, before its records are read; the
// window stays open, emptied as for any file it cannot read.
TEST_F(ElefanWindowTest, AFileOfMoreRecordsThanTheAnalysesReadIsRefusedAsTooLarge)
{
    auto w = openWindow(file);
    ASSERT_TRUE(w->HasData());
    const QString large = WriteWideGroupedFile(dir_.path(), QStringLiteral("large"), 50000, 21);
    ScopedScriptedFileDialog files;
    files->queuePath(large);
    messages->clear();
    click(*w, frmELEFAN1::kOpen);
    w->WaitForComputation(); // a file this size is read on a worker
    // Asserted rather than expected, because the next line indexes the first message. The count
    // also shows that the refusal is reported only once.
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_EQ(messages->messages()[0].title, "File Too Large");
    EXPECT_TRUE(sawMessage("The file " + QDir::toNativeSeparators(large) +
                           " holds 1,050,000 records, more than the 1,000,000 the analyses read. It is too large to "
                           "be read."));
    EXPECT_FALSE(w->HasData());
    EXPECT_EQ(w->SSample->count(), 0);
}

TEST_F(ElefanWindowTest, AFileWithoutPeaksIsRefusedWithTheEnginesMessage)
{
    const QString empty = CopyTemplateTo("LFQ", dir_.path(), "nofish");
    LFQHeader header;
    header.SmallestML = 5;
    header.ClassInterval = 2;
    Array2<double> f(1, 2, 1, 5, 0.0);
    // The file is well formed, with two samples of five classes, but every frequency is 0.
    // Asserting the write makes sure that the refusal comes from the missing fish and not from a
    // failed write.
    ASSERT_TRUE(WriteLFQFile(empty, header, std::vector<SampleDate>{{1995, 1, 1}, {1995, 6, 1}}, f));
    auto w = openWindow(empty);
    EXPECT_TRUE(sawMessage(ElefanNoFishMessage()));
    EXPECT_FALSE(w->HasData());
}

TEST_F(ElefanWindowTest, NothingIsComputedPrintedOrPlottedBeforeThereIsSomething)
{
    // No file at all.
    auto w = openWindow(kNoActiveFile);
    EXPECT_FALSE(w->HasData());
    // Index 4 is the step in the Loo boxes but the seed in the C boxes. Both have defaults that
    // need no file, while the seed Loo in box 3 follows from the fish lengths and stays empty.
    EXPECT_EQ(w->txtLoo[4]->text(), "0.10");
    EXPECT_EQ(w->txtC[4]->text(), "0.00");
    EXPECT_TRUE(w->txtLoo[3]->text().isEmpty());
    // Nothing is queued; it records any print dialog the clicks below would open, and none is
    // expected.
    ScopedScriptedPrintDialog printer;
    for (int tab : {0, 1, 2, 3}) {
        w->tabELEFAN1->setCurrentIndex(tab);
        EXPECT_FALSE(w->cmdELEFAN1[frmELEFAN1::kCompute]->isEnabled()) << tab;
        EXPECT_FALSE(w->cmdELEFAN1[frmELEFAN1::kPrint]->isEnabled()) << tab;
        messages->clear();
        // The button is disabled, so this reaches the handler's own check. Without a file the
        // General tab answers like the others, whereas with one it stays silent (see below).
        click(*w, frmELEFAN1::kCompute);
        ASSERT_EQ(messages->messages().size(), 1u) << tab;
        EXPECT_EQ(messages->lastText(), "Please open a grouped length-frequency file before computing.") << tab;
    }

    // A loaded file, no result yet.
    auto loaded = openWindow(file);
    struct Case {
        int tab;
        bool printEnabled, plotEnabled;
    };
    // The surface tab alone offers the plot before there is a result, since it hands on what the
    // user types.
    for (const Case& c : {Case{0, false, false}, Case{1, false, false}, Case{2, false, true}, Case{3, false, false}}) {
        loaded->tabELEFAN1->setCurrentIndex(c.tab);
        EXPECT_EQ(loaded->cmdELEFAN1[frmELEFAN1::kPrint]->isEnabled(), c.printEnabled) << c.tab;
        EXPECT_EQ(loaded->cmdELEFAN1[frmELEFAN1::kPlotVBGF]->isEnabled(), c.plotEnabled) << c.tab;
        EXPECT_EQ(loaded->cmdELEFAN1[frmELEFAN1::kCompute]->isEnabled(), c.tab != 0) << c.tab;
        messages->clear();
        click(*loaded, frmELEFAN1::kPrint);
        EXPECT_EQ(messages->messages().size(), 1u) << c.tab;
        // On the surface tab this button asks a question, which is tested further down with queued
        // answers.
        if (c.tab != 2)
            click(*loaded, frmELEFAN1::kPlotVBGF);
    }
    EXPECT_TRUE(printer->requests().empty());
    EXPECT_FALSE(AnySettingWritten());
    EXPECT_EQ(plotRequests, 0);

    // Compute on the General tab does nothing and says nothing.
    loaded->tabELEFAN1->setCurrentIndex(0);
    messages->clear();
    click(*loaded, frmELEFAN1::kCompute);
    EXPECT_TRUE(messages->messages().empty());

    // The surface's plot question answered No writes nothing and opens nothing; Yes opens the plot.
    loaded->tabELEFAN1->setCurrentIndex(2);
    // The answer must be queued before the click, because the handler asks the question while it
    // runs.
    messages->queueAnswer(MsgResult::No);
    click(*loaded, frmELEFAN1::kPlotVBGF);
    EXPECT_EQ(messages->messages().back().title, "WARNING!");
    EXPECT_EQ(plotRequests, 0);
    messages->queueAnswer(MsgResult::Yes);
    click(*loaded, frmELEFAN1::kPlotVBGF);
    EXPECT_EQ(plotRequests, 1);
    // Even Yes stores nothing: the plot is requested with the six settings still unset.
    EXPECT_FALSE(AnySettingWritten());
}

// Each case starts from the small file's defaults, changes the inputs that break one rule and
// expects a single message and no result.
TEST_F(ElefanWindowTest, InputsTheScoreCannotTakeAreRefusedBeforeComputing)
{
    struct Case {
        const char* name;
        int tab;
        std::function<void(frmELEFAN1&)> set;
        QString message;
    };
    const std::vector<Case> cases{
        {"fixed starting length at Loo", 1,
         [](frmELEFAN1& w) {
             w.chkSP->setChecked(true);
             // Choosing the sample fills the length list, so it comes first. Sample 1 offers 4 to
             // 30 cm in steps of 1, which puts 30 at index 26. The scan Loo is set to the same 30,
             // so equality is already refused.
             w.txtSS->setCurrentIndex(0);
             w.txtSL->setCurrentIndex(26); // 30 cm
             w.txtLoo[2]->setText("30");
         },
         ElefanStartAboveScanLooMessage()},
        {"surface without a starting point", 2, [](frmELEFAN1&) {}, ElefanStartPointMissingMessage()},
        {"surface Loo from at the starting length", 2,
         [](frmELEFAN1& w) {
             w.txtSS2->setCurrentIndex(0);
             w.txtSL2->setCurrentIndex(26); // 30 cm
             w.txtLoo[0]->setText("30");
         },
         ElefanStartAboveLooRangeMessage()},
        {"surface Loo fixed", 2,
         [](frmELEFAN1& w) {
             w.txtSS2->setCurrentIndex(0);
             // Index 0 is 4 cm, well below 50, so only the equal ends of the range can cause the
             // refusal.
             w.txtSL2->setCurrentIndex(0);
             w.txtLoo[0]->setText("50");
             w.txtLoo[1]->setText("50");
         },
         ElefanLooFixedMessage()},
        {"surface Loo range reaching down to the starting length", 2,
         [](frmELEFAN1& w) {
             w.txtSS2->setCurrentIndex(0);
             w.txtSL2->setCurrentIndex(26); // 30 cm
             w.txtLoo[0]->setText("50");
             // The range runs downwards, from 50 to 25. Its first value lies above the 30 cm
             // start, so a check of that box alone would miss this case.
             w.txtLoo[1]->setText("25");
         },
         ElefanStartAboveLooRangeMessage()},
        {"negative step", 3, [](frmELEFAN1& w) { w.txtK[3]->setText("-0.1"); }, ElefanNegativeStepMessage()},
        {"seed K too large", 3, [](frmELEFAN1& w) { w.txtK[2]->setText("10.01"); }, ElefanSeedKMessage()},
        {"constant start at the seed Loo", 3,
         [](frmELEFAN1& w) {
             // This option selects the constant starting point; the seed Loo of 30 then equals the
             // starting length.
             w.optSearch[1]->setChecked(true);
             w.SSample->setCurrentIndex(0);
             w.SLength->setCurrentIndex(26); // 30 cm
             w.txtLoo[3]->setText("30");
         },
         ElefanSearchStartLengthMessage()},
        {"a scan Loo that is no number", 1, [](frmELEFAN1& w) { w.txtLoo[2]->setText("4x"); },
         "The input for the asymptotic length (Loo) is invalid. Please check input."},
    };
    for (const Case& c : cases) {
        // A new window for each case keeps edited boxes from carrying over into the next one.
        auto w = openWindow(file);
        w->tabELEFAN1->setCurrentIndex(c.tab);
        c.set(*w);
        // Cleared after the inputs are set, so that the count below covers the click alone.
        messages->clear();
        click(*w, frmELEFAN1::kCompute);
        EXPECT_FALSE(w->IsComputing()) << c.name;
        ASSERT_EQ(messages->messages().size(), 1u) << c.name;
        EXPECT_EQ(messages->lastText(), c.message) << c.name;
        EXPECT_EQ(messages->messages().back().icon, MsgIcon::Exclamation) << c.name;
        // Box 6 shows the Loo of a finished K-scan and the grid a finished surface; both must be
        // empty whichever tab the case used.
        EXPECT_TRUE(w->txtELEFAN1[6]->text().isEmpty()) << c.name;
        EXPECT_EQ(w->grdELEFAN1->MaxRows(), 0) << c.name;
    }
}
