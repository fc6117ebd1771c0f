#include "GraphTestSupport.h"

#include "common/NumericInput.h"
#include "graphics/AxisTicks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
GraphLabel Label(const QString& text, float points = 8.0f, float angle = 0.0f)
{
    GraphLabel label;
    MakeFont(label, QStringLiteral("Arial"), points, angle, 0, 0);
    SetLabelText(label, text);
    return label;
}

// Fills an axis automatically (first tick and step automatic, no alignment).
void AutoAxis(GraphFrame& frame, int axis)
{
    SetAxisScale(frame, axis, Label({}), Label({}), 1, 1, std::nullopt, false, kAutoValue, kAutoValue,
                 QStringLiteral("0.0"), 0);
}
} // namespace

TEST(AxisTicks, AutomaticTicksTakeATenthOfTheRange)
{
    struct Case {
        float max;
        int count;
        float last;
    };
    for (const Case c : {Case{10.0f, 11, 10.0f}, Case{12.0f, 10, 10.8f}}) {
        for (int axis : {1, 2}) {
            GraphFrame frame;
            InitStandardFrame(frame, 0.0f, c.max, 0.0f, c.max);
            AutoAxis(frame, axis);
            const AxisScale& a = axis == 1 ? frame.XAxis : frame.YAxis;
            SCOPED_TRACE(testing::Message() << "max " << c.max << " axis " << axis);
            EXPECT_TRUE(a.TicksOn);
            EXPECT_FLOAT_EQ(a.TickStep, c.max / 10.0f);
            EXPECT_FLOAT_EQ(a.FirstTick, 0.0f);
            ASSERT_EQ(a.TickCount, c.count);
            ASSERT_EQ(a.Ticks.lo(), 0);
            ASSERT_EQ(a.Ticks.hi(), c.count - 1);
            EXPECT_FLOAT_EQ(a.Ticks(c.count - 1), c.last);
            EXPECT_FLOAT_EQ(a.DataMin, 0.0f);
            EXPECT_FLOAT_EQ(a.DataMax, c.max);
        }
    }
}

TEST(AxisTicks, CountTicksAndAlignToStep)
{
    EXPECT_EQ(CountTicks(0.0f, 10.0f, 0.0f), 1);
    EXPECT_EQ(CountTicks(0.25f, 1.0f, 0.5f), 2);
    EXPECT_EQ(CountTicks(0.0f, 10.0f, 1.0f), 11);
    EXPECT_EQ(CountTicks(0.0f, 12.0f, 1.2f), 10);
    // A first tick beyond the maximum gives no tick rather than a negative count.
    EXPECT_EQ(CountTicks(20.0f, 10.0f, 1.0f), 0);

    EXPECT_FLOAT_EQ(AlignToStep(0.0f, 99.0f, 7.0f, 5.0f), 2.0f);
    EXPECT_FLOAT_EQ(AlignToStep(10.0f, 99.0f, 3.0f, 5.0f), 12.0f);
    // Offsets and steps are rounded to whole numbers, halves to even.
    EXPECT_FLOAT_EQ(AlignToStep(0.0f, 0.0f, 7.0f, 2.5f), 1.0f);
    // A step that rounds to 0 cannot be aligned: the start stays as it is.
    EXPECT_FLOAT_EQ(AlignToStep(0.0f, 1.0f, 0.3f, 0.5f), 0.3f);
    EXPECT_FLOAT_EQ(AlignToStep(0.0f, 1.0f, 0.3f, 0.0f), 0.3f);
    EXPECT_FLOAT_EQ(ComputeStepSize(0.0f, 12.0f, 10), 1.2f);
    EXPECT_FLOAT_EQ(ComputeStepSize(0.0f, 12.0f, 0), 0.0f);
}

TEST(AxisTicks, AlignmentStartsWhereTheOtherAxisCrosses)
{
    GraphFrame frame;
    InitStandardFrame(frame, 3.0f, 30.0f, -7.0f, 40.0f);
    // Vertical axis aligned on the horizontal axis at y 0 with step 5: -7 + |7 mod 5| = -5.
    SetAxisScale(frame, 2, Label({}), Label({}), 1, 1, std::nullopt, true, kAutoValue, 5.0f, QStringLiteral("0"), 0);
    EXPECT_FLOAT_EQ(frame.YAxis.FirstTick, -5.0f);
    EXPECT_EQ(frame.YAxis.TickCount, 10);
    EXPECT_FLOAT_EQ(frame.YAxis.Ticks(9), 40.0f);
    // Horizontal axis without alignment starts at the first tick given; its count is taken from that start.
    SetAxisScale(frame, 1, Label({}), Label({}), 1, 1, std::nullopt, false, 4.0f, 4.0f, QStringLiteral("0"), 0);
    EXPECT_FLOAT_EQ(frame.XAxis.FirstTick, 4.0f);
    EXPECT_EQ(frame.XAxis.TickCount, 7);
    // The histogram's case: a step of 0.5 with alignment keeps the start and does not fail.
    GraphFrame small;
    InitStandardFrame(small, 0.0f, 10.0f, 0.0f, 1.32f);
    SetAxisScale(small, 2, Label({}), Label({}), 1, 1, std::nullopt, true, kAutoValue, 0.5f, QStringLiteral("0.0"), 0);
    EXPECT_FLOAT_EQ(small.YAxis.FirstTick, 0.0f);
    EXPECT_EQ(small.YAxis.TickCount, 3);
}

TEST(AxisTicks, ExplicitTicksStyleZeroTitlesAndOtherAxisCodes)
{
    GraphFrame frame;
    InitStandardFrame(frame, 0.0f, 10.0f, -1.0f, 2.0f);
    SetAxisScale(frame, 2, Label({}), Label(QStringLiteral("ln(Dn)")), 1, 1, Array1<double>(1, {-1.0, 0.0, 2.2}), false,
                 kAutoValue, kAutoValue, QStringLiteral("0.00"), 0);
    EXPECT_EQ(frame.YAxis.TickCount, 3);
    EXPECT_FLOAT_EQ(frame.YAxis.FirstTick, -1.0f);
    EXPECT_EQ(frame.YAxis.Ticks.lo(), 0);
    EXPECT_FLOAT_EQ(frame.YAxis.Ticks(2), 2.2f);
    EXPECT_TRUE(frame.YAxis.HasTitle);
    EXPECT_EQ(frame.YAxis.Title.Text, "ln(Dn)");

    // Style 0: no ticks wanted, the earlier tick values stay; an empty title is no title.
    frame.YAxisAtSet = false;
    SetAxisScale(frame, 2, Label({}), Label({}), 0, 1, std::nullopt, false, kAutoValue, kAutoValue,
                 QStringLiteral("0.0"), 0);
    EXPECT_TRUE(frame.YAxisAtSet);
    EXPECT_FALSE(frame.YAxis.TicksOn);
    EXPECT_EQ(frame.YAxis.TickCount, 3);
    EXPECT_FALSE(frame.YAxis.HasTitle);

    const GraphFrame before = frame;
    SetAxisScale(frame, 3, Label({}), Label(QStringLiteral("x")), 1, 1, std::nullopt, false, kAutoValue, kAutoValue,
                 QStringLiteral("0.0"), 0);
    EXPECT_EQ(frame.XAxis.TickCount, before.XAxis.TickCount);
    EXPECT_EQ(frame.YAxis.TickCount, before.YAxis.TickCount);
    EXPECT_FALSE(frame.XAxis.HasTitle);
}

TEST(AxisTicks, FontsAndLabelTexts)
{
    UseScreenOf15TwipsPerPixel();
    GraphLabel label;
    MakeFont(label, QStringLiteral("Arial"), 8.0f, 90.0f, 1, 0);
    EXPECT_EQ(label.Font.Height, -11);
    EXPECT_EQ(label.Font.Escapement, 900);
    EXPECT_EQ(label.Font.Orientation, 900);
    EXPECT_EQ(label.Font.Italic, 1);
    EXPECT_EQ(label.Font.Underline, 0);
    EXPECT_EQ(label.Font.Weight, 0);
    EXPECT_EQ(label.Font.faceName(), "Arial");
    EXPECT_EQ(label.Font.FaceName[5], '\0');
    EXPECT_FLOAT_EQ(label.PointSize, 8.0f);
    SetLabelText(label, QStringLiteral("Length (cm)"));
    EXPECT_EQ(label.Length, 11);
    EXPECT_FLOAT_EQ(label.Width, 44.0f);

    AxisScale axis;
    axis.NumberFormat = QStringLiteral("0.0");
    axis.PowerOfTen = 2;
    EXPECT_EQ(FormatTickLabel(axis, 250.0f), "2.5");
    axis.PowerOfTen = 0;
    EXPECT_EQ(FormatTickLabel(axis, 250.0f), "250.0");
    // A label rounds the value at the tick's position to the shown decimals;
    // neither truncated nor pulled down by the float's binary error.
    struct Tick {
        float value;
        const char* format;
        std::int32_t power;
        const char* text;
    };
    for (const Tick t :
         {Tick{3.8909f, "0.00", 0, "3.89"}, Tick{0.45f, "0.0", 0, "0.5"}, Tick{0.3f * 3.0f, "0.0", 0, "0.9"},
          Tick{1.95f, "0.0", 0, "2.0"}, Tick{-0.45f, "0.0", 0, "-0.5"}, Tick{345.0f, "0.0", 2, "3.5"},
          Tick{0.1f + 0.2f, "0.00", 0, "0.30"}}) {
        axis.NumberFormat = QString::fromLatin1(t.format);
        axis.PowerOfTen = t.power;
        EXPECT_EQ(FormatTickLabel(axis, t.value), QString::fromLatin1(t.text)) << t.value << " " << t.format;
    }

    struct Case {
        double value;
        const char* pattern;
        const char* text;
    };
    for (const Case c : {Case{0.0, "0.0", "0.0"}, Case{-0.5, "0.00", "-0.50"}, Case{1234.5, "#,##0.00", "1,234.50"},
                         Case{3.25, "#0.0", "3.3"}, Case{0.04, "0.0", "0.0"}, Case{-0.04, "0.0", "0.0"},
                         Case{7.0, "0", "7"}, Case{12.5, "0.##", "12.5"}, Case{2.675, "0.00", "2.68"},
                         Case{9.96, "0.0", "10.0"}, Case{-0.995, "0.00", "-1.00"}, Case{999.95, "#,##0.0", "1,000.0"}})
        EXPECT_EQ(FormatNumber(c.value, QString::fromLatin1(c.pattern), QLocale::c()), QString::fromLatin1(c.text))
            << c.value << " " << c.pattern;
}

TEST(AxisTicks, AxisLinesAndTickMarksOfTheStandardFrame)
{
    GraphFrame frame;
    InitStandardFrame(frame, 0.0f, 10.0f, 0.0f, 10.0f);
    // A picture twice as wide as high, in twips: one vertical unit is half a horizontal one.
    SetPictureSizeTwips(frame, 8000, 4000);
    SetAxisScale(frame, 1, Label({}), Label({}), 1, 1, std::nullopt, false, kAutoValue, 5.0f, QStringLiteral("0"), 0);
    SetAxisScale(frame, 2, Label({}), Label({}), 1, 2, std::nullopt, false, kAutoValue, 5.0f, QStringLiteral("0"), 0);

    const AxisLines x = ComputeAxisLines(frame, 1);
    EXPECT_FLOAT_EQ(x.axisLine.x1, 10.0f);
    EXPECT_FLOAT_EQ(x.axisLine.x2, 98.0f);
    EXPECT_FLOAT_EQ(x.axisLine.y1, 80.0f);
    ASSERT_EQ(x.tickMarks.size(), 3u);
    // 1 % of the horizontal range, as the same physical length in vertical units: 2 units, downward.
    EXPECT_FLOAT_EQ(x.tickMarks[1].x1, 54.0f);
    EXPECT_FLOAT_EQ(x.tickMarks[1].y1, 80.0f);
    EXPECT_FLOAT_EQ(x.tickMarks[1].y2, 82.0f);

    const AxisLines y = ComputeAxisLines(frame, 2);
    EXPECT_FLOAT_EQ(y.axisLine.x1, 10.0f);
    EXPECT_FLOAT_EQ(y.axisLine.y1, 80.0f);
    EXPECT_FLOAT_EQ(y.axisLine.y2, 5.0f);
    ASSERT_EQ(y.tickMarks.size(), 3u);
    EXPECT_FLOAT_EQ(y.tickMarks[2].y1, 5.0f);
    EXPECT_FLOAT_EQ(y.tickMarks[2].x1, 10.0f);
    EXPECT_FLOAT_EQ(y.tickMarks[2].x2, 8.0f); // outside: toward the left edge

    // Across and inside styles.
    frame.YAxis.TickStyle = 2;
    EXPECT_FLOAT_EQ(ComputeAxisLines(frame, 2).tickMarks[0].x1, 9.0f);
    EXPECT_FLOAT_EQ(ComputeAxisLines(frame, 2).tickMarks[0].x2, 11.0f);
    frame.YAxis.TickStyle = 3;
    EXPECT_FLOAT_EQ(ComputeAxisLines(frame, 2).tickMarks[0].x2, 12.0f);

    frame.XAxis.TicksOn = false;
    EXPECT_TRUE(ComputeAxisLines(frame, 1).tickMarks.empty());
}

TEST(AxisTicks, LabelsAreAnchoredOnTheirTicksWithGapsOfPointsInPixels)
{
    UseScreenOf15TwipsPerPixel();
    GraphFrame frame;
    InitStandardFrame(frame, 0.0f, 10.0f, 0.0f, 400.0f);
    // 400 x 200 points: 533 x 267 pixels of 15 twips.
    SetPictureSizeTwips(frame, 8000, 4000);
    SetAxisScale(frame, 1, Label({}), Label(QStringLiteral("Length (cm)")), 1, 1, std::nullopt, false, kAutoValue, 5.0f,
                 QStringLiteral("0.0"), 0);
    SetAxisScale(frame, 2, Label({}), Label(QStringLiteral("Frequency (10^2)"), 8.0f, 90.0f), 1, 1, std::nullopt, true,
                 kAutoValue, 100.0f, QStringLiteral("0.0"), 2);
    const double eightPoints = 8.0 * 96.0 / 72.0; // pixels at 96 dots per inch

    const AxisLabelLayout x = ComputeAxisLabelLayout(frame, 1, 5.0f);
    ASSERT_EQ(x.tickLabels.size(), 3u);
    EXPECT_EQ(x.tickLabels[1].label.Text, "5.0");
    // Hung centred on the tick at x 10 + 5 / 10 of the plot's 88 units, 5 % of the picture below the axis at 80.
    EXPECT_FLOAT_EQ(x.tickLabels[1].x, 54.0f);
    EXPECT_FLOAT_EQ(x.tickLabels[1].y, 85.0f);
    EXPECT_EQ(x.tickLabels[1].alignment, Qt::AlignHCenter | Qt::AlignTop);
    EXPECT_EQ(x.tickLabels[1].offsetPixels, QPointF());
    ASSERT_TRUE(x.title);
    EXPECT_FLOAT_EQ(x.title->x, 50.0f);
    EXPECT_FLOAT_EQ(x.title->y, 85.0f);
    EXPECT_EQ(x.title->alignment, Qt::AlignLeft | Qt::AlignTop);
    EXPECT_NEAR(x.title->offsetPixels.y(), 1.1 * eightPoints, 1e-4);

    const AxisLabelLayout y = ComputeAxisLabelLayout(frame, 2, 1.0f);
    ASSERT_EQ(y.tickLabels.size(), 5u);
    EXPECT_EQ(y.tickLabels[4].label.Text, "4.0");
    // Ending 1 % of the picture left of the axis at x 10, centred on the top tick.
    EXPECT_FLOAT_EQ(y.tickLabels[4].x, 9.0f);
    EXPECT_FLOAT_EQ(y.tickLabels[4].y, 5.0f);
    EXPECT_EQ(y.tickLabels[4].alignment, Qt::AlignRight | Qt::AlignVCenter);
    ASSERT_TRUE(y.title);
    // Centred on the picture's height; its top (turned: its left) left of the
    // widest label (3 characters of 4 points) by 1.5 of its 8 points.
    EXPECT_FLOAT_EQ(y.title->x, 9.0f);
    EXPECT_FLOAT_EQ(y.title->y, 50.0f);
    EXPECT_EQ(y.title->alignment, Qt::AlignHCenter | Qt::AlignTop);
    EXPECT_NEAR(y.title->offsetPixels.x(), -(12.0 * 96.0 / 72.0 + 1.5 * eightPoints), 1e-4);

    // Labels too wide for the margin ("4.00000", 7 characters: 37 of the 48
    // pixels left of the axis): the title stays a quarter of its size in from
    // the picture's left edge instead of leaving it.
    SetAxisScale(frame, 2, Label({}), Label(QStringLiteral("Frequency (10^2)"), 8.0f, 90.0f), 1, 1, std::nullopt, true,
                 kAutoValue, 100.0f, QStringLiteral("0.00000"), 2);
    const AxisLabelLayout wide = ComputeAxisLabelLayout(frame, 2, 1.0f);
    EXPECT_FLOAT_EQ(wide.tickLabels[4].x, 9.0f);
    ASSERT_TRUE(wide.title);
    EXPECT_FLOAT_EQ(wide.title->x, 0.0f);
    EXPECT_NEAR(wide.title->offsetPixels.x(), 0.25 * eightPoints, 1e-4);
}

TEST(AxisTicks, RoundTicksGiveLabelsThatDifferAndNameTheirTicks)
{
    // Y'/R axis tops as the yield-per-recruit windows compute them, with
    // labels of two decimals and at most six intervals.
    struct Case {
        float maximum;
        std::vector<const char*> labels;
    };
    const Case cases[] = {
        {0.01f, {"0.00", "0.01"}},
        {0.04f, {"0.00", "0.01", "0.02", "0.03", "0.04"}}, // a sixth of it gave 0.01, 0.01, 0.02, 0.03, 0.03
        {0.05f, {"0.00", "0.01", "0.02", "0.03", "0.04", "0.05"}},
        {0.07f, {"0.00", "0.02", "0.04", "0.06"}},
        {0.13f, {"0.00", "0.02", "0.04", "0.06", "0.08", "0.10", "0.12"}},
        {0.36f, {"0.00", "0.10", "0.20", "0.30"}},
        {1.0f, {"0.00", "0.20", "0.40", "0.60", "0.80", "1.00"}},
        {2.4f, {"0.00", "0.50", "1.00", "1.50", "2.00"}},
        {45.0f, {"0.00", "10.00", "20.00", "30.00", "40.00"}},
        {0.004f, {"0.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "maximum " << c.maximum);
        const std::vector<float> ticks = RoundTicksUpTo(c.maximum, 2, 6);
        ASSERT_EQ(ticks.size(), c.labels.size());
        for (std::size_t i = 0; i < ticks.size(); ++i) {
            const QString label = FormatNumber(ticks[i], QStringLiteral("0.00"));
            EXPECT_EQ(label.toStdString(), c.labels[i]);
            // The label names its tick exactly, and the ticks lie within the axis.
            EXPECT_NEAR(label.toDouble(), ticks[i], 1e-6);
            EXPECT_LE(ticks[i], c.maximum * (1 + 1e-6f));
        }
    }

    // Over a sweep of maxima and precisions: labels pairwise different, equal
    // steps, at most the intervals asked for, and at least two labels once the
    // maximum reaches two steps of the last decimal.
    for (const int decimals : {0, 1, 2, 3}) {
        const double unit = std::pow(10.0, -decimals);
        for (double m = 0.5 * unit; m < 2000 * unit; m *= 1.07) {
            const std::vector<float> ticks = RoundTicksUpTo(static_cast<float>(m), decimals, 6);
            SCOPED_TRACE(testing::Message() << "maximum " << m << " decimals " << decimals);
            ASSERT_FALSE(ticks.empty());
            EXPECT_LE(ticks.size(), 7u);
            if (m >= 2 * unit) {
                EXPECT_GE(ticks.size(), 2u);
            }
            const QString pattern = decimals == 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(decimals, '0');
            for (std::size_t i = 1; i < ticks.size(); ++i) {
                EXPECT_NE(FormatNumber(ticks[i], pattern), FormatNumber(ticks[i - 1], pattern));
                EXPECT_NEAR(ticks[i] - ticks[i - 1], ticks[1] - ticks[0], 1e-4 * ticks[1]);
            }
        }
    }
    EXPECT_TRUE(RoundTicksUpTo(0.0f, 2, 6).empty());
    EXPECT_TRUE(RoundTicksUpTo(-1.0f, 2, 6).empty());
    EXPECT_TRUE(RoundTicksUpTo(std::numeric_limits<float>::infinity(), 2, 6).empty());
}

// Ticks at round values between the ends of an axis: the finest step of 1,
// 2 or 5 times a power of ten that leaves at most the intervals asked for
// (found here by trying every such step from the smallest up), every
// multiple of it within the axis, and labels with the decimals that write
// each of them as it is (0.25, not 0.3) or the least asked for.
TEST(AxisTicks, RoundTicksWithinAnAxisAreTheFinestRoundStepsWrittenAsTheyAre)
{
    const struct {
        double lower, upper;
        int least;
        std::vector<double> values;
        int decimals;
    } cases[] = {
        {0, 37.2, 1, {0, 10, 20, 30}, 1},
        {0, 23, 1, {0, 5, 10, 15, 20}, 1},
        {10.5, 40.5, 1, {15, 20, 25, 30, 35, 40}, 1},
        {0, 0.0523, 3, {0, 0.01, 0.02, 0.03, 0.04, 0.05}, 3},
        {0, 0.0008, 3, {0, 0.0002, 0.0004, 0.0006, 0.0008}, 4},
        {0, 2.5, 1, {0, 0.5, 1, 1.5, 2, 2.5}, 1},
        {0, 1, 2, {0, 0.2, 0.4, 0.6, 0.8, 1}, 2},
        {-3, 9, 0, {-2, 0, 2, 4, 6, 8}, 0},
        {4096, 8102, 0, {5000, 6000, 7000, 8000}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lower << " to " << c.upper);
        const RoundTicks ticks = RoundTicksWithin(c.lower, c.upper, 5, c.least);
        EXPECT_EQ(ticks.values, c.values);
        EXPECT_EQ(ticks.decimals, c.decimals);
    }
    for (const auto& [lower, upper] : {std::pair{1.0, 1.0}, std::pair{2.0, 1.0}, std::pair{0.0, std::nan("")}})
        EXPECT_TRUE(RoundTicksWithin(lower, upper, 5, 1).values.empty()) << lower << " to " << upper;

    // Axes of every size and place.
    const auto multiples = [](double lower, double upper, double step) {
        const double slack = 1e-6 * std::max(std::fabs(lower), std::fabs(upper));
        return std::pair{std::ceil((lower - slack) / step), std::floor((upper + slack) / step)};
    };
    for (double upper = 0.0007; upper < 3e6; upper *= 1.37)
        for (const double share : {0.0, 0.3, 0.9})
            for (const int most : {3, 5}) {
                const double lower = share * upper;
                SCOPED_TRACE(testing::Message() << lower << " to " << upper << ", at most " << most);
                double finest = 0;
                for (int k = -8; k <= 8 && finest == 0; ++k)
                    for (const int m : {1, 2, 5}) {
                        const double step = m * std::pow(10.0, k);
                        const auto [first, last] = multiples(lower, upper, step);
                        if (last - first <= most) {
                            finest = step;
                            break;
                        }
                    }
                const RoundTicks ticks = RoundTicksWithin(lower, upper, most, 0);
                ASSERT_NEAR(ticks.step, finest, 1e-9 * finest);
                const auto [first, last] = multiples(lower, upper, finest);
                ASSERT_EQ(ticks.values.size(), static_cast<std::size_t>(last - first + 1));
                QString previous;
                for (const double v : ticks.values) {
                    const QString label = QString::number(v, 'f', ticks.decimals);
                    EXPECT_EQ(label.toDouble(), v) << label.toStdString() << " is not its tick's value";
                    EXPECT_NE(label, previous);
                    previous = label;
                }
            }

    // Lengths of a file in metres counted in thousandths, as the same file
    // in millimetres counts millimetres.
    const RoundTicks metres = RoundTicksIn(DataUnit{-3}, 0.0105, 0.0405, 5, 1);
    const RoundTicks millimetres = RoundTicksWithin(10.5, 40.5, 5, 1);
    ASSERT_EQ(metres.values.size(), millimetres.values.size());
    for (std::size_t i = 0; i < metres.values.size(); ++i)
        EXPECT_NEAR(metres.values[i] * 1000, millimetres.values[i], 1e-9);
    EXPECT_EQ(metres.decimals, millimetres.decimals + 3);
}
