/*
 * Projects length frequencies back along a seasonal growth curve onto the twelve months of a year,
 * and splits twelve monthly values into one or two normal groups. CopyActiveRecruitmentData takes
 * the shared sample arrays into one object, from which ComputeRecruitmentPattern derives
 * percentages, labels and the scale of the graph. DecomposeRecruitment works on plain monthly
 * values and needs no samples. DrawRecruitmentPattern sets the user scale and clears the picture,
 * so DrawRecruitmentComponents has to follow it on the same surface.
 */
#include "analyses/mpa/Recruitment.h"

#include "graphics/DrawingSurface.h"
#include "graphics/GraphDrawing.h"
#include "graphics/GraphGeometry.h"

#include <algorithm>
#include <cmath>

namespace {
// Entry p is both the last day of month p and the number of days before month p + 1, hence the
// index month - 1 in SampleTimeOfYear and p in MonthOfFoldedDay.
constexpr int kDaysBefore[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
const char* const kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr double kTwoPi = 6.2832;       // as the method's authors round it
// ln(1 - L / Loo) falls without bound towards Loo; at this limit it is about -3.91.
constexpr double kLengthLimit = 0.9799999; // classes at or beyond this part of Loo add nothing
constexpr GraphColor kBarYellow = 65535;
constexpr GraphColor kCurveRed = 255;
// The axes of the bar graph (user scale): the year from x = 15 to 95, the
// percent from y = 85 up to 10.
constexpr float kAxisLeft = 15, kAxisRight = 95, kAxisTop = 10, kAxisBottom = 85;
} // namespace

RecruitmentData CopyActiveRecruitmentData()
{
    RecruitmentData data;
    data.header = ActiveDataHeader;
    const int n = ActiveDataHeader.NumSamples;
    // Without samples the bounds are 1 .. 0, an empty array.
    data.day.resize(1, std::max(n, 0), 0);
    data.month.resize(1, std::max(n, 0), 0);
    data.year.resize(1, std::max(n, 0), 0);
    for (int s = 1; s <= n; ++s) {
        // A sample beyond the end of a shared array gets 0 instead of a read out of range.
        data.year(s) = SampleYear.contains(s) ? SampleYear(s) : std::int16_t(0);
        data.day(s) = SampleDay.contains(s) ? SampleDay(s) : std::int16_t(0);
        data.month(s) = SampleMonth.contains(s) ? SampleMonth(s) : std::int16_t(0);
    }
    data.frequencies = LFFrequencies;
    return data;
}

// The date as a part of a year of 365 days: 15 March gives (15 + 59) / 365 = 0.203. A month
// outside 1 .. 12 adds no days.
double SampleTimeOfYear(int day, int month)
{
    const int before = month >= 1 && month <= 12 ? kDaysBefore[month - 1] : 0;
    return (day + before) / 365.0;
}

int MonthOfFoldedDay(double D)
{
    for (int p = 1; p <= 11; ++p)
        if (D <= kDaysBefore[p])
            return p; // day 0 (a whole number of years) falls in January
    return 12;
}

double RecruitmentTime(double T, double L, const RecruitmentInput& in)
{
    const double seasonal = in.C != 0 ? in.C * std::sin(kTwoPi * (T - in.WP + 0.5)) / kTwoPi : 0.0;
    return T + std::log(1.0 - L / in.Loo) / in.K + seasonal - in.t0;
}

// Turns the classes v[1] .. v[N] into peaks (above 0) and troughs (below 0) that add up to 0; v[0]
// is a spare slot that stands for whatever lies outside the run. The run 4, 8, 4 has running means
// of 3.2, ratios 1.25, 2.5, 1.25 and deviations -0.25, 0.5, -0.25. The peak has two neighbours
// outside and shrinks to 0.125, and the troughs are then scaled to -0.0625 each.
void RestructureRun(std::vector<double>& v)
{
    const int N = static_cast<int>(v.size()) - 1;
    if (N < 1)
        return;
    v[0] = 0;
    // Neighbours beyond either end map to slot 0: class 1 of a long run gets 0, 0, 2, 3.
    const auto neighbours = [N](int k) {
        std::array<int, 4> at{k - 1, k - 2 < 0 ? 0 : k - 2, k + 1, k + 2};
        if (k + 1 > N)
            at[2] = at[3] = 0;
        else if (k + 2 > N)
            at[3] = 0;
        return at;
    };
    std::vector<double> q(static_cast<std::size_t>(N + 1), 0.0);
    double sumQ = 0;
    for (int k = 1; k <= N; ++k) {
        const auto nb = neighbours(k);
        // The divisor stays 5 at the ends too, so missing neighbours count as zeros and raise the
        // ratio of an end class.
        const double a = (v[static_cast<std::size_t>(nb[1])] + v[static_cast<std::size_t>(nb[0])] +
                          v[static_cast<std::size_t>(k)] + v[static_cast<std::size_t>(nb[2])] +
                          v[static_cast<std::size_t>(nb[3])]) /
                         5.0;
        q[static_cast<std::size_t>(k)] = a != 0 ? v[static_cast<std::size_t>(k)] / a : 0.0;
        sumQ += q[static_cast<std::size_t>(k)];
    }
    const double M = sumQ / N;
    if (M == 0)
        return;
    // Slot 0 keeps this -1 and so counts as an empty neighbour below.
    std::vector<double> r(static_cast<std::size_t>(N + 1), -1.0);
    for (int k = 1; k <= N; ++k)
        r[static_cast<std::size_t>(k)] = q[static_cast<std::size_t>(k)] / M - 1.0;
    for (int k = 1; k <= N; ++k) {
        double& rk = r[static_cast<std::size_t>(k)];
        if (rk < 0)
            continue;
        int empty = 0;
        for (int n : neighbours(k))
            if (r[static_cast<std::size_t>(n)] <= -1.0)
                ++empty;
        // Each empty neighbour halves a peak. The factor is above 0, so a value changed here
        // cannot pass for an empty class when later classes look at it, and the loop can work in
        // place.
        rk *= std::pow(0.5, empty);
    }
    double positive = 0, negative = 0;
    for (int k = 1; k <= N; ++k) {
        double& rk = r[static_cast<std::size_t>(k)];
        // A class of 0 has exactly 0 / M - 1, so the comparison needs no tolerance.
        if (rk == -1.0)
            rk = 0; // an empty class
        if (rk > 0)
            positive += rk;
        else
            negative += rk;
    }
    for (int k = 1; k <= N; ++k) {
        double& rk = r[static_cast<std::size_t>(k)];
        // Makes the troughs add up to minus the sum of the peaks. A run of a single class has
        // neither and comes out as 0.
        if (negative != 0 && rk < 0)
            rk *= -positive / negative;
        v[static_cast<std::size_t>(k)] = rk;
    }
}

// Each early return leaves a message and the pattern not marked as computed. Loo and K are
// divisors and must not be 0.
RecruitmentPattern ComputeRecruitmentPattern(const RecruitmentData& data, const RecruitmentInput& in)
{
    RecruitmentPattern out;
    // Without a t0 only the distances between months are known, not their place in the calendar,
    // so the labels become "Month 1" and so on.
    out.absoluteTime = in.t0 != 0;
    const int ns = data.numSamples();
    const int nc = data.frequencies.cols();
    if (!AnySampleChosen(in.chosen) || ns < 1) {
        out.message = QStringLiteral("No sample is selected. Please select the samples to include in the analysis.");
        return out;
    }
    Array2<double> F;
    if (!in.restructured) {
        F = data.frequencies; // the options of the transformation do not apply
    } else {
        F = PrepareCatchSamples(data.frequencies, in.rule, in.temporalWeighting, data.month, data.day);
        for (int s = 1; s <= ns; ++s) {
            int first = 0, last = 0;
            for (int c = 1; c <= nc; ++c)
                if (data.frequencies(s, c) != 0) {
                    if (first == 0)
                        first = c;
                    last = c;
                }
            // Whatever the preparation put into a sample without fish must not count.
            if (first == 0) {
                for (int c = 1; c <= nc; ++c)
                    F(s, c) = 0;
                continue;
            }
            // One element more than there are classes, for slot 0: classes 4 to 9 need 7 elements,
            // with class 4 at index 1. The ends come from the untransformed data, so gaps inside
            // the run belong to it.
            std::vector<double> run(static_cast<std::size_t>(last - first + 2), 0.0);
            for (int c = first; c <= last; ++c)
                run[static_cast<std::size_t>(c - first + 1)] = F(s, c);
            RestructureRun(run);
            for (int c = first; c <= last; ++c)
                F(s, c) = run[static_cast<std::size_t>(c - first + 1)];
        }
    }

    const double sml = data.header.SmallestML, ci = data.header.ClassInterval;
    std::array<double, 13> R{};
    for (int s = 1; s <= ns; ++s) {
        // A list of choices shorter than the samples leaves the remaining samples out.
        if (static_cast<std::size_t>(s - 1) >= in.chosen.size() || !in.chosen[static_cast<std::size_t>(s - 1)])
            continue;
        const double T = SampleTimeOfYear(data.day(s), data.month(s));
        for (int c = 1; c <= nc; ++c) {
            // Can be negative after restructuring; a trough then takes away from its month.
            const double f = F(s, c);
            if (f == 0)
                continue;
            // The lower limit of class c: with a smallest mid-length of 5 and an interval of 2,
            // class 1 starts at 4 and class 2 at 6.
            const double L0 = sml + (c - 1.5) * ci;
            if (L0 / in.Loo >= kLengthLimit)
                continue;
            double previous = RecruitmentTime(T, L0, in);
            // Each class is cut into ten slices holding a tenth of its frequency. A slice is
            // divided by the time it takes to grow through it, because slow growth near Loo
            // gathers many birth dates in one class and would otherwise look like strong
            // recruitment.
            for (int k = 1; k <= 10; ++k) {
                const double L = L0 + 0.1 * k * ci;
                if (L / in.Loo >= kLengthLimit)
                    break;
                const double Bk = RecruitmentTime(T, L, in);
                const double Bm = RecruitmentTime(T, L - 0.05 * ci, in);
                // The slice goes to the month of its midpoint. The floor folds times below 0 as
                // well: -0.886 becomes 0.114 of a year, about day 41.5, in February.
                const double D = 365.0 * (Bm - std::floor(Bm));
                const double span = std::fabs(Bk - previous);
                if (span > 0)
                    R[static_cast<std::size_t>(MonthOfFoldedDay(D))] += 0.1 * f / span;
                previous = Bk;
            }
        }
    }
    out.sums = R;
    int least = 1;
    // Of equal months the earliest is taken as the least.
    for (int p = 2; p <= 12; ++p)
        if (R[static_cast<std::size_t>(p)] < R[static_cast<std::size_t>(least)])
            least = p;
    out.leastMonth = least;
    double total = 0;
    // The least month is taken to have no recruitment, and its level is subtracted from all
    // months. This also lifts negative sums to 0 or above.
    for (int p = 1; p <= 12; ++p)
        total += R[static_cast<std::size_t>(p)] - R[static_cast<std::size_t>(least)];
    // Written as a negated comparison so that a NaN is refused too.
    if (!(total > 0) || !std::isfinite(total)) {
        out.message = QStringLiteral("No recruitment pattern can be derived: the selected samples hold no length "
                                     "class below Loo, or every month receives the same recruitment.");
        return out;
    }
    for (int p = 1; p <= 12; ++p) {
        // Rotates the year so that the least month comes last: with March as the least, April goes
        // to place 1, February to 11 and March to 12.
        const int q = p > least ? p - least : p + 12 - least;
        out.monthAt[static_cast<std::size_t>(q)] = p;
        out.value[static_cast<std::size_t>(q)] =
            (R[static_cast<std::size_t>(p)] - R[static_cast<std::size_t>(least)]) * 100.0 / total;
        out.label[static_cast<std::size_t>(q)] = out.absoluteTime ? QString::fromLatin1(kMonthNames[p - 1])
                                                                  : QStringLiteral("Month %1").arg(q);
    }
    double largest = 0;
    for (int q = 1; q <= 12; ++q)
        largest = std::max(largest, out.value[static_cast<std::size_t>(q)]);
    // The next ten strictly above the largest bar, so 19.6 gives 20 and 20 gives 30. The 75 is the
    // height of the percent axis, 85 - 10.
    out.yMax = (std::floor(largest / 10.0) + 1) * 10.0;
    out.yScale = 75.0 / out.yMax;
    out.computed = true;
    return out;
}

void DrawRecruitmentPattern(DrawingSurface& surface, const RecruitmentPattern& pattern)
{
    surface.setScale(0, 0, 100, 100);
    surface.drawBox(0, 0, 100, 100, kColorWhite, true);
    surface.drawLine(15, 85, 95, 85);
    surface.drawLine(15, 10, 15, 85);
    const double xs = pattern.xStep;
    if (pattern.absoluteTime) {
        for (int q = 1; q <= 12; ++q) {
            const int month = pattern.monthAt[static_cast<std::size_t>(q)];
            if (month >= 1)
                PrintTickLabelBelow(surface, QString::fromLatin1(kMonthNames[month - 1]).left(1), 8,
                                    static_cast<float>(q * xs + 15), 85);
        }
    } else {
        PrintRotatedText(surface, QStringLiteral("One Year"), 0, 10, 47, 87);
        surface.drawLine(15, 90, 40, 90, kColorBlack);
        surface.drawLine(70, 90, 95, 90, kColorBlack);
        surface.drawLine(15, 87, 15, 93, kColorBlack);
        surface.drawLine(95, 87, 95, 93, kColorBlack);
        PrintRotatedText(surface, QStringLiteral("Recruitment (%)"), 900, 10, 2, 65);
    }
    // Every 10 % to the top, each tick and bar at the height of its value
    // (at heights rounded to whole units of the picture the tick of 10
    // stood where 9.6 belongs).
    std::vector<TickLabel> percents;
    // The small margin keeps the top tick if yMax is a rounding error below a whole ten.
    for (int v = 0; v <= pattern.yMax + 1e-9; v += 10) {
        const auto y = static_cast<float>(85.0 - v * pattern.yScale);
        percents.push_back({static_cast<double>(v), y, QString::number(v)});
        surface.drawLine(15, y, 17, y, kColorBlack);
    }
    PrintTickLabelRowLeft(surface, percents, 10, 10, 15);
    // Place 12 needs no bar, as it holds the least month with its value of 0.
    for (int q = 1; q <= 11; ++q) {
        const auto top = static_cast<float>(85.0 - pattern.yScale * pattern.value[static_cast<std::size_t>(q)]);
        const auto x1 = static_cast<float>((q - 0.5) * xs + 15), x2 = static_cast<float>((q + 0.5) * xs + 15);
        surface.drawBox(x1, 85, x2, top, kBarYellow, true);
        // The outline follows the fill, which would cover it otherwise.
        surface.drawBox(x1, 85, x2, top, kColorBlack, false);
    }
}

// ------------------------------------------------------------ decomposition

double RecruitmentPhi(double z)
{
    // erf by Abramowitz and Stegun 7.1.26, evaluated at |x| and signed after.
    const double x = std::fabs(z * 0.707106781);
    const double t = 1.0 / (1.0 + 0.327591 * x);
    const double poly =
        t * (0.254829592 + t * (-0.284496736 + t * (1.421413741 + t * (-1.453152027 + t * 1.061405429))));
    double erf = 1.0 - poly * std::exp(-x * x);
    if (z < 0)
        erf = -erf;
    // Maps erf, from -1 to 1, onto the share of a standard normal below z.
    return 0.5 + 0.5 * erf;
}

namespace {
// Divides by s; the callers keep it above 0 by limiting each s.d. to at least 0.01 of a starting
// month.
double Density(double x, double m, double s)
{
    return 0.39894228 / s * std::exp(-(x - m) * (x - m) / (2 * s * s));
}

double Limit(double v, double lo, double hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// The months first .. last feed the start estimate only. M stays the starting month throughout and
// sets the limits of s, while lo and hi limit m.
struct Group {
    double M = 0, lo = 0, hi = 0;
    int first = 0, last = 0;
    double m = 0, s = 0, p = 0;
};

// y log10(mix) summed over the months with a value; 0 log 0 counts 0.
double LogLikelihood(const std::array<double, 12>& y, const std::vector<Group>& g)
{
    double L = 0;
    for (int j = 1; j <= 12; ++j) {
        const double yj = y[static_cast<std::size_t>(j - 1)];
        // Without this skip, a month where the mix is 0 too would give 0 times minus infinity, a
        // NaN.
        if (yj == 0)
            continue;
        double mix = 0;
        for (const Group& c : g)
            mix += c.p * Density(j - 0.5, c.m, c.s);
        L += yj * std::log10(mix);
    }
    return L;
}

RecruitmentDecomposition Refuse(const QString& why)
{
    RecruitmentDecomposition out;
    out.status = RecruitmentDecomposition::Status::Refused;
    out.message = why;
    return out;
}
} // namespace

// First estimates each group as a normal cut off at its last month, then improves all groups
// together by expectation-maximization. A start1 of 0 asks for no decomposition, a start2 of 0 for
// a single group.
RecruitmentDecomposition DecomposeRecruitment(const std::array<double, 12>& y, double start1, double start2,
                                              int maxIterations)
{
    if (start1 == 0)
        return {};
    if (start1 < 0 || start1 > 12 || start2 < 0 || start2 > 12 || (start2 > 0 && start2 <= start1))
        return Refuse(QStringLiteral("The starting months must lie between 0 and 12, group 2 after group 1."));
    double T = 0;
    for (double v : y) {
        if (!std::isfinite(v) || v < 0)
            return Refuse(QStringLiteral("Please compute the recruitment pattern before decomposing it."));
        T += v;
    }
    if (!(T > 0))
        return Refuse(QStringLiteral("Please compute the recruitment pattern before decomposing it."));

    const int G = start2 > 0 ? 2 : 1;
    std::vector<Group> g(static_cast<std::size_t>(G));
    // The 9999 leaves a single group practically without a lower limit for its mean: start 4 gives
    // 4 - 4997.5.
    const double M1 = start1, M2 = G == 2 ? start2 : 9999.0;
    g[0].M = M1;
    if (G == 2)
        g[1].M = M2;
    const double boundary1 = G == 2 ? (M1 + M2) / 2 : 11.0;
    g[0].hi = boundary1;
    g[0].lo = M1 - (M2 - M1) / 2;
    g[0].first = 1;
    // A month belongs to group 1 when its midpoint j - 0.5 is not beyond the boundary. Starts 3
    // and 8 give the boundary 5.5, so months 1 to 6 and 7 to 12.
    g[0].last = G == 2 ? static_cast<int>(std::trunc(boundary1 + 0.5)) : 12;
    if (G == 2) {
        g[1].lo = g[0].hi;
        g[1].hi = 11.0;
        g[1].first = g[0].last + 1;
        g[1].last = 12;
    }

    // A working copy, from which the tail of group 1 is taken before group 2 is estimated; y
    // itself stays whole for the iterations.
    std::array<double, 13> f{};
    for (int j = 1; j <= 12; ++j)
        f[static_cast<std::size_t>(j)] = y[static_cast<std::size_t>(j - 1)];
    for (int k = 0; k < G; ++k) {
        Group& c = g[static_cast<std::size_t>(k)];
        double S0 = 0, S1 = 0, S2 = 0;
        for (int j = c.first; j <= c.last; ++j) {
            // Distance from the end of the group's last month back to the midpoint of month j, so
            // that the cut lies at 0: last month 6 and j = 4 give 2.5.
            const double x = c.last - j + 0.5, fj = f[static_cast<std::size_t>(j)];
            S0 += fj;
            S1 += x * fj;
            S2 += x * x * fj;
        }
        if (!(S0 > 0) || !(S1 > 0))
            return Refuse(QStringLiteral("Group %1 holds no recruitment in its months (%2 to %3). Please choose "
                                         "other starting months.")
                              .arg(k + 1)
                              .arg(c.first)
                              .arg(c.last));
        // Depends on the shape alone, not on size or width. Equal values at x = 0.5 and 1.5 give
        // 2.5 * 2 / (2 * 2 * 2) = 0.625.
        const double theta = S2 * S0 / (2 * S1 * S1);
        const double sdLo = 0.01 * c.M, sdHi = 0.5 * c.M;
        double d = 0, s = 0;
        if (theta < 0.55 || theta >= 1.5) {
            // Plain moments: no truncated normal fits such a group.
            d = Limit(S1 / S0, c.lo, c.hi);
            s = Limit(std::sqrt(std::max(0.0, (S2 - S1 * S1 / S0) / S0)), sdLo, sdHi);
        } else {
            const double q = theta == 0.5 ? 0.0001 : theta - 0.5;
            // The root needs q between 0 and 1, which the range of theta tested above ensures.
            const double t = std::sqrt(-2 * std::log(q));
            const double xi = (((-5.38194 * t + 38.338991) * t - 69.1654) * t + 34.758138) /
                              (((1.6336409 * t - 7.0780578) * t + 5.01975036) * t + 1);
            // xi is the cut in units of the s.d. from the mean. Beyond it a standard normal
            // averages lambda, so the mean distance S1 / S0 equals s * (lambda - xi). With xi = 0
            // and a mean distance of 2, s is 2 / 0.798 = 2.51 and d is 0.
            const double lambda = Density(xi, 0, 1) / (1 - RecruitmentPhi(xi));
            s = Limit((S1 / S0) / (lambda - xi), sdLo, sdHi);
            d = Limit(-xi * s, c.lo, c.hi);
        }
        const double below = RecruitmentPhi(d / s);
        if (!(below > 0) || !std::isfinite(s))
            return Refuse(QStringLiteral("Group %1 cannot be estimated from these starting months.").arg(k + 1));
        // Adds the part beyond the cut: 45 observed at a share of 0.9 means a whole group of 50.
        const double size = S0 / below;
        for (int step = 1; c.last + step <= 12; ++step) {
            const double e = size * (RecruitmentPhi((d + step) / s) - RecruitmentPhi((d + step - 1) / s));
            double& fj = f[static_cast<std::size_t>(c.last + step)];
            // Takes the group's expected part of a later month away, never below 0, so that the
            // next group is estimated from the rest.
            fj = std::max(0.0, fj - e);
            if (e < 0.05)
                break;
        }
        // Turns the distance from the cut back into a position on the month axis.
        c.m = Limit(c.last - d, c.lo, c.hi);
        c.s = s;
        c.p = size / 100.0;
    }

    RecruitmentDecomposition out;
    out.status = RecruitmentDecomposition::Status::Fitted;
    double L = LogLikelihood(y, g);
    for (int it = 0; it < maxIterations; ++it) {
        std::vector<Group> next = g;
        std::array<double, 12> mix{};
        // Summed from the old groups before any is renewed, so both groups share the months by the
        // same estimates.
        for (int j = 1; j <= 12; ++j)
            for (const Group& c : g)
                mix[static_cast<std::size_t>(j - 1)] += c.p * Density(j - 0.5, c.m, c.s);
        double total = 0;
        bool usable = true;
        for (std::size_t k = 0; k < g.size(); ++k) {
            const Group& c = g[k];
            double W = 0, Wx = 0, Wxx = 0;
            for (int j = 1; j <= 12; ++j) {
                const double yj = y[static_cast<std::size_t>(j - 1)], mj = mix[static_cast<std::size_t>(j - 1)];
                if (yj == 0 || mj == 0)
                    continue;
                // The group's proportion is left out here, as it cancels in the mean and the s.d.;
                // it comes back in c.p * W.
                const double w = yj * Density(j - 0.5, c.m, c.s) / mj;
                W += w;
                Wx += w * (j - 0.5);
                Wxx += w * (j - 0.5 - c.m) * (j - 0.5 - c.m);
            }
            if (!(W > 0)) {
                usable = false;
                break;
            }
            // Group 1 cannot pass the boundary and group 2 cannot fall below it, so the two cannot
            // change places.
            next[k].m = Limit(Wx / W, c.lo, c.hi);
            next[k].s = Limit(std::sqrt(Wxx / W), 0.01 * c.M, 0.5 * c.M);
            next[k].p = c.p * W;
            total += next[k].p;
        }
        if (!usable || !(total > 0))
            break;
        for (Group& c : next)
            c.p /= total;
        const double Lnext = LogLikelihood(y, next);
        // A round that lowers the likelihood is dropped and the last accepted groups stand;
        // iterations counts accepted rounds only.
        if (Lnext < L || std::isnan(Lnext))
            break;
        g = next;
        L = Lnext;
        ++out.iterations;
    }
    for (const Group& c : g)
        out.groups.push_back({c.m, c.s, c.p});
    return out;
}

// Draws each group as a density times the sum of the values and its proportion. A month is one
// unit wide, so the curve has the height scale of the bars.
void DrawRecruitmentComponents(DrawingSurface& surface, const RecruitmentPattern& pattern,
                               const std::array<double, 12>& values, const RecruitmentDecomposition& fit)
{
    double T = 0;
    for (double v : values)
        T += v;
    for (const RecruitmentComponent& c : fit.groups) {
        if (c.sd == 0)
            return;
        float px = 0, py = 0;
        for (int i = 0; i <= 120; ++i) {
            const double x = i * 0.1;
            // The fit puts month j at j - 0.5, while its bar is centred at j steps; the added 0.5
            // brings them together, so a mean of 3.5 peaks over bar 4.
            const auto X = static_cast<float>(15 + pattern.xStep * (x + 0.5));
            const auto Y = static_cast<float>(85 - pattern.yScale * T * c.proportion *
                                                       std::exp(-0.5 * std::pow((x - c.mean) / c.sd, 2)) /
                                                       (c.sd * std::sqrt(kTwoPi)));
            // Within the axes: the year ends at x = 95 (half a class before the
            // curve's last point) and the percent axis at its top, y = 10.
            float x1 = px, y1 = py, x2 = X, y2 = Y;
            if (i > 0 && ClipSegmentToBox(x1, y1, x2, y2, kAxisLeft, kAxisTop, kAxisRight, kAxisBottom))
                surface.drawLine(x1, y1, x2, y2, kCurveRed);
            // Keeps the unclipped point, so that the next segment starts on the curve and not
            // where the axes cut it.
            px = X;
            py = Y;
        }
    }
}
