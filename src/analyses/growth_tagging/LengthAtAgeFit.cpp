/*
 * Prepares length-at-age observations for a growth curve fit, runs it and readies the results for
 * display. Bounds travel as three rows of five parameters, from the defaults through the input
 * check to FitLAA, which hands them to the Marquardt routine. Weights are not passed to the fit:
 * BuildLAAMatrix repeats each observation in proportion to its weight, after ScaleWeights has made
 * the weights whole. The remaining functions evaluate the curve and choose axis ends and decimals
 * for the lengths.
 */
#include "analyses/growth_tagging/LengthAtAgeFit.h"

#include "common/NumericInput.h"
#include "common/SignificantDigits.h"
#include "datafiles/LengthClasses.h"
#include "numerics/MarquardtFit.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

// Takes the first row's length as lower bound and the last row's as start, so the last must not be
// shorter than the first for the bounds to be in order. Lengths 12 and 40 give 12, 40 and 80. The
// last three parameters are held at 0, which makes ChooseLAAModel return 1.
ParameterBounds DefaultsLAA(const std::vector<LAAObservation>& rows)
{
    ParameterBounds b;
    const float lo = rows.empty() ? 0 : rows.front().length, hi = rows.empty() ? 0 : rows.back().length;
    b.minimum = {lo, 0.01f, 0, 0, 0};
    b.start = {hi, 1, 0, 0, 0};
    b.maximum = {2 * hi, 10, 0, 0, 0};
    return b;
}

// True marks a fault. Each parameter has four flags in a row: start below minimum, maximum below
// start, minimum under its limit, maximum over its limit. Flag 6 therefore concerns the minimum of
// the second parameter. Equal bounds pass, as they are how a parameter is held.
std::array<bool, 20> CheckLAAInputs(const ParameterBounds& b, float smallestLength)
{
    const auto& mn = b.minimum;
    const auto& st = b.start;
    const auto& mx = b.maximum;
    return {st[0] < mn[0], mx[0] < st[0], mn[0] < smallestLength, mx[0] > 99999.0f,
            st[1] < mn[1], mx[1] < st[1], mn[1] < 0.01f,          mx[1] > 10.0f,
            st[2] < mn[2], mx[2] < st[2], mn[2] < 0.0f,           mx[2] > 1.0f,
            st[3] < mn[3], mx[3] < st[3], mn[3] < 0.0f,           mx[3] > 1.0f,
            st[4] < mn[4], mx[4] < st[4], mn[4] < -10.0f,         mx[4] > 10.0f};
}

// Looks at the first letter alone, in either case: 18 with a unit in M is 1.5 years and 730 with
// one in D is 2. An empty or different unit leaves the age as years.
float AgeInYears(float age, const QString& ageUnit)
{
    const QChar c = ageUnit.isEmpty() ? QChar() : ageUnit.at(0).toUpper();
    if (c == QLatin1Char('M'))
        return age / 12.0f;
    if (c == QLatin1Char('D'))
        return age / 365.0f;
    return age;
}

bool HasWeights(const std::vector<LAAObservation>& rows)
{
    for (const auto& r : rows)
        if (r.weight != 1.0f)
            return true;
    return false;
}

namespace {
// Decimals of the shortest decimal text that reads back as the same single-
// precision value: 0.01f gives 2 although its binary value is 0.0099999998.
int DecimalPlaces(float w)
{
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, w, std::chars_format::fixed);
    // A text that does not fit the buffer counts as more decimals than any limit, so ScaleWeights
    // takes its refusal path.
    if (res.ec != std::errc())
        return std::numeric_limits<int>::max();
    const std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
    const std::size_t dot = text.find('.');
    return dot == std::string_view::npos ? 0 : static_cast<int>(text.size() - dot - 1);
}
} // namespace

WeightScaling ScaleWeights(const std::vector<LAAObservation>& rows)
{
    // Weights are made whole by the power of ten that their decimal text
    // needs: multiplying by 10 in single precision until a value is whole
    // never ends for 0.01 or 0.02, whose binary values are not decimal.
    WeightScaling s;
    for (const auto& r : rows)
        s.steps = std::max(s.steps, DecimalPlaces(r.weight));
    // A factor such as 1/3 has eight decimals as a single; past twelve the
    // count of rows passes the limit whatever the weights.
    if (s.steps > kLAAMaxScalingSteps) {
        for (const auto& r : rows)
            s.scaled.push_back(r.weight);
        // One row over the limit is the sign of refusal that BuildLAAMatrix tests; the weights are
        // returned unscaled in this case.
        s.rows = kLAAMaxRows + 1;
        return s;
    }
    const double factor = std::pow(10.0, s.steps);
    double total = 0;
    for (const auto& r : rows) {
        // The product can miss a whole number slightly, as 0.01 in single precision times 100
        // does, so it is rounded. Weights 0.5 and 0.25 need two decimals and become 50 and 25, 75
        // rows in all.
        const double w = std::nearbyint(static_cast<double>(r.weight) * factor);
        s.scaled.push_back(static_cast<float>(w));
        if (w > 0)
            total += w;
    }
    // The total is compared as a double first, so a huge one is never converted to an integer it
    // would not fit.
    s.rows = total > static_cast<double>(kLAAMaxRows) ? kLAAMaxRows + 1 : static_cast<std::int64_t>(total);
    return s;
}

// Column 1 is the age in years and column 2 the length. The message is written just when nothing
// is returned.
std::optional<LAAMatrix> BuildLAAMatrix(const LAAFile& file, bool weighted, QString& message)
{
    LAAMatrix m;
    if (!weighted) {
        m.n = static_cast<int>(file.rows.size());
        m.data.resize(1, std::max(m.n, 0), 1, 2);
        for (int i = 1; i <= m.n; ++i) {
            m.data(i, 1) = AgeInYears(file.rows[static_cast<std::size_t>(i - 1)].age, file.ageUnit);
            m.data(i, 2) = file.rows[static_cast<std::size_t>(i - 1)].length;
        }
        return m;
    }
    const WeightScaling s = ScaleWeights(file.rows);
    if (s.rows > kLAAMaxRows) {
        message = QStringLiteral("The weighting factors expand the data to more than %1 rows. Please use weighting "
                                 "factors with fewer decimals.")
                      .arg(kLAAMaxRows);
        return std::nullopt;
    }
    m.n = static_cast<int>(s.rows);
    m.data.resize(1, m.n, 1, 2);
    int row = 0;
    for (std::size_t i = 0; i < file.rows.size(); ++i)
        for (std::int64_t k = 0; k < static_cast<std::int64_t>(s.scaled[i]); ++k) {
            ++row;
            m.data(row, 1) = AgeInYears(file.rows[i].age, file.ageUnit);
            m.data(row, 2) = file.rows[i].length;
        }
    return m;
}

// Model 1 needs the third parameter held at exactly 0 in all three rows; a minimum and start of 0
// with a maximum of 1 already selects model 2.
int ChooseLAAModel(const ParameterBounds& b)
{
    return b.minimum[2] == 0 && b.start[2] == 0 && b.maximum[2] == 0 ? 1 : 2;
}

LAAFitOutcome FitLAA(const LAAMatrix& m, const ParameterBounds& b, const std::function<void(int)>& progress)
{
    LAAFitOutcome out;
    out.model = ChooseLAAModel(b);
    SingleArray est(1, 5), se(1, 5), fitted(0, m.n), mn(1, 5), mx(1, 5);
    StringArray marks(1, 5);
    // The fit's arrays count from 1 and the bounds from 0. est carries the start values in and the
    // estimates out.
    for (int j = 1; j <= 5; ++j)
        est(j) = b.start[j - 1], mn(j) = b.minimum[j - 1], mx(j) = b.maximum[j - 1];
    std::string note;
    int lastIteration = 0;
    out.ok = FitMarquardt(out.model, note, 5, m.n, m.data, marks, est, se, fitted, mn, mx,
                          [&](int it) {
                              lastIteration = it;
                              // Calling an empty std::function throws, so callers may pass none.
                              if (progress)
                                  progress(it);
                          },
                          out.r2, out.adjustedR2);
    out.note = QString::fromStdString(note);
    out.converged = out.ok && NoteSaysConverged(note);
    // A NaN stands for an adjusted value that could not be formed.
    out.adjustedAvailable = !std::isnan(out.adjustedR2);
    for (int j = 1; j <= 5; ++j) {
        out.estimates[static_cast<std::size_t>(j - 1)] = est(j);
        out.standardErrors[static_cast<std::size_t>(j - 1)] = se.contains(j) ? se(j) : 0.0f;
        out.marks[static_cast<std::size_t>(j - 1)] = QString::fromStdString(marks.contains(j) ? marks(j) : "");
    }
    return out;
}

ResultTexts FormatResult(float estimate, float se, float minimum, float maximum, const QString& fitMark, int decimals)
{
    ResultTexts t;
    t.value = FormatDecimals(estimate, decimals);
    const bool held = minimum == maximum;
    // A held parameter has no error of its own, and an estimate of 0 would be the divisor of the
    // coefficient of variation; both show n.a. An estimate of 50 with an error of 2 gives 0.0400.
    if (!held && estimate != 0) {
        t.se = FormatNumber(se, QStringLiteral("#0.0000"));
        t.cv = FormatNumber(se / estimate, QStringLiteral("#0.0000"));
    } else {
        t.se = t.cv = QStringLiteral("n.a.");
    }
    t.mark = held ? QStringLiteral("***") : fitMark;
    return t;
}

// The two sine terms cancel at t = t0, so the length is 0 there with or without the seasonal part.
double LAACurve(double t, float loo, float k, float c, float wp, float t0)
{
    if (c == 0)
        return loo * (1 - std::exp(-k * (t - t0)));
    const double ts = wp - 0.5, twoPi = 6.2832;
    return loo * (1 - std::exp(-k * (t - t0) - (c * k / twoPi) * (std::sin(twoPi * (t - ts)) - std::sin(twoPi * (t0 - ts)))));
}

float LAALengthAxisEnd(float largestLength, float loo, const DataUnit& unit)
{
    // Rounding lowers a length by at most a half, so adding 1 keeps the end above it: a largest
    // length of 60.4 over a Loo of 50 gives 61, a Loo of 62 gives 63. The branch below does the
    // same in the displayed unit.
    if (unit.power == 0)
        return loo < largestLength ? std::nearbyint(largestLength) + 1 : loo + 1;
    const double largest = unit.toUnits(largestLength), inUnits = unit.toUnits(loo);
    return static_cast<float>(unit.fromUnits(inUnits < largest ? std::nearbyint(largest) + 1 : inUnits + 1));
}

LengthScale LAALengthScale(const LAAFile& file)
{
    // Of all its lengths, so that one fish grown past one unit does not
    // change the digits of the others (LengthScaleOfLengths).
    float largest = 0, smallest = 0;
    for (const LAAObservation& r : file.rows) {
        largest = std::max(largest, r.length);
        // Lengths of 0 or less are passed over, so smallest stays 0 when no row has a positive
        // one.
        if (r.length > 0 && (smallest <= 0 || r.length < smallest))
            smallest = r.length;
    }
    return LengthScaleOfLengths(smallest, largest, UnitNamed(file.lengthUnit));
}

int LAALengthDecimals(const LAAFile& file)
{
    return LAALengthScale(file).decimals(2);
}
