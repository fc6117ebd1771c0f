#pragma once
// Small search, text, date and point helpers shared by the readers, writers,
// template copying, grid ordering and point selection (the helpers of paths
// and file names: storage/FilePaths.h).
#include "numerics/BoundedArray.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>

// True when the value equals an element of the list (letter case included).
bool IsInList(const QString& value, const QStringList& list);
bool IsInList(double value, const std::vector<double>& list);

// A file's remarks with a note of the program's added: "remarks; note", or
// the note alone when the remarks are empty or blank.
QString RemarksWithNote(const QString& remarks, const QString& note);

// True when the character at position (from 1) is in the delimiter set, case ignored.
bool IsDelimiterAt(const QString& delimiters, const QString& text, int position);
// Token n (from 1) of a text split at any of the delimiters; runs of
// delimiters separate like one; empty when there are fewer tokens.
QString GetToken(const QString& text, const QString& delimiters, int n);

// Calendar date from year, month and day where a day or month beyond its
// range carries over into the next month or year (31/4/1990 -> 1/5/1990).
QDate DateSerial(int year, int month, int day);
// Day serial of a date: days since 30 December 1899.
double DateToSerial(const QDate& date);
// An invalid date for a serial outside the years 1 to 9999 (or not finite).
QDate SerialToDate(double serial);

// Dates from header texts such as "12/3/1990": tokens (set "/-.") at the given
// numbers are year, month and day. ok is false when a token is missing or not
// a whole number; the failing element is then an invalid date.
Array1<QDate> ParseHeaderDates(const Array1<QString>& texts, int yearToken, int monthToken, int dayToken,
                               bool* ok = nullptr);

// True when |b - a|, rounded to single precision, is at most the tolerance.
bool IsWithinTolerance(float a, float b, float tolerance);
// Position (from 1 at the lists' lower bound) of the first point within both
// tolerances of (x, y); 0 when none.
int FindPointNear(float x, float y, const Array1<float>& xs, const Array1<float>& ys, float toleranceX,
                  float toleranceY);
// A new list with the same bounds holding each element plus k.
Array1<std::int32_t> AddToLongArray(const Array1<std::int32_t>& list, std::int32_t k);
