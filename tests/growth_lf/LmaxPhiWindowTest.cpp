// The maximum-length window and the growth performance calculator driven as
// a user drives them.
#include "LargerWindows.h"
#include "MetreClasses.h"
#include "PdfText.h"
#include "TestEnvironment.h"
#include "WindowWaits.h"

#include "analyses/growth_lf/ExtremeLengthsPlot.h"
#include "analyses/growth_lf/GrowthIndices.h"
#include "analyses/growth_lf/frmLmax.h"
#include "analyses/growth_lf/frmPhiPrime.h"
#include "common/AnalysisWindowRegistry.h"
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

#include <QApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QRegularExpression>
#include <QTest>

namespace {
// Classes of 2 mm from midlength 30.5; sample s has fish up to class largest[s]
// (0: no fish).
QString WriteExtremesFile(const QString& folder, const QString& name, const std::vector<int>& largest,
                          const QString& unit = QStringLiteral("mm"), double smallestML = 30.5,
                          double classInterval = 2)
{
    LFQHeader h;
    h.SpeciesName = QStringLiteral("Sardinella");
    h.OtherID = QStringLiteral("Purse seine");
    h.Unit = unit;
    h.SmallestML = smallestML;
    h.ClassInterval = classInterval;
    h.NumSamples = static_cast<int>(largest.size());
    // A fixed width of ten classes, whatever the samples hold: an entry of largest above 10 would
    // index past the columns of f.
    h.NumClasses = 10;
    Array2<double> f(1, h.NumSamples, 1, h.NumClasses, 0.0);
    std::vector<SampleDate> dates;
    for (int s = 1; s <= h.NumSamples; ++s) {
        // Fills every class from 1 up to the largest, so the last filled class alone decides the
        // sample's extreme: class 6 gives 30.5 + 5 * 2 = 40.5. An entry of 0 skips the loop and
        // leaves the row all zero, which is a sample without fish.
        for (int c = 1; c <= largest[static_cast<std::size_t>(s - 1)]; ++c)
            f(s, c) = 3;
        dates.push_back({2002, s, 10});
    }
    // The data are written over a copy of a template file, so the copy has to be in place before
    // WriteLFQFile is called on its path.
    const QString path = CopyTemplateTo(QStringLiteral("LFQ"), folder, name);
    QString error;
    // A failed write is recorded without stopping, since the fatal assertions of GoogleTest need a
    // function that returns void. The path is returned even then, and the calling test goes on
    // with it.
    if (!WriteLFQFile(path, h, dates, f, &error))
        ADD_FAILURE() << error.toStdString();
    return path;
}

// Counts the pixels that match the colour exactly. Pixels blended with the paper by smoothing are
// not counted, so the result suits "more than none" or "more than before" rather than an exact
// length or area.
int CountPixels(const QImage& image, const QColor& colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == colour ? 1 : 0;
    return n;
}

class LmaxWindowTest : public TempDirTest {
protected:
    void SetUp() override
    {
        ResetSharedData();
        // Extremes 40.5, 44.5, 42.5, 46.5 and one sample without fish.
        file = WriteExtremesFile(dir_.path(), "extremes", {6, 8, 0, 7, 9});
        // The window takes up the active file while it is being constructed, so the path must be
        // set before make_unique; set afterwards, the window would open without this file.
        SetActiveFilePath(file);
        w = std::make_unique<frmLmax>();
        w->show();
    }
    void TearDown() override
    {
        // The window goes first, while the shared data and the active path it was opened with are
        // still in place. Resetting both afterwards keeps one test's file from being opened by the
        // next.
        w.reset();
        ResetSharedData();
        SetActiveFilePath(kNoActiveFile);
    }
    // The click is handled before this returns. The answers to any dialog the button opens must
    // therefore be queued before the call, and the results can be checked right after it.
    void click(int button) { QTest::mouseClick(w->cmdLmax[static_cast<std::size_t>(button)], Qt::LeftButton); }

    // Both responders are declared before w, so they are destroyed after it and can still answer
    // if the window raises something while closing.
    ScopedScriptedResponder messages;
    ScopedScriptedFileDialog files;
    QString file;
    std::unique_ptr<frmLmax> w;
};
} // namespace

TEST_F(LmaxWindowTest, TheFileBoxShowsTheWholePath)
{
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(WaitActive(w.get()));
    // The width the box has for its text: inside its frame and margins.
    const auto shownWidth = [](const QLineEdit* box) {
        const QMargins m = box->textMargins();
        return box->contentsRect().width() - m.left() - m.right() - 4;
    };
    const QString deep = dir_.path() + QStringLiteral("/Sardinella landings");
    ASSERT_TRUE(QDir().mkpath(deep));
    // The second folder lies inside the first, so the second path is longer than the first and the
    // window has to make room for it while already open.
    for (const QString& folder : {dir_.path(), deep}) {
        files->queuePath(WriteExtremesFile(folder, "extremes of a long name", {6, 8, 0, 7, 9}));
        click(frmLmax::kOpen);
        // Lets the resizing that follows the new path finish; the widths measured below would
        // otherwise be those of the earlier layout.
        SettleWindows();
        QLineEdit* box = w->txtLmax[0];
        ASSERT_TRUE(box->text().startsWith(folder)) << box->text().toStdString();
        EXPECT_LE(box->fontMetrics().horizontalAdvance(box->text()), shownWidth(box)) << box->text().toStdString();
        // The window grew with it: the box ends before the "..." button, and
        // the button within the window.
        QPushButton* open = w->cmdLmax[frmLmax::kOpen];
        // Both edges are mapped to the window's coordinates, because positions relative to
        // different parent widgets could not be compared.
        EXPECT_LE(box->mapTo(w.get(), QPoint(box->width(), 0)).x(), open->mapTo(w.get(), QPoint(0, 0)).x());
        EXPECT_LE(open->mapTo(w.get(), QPoint(open->width(), 0)).x(), w->width());
    }
}

TEST_F(LmaxWindowTest, OpensComputedWithResultsPlotAndValues)
{
    EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
    EXPECT_TRUE(IsTopMost(w.get()));
    EXPECT_EQ(w->txtLmax[0]->text(), file);
    EXPECT_EQ(w->txtLmax[1]->text(), "Sardinella");
    // The count of samples includes the one without fish, while the fit uses only the other four:
    // 5 shown here, 1 left out, n = 4 below.
    EXPECT_EQ(w->txtLmax[3]->text(), "5");
    EXPECT_EQ(w->txtLmax[7]->text(), "mm");
    EXPECT_TRUE(w->lblLeftOut->text().contains("1"));
    const LmaxFit& fit = w->fit();
    ASSERT_EQ(fit.n, 4);
    EXPECT_EQ(w->txtLmax[4]->text(), "46.50 mm");
    EXPECT_EQ(w->txtLmax[5]->text(), FormatNumber(fit.predictedLmax, "#,##0.00") + " mm");
    EXPECT_EQ(w->txtLmax[6]->text(), FormatNumber(fit.lowerRange, "#,##0.00") + " - " +
                                         FormatNumber(fit.upperRange, "#,##0.00") + " mm");
    // At the probability 1 - 1/4 of the fitted distribution.
    EXPECT_NEAR(fit.predictedLmax, fit.location + fit.scale * -std::log(-std::log(0.75)), 1e-3);
    // The results were computed on opening, so there is nothing left for Compute to do.
    EXPECT_FALSE(w->cmdLmax[frmLmax::kCompute]->isEnabled());

    // Values: the extremes with their positions, then the curve points.
    EXPECT_EQ(w->vaLmax->Text(1, 1), "Extreme lengths");
    // Text takes the column first and then the row, both from 1. Row 1 is the heading, rows 2 to 5
    // hold the four extremes in ascending order, row 6 is blank, and the curve's heading, captions
    // and points start at row 7.
    EXPECT_EQ(w->vaLmax->Text(1, 2), "40.50");
    // Plotting positions are rank / (n + 1): 1 / 5 = 0.200 for the smallest extreme and 4 / 5 =
    // 0.800 for the largest.
    EXPECT_EQ(w->vaLmax->Text(2, 2), "0.200");
    EXPECT_EQ(w->vaLmax->Text(2, 5), "0.800");
    EXPECT_EQ(w->vaLmax->Text(1, 7), "Points of the curves");
    EXPECT_EQ(w->vaLmax->Text(2, 8), "Predicted");
    // The curve starts at the smallest extreme and steps by 0.5, and the table begins with its
    // third point: 40.5 + 2 * 0.5 = 41.5.
    EXPECT_EQ(w->vaLmax->Text(2, 9), "41.50"); // curve point 3
    EXPECT_GE(w->vaLmax->MaxRows(), static_cast<int>(LmaxTableRows(fit, 2).size()));

    // Plot: each extreme circled in blue on the paper.
    w->tabLmax->setCurrentIndex(frmLmax::kPlotTab);
    const QImage plot = w->picLmax->image();
    EXPECT_GT(CountPixels(plot, QColor(0, 0, 255)), 0);
    const int top = LmaxAxisTop(fit);
    // Index 3 is the largest of the four sorted extremes, 46.5. The point probed lies 3 plot units
    // to the right of its centre, on the circle itself and not in the middle of the marker.
    const QPoint ring = w->picLmax
                            ->toDevice(static_cast<float>(LmaxPlotX(fit.samplePosition[3]) + 3),
                                       static_cast<float>(LmaxPlotY(46.5, top, DataUnit{})))
                            .toPoint();
    bool blueNear = false;
    // Rounding to whole pixels can shift the thin circle slightly, so a square of five by five
    // pixels is searched for pure blue.
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy)
            blueNear = blueNear || plot.pixelColor(ring + QPoint(dx, dy)) == QColor(0, 0, 255);
    EXPECT_TRUE(blueNear);
}

TEST_F(LmaxWindowTest, ThePlotFollowsALargerWindow)
{
    ASSERT_TRUE(ActivateWindow(w.get()));
    w->tabLmax->setCurrentIndex(frmLmax::kPlotTab);
    SettleWindows();
    const LmaxFit& fit = w->fit();
    ASSERT_EQ(fit.n, 4);
    const int top = LmaxAxisTop(fit);
    // The largest extreme's outer ring, in blue (smoothed into the paper),
    // where the picture shows that point: as far from it in pixels as in the
    // window as opened (a marker keeps its size in a larger window).
    const auto x = static_cast<float>(LmaxPlotX(fit.samplePosition[3]));
    const auto y = static_cast<float>(LmaxPlotY(46.5, top, DataUnit{}));
    // Taken once, before any enlargement, as a distance in screen pixels. Recomputing it in the
    // larger window would scale it with the plot and miss the marker, which keeps its size.
    const QPoint reach = ShownAt(*w->picLmax, x + 3, y) - ShownAt(*w->picLmax, x, y);
    // Grabs the picture anew at each call and maps the point again, so the same check serves the
    // opened window and each enlarged one. Only the centre moves with the plot; reach is added
    // unchanged.
    const auto ringShown = [&] {
        const QImage shown = w->picLmax->grab().toImage();
        const QPoint ring = ShownAt(*w->picLmax, x, y) + reach;
        for (int dx = -2; dx <= 2; ++dx)
            for (int dy = -2; dy <= 2; ++dy)
                if (const QColor c = shown.pixelColor(ring + QPoint(dx, dy));
                    c.blue() - c.red() > 60 && c.blue() - c.green() > 60)
                    return true;
        return false;
    };
    EXPECT_TRUE(ringShown());
    const QImage asOpened = w->picLmax->image();
    // The baseline for the larger sizes: it must be counted before the window grows, because the
    // picture's image is redrawn then.
    const int redAsOpened = CountPixels(asOpened, QColor(Qt::red));
    for (const Enlargement& e : {MaximisedOnTheScreen(), DraggedLarger()}) {
        SCOPED_TRACE(e.what);
        InLargerWindow(e, *w, *w->picLmax, asOpened, [&] {
            EXPECT_TRUE(ringShown());
            // The confidence curves drawn at the larger size: longer lines.
            EXPECT_GT(CountPixels(w->picLmax->image(), QColor(Qt::red)), redAsOpened);
        });
    }
}

TEST_F(LmaxWindowTest, EachTabPrintsAPrintoutThatStandsAlone)
{
    // Without the tool the text of a printout cannot be read back, so the test is skipped rather
    // than failed.
    if (!CanReadPdfText())
        GTEST_SKIP() << "pdftotext (poppler-utils) is needed to read the printouts back";
    ScopedScriptedPrintDialog printer;
    const int tabs[3] = {frmLmax::kGeneralTab, frmLmax::kPlotTab, frmLmax::kValuesTab};
    // Every printout stands alone: program, title, date, file and results;
    // from General and Values the table follows them, from Plot the plot.
    const QRegularExpression dated(QStringLiteral("Report Generated: \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d"));
    for (int t = 0; t < 3; ++t) {
        SCOPED_TRACE(t);
        w->tabLmax->setCurrentIndex(tabs[t]);
        const QString pdf = path(QStringLiteral("lmax%1.pdf").arg(t));
        // The print dialog's answer, a PDF at this path, has to wait in the queue before Print is
        // clicked. Each tab gets its own file, so no printout can pass on the text of an earlier
        // one.
        printer->queuePrint(pdf);
        click(frmLmax::kPrint);
        const QString text = PdfText(pdf);
        EXPECT_TRUE(text.contains("Tanvo II: Orv-Tessik Stock Assessment Tools")) << text.toStdString();
        EXPECT_TRUE(text.contains("Prediction of the Maximum Length from Extreme Values"));
        EXPECT_TRUE(text.contains(dated));
        EXPECT_TRUE(text.contains(QFileInfo(file).fileName()));
        EXPECT_TRUE(text.contains("Sardinella"));
        // Boxes 4, 5 and 6 hold the observed extreme, the prediction and its range; the printout
        // must carry them exactly as the window shows them.
        for (const int box : {4, 5, 6})
            EXPECT_TRUE(text.contains(w->txtLmax[static_cast<std::size_t>(box)]->text())) << box;
        // Index 1 is the Plot tab, whose printout has the picture in place of the table.
        EXPECT_EQ(text.contains("Points of the curves"), t != 1);
    }
}

// In a file in metres with classes of 0.001 m the extreme lengths, each a
// class midlength, are shown and printed with the decimals that tell the
// classes apart: each names its own class (0.0475, 0.0495 and 0.0515, not
// the 0.05 of all three).
TEST_F(LmaxWindowTest, ExtremeLengthsInMetresNameTheirClasses)
{
    if (!CanReadPdfText())
        GTEST_SKIP() << "pdftotext (poppler-utils) is needed to read the printouts back";
    // The same fish in millimetres first: the axis the file in metres draws.
    files->queuePath(WriteMetreClassesFile(dir_.path(), QStringLiteral("millimetres"), {"mm", 1000}));
    click(frmLmax::kOpen);
    ASSERT_FALSE(w->txtLmax[4]->text().isEmpty()) << messages->lastText().toStdString();
    // Both figures are copied out now, because fit() describes the file in metres once that has
    // been opened.
    const int topMm = LmaxAxisTop(w->fit());
    const std::size_t rowsMm = LmaxTableRows(w->fit(), 2).size();
    files->queuePath(WriteMetreClassesFile(dir_.path()));
    click(frmLmax::kOpen);
    ASSERT_FALSE(w->txtLmax[4]->text().isEmpty()) << messages->lastText().toStdString();
    // The largest fish of the three samples lie in classes 36, 38 and 40.
    const QString observed = w->txtLmax[4]->text();
    ASSERT_TRUE(observed.endsWith(QStringLiteral(" m"))) << observed.toStdString();
    // The last two characters, the space and the unit, are cut off so that the number alone is
    // matched to a class. The largest fish must name the last class, 40.
    EXPECT_EQ(ClassNamedBy(observed.chopped(2), kMetreFirstMidlength, kMetreClassWidth), kMetreClasses)
        << observed.toStdString();
    // The plot counts thousandths of a metre, as the file in millimetres
    // counts millimetres: the largest extreme lies up its axis, not on the
    // axis's foot under a top of 4 m; and the curve, stepping 0.0005 m as
    // that file steps 0.5 mm, lists the same points.
    const LmaxFit& fit = w->fit();
    // Plot y falls towards the top, so a value below 230 - 50.5 = 179.5 lies above the first
    // quarter of the axis.
    EXPECT_LT(LmaxPlotY(fit.observed(), LmaxAxisTop(fit), fit.unit), 230 - 202.0 / 4);
    EXPECT_EQ(fit.unit.power, -3);
    EXPECT_EQ(LmaxAxisTop(fit), topMm);
    EXPECT_EQ(LmaxTableRows(fit, 2).size(), rowsMm);
    // With three extremes, seven rows are headings, extremes and the blank row. More than 12
    // therefore means at least six curve points, so the equal counts above do not come from two
    // tables without a curve.
    EXPECT_GT(rowsMm, 12u);

    ScopedScriptedPrintDialog printer;
    w->tabLmax->setCurrentIndex(frmLmax::kValuesTab);
    printer->queuePrint(path("metres.pdf"));
    click(frmLmax::kPrint);
    const QStringList lines = PdfText(path("metres.pdf")).split(QLatin1Char('\n'));
    // simplified() reduces the runs of spaces between printed columns to one, so the heading is
    // found however widely the columns are set.
    const auto heading = std::find_if(lines.begin(), lines.end(), [](const QString& line) {
        return line.simplified() == QStringLiteral("Extreme lengths Cumulative probabilities");
    });
    ASSERT_NE(heading, lines.end()) << lines.join(QLatin1Char('\n')).toStdString();
    // The heading and three rows after it must exist before heading[i + 1] is read in the loop.
    ASSERT_GE(lines.end() - heading, 4);
    // The extremes are printed in ascending order, two classes apart: classes 36, 38 and 40.
    const int classes[3] = {kMetreClasses - 4, kMetreClasses - 2, kMetreClasses};
    for (int i = 0; i < 3; ++i) {
        // The first field of the row is the length; the cumulative probability follows it.
        const QString row = heading[i + 1].simplified();
        EXPECT_EQ(ClassNamedBy(row.section(QLatin1Char(' '), 0, 0), kMetreFirstMidlength, kMetreClassWidth),
                  classes[i])
            << row.toStdString();
    }
}

TEST_F(LmaxWindowTest, ThePlotIsSavedAsABitmap)
{
    ScopedScriptedPrintDialog printer;
    w->tabLmax->setCurrentIndex(frmLmax::kPlotTab);
    // Two dialogs follow one click: the print dialog answers "save as bitmap", and the file dialog
    // then supplies the path. Both answers are queued beforehand.
    printer->queueSaveAsBitmap();
    files->queuePath(path("lmax.bmp"));
    click(frmLmax::kPrint);
    const QImage saved(path("lmax.bmp"));
    ASSERT_FALSE(saved.isNull());
    // The saved bitmap has the pixel size of the plot's own image, not that of a printed page.
    EXPECT_EQ(saved.size(), w->picLmax->image().size());
    EXPECT_EQ(messages->lastText(), "The graphic output was saved in " + path("lmax.bmp") + ".");
}

TEST_F(LmaxWindowTest, AnotherFileComputesAndRefusalsClearTheResults)
{
    // Each refusal names its case: the samples with fish, and for samples
    // that all end in one class that class (the fifth), its midlength as the
    // file's editor labels it.
    const QString sameClass = QStringLiteral("The largest fish of all 3 samples with fish fall in the same length "
                                             "class (midlength %1)");
    // The messages write midlengths with the decimal sign of the locale, so the expected text is
    // built with it and the test holds where that is a comma. The fifth class is 30.5 + 4 * 2 =
    // 38.5 in the first case and 25.55 + 4 * 0.1 = 25.95 in the second.
    const QString p = QLocale().decimalPoint();
    struct Case {
        const char* name;
        std::vector<int> largest;
        const char* unit;
        double smallestML, classInterval;
        QString title;
        QString message; // its start
    } cases[] = {
        {"all extremes equal", {5, 5, 5}, "mm", 30.5, 2, "Invalid Data", sameClass.arg("38" + p + "5 mm")},
        {"0.1-cm classes", {5, 5, 5}, "cm", 25.55, 0.1, "Invalid Data", sameClass.arg("25" + p + "95 cm")},
        {"one sample with fish", {0, 7, 0}, "mm", 30.5, 2, "Invalid Data", "At least two samples with fish are needed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        files->queuePath(WriteExtremesFile(dir_.path(), c.name, c.largest, QString::fromLatin1(c.unit), c.smallestML,
                                           c.classInterval));
        // Cleared before the click, so that the single message counted below belongs to this file
        // and not to the previous case.
        messages->clear();
        click(frmLmax::kOpen);
        ASSERT_EQ(messages->messages().size(), 1u);
        EXPECT_EQ(messages->messages().back().title, c.title);
        EXPECT_TRUE(messages->lastText().startsWith(c.message)) << messages->lastText().toStdString();
        for (const int box : {4, 5, 6})
            EXPECT_TRUE(w->txtLmax[static_cast<std::size_t>(box)]->text().isEmpty()) << box;
        // A refused fit must leave nothing of the file shown before it: the result boxes, the fit
        // and the table are all emptied.
        EXPECT_EQ(w->fit().n, 0);
        EXPECT_EQ(w->vaLmax->Text(1, 2), "");
    }

    // Back to a good file: computed again.
    files->queuePath(file);
    click(frmLmax::kOpen);
    EXPECT_EQ(w->txtLmax[4]->text(), "46.50 mm");
    // Compute works on the copy: another file read meanwhile changes nothing.
    ReadLFQ(WriteExtremesFile(dir_.path(), "other", {2, 3}));
    // The file just read has its extremes in classes 2 and 3, at 32.5 and 34.5. A computation on
    // the shared data would give a much smaller prediction than the one kept here.
    const QString predicted = w->txtLmax[5]->text();
    // Compute is disabled after a successful computation, and a click on a disabled button does
    // nothing, so it is enabled by hand to force a second run.
    w->cmdLmax[frmLmax::kCompute]->setEnabled(true);
    click(frmLmax::kCompute);
    EXPECT_EQ(w->txtLmax[5]->text(), predicted);
    EXPECT_EQ(w->txtLmax[0]->text(), file);
}

TEST_F(LmaxWindowTest, ARefusedFitPrintsNoEstimateWithTheReason)
{
    if (!CanReadPdfText())
        GTEST_SKIP() << "pdftotext (poppler-utils) is needed to read the printouts back";
    // The order matters: the good file between two refusals shows that a note does not stay behind
    // after a refusal, and that an estimate does not stay behind before the next one.
    struct Case {
        const char* name;
        std::vector<int> largest;
        const char* reason; // the first words of the message; none: an estimate
    } cases[] = {
        {"all extremes equal", {5, 5, 5}, "The largest fish of all 3 samples"},
        {"a good file after a refusal", {}, nullptr},
        {"one sample with fish", {0, 7, 0}, "At least two samples with fish"},
    };
    ScopedScriptedPrintDialog printer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        files->queuePath(c.reason ? WriteExtremesFile(dir_.path(), c.name, c.largest) : file);
        click(frmLmax::kOpen);
        const QString pdf = path(QStringLiteral("refused.pdf"));
        printer->queuePrint(pdf);
        click(frmLmax::kPrint);
        const QString text = PdfText(pdf);
        for (const char* caption : {"Observed extreme length:", "Predicted extreme length:"}) {
            // The caption is escaped to be matched literally, and any white space may stand
            // between it and "no estimate", since the PDF text keeps the column spacing.
            const QRegularExpression none(QRegularExpression::escape(QLatin1String(caption)) +
                                          QStringLiteral("\\s+no estimate"));
            // Checks both directions: a refusal must print "no estimate" after each caption, and a
            // good fit must not.
            EXPECT_EQ(text.contains(none), c.reason != nullptr) << caption << "\n" << text.toStdString();
        }
        if (c.reason)
            EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Note:\\s+") +
                                                         QRegularExpression::escape(QLatin1String(c.reason)))))
                << text.toStdString();
        else
            EXPECT_FALSE(text.contains(QStringLiteral("Note:")));
    }
}

TEST_F(LmaxWindowTest, OtherActiveFileOrUnreadableFileOpensEmpty)
{
    const QString broken = path("broken.lfq");
    QFile junk(broken);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("junk");
    // Closed before any window opens it, so that the junk bytes are in the file and not still in
    // the buffer.
    junk.close();
    for (const QString& active : {QStringLiteral("catch.lfo"), broken}) {
        SCOPED_TRACE(active.toStdString());
        SetActiveFilePath(active);
        messages->clear();
        // A second window beside the fixture's own, built here because the active file is taken up
        // during construction; any message it raises is therefore already there on the next line.
        frmLmax empty;
        // A file of another kind opens an empty window without a word, while an unreadable
        // length-frequency file is reported as corrupted. Neither leaves anything to compute or
        // print.
        EXPECT_EQ(messages->lastText(), active == broken ? CorruptedFileMessage(broken) : QString());
        EXPECT_FALSE(empty.HasFile());
        EXPECT_TRUE(empty.txtLmax[0]->text().isEmpty());
        EXPECT_FALSE(empty.cmdLmax[frmLmax::kCompute]->isEnabled());
        EXPECT_FALSE(empty.cmdLmax[frmLmax::kPrint]->isEnabled());
    }
}

// ---- growth performance indices

class PhiPrimeWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        w.show();
        // Keyboard focus belongs to the active window; without this the check that Return moves
        // the focus could fail.
        QApplication::setActiveWindow(&w);
    }
    // Selecting the old text first makes the typed text replace it. The keys are sent one at a
    // time, so the box sees an edit as from a user, which is what clears the highlights.
    void type(int box, const QString& text)
    {
        QLineEdit* edit = w.txtPhiPrime[static_cast<std::size_t>(box)];
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    void compute() { QTest::mouseClick(w.cmdPhiPrime[frmPhiPrime::kCompute], Qt::LeftButton); }
    QString text(int box) const { return w.txtPhiPrime[static_cast<std::size_t>(box)]->text(); }

    // Declared before the window, so that it is ready before the window exists and outlives it.
    ScopedScriptedResponder messages;
    frmPhiPrime w;
};

TEST_F(PhiPrimeWindowTest, ComputesHighlightsAndEditingClears)
{
    EXPECT_EQ(w.cmdPhiPrime[frmPhiPrime::kCompute]->text(), "C&ompute");
    type(kPhiLoo, "50");
    QTest::keyClick(w.txtPhiPrime[kPhiLoo], Qt::Key_Return);
    EXPECT_TRUE(w.txtPhiPrime[kPhiWoo]->hasFocus());
    type(kPhiK, "0.5");
    compute();
    // log10(0.5) + 2 * log10(50) = -0.301 + 3.398 = 3.097.
    EXPECT_EQ(text(kPhiPrimeBox), "3.097");
    EXPECT_EQ(text(kPhiLoo), "50");
    EXPECT_EQ(text(kPhiK), "0.5");
    // The highlight marks what was computed; the boxes that were typed in stay plain and keep
    // their text as typed.
    EXPECT_TRUE(w.IsHighlighted(kPhiPrimeBox));
    EXPECT_FALSE(w.IsHighlighted(kPhiLoo));
    EXPECT_EQ(w.cmdPhiPrime[frmPhiPrime::kCompute]->text(), "&Re-compute");

    // Editing any box removes every highlight.
    type(kPhiWoo, "1000");
    EXPECT_FALSE(w.IsHighlighted(kPhiPrimeBox));
    compute();
    // log10(0.5) + 2/3 * log10(1000) = -0.301 + 2 = 1.699.
    EXPECT_EQ(text(kPhiBox), "1.699");
    EXPECT_TRUE(w.IsHighlighted(kPhiBox));
    // Loo and K are still filled in, so this index is computed again along with the new one, and
    // both are highlighted.
    EXPECT_TRUE(w.IsHighlighted(kPhiPrimeBox));
    EXPECT_TRUE(messages->messages().empty());
}

TEST_F(PhiPrimeWindowTest, TextThatIsNotANumberIsNamedAndNothingIsComputed)
{
    // A text that is no number, and a number beyond single precision.
    const std::pair<const char*, const char*> cases[] = {{"half", "is not a number"}, {"1e308", "is out of range"}};
    for (const auto& [typed, why] : cases) {
        SCOPED_TRACE(typed);
        messages->clear();
        // A valid Loo is typed so that K is the only input at fault; with a usable K the index
        // would be computed and its box filled.
        type(kPhiLoo, "50");
        type(kPhiK, typed);
        compute();
        ASSERT_EQ(messages->messages().size(), 1u);
        EXPECT_EQ(messages->messages().back().title, "Invalid Input");
        EXPECT_EQ(messages->lastText(),
                  QStringLiteral("The value of Curvature parameter (K) %1. Please check.").arg(why));
        // Both cases run in one window, so the box is still empty in the second only because the
        // first computed nothing either.
        EXPECT_TRUE(text(kPhiPrimeBox).isEmpty());
        for (int b = 0; b < 5; ++b)
            EXPECT_FALSE(w.IsHighlighted(b));
    }
}
