// The recruitment-pattern window driven as a user drives it: growth
// parameters typed, Compute, the table and the graph, Decompose with one or
// two starting months (also in a larger window), refusals, the window's own
// copy of its file, printing, and results forgotten once the file or the
// choice they came from changes.
#include "ActiveFileWindow.h"
#include "CurvePixels.h"
#include "LargerWindows.h"
#include "PdfText.h"
#include "TestEnvironment.h"
#include "UserGestures.h"
#include "WindowWaits.h"

#include "analyses/mpa/frmRecruit.h"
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
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

#include <cmath>
#include <functional>
#include <numbers>

namespace {
// Two cohorts a year, sampled four times: classes of 2 cm from 5 cm.
QString WriteSamples(const QString& folder, const QString& name, int samples = 4)
{
    LFQHeader h;
    h.SpeciesName = QStringLiteral("Rastrelliger");
    h.OtherID = QStringLiteral("Gulf");
    h.Unit = QStringLiteral("cm");
    h.SmallestML = 5;
    h.ClassInterval = 2;
    h.NumClasses = 12;
    h.NumSamples = samples;
    const double rows[4][12] = {{0, 4, 15, 30, 12, 3, 2, 8, 14, 6, 1, 0},
                                {0, 0, 3, 10, 25, 18, 6, 3, 9, 12, 5, 1},
                                {2, 9, 5, 2, 6, 14, 22, 10, 4, 6, 8, 2},
                                {6, 20, 10, 3, 1, 4, 10, 18, 12, 5, 3, 1}};
    Array2<double> f(1, samples, 1, 12, 0.0);
    for (int s = 1; s <= samples; ++s)
        for (int c = 1; c <= 12; ++c)
            f(s, c) = rows[s - 1][c - 1];
    std::vector<SampleDate> dates{{2001, 1, 15}, {2001, 4, 10}, {2001, 7, 20}, {2001, 10, 5}};
    dates.resize(static_cast<std::size_t>(samples));
    const QString path = CopyTemplateTo(QStringLiteral("LFQ"), folder, name);
    QString error;
    if (!WriteLFQFile(path, h, dates, f, &error))
        ADD_FAILURE() << error.toStdString();
    return path;
}

class RecruitmentWindowTest : public ActiveFileWindowTest<frmRecruit> {
protected:
    QString writeFile() override { return WriteSamples(dir_.path(), QStringLiteral("mackerel")); }
    void click(int button)
    {
        QTest::mouseClick(w->cmdRecruit[static_cast<std::size_t>(button)], Qt::LeftButton);
        w->WaitForComputation();
    }
    void compute(const QString& t0 = "0")
    {
        type(w->txtRecruit[3], "40");
        type(w->txtRecruit[4], "0.9");
        type(w->txtRecruit[7], t0);
        click(frmRecruit::kCompute);
    }
    double shownSum() const
    {
        double sum = 0;
        for (int i = 12; i < 24; ++i)
            sum += ConvertTextToSingle(w->txtResult[static_cast<std::size_t>(i)]->text());
        return sum;
    }
    // Every text of the result table, joined.
    std::string shownResults() const
    {
        QString all;
        for (const QLineEdit* box : w->txtResult)
            all += box->text();
        return all.toStdString();
    }

    ScopedScriptedResponder messages;
    ScopedScriptedFileDialog files;
};

bool HasYellow(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == QColor(Qt::yellow))
                return true;
    return false;
}
} // namespace

TEST_F(RecruitmentWindowTest, ComputeFillsTheTableAndTheGraph)
{
    EXPECT_EQ(w->txtRecruit[1]->text(), "Rastrelliger");
    ASSERT_EQ(w->lstRecruit->count(), 4);
    EXPECT_EQ(w->lstRecruit->item(0)->text(), "15/1/2001");
    EXPECT_EQ(w->lstRecruit->selectedItems().size(), 4);

    // Without Loo the validator speaks and nothing is computed.
    type(w->txtRecruit[4], "0.9");
    click(frmRecruit::kCompute);
    EXPECT_FALSE(messages->messages().empty());
    EXPECT_FALSE(w->pattern().computed);

    // Another window reads another file: Compute keeps to the window's copy.
    const QString other = WriteSamples(dir_.path(), QStringLiteral("other"), 1);
    ReadLFQ(other);
    messages->clear();
    compute();
    ASSERT_TRUE(w->pattern().computed) << messages->lastText().toStdString();
    EXPECT_TRUE(messages->messages().empty());
    EXPECT_EQ(w->lblRecruit[0]->text(), "Relative Time");
    EXPECT_EQ(w->txtResult[0]->text(), "Month 1");
    EXPECT_EQ(w->txtResult[23]->text(), "0.00");
    EXPECT_NEAR(shownSum(), 100.0, 0.06);
    // The tallest bar is drawn in yellow; position 12 has none.
    int tallest = 1;
    for (int q = 2; q <= 12; ++q)
        if (w->pattern().value[static_cast<std::size_t>(q)] > w->pattern().value[static_cast<std::size_t>(tallest)])
            tallest = q;
    const auto pixel = [this](float x, float y) {
        return w->picRecruit->image().pixelColor(w->picRecruit->toDevice(x, y).toPoint());
    };
    EXPECT_EQ(pixel(15 + tallest * 80.0f / 12, 83), QColor(Qt::yellow));
    EXPECT_EQ(pixel(15 + 12 * 80.0f / 12, 83), QColor(Qt::white));

    // Absolute time: month names.
    compute("-0.2");
    EXPECT_EQ(w->lblRecruit[0]->text(), "Absolute Time");
    const QStringList names = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    EXPECT_TRUE(names.contains(w->txtResult[0]->text()));

    // No sample selected: a message and no pattern (the deselection already
    // emptied the table of the earlier choice).
    w->lstRecruit->clearSelection();
    messages->clear();
    click(frmRecruit::kCompute);
    EXPECT_EQ(messages->messages().size(), 1u);
    EXPECT_FALSE(w->pattern().computed);
    EXPECT_EQ(shownResults(), "");

    // Empty C, WP and t0 boxes become 0 when the focus leaves them.
    w->txtRecruit[5]->clear();
    w->txtRecruit[5]->setFocus();
    w->txtRecruit[6]->setFocus();
    EXPECT_EQ(w->txtRecruit[5]->text(), "0");
}

TEST_F(RecruitmentWindowTest, DecomposeShowsFittedMeansAndSdsBesideTheStartsOrRefuses)
{
    // Before any Compute: refused, nothing written.
    type(w->txtRecruit[8], "3");
    messages->clear();
    click(frmRecruit::kDecompose);
    EXPECT_EQ(messages->messages().size(), 1u);
    EXPECT_EQ(w->txtRecruit[8]->text(), "3");

    compute();
    ASSERT_TRUE(w->pattern().computed);
    const QImage bars = w->picRecruit->image().copy();
    type(w->txtRecruit[8], "3");
    type(w->txtRecruit[9], "8");
    messages->clear();
    click(frmRecruit::kDecompose);
    EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
    ASSERT_EQ(w->decomposition().groups.size(), 2u);
    // The starting months stay as typed; the fit shows in its own boxes.
    EXPECT_EQ(w->txtRecruit[8]->text(), "3");
    EXPECT_EQ(w->txtRecruit[9]->text(), "8");
    for (std::size_t g = 0; g < 2; ++g) {
        const RecruitmentComponent& c = w->decomposition().groups[g];
        EXPECT_GT(c.sd, 0);
        EXPECT_EQ(w->txtGroupFit[2 * g]->text(), FormatNumber(c.mean, "0.00"));
        EXPECT_EQ(w->txtGroupFit[2 * g + 1]->text(), FormatNumber(c.sd, "0.00"));
    }
    EXPECT_NE(w->picRecruit->image(), bars); // the red curves

    // Decompose again from the same starts: the same fit (nothing stacked on
    // an earlier result). One group: the second group's boxes empty.
    const QString firstMean = w->txtGroupFit[0]->text();
    click(frmRecruit::kDecompose);
    EXPECT_EQ(w->txtGroupFit[0]->text(), firstMean);
    w->txtRecruit[9]->clear();
    click(frmRecruit::kDecompose);
    ASSERT_EQ(w->decomposition().groups.size(), 1u);
    EXPECT_FALSE(w->txtGroupFit[0]->text().isEmpty());
    EXPECT_TRUE(w->txtGroupFit[2]->text().isEmpty());
    EXPECT_TRUE(w->txtGroupFit[3]->text().isEmpty());
    // A new Compute drops the fit of the earlier pattern.
    click(frmRecruit::kCompute);
    EXPECT_TRUE(w->decomposition().groups.empty());
    EXPECT_TRUE(w->txtGroupFit[0]->text().isEmpty());
    type(w->txtRecruit[9], "8");
    click(frmRecruit::kDecompose);
    ASSERT_EQ(w->decomposition().groups.size(), 2u);

    // Refusals: not a number, decreasing months; the boxes keep their text.
    struct Case {
        const char* first;
        const char* second;
    };
    const Case refused[] = {{"abc", ""}, {"8", "3"}, {"-1", ""}, {"3", "14"}};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.first);
        type(w->txtRecruit[8], c.first);
        w->txtRecruit[9]->setText(c.second);
        messages->clear();
        click(frmRecruit::kDecompose);
        EXPECT_EQ(messages->messages().size(), 1u);
        EXPECT_EQ(w->txtRecruit[8]->text(), c.first);
        EXPECT_TRUE(w->txtGroupFit[0]->text().isEmpty()); // no fit of other starts beside these
        EXPECT_EQ(w->picRecruit->image(), bars);
    }
    // An empty box 8 does nothing, silently.
    w->txtRecruit[8]->clear();
    messages->clear();
    click(frmRecruit::kDecompose);
    EXPECT_TRUE(messages->messages().empty());
    EXPECT_EQ(w->picRecruit->image(), bars);

    // Enter in box 9 moves to Decompose without starting it.
    w->txtRecruit[9]->setFocus();
    QTest::keyClick(w->txtRecruit[9], Qt::Key_Return);
    EXPECT_TRUE(w->cmdRecruit[frmRecruit::kDecompose]->hasFocus());
    EXPECT_TRUE(messages->messages().empty());
}

TEST_F(RecruitmentWindowTest, DecomposingInAMaximisedOrLargerWindowDrawsOverTheBarsOfThatSize)
{
    // The window's pattern, and its decomposition when one is shown, drawn
    // afresh on a picture of the size the window's picture has now.
    const auto drawnAlone = [&](bool withCurves) {
        PictureArea alone;
        alone.resize(w->picRecruit->size());
        alone.setScale(0, 0, 100, 100);
        alone.clear();
        DrawRecruitmentPattern(alone, w->pattern());
        if (withCurves) {
            std::array<double, 12> values{};
            for (std::size_t j = 0; j < 12; ++j)
                values[j] = ConvertTextToSingle(w->txtResult[j + 12]->text());
            DrawRecruitmentComponents(alone, w->pattern(), values, w->decomposition());
        }
        return alone.image();
    };
    const auto computeAndDecompose = [&] {
        ASSERT_TRUE(ActivateWindow(w.get()));
        w->tabs->setCurrentWidget(w->picRecruit->parentWidget());
        compute();
        ASSERT_TRUE(w->pattern().computed);
        type(w->txtRecruit[8], "3");
        type(w->txtRecruit[9], "8");
        click(frmRecruit::kDecompose);
        ASSERT_EQ(w->decomposition().groups.size(), 2u);
        SettleWindows();
    };
    computeAndDecompose();
    const QImage asOpened = w->picRecruit->image();
    ASSERT_TRUE(asOpened == drawnAlone(true));

    for (const Enlargement& e : {MaximisedInTheWorkArea(), DraggedLarger()}) {
        SCOPED_TRACE(e.what);
        w = std::make_unique<frmRecruit>();
        w->show();
        computeAndDecompose();
        InLargerWindow(e, *w, *w->picRecruit, asOpened, [&] {
            click(frmRecruit::kDecompose);
            EXPECT_TRUE(w->picRecruit->image() == drawnAlone(true));
            // A refused start: the bars alone, at this size.
            type(w->txtRecruit[9], "1");
            messages->clear();
            click(frmRecruit::kDecompose);
            EXPECT_EQ(messages->messages().size(), 1u);
            EXPECT_TRUE(w->picRecruit->image() == drawnAlone(false));
            type(w->txtRecruit[9], "8");
            click(frmRecruit::kDecompose);
            EXPECT_TRUE(w->picRecruit->image() == drawnAlone(true));
        });
    }
}

TEST_F(RecruitmentWindowTest, UnreadableFileKeepsTheWindowAndPrintingWorks)
{
    const QString broken = path("broken.lfq");
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("garbage");
    f.close();
    files->queuePath(broken);
    click(frmRecruit::kOpen);
    EXPECT_EQ(messages->lastText(), CorruptedFileMessage(broken));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->txtRecruit[0]->text(), file);

    compute("0.5");
    type(w->txtRecruit[8], "3");
    type(w->txtRecruit[9], "8");
    click(frmRecruit::kDecompose);
    ASSERT_EQ(w->decomposition().groups.size(), 2u);
    ScopedScriptedPrintDialog printer;
    printer->queuePrint(path("pattern.pdf"));
    click(frmRecruit::kPrint);
    const QString text = PdfText(path("pattern.pdf"));
    const auto line = [&](const QString& label, const QString& value) {
        return QRegularExpression(QRegularExpression::escape(label) + QStringLiteral("\\s+") +
                                  QRegularExpression::escape(value) + QStringLiteral("\\b"));
    };
    EXPECT_TRUE(text.contains(line("Loo (cm):", "40"))) << text.toStdString();
    EXPECT_TRUE(text.contains(line("K (/yr.):", "0.9")));
    EXPECT_TRUE(text.contains(line("t0 (yr.):", "0.5")));
    for (int q = 1; q <= 12; ++q) {
        ASSERT_FALSE(w->txtResult[static_cast<std::size_t>(q + 11)]->text().isEmpty());
        EXPECT_TRUE(text.contains(line(w->txtResult[static_cast<std::size_t>(q - 1)]->text(),
                                       w->txtResult[static_cast<std::size_t>(q + 11)]->text())))
            << q;
    }
    for (std::size_t g = 0; g < 2; ++g)
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Group %1:\\s+mean %2\\s+s\\.d\\. %3")
                                                         .arg(g + 1)
                                                         .arg(w->txtGroupFit[2 * g]->text(),
                                                              w->txtGroupFit[2 * g + 1]->text()))))
            << g;
    // And what the pattern and its groups rest on: the samples, their
    // transformation and weighting, the data and the starting months.
    QStringList dates;
    for (int i = 0; i < w->lstRecruit->count(); ++i)
        if (w->lstRecruit->item(i)->isSelected())
            dates << w->lstRecruit->item(i)->text();
    QString rule;
    for (QRadioButton* option : w->optRecruit)
        if (option->isChecked())
            rule = option->text();
    const QString flat = text.simplified();
    for (const QString& expected :
         {QStringLiteral("Samples used: %1 of %2: ").arg(dates.size()).arg(w->lstRecruit->count()) +
              dates.join(QStringLiteral(", ")),
          QStringLiteral("Transformation: ") + rule,
          QStringLiteral("Temporal weighting: ") +
              (w->chkRecruit->isChecked() ? QStringLiteral("applied") : QStringLiteral("not applied")),
          QStringLiteral("Data: ") + (w->optData[1]->isChecked() ? w->optData[1] : w->optData[0])->text(),
          QStringLiteral("Starting months of the groups: 3, 8")})
        EXPECT_TRUE(flat.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    printer->queueSaveAsBitmap();
    files->queuePath(path("pattern.bmp"));
    click(frmRecruit::kPrint);
    EXPECT_GT(QFileInfo(path("pattern.bmp")).size(), 0);
}

TEST_F(RecruitmentWindowTest, ResultsOfAnEarlierFileOrChoiceAreForgotten)
{
    const QString other = WriteSamples(dir_.path(), QStringLiteral("other"), 3);
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"another file through ...",
         [&] {
             files->queuePath(other);
             click(frmRecruit::kOpen);
         }},
        {"a sample deselected with the mouse", [&] { ClickListRow(*w->lstRecruit, 1); }},
        {"a sample deselected with the keyboard", [&] { ToggleListRowByKeyboard(*w->lstRecruit, 2); }},
        {"another transformation", [&] { ClickCheckable(*w->optRecruit[1]); }},
        {"temporal weighting", [&] { ClickCheckable(*w->chkRecruit); }},
        {"restructured data", [&] { ClickCheckable(*w->optData[1]); }},
        {"another Loo", [&] { type(w->txtRecruit[3], "45"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w = std::make_unique<frmRecruit>();
        w->show();
        compute();
        ASSERT_TRUE(w->pattern().computed);
        type(w->txtRecruit[8], "3");
        click(frmRecruit::kDecompose);
        ASSERT_EQ(w->decomposition().groups.size(), 1u);

        w->tabs->setCurrentIndex(0);
        c.change();
        EXPECT_FALSE(w->pattern().computed);
        EXPECT_EQ(shownResults(), "");
        EXPECT_FALSE(HasYellow(w->picRecruit->image()));

        // Decompose refuses as before any Compute and draws nothing.
        type(w->txtRecruit[8], "3");
        messages->clear();
        click(frmRecruit::kDecompose);
        EXPECT_EQ(messages->lastText().toStdString(), "Please compute the recruitment pattern before decomposing it.");
        EXPECT_EQ(w->txtRecruit[8]->text().toStdString(), "3");
        EXPECT_FALSE(HasYellow(w->picRecruit->image()));

        // Print saves the graph as it is now: no bars of the old pattern.
        ScopedScriptedPrintDialog printer;
        printer->queueSaveAsBitmap();
        const QString bitmap = path(QStringLiteral("forgotten.bmp"));
        QFile::remove(bitmap);
        files->queuePath(bitmap);
        click(frmRecruit::kPrint);
        const QImage saved(bitmap);
        ASSERT_FALSE(saved.isNull());
        EXPECT_FALSE(HasYellow(saved));

        // Compute again: a pattern of what the window now shows.
        compute();
        EXPECT_TRUE(w->pattern().computed) << messages->lastText().toStdString();
        EXPECT_NEAR(shownSum(), 100.0, 0.06);
    }
}

TEST_F(RecruitmentWindowTest, APatternStillComputingForTheOldFileIsDropped)
{
    const QString other = WriteSamples(dir_.path(), QStringLiteral("other"), 3);
    type(w->txtRecruit[3], "40");
    type(w->txtRecruit[4], "0.9");
    type(w->txtRecruit[7], "0");
    QTest::mouseClick(w->cmdRecruit[frmRecruit::kCompute], Qt::LeftButton);
    files->queuePath(other);
    QTest::mouseClick(w->cmdRecruit[frmRecruit::kOpen], Qt::LeftButton);
    w->WaitForComputation();
    EXPECT_EQ(w->txtRecruit[0]->text(), other);
    EXPECT_FALSE(w->pattern().computed);
    EXPECT_EQ(shownResults(), "");
    EXPECT_FALSE(HasYellow(w->picRecruit->image()));
    EXPECT_TRUE(w->cmdRecruit[frmRecruit::kCompute]->isEnabled());
}

TEST_F(RecruitmentWindowTest, TheDecompositionCurveEndsWithTheYear)
{
    // One group from month 9: its curve is still above the axis at the end of
    // the year (x = 95), where it stops, half a class before its last point.
    compute();
    ASSERT_TRUE(w->pattern().computed);
    w->tabs->setCurrentIndex(1);
    type(w->txtRecruit[8], "9");
    click(frmRecruit::kDecompose);
    ASSERT_EQ(w->decomposition().groups.size(), 1u);
    const RecruitmentComponent g = w->decomposition().groups[0];
    const PictureArea& picture = *w->picRecruit;
    const double pixel = 100.0 / std::min(picture.width(), picture.height());
    EXPECT_FALSE(RedWithin(picture, 95 + 2 * pixel, 0, 100, 100));
    // Left of the cut the curve is where the normal curve puts it: the shown
    // percentages' total times the proportion, one month a class.
    double total = 0;
    for (int i = 12; i < 24; ++i)
        total += ConvertTextToDouble(w->txtResult[static_cast<std::size_t>(i)]->text());
    const double x = 11.3;
    const double height = total * g.proportion * std::exp(-0.5 * std::pow((x - g.mean) / g.sd, 2)) /
                          (g.sd * std::sqrt(2 * std::numbers::pi));
    const double X = 15 + w->pattern().xStep * (x + 0.5), Y = 85 - w->pattern().yScale * height;
    ASSERT_LT(Y, 84); // visibly above the axis
    EXPECT_TRUE(RedWithin(picture, X - 0.8, Y - 0.8, X + 0.8, Y + 0.8)) << X << " " << Y;
}

TEST_F(RecruitmentWindowTest, BeforeAFileIsReadPrintIsRefused)
{
    SetActiveFilePath(kNoActiveFile);
    frmRecruit empty;
    empty.show();
    QApplication::setActiveWindow(&empty);
    ScopedScriptedPrintDialog printer;
    QTest::mouseClick(empty.cmdRecruit[frmRecruit::kPrint], Qt::LeftButton);
    ASSERT_EQ(messages->messages().size(), 1u) << messages->lastText().toStdString();
    EXPECT_EQ(messages->lastText(), "There is no result to print. Please compute it first.");
    EXPECT_TRUE(printer->requests().empty());
}
