// The component-separation windows driven as a user drives them: picking on
// the ln-difference plot, Continue, Save MSD and the next sample in
// Bhattacharya's window; typed start means, Compute, Save MSD and Redo in the
// NORMSEP window; stored groups, failed saves, unreadable files and printing.
#include "DrawnTickLabels.h"
#include "HeldLongTasks.h"
#include "LargerWindows.h"
#include "MetreClasses.h"
#include "PdfText.h"
#include "ResultSaveRefusal.h"
#include "SeparationSamples.h"
#include "TestEnvironment.h"
#include "TickLabelInk.h"
#include "WindowWaits.h"

#include "analyses/mpa/ComponentGrid.h"
#include "analyses/mpa/SeparationWindowParts.h"
#include "analyses/mpa/frmBhattacJov.h"
#include "analyses/mpa/frmNORMSEP_Simplex.h"
#include "common/NumericInput.h"
#include "common/SpreadGrid.h"
#include "common/SpreadGridModel.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "core/SettingsStore.h"
#include "datafiles/DataReaders.h"
#include "datafiles/LFQWriter.h"
#include "datafiles/MSDWriter.h"
#include "datafiles/SharedData.h"
#include "editors/lf/frmMSD.h"
#include "graphics/LabelRow.h"
#include "graphics/PictureArea.h"
#include "graphics/PrintDialogService.h"
#include "numerics/NormalMixtureFit.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

const std::vector<KnownComponent> kSample1{{20, 2, 3000}, {34, 3, 2000}};
const std::vector<KnownComponent> kSample2{{24, 2, 2500}, {38, 3, 1500}};

// The header of a file of `classes` classes of `interval` cm from `lowerLimit` cm.
LFQHeader FileHeader(double lowerLimit, double interval, int classes, int samples)
{
    LFQHeader h;
    h.SpeciesName = QStringLiteral("Leiognathus");
    h.OtherID = QStringLiteral("Beach seine");
    h.Unit = QStringLiteral("cm");
    h.MeasurementType = QStringLiteral("TL");
    h.Remarks = QStringLiteral("monthly");
    h.LowerLimit = lowerLimit;
    h.ClassInterval = interval;
    h.SmallestML = lowerLimit + interval / 2;
    h.NumClasses = classes;
    h.LargestML = h.SmallestML + (classes - 1) * interval;
    h.UpperLimit = lowerLimit + classes * interval;
    h.NumSamples = samples;
    return h;
}

// Three samples over 60 classes of 1 cm from 10 cm; the third holds fish in
// one class only.
QString WriteThreeSamples(const QString& folder)
{
    const LFQHeader h = FileHeader(10, 1, 60, 3);
    Array2<double> f(1, 3, 1, 60, 0.0);
    const SampleLF s1 = MakeMixtureSample(kSample1, 10, 1, 60), s2 = MakeMixtureSample(kSample2, 10, 1, 60);
    for (int c = 1; c <= 60; ++c) {
        const float lower = 10.0f + static_cast<float>(c - 1);
        const int p1 = static_cast<int>(std::lround(lower - s1.LowerLimit));
        const int p2 = static_cast<int>(std::lround(lower - s2.LowerLimit));
        f(1, c) = s1.Frequencies.contains(p1) ? s1.Frequencies(p1) : 0.0;
        f(2, c) = s2.Frequencies.contains(p2) ? s2.Frequencies(p2) : 0.0;
    }
    f(3, 15) = 40;
    const QString path = CopyTemplateTo(QStringLiteral("LFQ"), folder, QStringLiteral("stock"));
    QString error;
    if (!WriteLFQFile(path, h, std::vector<SampleDate>{{1990, 3, 12}, {1990, 5, 12}, {1990, 7, 12}}, f, &error))
        ADD_FAILURE() << error.toStdString();
    // The writer names the file .lfq already; keep the path as written.
    return path;
}

QString WriteJunk(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("not a database");
    return path;
}

// The axes of a histogram of the separation windows (user scale 0 to 100, the
// plot from x 10 to 98 and from y 5 to 80), read from the picture's pixels:
// every tick's label on its tick, the length title under the labels, the
// frequency title turned upward, centred on the picture's height, left of
// the labels. Gives the gaps in pixels between the titles and their labels
// (x under the length labels, y left of the frequency labels), which are the
// same at any size of the picture, give or take the pixel a text snaps to.
QPoint ExpectHistogramAxesInPlace(const QImage& image)
{
    SCOPED_TRACE(testing::Message() << "picture of " << image.width() << " x " << image.height());
    const double W = image.width() / 100.0, H = image.height() / 100.0;
    // The length ticks hang a hundredth of the width under the axis at y 80.
    const int belowAxis = static_cast<int>(80 * H) + 2;
    const std::vector<InkRun> xTicks =
        InkedColumns(image, belowAxis, std::max(belowAxis, static_cast<int>(80 * H + W) - 1), static_cast<int>(10 * W) + 2);
    EXPECT_GE(xTicks.size(), 3u);
    for (const InkRun& tick : xTicks)
        ExpectLabelUnderTick(image, tick.centre(), 85 * H - 2, 12);
    // The frequency ticks reach a hundredth of the width left of the axis at x 10.
    const std::vector<InkRun> yTicks = InkedRows(image, static_cast<int>(9 * W) + 2, static_cast<int>(10 * W) - 2);
    EXPECT_GE(yTicks.size(), 3u);
    for (const InkRun& tick : yTicks)
        ExpectLabelEndingAt(image, static_cast<int>(9 * W) - 2, 9 * W, tick.centre(), 10);

    QPoint gaps;
    // Under the axis: the rows of the labels, then those of the length title,
    // which begins at the picture's middle.
    const std::vector<InkRun> under = InkedRows(image, 0, image.width() - 1, static_cast<int>(85 * H));
    EXPECT_EQ(under.size(), 2u);
    if (under.size() >= 2) {
        gaps.setX(under[1].first - under[0].last);
        const QRect title = InkedBox(image, QRect(0, under[1].first, image.width(), under[1].last - under[1].first + 1));
        EXPECT_NEAR(title.left(), 50 * W, 2.0);
    }
    // Left of the axis: the columns of the frequency title, then those of the labels.
    std::vector<bool> inked(static_cast<std::size_t>(9 * W) - 1, false);
    for (int x = 0; x < static_cast<int>(inked.size()); ++x)
        inked[static_cast<std::size_t>(x)] = !InkedBox(image, QRect(x, 0, 1, image.height())).isEmpty();
    const std::vector<InkRun> left = tick_label_ink::Runs(inked, 1);
    EXPECT_GE(left.size(), 2u);
    if (left.size() >= 2) {
        gaps.setY(left[1].first - left[0].last);
        const QRect title =
            InkedBox(image, QRect(left[0].first, 0, left[0].last - left[0].first + 1, image.height()));
        EXPECT_GT(title.height(), 2 * title.width()); // turned
        EXPECT_NEAR(title.center().y(), 50 * H, 3.0);
    }
    return gaps;
}

void ExpectSameGaps(QPoint gaps, QPoint asOpened)
{
    EXPECT_NEAR(gaps.x(), asOpened.x(), 1) << "length title under its labels";
    EXPECT_NEAR(gaps.y(), asOpened.y(), 1) << "frequency title left of its labels";
}

class SeparationWindowTest : public TempDirTest {
protected:
    void SetUp() override
    {
        ResetSharedData();
        lfq = WriteThreeSamples(dir_.path());
        msd = MSDPathForLFQ(lfq);
        SetActiveFilePath(lfq);
    }
    void TearDown() override
    {
        ResetSharedData();
        SetActiveFilePath(kNoActiveFile);
    }
    bool saidSomething(const QString& start)
    {
        for (const MessageRecord& m : messages->messages())
            if (m.text.startsWith(start))
                return true;
        return false;
    }

    ScopedScriptedResponder messages;
    QString lfq, msd;
};

class BhattacharyaWindowTest : public SeparationWindowTest {
protected:
    std::unique_ptr<frmBhattacJov> open()
    {
        auto w = std::make_unique<frmBhattacJov>();
        w->show();
        w->tabs->setCurrentIndex(1);
        return w;
    }
    // Moves onto the ln-difference point at the boundary length and clicks it.
    void pickAt(frmBhattacJov& w, double length)
    {
        const int k = PointAt(w.analysis().sample(), length);
        const QPointF user = w.PointPosition(k);
        const QPoint device = w.PicBhattacLog->toDevice(user.x(), user.y()).toPoint();
        QTest::mouseMove(w.PicBhattacLog, device);
        QTest::mouseClick(w.PicBhattacLog, Qt::LeftButton, {}, device);
    }
    void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
};

TEST_F(BhattacharyaWindowTest, PickContinueSaveAndTheNextSample)
{
    auto w = open();
    EXPECT_EQ(w->txtGeneral[0]->text(), lfq);
    EXPECT_EQ(w->txtGeneral[4]->text(), "69.5");
    ASSERT_EQ(w->cmbBhattac->count(), 3);
    EXPECT_EQ(w->SelectedSample(), 1);
    ASSERT_TRUE(w->PickingEnabled());

    // The same point twice.
    pickAt(*w, 16);
    messages->clear();
    pickAt(*w, 16);
    EXPECT_EQ(messages->lastText(), "Second point should be right of the first selected point.");
    pickAt(*w, 22);
    EXPECT_EQ(w->cmdBhattac[frmBhattacJov::kSaveOrContinue]->text(), "&Continue");
    EXPECT_NEAR(ConvertTextToDouble(w->txtBhattac[2]->text()), 20.0, 1.0);
    EXPECT_EQ(w->txtBhattac[5]->text(), "n.a");
    const QString shownMean = w->txtBhattac[2]->text();
    click(w->cmdBhattac[frmBhattacJov::kSaveOrContinue]);
    SpreadGridModel& grid = *w->spdBhattac;
    EXPECT_DOUBLE_EQ(ConvertTextToDouble(grid.Text(kMeanCol, 1)), ConvertTextToDouble(shownMean));
    EXPECT_EQ(grid.Text(kSICol, 1), "n.a");

    pickAt(*w, 31);
    pickAt(*w, 38);
    EXPECT_NEAR(ConvertTextToDouble(w->txtBhattac[2]->text()), 34.0, 1.0);
    EXPECT_NEAR(ConvertTextToDouble(w->txtBhattac[5]->text()), 14.0 / 2.5, 1.0);
    click(w->cmdBhattac[frmBhattacJov::kSaveOrContinue]);
    EXPECT_EQ(grid.DataRowCnt(), 2);
    EXPECT_GT(ConvertTextToDouble(grid.Text(kSICol, 2)), 2.0);

    // Save MSD: the new file is created, sample 1's groups are in it under
    // sample 1's date, and the next sample is offered.
    messages->clear();
    messages->queueAnswer(MsgResult::Yes); // create the file
    messages->queueAnswer(MsgResult::Yes); // proceed to the next sample
    click(w->cmdBhattac[frmBhattacJov::kSaveOrContinue]);
    EXPECT_TRUE(saidSomething("The file " + msd + " will be created."));
    EXPECT_EQ(messages->lastText(),
              "Parameters for sample 1 were saved to the file. Do you want to proceed to next sample?");
    EXPECT_EQ(w->SelectedSample(), 2);
    EXPECT_EQ(w->spdBhattac->DataRowCnt(), 0);
    // Nothing shown of sample 1: neither the pointer of its last click nor its statistics.
    for (const QLineEdit* box : w->txtBhattac)
        EXPECT_EQ(box->text(), "") << box->objectName().toStdString();
    const auto stored = ReadStoredGroups(msd, {1990, 3, 12});
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), 2u);
    EXPECT_NEAR((*stored)[0].mean, 20.0, 1.0);
    EXPECT_NEAR((*stored)[1].mean, 34.0, 1.0);
    ReadMSD(msd);
    ASSERT_FALSE(ReadError);
    EXPECT_EQ(ActiveDataHeader.SpeciesName, "Leiognathus");

    // Sample 2: one group, saved beside sample 1's.
    pickAt(*w, 20);
    pickAt(*w, 26);
    click(w->cmdBhattac[frmBhattacJov::kSaveOrContinue]);
    messages->clear();
    messages->queueAnswer(MsgResult::No);
    click(w->cmdBhattac[frmBhattacJov::kSaveOrContinue]);
    EXPECT_EQ(ReadStoredGroups(msd, {1990, 5, 12})->size(), 1u);
    EXPECT_EQ(ReadStoredGroups(msd, {1990, 3, 12})->size(), 2u);
    EXPECT_EQ(w->SelectedSample(), 2);

    // Sample 3 has fish in one class: nothing to pick; saving it is the last.
    messages->clear();
    w->cmbBhattac->setCurrentIndex(2);
    EXPECT_FALSE(w->PickingEnabled());
    EXPECT_EQ(messages->messages().size(), 1u);
    click(w->cmdBhattac[frmBhattacJov::kSaveOrContinue]);
    EXPECT_EQ(messages->lastText(),
              "Parameters for sample 3 were saved to the file. All samples have been processed.");
}

// In a file in metres with classes of 0.001 m the read-out of the point
// under the pointer names the limit between two classes with the decimals
// that tell the limits apart (0.013, 0.014, not the 0.01 of all of them).
// The General tab names the largest midlength as the file's editor labels
// its class: 29.0 for classes of 1 cm ending at 29 cm, 25.95 for classes of
// 0.1 cm, 69.5 as ever.
TEST_F(BhattacharyaWindowTest, TheGeneralTabNamesTheLargestMidlengthAsTheEditorLabelsIt)
{
    const QString p = QLocale().decimalPoint();
    const struct {
        const char* name;
        double lowerLimit, interval;
        int classes;
        QString shown;
    } cases[] = {
        {"whole", 9.5, 1, 20, "29" + p + "0"},
        {"tenths", 25.5, 0.1, 5, "25" + p + "95"},
        {"halves", 10, 1, 60, "69" + p + "5"},
    };
    auto w = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Array2<double> f(1, 1, 1, c.classes, 5.0);
        const QString file = CopyTemplateTo(QStringLiteral("LFQ"), dir_.path(), QString::fromLatin1(c.name));
        QString error;
        ASSERT_TRUE(WriteLFQFile(file, FileHeader(c.lowerLimit, c.interval, c.classes, 1),
                                 std::vector<SampleDate>{{1991, 4, 9}}, f, &error))
            << error.toStdString();
        ScopedScriptedFileDialog files;
        files->queuePath(file);
        click(w->cmdBhattac[frmBhattacJov::kOpen]);
        ASSERT_EQ(w->txtGeneral[0]->text(), file);
        EXPECT_EQ(w->txtGeneral[4]->text(), c.shown);
    }
}

TEST_F(BhattacharyaWindowTest, TheReadOutNamesTheClassLimitOfEachPointInAFileInMetres)
{
    SetActiveFilePath(WriteMetreClassesFile(dir_.path()));
    auto w = open();
    ASSERT_TRUE(w->PickingEnabled()) << messages->lastText().toStdString();
    const SampleLF& sample = w->analysis().sample();
    const int points = w->analysis().boundaries().size();
    ASSERT_GE(points, 10);
    for (const int k : {1, 2, points / 2, points}) {
        const QPointF user = w->PointPosition(k);
        QTest::mouseMove(w->PicBhattacLog, w->PicBhattacLog->toDevice(user.x(), user.y()).toPoint());
        const QString shown = w->txtBhattac[0]->text();
        // Point k lies at the upper limit of the sample's k-th class.
        EXPECT_EQ(ClassNamedBy(shown, sample.LowerLimit + sample.ClassInterval, sample.ClassInterval), k)
            << shown.toStdString() << " at point " << k;
    }
}

TEST_F(BhattacharyaWindowTest, AStoredSampleOpensWithItsGroupsAndRedoStartsAgain)
{
    ASSERT_TRUE(WriteMSDSample(msd, MSDHeader{}, MSDHeaderRule::Replace, {1990, 3, 12}, {{20, 2, 3000}, {34, 3, 2000}},
                               ComputedFrom::NoFile()));
    messages->queueAnswer(MsgResult::No); // no backup
    auto w = open();
    EXPECT_EQ(messages->messages().front().title, "WARNING!");
    SpreadGridModel& grid = *w->spdBhattac;
    EXPECT_EQ(grid.DataRowCnt(), 2);
    EXPECT_EQ(grid.Text(kSICol, 2), "5.6"); // (34 - 20) / ((2 + 3) / 2), every digit
    EXPECT_FALSE(w->PicBhattacLog->isVisible());
    EXPECT_TRUE(w->lblPrevious->isVisible());

    click(w->cmdBhattac[frmBhattacJov::kRedo]);
    EXPECT_EQ(grid.DataRowCnt(), 0);
    EXPECT_TRUE(w->PicBhattacLog->isVisible());
    EXPECT_TRUE(w->analysis().groups().empty());
    pickAt(*w, 16);
    pickAt(*w, 22);
    EXPECT_EQ(w->txtBhattac[5]->text(), "n.a") << "after Redo the first group again has no index";
}

TEST_F(BhattacharyaWindowTest, BackupOfTheStoredFileAndItsFailure)
{
    ASSERT_TRUE(WriteMSDSample(msd, MSDHeader{}, MSDHeaderRule::Replace, {1990, 3, 12}, {{20, 2, 3000}},
                               ComputedFrom::NoFile()));
    ScopedScriptedFileDialog files;
    const QString copy = path("backup.msd");
    files->queuePath(copy);
    messages->queueAnswer(MsgResult::Yes);
    auto w = open();
    EXPECT_TRUE(saidSomething("A duplicate data file was saved to " + copy));
    EXPECT_EQ(ReadStoredGroups(copy, {1990, 3, 12})->size(), 1u);

    messages->clear();
    files->queuePath(path("no-such-folder/backup.msd"));
    messages->queueAnswer(MsgResult::Yes);
    w->Initialize(lfq);
    EXPECT_FALSE(saidSomething("A duplicate data file was saved"));
    EXPECT_EQ(messages->messages().back().title, "Save Failed");
}

TEST_F(BhattacharyaWindowTest, TheBackupIntoAFileOpenInAnEditorWithChangesAsksAndReloadsIt)
{
    ASSERT_TRUE(WriteMSDSample(msd, MSDHeader{}, MSDHeaderRule::Replace, {1990, 3, 12}, {{20, 2, 3000}},
                               ComputedFrom::NoFile()));
    const QString copy = path("backup.msd");
    ASSERT_TRUE(WriteMSDSample(copy, MSDHeader{}, MSDHeaderRule::Replace, {1990, 5, 12}, {{24, 2, 2500}},
                               ComputedFrom::NoFile()));
    frmMSD editor;
    editor.SetCaption(copy);
    editor.show();
    ASSERT_TRUE(editor.OpenFile());
    QTest::keyClicks(editor.txtMSD[1], "X");
    ASSERT_FALSE(editor.IsSaved());
    const SpreadGrid& g = *editor.grdData();
    ASSERT_DOUBLE_EQ(ConvertTextToDouble(g.Text(4, 1)), 24);

    // No to giving up the editor's change: no copy, no failure message.
    const auto bytes = [&copy] {
        QFile f(copy);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    ScopedScriptedFileDialog files;
    files->queuePath(copy);
    messages->queueAnswer(MsgResult::Yes); // save the previous estimates
    messages->queueAnswer(MsgResult::No);
    auto w = open();
    EXPECT_TRUE(saidSomething("The file " + copy + " is open in an editor that has unsaved changes."));
    EXPECT_FALSE(saidSomething("A duplicate data file was saved"));
    EXPECT_NE(messages->messages().back().title, "Save Failed");
    EXPECT_EQ(bytes(), before);
    EXPECT_FALSE(editor.IsSaved());

    // Yes: the copy is made and the editor shows it.
    messages->clear();
    files->queuePath(copy);
    messages->queueAnswer(MsgResult::Yes);
    messages->queueAnswer(MsgResult::Yes);
    w->Initialize(lfq);
    EXPECT_TRUE(saidSomething("A duplicate data file was saved to " + copy));
    EXPECT_TRUE(editor.IsSaved());
    EXPECT_DOUBLE_EQ(ConvertTextToDouble(g.Text(4, 1)), 20);
    EXPECT_EQ(g.Text(2, 1).toInt(), 3);
}

// Another program adds fish to the first class of sample 1.
void ChangeFirstSample(const QString& lfq)
{
    ChangeFileWithSql(lfq, QStringLiteral("UPDATE \"GLF_Measures\" SET \"Frequency\" = \"Frequency\" + 50 "
                                          "WHERE rowid = (SELECT MIN(rowid) FROM \"GLF_Measures\")"));
}

TEST_F(BhattacharyaWindowTest, GroupsOfAFileChangedSinceTheyWereSeparatedAreNotSaved)
{
    auto w = open();
    ASSERT_TRUE(ActivateWindow(w.get()));
    pickAt(*w, 16);
    pickAt(*w, 22);
    click(w->cmdBhattac[frmBhattacJov::kSaveOrContinue]);
    ASSERT_EQ(w->spdBhattac->DataRowCnt(), 1);

    ChangeFirstSample(lfq);
    messages->clear();
    click(w->cmdBhattac[frmBhattacJov::kSaveOrContinue]);
    EXPECT_TRUE(OnlySaveRefusedFor(*messages, lfq)) << "nothing asked before the refusal";
    EXPECT_FALSE(QFileInfo::exists(msd));
    EXPECT_EQ(w->SelectedSample(), 1);
    EXPECT_FALSE(w->findChild<QLabel*>(QStringLiteral("lblOutOfDate"))->isHidden());

    // Read again with "..." and separated again: saved.
    ScopedScriptedFileDialog files;
    files->queuePath(lfq);
    click(w->cmdBhattac[frmBhattacJov::kOpen]);
    QApplication::processEvents(); // the window lays itself out again without the line
    pickAt(*w, 16);
    pickAt(*w, 22);
    click(w->cmdBhattac[frmBhattacJov::kSaveOrContinue]);
    messages->clear();
    messages->queueAnswer(MsgResult::Yes); // create the file
    messages->queueAnswer(MsgResult::No);  // stay on the sample
    click(w->cmdBhattac[frmBhattacJov::kSaveOrContinue]);
    EXPECT_TRUE(saidSomething("Parameters for sample 1 were saved")) << messages->lastText().toStdString();
    EXPECT_EQ(ReadStoredGroups(msd, {1990, 3, 12})->size(), 1u);
}

TEST_F(BhattacharyaWindowTest, AFailedSaveSaysSoAndLeavesTheFile)
{
    ASSERT_TRUE(WriteMSDSample(msd, MSDHeader{}, MSDHeaderRule::Replace, {1990, 5, 12}, {{24, 2, 2500}},
                               ComputedFrom::NoFile()));
    messages->queueAnswer(MsgResult::No);
    auto w = open();
    pickAt(*w, 16);
    pickAt(*w, 22);
    click(w->cmdBhattac[frmBhattacJov::kSaveOrContinue]);
    // The disk fills while the new file is built beside the old one.
    messages->clear();
    {
        ScopedFileSizeLimit full(QFileInfo(msd).size() / 2);
        click(w->cmdBhattac[frmBhattacJov::kSaveOrContinue]);
    }
    EXPECT_EQ(messages->messages().back().title, "Save Failed");
    EXPECT_FALSE(saidSomething("Parameters for sample"));
    EXPECT_EQ(ReadStoredGroups(msd, {1990, 3, 12})->size(), 0u);
    EXPECT_EQ(ReadStoredGroups(msd, {1990, 5, 12})->size(), 1u);
    EXPECT_EQ(w->SelectedSample(), 1);
}

TEST_F(BhattacharyaWindowTest, AnUnreadableFileKeepsTheWindowOnItsFile)
{
    auto w = open();
    ScopedScriptedFileDialog files;
    files->queuePath(WriteJunk(path("bad.lfq")));
    messages->clear();
    click(w->cmdBhattac[frmBhattacJov::kOpen]);
    EXPECT_EQ(messages->lastText(), CorruptedFileMessage(path("bad.lfq")));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->txtGeneral[0]->text(), lfq);
    EXPECT_EQ(w->cmbBhattac->count(), 3);
    // The copy taken at load still serves.
    pickAt(*w, 16);
    pickAt(*w, 22);
    EXPECT_NEAR(ConvertTextToDouble(w->txtBhattac[2]->text()), 20.0, 1.0);
}

TEST_F(BhattacharyaWindowTest, PrintToPdfAndBitmap)
{
    auto w = open();
    pickAt(*w, 16);
    pickAt(*w, 22);
    click(w->cmdBhattac[frmBhattacJov::kSaveOrContinue]);
    ScopedScriptedPrintDialog printer;
    ScopedScriptedFileDialog files;
    printer->queuePrint(path("groups.pdf"));
    click(w->cmdBhattac[frmBhattacJov::kPrint]);
    EXPECT_GT(QFileInfo(path("groups.pdf")).size(), 0);
    printer->queueSaveAsBitmap();
    files->queuePath(path("groups.bmp"));
    click(w->cmdBhattac[frmBhattacJov::kPrint]);
    EXPECT_GT(QFileInfo(path("groups.bmp")).size(), 0);
}

TEST_F(BhattacharyaWindowTest, TheHistogramsLabelsStayOnTheirTicksInALargerWindow)
{
    auto w = open();
    ASSERT_TRUE(ActivateWindow(w.get()));
    PictureArea& picture = *w->PicBhattacHist;
    const QImage asOpened = picture.image();
    const QPoint gaps = ExpectHistogramAxesInPlace(asOpened);
    for (const Enlargement& e : {MaximisedInTheWorkArea(), DraggedLarger()}) {
        SCOPED_TRACE(e.what);
        InLargerWindow(e, *w, picture, asOpened, [&] {
            // The titles keep their distance from the labels in pixels.
            ExpectSameGaps(ExpectHistogramAxesInPlace(picture.image()), gaps);
        });
    }
}

// The separation index of two components given in hundredths, to the given
// decimals rounded half away from zero, in whole numbers: no floating point
// lies between the decimals and the text.
QString ExactIndexText(long long meanBefore, long long sdBefore, long long mean, long long sd, int decimals)
{
    long long scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    const long long num = 2 * (mean - meanBefore) * scale, den = sdBefore + sd; // scale x index = num / den
    const long long units = (2 * num + den) / (2 * den);
    return QStringLiteral("%1.%2").arg(units / scale).arg(units % scale, decimals, 10, QLatin1Char('0'));
}

// Three components whose means and s.d.s, to two decimals, give indices of
// exactly 2, (10.00 - 6.69) / ((0.93 + 2.38) / 2), and 21.065, (52.13 - 10.00)
// / ((2.38 + 1.62) / 2). In single precision the first comes out 1.9999999
// and warned "SI=2.00 ... is less than 2", in double 1.9999999999999998; the
// second comes out 21.0649999 ("21.06") in single precision. Each class of
// the sample (1 cm from 2 cm) holds N h phi at its midpoint for the
// component whose stretch it lies in, so the ln differences of a stretch lie
// exactly on that component's line and the picks give the components back.
TEST_F(BhattacharyaWindowTest, AnIndexOfTwoWarnsOfNothingAndBothWindowsShowTheSameIndices)
{
    const struct {
        int mean, sd; // hundredths
        double number, fromMid; // the classes of midlength fromMid and above hold it
        double pickFrom, pickTo; // boundary lengths of the two picks
    } components[3] = {{669, 93, 1000, 0, 3, 6}, {1000, 238, 5000, 8, 13, 17}, {5213, 162, 2000, 31, 47, 51}};
    const int classes = 53;
    Array2<double> f(1, 1, 1, classes, 0.0);
    for (int c = 1; c <= classes; ++c) {
        const double mid = 2.5 + (c - 1);
        int k = 0;
        while (k < 2 && mid >= components[k + 1].fromMid)
            ++k;
        const double m = components[k].mean / 100.0, s = components[k].sd / 100.0;
        const double n = components[k].number * std::exp(-0.5 * (mid - m) * (mid - m) / (s * s)) / (s * std::sqrt(2 * std::numbers::pi));
        f(1, c) = n < 1e-3 ? 0.0 : n;
    }
    const QString file = CopyTemplateTo(QStringLiteral("LFQ"), dir_.path(), QStringLiteral("exact"));
    QString error;
    ASSERT_TRUE(WriteLFQFile(file, FileHeader(2, 1, classes, 1), std::vector<SampleDate>{{1991, 4, 9}}, f, &error))
        << error.toStdString();
    SetActiveFilePath(file);
    // Shown with two decimals in the box, three in the grids.
    const QString expected[2] = {ExactIndexText(669, 93, 1000, 238, 2), ExactIndexText(1000, 238, 5213, 162, 2)};
    const QString inGrid[2] = {ExactIndexText(669, 93, 1000, 238, 3), ExactIndexText(1000, 238, 5213, 162, 3)};

    auto w = open();
    ASSERT_EQ(w->txtGeneral[0]->text(), file);
    messages->clear();
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k + 1);
        pickAt(*w, components[k].pickFrom);
        pickAt(*w, components[k].pickTo);
        ASSERT_EQ(w->cmdBhattac[frmBhattacJov::kSaveOrContinue]->text(), "&Continue") << messages->lastText().toStdString();
        EXPECT_EQ(ConvertTextToDouble(w->txtBhattac[2]->text()), components[k].mean / 100.0);
        EXPECT_EQ(ConvertTextToDouble(w->txtBhattac[3]->text()), components[k].sd / 100.0);
        if (k > 0) {
            EXPECT_EQ(w->txtBhattac[5]->text(), expected[k - 1]);
        }
        click(w->cmdBhattac[frmBhattacJov::kSaveOrContinue]);
    }
    for (const MessageRecord& m : messages->messages())
        EXPECT_NE(m.title, "WARNING: SI < 2") << m.text.toStdString();
    for (int row : {2, 3})
        EXPECT_EQ(w->spdBhattac->model()->DisplayText(kSICol, row), inGrid[row - 2]) << row;

    // Saved, and read back by NORMSEP from the file: the same indices.
    messages->queueAnswer(MsgResult::Yes); // create the file
    click(w->cmdBhattac[frmBhattacJov::kSaveOrContinue]);
    ASSERT_TRUE(ReadStoredGroups(MSDPathForLFQ(file), {1991, 4, 9}).value_or(std::vector<MSDGroup>{}).size() == 3)
        << messages->lastText().toStdString();
    messages->queueAnswer(MsgResult::No); // no backup
    auto normsep = std::make_unique<frmNORMSEP_Simplex>();
    normsep->show();
    ASSERT_EQ(normsep->spdNORMSEP->DataRowCnt(), 3);
    for (int row : {2, 3})
        EXPECT_EQ(normsep->spdNORMSEP->model()->DisplayText(kSICol, row), inGrid[row - 2]) << row;
}

class NormsepWindowTest : public SeparationWindowTest {
protected:
    std::unique_ptr<frmNORMSEP_Simplex> open()
    {
        auto w = std::make_unique<frmNORMSEP_Simplex>();
        w->show();
        return w;
    }
    // As the grid's cell editor commits a typed value.
    void type(frmNORMSEP_Simplex& w, int col, int row, const QString& text)
    {
        SpreadGridModel* m = w.spdNORMSEP->model();
        ASSERT_TRUE(m->setData(m->index(row - 1, col - 1), text, Qt::EditRole));
    }
    void click(frmNORMSEP_Simplex& w, int command)
    {
        QTest::mouseClick(w.cmdNORMSEP[static_cast<std::size_t>(command)], Qt::LeftButton);
        w.WaitForComputation();
    }
    // The window made active, two groups started at 19 and 35 cm and fitted.
    void activateAndFitTwoGroups(frmNORMSEP_Simplex& w)
    {
        ASSERT_TRUE(ActivateWindow(&w));
        type(w, kApproxMeanCol, 1, "19");
        type(w, kApproxMeanCol, 2, "35");
        click(w, frmNORMSEP_Simplex::kCompute);
        ASSERT_TRUE(w.analysis().result() && w.analysis().result()->fitted);
    }
};

TEST_F(NormsepWindowTest, ComputeSaveRedo)
{
    auto w = open();
    ASSERT_EQ(w->cmbNORMSEP->count(), 3);
    // Nothing typed.
    messages->clear();
    click(*w, frmNORMSEP_Simplex::kCompute);
    EXPECT_EQ(messages->lastText(), kNoStartMeansMessage);

    type(*w, kApproxMeanCol, 1, "19");
    type(*w, kApproxMeanCol, 2, "35");
    click(*w, frmNORMSEP_Simplex::kCompute);
    EXPECT_TRUE(w->isEnabled());
    ASSERT_TRUE(w->analysis().result() && w->analysis().result()->fitted);
    SpreadGridModel& grid = *w->spdNORMSEP;
    // The window's driver gives what the fit gives called directly.
    NormsepStart start;
    start.means = Array1<double>(0, {19, 35});
    start.sds = Array1<double>(0, {0, 0});
    start.proportions = Array1<double>(0, {0});
    const MixtureFitResult direct = RunNormsepFit(start, MakeMixtureSample(kSample1, 10, 1, 60));
    ASSERT_TRUE(direct.fitted);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(ConvertTextToDouble(grid.Text(kMeanCol, i + 1)), direct.components(i, 0), 1e-9);
        EXPECT_NEAR(ConvertTextToDouble(grid.Text(kMeanCol, i + 1)), kSample1[static_cast<std::size_t>(i)].mean, 0.2);
        EXPECT_NEAR(ConvertTextToDouble(grid.Text(kPopulationCol, i + 1)), direct.components(i, 3), 1e-6);
    }
    EXPECT_EQ(grid.Text(kSICol, 1), "n.a.");

    // Save MSD into a new file, under sample 1's own date, with the file's
    // header and the remarks of a computed file; decline the next sample.
    messages->clear();
    messages->queueAnswer(MsgResult::Yes);
    messages->queueAnswer(MsgResult::No);
    click(*w, frmNORMSEP_Simplex::kSave);
    EXPECT_EQ(messages->lastText(), "Parameters for sample " + w->cmbNORMSEP->itemText(0) +
                                        " were saved to the file. Do you want to proceed to next sample?");
    const auto stored = ReadStoredGroups(msd, {1990, 3, 12});
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), 2u);
    ReadMSD(msd);
    ASSERT_FALSE(ReadError);
    EXPECT_EQ(ActiveDataHeader.SpeciesName, "Leiognathus");
    EXPECT_TRUE(ActiveDataHeader.Remarks.endsWith("; Data computed from length frequencies"));

    // Redo clears the grid; the sample's stored groups come back when it is chosen again.
    click(*w, frmNORMSEP_Simplex::kRedo);
    EXPECT_EQ(grid.DataRowCnt(), 0);
    w->cmbNORMSEP->setCurrentIndex(1);
    w->cmbNORMSEP->setCurrentIndex(0);
    EXPECT_EQ(grid.DataRowCnt(), 2);
    EXPECT_EQ(grid.Text(kApproxMeanCol, 1), grid.Text(kMeanCol, 1));

    // Print to PDF and to a bitmap.
    ScopedScriptedPrintDialog printer;
    ScopedScriptedFileDialog files;
    printer->queuePrint(path("normsep.pdf"));
    click(*w, frmNORMSEP_Simplex::kPrint);
    EXPECT_GT(QFileInfo(path("normsep.pdf")).size(), 0);
    printer->queueSaveAsBitmap();
    files->queuePath(path("normsep.bmp"));
    click(*w, frmNORMSEP_Simplex::kPrint);
    EXPECT_GT(QFileInfo(path("normsep.bmp")).size(), 0);
}

TEST_F(NormsepWindowTest, ComponentsOfAFileChangedSinceTheFitAreNotSaved)
{
    auto w = open();
    ASSERT_NO_FATAL_FAILURE(activateAndFitTwoGroups(*w));

    ChangeFirstSample(lfq);
    messages->clear();
    click(*w, frmNORMSEP_Simplex::kSave);
    EXPECT_TRUE(OnlySaveRefusedFor(*messages, lfq));
    EXPECT_FALSE(QFileInfo::exists(msd));
}

TEST_F(NormsepWindowTest, ALongFitLeavesTheWindowAnsweringKeysAndCancelDropsIt)
{
    // One sample of 1,000 classes of 0.1 cm holding six components, fitted
    // on a worker that the latch holds while the keys are pressed.
    const std::vector<KnownComponent> six{{20, 2, 4000},  {35, 3, 3000},  {50, 3.5, 2000},
                                          {65, 4, 1500}, {80, 4.5, 1000}, {95, 5, 600}};
    const SampleLF big = MakeMixtureSample(six, 10, 0.1f, 1000);
    const LFQHeader h = FileHeader(10, 0.1, 1000, 1);
    Array2<double> f(1, 1, 1, 1000, 0.0);
    // The sample's classes start at its first class with fish.
    const int skipped = static_cast<int>(std::lround((big.LowerLimit - 10.0) / 0.1));
    for (int c = 1; c <= 1000; ++c)
        f(1, c) = big.Frequencies.contains(c - 1 - skipped) ? big.Frequencies(c - 1 - skipped) : 0.0;
    const QString file = CopyTemplateTo(QStringLiteral("LFQ"), dir_.path(), QStringLiteral("large"));
    ASSERT_TRUE(WriteLFQFile(file, h, std::vector<SampleDate>{{1991, 4, 2}}, f));
    SetActiveFilePath(file);

    auto w = open();
    ASSERT_TRUE(ActivateWindow(w.get()));
    ASSERT_EQ(w->cmbNORMSEP->count(), 1) << messages->lastText().toStdString();
    for (int j = 0; j < 6; ++j)
        type(*w, kApproxMeanCol, j + 1, QString::number(six[static_cast<std::size_t>(j)].mean + 1));
    SpreadGridModel& grid = *w->spdNORMSEP;

    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "run to its end");
        messages->clear();
        HeldLongTasks held;
        QTest::mouseClick(w->cmdNORMSEP[frmNORMSEP_Simplex::kCompute], Qt::LeftButton);
        ASSERT_TRUE(w->IsComputing());
        ASSERT_TRUE(HeldLongTasks::waitHeld()) << "the fit runs on a worker";
        EXPECT_TRUE(w->barNORMSEP->isVisible());
        EXPECT_TRUE(w->cmdCancel->isVisible());
        EXPECT_FALSE(w->cmdNORMSEP[frmNORMSEP_Simplex::kCompute]->isEnabled());
        EXPECT_TRUE(w->cmdCancel->hasFocus());
        if (cancel) {
            // A key pressed while the fit runs reaches the window: Space on Cancel.
            QTest::keyClick(w->cmdCancel, Qt::Key_Space);
            held.release();
            w->WaitForComputation();
            EXPECT_EQ(grid.Text(kMeanCol, 1), "") << "a cancelled fit shows nothing";
            EXPECT_FALSE(w->analysis().result().has_value() && w->analysis().result()->fitted);
        } else {
            held.release();
            w->WaitForComputation();
            ASSERT_TRUE(w->analysis().result() && w->analysis().result()->fitted);
            // The window shows what the fit of its sample gives when called directly.
            NormsepStart start;
            start.means = Array1<double>(0, {21, 36, 51, 66, 81, 96});
            start.sds = Array1<double>(0, {0, 0, 0, 0, 0, 0});
            start.proportions = Array1<double>(0, {0, 0, 0, 0, 0});
            const MixtureFitResult direct = RunNormsepFit(start, w->analysis().sample());
            ASSERT_TRUE(direct.fitted);
            for (int j = 0; j < 6; ++j)
                EXPECT_NEAR(ConvertTextToDouble(grid.Text(kMeanCol, j + 1)), direct.components(j, 0), 1e-9);
        }
        EXPECT_FALSE(w->IsComputing());
        EXPECT_FALSE(w->barNORMSEP->isVisible());
        EXPECT_FALSE(w->cmdCancel->isVisible());
        EXPECT_TRUE(w->cmdNORMSEP[frmNORMSEP_Simplex::kCompute]->isEnabled());
        EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
    }
}

TEST_F(NormsepWindowTest, ElevenComponentsAreAllWrittenAndTheLastSampleIsNoticed)
{
    auto w = open();
    w->cmbNORMSEP->setCurrentIndex(2);
    // Eleven typed components (as a finished fit would leave them): the grid
    // opens a row for each, and every one is saved.
    for (int r = 1; r <= 11; ++r) {
        type(*w, kMeanCol, r, QString::number(10 + 4 * r));
        type(*w, kSDCol, r, "1");
        type(*w, kPopulationCol, r, QString::number(r));
    }
    EXPECT_GE(w->spdNORMSEP->MaxRows(), 11);
    messages->clear();
    messages->queueAnswer(MsgResult::Yes);
    click(*w, frmNORMSEP_Simplex::kSave);
    EXPECT_EQ(messages->lastText(), "Parameters for sample " + w->cmbNORMSEP->itemText(2) +
                                        " were saved to the file. All samples have been processed.");
    const auto stored = ReadStoredGroups(msd, {1990, 7, 12});
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), 11u);

    // A fit that fails shows the fit's texts and leaves the start values.
    ResetResultGrid(*w->spdNORMSEP, BuildResultGridSpec(true, LengthScale{}));
    w->cmbNORMSEP->setCurrentIndex(0);
    type(*w, kApproxMeanCol, 1, "30");
    type(*w, kApproxMeanCol, 2, "20");
    messages->clear();
    click(*w, frmNORMSEP_Simplex::kCompute);
    EXPECT_EQ(messages->lastText(), kMixtureUnusableMeansMessage);
    EXPECT_EQ(w->spdNORMSEP->model()->Text(kMeanCol, 1), "");
}

TEST_F(NormsepWindowTest, ThePrintoutNamesTheSampleItsGroupsCameFrom)
{
    if (!CanReadPdfText())
        GTEST_SKIP() << "pdftotext (poppler-utils) is needed to read the printout back";
    auto w = open();
    QApplication::setActiveWindow(w.get());
    // The second sample, chosen with the keyboard, and its two groups fitted.
    w->cmbNORMSEP->setFocus();
    QTest::keyClick(w->cmbNORMSEP, Qt::Key_Down);
    ASSERT_EQ(w->cmbNORMSEP->currentIndex(), 1);
    type(*w, kApproxMeanCol, 1, "23");
    type(*w, kApproxMeanCol, 2, "39");
    click(*w, frmNORMSEP_Simplex::kCompute);
    ASSERT_TRUE(w->analysis().result() && w->analysis().result()->fitted);
    const double firstMean = ConvertTextToDouble(w->spdNORMSEP->model()->Text(kMeanCol, 1));
    EXPECT_NEAR(firstMean, kSample2[0].mean, 0.2); // the groups are the second sample's

    ScopedScriptedPrintDialog printer;
    printer->queuePrint(path("sample2.pdf"));
    click(*w, frmNORMSEP_Simplex::kPrint);
    const QString text = ReadPdfText(path("sample2.pdf"));
    ASSERT_FALSE(text.isEmpty());
    // The page stands alone: program, title, date, file, and the sample by number and date.
    EXPECT_TRUE(text.contains("Tanvo II: Orv-Tessik Stock Assessment Tools")) << text.toStdString();
    EXPECT_TRUE(text.contains("Separation of Normal Distributions Using NORMSEP (Simplex algorithm)"));
    EXPECT_TRUE(text.contains(QRegularExpression("Report Generated: \\d\\d/\\d\\d/\\d{4}")));
    EXPECT_TRUE(text.contains(QFileInfo(lfq).fileName()));
    const QStringList sample = LinesWith(text, "Sample:");
    ASSERT_EQ(sample.size(), 1);
    EXPECT_TRUE(sample[0].contains("# 2 (12/05/1990)")) << sample[0].toStdString();
    EXPECT_TRUE(text.contains(FormatNumber(firstMean, "0.00")));
    // What the fit rests on: the class interval and the start means typed.
    EXPECT_EQ(LinesWith(text, "Class interval:").value(0).simplified(), "Class interval: 1");
    EXPECT_EQ(LinesWith(text, "Start means of the fit:").value(0).simplified(), "Start means of the fit: 23, 39");
}

TEST_F(NormsepWindowTest, AfterAComputeThatGivesNoFitNothingOfTheEarlierFitIsSavedOrPrinted)
{
    // Start values that the fit refuses (means that fall) and start values
    // that are refused before any fit (a mean left out), each after a fit
    // that was saved.
    struct Case {
        const char* what;
        int row;
        const char* typed;
        const char* message;
    } cases[] = {{"means that fall", 2, "15", kMixtureUnusableMeansMessage},
                 {"a start mean left out", 1, "", kMissingStartMeanMessage}};
    auto w = open();
    ASSERT_NO_FATAL_FAILURE(activateAndFitTwoGroups(*w));
    messages->queueAnswer(MsgResult::Yes); // create the file
    messages->queueAnswer(MsgResult::No);  // stay on the sample
    click(*w, frmNORMSEP_Simplex::kSave);
    ASSERT_TRUE(QFileInfo::exists(msd)) << messages->lastText().toStdString();
    SpreadGridModel& grid = *w->spdNORMSEP;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        click(*w, frmNORMSEP_Simplex::kRedo);
        ASSERT_NO_FATAL_FAILURE(activateAndFitTwoGroups(*w));
        const QString fittedMean = FormatNumber(ConvertTextToDouble(grid.Text(kMeanCol, 1)), "0.00");
        QFile stored(msd);
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
        const QByteArray before = stored.readAll();
        stored.close();

        type(*w, kApproxMeanCol, c.row, c.typed);
        messages->clear();
        click(*w, frmNORMSEP_Simplex::kCompute);
        EXPECT_EQ(messages->lastText(), c.message);
        // The earlier fit's means and indices are gone, with its curves; the
        // start values stay for the next Compute.
        for (int r = 1; r <= 2; ++r) {
            EXPECT_EQ(grid.Text(kMeanCol, r), "") << r;
            EXPECT_EQ(grid.Text(kSICol, r), "") << r;
        }
        EXPECT_EQ(grid.Text(kApproxMeanCol, 3 - c.row), c.row == 2 ? "19" : "35");

        // Save refuses, saying why, and leaves the file as it was.
        messages->clear();
        click(*w, frmNORMSEP_Simplex::kSave);
        ASSERT_EQ(messages->messages().size(), 1u);
        EXPECT_EQ(messages->lastText(), "There are no groups of this sample to save: the last Compute gave no fit. "
                                        "Please compute them first.");
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
        EXPECT_EQ(stored.readAll(), before);
        stored.close();

        // The printout says there is no fit, and why, and gives no group.
        if (CanReadPdfText()) {
            ScopedScriptedPrintDialog printer;
            const QString pdf = path("nofit.pdf");
            printer->queuePrint(pdf);
            click(*w, frmNORMSEP_Simplex::kPrint);
            const QString text = ReadPdfText(pdf).simplified();
            EXPECT_TRUE(text.contains("none: no fit")) << text.toStdString();
            EXPECT_TRUE(text.contains("Note: " + QString::fromLatin1(c.message).simplified().left(40)))
                << text.toStdString();
            EXPECT_FALSE(text.contains(fittedMean)) << text.toStdString();
        }

        // A new fit is saved again.
        type(*w, kApproxMeanCol, 1, "19");
        type(*w, kApproxMeanCol, 2, "35");
        click(*w, frmNORMSEP_Simplex::kCompute);
        ASSERT_TRUE(w->analysis().result() && w->analysis().result()->fitted);
        messages->clear();
        messages->queueAnswer(MsgResult::No);
        click(*w, frmNORMSEP_Simplex::kSave);
        EXPECT_TRUE(messages->lastText().startsWith("Parameters for sample ")) << messages->lastText().toStdString();
    }
    if (!CanReadPdfText())
        GTEST_SKIP() << "pdftotext (poppler-utils) is needed to read the printout back";
}

TEST_F(NormsepWindowTest, AnUnreadableFileKeepsTheWindowOnItsFile)
{
    auto w = open();
    ScopedScriptedFileDialog files;
    files->queuePath(WriteJunk(path("bad.lfq")));
    messages->clear();
    click(*w, frmNORMSEP_Simplex::kOpen);
    EXPECT_EQ(messages->lastText(), CorruptedFileMessage(path("bad.lfq")));
    EXPECT_EQ(w->txtGeneral[0]->text(), lfq);
    EXPECT_EQ(w->cmbNORMSEP->count(), 3);
}

} // namespace

TEST_F(NormsepWindowTest, TheHistogramAndCurvesFollowALargerWindowWithTheirLabelsOnTheirTicks)
{
    auto w = open();
    ASSERT_NO_FATAL_FAILURE(activateAndFitTwoGroups(*w));
    w->tabs->setCurrentWidget(w->picNORMSEP->parentWidget());
    SettleWindows();
    PictureArea& picture = *w->picNORMSEP;
    const QImage asOpened = picture.image();
    const QPoint gaps = ExpectHistogramAxesInPlace(asOpened);
    // The curve of the sum, in red, over the first group's mean.
    const auto redIn = [](const QImage& image, int column) {
        for (int y = 0; y < image.height(); ++y)
            if (image.pixelColor(column, y) == QColor(Qt::red))
                return true;
        return false;
    };
    for (const Enlargement& e : {MaximisedInTheWorkArea(), DraggedLarger()}) {
        SCOPED_TRACE(e.what);
        InLargerWindow(e, *w, picture, asOpened, [&] {
            const QImage larger = picture.image();
            ExpectSameGaps(ExpectHistogramAxesInPlace(larger), gaps);
            EXPECT_TRUE(redIn(larger, larger.width() / 2));
        });
    }
}

// A sample of 240 classes of 0.25 cm: at the window's size as opened and at
// the picture's smallest, the histogram's length labels shown each make a
// run of ink of their own on their tick, none running into the next, on
// midlengths a whole number of classes apart and a round length apart (1,
// 2, 2.5 or 5 times a power of ten centimetres).
TEST_F(NormsepWindowTest, TheLengthLabelsOfAHistogramOfHundredsOfClassesNeverRunTogether)
{
    const LFQHeader h = FileHeader(5, 0.25, 240, 1);
    Array2<double> f(1, 1, 1, 240, 0.0);
    for (int c = 1; c <= 240; ++c)
        f(1, c) = std::min(c, 241 - c); // one hump over every class
    const QString path = CopyTemplateTo(QStringLiteral("LFQ"), dir_.path(), QStringLiteral("long"));
    QString error;
    ASSERT_TRUE(WriteLFQFile(path, h, std::vector<SampleDate>{{1990, 3, 12}}, f, &error)) << error.toStdString();
    SetActiveFilePath(path);
    auto w = open();
    ASSERT_TRUE(ActivateWindow(w.get()));
    w->tabs->setCurrentWidget(w->picNORMSEP->parentWidget());
    SettleWindows();
    PictureArea& picture = *w->picNORMSEP;
    for (const QSize size : {picture.size(), picture.minimumSize()}) {
        SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
        picture.resize(size);
        const std::vector<DrawnTickLabel> shown = TickLabelsBelow(picture, 85);
        ASSERT_GE(shown.size(), 2u);
        const int top = static_cast<int>(picture.toDevice(0, 85).y());
        ExpectOneRunOfInkPerLabel(picture.image(), PixelColumnsOf(picture, shown), top, top + 11);
        for (std::size_t i = 1; i < shown.size(); ++i) {
            const double apart = ConvertTextToDouble(shown[i].text) - ConvertTextToDouble(shown[i - 1].text);
            EXPECT_NEAR(apart / 0.25, std::nearbyint(apart / 0.25), 1e-6) << apart;
            EXPECT_TRUE(IsRoundStep(apart)) << apart;
        }
    }
}

TEST(SeparationWindowParts, TheNoticeAfterTheListsLastSampleOffersNoNextSample)
{
    // Whatever the caller counts, a save on the list's last sample ends the
    // walk through the samples instead of moving past the list's end.
    QComboBox samples;
    samples.addItems({QStringLiteral("1"), QStringLiteral("2")});
    samples.setCurrentIndex(1);
    ScopedScriptedResponder messages;
    messages->queueAnswer(MsgResult::Yes);
    AnnounceSavedSample(samples, QStringLiteral("2"), false);
    EXPECT_EQ(messages->lastText(), "Parameters for sample 2 were saved to the file. All samples have been processed.");
    EXPECT_EQ(samples.currentIndex(), 1);
    // Before the end the user is asked, and Yes moves on.
    samples.setCurrentIndex(0);
    messages->queueAnswer(MsgResult::Yes);
    AnnounceSavedSample(samples, QStringLiteral("1"), false);
    EXPECT_EQ(samples.currentIndex(), 1);
}

TEST_F(BhattacharyaWindowTest, BeforeAFileIsReadPrintAndSaveAreRefused)
{
    SetActiveFilePath(kNoActiveFile);
    auto w = open();
    QApplication::setActiveWindow(w.get());
    ScopedScriptedPrintDialog printer;
    ScopedScriptedFileDialog files;
    w->tabs->setCurrentIndex(0);
    click(w->cmdBhattac[frmBhattacJov::kPrint]);
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_EQ(messages->lastText(), "There is no result to print. Please compute it first.");
    EXPECT_TRUE(printer->requests().empty());
    messages->clear();
    click(w->cmdBhattac[frmBhattacJov::kSaveOrContinue]);
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_TRUE(messages->lastText().startsWith("There are no groups to save.")) << messages->lastText().toStdString();
    EXPECT_FALSE(QFileInfo::exists(msd));
}
