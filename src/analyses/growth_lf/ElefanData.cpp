#include "analyses/growth_lf/ElefanData.h"

#include "common/NumericInput.h"
#include "datafiles/LengthClasses.h"
#include "numerics/DataUnit.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

ElefanData MakeElefanData(const LFQHeader& header, const Array1<std::int16_t>& day,
                          const Array1<std::int16_t>& month, const Array2<double>& frequencies)
{
    ElefanData d;
    d.numSamples = header.NumSamples;
    d.numClasses = header.NumClasses;
    d.smallestML = static_cast<float>(header.SmallestML);
    d.largestML = static_cast<float>(header.LargestML);
    d.classInterval = static_cast<float>(header.ClassInterval);
    d.unit = UnitNamed(header.Unit);
    const int n = d.numSamples;
    const int nc = d.numClasses;
    d.firstML.resize(0, n);
    d.lastML.resize(0, n);
    d.frequencies.resize(0, n, 0, nc);
    d.sampleDay.resize(0, n);
    d.sampleMonth.resize(0, n);
    for (int s = 1; s <= n; ++s) {
        d.sampleDay(s) = day(s);
        d.sampleMonth(s) = month(s);
        for (int c = 1; c <= nc; ++c)
            d.frequencies(s, c) = static_cast<float>(frequencies(s, c));
        // Walk in from both ends over the empty classes, accumulating the
        // midlength by class interval.
        float last = d.largestML;
        for (int c = nc; c >= 1 && d.frequencies(s, c) == 0.0f; --c)
            last -= d.classInterval;
        float first = d.smallestML;
        for (int c = 1; c <= nc && d.frequencies(s, c) == 0.0f; ++c)
            first += d.classInterval;
        d.firstML(s) = first;
        d.lastML(s) = last;
    }
    return d;
}

ElefanData CopyElefanDataFromSharedModel()
{
    return MakeElefanData(ActiveDataHeader, SampleDay, SampleMonth, LFFrequencies);
}

ElefanCheck ElefanCheck::Fail(const QString& text, const QString& title)
{
    ElefanCheck check;
    check.ok = false;
    check.message.icon = MsgIcon::Exclamation;
    check.message.title = title;
    check.message.text = text;
    check.message.buttons = MsgButtons::OK;
    return check;
}

ElefanDefaults ReadDefaultsELEFAN(float lmax, double classInterval, UnitOfLength unit)
{
    ElefanDefaults d;
    const LengthScale scale = LengthScaleOf(classInterval, lmax, unit);
    d.unit = scale.unit;
    if (d.unit.power == 0) {
        d.surfaceLooFrom = std::floor(lmax / 2.0f);
        d.surfaceLooTo = std::floor(lmax * 1.5f) + 1.0;
        d.scanLoo = static_cast<double>(lmax) * 1.05;
    } else {
        // Lmax as the same data in the unit the rule counts (259.5 for
        // 0.2595 m, which a 32-bit length holds as 0.25949999), so that
        // every default is that of the file in that unit, read back.
        const auto inUnits = static_cast<float>(d.unit.toUnits(lmax));
        d.surfaceLooFrom = d.unit.fromUnits(std::floor(inUnits / 2.0f));
        d.surfaceLooTo = d.unit.fromUnits(std::floor(inUnits * 1.5f) + 1.0);
        d.stepLoo = scale.searchStep();
        // The seed of Loo as that file shows it, two decimals (272.48),
        // rounded there once: 0.27248 m, not the 0.27247 of 0.25949999 x
        // 1.05 rounded to five decimals.
        const QString shown = FormatNumber(static_cast<double>(inUnits) * 1.05, QStringLiteral("0.00"), QLocale::c());
        d.scanLoo = d.unit.fromUnits(shown.toDouble());
    }
    return d;
}

std::vector<float> StartingLengths(const ElefanData& data, int sample)
{
    std::vector<float> lengths;
    if (sample < 1 || sample > data.numSamples || !(data.classInterval > 0.0f))
        return lengths;
    const float half = data.classInterval / 2.0f;
    return HalfClassLengths(data.firstML(sample) - half, data.lastML(sample) + half, half);
}

std::vector<float> HalfClassLengths(float first, float last, float half)
{
    std::vector<float> lengths;
    if (!(half > 0.0f) || !(first <= last) || !std::isfinite(first) || !std::isfinite(last))
        return lengths;
    // Where half is at least the spacing of single-precision numbers at
    // these lengths (CheckElefanData), each rounded step advances by at least
    // half / 2, so this count never cuts the list short; where a step is
    // smaller it ends a list that the accumulation alone would never end.
    const double steps = 2.0 * std::floor((static_cast<double>(last) - first) / half) + 3.0;
    const int count = steps < 1.0e6 ? static_cast<int>(steps) : 1000000;
    lengths.reserve(static_cast<std::size_t>(std::min(count, 4096)));
    float l = first;
    for (int i = 0; i < count && l <= last; ++i) {
        lengths.push_back(l);
        l += half;
    }
    return lengths;
}

QString ShortestSingleText(float value)
{
    for (int digits = 1; digits <= 9; ++digits) {
        const QString text = QString::number(static_cast<double>(value), 'g', digits);
        if (text.toFloat() == value)
            return NumberToText(text.toDouble());
    }
    return NumberToText(static_cast<double>(value));
}
