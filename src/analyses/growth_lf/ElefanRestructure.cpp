#include "analyses/growth_lf/ElefanRestructure.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {
// Nearest whole number, halves to even; values far outside any class index
// (or not a number) map to -1, which every caller treats as out of range.
int nearest(float x)
{
    return std::fabs(x) < 1.0e9f ? static_cast<int>(std::nearbyint(x)) : -1;
}
} // namespace

ElefanRestructured RestructureData(const ElefanData& data)
{
    const int ns = data.numSamples;
    const int nc = data.numClasses;
    const float sml = data.smallestML;
    const float ci = data.classInterval;

    ElefanRestructured out;
    out.RestructuredFrequencies.resize(0, ns, 0, nc + 2, 0.0f);
    float asp = 0.0f;
    if (!(ci > 0.0f) || ns < 1 || nc < 1)
        return out;

    // Per-sample values of positions -2..n+2, stored from index 0 (offset 2).
    std::vector<float> f, q, r;
    // Restructured values of each sample, placed into the matrix afterwards.
    std::vector<std::vector<float>> perSample(static_cast<std::size_t>(ns + 1));

    for (int s = 1; s <= ns; ++s) {
        const float lo = (data.firstML(s) - sml) / ci + 1.0f;
        const int n = nearest((data.lastML(s) - data.firstML(s)) / ci + 1.0f);
        if (n <= 0)
            continue; // a sample without fish keeps 0 everywhere
        const auto at = [](std::vector<float>& v, int k) -> float& { return v[static_cast<std::size_t>(k + 2)]; };
        f.assign(static_cast<std::size_t>(n + 5), 0.0f);
        q.assign(static_cast<std::size_t>(n + 5), 0.0f);
        r.assign(static_cast<std::size_t>(n + 5), 0.0f);
        for (int k = 1; k <= n; ++k) {
            const int c = nearest(lo + static_cast<float>(k - 1));
            at(f, k) = (c >= 1 && c <= nc) ? data.frequencies(s, c) : 0.0f;
        }

        // Five-class running average, always divided by 5, and quotients.
        for (int k = 1; k <= n; ++k) {
            const float ma = (at(f, k - 2) + at(f, k - 1) + at(f, k) + at(f, k + 1) + at(f, k + 2)) / 5.0f;
            at(q, k) = ma != 0.0f ? at(f, k) / ma : 0.0f;
        }
        float sumQ = 0.0f;
        for (int k = 1; k <= n; ++k)
            sumQ += at(q, k);
        const float m = sumQ / static_cast<float>(n);
        if (m == 0.0f)
            continue;
        for (int k = 0; k <= n; ++k)
            at(r, k) = at(q, k) / m - 1.0f;

        // Isolated peaks: halve a non-negative value once per empty neighbour
        // (outside the sample's range, or a class of frequency 0).
        for (int k = 1; k <= n; ++k) {
            if (!(at(r, k) >= 0.0f))
                continue;
            int count = 0;
            for (int j : {k - 2, k - 1, k + 1, k + 2}) {
                if (j < 1 || j > n || at(r, j) <= -1.0f)
                    ++count;
            }
            for (int i = 0; i < count; ++i)
                at(r, k) *= 0.5f;
        }
        for (int k = 0; k <= n; ++k)
            if (at(r, k) == -1.0f)
                at(r, k) = 0.0f;

        // Balance the troughs against the peaks.
        float sp = 0.0f, sn = 0.0f;
        for (int k = 0; k <= n; ++k) {
            if (at(r, k) > 0.0f)
                sp += at(r, k);
            else
                sn += at(r, k);
        }
        const float ratio = sn != 0.0f ? sp / sn : 1.0f;
        for (int k = 0; k <= n; ++k)
            if (at(r, k) < 0.0f)
                at(r, k) *= -ratio;

        // Available sum of peaks: the height of every run of positive values.
        int k = 1;
        while (k <= n) {
            if (at(r, k) > 0.0f) {
                float height = at(r, k);
                while (k <= n && at(r, k) > 0.0f) {
                    if (at(r, k) > height)
                        height = at(r, k);
                    ++k;
                }
                asp += height;
            }
            ++k;
        }

        auto& values = perSample[static_cast<std::size_t>(s)];
        values.assign(static_cast<std::size_t>(n + 1), 0.0f);
        for (int j = 1; j <= n; ++j)
            values[static_cast<std::size_t>(j)] = at(r, j);
    }
    out.AvailableSumOfPeaks = asp;

    auto& rm = out.RestructuredFrequencies;
    for (int s = 1; s <= ns; ++s) {
        const auto& values = perSample[static_cast<std::size_t>(s)];
        const float offset = (data.firstML(s) - sml) / ci;
        for (int k = 1; k < static_cast<int>(values.size()); ++k) {
            const int c = nearest(offset + static_cast<float>(k));
            if (c >= 1 && c <= nc)
                rm(s, c) = values[static_cast<std::size_t>(k)];
        }
        // The last two classes of the file: a trough in the class before the
        // last is halved, one in the last class dropped.
        for (int c = 1; c <= nc; ++c) {
            if (c == nc - 1 && rm(s, c) < 0.0f)
                rm(s, c) *= 0.5f;
            if (c == nc && rm(s, c) < 0.0f)
                rm(s, c) = 0.0f;
        }
    }
    return out;
}

QString ElefanNoFishMessage()
{
    return QStringLiteral("The length frequencies hold no peaks to score (the available sum of peaks is 0). Please check the data.");
}

QString ElefanClassIntervalMessage()
{
    return QStringLiteral("The class interval of the file must be greater than 0. Please check the data.");
}

QString ElefanLengthStepMessage()
{
    return QStringLiteral("The class interval is too small for the lengths of the file: its starting lengths, half a "
                          "class apart, cannot be told apart. Please check the data.");
}

bool ElefanLengthStepsDistinct(const ElefanData& data)
{
    // Every length ELEFAN I steps through lies within half a class beyond the
    // classes of some sample, inside SML - CI .. LML + CI; at the largest
    // magnitude there, half a class must be at least the spacing of
    // single-precision numbers, so that each step changes the length.
    const float half = data.classInterval / 2.0f;
    const float largest = std::max(std::fabs(data.smallestML - data.classInterval),
                                   std::fabs(data.largestML + data.classInterval));
    if (!std::isfinite(largest) || !std::isfinite(half))
        return false;
    const float spacing = std::nextafter(largest, std::numeric_limits<float>::infinity()) - largest;
    return half >= spacing;
}

QString ElefanMonthMessage(int sample)
{
    return QStringLiteral("The sampling month of sample %1 is not between 1 and 12. Please check the data.").arg(sample);
}

ElefanCheck CheckElefanData(const ElefanData& data, const ElefanRestructured& restructured)
{
    if (!(data.classInterval > 0.0f))
        return ElefanCheck::Fail(ElefanClassIntervalMessage(), QStringLiteral("Invalid Data"));
    if (!ElefanLengthStepsDistinct(data))
        return ElefanCheck::Fail(ElefanLengthStepMessage(), QStringLiteral("Invalid Data"));
    for (int s = 1; s <= data.numSamples; ++s) {
        const int month = data.sampleMonth(s);
        if (month < 1 || month > 12)
            return ElefanCheck::Fail(ElefanMonthMessage(s), QStringLiteral("Invalid Data"));
    }
    if (data.numSamples < 1 || data.numClasses < 1 || !(restructured.AvailableSumOfPeaks > 0.0f))
        return ElefanCheck::Fail(ElefanNoFishMessage(), QStringLiteral("Insufficient Data"));
    return ElefanCheck::Pass();
}
