/*
 * Turns a growth-increment file into a window's own copy of the records and derives the figures
 * its graphs start from. Loading commits the read to the shared tables, copies them, then checks
 * months and lengths, so a refused file yields no data. Dates become day numbers, on which the
 * intervals, daily rates and mid-dates all rest. The last routines choose axis ends and decimals
 * from the results and lengths.
 */
#include "analyses/growth_tagging/GrowthIncrements.h"

#include "core/MessageService.h"
#include "datafiles/DataReaders.h"
#include "datafiles/FileFault.h"
#include "datafiles/LengthClasses.h"
#include "datafiles/SharedData.h"

#include <algorithm>
#include <cmath>
#include <utility>

int WholeMonth(float month)
{
    // A half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(month)); // default rounding: halves to even
}

double DayNumber(float day, float month, float year)
{
    const int m = WholeMonth(month);
    // A month outside 0..12 counts as 0, which keeps the index inside the table. 15 March 2001
    // gives 730365 + 59 + 15 = 730439.
    return 365.0 * year + kMonthStart[m < 0 || m > 12 ? 0 : m] + day;
}

double TaggingDay(const GinRecord& r) { return DayNumber(r.day1, r.month1, r.year1); }
double RecaptureDay(const GinRecord& r) { return DayNumber(r.day2, r.month2, r.year2); }
double DaysAtLiberty(const GinRecord& r) { return RecaptureDay(r) - TaggingDay(r); }
// Recapture on the tagging day gives 0 days and so no interval, which also keeps a zero out of the
// rate's divisor.
bool HasInterval(const GinRecord& r) { return DaysAtLiberty(r) > 0; }

GinData CopySharedGIN(const QString& path)
{
    GinData data;
    data.path = path;
    data.species = ActiveDataHeader.SpeciesName;
    data.otherId = ActiveDataHeader.OtherID;
    data.unit = ActiveDataHeader.Unit;
    // Records are columns and their fields rows 1 to 9, so an empty table or one with fewer rows
    // yields no records.
    const int n = GINTable.empty() || GINTable.rowHi() < 9 ? 0 : GINTable.colHi();
    for (int i = 1; i <= n; ++i) {
        GinRecord r;
        r.day1 = GINTable(1, i), r.month1 = GINTable(2, i), r.year1 = GINTable(3, i), r.length1 = GINTable(4, i);
        r.day2 = GINTable(5, i), r.month2 = GINTable(6, i), r.year2 = GINTable(7, i), r.length2 = GINTable(8, i);
        r.included = GINTable(9, i) != 0;
        data.records.push_back(r);
    }
    return data;
}

std::optional<QString> CheckGINMonths(const GinData& data)
{
    for (int i = 0; i < data.count(); ++i) {
        const GinRecord& r = data.records[static_cast<std::size_t>(i)];
        for (float m : {r.month1, r.month2}) {
            const int w = WholeMonth(m);
            // The rounded month is tested, so 12.4 passes as 12 while 12.6 becomes 13 and is
            // refused. Month 0 passes too.
            if (!std::isfinite(m) || w < 0 || w > 12)
                return QStringLiteral("Record %1 holds the month %2, which is not a month from 1 to 12. "
                                      "Please correct the file and try again.")
                    .arg(i + 1)
                    .arg(static_cast<double>(m));
        }
    }
    return std::nullopt;
}

std::optional<QString> CheckGINLengths(const GinData& data)
{
    for (int i = 0; i < data.count(); ++i) {
        const GinRecord& r = data.records[static_cast<std::size_t>(i)];
        for (const auto& [length, field] : {std::pair{r.length1, "Length1"}, std::pair{r.length2, "Length2"}})
            if (!(std::isfinite(length) && length > 0))
                return FileRefusalMessage(data.path, FieldValueFault(RecordPlace(i + 1), QLatin1String(field),
                                                                     length, QStringLiteral("not above 0")));
    }
    return std::nullopt;
}

std::optional<GinData> LoadGrowthIncrements(const QString& path)
{
    return TakeGrowthIncrements(path, ReadGINFile(path));
}

std::optional<GinData> TakeGrowthIncrements(const QString& path, GINFileRead&& read)
{
    // Must come before the copy, which reads the shared tables and header rather than the read
    // itself.
    CommitGIN(path, std::move(read));
    if (ReadError)
        return std::nullopt;
    GinData data = CopySharedGIN(path);
    // Months come first and only one fault is shown. The interval note below needs valid months,
    // as DayNumber would take a bad one for 0.
    auto bad = CheckGINMonths(data);
    if (!bad)
        bad = CheckGINLengths(data);
    if (bad) {
        ShowMessage(*bad, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
        return std::nullopt;
    }
    // Information only: these records stay in the data, and ComputeGrowthPoints marks them
    // unusable.
    if (const auto note = DescribeRecordsWithoutInterval(data))
        ShowMessage(*note, MsgButtons::OK, MsgIcon::Information, QStringLiteral("Invalid Data..."));
    return data;
}

std::optional<QString> DescribeRecordsWithoutInterval(const GinData& data)
{
    int count = 0;
    for (const GinRecord& r : data.records)
        count += HasInterval(r) ? 0 : 1;
    if (count == 0)
        return std::nullopt;
    return count == 1
               ? QStringLiteral("1 record has a recapture date that is not after its tagging date; it takes no "
                                "part in the analysis.")
               : QStringLiteral("%1 records have a recapture date that is not after their tagging date; they take "
                                "no part in the analysis.")
                     .arg(count);
}

GrowthPoints ComputeGrowthPoints(const GinData& data)
{
    const int n = data.count();
    GrowthPoints p;
    p.rates.resize(1, n, 0.0f);
    p.means.resize(1, n, 0.0f);
    p.midDay.resize(1, n, 0.0f);
    // Tells a record without an interval from a fish that did not grow, since both have rate 0.
    p.usable.assign(static_cast<std::size_t>(n), false);
    for (int i = 1; i <= n; ++i) {
        const GinRecord& r = data.records[static_cast<std::size_t>(i - 1)];
        const double t1 = TaggingDay(r), t2 = RecaptureDay(r);
        // A whole number of days brought into 0..364 (floor division, exact
        // for whole numbers, and cheaper than fmod on a million records).
        const double whole = std::nearbyint((t1 + t2) / 2.0);
        // Day 730439 less 365 × 2001 leaves 74. 31 December comes out as 0, and floor keeps the
        // remainder of a negative day from being negative.
        double mid = whole - 365.0 * std::floor(whole / 365.0);
        if (mid >= 365.0)
            mid -= 365.0;
        else if (mid < 0)
            mid += 365.0;
        p.midDay(i) = static_cast<float>(mid);
        const double dt = t2 - t1;
        p.means(i) = (r.length1 + r.length2) / 2.0f;
        if (dt > 0) {
            // The sign is dropped, so a fish shrinking from 33 to 30 in 100 days gets the same
            // 0.03 as one growing from 30 to 33.
            p.rates(i) = static_cast<float>(std::fabs((r.length2 - r.length1) / dt));
            p.usable[static_cast<std::size_t>(i - 1)] = true;
        }
    }
    return p;
}

float RelativeAgeAxisEnd(double largestAge)
{
    // The end does not fall below the age: 12.3 and 12.5 both give 12.5, while 12.7 gives 13.5.
    return static_cast<float>(std::nearbyint(largestAge) + 0.5);
}

float LengthAxisTop(float loo, float lengthAtAmax)
{
    // The step comes before the test, so a multiple of 4 already reached moves on to the next. A
    // larger length of 30.2 starts at 31 and ends at 32; 31.5 starts at 32 and ends at 36.
    float top = std::floor((loo > lengthAtAmax ? loo : lengthAtAmax) + 1.0f);
    do
        top += 1.0f;
    while (std::fmod(top, 4.0f) != 0.0f);
    return top;
}

float LengthAxisTopIn(const DataUnit& unit, float loo, float lengthAtAmax)
{
    if (unit.power == 0)
        return LengthAxisTop(loo, lengthAtAmax);
    // The rounding works in whole steps, so it is done on converted lengths and the top converted
    // back. A length of 0.3 passed unconverted would get an axis up to 4.
    const auto inUnits = [&](float v) { return static_cast<float>(unit.toUnits(v)); };
    return static_cast<float>(unit.fromUnits(LengthAxisTop(inUnits(loo), inUnits(lengthAtAmax))));
}

LengthScale GinLengthScale(const GinData& data)
{
    // Of all its lengths, so that one fish grown past one unit does not
    // change the digits of the others (LengthScaleOfLengths).
    float largest = 0, smallest = 0;
    for (const GinRecord& r : data.records)
        for (const float length : {r.length1, r.length2}) {
            largest = std::max(largest, length);
            // A smallest of 0 means none found yet, so lengths of 0 or less are passed over.
            // Without records both extremes stay 0.
            if (length > 0 && (smallest <= 0 || length < smallest))
                smallest = length;
        }
    return LengthScaleOfLengths(smallest, largest, UnitNamed(data.unit));
}

int GinLengthDecimals(const GinData& data, int decimals)
{
    return GinLengthScale(data).decimals(decimals);
}
