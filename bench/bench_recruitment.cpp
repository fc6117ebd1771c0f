// Recruitment pattern, its decomposition and the growth estimate from linked means.
#include "analyses/mpa/Linking.h"
#include "analyses/mpa/Recruitment.h"

#include <QDate>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {
// 500 samples of 300 classes of 0.5 cm, two humps drifting with the date.
RecruitmentData RecruitmentFixture()
{
    const int ns = 500, nc = 300;
    RecruitmentData d;
    d.header.SmallestML = 2;
    d.header.ClassInterval = 0.5;
    d.header.NumSamples = ns;
    d.header.NumClasses = nc;
    // The per-sample arrays run from 1 to ns and the frequencies also count classes from 1, so the
    // loops below start at 1.
    d.day.resize(1, ns, 0);
    d.month.resize(1, ns, 0);
    d.year.resize(1, ns, 0);
    d.frequencies.resize(1, ns, 1, nc, 0.0);
    for (int s = 1; s <= ns; ++s) {
        // Dates advance one day per sample through 28-day months, valid even in February. With 336
        // = 28 * 12, s = 336 gives day 1, month 1 of 1991, so the order stays strictly ascending.
        d.day(s) = static_cast<std::int16_t>(1 + s % 28);
        d.month(s) = static_cast<std::int16_t>(1 + (s / 28) % 12);
        d.year(s) = static_cast<std::int16_t>(1990 + s / 336);
        // The humps move up 4 classes per sample and start again every twelfth. Their peaks stay
        // within classes 60 to 104 and 170 to 214, well inside the 300.
        const double shift = (s % 12) * 4.0;
        for (int c = 1; c <= nc; ++c) {
            const double a = (c - 60 - shift) / 12.0, b = (c - 170 - shift) / 20.0;
            d.frequencies(s, c) = std::floor(80 * std::exp(-a * a) + 30 * std::exp(-b * b));
        }
    }
    return d;
}

RecruitmentInput SeasonalInput(int samples)
{
    RecruitmentInput in;
    in.chosen.assign(static_cast<std::size_t>(samples), true);
    in.rule = CatchTransform::PercentOfTotal;
    in.temporalWeighting = true;
    in.restructured = true;
    // The last class lies at 2 + 299 * 0.5 = 151.5, below this Loo, so log(1 - L / Loo) of the
    // growth curve is finite for every class.
    in.Loo = 160;
    in.K = 0.6;
    in.C = 0.5;
    in.WP = 0.2;
    in.t0 = -0.1;
    return in;
}

void BM_RecruitmentPattern(benchmark::State& state)
{
    const RecruitmentData d = RecruitmentFixture();
    const RecruitmentInput in = SeasonalInput(d.numSamples());
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeRecruitmentPattern(d, in));
}
BENCHMARK(BM_RecruitmentPattern)->Unit(benchmark::kMillisecond);

void BM_DecomposeRecruitment(benchmark::State& state)
{
    const RecruitmentData d = RecruitmentFixture();
    const RecruitmentPattern p = ComputeRecruitmentPattern(d, SeasonalInput(d.numSamples()));
    // The pattern is read from index 1 to 12 and moved to 0 to 11 here, so p.value[12] lands in
    // values[11].
    std::array<double, 12> values{};
    for (int q = 1; q <= 12; ++q)
        values[static_cast<std::size_t>(q - 1)] = p.value[static_cast<std::size_t>(q)];
    for (auto _ : state)
        benchmark::DoNotOptimize(DecomposeRecruitment(values, 3, 8));
}
BENCHMARK(BM_DecomposeRecruitment)->Unit(benchmark::kMicrosecond);

// 2,000 links in 200 series of ten links each, along Loo 60, K 0.5.
void BM_GrowthFromLinks(benchmark::State& state)
{
    LinkTable links;
    SeriesTable series;
    for (int s = 1; s <= 200; ++s) {
        double t = 0.2 + (s % 7) * 0.1;
        QDate date(1990 + s % 5, 1 + s % 12, 1 + s % 27);
        // Eleven points give ten links, since a link joins a point to the one before it.
        for (int k = 0; k <= 10; ++k) {
            const double L = 60 * (1 - std::exp(-0.5 * t)) + ((s + k) % 3) * 0.1;
            SeriesRow r;
            r[1] = LinkCellText(L);
            r[3] = QString::number(date.day());
            r[4] = QString::number(date.month());
            r[5] = QString::number(date.year());
            r[6] = QString::number(s);
            // The first point of a series has no predecessor. Without this test it would be linked
            // to the last point of the series before. The row is pushed only after its link is
            // built, so back() is still the previous point.
            if (k > 0) {
                const SeriesRow& p = series.back();
                links.push_back({p[3], p[4], p[5], p[1], r[3], r[4], r[5], r[1]});
            }
            series.push_back(r);
            date = date.addDays(45);
            // Age keeps pace with the date: 45 days are about 0.123 year. The divisor must be
            // floating point, as 45 / 365 in integers is 0.
            t += 45 / 365.0;
        }
    }
    for (auto _ : state) {
        // Each iteration fills a fresh copy, so none starts from ages already filled in. The copy
        // is part of the time.
        SeriesTable work = series;
        const GrowthFromLinks g = ComputeGrowthFromLinks(links);
        FillRelativeAges(work, g);
        benchmark::DoNotOptimize(work);
    }
}
BENCHMARK(BM_GrowthFromLinks)->Unit(benchmark::kMillisecond);
} // namespace
