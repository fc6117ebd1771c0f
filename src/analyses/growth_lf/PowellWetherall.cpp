/*
 * Carries out a Powell-Wetherall analysis: pooled length frequencies become points of mean length
 * above a cutoff, less that cutoff, against the cutoff length, and a weighted line through them
 * yields Loo and Z/K. ComputePWPoints comes first, since the fit, both sets of scales, the hit
 * test and the line segment all read its PWPoints. Classes are numbered from 1 to P, the last
 * class holding fish, and P = 0 means that there are no points. Plot coordinates come from the
 * PWScales, so points, hit test and segment must be given the same one.
 */
#include "analyses/growth_lf/PowellWetherall.h"

#include "common/NumericInput.h"
#include "common/SignificantDigits.h"
#include "datafiles/LengthClasses.h"
#include "numerics/DataUnit.h"

#include <cmath>

namespace {
// Takes the outcome by value and returns it, so whatever was filled in before the stop is kept.
PWOutcome Stop(PWOutcome outcome, PWOutcome::Status status, const QString& title, const QString& text)
{
    outcome.status = status;
    outcome.stop = MessageRecord{MsgIcon::Exclamation, title, text, MsgButtons::OK};
    return outcome;
}

bool IsWhole(float v)
{
    return std::floor(v) == v;
}
} // namespace

std::vector<QString> SampleDateTexts(const LFFileCopy& data)
{
    std::vector<QString> texts;
    // Sample s ends up at index s - 1, which the invalid-month message relies on. A date part with
    // no entry reads 0.
    for (int s = 1; s <= data.frequencies.rows(); ++s)
        texts.push_back(QStringLiteral("%1/%2/%3")
                            .arg(data.day.contains(s) ? data.day(s) : 0)
                            .arg(data.month.contains(s) ? data.month(s) : 0)
                            .arg(data.year.contains(s) ? data.year(s) : 0));
    return texts;
}

PWOutcome ComputePWPoints(const LFFileCopy& data, const PWInput& input)
{
    PWOutcome outcome;
    const int samples = data.frequencies.rows();
    std::vector<bool> chosen = input.chosen;
    // Brings the ticks to one per sample: missing ones count as not chosen and surplus ones are
    // dropped.
    chosen.resize(static_cast<std::size_t>(samples), false);
    if (!AnySampleChosen(chosen))
        return Stop(std::move(outcome), PWOutcome::Status::NothingChosen, QStringLiteral("Invalid Action"),
                    QStringLiteral("No data was selected. Please select the samples to include in the analysis to "
                                   "continue."));
    // Months matter only for the weighting, so a bad month does not stop an unweighted analysis.
    if (input.temporalWeighting) {
        const int bad = FirstSampleWithInvalidMonth(data.month, samples);
        if (bad > 0)
            return Stop(std::move(outcome), PWOutcome::Status::InvalidMonth, QStringLiteral("Invalid Data"),
                        QStringLiteral("Sample %1 is dated %2: its month is not 1 to 12, so temporal weighting "
                                       "cannot place it in the year. Please correct its date or untick temporal "
                                       "weighting.")
                            .arg(bad)
                            .arg(SampleDateTexts(data)[static_cast<std::size_t>(bad - 1)]));
    }
    CatchSampleOptions options;
    options.singlePrecisionTotals = true;
    const Array2<double> f =
        PrepareCatchSamples(data.frequencies, input.rule, input.temporalWeighting, data.month, data.day, options);
    const Array1<float> pooled = PoolChosenSamples(f, chosen);

    PWPoints& pts = outcome.points;
    const int classes = data.frequencies.cols();
    const double sml = data.header.SmallestML, ci = data.header.ClassInterval;
    pts.smallestML = sml;
    pts.classInterval = ci;
    pts.unit = UnitNamed(data.header.Unit);
    // At least one element even when the file has no classes.
    pts.N.resize(1, std::max(classes, 1), 0.0f);
    pts.Lcut.resize(1, std::max(classes, 1), 0.0f);
    pts.C.resize(1, std::max(classes, 1), 0.0f);
    pts.Y.resize(1, std::max(classes, 1), 0.0f);
    for (int i = 1; i <= classes; ++i)
        pts.N(i) = pooled(i);
    // Empty classes at the top are cut off, so that C(P) = N(P) is above 0 and can be divided by.
    // Frequencies 4, 7, 0, 2, 0 give P = 4; the inner 0 stays.
    int P = classes;
    while (P >= 1 && pts.N(P) == 0.0f)
        --P;
    pts.P = P;
    if (P == 0)
        return Stop(std::move(outcome), PWOutcome::Status::NoPoints, QStringLiteral("Invalid Action"),
                    QStringLiteral("The selected samples hold no fish, so there are no points to plot. Please "
                                   "select samples with frequencies."));
    std::vector<float> product(static_cast<std::size_t>(P) + 1, 0.0f);
    for (int i = 1; i <= P; ++i) {
        // The cutoff is the lower limit of the class: a smallest midlength of 10 with classes of 2
        // gives 9, 11, 13.
        pts.Lcut(i) = static_cast<float>(sml - ci / 2 + (i - 1) * ci);
        const float M = static_cast<float>(sml + (i - 1) * ci);
        product[static_cast<std::size_t>(i)] = M * pts.N(i);
    }
    pts.C(P) = pts.N(P);
    // Summed from the top down, so C(i) counts the fish in class i and above: N = 5, 3, 2 gives C
    // = 10, 5, 2.
    for (int i = P - 1; i >= 1; --i)
        pts.C(i) = pts.N(i) + pts.C(i + 1);
    // Example with midlengths 10, 12, 14, N = 5, 3, 2 and a first cutoff of 9: the sum is 50 + 36
    // + 28 = 114, the mean length 114 / 10 = 11.4, and Y(1) = 2.4.
    for (int i = 1; i <= P; ++i) {
        float sum = product[static_cast<std::size_t>(i)];
        for (int k = i + 1; k <= P; ++k)
            sum += product[static_cast<std::size_t>(k)];
        // Inner classes whose fish above are all 0 cannot occur: C(i) >= N(P) > 0.
        pts.Y(i) = sum / pts.C(i) - pts.Lcut(i);
    }
    return outcome;
}

// Fits classes `first` to P, so `first` must lie in 1 to P. With `first` equal to P the spread of
// X is 0, the slope 0 / 0 is NaN, and the fit ends as Undefined.
PWFit FitPowellWetherall(const PWPoints& pts, int first)
{
    PWFit fit;
    fit.first = first;
    fit.last = pts.P;
    // The weighted means first, then the sums of squares and products of
    // the deviations from them, in double: the sums of w·x² less (Σw·x)²/Σw,
    // in single precision, lose the spread of lengths far from 0 in narrow
    // classes (millimetres of large fish) and turn the slope by percents.
    double W = 0, Sx = 0, Sy = 0;
    for (int i = first; i <= pts.P; ++i) {
        // The weight is the number of fish at or above the cutoff, so the sparse points at the
        // largest lengths pull least on the line.
        const double w = pts.C(i);
        W += w;
        Sx += w * pts.Lcut(i);
        Sy += w * pts.Y(i);
    }
    const double meanX = Sx / W, meanY = Sy / W;
    double SSx = 0, SSy = 0, SPxy = 0;
    for (int i = first; i <= pts.P; ++i) {
        const double w = pts.C(i), dx = pts.Lcut(i) - meanX, dy = pts.Y(i) - meanY;
        SSx += w * dx * dx;
        SSy += w * dy * dy;
        SPxy += w * dx * dy;
    }
    fit.b = static_cast<float>(SPxy / SSx);
    // Uses the slope as rounded to single precision, so that the stored a and b together still
    // pass through the weighted mean.
    fit.a = static_cast<float>(meanY - static_cast<double>(fit.b) * meanX);
    fit.functionText = QStringLiteral("Y =") + FormatSignificant(fit.a, 2) + QStringLiteral(" + (") +
                       FormatSignificant(fit.b, 3) + QStringLiteral(" )* X");
    const bool rDefined = SSx > 0 && SSy > 0 && std::isfinite(fit.b);
    if (!rDefined || fit.b == 0.0f) {
        // Equal Y or a flat line: neither r nor Loo exists.
        fit.status = PWFit::Status::Undefined;
        fit.r = 0;
        fit.rText = kUndefinedText;
        fit.looText = kUndefinedText;
        fit.zkText = QStringLiteral("Z/K is undefined");
        return fit;
    }
    fit.r = static_cast<float>(SPxy / std::sqrt(SSx * SSy));
    fit.rText = FormatSignificant(fit.r, 3);
    // r has the sign of the slope. A rising line does not come down to Y = 0 beyond the data, so
    // Loo and Z/K are not computed, while r and the function text remain.
    if (fit.r > 0) {
        fit.status = PWFit::Status::PositiveSlope;
        return fit;
    }
    // Loo is where the line meets Y = 0, and Z/K follows from the slope b = -1 / (1 + Z/K). With a
    // = 10 and b = -0.25, Loo is 40 and Z/K is 0.75 / 0.25 = 3.
    fit.Loo = fit.a / -fit.b;
    fit.ZK = (1 + fit.b) / -fit.b;
    fit.looText = FormatDecimals(fit.Loo, LengthScaleOf(pts.classInterval, pts.Lcut(pts.P), pts.unit).decimals(2));
    fit.zkText = FormatNumber(fit.ZK, QStringLiteral("0.000"));
    return fit;
}

RoundTicks PWScales::xTicks() const
{
    return RoundTicksIn(xUnit, xMin, xMax, kMostTickIntervals, 1);
}

RoundTicks PWScales::yTicks() const
{
    return RoundTicksIn(yUnit, yMin, yMax, kMostTickIntervals, 1);
}

PWScales ComputePWScales(const PWPoints& pts)
{
    PWScales s;
    if (pts.P < 1)
        return s;
    // Each rule in the unit of the file's LengthScale for its data: a whole
    // unit for the classes the editors make, exactly as ever.
    s.xUnit = LengthScaleOf(pts.classInterval, pts.Lcut(pts.P), pts.unit).unit;
    const auto inX = [&](double v) { return static_cast<float>(s.xUnit.toUnits(v)); };
    float xMin = s.xUnit.power == 0 ? pts.Lcut(1) : inX(pts.Lcut(1));
    float xMax = s.xUnit.power == 0 ? pts.Lcut(pts.P) : inX(pts.Lcut(pts.P));
    // An odd range gains one unit, so that half of it is whole: 9 to 24 spans 15 and becomes 9 to
    // 25.
    if (!IsWhole((xMax - xMin) / 2.0f))
        xMax += 1.0f;
    s.xMin = s.xUnit.power == 0 ? xMin : pts.Lcut(1);
    // Back to the file's own unit, because the scale is applied to lengths as the file counts
    // them.
    s.xMax = s.xUnit.power == 0 ? xMax : static_cast<float>(s.xUnit.fromUnits(xMax));
    // A single class leaves no range to divide by.
    s.xScale = s.xMax == s.xMin ? 65.0f : 65.0f / (s.xMax - s.xMin);
    float smallest = pts.Y(1), largest = pts.Y(1);
    for (int i = 2; i <= pts.P; ++i) {
        smallest = std::min(smallest, pts.Y(i));
        largest = std::max(largest, pts.Y(i));
    }
    s.yUnit = LengthScaleOf(pts.classInterval, largest, pts.unit).unit;
    if (s.yUnit.power != 0) {
        smallest = static_cast<float>(s.yUnit.toUnits(smallest));
        largest = static_cast<float>(s.yUnit.toUnits(largest));
    }
    const float t = std::floor(smallest);
    // One whole unit of room below the smallest value, but not below 0, and the next whole unit
    // above the largest. Values from 3.4 to 12.6 give 2 to 13, and the odd span of 11 moves the
    // top to 14.
    float yMin = t - 1 > 0 ? t - 1 : 0.0f;
    float yMax = std::floor(largest) + 1;
    if (!IsWhole((yMax - yMin) / 2.0f))
        yMax += 1.0f;
    s.yMin = s.yUnit.power == 0 ? yMin : static_cast<float>(s.yUnit.fromUnits(yMin));
    s.yMax = s.yUnit.power == 0 ? yMax : static_cast<float>(s.yUnit.fromUnits(yMax));
    s.yScale = s.yMax == s.yMin ? 70.0f : 70.0f / (s.yMax - s.yMin);
    return s;
}

PWScales ComputePseudoCatchScales(const PWPoints& pts, const PWScales& pw)
{
    PWScales s;
    if (pts.P < 1)
        return s;
    const float half = static_cast<float>(pts.classInterval / 2);
    // Pseudo-catch points sit at midlengths, so both ends move by half a class. The range keeps
    // its width and the other plot's xScale still fits.
    s.xMin = pts.Lcut(1) + half;
    s.xMax = pw.xMax + half;
    s.xScale = pw.xScale;
    s.xUnit = pw.xUnit;
    float ymin = pts.N(1), ymax = pts.N(1);
    for (int i = 2; i <= pts.P; ++i) {
        ymin = std::min(ymin, pts.N(i));
        ymax = std::max(ymax, pts.N(i));
    }
    int p = 0;
    // Brings the axis down to at most two digits: a largest catch of 12500 becomes 12.5 with p =
    // 3, so yMax starts at 13. The smallest is divided by the same power below.
    while (ymax > 99) {
        ymax /= 10;
        ++p;
    }
    s.powerOfTen = p;
    s.yMax = std::floor(ymax) + 1;
    const float t = std::floor(ymin / static_cast<float>(std::pow(10.0, p)));
    s.yMin = t - 1 > 0 ? t - 1 : 0.0f;
    if (!IsWhole((s.yMax - s.yMin) / 2.0f))
        s.yMax += 1.0f;
    s.yScale = s.yMax == s.yMin ? 70.0f : 70.0f / (s.yMax - s.yMin);
    return s;
}

float PWPointX(const PWPoints& pts, const PWScales& s, int i)
{
    return s.X(pts.Lcut(i));
}

float PWPointY(const PWPoints& pts, const PWScales& s, int i)
{
    return s.Y(pts.Y(i));
}

float PseudoPointX(const PWPoints& pts, const PWScales& s, int i)
{
    return s.X(pts.Lcut(i) + pts.classInterval / 2);
}

float PseudoPointY(const PWPoints& pts, const PWScales& s, int i)
{
    // Divided by the same power of ten as the axis limits, or the point would fall outside the
    // frame.
    return s.Y(pts.N(i) / std::pow(10.0, s.powerOfTen));
}

int FindPWPointNear(const PWPoints& pts, const PWScales& s, float x, float y, bool pseudoCatch)
{
    for (int i = 1; i <= pts.P; ++i) {
        const float px = pseudoCatch ? PseudoPointX(pts, s, i) : PWPointX(pts, s, i);
        const float py = pseudoCatch ? PseudoPointY(pts, s, i) : PWPointY(pts, s, i);
        // A hit lies strictly within 1 plot unit both ways. Where points overlap, the lowest class
        // wins; 0 can mean no hit because classes start at 1.
        if (px - 1 < x && x < px + 1 && py - 1 < y && y < py + 1)
            return i;
    }
    return 0;
}

PWSegment ComputePWSegment(const PWPoints& pts, const PWScales& s, const PWFit& fit)
{
    PWSegment seg;
    const float L1 = pts.Lcut(fit.first);
    seg.x1 = s.X(L1);
    seg.y1 = s.Y(fit.a + fit.b * L1);
    // The length at which the line comes down to the bottom of the Y axis. This divides by the
    // slope, so the fit must have one that is not 0, and a falling line is what puts the end to
    // the right.
    const double Lend = (s.yMin - fit.a) / fit.b;
    seg.x2 = s.X(Lend);
    seg.y2 = 85.0f;
    if (seg.x2 > 95.0f) {
        // Cut at the frame's right edge, on the line.
        const double L95 = s.xMin + 75.0 / s.xScale;
        seg.x2 = 95.0f;
        seg.y2 = s.Y(fit.a + fit.b * L95);
    }
    return seg;
}
