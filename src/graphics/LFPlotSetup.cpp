#include "graphics/LFPlotSetup.h"

#include "common/GridHelpers.h"
#include "common/SpreadGridModel.h"
#include "core/MessageService.h"
#include "datafiles/LengthClasses.h"
#include "datafiles/SharedData.h"
#include "graphics/AxisTicks.h"
#include "graphics/GraphGeometry.h"
#include "numerics/DataUnit.h"
#include "numerics/NormalDistribution.h"
#include "numerics/ScalarHelpers.h"

#include <algorithm>
#include <cmath>

namespace {
GraphLabel ArialLabel(float angle, const QString& text = QString())
{
    GraphLabel label;
    MakeFont(label, QStringLiteral("Arial"), 8.0f, angle, 0, 0);
    SetLabelText(label, text);
    return label;
}
} // namespace

Array1<float> ComputeHistogramExtents(const SampleLF& sample)
{
    Array1<float> e(0, 3);
    e(0) = 0.0f;
    e(1) = sample.ClassInterval * static_cast<float>(sample.NumClasses);
    e(2) = 0.0f;
    e(3) = static_cast<float>(1.2 * static_cast<double>(sample.MaxFrequency));
    return e;
}

float ComputeLengthTickStep(const SampleLF& sample)
{
    const std::int32_t n = sample.NumClasses;
    int classes = 10;
    if (n < 10)
        classes = 1;
    else if (n <= 20)
        classes = 2;
    else if (n <= 45)
        classes = 5;
    // The axis runs from 0 to the sample's upper limit: a few dozen ticks
    // over it, however far from 0 the sample lies and however many classes
    // it holds. The step counts classes, a whole number of them, for the
    // ticks stand on midlengths: every label then ends as the first does
    // (10.5, 20.5), where 2.5 classes would put every other tick on a class
    // limit (3.0, 5.5, 8.0).
    if (sample.ClassInterval > 0.0f) {
        const double span = static_cast<double>(sample.UpperLimit) / sample.ClassInterval;
        classes = WholeStepOfAtMostTicks(classes, span);
    }
    return static_cast<float>(classes) * sample.ClassInterval;
}

FrequencyScale ComputeFrequencyScale(float top)
{
    FrequencyScale scale;
    // An infinite top (frequencies beyond the 32-bit range) would never reach
    // its order of magnitude: it is scaled as 0.
    if (!std::isfinite(top))
        top = 0.0f;
    scale.powerOfTen = ComputeOrderOfMagnitude(static_cast<double>(top));
    const double power = std::pow(10.0, scale.powerOfTen);
    scale.leading = static_cast<std::int32_t>(std::floor(static_cast<double>(top) / power + 0.5));
    if (scale.leading < 2)
        scale.step = static_cast<float>(0.5 * power);
    else if (scale.leading <= 5)
        scale.step = static_cast<float>(power);
    else
        scale.step = static_cast<float>(2.0 * power);
    scale.title = scale.powerOfTen >= 1 ? QStringLiteral("Frequency (10^%1)").arg(scale.powerOfTen)
                                        : QStringLiteral("Frequency ");
    return scale;
}

bool CheckSampleForPlot(const SampleLF& sample)
{
    if (sample.NumClasses > 0 && sample.Frequencies.size() > 0 && sample.MaxFrequency > 0.0f)
        return true;
    ShowMessage(QStringLiteral("The sample has no positive frequency and cannot be plotted. Please choose another "
                               "sample."),
                MsgButtons::OK, MsgIcon::Information, QStringLiteral("Insufficient Data"));
    return false;
}

bool SetupFrequencyGraph(GraphFrame& frame, const SampleLF& sample)
{
    if (!CheckSampleForPlot(sample))
        return false;
    const Array1<float> e = ComputeHistogramExtents(sample);
    InitStandardFrame(frame, 0.0f, sample.UpperLimit, 0.0f, static_cast<float>(static_cast<double>(e(3)) * 1.1));
    DrawFrequencyAxes(frame, sample);
    return true;
}

namespace {
// A midlength of the sample's classes as the file writes it: the file's
// first (12.0125, not the 12.012499 that a sum of 32-bit limits and widths
// makes of the sample's own), or for a sample made without a file its first
// class's.
double MidlengthAsWritten(const SampleLF& sample)
{
    if (std::isfinite(sample.SmallestML))
        return LengthAsWritten(sample.SmallestML);
    return LengthAsWritten(static_cast<double>(sample.LowerLimit) + sample.ClassInterval / 2.0);
}

// The decimals of the length axis's labels, which name midlengths: those
// of the file's midlengths (MidlengthDecimals), at least one.
int LengthTickDecimals(const SampleLF& sample)
{
    return MidlengthDecimals(sample.ClassInterval, MidlengthAsWritten(sample), UnitNamed(sample.Unit), 1);
}

// FirstLengthTick, the decimal it stands for.
double FirstTickLength(const SampleLF& sample, float step)
{
    // The width and a midlength as the file writes them (0.02 and 87.09, not
    // the 0.0199999996 and 87.0899963 of 32-bit numbers): the midlengths run
    // on from them without the error of a 32-bit number of the midlength's
    // size (a ten-thousandth of a class of 0.02 cm at 87 cm), which would
    // put the ticks off the midlengths.
    const double width = LengthAsWritten(sample.ClassInterval);
    const double midlength = MidlengthAsWritten(sample);
    const double classes = std::nearbyint(step / sample.ClassInterval);
    if (!(width > 0) || !std::isfinite(midlength) || !std::isfinite(classes))
        return static_cast<double>(sample.ClassInterval) / 2 + step;
    // The midlengths run on by whole classes; the lowest of them at 0 or
    // above is within a class of 0.
    double lowest = midlength - std::floor(midlength / width) * width;
    if (lowest > width * (1 - 1e-6))
        lowest -= width;
    return RoundToDecimals(lowest + classes * width, LengthTickDecimals(sample));
}
} // namespace

float FirstLengthTick(const SampleLF& sample, float step)
{
    return static_cast<float>(FirstTickLength(sample, step));
}

void DrawFrequencyAxes(GraphFrame& frame, const SampleLF& sample)
{
    const GraphLabel tickLabel = ArialLabel(0.0f);

    const float lengthStep = ComputeLengthTickStep(sample);
    const double firstLength = FirstTickLength(sample, lengthStep);
    const GraphLabel lengthTitle = ArialLabel(0.0f, QStringLiteral("Length (") + sample.Unit + QLatin1Char(')'));

    const FrequencyScale scale = ComputeFrequencyScale(ComputeHistogramExtents(sample)(3));
    const GraphLabel frequencyTitle = ArialLabel(90.0f, scale.title);

    // One decimal, or as many as tell the lengths of the ticks apart (0.0025,
    // 0.0045 for classes of 0.001 m, which one decimal shows all as 0.0):
    // those of a midlength and of the step as the file names them. Every
    // tick stands on the midlength its label names, whole steps from the
    // first, each rounded to those decimals: no tick drifts off its
    // midlength by the error of a step held in single precision.
    const int decimals = LengthTickDecimals(sample);
    const double step = RoundToDecimals(lengthStep, decimals);
    const std::int32_t count = CountTicks(static_cast<float>(firstLength), frame.DataXMax, lengthStep);
    Array1<double> ticks(0, count - 1);
    for (std::int32_t i = 0; i < count; ++i)
        ticks(i) = RoundToDecimals(firstLength + i * step, decimals);
    SetAxisScale(frame, kHorizontalAxis, tickLabel, lengthTitle, 1, 1, ticks, false, kAutoValue, kAutoValue,
                 QStringLiteral("#0.") + QString(decimals, QLatin1Char('0')), 0);
    frame.XAxis.TickStep = lengthStep;
    SetAxisScale(frame, kVerticalAxis, tickLabel, frequencyTitle, 1, 1, std::nullopt, true, kAutoValue, scale.step,
                 QStringLiteral("0.0"), scale.powerOfTen);
}

ClassLayout ActiveClassLayout()
{
    ClassLayout layout;
    layout.SmallestML = ActiveDataHeader.SmallestML;
    layout.ClassInterval = ActiveDataHeader.ClassInterval;
    layout.NumClasses = ActiveDataHeader.NumClasses;
    return layout;
}

std::vector<double> ReadComponentsFromGrid(const SpreadGridModel& grid, int curveType, int row,
                                           const ClassLayout& layout)
{
    if (curveType != kNormalCurve && curveType != kTruncatedNormalCurve)
        return {};
    double cells[3];
    for (int c = 0; c < 3; ++c) {
        bool ok = false;
        if (grid.IsCellEmpty(c + 2, row))
            return {};
        cells[c] = GetCellDouble(grid, c + 2, row, 0.0, &ok);
        if (!ok)
            return {};
    }
    if (curveType == kNormalCurve)
        return {cells[0], cells[1], cells[2]};
    const double lower = layout.SmallestML - layout.ClassInterval / 2.0;
    const double upper = layout.NumClasses * layout.ClassInterval + lower;
    return {cells[0], cells[1], lower, upper, cells[2]};
}

int CountComponentRows(const SpreadGridModel& grid)
{
    const int rows = grid.DataRowCnt();
    if (rows == 0)
        return 0;
    return std::min({rows, CountFilledCells(grid, 2), CountFilledCells(grid, 3), CountFilledCells(grid, 4)});
}

bool FitHistogramToComponents(const SpreadGridModel& grid, GraphFrame& frame, const SampleLF& sample, int curveType,
                              const ClassLayout& layout)
{
    const int n = CountComponentRows(grid);
    if (n == 0)
        return false;
    float top = frame.DataYMax;
    for (int row = 1; row <= n; ++row) {
        const std::vector<double> parameters = ReadComponentsFromGrid(grid, curveType, row, layout);
        if (parameters.empty())
            continue;
        const float peak = ComputeComponentDensity(parameters, curveType) * sample.ClassInterval;
        top = std::max(top, peak);
    }
    if (!(top > frame.DataYMax))
        return false;
    frame.DataYMax = top;
    UpdateFrameGeometry(frame);
    DrawFrequencyAxes(frame, sample);
    return true;
}

namespace {
// The top of the ln(Dn) axis: a tenth of the largest value's size above it,
// which is 1.1 times it for a value at or above 0 and stays above a value
// below 0 (1.1 times -1 would be -1.1, under the point).
double LnDnAxisTop(float largest)
{
    return static_cast<double>(largest) + 0.1 * std::abs(static_cast<double>(largest));
}
} // namespace

void SetupLnDnGraph(GraphFrame& frame, const Array1<float>& xs, const Array1<float>& ys)
{
    float lo = 0.0f, hi = 0.0f;
    if (!ys.empty()) {
        lo = *std::min_element(ys.begin(), ys.end());
        hi = static_cast<float>(LnDnAxisTop(*std::max_element(ys.begin(), ys.end())));
    }
    if (lo == 0.0f && hi == 0.0f) {
        lo = -0.5f;
        hi = 0.5f;
    }
    const float maxX = xs.empty() ? 0.0f : *std::max_element(xs.begin(), xs.end());
    // The standard frame, with a wider left margin: the signed two-decimal
    // labels ("-1.39") and the rotated title need it side by side.
    InitGraphFrame(frame, kColorWhite, 0.0f, 100.0f, 0.0f, 100.0f, 20.0f, 5.0f, 16.0f, 2.0f, 0.0f, maxX, lo, hi, 0.0f,
                   0.0f, true);
    DrawLnDnAxes(frame, xs, ys);
}

void DrawLnDnAxes(GraphFrame& frame, const Array1<float>& /*xs*/, const Array1<float>& ys)
{
    const GraphLabel tickLabel = ArialLabel(0.0f);
    SetAxisScale(frame, kHorizontalAxis, tickLabel, GraphLabel{}, 0, 1, std::nullopt, false, kAutoValue, kAutoValue,
                 QStringLiteral("0.0"), 0);

    const float minY = ys.empty() ? 0.0f : *std::min_element(ys.begin(), ys.end());
    const float maxY = ys.empty() ? 0.0f : *std::max_element(ys.begin(), ys.end());
    double a = minY, b = LnDnAxisTop(maxY);
    if (minY == maxY) {
        a = static_cast<double>(minY) - 0.5;
        b = static_cast<double>(maxY) + 0.5;
    }
    // Ticks at round values from the smallest to the top, with two decimals
    // or as many as the step needs: the ends themselves (-1.3862944, 2.1535)
    // have no labels that are their values.
    const RoundTicks round = RoundTicksWithin(a, b, kMostTickIntervals, 2);
    Array1<double> ticks(0, static_cast<std::int32_t>(round.values.size()) - 1);
    for (std::size_t i = 0; i < round.values.size(); ++i)
        ticks(static_cast<std::int32_t>(i)) = round.values[i];
    SetAxisScale(frame, kVerticalAxis, tickLabel, ArialLabel(90.0f, QStringLiteral("ln(Dn)")), 1, 1, ticks, false,
                 kAutoValue, kAutoValue, QStringLiteral("0.") + QString(round.decimals, QLatin1Char('0')), 0);
}

QString SampleListItem(int sampleNumber, std::int32_t year, std::int32_t month, std::int32_t day)
{
    return QStringLiteral("# ") + QString::number(sampleNumber) + QStringLiteral(" (") + FormatDate(year, month, day) +
           QLatin1Char(')');
}
