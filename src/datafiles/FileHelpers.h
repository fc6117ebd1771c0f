#pragma once
// Small search, file and text helpers shared by the readers, writers,
// template copying, grid ordering and point selection.
#include "numerics/BoundedArray.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>

// True when the value equals an element of the list (letter case included).
bool IsInList(const QString& value, const QStringList& list);
bool IsInList(double value, const std::vector<double>& list);

// The text before the last path separator ("/" or "\"), without it; empty
// when the path has none.
QString GetFolderOfPath(const QString& path);
// True when a normal file exists at the path.
bool FileExists(const QString& path);
// True when a folder (or a file) exists at the path.
bool FolderExists(const QString& path);
// The outermost folder on the path that the program may not enter (no
// search permission), when the system refuses to look the path up for that
// reason; empty otherwise (the name found, or missing).
QString ClosedFolderOnPath(const QString& path);
// True when a normal file exists at the path, or when a folder on it may not
// be entered: the read of such a file says so, it is not missing.
bool FileExistsOrOutOfReach(const QString& path);
// True when both paths name one file on disk (another spelling of the path,
// a relative path, a link); paths of files that do not exist compare whole.
bool IsSameFile(const QString& a, const QString& b);
// "C:/x/Sample.LFQ" + "MSD" -> "C:/x/Sample.MSD"; "Sample" + "bmp" -> "Sample.bmp".
QString ChangeExtension(const QString& fileName, const QString& extension);
// A file name given the extension of a file type: one that already names
// the type, in any case, stays as typed ("x.lfq" + "LFQ" -> "x.lfq", so that
// no second file "x.LFQ" appears beside it); otherwise as ChangeExtension.
QString WithTypeExtension(const QString& fileName, const QString& extension);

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
