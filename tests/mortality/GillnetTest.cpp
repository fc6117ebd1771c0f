// Gillnet selection: the catch-ratio fit, the curves of both models, the plot
// layouts, and the window with its checks, plots, report and three files.
#include "CatchFiles.h"
#include "DrawnTickLabels.h"
#include "LargerWindows.h"
#include "PdfText.h"
#include "ResultSaveRefusal.h"
#include "TestEnvironment.h"
#include "UserGestures.h"
#include "WindowWaits.h"

#include "analyses/mortality/Gillnet.h"
#include "analyses/mortality/GillnetPlot.h"
#include "analyses/mortality/frmGillNet.h"
#include "common/NumericInput.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "datafiles/DataReaders.h"
#include "datafiles/LFQWriter.h"
#include "datafiles/SharedData.h"
#include "graphics/PrintDialogService.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {
Array2<double> Sparse(const std::vector<std::array<double, 2>>& classes)
{
    Array2<double> f(1, 2, 1, static_cast<int>(classes.size()), 0.0);
    for (std::size_t i = 0; i < classes.size(); ++i) {
        f(1, static_cast<int>(i) + 1) = classes[i][0];
        f(2, static_cast<int>(i) + 1) = classes[i][1];
    }
    return f;
}
} // namespace

TEST(GillnetEngine, NoiseFreeCatchesGiveBackTheModalLengthsAndSpread)
{
    struct Case {
        GillnetModel model;
        double LmA, LmB, s;
        float mA, mB;
    };
    // In both models Lm is proportional to the mesh size.
    const Case cases[] = {
        {GillnetModel::Normal, 26.6667, 33.3333, 8.16497, 4, 5},
        {GillnetModel::Normal, 20, 30, 4, 6, 9},
        {GillnetModel::LogNormal, 16, 20, 0.2, 4, 5},
        {GillnetModel::LogNormal, 12, 28, 0.3, 3, 7},
    };
    for (const Case& c : cases) {
        const Array2<double> f = NetCatches(c.model, c.LmA, c.LmB, c.s, 40, 5, 1);
        GillnetFit fit;
        Array1<float> A, B;
        QString error;
        ASSERT_TRUE(FitGillnetSelection(f, 1, 2, 5, 1, c.mA, c.mB, c.model, fit, A, B, error))
            << error.toStdString();
        EXPECT_NEAR(fit.LmA, c.LmA, 2e-3 * c.LmA);
        EXPECT_NEAR(fit.LmB, c.LmB, 2e-3 * c.LmB);
        EXPECT_NEAR(fit.s, c.s, 2e-3 * c.s);
        // The stored curves are each net's own curve.
        for (int i : {1, 10, 25, 40}) {
            const double expected = f(1, i) / 1e6;
            EXPECT_NEAR(A(i), expected, 2e-3) << i;
            EXPECT_NEAR(B(i), f(2, i) / 1e6, 2e-3) << i;
        }
        EXPECT_EQ(A(0), 0.0f);
    }
}

// The same catches with the mesh sizes in four units (cm, mm, dm, and one in
// which their product is 1, 2/√5 and √5/2): the regression never sees the meshes, and the modal
// lengths and spread depend on their ratio alone, so every unit gives the
// generating modes and spread. Log-normal (modes 24 and 30, σ² 0.15) and normal.
TEST(GillnetEngine, ModesAndSpreadDoNotDependOnTheMeshUnit)
{
    const std::array<std::array<float, 2>, 4> units = {{{4, 5}, {40, 50}, {0.4f, 0.5f}, {0.894427191f, 1.118033989f}}};
    const struct {
        GillnetModel model;
        double s; // spread: in ln length (log-normal) or length (normal)
    } models[] = {{GillnetModel::LogNormal, std::sqrt(0.15)}, {GillnetModel::Normal, 4}};
    for (const auto& m : models) {
        const Array2<double> f = NetCatches(m.model, 24, 30, m.s, 40, 5, 1);
        std::vector<GillnetFit> fits;
        for (const auto& [mA, mB] : units) {
            SCOPED_TRACE(testing::Message() << (m.model == GillnetModel::Normal ? "normal " : "log-normal ") << mA
                                            << " and " << mB);
            GillnetFit fit;
            Array1<float> A, B;
            QString error;
            ASSERT_TRUE(FitGillnetSelection(f, 1, 2, 5, 1, mA, mB, m.model, fit, A, B, error)) << error.toStdString();
            EXPECT_NEAR(fit.LmA, 24, 1e-3 * 24);
            EXPECT_NEAR(fit.LmB, 30, 1e-3 * 30);
            EXPECT_NEAR(fit.s * fit.s, m.s * m.s, 1e-3 * m.s * m.s);
            if (!fits.empty()) { // and the same, to a float's rounding of the meshes, in every unit
                EXPECT_NEAR(fit.LmA, fits.front().LmA, 1e-6 * fit.LmA);
                EXPECT_NEAR(fit.LmB, fits.front().LmB, 1e-6 * fit.LmB);
                EXPECT_NEAR(fit.s, fits.front().s, 1e-6 * fit.s);
            }
            fits.push_back(std::move(fit));
        }
    }
}

TEST(GillnetEngine, WorkedLineAndUsableClasses)
{
    // a = -3, b = 0.1 on meshes 4 and 5: the points of that line over three
    // classes that are not adjacent (2, 5 and 9, sml 10, ci 5).
    std::vector<std::array<double, 2>> classes(10, {0.0, 0.0});
    for (int i : {2, 5, 9}) {
        const double L = 10 + (i - 1) * 5;
        classes[static_cast<std::size_t>(i - 1)] = {100.0, 100.0 * std::exp(-3 + 0.1 * L)};
    }
    classes[0] = {10, 0};  // only one net caught it
    classes[3] = {0, 7};
    GillnetFit fit;
    Array1<float> A, B;
    QString error;
    ASSERT_TRUE(FitGillnetSelection(Sparse(classes), 1, 2, 10, 5, 4, 5, GillnetModel::Normal, fit, A, B, error));
    ASSERT_EQ(fit.N, 3);
    EXPECT_FLOAT_EQ(fit.x(1), 15);
    EXPECT_FLOAT_EQ(fit.x(2), 30);
    EXPECT_FLOAT_EQ(fit.x(3), 50);
    EXPECT_NEAR(fit.a, -3, 1e-4);
    EXPECT_NEAR(fit.b, 0.1, 1e-5);
    EXPECT_NEAR(fit.LmA, 26.667, 1e-3);
    EXPECT_NEAR(fit.LmB, 33.333, 1e-3);
    EXPECT_NEAR(fit.s, 8.165, 1e-3);
    EXPECT_NEAR(fit.probability(fit.LmA, false), 1, 1e-12);
    // Classes without a catch in both nets still get both curves.
    EXPECT_GT(A(1), 0);
    EXPECT_GT(B(4), 0);

    // y = ln(20/10).
    GillnetFit two;
    ASSERT_TRUE(FitGillnetSelection(Sparse({{10, 20}, {10, 40}, {10, 160}}), 1, 2, 10, 1, 4, 5,
                                    GillnetModel::Normal, two, A, B, error));
    EXPECT_FLOAT_EQ(two.y(1), std::log(2.0f));
}

TEST(GillnetEngine, InputsWithoutSelectionCurvesAreRefused)
{
    const Array2<double> good = NetCatches(GillnetModel::Normal, 20, 30, 4, 30, 5, 1);
    const Array2<double> falling = NetCatches(GillnetModel::Normal, 30, 20, 4, 30, 5, 1);
    // A rising ratio whose intercept is positive: SF < 0, so s² < 0.
    const Array2<double> noSpread = Sparse({{1, std::exp(6.0)}, {1, std::exp(6.1)}, {1, std::exp(6.2)}});
    const Array2<double> twoCommon = Sparse({{1, 2}, {0, 3}, {4, 5}});
    struct Case {
        const char* what;
        const Array2<double>* f;
        int A, B;
        float mA, mB;
        GillnetModel model;
    };
    const Case cases[] = {
        {"same sample", &good, 1, 1, 4, 5, GillnetModel::Normal},
        {"mesh 0", &good, 1, 2, 0, 5, GillnetModel::Normal},
        {"negative mesh", &good, 1, 2, -4, 5, GillnetModel::LogNormal},
        {"equal meshes", &good, 1, 2, 5, 5, GillnetModel::Normal},
        {"falling ratio", &falling, 1, 2, 4, 5, GillnetModel::Normal},
        {"no spread", &noSpread, 1, 2, 4, 5, GillnetModel::Normal},
        {"two common classes", &twoCommon, 1, 2, 4, 5, GillnetModel::Normal},
    };
    for (const Case& c : cases) {
        GillnetFit fit;
        Array1<float> A, B;
        QString error;
        EXPECT_FALSE(FitGillnetSelection(*c.f, c.A, c.B, 10, 1, c.mA, c.mB, c.model, fit, A, B, error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
        EXPECT_EQ(A.size(), 0u) << c.what;
    }
}

TEST(GillnetEngine, PlotLayouts)
{
    struct Scale {
        double largest, Cmax;
        int p;
        const char* title;
    };
    const Scale scales[] = {{37, 4.2, 1, "Catch (10)"}, {10, 10.5, 0, "Catch"}, {100, 1.5, 2, "Catch (10^2)"},
                            {1250, 1.75, 3, "Catch (10^3)"}, {7, 7.5, 0, "Catch"}};
    for (const Scale& s : scales) {
        const GillnetCatchScale c = MakeGillnetCatchScale(s.largest);
        EXPECT_NEAR(c.Cmax, s.Cmax, 1e-9) << s.largest;
        EXPECT_EQ(c.p, s.p) << s.largest;
        EXPECT_EQ(c.title, s.title);
    }
    // A few dozen labels however many classes: 400 classes by 10, 401 by 20.
    const std::pair<int, int> steps[] = {{4, 1},   {5, 1},    {6, 4},    {12, 4},    {20, 4},    {21, 10},
                                         {30, 10}, {400, 10}, {401, 20}, {1000, 25}, {5000, 200}};
    for (const auto& [n, step] : steps)
        EXPECT_EQ(GillnetLabelStep(n), step) << n;

    // The regression plot: ranges widened by a class, the line clipped to the area.
    GillnetFit line;
    line.N = 3;
    line.x = SingleArray(1, {10.0f, 12.0f, 14.0f});
    line.lnx = SingleArray(1, {0.0f, 0.0f, 0.0f});
    line.y = SingleArray(1, {0.2f, 1.5f, 2.6f});
    line.a = -6;
    line.b = 0.6f;
    const GillnetRegressionLayout l = LayoutGillnetRegression(line, 2);
    EXPECT_EQ(l.xmin, 8);
    EXPECT_EQ(l.xmax, 16);
    EXPECT_EQ(l.ymin, -1);
    EXPECT_EQ(l.ymax, 3);
    EXPECT_DOUBLE_EQ(l.XS, 65.0 / 8);
    EXPECT_DOUBLE_EQ(l.YS, 20);
    // Lower end at y = -1: x = 8.33, inside; upper end at y = 3: x = 15, inside.
    EXPECT_NEAR(l.x1, 30 + (5.0 / 0.6 - 8) * 65 / 8, 1e-4);
    EXPECT_EQ(l.y1, 85);
    EXPECT_NEAR(l.x2, 30 + (15 - 8) * 65.0 / 8, 1e-4);
    EXPECT_NEAR(l.y2, 5, 1e-4);
    line.a = -0.5f; // lower end left of the area, upper end right of it
    line.b = 0.1f;
    const GillnetRegressionLayout m = LayoutGillnetRegression(line, 2);
    EXPECT_EQ(m.x1, 30);
    EXPECT_NEAR(m.y1, 85 - (-0.5 + 0.1 * 8 + 1) * 20, 1e-4);
    EXPECT_EQ(m.x2, 95);
    EXPECT_NEAR(m.y2, 85 - (-0.5 + 0.1 * 16 + 1) * 20, 1e-4);
}

// The regression plot ticks both axes at round values within the ranges it
// plots (a class beyond the points, the whole ratios around them), each
// label the value at its tick's place, for coarse and fine classes in every
// unit and both models. The halves of the length range (13.75 cm) and the
// thirds of the ratios' (1.333, labelled 1.3) stepped by values that are not
// round, the logarithms a half beyond the points (2.4957, labelled 2.5) were
// no values of their labels, and 32-bit sums of fine classes showed their
// noise (250.13701).
TEST(Gillnet, TheRegressionPlotsLabelsNameTheirTicks)
{
    const struct {
        const char* unit;
        double smallest, width;
        int firstClass, points;
        float ratioStep;
    } cases[] = {
        {"cm", 10, 2, 1, 3, 1.2f},        {"m", 0.0125, 0.001, 1, 3, 1.2f}, {"cm", 249.697, 0.02, 20, 3, 0.4f},
        {"m", 489.9, 0.025, 26, 5, 2.1f}, {"m", 151.411, 0.1, 4, 4, 0.7f},  {"mm", 10, 0.25, 1, 2, 3.0f},
        {"cm", 21, 1, 1, 12, 0.9f},
    };
    for (const auto& c : cases)
        for (const GillnetModel model : {GillnetModel::Normal, GillnetModel::LogNormal}) {
            SCOPED_TRACE(testing::Message() << "classes of " << c.width << " " << c.unit << " from " << c.smallest
                                            << (model == GillnetModel::Normal ? ", normal" : ", log-normal"));
            // As the file stores them, and the midlengths as the fit takes them.
            const double smallest = static_cast<float>(c.smallest), width = static_cast<float>(c.width);
            GillnetFit fit;
            fit.model = model;
            fit.N = c.points;
            fit.x = SingleArray(1, c.points, 0.0f);
            fit.lnx = SingleArray(1, c.points, 0.0f);
            fit.y = SingleArray(1, c.points, 0.0f);
            for (int k = 1; k <= c.points; ++k) {
                fit.x(k) = static_cast<float>(smallest + (c.firstClass + k - 2) * width);
                fit.lnx(k) = std::log(fit.x(k));
                fit.y(k) = -1.3f + c.ratioStep * static_cast<float>(k - 1);
            }
            fit.a = -1;
            fit.b = static_cast<float>(1.2 / c.width);
            PictureArea picture;
            picture.resize(400, 300);
            DrawGillnetRegression(picture, fit, width, QString::fromLatin1(c.unit));
            // The ranges plotted: the points' lengths (or their logarithms)
            // widened by a class (or by 0.5), the whole numbers below and
            // above the ratios, widened by 1.
            const double first = model == GillnetModel::Normal ? fit.x(1) : fit.lnx(1);
            const double last = model == GillnetModel::Normal ? fit.x(c.points) : fit.lnx(c.points);
            const double widen = model == GillnetModel::Normal ? width : 0.5;
            const double xmin = first - widen, xmax = last + widen;
            const double ymin = std::floor(fit.y(1)) - 1, ymax = std::floor(fit.y(c.points)) + 1;
            const std::vector<DrawnTickLabel> lengths = TickLabelsBelow(picture, 85);
            const std::vector<DrawnTickLabel> ratios = TickLabelsLeft(picture, 20);
            ExpectLabelsNameRoundTicks(
                lengths, [&](double v) { return 30 + (v - xmin) * 65 / (xmax - xmin); }, StepsFrom::Zero);
            ExpectLabelsNameRoundTicks(
                ratios, [&](double v) { return 85 - (v - ymin) * 80 / (ymax - ymin); }, StepsFrom::Zero);
            for (const DrawnTickLabel& label : lengths) {
                const double v = ConvertTextToDouble(label.text);
                EXPECT_TRUE(v >= xmin - 1e-9 && v <= xmax + 1e-9) << label.text.toStdString() << " is off the axis";
            }
            EXPECT_GE(ratios.size(), 3u);
        }
}

// The selection plot's probability axis labels its quarters with the two
// decimals that write them: 0.25 and 0.75, not 0.3 and 0.8, each at its
// tick. Its catch axis, in units of 10^p up to the largest catch so scaled
// plus 0.5, ticks round values: thirds of a top of 1.75 (0.5833, labelled
// 0.6) or of 4.25 (1.4167) named other values.
TEST(Gillnet, TheSelectionPlotsAxesNameTheirTicks)
{
    GillnetFit fit;
    fit.LmA = 20;
    fit.LmB = 25;
    fit.s = 4;
    const struct {
        double largest, top; // the largest catch and the axis's top (Cmax)
    } catches[] = {{37, 4.2}, {1250, 1.75}, {10, 10.5}, {7, 7.5}, {3.75, 4.25}, {96000, 10.1}, {0.4, 0.9}};
    for (const auto& c : catches) {
        SCOPED_TRACE(testing::Message() << "largest catch " << c.largest);
        const double L = c.largest;
        const Array1<double> a(1, {0.1 * L, L, 0.2 * L, 0.3 * L}), b(1, {0.05 * L, 0.4 * L, 0.6 * L, 0.5 * L});
        PictureArea picture;
        picture.resize(400, 300);
        DrawGillnetSelection(picture, fit, a, b, 16, 2, QStringLiteral("cm"));
        const std::vector<DrawnTickLabel> labels = TickLabelsLeft(picture, 25);
        std::vector<std::string> texts;
        for (const DrawnTickLabel& label : labels)
            texts.push_back(label.text.toStdString());
        EXPECT_EQ(texts, (std::vector<std::string>{"0.00", "0.25", "0.50", "0.75", "1.00"}));
        ExpectLabelsNameRoundTicks(labels, [](double p) { return 85 - 77 * p; });
        const std::vector<DrawnTickLabel> shown = TickLabelsLeft(picture, 11);
        ExpectLabelsNameRoundTicks(
            shown, [&](double v) { return 85 - v * 77 / c.top; }, StepsFrom::Zero);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.front().text.toStdString(), "0.0");
        EXPECT_LE(ConvertTextToDouble(shown.back().text), c.top);
        EXPECT_GE(shown.size(), 3u);
    }
}

namespace {
class GillnetWindowTest : public TempDirTest {
protected:
    void SetUp() override { ResetSharedData(); }
    void TearDown() override
    {
        w.reset();
        ResetSharedData();
    }
    QString writeFile(const QString& name, const Array2<double>& f, double sml, double ci)
    {
        return WriteCatchFile(dir_.path(), name, QStringLiteral("Oreochromis"), QStringLiteral("Lake"), sml, ci, f);
    }
    void click(int b) { QTest::mouseClick(w->cmdGillnet[static_cast<std::size_t>(b)], Qt::LeftButton); }
    void type(QLineEdit* box, const QString& text) { TypeOver(box, text); }
    void inputs(int A, int B, const QString& mA, const QString& mB)
    {
        w->cmbGillnet[0]->setCurrentIndex(A - 1);
        w->cmbGillnet[1]->setCurrentIndex(B - 1);
        type(w->txtGillnet[6], mA);
        type(w->txtGillnet[7], mB);
    }
    ScopedScriptedResponder messages;
    ScopedScriptedFileDialog files;
    std::unique_ptr<frmGillNet> w;
};
} // namespace

TEST_F(GillnetWindowTest, ComputeChecksPlotsPrintsAndSavesThreeFiles)
{
    // Samples 1 and 2 from nets of 4 and 5 (Lm 20 and 25, s 4), sample 3 empty.
    Array2<double> f(1, 3, 1, 30, 0.0);
    const Array2<double> nets = NetCatches(GillnetModel::Normal, 20, 25, 4, 30, 5, 1, 1000);
    for (int i = 1; i <= 30; ++i) {
        f(1, i) = std::round(nets(1, i) * 10) / 10;
        f(2, i) = std::round(nets(2, i) * 10) / 10;
    }
    const QString file = writeFile("nets", f, 5, 1);
    w = std::make_unique<frmGillNet>();
    w->show();
    click(frmGillNet::kCompute);
    EXPECT_EQ(messages->lastText(), "ERROR! Please complete the inputs for the sample and mesh sizes.");

    files->queuePath(file);
    click(frmGillNet::kOpen);
    EXPECT_EQ(w->txtGillnet[0]->text(), file);
    EXPECT_EQ(w->txtGillnet[3]->text(), "1");
    EXPECT_EQ(w->txtGillnet[4]->text(), "34.0");
    EXPECT_EQ(w->cmbGillnet[0]->count(), 3);
    EXPECT_EQ(w->cmbGillnet[0]->currentIndex(), -1);

    // Save before a fit is refused.
    messages->clear();
    click(frmGillNet::kSave);
    ASSERT_EQ(messages->messages().size(), 1u);

    struct Refusal {
        int A, B;
        const char *mA, *mB, *title;
    };
    const Refusal refusals[] = {
        {1, 2, "5", "5", "Invalid Inputs..."},   {1, 2, "5", "4", "Invalid Inputs..."},
        {1, 2, "0", "5", "Invalid Inputs..."},   {1, 2, "4x", "5", "Invalid Input"},
        {1, 1, "4", "5", "Invalid Inputs..."},   {1, 3, "4", "5", "Invalid File..."},
    };
    for (const Refusal& r : refusals) {
        messages->clear();
        inputs(r.A, r.B, r.mA, r.mB);
        click(frmGillNet::kCompute);
        ASSERT_EQ(messages->messages().size(), 1u) << r.mA << " " << r.mB;
        EXPECT_EQ(messages->messages().back().title, r.title) << r.mA << " " << r.mB;
        EXPECT_FALSE(w->fitted());
        EXPECT_TRUE(w->txtGillnet[8]->text().isEmpty());
    }

    messages->clear();
    inputs(1, 2, "4", "5");
    click(frmGillNet::kCompute);
    EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
    ASSERT_TRUE(w->fitted());
    // The catches are stored to 0.1 fish, so the modal lengths come back to about 0.05.
    EXPECT_NEAR(w->txtGillnet[8]->text().toDouble(), 20, 0.05);
    EXPECT_NEAR(w->txtGillnet[9]->text().toDouble(), 25, 0.05);
    EXPECT_EQ(w->txtGillnet[10]->text(), "4.00");
    EXPECT_EQ(w->txtGillnet[11]->text(), "5.00");
    EXPECT_NEAR(w->fit().s, 4, 0.05);
    // The log-normal option refits at once.
    w->tabs->setCurrentIndex(1);
    QTest::mouseClick(w->optGillnet[1], Qt::LeftButton, {}, QPoint(6, w->optGillnet[1]->height() / 2));
    EXPECT_EQ(w->fit().model, GillnetModel::LogNormal);
    QTest::mouseClick(w->optGillnet[0], Qt::LeftButton, {}, QPoint(6, w->optGillnet[0]->height() / 2));
    EXPECT_EQ(w->fit().model, GillnetModel::Normal);

    // Print to PDF: the report is the record of the fit, whatever the mesh
    // box says since.
    const QString LA = w->txtGillnet[8]->text(), LB = w->txtGillnet[9]->text();
    w->txtGillnet[7]->setText("9");
    ScopedScriptedPrintDialog printer;
    printer->queuePrint(path("gill.pdf"));
    click(frmGillNet::kPrint);
    const QString text = PdfText(path("gill.pdf"));
    for (const char* pattern : {"Model:\\s+normal", "Smaller mesh \\(A\\): sample\\s+1\\b",
                                "Mesh size of A:\\s+4\\b", "Bigger mesh \\(B\\): sample\\s+2\\b",
                                "Mesh size of B:\\s+5\\b"})
        EXPECT_TRUE(text.contains(QRegularExpression(pattern))) << pattern << "\n" << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression("L\\(A\\):\\s+" + QRegularExpression::escape(LA) + " cm")));
    EXPECT_TRUE(text.contains(QRegularExpression("L\\(B\\):\\s+" + QRegularExpression::escape(LB) + " cm")));
    // What they follow from: the classes both nets caught, the line and the
    // spread, the nets' own 4 cm.
    const QRegularExpressionMatch spread =
        QRegularExpression(QStringLiteral("Spread s \\(cm\\):\\s+(\\S+)")).match(text);
    ASSERT_TRUE(spread.hasMatch()) << text.toStdString();
    EXPECT_NEAR(spread.captured(1).toDouble(), 4, 0.05);
    // With the figures of a result, not every digit of a double.
    EXPECT_LE(spread.captured(1).size(), 6) << spread.captured(1).toStdString();
    for (const QString& pattern : {QStringLiteral("Classes caught by both nets:\\s+%1\\b").arg(w->fit().N),
                                   QStringLiteral("ln\\(C\\(B\\)/C\\(A\\)\\) = a \\+ b L, a:\\s+\\S+"),
                                   QStringLiteral("Class size:\\s+1 cm")})
        EXPECT_TRUE(text.contains(QRegularExpression(pattern))) << pattern.toStdString() << "\n" << text.toStdString();
    w->txtGillnet[7]->setText("5");
    printer->queueSaveAsBitmap();
    files->queuePath(path("gill.bmp"));
    click(frmGillNet::kPrint);
    EXPECT_GT(QFileInfo(path("gill.bmp")).size(), 0);

    // Save: No writes nothing; Yes writes B.prb, B1.prb and B2.prb, the
    // extension in the case it was chosen in.
    files->queuePath(path("trial.prb"));
    messages->clear();
    messages->queueAnswer(MsgResult::No);
    click(frmGillNet::kSave);
    EXPECT_FALSE(QFileInfo::exists(path("trial.prb")));
    files->queuePath(path("trial.prb"));
    messages->clear();
    messages->queueAnswer(MsgResult::Yes);
    click(frmGillNet::kSave);
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_EQ(messages->messages().front().title, "Save File...");
    std::vector<Array2<float>> tables;
    EXPECT_EQ(QDir(path("")).entryList({"trial*"}, QDir::Files), QStringList({"trial.prb", "trial1.prb", "trial2.prb"}));
    for (const char* name : {"trial.prb", "trial1.prb", "trial2.prb"}) {
        ReadPRB(path(name));
        ASSERT_FALSE(ReadError) << name;
        EXPECT_EQ(ActiveDataHeader.NumClasses, 30) << name;
        EXPECT_EQ(ActiveDataHeader.SpeciesName, "Oreochromis");
        EXPECT_EQ(ActiveDataHeader.Remarks, "Estimated from multiple gillnet survey.");
        tables.push_back(PRBTable);
    }
    for (int i = 1; i <= 30; ++i) {
        EXPECT_FLOAT_EQ(tables[0](1, i), static_cast<float>(5 + (i - 1)));
        EXPECT_FLOAT_EQ(tables[1](2, i), w->selectionA()(i));
        EXPECT_FLOAT_EQ(tables[2](2, i), w->selectionB()(i));
        EXPECT_FLOAT_EQ(tables[0](2, i), tables[1](2, i) + tables[2](2, i));
    }
    // A name without an extension takes the filter's; another extension gives way to ".PRB".
    files->queuePath(path("plain"));
    messages->queueAnswer(MsgResult::Yes);
    click(frmGillNet::kSave);
    EXPECT_TRUE(QFileInfo::exists(path("plain.prb")));
    EXPECT_TRUE(QFileInfo::exists(path("plain2.prb")));
    files->queuePath(path("other.txt"));
    messages->queueAnswer(MsgResult::Yes);
    click(frmGillNet::kSave);
    EXPECT_EQ(QDir(path("")).entryList({"other*"}, QDir::Files), QStringList({"other.PRB", "other1.PRB", "other2.PRB"}));
    // A folder that does not exist: the failure is reported.
    files->queuePath(path("missing/trial.prb"));
    messages->clear();
    messages->queueAnswer(MsgResult::Yes);
    click(frmGillNet::kSave);
    EXPECT_EQ(messages->messages().back().title, "Save Failed");

    // An unreadable file keeps the window's file and fit; a new file drops the fit.
    QFile junk(path("junk.lfq"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a database");
    junk.close();
    files->queuePath(path("junk.lfq"));
    click(frmGillNet::kOpen);
    EXPECT_EQ(w->txtGillnet[0]->text(), file);
    EXPECT_TRUE(w->fitted());
    files->queuePath(file);
    click(frmGillNet::kOpen);
    EXPECT_FALSE(w->fitted());
}

// The two plots at the window's opening size, on stocks of small and large
// fish in centimetres, millimetres and metres, and of fine classes, by both
// models: every label
// of the axes of values (lengths or their logarithms, catch ratios, catches,
// probabilities) is the value at its tick's place, a round step apart, and
// the labels of every axis stand apart.
TEST_F(GillnetWindowTest, EveryAxisNamesItsTicksAtTheOpeningSize)
{
    const struct {
        const char* unit;
        double LmA, LmB, s;
        int classes;
        double sml, ci, N;
    } stocks[] = {
        {"cm", 20, 25, 4, 30, 5, 1, 1000},
        {"mm", 213, 266, 40, 40, 55, 10, 370},
        {"m", 0.0213, 0.0266, 0.004, 40, 0.0055, 0.001, 1e6},
        {"cm", 152, 178, 9, 25, 121.25, 2.5, 1250},
        {"cm", 20.1, 22.6, 1.5, 300, 10.05, 0.1, 1e5},
    };
    int n = 0;
    for (const auto& stock : stocks)
        for (const int model : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "modes " << stock.LmA << " and " << stock.LmB << " " << stock.unit
                                            << (model == 0 ? ", normal" : ", log-normal"));
            // The log-normal spread in ln length: about that of the normal one.
            Array2<double> f =
                NetCatches(model == 0 ? GillnetModel::Normal : GillnetModel::LogNormal, stock.LmA, stock.LmB,
                           model == 0 ? stock.s : stock.s / stock.LmA, stock.classes, stock.sml, stock.ci, stock.N);
            double largest = 0;
            for (int s = 1; s <= 2; ++s)
                for (int i = 1; i <= stock.classes; ++i) {
                    f(s, i) = std::round(f(s, i) * 10) / 10;
                    largest = std::max(largest, f(s, i));
                }
            const QString file = WriteCatchFile(
                dir_.path(), QStringLiteral("nets%1").arg(n++), QStringLiteral("Oreochromis"), QStringLiteral("Lake"),
                static_cast<float>(stock.sml), static_cast<float>(stock.ci), f, QString::fromLatin1(stock.unit));
            w = std::make_unique<frmGillNet>();
            w->show();
            files->queuePath(file);
            click(frmGillNet::kOpen);
            w->tabs->setCurrentIndex(1);
            SettleWindows();
            QRadioButton* option = w->optGillnet[static_cast<std::size_t>(model)];
            QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(6, option->height() / 2));
            w->tabs->setCurrentIndex(0);
            inputs(1, 2, "4", "5");
            click(frmGillNet::kCompute);
            ASSERT_TRUE(w->fitted()) << messages->lastText().toStdString();
            w->tabs->setCurrentIndex(1);
            SettleWindows();
            const GillnetFit& fit = w->fit();
            ASSERT_EQ(fit.model, model == 0 ? GillnetModel::Normal : GillnetModel::LogNormal);

            // The regression plot's ranges: the points' lengths (or their
            // logarithms) a class (or 0.5) wider, the ratios' whole numbers
            // one wider.
            double xlo = 1e300, xhi = -1e300, ylo = 1e300, yhi = -1e300;
            for (int k = 1; k <= fit.N; ++k) {
                const double x = model == 0 ? fit.x(k) : std::log(fit.x(k));
                xlo = std::min(xlo, x), xhi = std::max(xhi, x);
                ylo = std::min(ylo, static_cast<double>(fit.y(k))), yhi = std::max(yhi, static_cast<double>(fit.y(k)));
            }
            const double widen = model == 0 ? static_cast<float>(stock.ci) : 0.5;
            const double xmin = xlo - widen, xmax = xhi + widen;
            const double ymin = std::floor(ylo) - 1, ymax = std::floor(yhi) + 1;
            const PictureArea& regression = *w->picGillnet[0];
            ExpectLabelsNameRoundTicks(
                TickLabelsBelow(regression, 85), [&](double v) { return 30 + (v - xmin) * 65 / (xmax - xmin); },
                StepsFrom::Zero);
            ExpectLabelsNameRoundTicks(
                TickLabelsLeft(regression, 20), [&](double v) { return 85 - (v - ymin) * 80 / (ymax - ymin); },
                StepsFrom::Zero);
            ExpectTickLabelsBelowApart(regression, 85);
            ExpectTickLabelsLeftApart(regression, 20);

            // The catch axis: the largest catch divided by ten while 10 or
            // more (where above 10), plus 0.5.
            double top = largest;
            if (top > 10)
                while (top >= 10)
                    top /= 10;
            top += 0.5;
            const PictureArea& selection = *w->picGillnet[1];
            ExpectLabelsNameRoundTicks(
                TickLabelsLeft(selection, 11), [&](double v) { return 85 - v * 77 / top; }, StepsFrom::Zero);
            ExpectLabelsNameRoundTicks(TickLabelsLeft(selection, 25), [&](double p) { return 85 - 77 * p; });
            ExpectTickLabelsLeftApart(selection, 11);
            ExpectTickLabelsLeftApart(selection, 25);
            ExpectTickLabelsBelowApart(selection, 85);
            w.reset();
        }
}

namespace {
// A save dialog during which another program changes a file.
class ChangingSaveDialog : public FileDialogProvider {
public:
    ChangingSaveDialog(QString answer, std::function<void()> change)
        : answer_(std::move(answer)), change_(std::move(change))
    {
    }
    QString choose(const FileDialogRequest&, QString&) override
    {
        change_();
        return answer_;
    }

private:
    QString answer_;
    std::function<void()> change_;
};
} // namespace

// In a file in metres with classes of 0.001 m the modal lengths L(A) and
// L(B) are shown with the decimals that tell the classes apart: each reads
// back within a tenth of a class of the length fitted (two decimals showed
// 0.02 and 0.03 m). The file's class interval and largest midlength, kept
// as a program of 32-bit numbers left them, are shown as its classes name
// them (0.001, not 0.0010000000474974513).
TEST_F(GillnetWindowTest, TheModalLengthsOfAFileInMetresAreShownToATenthOfAClass)
{
    const double ci = 0.001;
    const Array2<double> nets = NetCatches(GillnetModel::Normal, 0.0213, 0.0266, 0.004, 40, 0.0055, ci, 1e6);
    files->queuePath(writeFile("metres", nets, static_cast<float>(0.0055), static_cast<float>(ci)));
    w = std::make_unique<frmGillNet>();
    w->show();
    click(frmGillNet::kOpen);
    EXPECT_EQ(w->txtGillnet[3]->text().toStdString(), "0.001");
    EXPECT_EQ(w->txtGillnet[4]->text().toStdString(), "0.04450");
    inputs(1, 2, "4", "5");
    click(frmGillNet::kCompute);
    ASSERT_TRUE(w->fitted()) << messages->lastText().toStdString();
    const double fitted[2] = {w->fit().LmA, w->fit().LmB};
    for (int i = 0; i < 2; ++i) {
        const QString shown = w->txtGillnet[static_cast<std::size_t>(8 + i)]->text();
        EXPECT_NEAR(ConvertTextToDouble(shown), fitted[i], ci / 10) << shown.toStdString();
    }
}

TEST_F(GillnetWindowTest, CurvesOfAFileChangedSinceTheFitAreNotSaved)
{
    Array2<double> f = NetCatches(GillnetModel::Normal, 20, 25, 4, 30, 5, 1, 1000);
    for (int s = 1; s <= 2; ++s)
        for (int i = 1; i <= 30; ++i)
            f(s, i) = std::round(f(s, i));
    const QString file = writeFile("nets", f, 5, 1);
    const auto change = [&file] {
        ChangeFileWithSql(file, QStringLiteral("UPDATE \"GLF_Measures\" SET \"Frequency\" = \"Frequency\" + 7 "
                                               "WHERE rowid = (SELECT MIN(rowid) FROM \"GLF_Measures\")"));
    };
    w = std::make_unique<frmGillNet>();
    w->show();
    ASSERT_TRUE(ActivateWindow(w.get()));
    files->queuePath(file);
    click(frmGillNet::kOpen);
    inputs(1, 2, "4", "5");
    click(frmGillNet::kCompute);
    ASSERT_TRUE(w->fitted()) << messages->lastText().toStdString();

    // Changed while the save dialog is open: the user answers both
    // questions, and nothing is written.
    {
        const auto previous = InstallFileDialogProvider(std::make_shared<ChangingSaveDialog>(path("nets.prb"), change));
        messages->clear();
        messages->queueAnswer(MsgResult::Yes);
        click(frmGillNet::kSave);
        InstallFileDialogProvider(previous);
    }
    ASSERT_EQ(messages->messages().size(), 2u) << messages->lastText().toStdString();
    EXPECT_EQ(messages->messages()[0].title, "Save File...");
    EXPECT_EQ(messages->messages()[1].title, "Results Out of Date");
    EXPECT_TRUE(messages->messages()[1].text.startsWith("The results are not saved. The file " +
                                                        QDir::toNativeSeparators(file) + " has changed"))
        << messages->lastText().toStdString();
    for (const char* name : {"nets.PRB", "nets1.PRB", "nets2.PRB"})
        EXPECT_FALSE(QFileInfo::exists(path(name))) << name;

    // Changed before Save: refused before any dialog.
    const std::size_t asked = files->requests().size();
    messages->clear();
    click(frmGillNet::kSave);
    EXPECT_TRUE(OnlySaveRefusedFor(*messages, file));
    EXPECT_EQ(files->requests().size(), asked);
}
