#include "DrawnTickLabels.h"
#include "GraphTestSupport.h"
#include "TickLabelInk.h"

#include "common/SpreadGridModel.h"
#include "core/MessageService.h"
#include "datafiles/LengthClasses.h"
#include "datafiles/SharedData.h"
#include "graphics/AxisTicks.h"
#include "graphics/GraphDrawing.h"
#include "graphics/LFPlots.h"
#include "graphics/LabelRow.h"
#include "numerics/DataUnit.h"
#include "numerics/ScalarHelpers.h"

#include <QComboBox>
#include <QLocale>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>

namespace {
// A sample of n classes of the width from the lower limit, every class holding
// the frequency given, except the largest one in the middle.
SampleLF MakeSample(int classes, float width, float lowerLimit, double largest, double others = 1.0)
{
    SampleLF sample;
    sample.Unit = QStringLiteral("cm");
    sample.ClassInterval = width;
    sample.LowerLimit = lowerLimit;
    sample.Frequencies.resize(0, classes - 1, others);
    sample.Frequencies(classes / 2) = largest;
    EXPECT_TRUE(FillLFRecord(sample));
    return sample;
}

// A result grid of components: mean, s.d. and number in columns 2 to 4.
void FillComponents(SpreadGridModel& grid, const std::vector<std::array<const char*, 3>>& rows)
{
    grid.SetMaxCols(6);
    grid.SetMaxRows(10);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < 3; ++c)
            grid.SetText(c + 2, static_cast<int>(r) + 1, QString::fromLatin1(rows[r][static_cast<std::size_t>(c)]));
}

// Whether a tick stands on the length: within two units in the last place
// of a 32-bit number of it, the nearest a tick can stand to it.
testing::AssertionResult OnLength(float tick, double length)
{
    const auto at = static_cast<float>(length);
    const float unit = std::nextafter(std::fabs(at), std::numeric_limits<float>::infinity()) - std::fabs(at);
    if (std::fabs(tick - at) <= 2 * unit)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the tick at " << std::setprecision(9) << tick << " is off the length "
                                       << length;
}

ClassLayout Layout(double smallestML, double width, int classes)
{
    return ClassLayout{smallestML, width, classes};
}
} // namespace

TEST(LFPlots, LengthAxisStepsByTheNumberOfClassesFromHalfAClassPlusAStep)
{
    struct Case {
        int classes;
        float width;
        float step;
        float first;
    };
    for (const Case c : {Case{5, 1.0f, 1.0f, 1.5f}, Case{15, 2.0f, 4.0f, 5.0f}, Case{30, 1.0f, 5.0f, 5.5f},
                         Case{50, 1.0f, 10.0f, 10.5f}}) {
        GraphFrame frame;
        ASSERT_TRUE(SetupFrequencyGraph(frame, MakeSample(c.classes, c.width, 0.0f, 10.0)));
        SCOPED_TRACE(c.classes);
        EXPECT_FLOAT_EQ(frame.XAxis.TickStep, c.step);
        EXPECT_FLOAT_EQ(frame.XAxis.FirstTick, c.first);
        EXPECT_FLOAT_EQ(frame.XAxis.Ticks(0), c.first);
        EXPECT_EQ(frame.XAxis.Title.Text, "Length (cm)");
        EXPECT_EQ(frame.XAxis.PowerOfTen, 0);
        // Classes of whole centimetres: labels with one decimal ("1.5").
        EXPECT_EQ(FormatTickLabel(frame.XAxis, c.first), QString::number(c.first, 'f', 1));
        EXPECT_EQ(frame.XAxis.TickStyle, 1);
        // The length axis starts at 0, not at the first class.
        EXPECT_FLOAT_EQ(frame.DataXMin, 0.0f);
        EXPECT_FLOAT_EQ(frame.DataXMax, c.classes * c.width);
        EXPECT_FLOAT_EQ(frame.PlotLeft, 10.0f);
        EXPECT_FLOAT_EQ(frame.PlotBottom, 80.0f);
    }
}

// The length axis runs from 0: a sample far from 0, or of many classes, is
// ticked a few dozen times at most, in steps of whole classes.
TEST(LFPlots, LengthAxisOfASampleFarFromZeroCarriesAFewDozenTicks)
{
    struct Case {
        int classes;
        float width, lowerLimit;
        float step;
    };
    for (const Case c : {Case{10, 1.0f, 100.0f, 5.0f}, Case{50, 1.0f, 0.0f, 10.0f}, Case{500, 1.0f, 500.0f, 25.0f},
                         Case{2000, 0.5f, 0.0f, 25.0f}, Case{30, 0.001f, 0.9f, 0.025f}}) {
        SCOPED_TRACE(testing::Message() << c.classes << " classes from " << c.lowerLimit);
        GraphFrame frame;
        ASSERT_TRUE(SetupFrequencyGraph(frame, MakeSample(c.classes, c.width, c.lowerLimit, 10.0)));
        EXPECT_NEAR(frame.XAxis.TickStep, c.step, 1e-4 * c.step);
        const float classes = frame.XAxis.TickStep / c.width;
        EXPECT_NEAR(classes, std::round(classes), 1e-3);
        EXPECT_LE(CountTicks(frame.XAxis.FirstTick, frame.DataXMax, frame.XAxis.TickStep), kMostTicks);
    }
}

// Every tick of the length axis stands on a midlength of the sample's
// classes (run on below the first class to 0), wherever the classes start:
// classes of 9.5-10.5, 10.5-11.5 are ticked at 2, 4, ..., their midlengths,
// not at their limits 2.5, 4.5; classes of 10-11 at 2.5, 4.5 as before; and
// a few dozen ticks at most, each labelled with its midlength as the
// classes write it (MidlengthDecimals), no two alike.
TEST(LFPlots, LengthAxisTicksStandOnMidlengthsWhereverTheClassesStart)
{
    const struct {
        int classes;
        double width, lowerLimit;
        double first; // the first tick, or 0 where not named
    } cases[] = {
        {20, 1, 9.5, 2},     {20, 1, 10, 2.5},      {60, 1, 9.5, 10},       {30, 0.5, 4.75, 2.5},  {30, 0.5, 5, 2.75},
        {25, 2, 9, 10},      {25, 2, 10, 11},       {40, 0.1, 0.95, 0},     {40, 0.1, 1, 0},       {500, 1, 499.5, 25},
        {500, 1, 500, 25.5}, {15, 1, 0.3, 2.8},     {30, 0.001, 0.0115, 0}, {30, 0.001, 0.012, 0}, {16, 0.5, 10, 0},
        {15, 2, 4, 0},       {20, 0.001, 0.012, 0}, {40, 0.001, 0.012, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.classes << " classes of " << c.width << " from " << c.lowerLimit);
        const SampleLF sample =
            MakeSample(c.classes, static_cast<float>(c.width), static_cast<float>(c.lowerLimit), 10.0);
        GraphFrame frame;
        ASSERT_TRUE(SetupFrequencyGraph(frame, sample));
        const AxisScale& x = frame.XAxis;
        if (c.first > 0) {
            EXPECT_EQ(x.FirstTick, static_cast<float>(c.first));
        }
        ASSERT_GE(x.TickCount, 2);
        EXPECT_LE(x.TickCount, kMostTicks);
        const double firstMidlength = c.lowerLimit + c.width / 2;
        const int decimals = MidlengthDecimals(c.width, firstMidlength, UnitNamed("cm"), 1);
        QStringList labels;
        for (int i = 0; i < x.TickCount; ++i) {
            const double midlength =
                RoundToDecimals(firstMidlength + std::nearbyint((x.Ticks(i) - firstMidlength) / c.width) * c.width, 9);
            EXPECT_TRUE(OnLength(x.Ticks(i), midlength));
            EXPECT_GT(x.Ticks(i), 0.0f);
            EXPECT_LE(x.Ticks(i), frame.DataXMax);
            labels << FormatTickLabel(x, x.Ticks(i));
            EXPECT_EQ(labels.back().toStdString(), QString::number(midlength, 'f', decimals).toStdString());
        }
        labels.removeDuplicates();
        EXPECT_EQ(labels.size(), x.TickCount);
    }
}

// Classes finer than a quarter unit (0.01 to 0.25) in millimetres,
// centimetres and metres, starting anywhere, the sample's first classes
// empty, read from the file as the separation windows read it: every tick
// of the length axis stands on a midlength of the file's classes and is
// labelled with it as the file's classes write it, never with the digits
// of a 32-bit sum ("1.05", not "1.0499998") nor a hair off it ("100.0998"
// for 100.1).
TEST(LFPlots, FineClassesAreTickedAndLabelledOnTheirMidlengths)
{
    const double widths[] = {0.01, 0.02, 0.025, 0.05, 0.1, 0.2, 0.25};
    const char* const units[] = {"mm", "cm", "m"};
    const double smallest[] = {0.045, 0.3, 3.05, 27.95, 87.09, 100.05, 123.0125};
    const auto sampleOf = [](const char* unit, double first, double width, int classes, int empty) {
        ActiveDataHeader = LFQHeader{};
        ActiveDataHeader.Unit = QString::fromLatin1(unit);
        ActiveDataHeader.SmallestML = static_cast<float>(first); // as the file stores it
        ActiveDataHeader.ClassInterval = static_cast<float>(width);
        ActiveDataHeader.NumClasses = classes;
        LFFrequencies = Array2<double>(1, 1, 1, classes, 0.0);
        for (int c = empty + 1; c <= classes; ++c)
            LFFrequencies(1, c) = 1 + c % 5;
        return GetSampleLF(1);
    };
    for (const char* unit : units)
        for (const double width : widths)
            for (const double first : smallest)
                for (const int empty : {0, 6}) {
                    SCOPED_TRACE(testing::Message() << "classes of " << width << " " << unit << " from " << first
                                                    << ", " << empty << " empty");
                    GraphFrame frame;
                    ASSERT_TRUE(SetupFrequencyGraph(frame, sampleOf(unit, first, width, 60, empty)));
                    const AxisScale& x = frame.XAxis;
                    ASSERT_GE(x.TickCount, 2);
                    const int decimals = MidlengthDecimals(width, first, UnitNamed(unit), 1);
                    for (int i = 0; i < x.TickCount; ++i) {
                        const double k = std::nearbyint((x.Ticks(i) - first) / width);
                        const double midlength = RoundToDecimals(first + k * width, 9);
                        ASSERT_TRUE(OnLength(x.Ticks(i), midlength));
                        ASSERT_EQ(FormatTickLabel(x, x.Ticks(i)).toStdString(),
                                  QString::number(midlength, 'f', decimals).toStdString());
                    }
                }
    // The file of the report: classes of 0.1 cm from 3.05, the first six empty.
    GraphFrame frame;
    ASSERT_TRUE(SetupFrequencyGraph(frame, sampleOf("cm", 3.05, 0.1, 60, 6)));
    QStringList labels;
    for (int i = 0; i < 3; ++i)
        labels << FormatTickLabel(frame.XAxis, frame.XAxis.Ticks(i));
    EXPECT_EQ(labels.join(' ').toStdString(), "1.05 2.05 3.05");
    ResetSharedData();
}

TEST(LFPlots, FrequencyAxisScalesByThePowerOfTenOfItsTop)
{
    struct Case {
        double largest;
        float top;
        int k;
        int m;
        float step;
        const char* title;
        int ticks;
    };
    for (const Case c :
         {Case{400, 480, 2, 5, 100, "Frequency (10^2)", 6}, Case{70, 84, 1, 8, 20, "Frequency (10^1)", 5},
          Case{5, 6, 0, 6, 2, "Frequency ", 4}, Case{1, 1.2f, 0, 1, 0.5f, "Frequency ", 3}}) {
        SCOPED_TRACE(c.largest);
        const SampleLF sample = MakeSample(12, 1.0f, 0.0f, c.largest, 0.5);
        EXPECT_FLOAT_EQ(ComputeHistogramExtents(sample)(3), c.top);
        const FrequencyScale scale = ComputeFrequencyScale(c.top);
        EXPECT_EQ(scale.powerOfTen, c.k);
        EXPECT_EQ(scale.leading, c.m);
        EXPECT_FLOAT_EQ(scale.step, c.step);

        GraphFrame frame;
        ASSERT_TRUE(SetupFrequencyGraph(frame, sample));
        EXPECT_FLOAT_EQ(frame.DataYMax, static_cast<float>(c.top * 1.1));
        EXPECT_EQ(frame.YAxis.Title.Text, c.title);
        EXPECT_EQ(frame.YAxis.Title.Font.Escapement, 900);
        EXPECT_EQ(frame.YAxis.PowerOfTen, c.k);
        EXPECT_FLOAT_EQ(frame.YAxis.FirstTick, 0.0f);
        EXPECT_EQ(frame.YAxis.TickCount, c.ticks);
    }
    // A top beyond the 32-bit range ends (scaled as 0) instead of dividing by 10 for ever.
    EXPECT_EQ(ComputeFrequencyScale(INFINITY).powerOfTen, 0);
    // 400: six ticks 0 to 500, labelled 0.0 to 5.0.
    GraphFrame frame;
    ASSERT_TRUE(SetupFrequencyGraph(frame, MakeSample(12, 1.0f, 0.0f, 400.0)));
    EXPECT_FLOAT_EQ(frame.DataYMax, 528.0f);
    EXPECT_FLOAT_EQ(frame.YAxis.Ticks(5), 500.0f);
    EXPECT_EQ(FormatTickLabel(frame.YAxis, frame.YAxis.Ticks(0)), "0.0");
    EXPECT_EQ(FormatTickLabel(frame.YAxis, frame.YAxis.Ticks(5)), "5.0");
}

TEST(LFPlots, ASampleWithoutPositiveFrequencyIsRefusedWithAMessage)
{
    ScopedScriptedResponder messages;
    SampleLF empty;
    empty.ClassInterval = 1.0f;
    GraphFrame frame;
    frame.DataXMax = 7.0f;
    EXPECT_FALSE(SetupFrequencyGraph(frame, empty));
    EXPECT_FLOAT_EQ(frame.DataXMax, 7.0f);
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_EQ(messages->messages()[0].title, "Insufficient Data");

    // Drawing such a sample draws no bar and does not fail.
    RecordingPicture picture;
    DrawHistogramBars(picture, frame, empty);
    EXPECT_TRUE(picture.boxes.empty());
}

TEST(LFPlots, HistogramBarsStartAtTheFirstKeptClass)
{
    SampleLF sample;
    sample.Unit = QStringLiteral("mm");
    sample.ClassInterval = 2.0f;
    sample.LowerLimit = 10.0f;
    sample.Frequencies = Array1<double>(0, {0.0, 0.0, 3.0, 0.0, 5.0, 0.0});
    ASSERT_TRUE(FillLFRecord(sample));
    UseScreenOf15TwipsPerPixel();
    RecordingPicture picture;
    GraphFrame frame;
    ASSERT_TRUE(SetupFrequencyGraph(frame, sample));
    DrawHistogram(picture, frame, sample);
    // Three bars, each filled then outlined, from length 14 to 20 in steps of 2.
    std::vector<DrawnBox> bars;
    for (const DrawnBox& box : picture.boxes)
        if (box.filled)
            bars.push_back(box);
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_FLOAT_EQ(bars[0].x1, MapWorldToDevice(14.0f, frame, 1));
    EXPECT_FLOAT_EQ(bars[2].x2, MapWorldToDevice(20.0f, frame, 1));
    EXPECT_FLOAT_EQ(bars[1].y2, MapWorldToDevice(0.0f, frame, 2));
    EXPECT_FLOAT_EQ(bars[2].y2, MapWorldToDevice(5.0f, frame, 2));
    EXPECT_EQ(bars[0].color, kColorYellow);
    // Titles were printed with the frame.
    bool lengthTitle = false;
    for (const DrawnText& text : picture.texts)
        lengthTitle = lengthTitle || text.text == "Length (mm)";
    EXPECT_TRUE(lengthTitle);
}

TEST(LFPlots, SampleSelectorListsEverySampleWithItsDate)
{
    LFQHeader header;
    header.NumSamples = 3;
    header.Year = {1998, 1998, 1998};
    header.Month = {2, 3, 4};
    header.Day = {1, 5, 21};
    QComboBox combo;
    combo.addItem(QStringLiteral("old"));
    FillSampleCombo(combo, header);
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(0), "# 1 (01/02/1998)");
    EXPECT_EQ(combo.itemText(1), "# 2 (05/03/1998)");
    EXPECT_EQ(combo.itemText(2), "# 3 (21/04/1998)");
}

TEST(LFPlots, LnDnFrameAndAxes)
{
    GraphFrame frame;
    SetupLnDnGraph(frame, Array1<float>(1, {10.0f, 12.0f, 14.0f}), Array1<float>(1, {0.0f, 0.0f, 0.0f}));
    EXPECT_FLOAT_EQ(frame.DataYMin, -0.5f);
    EXPECT_FLOAT_EQ(frame.DataYMax, 0.5f);
    EXPECT_FLOAT_EQ(frame.DataXMax, 14.0f);
    EXPECT_EQ(frame.YAxis.Title.Text, "ln(Dn)");
    EXPECT_FALSE(frame.XAxis.TicksOn);
    EXPECT_FALSE(frame.XAxis.HasTitle);

    SetupLnDnGraph(frame, Array1<float>(1, {10.0f, 12.0f, 14.0f}), Array1<float>(1, {-1.0f, 0.5f, 2.0f}));
    EXPECT_FLOAT_EQ(frame.DataYMin, -1.0f);
    EXPECT_FLOAT_EQ(frame.DataYMax, 2.2f);
    // Every difference below 0: the top stays above the largest (-1), a tenth
    // of its size higher, where 1.1 times it (-1.1) lay under the point.
    SetupLnDnGraph(frame, Array1<float>(1, {10.0f, 12.0f, 14.0f}), Array1<float>(1, {-2.0f, -1.5f, -1.0f}));
    EXPECT_FLOAT_EQ(frame.DataYMin, -2.0f);
    EXPECT_FLOAT_EQ(frame.DataYMax, -0.9f);

    // No points: an empty frame, finite everywhere.
    SetupLnDnGraph(frame, Array1<float>(1, 0), Array1<float>(1, 0));
    EXPECT_FLOAT_EQ(frame.DataYMin, -0.5f);
    EXPECT_TRUE(std::isfinite(frame.XPerData));
    RecordingPicture picture;
    Array1<float> mx, my;
    PlotLnDn(picture, Array1<float>(1, 0), Array1<float>(1, 0), frame, mx, my);
    EXPECT_TRUE(mx.empty());
    EXPECT_TRUE(picture.circles.empty());
}

// The ln(Dn) axis ticks the round values from the smallest difference to
// the top (a tenth of the largest's size above it), each label its tick's
// value: its ticks were the smallest and the top themselves, labelled with
// two decimals (-1.3862944 as -1.39, 2.1535 as 2.15).
TEST(LFPlots, TheLnDnAxisLabelsItsRoundTicks)
{
    const struct {
        std::vector<float> ys;
        std::vector<double> ticks;
    } cases[] = {
        {{0.0f, 0.0f, 0.0f}, {-0.4, -0.2, 0, 0.2, 0.4}},           {{-1.0f, 0.5f, 2.0f}, {-1, 0, 1, 2}},
        {{-2.0f, -1.5f, -1.0f}, {-2, -1.8, -1.6, -1.4, -1.2, -1}}, {{-1.3862944f, 0.2f, 1.9577f}, {-1, 0, 1, 2}},
        {{0.012f, 0.0173f, 0.031f}, {0.015, 0.02, 0.025, 0.03}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "ln(Dn) from " << c.ys.front() << " to " << c.ys.back());
        GraphFrame frame;
        const Array1<float> xs(1, {10.0f, 12.0f, 14.0f});
        const Array1<float> ys(1, {c.ys[0], c.ys[1], c.ys[2]});
        SetupLnDnGraph(frame, xs, ys);
        ASSERT_EQ(frame.YAxis.TickCount, static_cast<int>(c.ticks.size()));
        for (int i = 0; i < frame.YAxis.TickCount; ++i) {
            const double tick = c.ticks[static_cast<std::size_t>(i)];
            EXPECT_NEAR(frame.YAxis.Ticks(i), tick, 1e-6) << i;
            EXPECT_NEAR(ConvertTextToDouble(FormatTickLabel(frame.YAxis, frame.YAxis.Ticks(i))), tick, 1e-12)
                << FormatTickLabel(frame.YAxis, frame.YAxis.Ticks(i)).toStdString() << " is not its tick's value";
            EXPECT_TRUE(frame.YAxis.Ticks(i) >= frame.DataYMin && frame.YAxis.Ticks(i) <= frame.DataYMax);
        }
    }
}

TEST(LFPlots, TwoClicksSelectTheRangeOfTheStraightLine)
{
    ScopedScriptedResponder messages;
    InitGraphDefaults();
    RecordingPicture picture;
    const Array1<float> xs(1, {10.0f, 12.0f, 14.0f, 16.0f, 18.0f});
    const Array1<float> ys(1, {0.5f, 0.3f, 0.1f, -0.1f, -0.3f});
    GraphFrame frame;
    Array1<float> mx, my;
    PlotLnDn(picture, xs, ys, frame, mx, my);
    ASSERT_EQ(mx.lo(), 1);
    ASSERT_EQ(mx.hi(), 5);
    EXPECT_EQ(picture.circles.size(), 5u);
    EXPECT_FLOAT_EQ(mx(5), 98.0f);
    picture.forget();

    std::int32_t first = 0, second = 0;
    const auto click = [&](int k) {
        return SelectRegressionPoints(picture, frame, OpenMarkerStyle, xs, ys, mx, my, first, second, k);
    };
    Array1<float> none = click(0);
    ASSERT_EQ(none.size(), 1);
    EXPECT_FLOAT_EQ(none(0), -9999.0f);
    EXPECT_EQ(first, 0);

    EXPECT_FLOAT_EQ(click(2)(0), -9999.0f);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 0);
    ASSERT_EQ(picture.circles.size(), 1u);
    EXPECT_FLOAT_EQ(picture.circles[0].x, mx(2));
    EXPECT_EQ(picture.circles[0].fillColor, kColorBlack);

    // The same point again: said, and the selection stays.
    EXPECT_FLOAT_EQ(click(2)(0), -9999.0f);
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_EQ(messages->messages()[0].text, "Second point should be right of the first selected point.");
    EXPECT_EQ(messages->messages()[0].title, "Invalid Action");
    EXPECT_EQ(messages->messages()[0].icon, MsgIcon::Information);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 0);

    picture.forget();
    const Array1<float> fit = click(4);
    EXPECT_EQ(second, 4);
    ASSERT_EQ(fit.lo(), 1);
    ASSERT_EQ(fit.hi(), 6);
    EXPECT_NEAR(fit(2), -0.1f, 1e-5); // slope
    EXPECT_NEAR(fit(1), 1.5f, 1e-4);  // intercept
    ASSERT_EQ(picture.circles.size(), 3u);
    EXPECT_FLOAT_EQ(picture.circles[2].x, mx(4));
    ASSERT_EQ(picture.lines.size(), 1u);
    EXPECT_FLOAT_EQ(picture.lines[0].x1, mx(2));
    EXPECT_FLOAT_EQ(picture.lines[0].x2, mx(4));
    EXPECT_NEAR(picture.lines[0].y1, my(2), 1e-3);
    EXPECT_NEAR(picture.lines[0].y2, my(4), 1e-3);

    // A pair is chosen: further clicks do nothing until the caller starts again.
    picture.forget();
    EXPECT_FLOAT_EQ(click(5)(0), -9999.0f);
    EXPECT_TRUE(picture.circles.empty());
    EXPECT_EQ(second, 4);
    // A position beyond the points selects nothing.
    first = 0;
    EXPECT_FLOAT_EQ(click(9)(0), -9999.0f);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(messages->messages().size(), 1u);
}

TEST(LFPlots, ComponentRowsFromTheResultGrid)
{
    SpreadGridModel grid;
    FillComponents(grid, {{"20", "2", "100"}, {"30", "3", "200"}, {"40", "4", ""}});
    EXPECT_EQ(CountComponentRows(grid), 2);
    const ClassLayout layout = Layout(10.5, 1.0, 40);
    EXPECT_EQ(ReadComponentsFromGrid(grid, 21, 2, layout), (std::vector<double>{30.0, 3.0, 200.0}));
    EXPECT_EQ(ReadComponentsFromGrid(grid, 22, 1, layout), (std::vector<double>{20.0, 2.0, 10.0, 50.0, 100.0}));
    EXPECT_TRUE(ReadComponentsFromGrid(grid, 23, 1, layout).empty());
    EXPECT_TRUE(ReadComponentsFromGrid(grid, 21, 3, layout).empty());
    grid.SetText(3, 2, QStringLiteral("abc"));
    EXPECT_TRUE(ReadComponentsFromGrid(grid, 21, 2, layout).empty());

    SpreadGridModel none;
    none.SetMaxCols(6);
    none.SetMaxRows(5);
    EXPECT_EQ(CountComponentRows(none), 0);
}

TEST(LFPlots, ComponentCurvesAndTheirSumOverTheHistogram)
{
    RecordingPicture picture;
    const SampleLF sample = MakeSample(40, 1.0f, 0.0f, 10.0);
    GraphFrame frame;
    ASSERT_TRUE(SetupFrequencyGraph(frame, sample));
    const ClassLayout layout = Layout(0.5, 1.0, 40);
    SpreadGridModel grid;
    // Two components; the third row lacks its number and is not plotted.
    FillComponents(grid, {{"15", "2", "100"}, {"28", "3", "150"}, {"35", "1", ""}});

    // A peak of 100 / (2 sqrt(2 pi)) = 19.9 fish per class exceeds the frame's 13.2.
    EXPECT_TRUE(FitHistogramToComponents(grid, frame, sample, 21, layout));
    EXPECT_NEAR(frame.DataYMax, 100.0 / (2.0 * std::sqrt(2.0 * M_PI)), 1e-3);
    EXPECT_EQ(frame.YAxis.DataMax, frame.DataYMax);
    EXPECT_FALSE(FitHistogramToComponents(grid, frame, sample, 21, layout));

    ClearGraph(picture, frame);
    picture.forget();
    PlotComponents(picture, grid, frame, 21, true, layout);
    // 200 points: 199 segments per curve, two black curves and the red sum.
    ASSERT_EQ(picture.lines.size(), 3u * 199u);
    EXPECT_EQ(picture.lines[0].color, kColorBlack);
    EXPECT_EQ(picture.lines.back().color, kColorRed);
    EXPECT_EQ(picture.lines.back().width, 2);
    // The sum at x 15 (point 75) is the first component's peak plus the second's tail.
    const double expected =
        100.0 / (2.0 * std::sqrt(2.0 * M_PI)) + 150.0 / (3.0 * std::sqrt(2.0 * M_PI)) * std::exp(-169.0 / 18.0);
    EXPECT_NEAR(picture.lines[2 * 199 + 75].y1, MapWorldToDevice(static_cast<float>(expected), frame, 2), 1e-3);

    picture.forget();
    PlotComponents(picture, grid, frame, 21, false, layout);
    EXPECT_EQ(picture.lines.size(), 2u * 199u);

    SpreadGridModel empty;
    picture.forget();
    PlotComponents(picture, empty, frame, 21, true, layout);
    EXPECT_TRUE(picture.lines.empty());
    EXPECT_FALSE(FitHistogramToComponents(empty, frame, sample, 21, layout));
}

// The length axis of a histogram at the size of a window's picture, of a
// small one and of a wide one: its ticks a whole number of classes apart,
// 1, 2 or 5 times a power of ten of them (or 25), for a sample short and far
// from 0 as for one of hundreds of classes; its labels, measured in the
// pixels drawn, each a run of ink of its own centred on its tick, never
// running into another, a round step apart; all of them where the picture
// is wide enough.
TEST(LFPlots, LengthAxisTicksAreRoundAndItsLabelsNeverOverlapAtAnySize)
{
    const struct {
        const char* name;
        int classes;
        float width, lowerLimit;
        int stepClasses; // the tick step in classes
    } samples[] = {
        {"5 classes of 1 cm from 85 cm", 5, 1.0f, 85.0f, 5},
        {"8 classes of 1 cm from 52 cm", 8, 1.0f, 52.0f, 2},
        {"240 classes of 0.1 cm from 2 cm", 240, 0.1f, 2.0f, 10},
        {"240 classes of 1 mm from 900 mm", 240, 1.0f, 900.0f, 50},
    };
    // As the separation windows open, at their pictures' smallest, narrower
    // still, and wide.
    const QSize sizes[] = {{480, 300}, {360, 260}, {200, 260}, {2400, 300}};
    for (const auto& s : samples) {
        SCOPED_TRACE(s.name);
        const SampleLF sample = MakeSample(s.classes, s.width, s.lowerLimit, 10.0);
        for (const QSize size : sizes) {
            SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
            PictureArea picture;
            picture.resize(size);
            GraphFrame frame;
            ASSERT_TRUE(SetupFrequencyGraph(frame, sample));
            DrawHistogram(picture, frame, sample);
            const float classes = frame.XAxis.TickStep / s.width;
            EXPECT_NEAR(classes, static_cast<float>(s.stepClasses), 1e-3f);
            EXPECT_TRUE(IsRoundStep(std::nearbyint(classes)));

            const AxisLabelLayout layout = ComputeAxisLabelLayout(frame, kHorizontalAxis, 5.0f);
            ASSERT_FALSE(layout.tickLabels.empty());
            const std::vector<DrawnTickLabel> shown = TickLabelsBelow(picture, layout.tickLabels.front().y);
            ASSERT_GE(shown.size(), 1u);
            if (size.width() >= 2400) {
                EXPECT_EQ(shown.size(), layout.tickLabels.size());
            }
            // The labels' ink, their points included, lies within their
            // first dozen rows, above the length title a line lower.
            const int top = static_cast<int>(picture.toDevice(0, layout.tickLabels.front().y).y());
            ExpectOneRunOfInkPerLabel(picture.image(), PixelColumnsOf(picture, shown), top, top + 11);
            for (std::size_t i = 1; i < shown.size(); ++i) {
                const double apart = QLocale::c().toDouble(shown[i].text) - QLocale::c().toDouble(shown[i - 1].text);
                EXPECT_TRUE(IsRoundStep(apart / s.width)) << apart;
            }
        }
    }
}
