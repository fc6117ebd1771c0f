/*
 * Prepares what the growth curve plot draws, as plain numbers: a private copy of the file, the
 * scales, the histogram bars and the curve segments. MakeVBGFPlotGeometry fixes the scales first,
 * since VBGFBars and VBGFCurveSegments place everything through them. A curve goes through
 * ComputePoints, which tabulates lengths at mid-month by month and age, then AlignYearClasses,
 * which shifts months so that a row follows one year class, and then VBGFCurveSegments.
 * CheckVBGFPlotData and CheckVBGFCurveInputs belong before these steps, which do not test their
 * input again. Samples and classes count from 1.
 */
#include "analyses/growth_lf/VBGFPlotEngine.h"

#include "analyses/growth_lf/ElefanRestructure.h"
#include "common/NumericInput.h"
#include "common/SignificantDigits.h"
#include "core/MessageService.h"
#include "datafiles/LengthClasses.h"
#include "numerics/DataUnit.h"

#include <algorithm>
#include <cmath>

namespace {
// Days before each month and days in each month of a year of 365 days; leap days are not counted
// anywhere in the plot.
constexpr int kMonthStart[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
} // namespace

VBGFPlotData MakeVBGFPlotData(const LFQHeader& header, const Array1<std::int16_t>& day,
                              const Array1<std::int16_t>& month, const Array1<std::int16_t>& year,
                              const Array2<double>& frequencies)
{
    VBGFPlotData d;
    d.header = header;
    d.numSamples = header.NumSamples;
    d.numClasses = header.NumClasses;
    d.smallestML = static_cast<float>(header.SmallestML);
    d.classInterval = static_cast<float>(header.ClassInterval);
    d.largestML = d.smallestML + static_cast<float>(d.numClasses - 1) * d.classInterval;
    const int n = d.numSamples;
    d.day.resize(0, n);
    d.month.resize(0, n);
    d.year.resize(0, n);
    d.frequencies.resize(0, n, 0, d.numClasses, 0.0);
    for (int s = 1; s <= n; ++s) {
        d.day(s) = day(s);
        d.month(s) = month(s);
        d.year(s) = year(s);
        for (int c = 1; c <= d.numClasses; ++c)
            d.frequencies(s, c) = frequencies(s, c);
    }
    return d;
}

VBGFPlotData CopyVBGFPlotDataFromSharedModel()
{
    return MakeVBGFPlotData(ActiveDataHeader, SampleDay, SampleMonth, SampleYear, LFFrequencies);
}

// A month outside 1 .. 12 counts as 0 days, the same as January, so an invalid month places a
// sample wrongly instead of failing; CheckVBGFPlotData is there to stop it earlier.
int VBGFMonthStart(int month)
{
    return month >= 1 && month <= 12 ? kMonthStart[month - 1] : 0;
}

ElefanCheck CheckVBGFPlotData(const VBGFPlotData& data)
{
    for (int s = 1; s <= data.numSamples; ++s)
        if (data.month(s) < 1 || data.month(s) > 12)
            return ElefanCheck::Fail(ElefanMonthMessage(s), QStringLiteral("Invalid Data"));
    return ElefanCheck::Pass();
}

// Looks at every sample, because nothing here requires them to be in order of date.
int VBGFPlotFirstYear(const VBGFPlotData& data)
{
    int first = data.numSamples >= 1 ? data.year(1) : 0;
    for (int s = 2; s <= data.numSamples; ++s)
        first = std::min(first, static_cast<int>(data.year(s)));
    return first;
}

// Both end years count: samples from the first and the third year give 3. A file without samples
// still gets one year, so that the scales have something to divide by.
int VBGFPlotYears(const VBGFPlotData& data)
{
    if (data.numSamples < 1)
        return 1;
    int last = data.year(1);
    for (int s = 2; s <= data.numSamples; ++s)
        last = std::max(last, static_cast<int>(data.year(s)));
    return last - VBGFPlotFirstYear(data) + 1;
}

// The first of January of the first year is day 1. Day 15 of month 3 in the second year is 365 +
// 59 + 15 = 439.
int VBGFSampleDay(const VBGFPlotData& data, int sample)
{
    return (data.year(sample) - VBGFPlotFirstYear(data)) * 365 + VBGFMonthStart(data.month(sample)) +
           data.day(sample);
}

// The next whole number above the largest midlength plus one interval, raised to an even one: 1
// and 13.5 give 14 + 1 = 15, then 16.
int VBGFMaxLen(float ci, float lml)
{
    int m = static_cast<int>(std::floor(ci + lml)) + 1;
    if (m % 2 != 0)
        ++m;
    return m;
}

int VBGFTickStep(int maxLen)
{
    return WholeUnitTickStep(maxLen);
}

// The blank lines one-digit labels up with two-digit ones.
QString VBGFLengthLabel(int length, const DataUnit& unit)
{
    const QString text = WholeUnitText(length, unit);
    return length < 10 ? QLatin1Char(' ') + text : text;
}

int VBGFScrollMaximum(int nYears)
{
    return 10 * std::max(1, nYears);
}

// Value 1 shows the left end. With two years the maximum is 20, so each step moves the surface by
// a twentieth of its width and value 20 leaves the last twentieth at the left edge.
double VBGFSurfaceLeft(double surfaceWidth, int scrollMaximum, int value)
{
    return -(surfaceWidth / scrollMaximum) * (value - 1);
}

double VBGFReportPictureWidth(int nYears, double surfaceWidthTwips)
{
    return nYears <= 1 ? surfaceWidthTwips : 14280.0;
}

VBGFPlotGeometry MakeVBGFPlotGeometry(const VBGFPlotData& data, bool displayAll)
{
    VBGFPlotGeometry g;
    g.nYears = std::max(1, VBGFPlotYears(data));
    // Divides the width of the bars in VBGFBars: without displayAll, a file of three years starts
    // with bars a third as wide in plot units.
    g.span = displayAll ? 1.0f : static_cast<float>(g.nYears);
    g.unit = LengthScaleOf(data.classInterval, static_cast<double>(data.classInterval) + data.largestML,
                           UnitNamed(data.header.Unit))
                 .unit;
    // The axis length is a whole number of the scale's unit. For a file in metres with an interval
    // of 0.001 and a largest midlength of 0.050, the values 1 and 50 give 52, where metres would
    // be rounded up to 2.
    g.maxLen = g.unit.power == 0 ? VBGFMaxLen(data.classInterval, data.largestML)
                                 : VBGFMaxLen(static_cast<float>(g.unit.toUnits(data.classInterval)),
                                              static_cast<float>(g.unit.toUnits(data.largestML)));
    g.lengthScale = 80.0f / static_cast<float>(g.maxLen);
    g.tickStep = VBGFTickStep(g.maxLen);
    // All years together take 86 units of the plot's width, so one year alone gets about 0.236
    // units a day.
    g.dayScale = 86.0f / (static_cast<float>(g.nYears) * 365.0f);
    return g;
}

// Gives each bar as two corners: from the sample's line to its tip, and from the lower to the
// upper limit of its class. Positive values point left and negative restructured ones right. Zero
// frequencies give no bar, zero restructured values a bar without width.
std::vector<VBGFBar> VBGFBars(const VBGFPlotData& data, const VBGFPlotGeometry& g, bool restructured, bool solid)
{
    std::vector<VBGFBar> bars;
    const int n = data.numSamples;
    const int nc = data.numClasses;
    Array2<float> r;
    if (restructured)
        r = RestructureVBGFPlotData(data);
    // The two tables have their indexes the other way round: restructured values by class and
    // sample, frequencies by sample and class.
    const auto value = [&](int s, int c) {
        return restructured ? r(c, s) : static_cast<float>(data.frequencies(s, c));
    };
    float top = 0;
    for (int s = 1; s <= n; ++s)
        for (int c = 1; c <= nc; ++c)
            top = std::max(top, std::fabs(value(s, c)));
    if (!(top > 0.0f) || !std::isfinite(top))
        return bars; // no fish: axes only
    // The largest value gets 8 plot units, or 5 when restructured, divided by the span. With a top
    // of 40 fish and a span of 2 that is 0.1 units a fish, a bar of 4 units.
    float scale = ((restructured ? 5.0f : 8.0f) / g.span) / top;
    // The histograms keep their shapes and stay comparable: one scale for
    // all, small enough that no bar reaches over the length axis.
    for (int s = 1; s <= n; ++s) {
        const float room = g.x(static_cast<float>(VBGFSampleDay(data, s))) - g.lengthAxisX();
        float widest = 0; // of the bars to the left of the sample line
        for (int c = 1; c <= nc; ++c)
            widest = std::max(widest, value(s, c));
        // If that bar has only 3 units of room, the scale falls to 3 / 40 = 0.075. It only ever
        // falls, so bars of samples already passed still fit.
        if (room > 0.0f && scale * widest > room)
            scale = room / widest;
    }
    const float half = data.classInterval / 2.0f;
    for (int s = 1; s <= n; ++s) {
        const float xs = g.x(static_cast<float>(VBGFSampleDay(data, s)));
        for (int c = 1; c <= nc; ++c) {
            const float v = value(s, c);
            const float mid = data.smallestML + static_cast<float>(c - 1) * data.classInterval;
            VBGFBar b{s, c, xs, g.y(mid - half), xs, g.y(mid + half), false};
            if (!restructured) {
                if (!(v > 0.0f))
                    continue;
                b.x2 = xs - scale * v;
                b.filled = solid;
            } else if (v > 0.0f) {
                b.x2 = xs - scale * v;
                b.filled = true;
            } else {
                b.x2 = xs + scale * std::fabs(v);
            }
            bars.push_back(b);
        }
    }
    return bars;
}

// Turns each sample into peaks (above 0) and troughs (below 0). Example with three classes of 10,
// 20 and 10 fish: all averages are 8, the quotients 1.25, 2.5, 1.25 with mean 1.667, the values
// -0.25, 0.5, -0.25. The peak has two places reading -1 and is halved twice to 0.125; the troughs
// are scaled to -0.0625 each, and the last is then set to 0. The order of the steps matters, as
// each reads what the one before left.
Array2<float> RestructureVBGFPlotData(const VBGFPlotData& data)
{
    const int n = data.numSamples;
    const int nc = data.numClasses;
    Array2<float> r(0, nc + 2, 0, n, 0.0f);
    std::vector<float> q(static_cast<std::size_t>(nc + 1), 0.0f);
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= nc; ++j)
            r(j, i) = static_cast<float>(data.frequencies(i, j));
        int first = nc + 1, last = 0;
        for (int j = 1; j <= nc; ++j)
            if (r(j, i) != 0.0f) {
                first = std::min(first, j);
                last = j;
            }
        if (last == 0)
            continue; // no fish: all 0
        // Five-class moving average, always divided by 5, and quotients.
        float sum = 0.0f;
        for (int j = first; j <= last; ++j) {
            float ma = 0.0f;
            for (int k = std::max(1, j - 2); k <= std::min(nc, j + 2); ++k)
                ma += r(k, i);
            ma /= 5.0f;
            // Quotients go to q and not back into r, because the averages of the next two classes
            // still need this class's frequency.
            q[static_cast<std::size_t>(j)] = ma > 0.0f ? r(j, i) / ma : 0.0f;
            sum += q[static_cast<std::size_t>(j)];
        }
        const float mean = sum / static_cast<float>(last - first + 1);
        // An empty class between classes with fish has a quotient of 0 and so becomes exactly -1,
        // the value the search for isolated peaks looks for.
        if (mean != 0.0f)
            for (int j = first; j <= last; ++j)
                r(j, i) = q[static_cast<std::size_t>(j)] / mean - 1.0f;
        bool positive = false;
        for (int j = first; j <= last; ++j)
            positive = positive || r(j, i) > 0.0f;
        if (positive)
            r(0, i) = -1.0f;
        // Isolated peaks: halve once per neighbour at most -1; places beyond
        // the last class with fish and before class 0 read as class 0 (-1).
        for (int j = first; j <= last; ++j) {
            if (!(r(j, i) > 0.0f))
                continue;
            const auto at = [&](int k) {
                if (k > last || k < 0)
                    k = 0;
                return k == 0 ? -1.0f : r(k, i);
            };
            int count = 0;
            for (const int k : {j - 1, j - 2, j + 1, j + 2})
                if (at(k) <= -1.0f)
                    ++count;
            for (int h = 0; h < count; ++h)
                r(j, i) *= 0.5f;
        }
        // Only after the peaks have been halved may these marks go: cleared earlier, empty classes
        // would no longer count as gaps beside a peak.
        for (int j = first; j <= last; ++j)
            if (r(j, i) == -1.0f)
                r(j, i) = 0.0f;
        float sp = 0.0f, sn = 0.0f;
        for (int j = first; j <= last; ++j) {
            if (r(j, i) > 0.0f)
                sp += r(j, i);
            else
                sn += r(j, i);
        }
        // The factor is negative or 0, so the troughs keep their sign, and their sum becomes minus
        // the sum of the peaks: 0.125 over -0.5 gives -0.25, and -0.25 becomes -0.0625.
        const float factor = sn != 0.0f ? sp / sn : 1.0f;
        for (int j = first; j <= last; ++j)
            if (r(j, i) < 0.0f)
                r(j, i) = -factor * r(j, i);
        // These cuts come after the balancing, so peaks and troughs need no longer cancel out in
        // the finished sample.
        if (r(nc, i) < 0.0f)
            r(nc, i) = 0.0f;
        // With a single class, nc - 1 would be class 0, whose -1 is a mark and not a value to
        // halve.
        if (nc >= 2 && r(nc - 1, i) < 0.0f)
            r(nc - 1, i) /= 2.0f;
    }
    return r;
}

// ---- growth curves

namespace {
constexpr float kTwoPiSingle = 6.2831855f;
constexpr double kTwoPi = 6.28318530717958;

// A wave of one year that is 0 and falling at t = p.wp. Through ComputeL this slows growth most at
// that time of year, to K * (1 - p.c).
double SeasonSine(const VBGFCurveParams& p, float t)
{
    return std::sin(static_cast<double>(kTwoPiSingle) * static_cast<double>(t - p.wp + 0.5f));
}
} // namespace

// The length at time t in years. Times that would give a negative length return 0, which
// ComputePoints and VBGFCurveSegments read as no fish yet.
float ComputeL(const VBGFCurveParams& p, float t0, float t, float offset)
{
    const double k = p.k;
    double exponent = -k * static_cast<double>(t - t0);
    if (p.c != 0.0f)
        exponent = -(k * static_cast<double>(t - t0) + (static_cast<double>(p.c) * k / kTwoPi) * SeasonSine(p, t));
    float l = static_cast<float>(static_cast<double>(p.loo) * (1.0 - std::exp(exponent)));
    l = l + offset;
    return l < 0.0f ? 0.0f : l;
}

// Solves ComputeL for t0 with an offset of 0, seasonal term included, so the curve passes through
// the given length at t. With Loo 100, K 0.5, no season, length 50 and t 0.5, t0 is 0.5 - 1.386 =
// -0.886. The length must be below Loo, or the logarithm has no finite value.
float ComputeT0(const VBGFCurveParams& p, float length, float t)
{
    double t0 = static_cast<double>(t) +
                std::log(1.0 - static_cast<double>(length) / static_cast<double>(p.loo)) / static_cast<double>(p.k);
    if (p.c != 0.0f)
        t0 += static_cast<double>(p.c) * SeasonSine(p, t) / kTwoPi;
    return static_cast<float>(t0);
}

// Column c is the middle of month c + 1, and each row is one year older than the row above. Cells
// that are not reached stay 0. Only the day and month of the starting sample matter, because the
// curve is repeated for every year of the plot.
VBGFCurvePoints ComputePoints(const VBGFPlotData& data, const VBGFCurveParams& params)
{
    VBGFCurvePoints pts;
    pts.p.resize(0, 36, 0, 12, 0.0f);
    const int ss = params.ss;
    const float tss = static_cast<float>(data.day(ss) + VBGFMonthStart(data.month(ss))) / 365.0f;
    pts.t0 = ComputeT0(params, params.sl, tss);
    // The curve ends at the upper limit of the largest class.
    const float top = data.largestML + data.classInterval / 2.0f;
    const float offset = static_cast<float>(
        LengthScaleOf(data.classInterval, data.largestML, UnitNamed(data.header.Unit)).curveOffset());
    float tm = 15.0f / 365.0f;
    for (int c = 0; c <= 11; ++c) {
        float t = tm;
        // Goes back by whole years to a time of length 0, so row 0 holds 0. It is the positive K
        // that makes the length shrink on the way back and ends the loop.
        while (ComputeL(params, pts.t0, t, offset) > 0.0f)
            t = t - 1.0f;
        pts.p(0, c) = ComputeL(params, pts.t0, t, offset);
        int row = 0;
        // At most 34 rows are filled, which leaves room in the table for the shift in
        // AlignYearClasses and the look at the next row in VBGFCurveSegments.
        while (row < 34) {
            t = t + 1.0f;
            const float l = ComputeL(params, pts.t0, t, offset);
            if (l > top)
                break;
            pts.p(++row, c) = l;
        }
        if (c == 0)
            pts.count = row;
        tm = tm + static_cast<float>(kMonthDays[c]) / 365.0f;
    }
    return pts;
}

// The month with the smallest length in row 1 is where a year class first appears. Earlier months
// of that row hold fish from the year before, so they move down one row. If June is smallest,
// January to May move: December of row 1 is then followed by January of row 2, and row 1 is empty
// before June.
void AlignYearClasses(VBGFCurvePoints& pts)
{
    float smallest = 9999999.0f;
    int best = 0;
    for (int c = 0; c <= 11; ++c)
        if (pts.p(1, c) < smallest) {
            smallest = pts.p(1, c);
            best = c;
        }
    // Runs from the bottom up, since the other direction would copy row 0 over the whole column.
    // The last write can reach row 36, the end of the table. The count stays as it was, so shifted
    // months may have a point in row count + 1.
    for (int c = 0; c < best; ++c)
        for (int r = std::min(pts.count + 1, 35); r >= 0; --r)
            pts.p(r + 1, c) = pts.p(r, c);
}

QString VBGFSampleNumberMessage()
{
    return QStringLiteral("The sample number introduced is not valid. Please check input!");
}

QString VBGFStartLengthMessage()
{
    return QStringLiteral("The starting length introduced is not valid. Please check input!");
}

QString VBGFStartAboveLooMessage()
{
    return QStringLiteral("The starting length is not below the asymptotic length (Loo). Please check input!");
}

// Stops at the first input that fails. The numbers are compared with each other only after each
// text has passed its own check.
bool CheckVBGFCurveInputs(const VBGFPlotData& data, const QString& loo, const QString& k, const QString& c,
                          const QString& wp, const QString& ss, const QString& sl)
{
    if (!ValidateLoo(loo) || !ValidateK(k) || !ValidateC(c) || !ValidateWP(wp))
        return false;
    if (!ValidateIntegerText(ss, 1.0f, static_cast<float>(data.numSamples), VBGFSampleNumberMessage()))
        return false;
    const float half = data.classInterval / 2.0f;
    // The starting length may lie anywhere within the classes: midlengths from 5 to 14 with an
    // interval of 1 allow 4.5 to 14.5.
    if (!ValidateNumberText(sl, data.smallestML - half, data.largestML + half, VBGFStartLengthMessage()))
        return false;
    // A length equal to Loo is refused too, because ComputeT0 would take the logarithm of 0.
    if (!(ConvertTextToSingle(sl) < ConvertTextToSingle(loo))) {
        ShowMessage(VBGFStartAboveLooMessage(), MsgButtons::OK, MsgIcon::Exclamation);
        return false;
    }
    return true;
}

// Draws the same table once for every year of the plot, joining the middles of neighbouring
// months. The points must have gone through AlignYearClasses, as December of one row is joined to
// January of the next.
std::vector<VBGFSegment> VBGFCurveSegments(const VBGFCurvePoints& pts, const VBGFPlotGeometry& g)
{
    std::vector<VBGFSegment> out;
    const auto& p = pts.p;
    const auto seg = [&](float d1, float l1, float d2, float l2) { out.push_back({g.x(d1), g.y(l1), g.x(d2), g.y(l2)}); };
    for (int y = 0; y < g.nYears; ++y) {
        const float base = 365.0f * static_cast<float>(y);
        // One row beyond the count, for months that were shifted down; the limit of 35 keeps row j
        // + 1 inside the table.
        for (int j = 1; j <= pts.count + 1 && j <= 35; ++j) {
            // The plot begins halfway between mid-December and mid-January, so the line enters at
            // day 0 with the mean of the two lengths: 10 and 12 give 11.
            if (y == 0 && j > 1 && p(j - 1, 11) != 0.0f && p(j, 0) != 0.0f)
                seg(0, (p(j - 1, 11) + p(j, 0)) / 2.0f, 15, p(j, 0));
            // Mid-December is day 334 + 15 = 349, which is 16 days before the start of the next
            // year.
            if (y > 0 && j > 1 && p(j, 0) != 0.0f)
                seg(base - 16, p(j - 1, 11), base + 15, p(j, 0));
            for (int c = 0; c <= 10; ++c)
                if (p(j, c) != 0.0f && p(j, c + 1) != 0.0f)
                    seg(base + static_cast<float>(VBGFMonthStart(c + 1) + 15), p(j, c),
                        base + static_cast<float>(VBGFMonthStart(c + 2) + 15), p(j, c + 1));
            // The last year has no January after it, so the line leaves at day 365 with the mean
            // of the two lengths, as it entered.
            if (y == g.nYears - 1 && p(j, 11) != 0.0f && p(j + 1, 0) != 0.0f)
                seg(base + 349, p(j, 11), base + 365, (p(j, 11) + p(j + 1, 0)) / 2.0f);
        }
    }
    return out;
}
