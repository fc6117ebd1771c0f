#include "datafiles/LengthClasses.h"

#include "datafiles/FileHelpers.h"
#include "datafiles/SharedData.h"
#include "numerics/DataUnit.h"
#include "numerics/ScalarHelpers.h"

#include <QDate>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

std::int32_t ComputeClassNumber(double x, double firstMidlength, double width)
{
    const double k = std::nearbyint((x - firstMidlength) / width + 1.0);
    // A length no class can hold (or a width of 0) has no class number.
    if (!std::isfinite(k) || std::fabs(k) > 2147483647.0)
        return 0;
    return static_cast<std::int32_t>(k);
}

double ComputeClassMidlength(std::int32_t i, double firstMidlength, double width)
{
    return (i - 1) * width + firstMidlength;
}

float MoveMidpoint(float x, float oldWidth, float newWidth) { return x - oldWidth / 2 + newWidth / 2; }

namespace {
constexpr int kMostMidlengthDecimals = 9;

// The decimals of the shortest fixed-point text that reads back as the same
// 32-bit number (0.0125f: "0.0125", 4), as the files store midlengths.
int WrittenDecimals(double value)
{
    const auto single = static_cast<float>(value);
    if (!std::isfinite(single))
        return 0;
    char text[64];
    const auto [end, fault] = std::to_chars(text, text + sizeof text, std::fabs(single), std::chars_format::fixed);
    if (fault != std::errc())
        return 0;
    const char* point = std::find(text, end, '.');
    return point == end ? 0 : static_cast<int>(end - point - 1);
}
} // namespace

double LengthAsWritten(double length)
{
    if (!std::isfinite(length))
        return length;
    return RoundToDecimals(static_cast<float>(length), WrittenDecimals(length));
}

UnitOfLength UnitNamed(const QString& name)
{
    const std::string text = name.toStdString();
    return UnitNamed(std::string_view(text));
}

int MidlengthDecimals(double classWidth, double firstMidlength, UnitOfLength unit, int least)
{
    return StepDecimals(classWidth, firstMidlength, classWidth, unit, least);
}

int StepDecimals(double step, double first, double classWidth, UnitOfLength unit, int least)
{
    if (!(step > 0) || !std::isfinite(step))
        return least;
    const int own = std::min(LengthScaleOf(classWidth, first, unit).decimals(least), kMostMidlengthDecimals);
    // The decimals of the unit at or below the step, with 5 % of room for
    // the rounding of the lengths it was taken from.
    const double needed = std::ceil(-std::log10(step) - 0.02);
    const int apart = static_cast<int>(std::min(needed, double{kMostMidlengthDecimals}));
    // Every length is the first plus whole steps: shown with the decimals
    // the first and the step are written with, none of them sits on a half
    // of the last decimal shown (0.0125 + k * 0.001, 10 + k * 0.25). A step
    // written with more than one decimal beyond its unit is one taken from
    // two rounded lengths (0.000991), whose digits tell nothing.
    const int written = std::min(WrittenDecimals(first), kMostMidlengthDecimals);
    const int stepWritten = WrittenDecimals(step);
    return std::max({own, apart, written, stepWritten <= apart + 1 ? stepWritten : apart});
}

UnevenLength FindUnevenLength(const std::vector<float>& lengths)
{
    if (lengths.size() < 2)
        return {};
    const double first = lengths[0], second = lengths[1];
    if (!(second > first))
        return {2, true};
    const double step = second - first;
    for (std::size_t i = 2; i < lengths.size(); ++i) {
        const double before = lengths[i - 1], here = lengths[i];
        if (!(here > before))
            return {static_cast<int>(i) + 1, true};
        // Each stored length is off its decimal value by at most half a unit
        // in the last place of a float (FLT_EPSILON / 2 relative), so two
        // steps of one even series differ by at most the sum of the four
        // lengths' halves; twice that allows for a writer that added the
        // interval in single precision.
        const double tolerance = std::numeric_limits<float>::epsilon() *
                                 (std::fabs(here) + std::fabs(before) + std::fabs(first) + std::fabs(second));
        if (std::fabs((here - before) - step) > tolerance)
            return {static_cast<int>(i) + 1, false};
    }
    return {};
}

bool FillLFRecord(SampleLF& sample)
{
    const Array1<double>& f = sample.Frequencies;
    int first = f.lo();
    double lower = sample.LowerLimit;
    while (first <= f.hi() && !(f(first) > 0)) {
        lower += sample.ClassInterval;
        ++first;
    }
    if (first > f.hi())
        return false;
    int last = f.hi();
    while (last > first && !(f(last) > 0))
        --last;
    Array1<double> kept(0, last - first);
    for (int i = first; i <= last; ++i)
        kept(i - first) = f(i);
    sample.NumClasses = kept.size();
    sample.LowerLimit = static_cast<float>(lower);
    sample.UpperLimit = static_cast<float>(static_cast<double>(sample.ClassInterval) * sample.NumClasses + lower);
    const auto [mn, mx] = std::minmax_element(kept.begin(), kept.end());
    sample.MinFrequency = static_cast<float>(*mn);
    sample.MaxFrequency = static_cast<float>(*mx);
    sample.Frequencies = std::move(kept);
    return true;
}

SampleLF GetSampleLF(std::int32_t s, bool* ok)
{
    SampleLF sample;
    sample.Unit = ActiveDataHeader.Unit;
    sample.SmallestML = ActiveDataHeader.SmallestML;
    sample.ClassInterval = static_cast<float>(ActiveDataHeader.ClassInterval);
    sample.LowerLimit = static_cast<float>(ActiveDataHeader.SmallestML - sample.ClassInterval / 2.0);
    bool good = s >= LFFrequencies.rowLo() && s <= LFFrequencies.rowHi();
    if (good) {
        sample.Frequencies.resize(0, LFFrequencies.cols() - 1);
        for (int c = 0; c < LFFrequencies.cols(); ++c)
            sample.Frequencies(c) = LFFrequencies(s, LFFrequencies.colLo() + c);
        good = FillLFRecord(sample);
    }
    if (!good) {
        sample.Frequencies.resize(0, -1);
        sample.NumClasses = 0;
    }
    if (ok)
        *ok = good;
    return sample;
}

Array1<float> ComputeClassLimits(const SampleLF& sample, bool dropLast)
{
    const int count = std::max(0, sample.NumClasses - (dropLast ? 1 : 0));
    Array1<float> limits(0, count - 1);
    for (int k = 0; k < count; ++k)
        limits(k) = sample.LowerLimit + sample.ClassInterval * static_cast<float>(k + 1);
    return limits;
}

QString FormatDate(std::int32_t year, std::int32_t month, std::int32_t day)
{
    return QStringLiteral("%1/%2/%3")
        .arg(day, 2, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(year, 4, 10, QLatin1Char('0'));
}

bool IsValidDate(const QString& day, const QString& month, const QString& year)
{
    if (day.isEmpty() || month.isEmpty() || year.size() != 4)
        return false;
    bool okD = false, okM = false, okY = false;
    const int d = day.trimmed().toInt(&okD);
    const int m = month.trimmed().toInt(&okM);
    const int y = year.trimmed().toInt(&okY);
    return okD && okM && okY && IsCalendarDate(y, m, d);
}

bool IsCalendarDate(double year, double month, double day)
{
    const auto whole = [](double v) { return std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e6; };
    if (!whole(year) || !whole(month) || !whole(day))
        return false;
    return QDate::isValid(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day));
}

bool IsDateTheCalendarLacks(const QString& day, const QString& month, const QString& year)
{
    bool okD = false, okM = false, okY = false;
    const double d = day.trimmed().toDouble(&okD);
    const double m = month.trimmed().toDouble(&okM);
    const double y = year.trimmed().toDouble(&okY);
    return okD && okM && okY && !IsCalendarDate(y, m, d);
}

QString DatesTheCalendarLacksNote(const QStringList& records)
{
    if (records.isEmpty())
        return {};
    return (records.size() == 1 ? QStringLiteral("Record %1 holds a date the calendar lacks")
                                : QStringLiteral("Records %1 hold dates the calendar lacks"))
               .arg(records.join(QStringLiteral(", "))) +
           QStringLiteral(" (such as 31 February or month 13). The analyses refuse the file until it is corrected; "
                          "please correct the date before saving.");
}

QString StoredDateText(double year, double month, double day)
{
    const auto text = [](double v) { return QString::number(v, 'g', 10); };
    return text(day) + QLatin1Char('/') + text(month) + QLatin1Char('/') + text(year);
}

std::array<std::int32_t, 3> ParseHeaderDate(const QString& text, bool* ok)
{
    const QString d = GetToken(text, QStringLiteral("()"), 2);
    bool okD = false, okM = false, okY = false;
    const int day = GetToken(d, QStringLiteral("/"), 1).toInt(&okD);
    const int month = GetToken(d, QStringLiteral("/"), 2).toInt(&okM);
    const int year = GetToken(d, QStringLiteral("/"), 3).toInt(&okY);
    const bool good = okD && okM && okY;
    if (ok)
        *ok = good;
    return good ? std::array<std::int32_t, 3>{year, month, day} : std::array<std::int32_t, 3>{0, 0, 0};
}
