#pragma once
// Tag-and-recapture records as a growth-increment window holds them: a copy of
// the file's header and records with their include flags, taken at load, so
// that each window computes from its own data and keeps its own exclusions.
// Dates are day numbers of a 365-day year without leap days.
#include "datafiles/DataReaders.h"
#include "numerics/ArrayHelpers.h"
#include "numerics/DataUnit.h"

#include <QString>

#include <optional>
#include <vector>

struct GinRecord {
    float day1 = 0, month1 = 0, year1 = 0, length1 = 0;
    float day2 = 0, month2 = 0, year2 = 0, length2 = 0;
    bool included = true;
};

struct GinData {
    QString path, species, otherId, unit;
    std::vector<GinRecord> records; // record i of the file at index i - 1
    int count() const { return static_cast<int>(records.size()); }
};

// Days before month m (1..12) of a 365-day year; month 0 counts as 0.
inline constexpr float kMonthStart[13] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
inline constexpr const char* kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Month stored as a number, taken to the nearest whole number (halves to even).
int WholeMonth(float month);
// 365·year + days before the month + day; the month must be 0..12.
double DayNumber(float day, float month, float year);
double TaggingDay(const GinRecord& r);
double RecaptureDay(const GinRecord& r);
// Days at liberty.
double DaysAtLiberty(const GinRecord& r);
// A record whose recapture is after its tagging: only these give a growth rate.
bool HasInterval(const GinRecord& r);

// Copies header and records (flags set) from the shared data model after a
// successful read (ReadGINFile and CommitGIN).
GinData CopySharedGIN(const QString& path);

// The message refusing a file with a month outside 0..12, naming the first
// such record; nothing when every month is in range.
std::optional<QString> CheckGINMonths(const GinData& data);
// The message refusing a file with a length that is not above 0 (a fish
// cannot be grown from it), naming the file, the first such record, its
// field and length.
std::optional<QString> CheckGINLengths(const GinData& data);
// Reads a growth-increment file for a tagging window and copies its records:
// nothing when the reader failed (it has shown its message) or when a record
// holds a month or a length the methods cannot use (the message naming it is
// shown here). Every tagging window loads through this routine.
std::optional<GinData> LoadGrowthIncrements(const QString& path);
// The same with the file read already (ReadGINFile, on a worker thread for
// a large file), on the user-interface thread.
std::optional<GinData> TakeGrowthIncrements(const QString& path, GINFileRead&& read);
// "n record(s) ... take no part" for records whose recapture is not after
// tagging; nothing when there are none.
std::optional<QString> DescribeRecordsWithoutInterval(const GinData& data);

// Growth rate per day |L2 - L1| / dt and mean length of every record (index
// 1..n); records without an interval get rate 0 and usable false.
struct GrowthPoints {
    SingleArray rates, means;
    std::vector<bool> usable; // index i - 1
    SingleArray midDay;       // mid-date as a day of the year, 0..364
};
GrowthPoints ComputeGrowthPoints(const GinData& data);

// The rule for the file's lengths, which have no classes (LengthScale of its
// largest length): whole units, or thousandths for fish in metres below one
// metre, as the same file in millimetres.
LengthScale GinLengthScale(const GinData& data);
// A length's decimals where a file of whole units has `decimals` (2 for a
// Loo, 3 for a growth rate).
int GinLengthDecimals(const GinData& data, int decimals);

// Axes of the relative-age graph shared by Munro's, Fabens' and Appeldoorn's
// windows: Amax = A rounded half to even + 0.5; Ytop = Int(max(Loo, Lp) + 1),
// then raised by one at least once until a multiple of 4 (in the unit of the
// lengths: LengthAxisTopIn).
float RelativeAgeAxisEnd(double largestAge);
float LengthAxisTop(float loo, float lengthAtAmax);
float LengthAxisTopIn(const DataUnit& unit, float loo, float lengthAtAmax);
