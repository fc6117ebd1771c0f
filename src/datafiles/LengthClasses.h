#pragma once
// Length classes and length-frequency samples. Class i (from 1) of a layout
// with first midlength f and width w has the midlength (i - 1) * w + f and
// the limits midlength -/+ w / 2.
#include "numerics/BoundedArray.h"
#include "numerics/DataUnit.h"

#include <QString>

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

// (x - f) / w + 1 rounded to the nearest integer, halves to even; 0 when
// that is no 32-bit number (a width of 0, a length far outside).
std::int32_t ComputeClassNumber(double x, double firstMidlength, double width);
// The unit a file's header names for its lengths (UnitNamed).
UnitOfLength UnitNamed(const QString& name);
// (i - 1) * w + f.
double ComputeClassMidlength(std::int32_t i, double firstMidlength, double width);
// Midpoint of the class with the same lower limit and the new width.
float MoveMidpoint(float x, float oldWidth, float newWidth);
// The decimals that show the midlengths firstMidlength + k * classWidth of a
// file in the given unit apart and as they are: `least` as a file of classes
// of a quarter unit or wider has them, plus the decimals the one rule adds
// for finer classes (LengthScaleOf: 1 + 3 for classes of 0.001 m, as
// millimetres show one; 1 + 1 for classes of 0.1 cm), or
// as many more as a unit of the last decimal within the width takes, or as
// the first midlength and the width are written with (the shortest text of
// their 32-bit values: 4 for 0.0125, whose classes of 0.001 would otherwise
// show 0.013 for both 0.0125 and 0.0135, a half rounded either way; 2 for
// classes of 0.25). A width taken from 32-bit lengths may be off by a few
// parts in a thousand (0.000991 for 0.001 at 100): that is no narrower
// class, and its digits are not taken. A width that is no positive number
// gives `least`, a first midlength that is no number adds nothing; at most 9.
int MidlengthDecimals(double classWidth, double firstMidlength, UnitOfLength unit, int least);
// The same for lengths first + k * step on a file of classes of classWidth
// (half classes, ticks of several classes): `least` plus what the one rule
// adds for the classes, or more as the step and the first need.
int StepDecimals(double step, double first, double classWidth, UnitOfLength unit, int least);
// A length stored as a 32-bit number (a midlength, a class width) as the
// file writes it: the shortest decimal that reads back as that number (0.02
// for the 0.0199999996 of 0.02f), with the decimals MidlengthDecimals counts
// for it. A length that is no finite number is given back as it is.
double LengthAsWritten(double length);

// A list of class midlengths that the analyses take as evenly spaced classes
// (the first length and the step between the first two). position (from 1)
// is the first length that breaks that: one not above the length before it
// (notRising), or one whose step from the length before differs from the
// first step by more than the rounding of lengths stored as 32-bit numbers.
// position is 0 when the lengths are evenly spaced (and for fewer than two).
struct UnevenLength {
    int position = 0;
    bool notRising = false;
};
UnevenLength FindUnevenLength(const std::vector<float>& lengths);

// One sample reduced to its classes from the first to the last with a positive frequency.
struct SampleLF {
    QString Unit;
    // The midlength of the file's first class as stored: the grid of the
    // classes, which the kept classes keep (each midlength is it plus whole
    // classes); not a number for a sample made without a file.
    double SmallestML = std::numeric_limits<double>::quiet_NaN();
    float ClassInterval = 0;
    float LowerLimit = 0; // lower limit of the first kept class
    float UpperLimit = 0; // upper limit of the last kept class
    Array1<double> Frequencies{0, -1};
    std::int32_t NumClasses = 0;
    float MinFrequency = 0;
    float MaxFrequency = 0;
};

// Sample s (from 1) of the grouped length-frequency data last read. A sample
// without any positive frequency gives NumClasses 0 and ok false.
SampleLF GetSampleLF(std::int32_t s, bool* ok = nullptr);
// Trims the leading and trailing classes without a positive frequency and
// completes limits and extremes; false (record left as it was) when no class
// is positive.
bool FillLFRecord(SampleLF& sample);
// Upper limits of the kept classes, or with dropLast the limits between them.
Array1<float> ComputeClassLimits(const SampleLF& sample, bool dropLast);

// "05/03/1998": day and month with two digits, year with four.
QString FormatDate(std::int32_t year, std::int32_t month, std::int32_t day);
// True when the three texts are filled, the year has four characters and
// they make a calendar date (IsCalendarDate).
bool IsValidDate(const QString& day, const QString& month, const QString& year);
// True when day, month and year are whole numbers that make a date of the
// calendar: not 31 February, not month 13, not day or month 0. The one test
// of a date: the typed dates, import, the readers of stored dates and the
// editors opening a file apply it.
bool IsCalendarDate(double year, double month, double day);
// A stored date as day/month/year, as stored ("31/2/2001").
QString StoredDateText(double year, double month, double day);
// True when the three cell texts are numbers that make no calendar date;
// false for a date, and for an empty cell or a text that is no number,
// which the editors tell of in their own words.
bool IsDateTheCalendarLacks(const QString& day, const QString& month, const QString& year);
// What an editor says on opening a file whose records (numbered from 1 as
// the grid shows them) hold dates the calendar lacks; empty for none.
QString DatesTheCalendarLacksNote(const QStringList& records);
// The date dd/mm/yyyy in parentheses at the end of a text ("# 3 (21/04/1998)")
// as year, month, day; ok false when it is not there.
std::array<std::int32_t, 3> ParseHeaderDate(const QString& text, bool* ok = nullptr);
