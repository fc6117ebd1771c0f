/*
 * Works in a loop driven by the caller: ComputeLogDifferences turns class frequencies into points,
 * the caller supplies the line a + b L for a run of them, and EstimateComponentFromLine turns that
 * line into mean, s.d. and number. SubtractNormalComponent takes those three values and returns a
 * remainder with the bounds of its input, so it can go through the same steps again. Both take
 * their class limits from ClassLowerLimit, which keeps the estimated and the removed shares on the
 * same classes. The functions share no state.
 */
#include "numerics/Bhattacharya.h"

#include "numerics/NormalDistribution.h"

#include <algorithm>
#include <cmath>

namespace {

// Marks each point where a double result is rounded to float. Merging expressions or dropping a
// call moves the rounding and can change the last digits.
float ToSingle(double v)
{
    return static_cast<float>(v);
}

// Resolves first/last positions (0 = from the first / to the last class; a
// last beyond the array is cut to its end) to positions from 1; first > last
// when the range holds no class.
struct PositionRange {
    int first;
    int last;
};
// With 10 classes, (0, 0) gives 1..10, (8, 15) gives 8..10 and (12, 0) gives 12..10, which is
// empty. Unlike ResolvePositionRange, a positive last below first selects nothing instead of one
// element.
PositionRange ResolveClasses(int count, int first, int last)
{
    PositionRange r{first <= 0 ? 1 : first, last <= 0 ? count : std::min(last, count)};
    return r;
}

float ClassLowerLimit(float lowerLimit, float classWidth, int position)
{
    return ToSingle(static_cast<double>(lowerLimit) + static_cast<double>(classWidth) * (position - 1));
}

} // namespace

Array1<float> ComputeInnerClassLimits(float lowerLimit, float classWidth, int classes)
{
    // Five classes give indices 0..3; one class gives an upper bound of -1 and so an empty array.
    Array1<float> limits(0, classes - 2);
    for (int k = 1; k <= classes - 1; ++k)
        limits(k - 1) = ToSingle(static_cast<double>(lowerLimit) + k * static_cast<double>(classWidth));
    return limits;
}

Array1<float> ComputeLogDifferences(const Array1<float>& frequencies)
{
    // A single frequency gives an empty result. The initial 0 stays where a logarithm is
    // undefined, so it looks the same as the 0 of two equal frequencies.
    Array1<float> d(frequencies.lo(), frequencies.hi() - 1, 0.0f);
    for (int i = frequencies.lo(); i < frequencies.hi(); ++i) {
        const float f0 = frequencies(i);
        const float f1 = frequencies(i + 1);
        if (f0 > 0.0f && f1 > 0.0f)
            d(i) = ToSingle(std::log(static_cast<double>(f1)) - std::log(static_cast<double>(f0)));
    }
    return d;
}

Array1<float> EstimateComponentFromLine(float a, float b, float lowerLimit, float classWidth,
                                        const Array1<float>& frequencies, int first, int last)
{
    // The negated comparisons below also reject NaN, which then leaves all three values at
    // kNoEstimate.
    Array1<float> result(0, 2, kNoEstimate);
    // Only a descending line describes a normal component.
    if (!(b < 0.0f) || !std::isfinite(a) || !(classWidth > 0.0f))
        return result;

    // The mean is where the line crosses zero. For a = 6, b = -0.5 and width 2, the mean is 12 and
    // the s.d. is sqrt(2 / 0.5) = 2.
    const float mean = ToSingle(-static_cast<double>(a) / static_cast<double>(b));
    const float sd = ToSingle(std::sqrt(-static_cast<double>(classWidth) / static_cast<double>(b)));
    result(0) = mean;
    result(1) = sd;

    const PositionRange range = ResolveClasses(frequencies.size(), first, last);
    // Share and count run over the same classes: 60 observed in classes holding 0.6 of the
    // component give N = 100. Mean and s.d. are already stored, so they survive when N cannot be
    // computed.
    float sumP = 0.0f;
    float sumF = 0.0f;
    for (int p = range.first; p <= range.last; ++p) {
        const float lower = ClassLowerLimit(lowerLimit, classWidth, p);
        const float upper = ToSingle(static_cast<double>(lower) + static_cast<double>(classWidth));
        sumP = ToSingle(static_cast<double>(sumP) + static_cast<double>(ComputeNormalCdfSingle(upper, mean, sd)) -
                        static_cast<double>(ComputeNormalCdfSingle(lower, mean, sd)));
        sumF = ToSingle(static_cast<double>(sumF) + static_cast<double>(frequencies(frequencies.lo() + p - 1)));
    }
    // The selected classes must hold some of the component.
    if (sumP > 0.0f)
        result(2) = ToSingle(static_cast<double>(sumF) / static_cast<double>(sumP));
    return result;
}

Array1<float> SubtractNormalComponent(const Array1<float>& frequencies, float lowerLimit, float classWidth, float mean,
                                      float sd, float number, int first, int last)
{
    Array1<float> remainder(frequencies.lo(), frequencies.hi(), 0.0f);
    const PositionRange range = ResolveClasses(frequencies.size(), first, last);
    for (int p = range.first; p <= range.last; ++p) {
        const float lower = ClassLowerLimit(lowerLimit, classWidth, p);
        const float upper = ToSingle(static_cast<double>(lower) + static_cast<double>(classWidth));
        const float expected = ToSingle(static_cast<double>(number) *
                                        static_cast<double>(ComputeNormalProbBetween(lower, upper, mean, sd)));
        const int i = frequencies.lo() + p - 1;
        const float left = ToSingle(static_cast<double>(frequencies(i)) - static_cast<double>(expected));
        // A class with 5 observed and 7 expected becomes 0, so less than the expected number may
        // be removed in total.
        remainder(i) = std::max(0.0f, left);
    }
    return remainder;
}

double SeparationIndex(double meanBefore, double sdBefore, double mean, double sd)
{
    const double d = (sdBefore + sd) / 2.0;
    // Written as a negation so that a NaN s.d. also gives kNoEstimate. Means 10 and 16 with s.d. 2
    // and 4 give 6 / 3 = 2.
    if (!(d > 0.0))
        return kNoEstimate;
    return (mean - meanBefore) / d;
}

Array1<double> ComputeSeparationIndices(const Array1<double>& means, const Array1<double>& sds)
{
    Array1<double> indices(means.lo(), means.hi(), 0.0);
    // The s.d. values are looked up by the index of the mean, not by position, so both arrays need
    // the same numbering.
    for (int i = means.lo() + 1; i <= means.hi(); ++i)
        indices(i) = sds.contains(i) && sds.contains(i - 1)
                         ? SeparationIndex(means(i - 1), sds(i - 1), means(i), sds(i))
                         : static_cast<double>(kNoEstimate);
    return indices;
}

Array2<double> TransformFrequencyMatrix(const Array2<double>& matrix, int mode)
{
    Array2<double> result(matrix.rowLo(), matrix.rowHi(), matrix.colLo(), matrix.colHi(), 0.0);
    if (mode < 1 || mode > 3)
        return result;
    for (int r = matrix.rowLo(); r <= matrix.rowHi(); ++r) {
        double sum = 0.0;
        for (int c = matrix.colLo(); c <= matrix.colHi(); ++c)
            sum += matrix(r, c);
        // Mode 1 skips this test, so its rows are copied whatever their sum.
        if (mode != 1 && !(sum > 0.0))
            continue; // a row without frequencies stays 0
        // A row 1, 3 sums to 4: mode 2 gives 25 and 75, mode 3 divides by 2 and gives 50 and 150.
        const double divisor = mode == 1 ? 1.0 : mode == 2 ? sum : std::sqrt(sum);
        for (int c = matrix.colLo(); c <= matrix.colHi(); ++c)
            result(r, c) = mode == 1 ? matrix(r, c) : matrix(r, c) * 100.0 / divisor;
    }
    return result;
}
