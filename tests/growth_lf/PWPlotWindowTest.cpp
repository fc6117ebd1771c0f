// The Powell-Wetherall window and its pseudo-catch curve driven as a user
// drives them: choosing samples and options, plotting, pointing at points and
// clicking on either plot, the refusals, and printing.
#include "DrawnTickLabels.h"
#include "LargerWindows.h"
#include "MetreClasses.h"
#include "PdfText.h"
#include "TestEnvironment.h"
#include "TickLabelInk.h"
#include "WindowWaits.h"

#include "analyses/growth_lf/PowellWetherallPlot.h"
#include "graphics/frmOutPWPlot.h"
#include "analyses/growth_lf/frmPWPlot.h"
#include "analyses/growth_lf/frmPseudoCatch.h"
#include "common/NumericInput.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "core/SettingsStore.h"
#include "datafiles/DataReaders.h"
#include "datafiles/LFQWriter.h"
#include "datafiles/SharedData.h"
#include "graphics/PictureArea.h"
#include "graphics/PrintDialogService.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {
// Classes of 2 cm from midlength 11 cm; samples dated from the list.
QString WriteGroupedFile(const QString& folder, const QString& name, const std::vector<std::vector<double>>& samples,
                         const std::vector<SampleDate>& dates)
{
    LFQHeader h;
    h.SpeciesName = QStringLiteral("Leiognathus");
    h.OtherID = QStringLiteral("Beach seine");
    h.Unit = QStringLiteral("cm");
    h.SmallestML = 11;
    h.ClassInterval = 2;
    h.NumSamples = static_cast<int>(samples.size());
    h.NumClasses = static_cast<int>(samples[0].size());
    Array2<double> f(1, h.NumSamples, 1, h.NumClasses, 0.0);
    for (int s = 1; s <= h.NumSamples; ++s)
        for (int c = 1; c <= h.NumClasses; ++c)
            f(s, c) = samples[static_cast<std::size_t>(s - 1)][static_cast<std::size_t>(c - 1)];
    const QString path = CopyTemplateTo(QStringLiteral("LFQ"), folder, name);
    QString error;
    if (!WriteLFQFile(path, h, dates, f, &error))
        ADD_FAILURE() << error.toStdString();
    return path;
}

const std::vector<std::vector<double>> kStock{{2, 10, 30, 25, 15, 8, 4, 0},
                                              {1, 8, 28, 22, 14, 7, 3, 1},
                                              {0, 5, 20, 20, 12, 6, 2, 0}};
const std::vector<SampleDate> kDates{{2001, 1, 15}, {2001, 4, 2}, {2001, 9, 30}};

QColor PixelAt(const PictureArea& p, float x, float y)
{
    return p.image().pixelColor(p.toDevice(x, y).toPoint());
}

class PWPlotWindowTest : public TempDirTest {
protected:
    void SetUp() override
    {
        ResetSharedData();
        file = WriteGroupedFile(dir_.path(), "stock", kStock, kDates);
        SetActiveFilePath(file);
        w = std::make_unique<frmPWPlot>();
        w->show();
    }
    void TearDown() override
    {
        w.reset();
        ResetSharedData();
        SetActiveFilePath(kNoActiveFile);
    }
    void click(int button) { QTest::mouseClick(w->cmdPWPlot[static_cast<std::size_t>(button)], Qt::LeftButton); }
    QPoint pwPoint(int i) const
    {
        return w->picPWPlot->toDevice(PWPointX(w->points(), w->scales(), i), PWPointY(w->points(), w->scales(), i))
            .toPoint();
    }
    QPoint pseudoPoint(int i) const
    {
        return w->pseudoCatch()
            ->picPCatch->toDevice(PseudoPointX(w->points(), w->pseudoScales(), i),
                                  PseudoPointY(w->points(), w->pseudoScales(), i))
            .toPoint();
    }
    // Moves the pointer there (from the corner, so that a pointer already
    // resting there from an earlier test still moves).
    static void moveTo(QWidget* picture, QPoint at)
    {
        QTest::mouseMove(picture, at + QPoint(4, 4));
        QTest::mouseMove(picture, at);
    }
    // Points at a point of the plot, then clicks there or elsewhere on it.
    void pointAndClick(QWidget* picture, QPoint at, QPoint clickAt)
    {
        moveTo(picture, at);
        QTest::mouseClick(picture, Qt::LeftButton, {}, clickAt);
    }

    ScopedScriptedResponder messages;
    ScopedScriptedFileDialog files;
    QString file;
    std::unique_ptr<frmPWPlot> w;
};
} // namespace

TEST_F(PWPlotWindowTest, PlotPointClickAndFitOnThePlot)
{
    EXPECT_EQ(w->txtPWPlot[0]->text(), file);
    EXPECT_TRUE(w->txtPWPlot[0]->isReadOnly());
    EXPECT_EQ(w->txtPWPlot[1]->text(), "Leiognathus");
    ASSERT_EQ(w->lstPWPlot->count(), 3);
    EXPECT_EQ(w->lstPWPlot->item(1)->text(), "2/4/2001");
    EXPECT_EQ(w->lstPWPlot->selectedItems().size(), 3);
    EXPECT_TRUE(w->cmdPWPlot[frmPWPlot::kPlot]->isEnabled());
    EXPECT_FALSE(w->cmdPWPlot[frmPWPlot::kOpenPseudo]->isEnabled());

    click(frmPWPlot::kPlot);
    ASSERT_TRUE(w->HasPlot()) << messages->lastText().toStdString();
    EXPECT_TRUE(messages->messages().empty());
    EXPECT_FALSE(w->cmdPWPlot[frmPWPlot::kPlot]->isEnabled());
    EXPECT_TRUE(w->cmdPWPlot[frmPWPlot::kOpenPseudo]->isEnabled());
    EXPECT_EQ(w->vaTabPro1->currentIndex(), 1);
    const PWPoints& p = w->points();
    ASSERT_EQ(p.P, 8);
    EXPECT_EQ(p.N(2), 23.0f); // the plain sum of the three samples

    // A click before the pointer has rested on a point selects nothing.
    QTest::mouseClick(w->picPWPlot, Qt::LeftButton, {}, pwPoint(3));
    EXPECT_TRUE(w->txtPWPlot[5]->text().isEmpty());
    EXPECT_TRUE(messages->messages().empty());

    // Pointing shows L' and mean L - L'; away from the points, "?".
    moveTo(w->picPWPlot, pwPoint(3));
    EXPECT_EQ(w->txtPWPlot[7]->text(), "14.00");
    EXPECT_EQ(w->txtPWPlot[8]->text(), FormatNumber(p.Y(3), "0.00"));
    EXPECT_EQ(w->PointUnderCursor(), 3);
    const QPoint empty = w->picPWPlot->toDevice(90, 20).toPoint();
    QTest::mouseMove(w->picPWPlot, empty);
    EXPECT_EQ(w->txtPWPlot[7]->text(), "?");
    EXPECT_EQ(w->txtPWPlot[8]->text(), "?");

    // The click falls on empty paper: the selection still starts at point 3.
    QTest::mouseClick(w->picPWPlot, Qt::LeftButton, {}, empty);
    const PWFit expected = FitPowellWetherall(p, 3);
    ASSERT_EQ(expected.status, PWFit::Status::Ok);
    EXPECT_EQ(w->txtPWPlot[5]->text(), expected.functionText);
    EXPECT_EQ(w->txtPWPlot[6]->text(), expected.rText);
    EXPECT_EQ(w->txtPWPlot[3]->text(), expected.looText);
    EXPECT_EQ(w->txtPWPlot[4]->text(), expected.zkText);
    EXPECT_GT(expected.Loo, p.Lcut(p.P));
    // Points 3 .. P are marked on both plots, points before them are not.
    EXPECT_EQ(PixelAt(*w->picPWPlot, PWPointX(p, w->scales(), 3), PWPointY(p, w->scales(), 3)), QColor(64, 0, 0));
    EXPECT_EQ(PixelAt(*w->picPWPlot, PWPointX(p, w->scales(), 2), PWPointY(p, w->scales(), 2)), QColor(255, 255, 0));
    const PictureArea& pseudo = *w->pseudoCatch()->picPCatch;
    EXPECT_EQ(PixelAt(pseudo, PseudoPointX(p, w->pseudoScales(), 5), PseudoPointY(p, w->pseudoScales(), 5)),
              QColor(64, 0, 0));

    // The last two points: too few; the message and the new marks without a
    // line, and the earlier fit leaves the boxes with its line.
    pointAndClick(w->picPWPlot, pwPoint(7), pwPoint(7));
    EXPECT_EQ(messages->lastText(), "ERROR! Please select 3 or more points.");
    EXPECT_EQ(messages->messages().back().title, "Invalid Selection");
    EXPECT_EQ(PixelAt(*w->picPWPlot, PWPointX(p, w->scales(), 3), PWPointY(p, w->scales(), 3)), QColor(255, 255, 0));
    for (const int box : {3, 4, 5, 6})
        EXPECT_TRUE(w->txtPWPlot[static_cast<std::size_t>(box)]->text().isEmpty()) << box;

    // The third-last point fits exactly three points.
    messages->clear();
    pointAndClick(w->picPWPlot, pwPoint(6), pwPoint(6));
    EXPECT_EQ(w->fit().first, 6);
    EXPECT_EQ(w->txtPWPlot[5]->text(), FitPowellWetherall(p, 6).functionText);
}

TEST_F(PWPlotWindowTest, APointClickedInAMaximisedOrLargerWindowGivesTheFitOfTheWindowAsOpened)
{
    const auto plotShown = [&] {
        ASSERT_TRUE(ActivateWindow(w.get()));
        click(frmPWPlot::kPlot);
        ASSERT_TRUE(w->HasPlot()) << messages->lastText().toStdString();
        SettleWindows();
    };
    const auto shownAt = [&](int i) {
        return std::pair<float, float>(PWPointX(w->points(), w->scales(), i), PWPointY(w->points(), w->scales(), i));
    };
    const auto results = [&] {
        QString all;
        for (const std::size_t i : {3, 4, 5, 6, 7, 8})
            all += w->txtPWPlot[i]->text() + QLatin1Char('|');
        return all.toStdString();
    };
    // As opened: the selection from point 3, pointed at and clicked.
    plotShown();
    auto [x, y] = shownAt(3);
    ClickShown(*w->picPWPlot, x, y);
    ASSERT_EQ(w->fit().first, 3);
    const std::string expected = results();
    const QImage asOpened = w->picPWPlot->image();

    for (const Enlargement& e : {MaximisedInTheWorkArea(), DraggedLarger()}) {
        SCOPED_TRACE(e.what);
        w = std::make_unique<frmPWPlot>();
        w->show();
        plotShown();
        PictureArea& pic = *w->picPWPlot;
        InLargerWindow(e, *w, pic, asOpened, [&] {
            std::tie(x, y) = shownAt(3);
            // The point is drawn where it is clicked: yellow, dark red once selected.
            EXPECT_EQ(ShownColour(pic, x, y), QColor(255, 255, 0));
            ClickShown(pic, x, y);
            EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
            EXPECT_EQ(ShownColour(pic, x, y), QColor(64, 0, 0));
            EXPECT_EQ(results(), expected);
        });
    }
}

TEST_F(PWPlotWindowTest, PseudoCatchCurveReadsOutSelectsAndOnlyHides)
{
    click(frmPWPlot::kPlot);
    ASSERT_TRUE(w->HasPlot());
    click(frmPWPlot::kOpenPseudo);
    frmPseudoCatch* pseudo = w->pseudoCatch();
    ASSERT_TRUE(pseudo->isVisible());

    moveTo(pseudo->picPCatch, pseudoPoint(2));
    EXPECT_EQ(w->txtPWPlot[7]->text(), "12.00");
    EXPECT_EQ(w->txtPWPlot[8]->text(), FormatNumber(w->points().Y(2), "0.00"));
    QTest::mouseClick(pseudo->picPCatch, Qt::LeftButton, {}, pseudoPoint(2));
    EXPECT_EQ(w->fit().first, 2);
    EXPECT_EQ(w->txtPWPlot[5]->text(), FitPowellWetherall(w->points(), 2).functionText);
    const PWPoints& p = w->points();
    EXPECT_EQ(PixelAt(*w->picPWPlot, PWPointX(p, w->scales(), 2), PWPointY(p, w->scales(), 2)), QColor(64, 0, 0));

    // Closed from its frame or by its button: hidden, curve kept, shown again.
    pseudo->close();
    EXPECT_FALSE(pseudo->isVisible());
    EXPECT_EQ(w->pseudoCatch(), pseudo);
    click(frmPWPlot::kOpenPseudo);
    EXPECT_TRUE(pseudo->isVisible());
    EXPECT_EQ(PixelAt(*pseudo->picPCatch, PseudoPointX(p, w->pseudoScales(), 2), PseudoPointY(p, w->pseudoScales(), 2)),
              QColor(64, 0, 0));
    QTest::mouseClick(pseudo->cmdPseudo, Qt::LeftButton);
    EXPECT_FALSE(pseudo->isVisible());
}

TEST_F(PWPlotWindowTest, ANewPlotForgetsTheFitAndThePointedPoint)
{
    click(frmPWPlot::kPlot);
    pointAndClick(w->picPWPlot, pwPoint(2), pwPoint(2));
    ASSERT_FALSE(w->txtPWPlot[3]->text().isEmpty());

    // A change of option clears the graphs and asks for a new plot.
    QTest::mouseClick(w->optPWPlot[1], Qt::LeftButton);
    EXPECT_TRUE(w->cmdPWPlot[frmPWPlot::kPlot]->isEnabled());
    EXPECT_FALSE(w->cmdPWPlot[frmPWPlot::kOpenPseudo]->isEnabled());
    EXPECT_FALSE(w->HasPlot());
    QTest::mouseClick(w->picPWPlot, Qt::LeftButton, {}, pwPoint(2));
    EXPECT_TRUE(messages->messages().empty());

    click(frmPWPlot::kPlot);
    ASSERT_TRUE(w->HasPlot());
    for (const int box : {3, 4, 5, 6})
        EXPECT_TRUE(w->txtPWPlot[static_cast<std::size_t>(box)]->text().isEmpty()) << box;
    EXPECT_EQ(w->PointUnderCursor(), 0);
    QTest::mouseClick(w->picPWPlot, Qt::LeftButton, {}, pwPoint(2));
    EXPECT_TRUE(w->txtPWPlot[5]->text().isEmpty());
    // Percent of each sample: pooled classes sum to 300 over the three samples.
    float total = 0;
    for (int i = 1; i <= w->points().P; ++i)
        total += w->points().N(i);
    EXPECT_NEAR(total, 300.0f, 1e-3);
}

TEST_F(PWPlotWindowTest, RefusalsLeaveNoPlotOrEarlierResults)
{
    // Nothing chosen.
    w->lstPWPlot->clearSelection();
    click(frmPWPlot::kPlot);
    EXPECT_EQ(messages->lastText(),
              "No data was selected. Please select the samples to include in the analysis to continue.");
    EXPECT_FALSE(w->HasPlot());
    EXPECT_FALSE(w->cmdPWPlot[frmPWPlot::kPlot]->isEnabled());

    // A file whose points rise: a fit with a positive slope clears Loo and Z/K.
    w->lstPWPlot->selectAll();
    click(frmPWPlot::kPlot);
    ASSERT_TRUE(w->HasPlot()) << messages->lastText().toStdString();
    pointAndClick(w->picPWPlot, pwPoint(2), pwPoint(2));
    ASSERT_FALSE(w->txtPWPlot[3]->text().isEmpty());
    const QString rising = WriteGroupedFile(dir_.path(), "rising", {{1000, 0, 0, 1}}, {{2001, 5, 1}});
    files->queuePath(rising);
    click(frmPWPlot::kOpen);
    EXPECT_EQ(w->txtPWPlot[0]->text(), rising);
    ASSERT_EQ(w->lstPWPlot->count(), 1);
    click(frmPWPlot::kPlot);
    ASSERT_TRUE(w->HasPlot());
    messages->clear();
    pointAndClick(w->picPWPlot, pwPoint(1), pwPoint(1));
    EXPECT_EQ(messages->lastText(), "ERROR! The regression slope is positive, please reselect points.");
    EXPECT_FALSE(w->txtPWPlot[5]->text().isEmpty());
    EXPECT_FALSE(w->txtPWPlot[6]->text().startsWith('-'));
    EXPECT_TRUE(w->txtPWPlot[3]->text().isEmpty());
    EXPECT_TRUE(w->txtPWPlot[4]->text().isEmpty());

    // Only a sample without fish chosen: no points, no plot.
    files->queuePath(WriteGroupedFile(dir_.path(), "empty", {{0, 0, 0}, {1, 2, 0}}, {{2001, 5, 1}, {2001, 6, 1}}));
    click(frmPWPlot::kOpen);
    w->vaTabPro1->setCurrentIndex(0);
    QListWidgetItem* second = w->lstPWPlot->item(1);
    QTest::mouseClick(w->lstPWPlot->viewport(), Qt::LeftButton, {}, w->lstPWPlot->visualItemRect(second).center());
    ASSERT_FALSE(second->isSelected());
    messages->clear();
    click(frmPWPlot::kPlot);
    EXPECT_EQ(messages->messages().size(), 1u);
    EXPECT_EQ(messages->messages().back().title, "Invalid Action");
    EXPECT_FALSE(w->HasPlot());
    for (const int box : {3, 4, 5, 6})
        EXPECT_TRUE(w->txtPWPlot[static_cast<std::size_t>(box)]->text().isEmpty()) << box;

    // A stored month 0, a date the calendar lacks: the reader refuses the
    // file, naming the sample, and the window keeps its file.
    const QString kept = w->txtPWPlot[0]->text();
    const QString badDate = WriteGroupedFile(dir_.path(), "baddate", kStock, {{2001, 1, 15}, {2001, 0, 2}, {2001, 9, 30}});
    messages->clear();
    files->queuePath(badDate);
    click(frmPWPlot::kOpen);
    ASSERT_FALSE(messages->messages().empty());
    EXPECT_EQ(messages->messages().back().title, "Invalid Data");
    EXPECT_TRUE(messages->lastText().startsWith("The file " + badDate + " cannot be read: sample 2 is dated 2/0/2001"))
        << messages->lastText().toStdString();
    EXPECT_EQ(w->txtPWPlot[0]->text(), kept);
    EXPECT_FALSE(w->HasPlot());

    // An unreadable file: the reader's message, the window keeps its file.
    const QString bad = path("bad.lfq");
    QFile junk(bad);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a database");
    junk.close();
    files->queuePath(bad);
    messages->clear();
    click(frmPWPlot::kOpen);
    EXPECT_EQ(messages->lastText(), CorruptedFileMessage(bad));
    EXPECT_EQ(w->txtPWPlot[0]->text(), kept);
}

TEST_F(PWPlotWindowTest, OtherActiveFileOrUnreadableFileOpensEmpty)
{
    struct Case {
        const char* name;
        QString active;
        QString message;
    } cases[] = {
        {"another type", QStringLiteral("catch.lfo"), QString()},
        {"unreadable", QString(), CorruptedFileMessage(path("broken.lfq"))},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.active.isEmpty()) {
            c.active = path("broken.lfq");
            QFile junk(c.active);
            ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
            junk.write("junk");
        }
        SetActiveFilePath(c.active);
        messages->clear();
        frmPWPlot empty;
        empty.show();
        EXPECT_EQ(messages->lastText(), c.message);
        EXPECT_FALSE(empty.HasFile());
        EXPECT_EQ(empty.lstPWPlot->count(), 0);
        EXPECT_TRUE(empty.txtPWPlot[0]->text().isEmpty());
        EXPECT_FALSE(empty.cmdPWPlot[frmPWPlot::kPlot]->isEnabled());
        EXPECT_FALSE(empty.cmdPWPlot[frmPWPlot::kPrint]->isEnabled());
        // "..." then loads a file.
        files->queuePath(file);
        QTest::mouseClick(empty.cmdPWPlot[frmPWPlot::kOpen], Qt::LeftButton);
        EXPECT_TRUE(empty.HasFile());
        EXPECT_TRUE(empty.cmdPWPlot[frmPWPlot::kPlot]->isEnabled());
    }
}

TEST_F(PWPlotWindowTest, HelpAndPrintToPdfAndBitmap)
{
    click(frmPWPlot::kHelp);
    EXPECT_EQ(messages->messages().back().title, "Help Message");
    EXPECT_TRUE(messages->lastText().startsWith("Temporal weighting will weight each sample"));

    click(frmPWPlot::kPlot);
    pointAndClick(w->picPWPlot, pwPoint(3), pwPoint(3));
    ScopedScriptedPrintDialog printer;
    printer->queuePrint(path("pw.pdf"));
    click(frmPWPlot::kPrint);
    EXPECT_GT(QFileInfo(path("pw.pdf")).size(), 0);
    printer->queueSaveAsBitmap();
    files->queuePath(path("pw.bmp"));
    click(frmPWPlot::kPrint);
    QImage saved(path("pw.bmp"));
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), w->picPWPlot->image().size());
    // The saved plot carries the selection marks.
    const QPoint mark = pwPoint(3);
    EXPECT_EQ(saved.pixelColor(mark), QColor(64, 0, 0));
    printer->queueCancel();
    click(frmPWPlot::kPrint);
    // Dialogs shown: the question and the printer dialog, the question, the question.
    EXPECT_EQ(printer->requests().size(), 4u);
}

TEST(PWPlotReport, CaptionsAreFixedAndTheCallerFillsTheValues)
{
    PWReportValues v;
    v.heading = QStringLiteral("Jones and van Zalinge");
    v.fileName = QStringLiteral("a.lfq");
    v.numSamples = QStringLiteral("3");
    v.loo = QStringLiteral("41.20");
    v.zk = QStringLiteral("Z/K is undefined");
    v.function = QStringLiteral("Y =1.00 + (-0.100 )* X");
    const auto report = MakeOutPWPlot(v);
    EXPECT_EQ(report->objectName(), "frmOutPWPlot");
    EXPECT_EQ(report->headerLine(2), v.heading);
    EXPECT_TRUE(report->headerLine(3).startsWith("Report Generated: "));
    const std::pair<QString, QString> expected[] = {
        {"File ----------------", ""}, {"Filename: ", "a.lfq"},        {"Species name:", ""},
        {"Other identifier:", ""},     {"Number of samples:", "3"},    {"Unit of measurement:", ""},
        {"Results  ---------", ""},    {"Estimate of Loo:", "41.20"},  {"Estimate of Z/K:", "Z/K is undefined"},
        {"Function:", v.function},     {"Plot  ---------------", ""},
    };
    ASSERT_EQ(report->valueCount(), 11);
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(report->valueLabel(i), expected[i].first);
        EXPECT_EQ(report->valueText(i), expected[i].second);
    }

    // Another plot gives the captions of its own three results; the rest of
    // the layout stays.
    v.resultCaptions = {QStringLiteral("Estimate of Z:"), QStringLiteral("Loo (input):"), QStringLiteral("K (input):")};
    const auto other = MakeOutPWPlot(v);
    ASSERT_EQ(other->valueCount(), 11);
    for (int i = 0; i < 11; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(other->valueLabel(i), i >= 7 && i <= 9 ? v.resultCaptions[static_cast<std::size_t>(i - 7)]
                                                         : expected[i].first);
        EXPECT_EQ(other->valueText(i), expected[i].second);
    }
}

TEST_F(PWPlotWindowTest, ASelectionWithoutAFitPrintsNoEstimateWithTheReason)
{
    if (!CanReadPdfText())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the printed report cannot be read";
    const QString rising = WriteGroupedFile(dir_.path(), "rising", {{1000, 0, 0, 1}}, {{2001, 5, 1}});
    struct Case {
        const char* what;
        QString file;
        std::vector<int> points; // the first points of the lines selected in turn
        const char* reason;      // the note printed, nullptr when Loo and Z/K are estimated
    } cases[] = {{"points that fall", file, {2}, nullptr},
                 {"points that rise", rising, {1}, "ERROR! The regression slope is positive"},
                 // A fit, then two points only: the fit is not printed with marks it does not belong to.
                 {"too few points after a fit", file, {2, 7}, "ERROR! Please select 3 or more points."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        files->queuePath(c.file);
        click(frmPWPlot::kOpen);
        ASSERT_EQ(w->txtPWPlot[0]->text(), c.file);
        click(frmPWPlot::kPlot);
        ASSERT_TRUE(w->HasPlot()) << messages->lastText().toStdString();
        for (const int point : c.points)
            pointAndClick(w->picPWPlot, pwPoint(point), pwPoint(point));
        const bool estimated = c.reason == nullptr;
        ASSERT_EQ(w->txtPWPlot[3]->text().isEmpty(), !estimated);

        ScopedScriptedPrintDialog printer;
        const QString pdf = path(QStringLiteral("pw.pdf"));
        printer->queuePrint(pdf);
        click(frmPWPlot::kPrint);
        const QString text = PdfText(pdf);
        for (const char* caption : {"Loo", "Z/K"}) {
            const QString line = QStringLiteral("Estimate of %1:\\s+").arg(QLatin1String(caption));
            const QString shown = w->txtPWPlot[std::string_view(caption) == "Loo" ? 3 : 4]->text();
            EXPECT_TRUE(text.contains(QRegularExpression(
                line + (estimated ? QRegularExpression::escape(shown) : QStringLiteral("no estimate")))))
                << caption << "\n" << text.toStdString();
        }
        EXPECT_EQ(text.contains(QRegularExpression(QStringLiteral("Note:\\s+ERROR!"))), !estimated)
            << text.toStdString();
        // What the points rest on: the samples, transformation and weighting plotted.
        QStringList used;
        for (int i = 0; i < w->lstPWPlot->count(); ++i)
            if (w->lstPWPlot->item(i)->isSelected())
                used << w->lstPWPlot->item(i)->text();
        QString rule;
        for (QRadioButton* option : w->optPWPlot)
            if (option->isChecked())
                rule = option->text();
        const QString flat = text.simplified();
        for (const QString& expected :
             {QStringLiteral("Samples used: %1 of %2: ").arg(used.size()).arg(w->lstPWPlot->count()) +
                  used.join(QStringLiteral(", ")),
              QStringLiteral("Transformation: ") + rule,
              QStringLiteral("Temporal weighting: ") +
                  (w->chkPWPlot->isChecked() ? QStringLiteral("applied") : QStringLiteral("not applied"))})
            EXPECT_TRUE(flat.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
        if (!estimated) {
            EXPECT_TRUE(text.contains(QString::fromLatin1(c.reason))) << text.toStdString();
        }
    }
}

// The printout says that the line is the regression weighted by the number
// of fish at or above each L' and gives its r; both, and Loo and Z/K, agree
// with the weighted regression worked out here from the file's frequencies
// (all three samples pooled, raw), not with the unweighted one.
TEST_F(PWPlotWindowTest, ThePrintoutSaysTheRegressionIsWeightedByTheFishAndGivesR)
{
    if (!CanReadPdfText())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the printed report cannot be read";
    click(frmPWPlot::kPlot);
    ASSERT_TRUE(w->HasPlot()) << messages->lastText().toStdString();
    const int first = 2;
    pointAndClick(w->picPWPlot, pwPoint(first), pwPoint(first));
    ASSERT_FALSE(w->txtPWPlot[3]->text().isEmpty());

    // The points: L' = 10, 12, ..., C the fish at or above L', Y their mean length less L'.
    const std::size_t classes = kStock[0].size();
    std::vector<double> fish(classes, 0.0);
    for (const auto& sample : kStock)
        for (std::size_t c = 0; c < classes; ++c)
            fish[c] += sample[c];
    double sw = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0, ux = 0, uy = 0, uxx = 0, uxy = 0, n = 0;
    for (std::size_t i = first - 1; i < classes; ++i) {
        double C = 0, lengths = 0;
        for (std::size_t k = i; k < classes; ++k) {
            C += fish[k];
            lengths += fish[k] * (11 + 2.0 * k);
        }
        const double x = 10 + 2.0 * i, y = lengths / C - x;
        sw += C, sx += C * x, sy += C * y, sxx += C * x * x, syy += C * y * y, sxy += C * x * y;
        n += 1, ux += x, uy += y, uxx += x * x, uxy += x * y;
    }
    const double b = (sw * sxy - sx * sy) / (sw * sxx - sx * sx), a = (sy - b * sx) / sw;
    const double r = (sw * sxy - sx * sy) / std::sqrt((sw * sxx - sx * sx) * (sw * syy - sy * sy));
    const double ub = (n * uxy - ux * uy) / (n * uxx - ux * ux), ua = (uy - ub * ux) / n;

    ScopedScriptedPrintDialog printer;
    const QString pdf = path(QStringLiteral("weighted.pdf"));
    printer->queuePrint(pdf);
    click(frmPWPlot::kPrint);
    const QString text = PdfText(pdf);
    const auto valueOf = [&text](const QString& caption) {
        const QRegularExpressionMatch m =
            QRegularExpression(QRegularExpression::escape(caption) + QStringLiteral("\\s+(\\S+)")).match(text);
        return m.hasMatch() ? ConvertTextToDouble(m.captured(1)) : std::nan("");
    };
    EXPECT_TRUE(text.simplified().contains(
        QStringLiteral("Regression: weighted by the number of fish at or above L' (C(L'))")))
        << text.toStdString();
    EXPECT_NEAR(valueOf(QStringLiteral("Correlation coefficient r:")), r, 0.0006);
    EXPECT_NEAR(valueOf(QStringLiteral("Estimate of Loo:")), a / -b, 0.006);
    EXPECT_NEAR(valueOf(QStringLiteral("Estimate of Z/K:")), (1 + b) / -b, 0.0006);
    // Unweighted, the line would give another Loo.
    EXPECT_GT(std::fabs(ua / -ub - a / -b), 0.01);
}

// In a file in metres with classes of 0.001 m the cut-off lengths L' are
// shown and printed with the decimals that tell the classes apart: the
// read-out and the range fitted on the page name the class they belong to
// (0.012, not 0.01 or 0.0); the length axes of both plots are labelled with
// round lengths, each the value of its tick (0.020, not 0.0). The
// axes follow the lengths' own scale, so that the points span the plot (not
// all within a corner of axes of 0 to 1 m), and Loo is shown and printed
// with the digits that place it beside the largest midlength (0.05500, not
// 0.05).
TEST_F(PWPlotWindowTest, CutOffLengthsInMetresNameTheirClasses)
{
    if (!CanReadPdfText())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the printed report cannot be read";
    const double firstLimit = kMetreFirstMidlength - kMetreClassWidth / 2;
    files->queuePath(WriteMetreClassesFile(dir_.path()));
    click(frmPWPlot::kOpen);
    click(frmPWPlot::kPlot);
    ASSERT_TRUE(w->HasPlot()) << messages->lastText().toStdString();
    const PWPoints& p = w->points();
    ASSERT_EQ(p.P, kMetreClasses);
    float left = 100, right = 0, top = 100, bottom = 0;
    for (int i = 1; i <= p.P; ++i) {
        left = std::min(left, PWPointX(p, w->scales(), i));
        right = std::max(right, PWPointX(p, w->scales(), i));
        top = std::min(top, PWPointY(p, w->scales(), i));
        bottom = std::max(bottom, PWPointY(p, w->scales(), i));
    }
    // The axes run from x 20 to 85 and from y 85 up to 15.
    EXPECT_GE(left, 20);
    EXPECT_LE(right, 85);
    EXPECT_GE(top, 15);
    EXPECT_LE(bottom, 85);
    EXPECT_GT(right - left, 65.0 / 2) << "across";
    EXPECT_GT(bottom - top, 70.0 / 3) << "up";
    // The first point is found first.
    moveTo(w->picPWPlot, pwPoint(1));
    ASSERT_EQ(w->PointUnderCursor(), 1);
    EXPECT_EQ(ClassNamedBy(w->txtPWPlot[7]->text(), firstLimit, kMetreClassWidth), 1)
        << w->txtPWPlot[7]->text().toStdString();
    QTest::mouseClick(w->picPWPlot, Qt::LeftButton, {}, pwPoint(1));
    ASSERT_EQ(w->fit().first, 1);

    ScopedScriptedPrintDialog printer;
    printer->queuePrint(path("metres.pdf"));
    click(frmPWPlot::kPrint);
    const QString text = PdfText(path("metres.pdf")).simplified();
    const QRegularExpressionMatch range =
        QRegularExpression(QStringLiteral("Range of L' fitted: (\\S+) to (\\S+)")).match(text);
    ASSERT_TRUE(range.hasMatch()) << text.toStdString();
    EXPECT_EQ(ClassNamedBy(range.captured(1), firstLimit, kMetreClassWidth), 1) << range.captured(0).toStdString();
    EXPECT_EQ(ClassNamedBy(range.captured(2), firstLimit, kMetreClassWidth), kMetreClasses)
        << range.captured(0).toStdString();

    click(frmPWPlot::kOpenPseudo);
    const PWScales pseudo = ComputePseudoCatchScales(p, w->scales());
    const struct {
        const char* plot;
        const PictureArea* picture;
        const PWScales* scales;
    } axes[] = {{"Powell-Wetherall plot", w->picPWPlot, &w->scales()},
                {"pseudo-catch curve", w->pseudoCatch()->picPCatch, &pseudo}};
    for (const auto& axis : axes) {
        SCOPED_TRACE(axis.plot);
        ExpectLabelsNameRoundTicks(TickLabelsBelow(*axis.picture, 85), [&](double v) { return axis.scales->X(v); });
    }

    // From class 8, where the gear takes nearly every fish: Loo of the
    // weighted regression of Y on L' computed here.
    const int first = 8;
    moveTo(w->picPWPlot, pwPoint(first));
    QTest::mouseClick(w->picPWPlot, Qt::LeftButton, {}, pwPoint(first));
    ASSERT_EQ(w->fit().first, first);
    ASSERT_EQ(w->fit().status, PWFit::Status::Ok);
    double W = 0, X = 0, Y = 0, XX = 0, XY = 0;
    for (int i = first; i <= p.P; ++i) {
        const double c = p.C(i), x = p.Lcut(i), y = p.Y(i);
        W += c, X += c * x, Y += c * y, XX += c * x * x, XY += c * x * y;
    }
    const double b = (XY - X * Y / W) / (XX - X * X / W), a = (Y - b * X) / W;
    const QString loo = w->txtPWPlot[3]->text();
    EXPECT_NEAR(ConvertTextToDouble(loo), a / -b, kMetreClassWidth / 100) << loo.toStdString();
    printer->queuePrint(path("loo.pdf"));
    click(frmPWPlot::kPrint);
    const QString withLoo = PdfText(path("loo.pdf")).simplified();
    EXPECT_TRUE(withLoo.contains(QStringLiteral("Estimate of Loo: ") + loo)) << withLoo.toStdString();
}

// The same fish in millimetres and in metres, in classes of 1, 2, 25 and
// 50 mm: both axes of the plot in metres count thousandths, as those of the
// file in millimetres count millimetres, so that the points span them as
// they do there (not within half of an axis counting tenths of a metre),
// and their labels name the millimetre file's lengths, round values each
// the value of its tick; Loo is shown with that file's digits.
TEST_F(PWPlotWindowTest, AxesInMetresAreThoseOfTheFileInMillimetres)
{
    struct Plot {
        PWScales scales;
        std::vector<QPointF> points;
        std::vector<DrawnTickLabel> below, left;
        QString loo;
    };
    const auto plot = [&](const SteadyStock& stock, const LengthUnit& unit) {
        Plot p;
        const QString name = QStringLiteral("stock_%1_%2").arg(QString::fromLatin1(unit.name)).arg(stock.classWidth);
        files->queuePath(WriteSteadyStockFile(dir_.path(), name, stock, unit));
        click(frmPWPlot::kOpen);
        click(frmPWPlot::kPlot);
        EXPECT_TRUE(w->HasPlot()) << messages->lastText().toStdString();
        if (!w->HasPlot())
            return p;
        p.scales = w->scales();
        for (int i = 1; i <= w->points().P; ++i)
            p.points.emplace_back(PWPointX(w->points(), w->scales(), i), PWPointY(w->points(), w->scales(), i));
        p.below = TickLabelsBelow(*w->picPWPlot, 85);
        p.left = TickLabelsLeft(*w->picPWPlot, 20);
        // The fit from the fourth point, where the gear takes most fish.
        moveTo(w->picPWPlot, pwPoint(4));
        QTest::mouseClick(w->picPWPlot, Qt::LeftButton, {}, pwPoint(4));
        p.loo = w->txtPWPlot[3]->text();
        return p;
    };
    for (const SteadyStock& stock : {kSmallFish1, kSmallFish2, kLargeFish25, kLargeFish50}) {
        SCOPED_TRACE(stock.classWidth);
        const Plot mm = plot(stock, {"mm", 1000});
        const Plot m = plot(stock, {"m", 1});
        for (const Plot* p : {&mm, &m}) {
            ExpectLabelsNameRoundTicks(p->below, [&](double v) { return p->scales.X(v); });
            ExpectLabelsNameRoundTicks(p->left, [&](double v) { return p->scales.Y(v); });
        }
        ASSERT_EQ(m.points.size(), mm.points.size());
        ASSERT_FALSE(mm.points.empty());
        EXPECT_NEAR(m.scales.xMin * 1000, mm.scales.xMin, 1e-3);
        EXPECT_NEAR(m.scales.xMax * 1000, mm.scales.xMax, 1e-3);
        EXPECT_NEAR(m.scales.yMin * 1000, mm.scales.yMin, 1e-3);
        EXPECT_NEAR(m.scales.yMax * 1000, mm.scales.yMax, 1e-3);
        double left = 100, right = 0;
        for (std::size_t i = 0; i < m.points.size(); ++i) {
            EXPECT_NEAR(m.points[i].x(), mm.points[i].x(), 1e-3) << i + 1;
            EXPECT_NEAR(m.points[i].y(), mm.points[i].y(), 1e-3) << i + 1;
            left = std::min(left, m.points[i].x());
            right = std::max(right, m.points[i].x());
        }
        EXPECT_GT(right - left, 65.0 * 0.8) << "the points span the x axis";
        for (const auto& [inM, inMm] : {std::pair{&m.below, &mm.below}, std::pair{&m.left, &mm.left}}) {
            ASSERT_EQ(inM->size(), inMm->size());
            ASSERT_FALSE(inM->empty());
            for (std::size_t i = 0; i < inM->size(); ++i) {
                EXPECT_NEAR((*inM)[i].x, (*inMm)[i].x, 1e-3);
                EXPECT_NEAR(ConvertTextToDouble((*inM)[i].text) * 1000, ConvertTextToDouble((*inMm)[i].text), 1e-6)
                    << (*inM)[i].text.toStdString() << " against " << (*inMm)[i].text.toStdString();
            }
        }
        const QChar point = QLocale().decimalPoint().front();
        EXPECT_EQ(m.loo.section(point, 1).size(), mm.loo.section(point, 1).size() + 3)
            << m.loo.toStdString() << " against " << mm.loo.toStdString();
        EXPECT_NEAR(ConvertTextToDouble(m.loo) * 1000, ConvertTextToDouble(mm.loo), 0.0101);
    }
}

// A point is a filled square within a circle however wide the window is
// drawn: in a wide window the square keeps equal sides in pixels and the
// circle stays just round it (a flat box in a large ring before), both of
// the size they have in the window as opened (a ring with a square inside,
// maximised, before), and the selection's marks and line are drawn again
// with it.
TEST_F(PWPlotWindowTest, PointsStayCircledSquaresInAWideWindow)
{
    ASSERT_TRUE(ActivateWindow(w.get()));
    click(frmPWPlot::kPlot);
    ASSERT_TRUE(w->HasPlot());
    SettleWindows();
    ClickShown(*w->picPWPlot, PWPointX(w->points(), w->scales(), 3), PWPointY(w->points(), w->scales(), 3));
    ASSERT_EQ(w->fit().first, 3);
    // Around a point: the box that holds its fill (the square) and the box
    // that holds every pixel it darkens (its circle), in pixels.
    struct Extent {
        QRect fill, all;
    };
    const auto extent = [&](int i) {
        const QImage image = w->picPWPlot->image();
        const QPoint c = pwPoint(i);
        const QColor fill = image.pixelColor(c);
        const int reach = std::min(image.width(), image.height()) * 3 / 100 + 3;
        Extent e;
        for (int y = c.y() - reach; y <= c.y() + reach; ++y)
            for (int x = c.x() - reach; x <= c.x() + reach; ++x) {
                if (!image.valid(x, y))
                    continue;
                const QColor pixel = image.pixelColor(x, y);
                if (pixel == fill)
                    e.fill |= QRect(x, y, 1, 1);
                if (pixel != QColor(Qt::white))
                    e.all |= QRect(x, y, 1, 1);
            }
        return e;
    };
    const std::vector<QSize> sizes{w->size(), QSize(1700, 620)};
    std::optional<Extent> asOpened;
    for (const QSize& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        w->resize(size);
        SettleWindows();
        ASSERT_GT(w->picPWPlot->width(), w->picPWPlot->height());
        for (const int i : {2, 4}) { // unmarked, marked
            SCOPED_TRACE(i);
            EXPECT_EQ(ShownColour(*w->picPWPlot, PWPointX(w->points(), w->scales(), i),
                                  PWPointY(w->points(), w->scales(), i)),
                      i < 3 ? QColor(255, 255, 0) : QColor(64, 0, 0));
            if (i > 2)
                continue; // the fitted line runs through the marked points
            const Extent e = extent(i);
            EXPECT_GE(e.fill.width(), 3);
            EXPECT_NEAR(e.fill.width(), e.fill.height(), 1);
            EXPECT_NEAR(e.all.width(), e.all.height(), 1);
            // The circle lies just round the square: about 1.1 / 0.7 of its side.
            EXPECT_GT(e.all.width(), e.fill.width() + 1);
            EXPECT_LT(e.all.width(), 2 * e.fill.width() + 2);
            if (!asOpened)
                asOpened = e;
            EXPECT_NEAR(e.all.width(), asOpened->all.width(), 1);
            EXPECT_NEAR(e.fill.width(), asOpened->fill.width(), 1);
        }
    }
    EXPECT_EQ(w->fit().first, 3);
}

// The cut-off lengths under the plot's axis, at the window's size as opened
// and at the picture's smallest: each label a run of ink of its own, centred
// on its tick, none running into the next, each the round length of its
// tick.
TEST_F(PWPlotWindowTest, TheLengthLabelsNeverRunTogether)
{
    click(frmPWPlot::kPlot);
    ASSERT_TRUE(w->HasPlot()) << messages->lastText().toStdString();
    PictureArea& picture = *w->picPWPlot;
    for (const QSize size : {picture.size(), picture.minimumSize()}) {
        SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
        picture.resize(size);
        const std::vector<DrawnTickLabel> shown = TickLabelsBelow(picture, 85);
        ExpectLabelsNameRoundTicks(shown, [&](double v) { return w->scales().X(v); });
        // The labels hang 4 pixels under the axis, their digits' ink from
        // 2 rows lower (clear of the lowest label of the other axis, which
        // ends at the axis's height) to their points; the title is a line
        // lower.
        const int top = static_cast<int>(picture.toDevice(0, 85).y()) + 4;
        ExpectOneRunOfInkPerLabel(picture.image(), PixelColumnsOf(picture, shown), top + 3, top + 11);
    }
}
