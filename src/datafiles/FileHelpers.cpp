/*
 * Shared helpers for text, dates, tolerances and lists, which keep no state between calls. Header
 * dates take the longest path: ParseHeaderDates cuts each text with GetToken, which asks
 * IsDelimiterAt about one character at a time, and DateSerial turns the three numbers into a date.
 * Positions and tokens count from 1, and 0 or an empty or invalid value reports that nothing was
 * found.
 */
#include "datafiles/FileHelpers.h"

#include <cmath>

bool IsInList(const QString& value, const QStringList& list) { return list.contains(value, Qt::CaseSensitive); }

bool IsInList(double value, const std::vector<double>& list)
{
    for (double v : list)
        if (v == value)
            return true;
    return false;
}

QString RemarksWithNote(const QString& remarks, const QString& note)
{
    // Trimming only decides whether the remarks count as blank; kept remarks retain their own
    // spaces.
    return remarks.trimmed().isEmpty() ? note : remarks + QStringLiteral("; ") + note;
}

bool IsDelimiterAt(const QString& delimiters, const QString& text, int position)
{
    if (position < 1 || position > text.size())
        return false;
    return delimiters.contains(text.at(position - 1), Qt::CaseInsensitive);
}

QString GetToken(const QString& text, const QString& delimiters, int n)
{
    if (n < 1)
        return QString();
    int count = 0;
    int i = 1;
    const int len = static_cast<int>(text.size());
    while (i <= len) {
        while (i <= len && IsDelimiterAt(delimiters, text, i))
            ++i;
        if (i > len)
            break;
        const int start = i;
        while (i <= len && !IsDelimiterAt(delimiters, text, i))
            ++i;
        // With delimiters "/-.", "12//3/1990" and n = 2 gives "3": the inner loop above skips both
        // slashes, so no empty token is counted.
        if (++count == n)
            return text.mid(start - 1, i - start);
    }
    return QString();
}

QDate DateSerial(int year, int month, int day)
{
    // Months beyond 1..12 move the year; days beyond the month move the date.
    const qint64 m0 = static_cast<qint64>(month) - 1;
    // Rounds down for negative months too, where plain division would round towards zero. Month 0
    // gives m0 = -1, a shift of -1 and m = 12: December of the year before.
    const qint64 yearShift = m0 >= 0 ? m0 / 12 : -((11 - m0) / 12);
    const int m = static_cast<int>(m0 - yearShift * 12 + 1);
    const qint64 y = static_cast<qint64>(year) + yearShift;
    if (y < -9999 || y > 9999)
        return QDate(); // beyond the calendar
    const QDate first(static_cast<int>(y), m, 1);
    return first.addDays(static_cast<qint64>(day) - 1);
}

double DateToSerial(const QDate& date) { return static_cast<double>(QDate(1899, 12, 30).daysTo(date)); }

QDate SerialToDate(double serial)
{
    // Day serials of the years 1 to 9999; anything else (a damaged field,
    // 1e300, infinity) is no date, and is checked before the conversion.
    constexpr double kFirst = -693593.0; // 1 January 1
    constexpr double kLast = 2958465.0;  // 31 December 9999
    // Written as a negated range so that NaN, which fails both comparisons, is refused as well.
    if (!(serial >= kFirst && serial < kLast + 1.0))
        return QDate();
    // Floor, not truncation, keeps a time of day on its own date before the epoch: -0.5 becomes
    // -1, 29 December 1899.
    return QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(serial)));
}

Array1<QDate> ParseHeaderDates(const Array1<QString>& texts, int yearToken, int monthToken, int dayToken, bool* ok)
{
    Array1<QDate> dates(texts.lo(), texts.hi());
    bool allOk = true;
    const QString set = QStringLiteral("/-.");
    for (int i = texts.lo(); i <= texts.hi(); ++i) {
        bool y = false, m = false, d = false;
        const int year = GetToken(texts(i), set, yearToken).toShort(&y);
        const int month = GetToken(texts(i), set, monthToken).toShort(&m);
        const int day = GetToken(texts(i), set, dayToken).toShort(&d);
        // A failed element does not stop the others from being converted. Numbers that parse but
        // form no date, such as year 0, leave an invalid date without clearing ok.
        if (y && m && d)
            dates(i) = DateSerial(year, month, day);
        else
            allOk = false;
    }
    if (ok)
        *ok = allOk;
    return dates;
}

bool IsWithinTolerance(float a, float b, float tolerance)
{
    const float difference = static_cast<float>(std::fabs(static_cast<double>(b) - static_cast<double>(a)));
    return difference <= tolerance;
}

int FindPointNear(float x, float y, const Array1<float>& xs, const Array1<float>& ys, float toleranceX,
                  float toleranceY)
{
    // Indexes ys with the bounds of xs, so ys must cover the same range.
    for (int i = xs.lo(); i <= xs.hi(); ++i)
        if (IsWithinTolerance(x, xs(i), toleranceX) && IsWithinTolerance(y, ys(i), toleranceY))
            return i - xs.lo() + 1;
    return 0;
}

Array1<std::int32_t> AddToLongArray(const Array1<std::int32_t>& list, std::int32_t k)
{
    Array1<std::int32_t> result(list.lo(), list.hi());
    for (int i = list.lo(); i <= list.hi(); ++i)
        result(i) = list(i) + k;
    return result;
}
