// The window of Shepherd's method driven as a user drives it: defaults and
// checks, the K-scan with its trend line, the response surface, Print to PDF
// and bitmap, the hand-over to the growth-curve plot and the refusals.
#include "PdfText.h"
#include "TestEnvironment.h"
#include "WindowWaits.h"

#include "analyses/growth_lf/ShepherdScan.h"
#include "analyses/growth_lf/frmShepherd.h"
#include "common/NumericInput.h"
#include "common/SpreadGrid.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "core/SettingsStore.h"
#include "datafiles/DataReaders.h"
#include "datafiles/LFQWriter.h"
#include "datafiles/SharedData.h"
#include "graphics/PictureArea.h"
#include "graphics/PrintDialogService.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabWidget>
#include <QApplication>
#include <QTest>

namespace {
// Classes of 2 cm from midlength 12 to 60 cm; four samples of two cohorts.
QString WriteShepherdFile(const QString& folder, const QString& name)
{
    LFQHeader h;
    h.SpeciesName = QStringLiteral("Selar");
    h.OtherID = QStringLiteral("Trawl");
    h.Unit = QStringLiteral("cm");
    h.SmallestML = 12;
    h.ClassInterval = 2;
    h.NumSamples = 4;
    h.NumClasses = 25;
    // Rows are samples 1 to 4 and columns classes 1 to 25, both counted from 1, so class c has
    // midlength 12 + 2(c - 1): class 3 is 16 cm and class 25 is 60 cm.
    Array2<double> f(1, 4, 1, 25, 0.0);
    // Each row gives the mean lengths of the younger and the older cohort in one sample. Both grow
    // from sample to sample, which gives the method a growth signal to find.
    const double means[4][2] = {{16, 36}, {22, 40}, {27, 43}, {31, 46}};
    for (int s = 1; s <= 4; ++s)
        for (int c = 1; c <= 25; ++c) {
            const double l = 12 + 2 * (c - 1);
            for (int k = 0; k < 2; ++k) {
                const double z = (l - means[s - 1][k]) / 3.0;
                // Adds a bell curve of standard deviation 3 cm, with a height of 80 for the young
                // cohort and 30 for the old. Rounding down keeps whole fish and ends the tails at
                // 0. In sample 1, class 3 (16 cm) gets 80 + 0 and class 13 (36 cm) gets 0 + 30.
                f(s, c) += std::floor((k == 0 ? 80 : 30) * std::exp(-0.5 * z * z));
            }
        }
    // The template must be in place first, since WriteLFQFile then fills the copy at this path.
    const QString path = CopyTemplateTo(QStringLiteral("LFQ"), folder, name);
    QString error;
    const std::vector<SampleDate> dates{{2001, 2, 15}, {2001, 5, 15}, {2001, 8, 15}, {2001, 11, 15}};
    // ADD_FAILURE marks the test as failed but does not stop it, so the path is returned even
    // after a failed write.
    if (!WriteLFQFile(path, h, dates, f, &error))
        ADD_FAILURE() << error.toStdString();
    return path;
}

bool AllWhite(const PictureArea& p)
{
    // Looks at every third pixel in both directions, which is quick but can miss a lone line one
    // pixel thick. An image without pixels counts as white.
    const QImage& img = p.image();
    for (int y = 0; y < img.height(); y += 3)
        for (int x = 0; x < img.width(); x += 3)
            if (img.pixelColor(x, y) != Qt::white)
                return false;
    return true;
}

QString Setting(const char* key)
{
    // The default "unset" tells a key that was never written from one written with some value.
    return GetSetting(kRunTimeApp, kRunTimeSection, QString::fromLatin1(key), QStringLiteral("unset"));
}

// Gives each test a fresh window on a newly written file, with scripted answers in place of the
// message and file dialogs. Tests act through click() and type(), then compare the window's texts,
// pictures and stored settings with results computed directly by the engine functions. Those
// comparisons check what the window passes on and shows, not whether the method's arithmetic is
// right.
class ShepherdWindowTest : public TempDirTest {
protected:
    void SetUp() override
    {
        // The shared data, the active file and the settings have to be ready before the window is
        // built, because it takes its file from the active path as it opens.
        ResetSharedData();
        file = WriteShepherdFile(dir_.path(), "selar");
        SetActiveFilePath(file);
        // Removes what an earlier test may have handed over, so that "unset" proves nothing was
        // written in this one.
        for (const char* key : {"LastLoo", "LastK", "LastC", "LastWP", "LastSS", "LastSL"})
            DeleteSetting(kRunTimeApp, kRunTimeSection, QString::fromLatin1(key));
        w = std::make_unique<frmShepherd>();
        // Counts the requests for the growth-curve plot instead of opening it.
        w->showVBGFPlot = [this] { ++plotShown; };
        w->show();
    }
    void TearDown() override
    {
        // The window goes first, while the shared data it was showing still exists.
        w.reset();
        ResetSharedData();
        SetActiveFilePath(kNoActiveFile);
    }
    void click(int button)
    {
        // Compute returns while the run is still going on, so the wait is needed before a result
        // can be checked.
        QTest::mouseClick(w->cmdShepherd[static_cast<std::size_t>(button)], Qt::LeftButton);
        w->WaitForComputation();
    }
    void type(QLineEdit* box, const QString& text)
    {
        // Goes through key events rather than setText, so the box reacts as it does to a user's
        // editing. It passes through the empty text and each partial number on the way.
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }
    void scan()
    {
        // Compute acts on the tab that is showing, so the tab has to be chosen before the click.
        w->tabShepherd->setCurrentIndex(frmShepherd::kKScanTab);
        click(frmShepherd::kCompute);
    }

    ScopedScriptedResponder messages;
    ScopedScriptedFileDialog files;
    QString file;
    std::unique_ptr<frmShepherd> w;
    int plotShown = 0;
};
} // namespace

TEST_F(ShepherdWindowTest, DefaultsAndChecksInOrder)
{
    EXPECT_EQ(w->txtShepherd[0]->text(), file);
    EXPECT_EQ(w->txtShepherd[1]->text(), "Selar");
    EXPECT_EQ(w->txtShepherd[3]->text(), "2");
    // The largest midlength of the file: 12 + 24 × 2 = 60.
    EXPECT_EQ(w->txtShepherd[4]->text(), "60.0");
    EXPECT_EQ(w->txtLoo[0]->text(), "30.00");
    EXPECT_EQ(w->txtLoo[1]->text(), "91.00");
    EXPECT_EQ(w->txtLoo[2]->text(), "63.00");
    EXPECT_EQ(w->txtK[0]->text(), "0.01");
    EXPECT_EQ(w->txtK[1]->text(), "10.00");
    // The window opens on the first tab, the file's; Alt+K takes the user to the K scan.
    EXPECT_EQ(w->tabShepherd->currentIndex(), frmShepherd::kGeneralTab);
    EXPECT_TRUE(w->txtShepherd[0]->isVisible());
    EXPECT_FALSE(w->txtLoo[2]->isVisible());
    // Qt delivers a keyboard shortcut only to the active window, so Alt+K would be lost without
    // this step and the wait.
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(WaitActive(w.get()));
    QTest::keyClick(w.get(), Qt::Key_K, Qt::AltModifier);
    EXPECT_EQ(w->tabShepherd->currentIndex(), frmShepherd::kKScanTab);
    EXPECT_TRUE(w->txtLoo[2]->isVisible());
    EXPECT_FALSE(w->cmdShepherd[frmShepherd::kPrint]->isEnabled());
    EXPECT_EQ(w->lblShepherd15->text(), "Maximizing Non-Parametric Scoring of VBGF Fit Using Shepherd's Method");

    const QString loo = QStringLiteral("The input for the asymptotic length (Loo) is invalid. Please check input.");
    const QString k = QStringLiteral("The input for the VBGF growth constant (K) is invalid. Please check input.");
    // The first case has both a bad Loo and a bad K range, and only the Loo message may appear,
    // which fixes the order of the checks. The second has its K limits reversed, the third has
    // them in order but reaches 20, and the last has a Loo that is not a number.
    const struct {
        QString looFrom, looTo, kFrom, kTo, message;
    } cases[] = {
        {"0", "91", "20", "10", loo},
        {"30", "91", "20", "10", k},
        {"30", "91", "0.01", "20", k},
        {"30", "abc", "0.01", "10", loo},
    };
    w->tabShepherd->setCurrentIndex(frmShepherd::kSurfaceTab);
    for (const auto& c : cases) {
        type(w->txtLoo[0], c.looFrom);
        type(w->txtLoo[1], c.looTo);
        type(w->txtK[0], c.kFrom);
        type(w->txtK[1], c.kTo);
        // Cleared for each case so that the count of one message belongs to this click alone.
        messages->clear();
        click(frmShepherd::kCompute);
        ASSERT_EQ(messages->messages().size(), 1u) << c.looFrom.toStdString();
        EXPECT_EQ(messages->lastText(), c.message);
        EXPECT_EQ(w->grdShepherd->MaxRows(), 0);
    }
    // The K-scan Loo box.
    w->tabShepherd->setCurrentIndex(frmShepherd::kKScanTab);
    type(w->txtLoo[2], "0");
    messages->clear();
    click(frmShepherd::kCompute);
    EXPECT_EQ(messages->lastText(), loo);
    EXPECT_TRUE(w->txtShepherd[6]->text().isEmpty());
    // The General tab computes nothing.
    type(w->txtLoo[2], "63");
    // The Loo box is valid again by now, so the silence that follows comes from the tab and not
    // from a refused input.
    w->tabShepherd->setCurrentIndex(frmShepherd::kGeneralTab);
    messages->clear();
    click(frmShepherd::kCompute);
    EXPECT_TRUE(messages->messages().empty());
    EXPECT_TRUE(w->txtShepherd[6]->text().isEmpty());
}

TEST_F(ShepherdWindowTest, KScanTrendAndHandOver)
{
    // Before any scan the hand-over is refused and writes nothing.
    click(frmShepherd::kPlotVBGF);
    EXPECT_EQ(messages->messages().back().icon, MsgIcon::Exclamation);
    EXPECT_EQ(Setting("LastLoo"), "unset");
    EXPECT_EQ(plotShown, 0);

    scan();
    const ShepherdData data = CopyShepherdDataFromSharedModel();
    // Boxes 6, 7 and 9 show the Loo, K and start length of the scan's maximum. Boxes 11, 12, 14
    // and 15 show the Loo, K, start length and score of the trend line's.
    const ShepherdKScanResult expected = ComputeShepherdKScan(data, 63.0f);
    EXPECT_EQ(w->txtShepherd[6]->text(), "63");
    EXPECT_EQ(w->txtShepherd[7]->text(), FormatNumber(expected.maximum.k, "0.000"));
    EXPECT_EQ(w->txtShepherd[8]->text(), "1");
    EXPECT_EQ(w->txtShepherd[9]->text(), ShortestSingleText(expected.maximum.startLength));
    EXPECT_EQ(w->txtShepherd[10]->text(), "1.000");
    EXPECT_FALSE(AllWhite(*w->picShepherd));
    EXPECT_TRUE(w->cmdShepherd[frmShepherd::kPrint]->isEnabled());
    // Kept to prove later that the trend line changes the picture and that switching it off
    // restores the same pixels.
    const QImage plain = w->picShepherd->image();

    click(frmShepherd::kPlotVBGF);
    EXPECT_EQ(plotShown, 1);
    EXPECT_EQ(Setting("LastLoo"), "63");
    EXPECT_EQ(Setting("LastK"), w->txtShepherd[7]->text());
    // The method has no seasonal growth, so C and WP are handed over as zeros rather than left as
    // they were.
    EXPECT_EQ(Setting("LastC"), "0.00");
    EXPECT_EQ(Setting("LastWP"), "0.00");
    EXPECT_EQ(Setting("LastSS"), "1");
    EXPECT_EQ(Setting("LastSL"), w->txtShepherd[9]->text());

    // Trend line on: its maximum fills the hidden boxes and is handed over.
    QTest::mouseClick(w->chkShepherd, Qt::LeftButton, {}, QPoint(5, w->chkShepherd->height() / 2));
    // The click lands 5 pixels from the left edge, on the tick mark, because the middle of a wide
    // check box can lie beyond its label, where Qt ignores clicks.
    ASSERT_TRUE(w->chkShepherd->isChecked());
    EXPECT_TRUE(w->hscrShepherd->isEnabled());
    EXPECT_NE(w->picShepherd->image(), plain);
    const ShepherdTrend t3 = ComputeShepherdTrendLine(data, expected, 3);
    EXPECT_EQ(w->txtShepherd[11]->text(), "63");
    EXPECT_EQ(w->txtShepherd[12]->text(), FormatNumber(t3.maximum.k, "0.000"));
    EXPECT_EQ(w->txtShepherd[15]->text(), FormatNumber(t3.maximum.score, "0.000"));
    // A width between the odd steps is taken as the next odd width.
    w->hscrShepherd->setValue(8);
    EXPECT_EQ(w->hscrShepherd->value(), 9);
    // Only the smoothing is redone at the new width; it still starts from the scan at Loo 63.
    const ShepherdTrend t9 = ComputeShepherdTrendLine(data, expected, 9);
    EXPECT_EQ(w->txtShepherd[12]->text(), FormatNumber(t9.maximum.k, "0.000"));
    click(frmShepherd::kPlotVBGF);
    // While the trend is ticked, the hand-over takes its K and start length from the trend's boxes
    // instead of the scan's.
    EXPECT_EQ(Setting("LastK"), w->txtShepherd[12]->text());
    EXPECT_EQ(Setting("LastSL"), w->txtShepherd[14]->text());

    // Trend off: the plot of the scan comes back.
    QTest::mouseClick(w->chkShepherd, Qt::LeftButton, {}, QPoint(5, w->chkShepherd->height() / 2));
    EXPECT_FALSE(w->hscrShepherd->isEnabled());
    EXPECT_EQ(w->picShepherd->image(), plain);

    // A new Loo: the picture is cleared and the trend unticked; ticking it
    // again smooths the last scan; a new scan recomputes it at its own Loo.
    type(w->txtLoo[2], "70");
    EXPECT_TRUE(AllWhite(*w->picShepherd));
    QTest::mouseClick(w->chkShepherd, Qt::LeftButton, {}, QPoint(5, w->chkShepherd->height() / 2));
    EXPECT_EQ(w->txtShepherd[11]->text(), "63");
    click(frmShepherd::kCompute);
    EXPECT_EQ(w->txtShepherd[6]->text(), "70");
    EXPECT_EQ(w->txtShepherd[11]->text(), "70");
    // The expected width is 3 again, although 9 was the last one set: the earlier choice is not
    // carried over.
    const ShepherdTrend t70 = ComputeShepherdTrendLine(data, ComputeShepherdKScan(data, 70.0f), 3);
    EXPECT_EQ(w->txtShepherd[12]->text(), FormatNumber(t70.maximum.k, "0.000"));
}

TEST_F(ShepherdWindowTest, NoClassBelowLooIsRefused)
{
    w->tabShepherd->setCurrentIndex(frmShepherd::kKScanTab);
    // Loo 13 lies above the first midlength, 12, but below the second, and is refused all the
    // same: one class below Loo is not enough.
    type(w->txtLoo[2], "13"); // L(2) = 14
    click(frmShepherd::kCompute);
    EXPECT_EQ(messages->lastText(), ShepherdNoClassBelowLooMessage());
    EXPECT_TRUE(w->txtShepherd[6]->text().isEmpty());
    EXPECT_TRUE(AllWhite(*w->picShepherd));
    EXPECT_FALSE(w->cmdShepherd[frmShepherd::kPrint]->isEnabled());
    // A refused scan leaves no maximum behind, so there is nothing to hand over either.
    click(frmShepherd::kPlotVBGF);
    EXPECT_EQ(Setting("LastLoo"), "unset");
    // Nor a surface whose every Loo lies that low.
    w->tabShepherd->setCurrentIndex(frmShepherd::kSurfaceTab);
    type(w->txtLoo[0], "5");
    type(w->txtLoo[1], "13");
    messages->clear();
    click(frmShepherd::kCompute);
    EXPECT_EQ(messages->lastText(), ShepherdNoClassBelowLooMessage());
    EXPECT_EQ(w->grdShepherd->MaxRows(), 0);
}

TEST_F(ShepherdWindowTest, ResponseSurfaceGrid)
{
    w->tabShepherd->setCurrentIndex(frmShepherd::kSurfaceTab);
    EXPECT_FALSE(w->cmdShepherd[frmShepherd::kPrint]->isEnabled());
    click(frmShepherd::kCompute);
    SpreadGrid& g = *w->grdShepherd;
    // Both ranges are cut into 20 equal steps, giving 21 values each. For Loo the step is (91 -
    // 30) / 20 = 3.05. Cells are addressed by column (Loo) and then row (K), with the headings in
    // row 0 and column 0.
    ASSERT_EQ(g.MaxRows(), 21);
    ASSERT_EQ(g.MaxCols(), 21);
    EXPECT_EQ(g.Text(0, 0), "K\\Loo");
    EXPECT_EQ(g.Text(1, 0), "30.00");
    EXPECT_EQ(g.Text(21, 0), "91.00");
    EXPECT_EQ(g.Text(0, 1), "0.01");
    const ShepherdSurface s = ComputeShepherdResponseSurface(CopyShepherdDataFromSharedModel(), 30, 91, 0.01f, 10);
    for (int c = 1; c <= 21; c += 5)
        for (int r = 1; r <= 21; r += 4) {
            EXPECT_NEAR(ConvertTextToSingle(g.Text(c, r)), s.value(c, r), 1e-5);
            const CellFormat f = g.model()->Format(c, r);
            // The cell's colour has to follow from the same score as its text.
            EXPECT_EQ(QColor(f.backColor), ToQColor(ShepherdBandColour(s.value(c, r))));
        }
    // A new Loo limit clears the grid.
    type(w->txtLoo[0], "31");
    EXPECT_EQ(g.MaxRows(), 0);
}

TEST_F(ShepherdWindowTest, PrintToPdfAndBitmap)
{
    scan();
    ScopedScriptedPrintDialog printer;
    // Answers are queued before the click, because the dialog asks for them while the click is
    // being handled.
    printer->queuePrint(path("shepherd.pdf"));
    click(frmShepherd::kPrint);
    // The size of a file that does not exist is 0, so this also fails when no PDF was written.
    EXPECT_GT(QFileInfo(path("shepherd.pdf")).size(), 0);
    printer->queueSaveAsBitmap();
    files->queuePath(path("shepherd.bmp"));
    click(frmShepherd::kPrint);
    const QImage saved(path("shepherd.bmp"));
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), w->picShepherd->image().size());
    // Print on the surface tab waits for a surface.
    w->tabShepherd->setCurrentIndex(frmShepherd::kSurfaceTab);
    // The finished K scan does not count here, as each tab enables Print for its own result.
    EXPECT_FALSE(w->cmdShepherd[frmShepherd::kPrint]->isEnabled());

    // Another K-scan Loo clears the plot: nothing to print until the next scan,
    // neither by the button nor by a click that reaches it anyway.
    w->tabShepherd->setCurrentIndex(frmShepherd::kKScanTab);
    EXPECT_TRUE(w->cmdShepherd[frmShepherd::kPrint]->isEnabled());
    type(w->txtLoo[2], "70");
    EXPECT_FALSE(w->cmdShepherd[frmShepherd::kPrint]->isEnabled());
    // Leaving the tab and coming back updates the button again, which must not revive the cleared
    // plot.
    w->tabShepherd->setCurrentIndex(frmShepherd::kSurfaceTab);
    w->tabShepherd->setCurrentIndex(frmShepherd::kKScanTab);
    EXPECT_FALSE(w->cmdShepherd[frmShepherd::kPrint]->isEnabled());
    printer->queuePrint(path("stale.pdf"));
    // Calls the handler directly, since a mouse click on a disabled button would never reach it.
    // The queued answer would create stale.pdf if the handler went on to print.
    w->cmdShepherd_Click(frmShepherd::kPrint);
    EXPECT_FALSE(QFileInfo::exists(path("stale.pdf")));
    click(frmShepherd::kCompute);
    EXPECT_TRUE(w->cmdShepherd[frmShepherd::kPrint]->isEnabled());
}

TEST_F(ShepherdWindowTest, ResponseSurfacePrintsOrSavesItsTable)
{
    w->tabShepherd->setCurrentIndex(frmShepherd::kSurfaceTab);
    EXPECT_FALSE(w->cmdShepherd[frmShepherd::kPrint]->isEnabled());
    click(frmShepherd::kCompute);
    ASSERT_TRUE(w->cmdShepherd[frmShepherd::kPrint]->isEnabled());
    const ShepherdSurface s = ComputeShepherdResponseSurface(CopyShepherdDataFromSharedModel(), 30, 91, 0.01f, 10);

    // Printed: the method, the file and the table with its headings.
    ScopedScriptedPrintDialog printer;
    printer->queuePrint(path("surface.pdf"));
    click(frmShepherd::kPrint);
    ASSERT_FALSE(printer->requests().empty());
    EXPECT_EQ(printer->requests().front().title,
              "Print the response surface table, or save it as a tab-delimited text file?");
    const QString text = PdfText(path("surface.pdf"));
    EXPECT_TRUE(text.contains("Shepherd's Method")) << text.toStdString();
    EXPECT_TRUE(text.contains(QFileInfo(file).fileName()));
    EXPECT_TRUE(text.contains("K\\Loo"));
    EXPECT_FALSE(text.contains("Winter Point")); // no seasonal growth in this method
    // The second heading is 30 + 3.05. The pattern allows any run of white space because the gap
    // between columns depends on the page layout.
    EXPECT_TRUE(text.contains(QRegularExpression("30\\.00\\s+33\\.05")));

    // Saved: a tab-delimited table whose scores are the surface's.
    printer->queueSave();
    files->queuePath(path("surface.tab"));
    click(frmShepherd::kPrint);
    QFile saved(path("surface.tab"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(saved.readAll()).split("\r\n");
    // Other lines may stand above the table, so its start is found by the corner heading.
    int corner = -1;
    for (int i = 0; i < lines.size() && corner < 0; ++i)
        if (lines[i].startsWith("K\\Loo"))
            corner = i;
    ASSERT_GE(corner, 0);
    // The heading line and 21 rows of K must be there before they are indexed below.
    ASSERT_GE(lines.size(), corner + 22);
    const QStringList headings = lines[corner].split('\t');
    // value() gives an empty string for a missing field, so a short line fails the check instead
    // of reading past the end.
    EXPECT_EQ(headings.value(1), "30.00");
    EXPECT_EQ(headings.value(21), "91.00");
    for (int r = 1; r <= 21; r += 5) {
        const QStringList row = lines[corner + r].split('\t');
        // Field 0 is the row's K, so the scores start at 1. The tolerance leaves room for scores
        // rounded to three decimals, which can be off by 0.0005.
        for (int c = 1; c <= 21; c += 4)
            EXPECT_NEAR(row.value(c).toDouble(), s.value(c, r), 6e-4) << c << " " << r;
    }

    // A new Loo limit forgets the surface: nothing to print.
    type(w->txtLoo[0], "31");
    EXPECT_FALSE(w->cmdShepherd[frmShepherd::kPrint]->isEnabled());
}

TEST_F(ShepherdWindowTest, UnreadableFileLeavesTheWindowEmpty)
{
    const QString bad = path("broken.lfq");
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a database");
    // Closing flushes the text to disk before the window tries to read it.
    f.close();
    SetActiveFilePath(bad);
    messages->clear();
    frmShepherd empty;
    empty.show();
    EXPECT_FALSE(messages->messages().empty());
    EXPECT_FALSE(empty.HasData());
    EXPECT_FALSE(empty.cmdShepherd[frmShepherd::kCompute]->isEnabled());
    EXPECT_FALSE(empty.cmdShepherd[frmShepherd::kPrint]->isEnabled());
    // "..." loads a good file, after which Compute is available.
    files->queuePath(file);
    // Clicked directly because click() works on the fixture's own window, not on this one.
    QTest::mouseClick(empty.cmdShepherd[frmShepherd::kOpen], Qt::LeftButton);
    EXPECT_TRUE(empty.HasData());
    EXPECT_EQ(empty.txtShepherd[0]->text(), file);
    EXPECT_TRUE(empty.cmdShepherd[frmShepherd::kCompute]->isEnabled());
}

TEST_F(ShepherdWindowTest, ClosingDuringARunDropsItsResult)
{
    const struct {
        const char* name;
        int tab;
    } cases[] = {{"K scan", frmShepherd::kKScanTab}, {"surface", frmShepherd::kSurfaceTab}};
    for (const auto& c : cases) {
        auto win = std::make_unique<frmShepherd>();
        win->show();
        win->tabShepherd->setCurrentIndex(c.tab);
        // click() would wait for the run to end, but this test needs the window while it is still
        // computing.
        QTest::mouseClick(win->cmdShepherd[frmShepherd::kCompute], Qt::LeftButton);
        EXPECT_TRUE(win->IsComputing()) << c.name;
        EXPECT_FALSE(win->barCompute->isHidden()) << c.name;
        EXPECT_EQ(win->cursor().shape(), Qt::BusyCursor) << c.name;
        EXPECT_FALSE(win->cmdShepherd[frmShepherd::kCompute]->isEnabled()) << c.name;

        // Closed before the result could arrive: the run stops, and its
        // result, even when already computed, is never shown.
        QTest::mouseClick(win->cmdShepherd[frmShepherd::kClose], Qt::LeftButton);
        EXPECT_FALSE(win->IsComputing()) << c.name;
        // isHidden() reports the bar's own state. isVisible() would be false in any closed window
        // and so prove nothing.
        EXPECT_TRUE(win->barCompute->isHidden()) << c.name;
        EXPECT_NE(win->cursor().shape(), Qt::BusyCursor) << c.name;
        // Gives a result that is already waiting in the event queue its chance to arrive; without
        // this the checks below could pass too early.
        QCoreApplication::processEvents();
        EXPECT_TRUE(win->txtShepherd[7]->text().isEmpty()) << c.name;
        EXPECT_TRUE(AllWhite(*win->picShepherd)) << c.name;
        EXPECT_EQ(win->grdShepherd->MaxRows(), 0) << c.name;
    }
}
