/*
 * Makes small length-frequency sets in memory and scores a growth curve over them step by step.
 * The data builders collect sample dates and rows of frequencies and hand them to BuildElefanData,
 * which moves the zero-based rows into one-based arrays. The reference score reads restructured
 * values along the curve, so its data and restructured arguments must come from the same set.
 * ScopedSpreadRuns stands apart: it sets shared switches that affect other runs until it is
 * destroyed.
 */
#include "ElefanFixtures.h"

#include "numerics/GrowthCurves.h"
#include "numerics/StockFormulas.h"

#include <cmath>
#include <utility>

ElefanData BuildElefanData(float sml, float ci, const std::vector<ElefanSampleDate>& dates,
                           const std::vector<std::vector<double>>& frequencies)
{
    LFQHeader header;
    header.NumSamples = static_cast<int>(dates.size());
    // The first row sets the class count for all samples, so no later row may be shorter.
    header.NumClasses = frequencies.empty() ? 0 : static_cast<int>(frequencies.front().size());
    header.SmallestML = sml;
    header.ClassInterval = ci;
    // One step fewer than there are classes: 5 classes of 2 from 10 end at 18.
    header.LargestML = sml + (header.NumClasses - 1) * static_cast<double>(ci);
    Array1<std::int16_t> day(0, header.NumSamples), month(0, header.NumSamples);
    Array2<double> f(1, header.NumSamples, 1, header.NumClasses);
    for (int s = 1; s <= header.NumSamples; ++s) {
        day(s) = static_cast<std::int16_t>(dates[s - 1].day);
        month(s) = static_cast<std::int16_t>(dates[s - 1].month);
        for (int c = 1; c <= header.NumClasses; ++c)
            f(s, c) = frequencies[s - 1][c - 1];
    }
    return MakeElefanData(header, day, month, f);
}

ElefanData InThousandths(const ElefanData& d)
{
    std::vector<ElefanSampleDate> dates;
    std::vector<std::vector<double>> frequencies;
    for (int s = 1; s <= d.numSamples; ++s) {
        dates.push_back({d.sampleDay(s), d.sampleMonth(s)});
        std::vector<double> row;
        for (int c = 1; c <= d.numClasses; ++c)
            row.push_back(d.frequencies(s, c));
        frequencies.push_back(row);
    }
    // Divided in double and rounded once; the largest midlength is worked out again from the
    // scaled values.
    return BuildElefanData(static_cast<float>(d.smallestML / 1000.0), static_cast<float>(d.classInterval / 1000.0),
                           dates, frequencies);
}

ElefanData GrowingStockData(int samples, int classes)
{
    return GrowingStockData(samples, classes, StockShape{});
}

ElefanData GrowingStockData(int samples, int classes, const StockShape& g)
{
    std::vector<ElefanSampleDate> dates;
    std::vector<std::vector<double>> freq;
    for (int s = 0; s < samples; ++s) {
        dates.push_back({15, s % 12 + 1});
        // Years since the first January. It runs on while the months start over: sample 12 is
        // January again, at t 1.04.
        const double t = s / 12.0 + 15.0 / 365.0;
        std::vector<double> row(static_cast<std::size_t>(classes), 0.0);
        for (int cohort = 0; cohort < g.cohorts; ++cohort) {
            const double birth = std::floor(t) - cohort + 0.25; // recruited each April
            const double age = t - birth;
            // Before April the newest cohort is not yet born: in the first sample t is 0.04, so
            // cohort 0 (birth 0.25) is skipped and cohort 1 (birth -0.75) has age 0.79.
            if (age <= 0)
                continue;
            const double mean = ComputeSeasonalVBGFLength(t, g.loo, g.k, birth, g.c, g.wp);
            const double sd = 1.0 + 0.05 * mean;
            const double n = 1000.0 * std::exp(-g.z * age);
            for (int j = 0; j < classes; ++j) {
                const double z = (g.sml + g.ci * j - mean) / sd;
                // Fish times class width times the normal density at the midlength, 2.5066 being
                // the square root of two pi. Rounding down gives whole fish and empties the tails.
                row[static_cast<std::size_t>(j)] += std::floor(n * g.ci * std::exp(-0.5 * z * z) / (sd * 2.5066));
            }
        }
        freq.push_back(row);
    }
    return BuildElefanData(static_cast<float>(g.sml), static_cast<float>(g.ci), dates, freq);
}

ElefanStock GrowingStock(int samples, int classes)
{
    ElefanStock stock{GrowingStockData(samples, classes), {}};
    stock.restructured = RestructureData(stock.data);
    return stock;
}

ElefanRunControl RunOnThreads(int n)
{
    ElefanRunControl control;
    control.threads = n;
    return control;
}

ScopedSpreadRuns::ScopedSpreadRuns(bool lastFirst)
{
    ElefanTestSeams().spreadSmallRuns = true;
    ElefanTestSeams().lastFirst = lastFirst;
    ElefanWidestRun(true);
}

// Clears both switches instead of putting back earlier values, so one nested inside another would
// end the outer one's effect too.
ScopedSpreadRuns::~ScopedSpreadRuns()
{
    ElefanTestSeams().spreadSmallRuns = false;
    ElefanTestSeams().lastFirst = false;
}

float ReferenceRn(const ElefanData& d, const ElefanRestructured& r, const ElefanCurve& cv, float& esp)
{
    // Needs a start length below Loo, or the logarithm is not finite. Length 30, Loo 60 and K 0.5
    // give ln(0.5) / 0.5 = -1.386 years.
    const float a = static_cast<float>(std::log(1.0 - static_cast<double>(cv.startLength) / cv.loo) / cv.k);
    return ReferenceRnWithAnchor(d, r, cv, a, esp);
}

float ReferenceRnWithAnchor(const ElefanData& d, const ElefanRestructured& r, const ElefanCurve& cv, float a, float& esp)
{
    static const int daysBefore[13] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    // A copy, because peaks are set to 0 once counted and r must serve other curves.
    Array2<float> work = r.RestructuredFrequencies;
    const auto time = [&](int s) {
        // Sample 0 means time 0. 15 March is (15 + 59) / 365 = 0.203; the month indexes the table,
        // so it must be 1 to 12.
        return s == 0 ? 0.0f : static_cast<float>(d.sampleDay(s) + daysBefore[d.sampleMonth(s)]) / 365.0f;
    };
    const float t1 = time(static_cast<int>(std::nearbyint(cv.startSample)));
    // The seasonal term shifts t0: with c 0.5 and t1 a quarter year before wp the sine is 1, and
    // t0 moves 0.5 / 6.283 = 0.08 year later.
    const float t0 = cv.c == 0.0f ? t1 + a
                                  : static_cast<float>(t1 + a + cv.c * std::sin(6.28318530717958 * (t1 - cv.wp + 0.5)) /
                                                                    6.28318530717958);
    const auto length = [&](float t) {
        const double l = cv.c == 0.0f ? ComputeVBGFLength(t, cv.loo, cv.k, t0)
                                      : ComputeSeasonalVBGFLength(t, cv.loo, cv.k, t0, cv.c, cv.wp);
        const float v = static_cast<float>(static_cast<float>(l) +
                                           LengthScaleOf(d.classInterval, d.largestML, d.unit).curveOffset());
        return v < 0.0f ? 0.0f : v;
    };
    const float half = d.classInterval / 2.0f;
    const float upper = d.largestML + half;
    const float cap = static_cast<float>(0.95 * cv.loo);
    esp = 0.0f;
    for (int s = 1; s <= d.numSamples; ++s) {
        const float lo = d.firstML(s) - half, hi = d.lastML(s) + half;
        const auto hit = [&](float l) {
            if (l < lo || l > hi)
                return;
            // Limits are summed in single precision, since a product could round differently and
            // put a length lying on a limit into the neighbouring class.
            float b = d.smallestML - half;
            for (int c = 1; c <= d.numClasses + 2; ++c) {
                // A length equal to hi passes the range test but lies at the start of the next
                // class, so it adds nothing: last midlength 10 and interval 2 give hi 11.
                if (hi <= b)
                    return;
                if (b <= l && l < b + d.classInterval) {
                    esp += work(s, c);
                    // A peak counts once: meeting 0.643 in the run 0.034, 0.643, 0.034 adds 0.643
                    // and clears all three. Troughs stay, so each meeting subtracts again.
                    if (work(s, c) > 0.0f) {
                        for (int u = c; u <= d.numClasses && work(s, u) > 0.0f; ++u)
                            work(s, u) = 0.0f;
                        for (int u = c - 1; u >= 1 && work(s, u) > 0.0f; --u)
                            work(s, u) = 0.0f;
                    }
                    return;
                }
                b = b + d.classInterval;
            }
        };
        float t = time(s);
        float l = length(t);
        // Sample dates carry no year, so the curve is followed back in whole years to a length at
        // or below the range. Lengths cut to 0 end the walk even if lo is negative.
        while (l > lo && l > 0.0f) {
            t -= 1.0f;
            l = length(t);
        }
        do {
            hit(l);
            t += 1.0f;
            // A Loo below the upper limit may keep the curve from ever passing hi, so the trace
            // then stops at 95 % of Loo: at Loo 80 and upper limit 82, above 76.
            l = length(t);
        } while (l <= hi && (upper <= cv.loo || l <= cap));
    }
    return ElefanScoreFromSums(esp, r.AvailableSumOfPeaks);
}

// The draws come in a fixed order, so adding or moving one changes everything drawn after it for
// the same seed.
ElefanData RandomElefanFile(std::uint32_t seed, bool fromZero)
{
    std::uint32_t state = seed * 2654435761u + 12345u;
    const auto next = [&] {
        state = state * 1664525u + 1013904223u;
        // Keeps the upper 24 bits, so the result stays below 1 and next() * 4 gives an index of at
        // most 3.
        return static_cast<double>(state >> 8) / 16777216.0; // 0..1
    };
    const int samples = 3 + static_cast<int>(next() * 3);
    const int classes = 14 + static_cast<int>(next() * 12);
    const float intervals[] = {0.5f, 1.0f, 2.0f, 2.5f};
    const float ci = intervals[static_cast<int>(next() * 4)];
    const float sml = fromZero ? ci / 2.0f : static_cast<float>(1 + static_cast<int>(next() * 20)) * ci;
    std::vector<ElefanSampleDate> dates;
    std::vector<std::vector<double>> freq;
    for (int s = 0; s < samples; ++s) {
        dates.push_back({1 + static_cast<int>(next() * 28), 1 + static_cast<int>(next() * 12)});
        std::vector<double> row(static_cast<std::size_t>(classes), 0.0);
        const int humps = 1 + static_cast<int>(next() * 3);
        for (int h = 0; h < humps; ++h) {
            const double centre = next() * classes, width = 0.5 + next() * 2.5, height = 5 + next() * 60;
            for (int c = 0; c < classes; ++c)
                row[static_cast<std::size_t>(c)] +=
                    std::floor(height * std::exp(-0.5 * (c - centre) * (c - centre) / (width * width)));
        }
        freq.push_back(row);
    }
    return BuildElefanData(sml, ci, dates, freq);
}

float LooWithCapOnClassLimit(const ElefanData& d, float fraction)
{
    // The class limits as the score accumulates them, the highest first.
    const float half = d.classInterval / 2.0f;
    const float upper = d.largestML + half;
    std::vector<float> limits;
    for (float b = d.smallestML - half; b < upper; b += d.classInterval)
        limits.push_back(b);
    for (auto it = limits.rbegin(); it != limits.rend(); ++it) {
        const float b = *it;
        if (!(b > 0.0f) || b > fraction * 0.95f * upper)
            continue;
        // The quotient is only near a fitting Loo, so the search starts eight floats lower and
        // tries sixteen.
        float loo = static_cast<float>(static_cast<double>(b) / 0.95);
        for (int step = 0; step < 8; ++step)
            loo = std::nextafter(loo, 0.0f);
        for (int step = 0; step < 16; ++step, loo = std::nextafter(loo, upper))
            if (static_cast<float>(0.95 * static_cast<double>(loo)) == b && loo < upper)
                return loo;
    }
    return 0.0f;
}

ElefanData CapOnClassLimitFile()
{
    constexpr int kClasses = 72;
    const auto humps = [](std::initializer_list<std::pair<double, double>> centresAndHeights) {
        std::vector<double> row(kClasses, 0.0);
        for (const auto& [centre, height] : centresAndHeights)
            for (int c = 0; c < kClasses; ++c) {
                const double ml = 10.5 + c;
                // The standard deviation is 2 cm, and rounding down empties classes more than 5 cm
                // from the centre, which keeps the January humps apart.
                row[static_cast<std::size_t>(c)] += std::floor(height * std::exp(-0.5 * (ml - centre) * (ml - centre) / 4.0));
            }
        return row;
    };
    std::vector<double> june = humps({{60.5, 40}});
    // Midlength 10.5 + 66 = 76.5, clear of the hump that ends at 65.5; it extends the June range
    // to 77, so a length of 76 falls inside.
    june[66] = 60; // 76 to 77 cm
    return BuildElefanData(10.5f, 1.0f, {{15, 1}, {5, 6}}, {humps({{25.5, 50}, {40.5, 50}, {55.5, 40}}), june});
}
