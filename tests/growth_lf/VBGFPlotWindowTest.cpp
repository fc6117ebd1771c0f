// The growth-curve plot window driven as a user drives it: the six settings
// read at load, the toggles, the scripted colour dialog, scrolling, curves on
// and off, printing and the refusals; and ELEFAN I's hand-over to it.
#include "DrawnTickLabels.h"
#include "LargerWindows.h"
#include "MetreClasses.h"
#include "TickLabelInk.h"
#include "TestEnvironment.h"
#include "WindowWaits.h"

#include "analyses/growth_lf/VBGFPlotEngine.h"
#include "analyses/growth_lf/frmELEFAN1.h"
#include "analyses/growth_lf/frmVBGFPlot.h"
#include "common/NumericInput.h"
#include "core/ColourDialogService.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "core/SettingsStore.h"
#include "datafiles/DataReaders.h"
#include "datafiles/LFQWriter.h"
#include "datafiles/SharedData.h"
#include "graphics/PictureArea.h"
#include "graphics/PrintDialogService.h"
#include "storage/Database.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

#include <functional>

namespace {
// Classes of 2 cm from midlength 12 to 50 cm, samples on the given dates.
QString WritePlotFile(const QString& folder, const QString& name, const std::vector<SampleDate>& dates)
{
    LFQHeader h;
    h.SpeciesName = QStringLiteral("Nemipterus");
    h.OtherID = QStringLiteral("Market");
    h.Unit = QStringLiteral("cm");
    h.SmallestML = 12;
    h.ClassInterval = 2;
    h.NumSamples = static_cast<int>(dates.size());
    h.NumClasses = 20;
    Array2<double> f(1, h.NumSamples, 1, 20, 0.0);
    for (int s = 1; s <= h.NumSamples; ++s)
        for (int c = 1; c <= 20; ++c) {
            const double z = (c - 4.0 - 2.0 * s) / 2.0;
            f(s, c) = std::floor(60 * std::exp(-0.5 * z * z));
        }
    const QString path = CopyTemplateTo(QStringLiteral("LFQ"), folder, name);
    QString error;
    if (!WriteLFQFile(path, h, dates, f, &error))
        ADD_FAILURE() << error.toStdString();
    return path;
}

const std::vector<SampleDate> kThreeYears{{2001, 3, 15}, {2001, 9, 1}, {2002, 3, 15}, {2003, 6, 1}};

void SetKeys(const QStringList& values)
{
    const char* keys[6] = {"LastLoo", "LastK", "LastC", "LastWP", "LastSS", "LastSL"};
    for (int i = 0; i < 6; ++i) {
        if (i < values.size())
            SaveSetting(kRunTimeApp, kRunTimeSection, QString::fromLatin1(keys[i]), values[i]);
        else
            DeleteSetting(kRunTimeApp, kRunTimeSection, QString::fromLatin1(keys[i]));
    }
}

class VBGFPlotWindowTest : public TempDirTest {
protected:
    void SetUp() override
    {
        ResetSharedData();
        file = WritePlotFile(dir_.path(), "nemipterus", kThreeYears);
        SetActiveFilePath(file);
        SetKeys({"60", "0.8", "0.5", "0.2", "1", "16"});
    }
    void TearDown() override
    {
        w.reset();
        ResetSharedData();
        SetActiveFilePath(kNoActiveFile);
    }
    void open()
    {
        w = std::make_unique<frmVBGFPlot>();
        w->resize(900, 700);
        w->show();
        w->tabVBGFPlot->setCurrentIndex(1);
        QCoreApplication::processEvents();
        w->PlotHisto(false); // at the view's shown size
    }
    void click(int button) { QTest::mouseClick(w->cmdVBGFPlot[static_cast<std::size_t>(button)], Qt::LeftButton); }
    void toggle(int box)
    {
        QCheckBox* b = w->chkVBGFPlot[static_cast<std::size_t>(box)];
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, b->height() / 2));
    }

    ScopedScriptedResponder messages;
    ScopedScriptedFileDialog files;
    ScopedScriptedColourDialog colours;
    QString file;
    std::unique_ptr<frmVBGFPlot> w;
};
} // namespace

// The same fish in millimetres, in metres and, in classes finer than the
// editors' 0.25 cm, in centimetres, in classes of 1, 2, 25 and 50 mm: the
// length axis in metres counts thousandths and in centimetres tenths, as the
// file in millimetres counts millimetres (not two ticks of tenths of a metre
// for fish of 0.1 to 0.9 m, nor hundreds of ticks of thousandths of a
// centimetre), its ticks at the same heights and labelled with the lengths
// the millimetre file's name; the length title stays clear of the labels.
TEST_F(VBGFPlotWindowTest, TheLengthAxisInMetresIsThatOfTheFileInMillimetres)
{
    struct Axis {
        VBGFPlotGeometry geometry;
        std::vector<DrawnTickLabel> labels;
    };
    const auto axis = [&](const SteadyStock& stock, const LengthUnit& unit) {
        const QString name = QStringLiteral("stock_%1_%2").arg(QString::fromLatin1(unit.name)).arg(stock.classWidth);
        SetActiveFilePath(WriteSteadyStockFile(dir_.path(), name, stock, unit));
        open();
        // The samples of one year: the axis stands at 9 of the one view.
        EXPECT_EQ(w->geometry().nYears, 1);
        const float at = w->geometry().lengthAxisX();
        const auto title = InkedColumnsOf(*w->picVBGFPlot2, TextStartingWith(QStringLiteral("Length (")));
        const auto labels = InkedColumnsOf(*w->picVBGFPlot2, TickLabelLeftOf(at));
        EXPECT_TRUE(title && labels && title->first > 0 && title->second + 1 < labels->first)
            << "the title is cut off or runs into the labels in " << unit.name;
        return Axis{w->geometry(), TickLabelsLeft(*w->picVBGFPlot2, at)};
    };
    for (const SteadyStock& stock : {kSmallFish1, kSmallFish2, kLargeFish25, kLargeFish50}) {
        SCOPED_TRACE(stock.classWidth);
        const Axis mm = axis(stock, {"mm", 1000});
        EXPECT_GE(mm.labels.size(), 5u);
        std::vector<std::pair<LengthUnit, int>> others{{{"m", 1}, 3}};
        if (stock.classWidth * 100 < 0.25)
            others.push_back({{"cm", 100}, 1});
        for (const auto& [unit, power] : others) {
            SCOPED_TRACE(unit.name);
            const Axis other = axis(stock, unit);
            EXPECT_EQ(other.geometry.unit.power, mm.geometry.unit.power - power);
            EXPECT_EQ(other.geometry.maxLen, mm.geometry.maxLen);
            EXPECT_EQ(other.geometry.tickStep, mm.geometry.tickStep);
            const double largest = stock.firstMidlength + (stock.classes - 1) * stock.classWidth;
            EXPECT_NEAR(other.geometry.y(static_cast<float>(largest * unit.perMetre)),
                        mm.geometry.y(static_cast<float>(largest * 1000)), 1e-3);
            ASSERT_EQ(other.labels.size(), mm.labels.size());
            for (std::size_t i = 0; i < other.labels.size(); ++i) {
                EXPECT_NEAR(other.labels[i].x, mm.labels[i].x, 1e-3);
                EXPECT_NEAR(ConvertTextToDouble(other.labels[i].text) * 1000 / unit.perMetre,
                            ConvertTextToDouble(mm.labels[i].text), 1e-6)
                    << other.labels[i].text.toStdString() << " against " << mm.labels[i].text.toStdString();
            }
        }
    }
}

TEST_F(VBGFPlotWindowTest, SettingsFillTheBoxesAtLoad)
{
    const struct {
        QStringList stored;
        QStringList shown;
    } cases[] = {
        {{"60", "0.8", "0.5", "0.2", "1", "16"}, {"60", "0.8", "0.5", "0.2", "1", "16"}},
        {{}, {"0.00", "0.00", "0.00", "0.00", "1", "0.00"}},
    };
    for (const auto& c : cases) {
        SetKeys(c.stored);
        open();
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(w->txtVBGFPlot[static_cast<std::size_t>(i)]->text(), c.shown[i]) << i;
            EXPECT_FALSE(w->txtVBGFPlot[static_cast<std::size_t>(i)]->isEnabled());
        }
        EXPECT_EQ(w->txtHeader[0]->text(), file);
        EXPECT_EQ(w->txtHeader[4]->text(), FormatNumber(50, "#0.0"));
        EXPECT_FALSE(w->cmdVBGFPlot[frmVBGFPlot::kPlotVBGF]->isEnabled());
    }
}

TEST_F(VBGFPlotWindowTest, ScrollingDisplayAllAndToggles)
{
    open();
    EXPECT_EQ(w->geometry().nYears, 3);
    EXPECT_EQ(w->hscrVBGFPlot->maximum(), 30);
    EXPECT_TRUE(w->hscrVBGFPlot->isEnabled());
    EXPECT_TRUE(w->chkVBGFPlot[frmVBGFPlot::kDisplayAll]->isEnabled());
    const int view = w->picVBGFPlot->width();
    EXPECT_EQ(w->picVBGFPlot2->width(), 3 * view);
    // One large change moves the surface by one view.
    QTest::keyClick(w->hscrVBGFPlot, Qt::Key_PageDown);
    EXPECT_EQ(w->hscrVBGFPlot->value(), 11);
    EXPECT_NEAR(w->picVBGFPlot2->x(), -view, 1);
    toggle(frmVBGFPlot::kDisplayAll);
    EXPECT_EQ(w->picVBGFPlot2->width(), view);
    EXPECT_EQ(w->picVBGFPlot2->x(), 0);
    EXPECT_FLOAT_EQ(w->geometry().span, 1.0f);
    toggle(frmVBGFPlot::kDisplayAll);
    EXPECT_EQ(w->picVBGFPlot2->width(), 3 * view);

    // Solid bars, outlined bars and restructured bars differ; restructured
    // disables "Solid bar graphs".
    const QImage solid = w->histogramPicture();
    w->tabVBGFPlot->setCurrentIndex(0);
    toggle(frmVBGFPlot::kSolid);
    EXPECT_NE(w->histogramPicture(), solid);
    toggle(frmVBGFPlot::kRestructured);
    EXPECT_FALSE(w->chkVBGFPlot[frmVBGFPlot::kSolid]->isEnabled());
    toggle(frmVBGFPlot::kRestructured);
    EXPECT_TRUE(w->chkVBGFPlot[frmVBGFPlot::kSolid]->isEnabled());
    toggle(frmVBGFPlot::kSolid);
    EXPECT_EQ(w->histogramPicture(), solid);

    // The fill colour: chosen (redraws), cancelled (kept).
    colours->queueColour(0x00FF00);
    click(frmVBGFPlot::kFillColour);
    EXPECT_EQ(w->fillColour(), 0x00FF00u);
    EXPECT_NE(w->histogramPicture(), solid);
    const QImage green = w->histogramPicture();
    colours->queueCancel();
    click(frmVBGFPlot::kFillColour);
    EXPECT_EQ(w->fillColour(), 0x00FF00u);
    EXPECT_EQ(w->histogramPicture(), green);
    // The curve colour does not redraw.
    colours->queueColour(0x0000FF);
    click(frmVBGFPlot::kCurveColour);
    EXPECT_EQ(w->curveColour(), 0x0000FFu);
    EXPECT_EQ(w->histogramPicture(), green);
    EXPECT_EQ(colours->requests(), (std::vector<std::uint32_t>{0x000000, 0x00FF00, 0xFF0000}));
}

TEST_F(VBGFPlotWindowTest, CurvesOnAndOffAndRefusals)
{
    open();
    w->tabVBGFPlot->setCurrentIndex(0);
    toggle(frmVBGFPlot::kPlotCurve);
    ASSERT_TRUE(w->cmdVBGFPlot[frmVBGFPlot::kPlotVBGF]->isEnabled());
    EXPECT_TRUE(w->txtVBGFPlot[0]->isEnabled());
    click(frmVBGFPlot::kPlotVBGF);
    EXPECT_TRUE(messages->messages().empty());
    ASSERT_TRUE(w->points().has_value());
    EXPECT_NE(w->picVBGFPlot2->image(), w->histogramPicture());
    // The same points as the engine gives for these parameters.
    VBGFCurvePoints expected = ComputePoints(CopyVBGFPlotDataFromSharedModel(), {60, 0.8f, 0.5f, 0.2f, 1, 16});
    AlignYearClasses(expected);
    EXPECT_EQ(w->points()->count, expected.count);
    for (int c = 0; c <= 11; ++c)
        EXPECT_EQ(w->points()->p(1, c), expected.p(1, c)) << c;
    // Unticking removes the curves.
    toggle(frmVBGFPlot::kPlotCurve);
    EXPECT_EQ(w->picVBGFPlot2->image(), w->histogramPicture());
    EXPECT_FALSE(w->cmdVBGFPlot[frmVBGFPlot::kPlotVBGF]->isEnabled());

    // Refusals leave the histograms as they are.
    toggle(frmVBGFPlot::kPlotCurve);
    const struct {
        int box;
        QString text, message;
    } cases[] = {
        {4, "5", VBGFSampleNumberMessage()},
        {5, "60", VBGFStartLengthMessage()},
        {0, "30", VBGFStartAboveLooMessage()}, // SL 16 within the file, Loo 30 below SL 40
    };
    for (const auto& c : cases) {
        SetKeys({"60", "0.8", "0.5", "0.2", "1", "16"});
        for (int i = 0; i < 6; ++i)
            w->txtVBGFPlot[static_cast<std::size_t>(i)]->setText(GetSetting(kRunTimeApp, kRunTimeSection,
                                                                             QStringList{"LastLoo", "LastK", "LastC", "LastWP", "LastSS", "LastSL"}[i]));
        if (c.box == 0)
            w->txtVBGFPlot[5]->setText("40");
        w->txtVBGFPlot[static_cast<std::size_t>(c.box)]->setText(c.text);
        messages->clear();
        click(frmVBGFPlot::kPlotVBGF);
        EXPECT_EQ(messages->lastText(), c.message);
        EXPECT_EQ(w->picVBGFPlot2->image(), w->histogramPicture());
    }
}

TEST_F(VBGFPlotWindowTest, TheYearsAndCurvesFollowALargerWindow)
{
    open();
    ASSERT_TRUE(ActivateWindow(w.get()));
    // The curves over the histograms, as a user asks for them.
    w->tabVBGFPlot->setCurrentIndex(0);
    toggle(frmVBGFPlot::kPlotCurve);
    click(frmVBGFPlot::kPlotVBGF);
    ASSERT_TRUE(w->points().has_value());
    w->tabVBGFPlot->setCurrentIndex(1);
    SettleWindows();
    PictureArea& surface = *w->picVBGFPlot2;
    const int years = w->geometry().nYears;
    ASSERT_GE(years, 2);
    const auto oneViewPerYear = [&] { return QSize(w->picVBGFPlot->width() * years, w->picVBGFPlot->height()); };
    EXPECT_EQ(surface.size(), oneViewPerYear());
    const QImage asOpened = surface.image();
    for (const Enlargement& e : {MaximisedInTheWorkArea(), DraggedLarger()}) {
        SCOPED_TRACE(e.what);
        InLargerWindow(e, *w, surface, asOpened, [&] {
            EXPECT_EQ(surface.size(), oneViewPerYear());
            // What is shown is the plot drawn afresh at that size.
            const QImage shown = surface.image();
            w->PlotHisto(false);
            w->PlotCurve();
            EXPECT_TRUE(surface.image() == shown);
        });
    }
}

TEST_F(VBGFPlotWindowTest, PrintWithAndWithoutLoo)
{
    open();
    ScopedScriptedPrintDialog printer;
    printer->queuePrint(path("plot.pdf"));
    click(frmVBGFPlot::kPrint);
    EXPECT_GT(QFileInfo(path("plot.pdf")).size(), 0);
    printer->queueSaveAsBitmap();
    files->queuePath(path("plot.bmp"));
    click(frmVBGFPlot::kPrint);
    const QImage saved(path("plot.bmp"));
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), w->picVBGFPlot2->image().size());
    // A Loo box that is empty or not a number prints "n/a": the PDF is still written.
    w->txtVBGFPlot[0]->setText("abc");
    printer->queuePrint(path("na.pdf"));
    click(frmVBGFPlot::kPrint);
    EXPECT_GT(QFileInfo(path("na.pdf")).size(), 0);
}

TEST_F(VBGFPlotWindowTest, WithoutAFileNothingCanBePlottedOrPrinted)
{
    const QString bad = path("bad.lfq");
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("garbage");
    f.close();
    SetActiveFilePath(bad);
    open();
    EXPECT_FALSE(messages->messages().empty());
    EXPECT_FALSE(w->HasData());
    EXPECT_FALSE(w->cmdVBGFPlot[frmVBGFPlot::kPrint]->isEnabled());
    EXPECT_FALSE(w->chkVBGFPlot[frmVBGFPlot::kPlotCurve]->isEnabled());
    // "..." loads a file.
    files->queuePath(file);
    click(frmVBGFPlot::kOpen);
    EXPECT_TRUE(w->HasData());
    EXPECT_TRUE(w->cmdVBGFPlot[frmVBGFPlot::kPrint]->isEnabled());

    // A month outside 1..12 is refused with a message.
    const QString oneYear = WritePlotFile(dir_.path(), "badmonth", {{2001, 3, 15}, {2001, 13, 1}});
    messages->clear();
    files->queuePath(oneYear);
    click(frmVBGFPlot::kOpen);
    EXPECT_FALSE(messages->messages().empty());
    EXPECT_FALSE(w->HasData());
}

TEST_F(VBGFPlotWindowTest, OneYearAndTooManyYears)
{
    SetActiveFilePath(WritePlotFile(dir_.path(), "oneyear", {{2001, 3, 15}, {2001, 9, 1}}));
    open();
    EXPECT_EQ(w->geometry().nYears, 1);
    EXPECT_FALSE(w->hscrVBGFPlot->isEnabled());
    EXPECT_FALSE(w->chkVBGFPlot[frmVBGFPlot::kDisplayAll]->isEnabled());
    EXPECT_EQ(w->picVBGFPlot2->width(), w->picVBGFPlot->width());
    // A mistyped year: the surface would be far too wide; said, and all on one view.
    SetActiveFilePath(WritePlotFile(dir_.path(), "typo", {{2001, 3, 15}, {2901, 9, 1}}));
    messages->clear();
    open();
    EXPECT_FALSE(messages->messages().empty());
    EXPECT_TRUE(w->chkVBGFPlot[frmVBGFPlot::kDisplayAll]->isChecked());
    EXPECT_EQ(w->picVBGFPlot2->width(), w->picVBGFPlot->width());
}

TEST_F(VBGFPlotWindowTest, ElefanHandsItsValuesToThePlot)
{
    SetKeys({});
    frmELEFAN1 elefan;
    elefan.show();
    elefan.showVBGFPlot = [this] { open(); };
    elefan.tabELEFAN1->setCurrentIndex(frmELEFAN1::kKScanTab);
    QTest::mouseClick(elefan.cmdELEFAN1[frmELEFAN1::kCompute], Qt::LeftButton);
    elefan.WaitForComputation();
    ASSERT_FALSE(elefan.txtELEFAN1[6]->text().isEmpty());
    QTest::mouseClick(elefan.cmdELEFAN1[frmELEFAN1::kPlotVBGF], Qt::LeftButton);
    ASSERT_TRUE(w);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(w->txtVBGFPlot[static_cast<std::size_t>(i)]->text(), elefan.txtELEFAN1[static_cast<std::size_t>(6 + i)]->text()) << i;
}

// The length axis and its labels look the same whatever the dates of the
// samples, in every unit: a histogram of a sample early in January, which
// lies nearest the axis, stays clear of them. The file is compared with its
// twin whose samples lie three months later (the same years and lengths,
// so the same axes), left of the axis line.
TEST_F(VBGFPlotWindowTest, TheLengthAxisLabelsStayClearOfTheHistograms)
{
    const struct {
        const char* name;
        std::function<QString(const QString& name)> write;
    } files[] = {
        {"cm", [this](const QString& name) {
             return WritePlotFile(dir_.path(), name, {{2001, 1, 2}, {2001, 5, 20}, {2002, 1, 10}});
         }},
        {"m", [this](const QString& name) { return WriteMetreClassesFile(dir_.path(), name); }},
        {"mm", [this](const QString& name) { return WriteMetreClassesFile(dir_.path(), name, {"mm", 1000}); }},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const QString early = f.write(QStringLiteral("early_") + QLatin1String(f.name));
        const QString later = f.write(QStringLiteral("later_") + QLatin1String(f.name));
        Database(later).execute(QStringLiteral("UPDATE \"Sample_LF\" SET \"Sampling_Month\" = \"Sampling_Month\" + 3"));
        QImage pictures[2];
        for (int i = 0; i < 2; ++i) {
            SetActiveFilePath(i == 0 ? early : later);
            open();
            ASSERT_TRUE(w->HasData()) << messages->lastText().toStdString();
            pictures[i] = w->histogramPicture();
        }
        ASSERT_EQ(pictures[0].size(), pictures[1].size());
        const double axis = w->geometry().lengthAxisX() * pictures[0].width() / 100.0;
        const QRect labels(0, 0, static_cast<int>(axis) - 1, pictures[0].height());
        ASSERT_FALSE(InkedBox(pictures[1], labels).isEmpty()) << "no labels drawn";
        EXPECT_TRUE(pictures[0].copy(labels) == pictures[1].copy(labels));
    }
}

// Samples of fish up to 500, 2000 and 8000 mm, in millimetres, centimetres
// and metres, the window as it opens and its picture at its smallest: the
// length labels shown stand apart, each on its tick (every one of the 33
// ticks of 8000 mm was labelled, one over the other), a round length apart;
// the length title is whole, clear of the picture's edge and of the labels
// (in metres "0.450" left no room for it).
TEST_F(VBGFPlotWindowTest, LengthLabelsNeverOverlapAndTheTitleIsWholeInEveryUnit)
{
    int n = 0;
    for (const auto& [unit, perMm] : {std::pair{"mm", 1.0}, std::pair{"cm", 0.1}, std::pair{"m", 0.001}})
        for (const double topMm : {500.0, 2000.0, 8000.0}) {
            SCOPED_TRACE(testing::Message() << "fish up to " << topMm << " mm in " << unit);
            LFQHeader h;
            h.SpeciesName = QStringLiteral("Thunnus");
            h.Unit = QString::fromLatin1(unit);
            const int classes = 40;
            h.ClassInterval = topMm / classes * perMm;
            h.SmallestML = h.ClassInterval / 2;
            h.NumSamples = 2;
            h.NumClasses = classes;
            Array2<double> f(1, 2, 1, classes, 0.0);
            for (int s = 1; s <= 2; ++s)
                for (int c = 1; c <= classes; ++c)
                    f(s, c) = 1 + (7 * c + s) % 13;
            const QString path = CopyTemplateTo(QStringLiteral("LFQ"), dir_.path(), QStringLiteral("tops%1").arg(n++));
            QString error;
            ASSERT_TRUE(WriteLFQFile(path, h, std::vector<SampleDate>{{2001, 3, 15}, {2001, 9, 1}}, f, &error))
                << error.toStdString();
            SetActiveFilePath(path);
            w = std::make_unique<frmVBGFPlot>();
            w->show();
            w->tabVBGFPlot->setCurrentIndex(1);
            SettleWindows();
            w->PlotHisto(false);
            for (const QSize size : {w->picVBGFPlot->size(), w->picVBGFPlot->minimumSize()}) {
                SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
                w->picVBGFPlot->resize(size);
                w->picVBGFPlot2->resize(size);
                const PictureArea& picture = *w->picVBGFPlot2;
                const float axis = w->geometry().lengthAxisX();
                ExpectTickLabelsLeftApart(picture, axis);
                ExpectLabelsNameRoundTicks(TickLabelsLeft(picture, axis),
                                           [&](double v) { return w->geometry().y(static_cast<float>(v)); });
                const auto title = InkedColumnsOf(picture, TextStartingWith(QStringLiteral("Length (")));
                const auto labels = InkedColumnsOf(picture, TickLabelLeftOf(axis));
                ASSERT_TRUE(title && labels);
                EXPECT_GT(title->first, 0) << "the title is cut off";
                EXPECT_LT(title->second + 1, labels->first) << "the title runs into the labels";
            }
        }
}
