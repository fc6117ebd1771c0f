#pragma once
// What a reader says of a data file it refuses. A reader names the first
// fault it finds as a clause ("in record 3 the field Length holds no
// number"), and FileRefusalMessage puts the file before it: "The file F
// cannot be read: in record 3 the field Length holds no number." Every reader
// builds its clauses here, so that a fault reads alike whichever window read
// the file, and turns a failure of the engine into its message through
// RefusalOfRead alone. Only a file that the engine finds no database or a
// damaged one in, or of which nothing more is known, is called corrupted; a
// file the program may not read or the system fails to read is said so.
#include "storage/Database.h"
#include "storage/EngineFailures.h"

#include <QString>

// "The file F cannot be read: <cause>."
QString FileRefusalMessage(const QString& path, const QString& cause);

// CorruptedFileMessage: "The file F is corrupted or has the wrong data
// format. Please check and try again." (storage/EngineFailures.h).

// The message for a read of the file at path that failed with error,
// decided from the error alone (the file is not looked at again):
// - a file gone, a journal beside it, another program writing it: the
//   error's own message;
// - a fault a reader found in it (FileFault): FileRefusalMessage with it;
// - a file the program may not read: "The file F cannot be read: you are
//   not allowed to read it."; one behind a folder it may not enter: "The
//   file F cannot be read: the folder D may not be opened.";
// - a read the disk failed: in the words of a write it failed, "The file F
//   cannot be read: the disk that holds the folder D could not be read
//   (Input/output error).";
// - another failure of the system (no memory, no descriptors): the system's
//   own words, "The file F cannot be read: Cannot allocate memory.";
// - a name the engine must write and may not, a full disk, a file damaged
//   as read through one of several names: the cause the storage layer named
//   (EngineFailures.h), "The file F cannot be read: it is in write-ahead-log
//   mode, and the folder D may not be written.";
// - a file the engine finds no database or a damaged one in, a statement it
//   refused or stopped: CorruptedFileMessage.
QString RefusalOfRead(const QString& path, const DatabaseError& error);
// The same for a reader that knows the file's type: RefusalOfRead(path,
// typeCode, error, db) of DataFileCheck.h.
// Whether the refusal of error blames the file's contents (a fault found in
// it, no database or a damaged one), not what keeps the program from
// reading it (a folder, its permissions, the system, a full disk, a journal
// beside it or beside another of its names, another program).
bool FileAtFault(const DatabaseError& error);

// A fault a reader found in a file, thrown where a DatabaseError is caught:
// a catch that knows the file shows FileRefusalMessage(path, cause()); one
// that does not still has message(), the cause as a sentence.
class FileFault : public DatabaseError {
public:
    explicit FileFault(const QString& cause);
    const QString& cause() const { return cause_; }

private:
    QString cause_;
};

// A clause as a sentence of its own: "In record 3 the field Length holds no
// number." (empty stays empty).
QString FaultSentence(const QString& clause);

// A stored number as a fault names it: seven significant digits, "infinity".
QString FaultNumber(double value);
// A value refused at bound, with the digits that place it beyond the bound:
// seven, or more where seven show both alike (1.0000001e+15 beside 1e+15).
QString FaultNumberBeside(double value, double bound);

// Places in a file: "record 3" (in the order the file's editor shows the
// records), "sample 2" (by its sample number), "the header".
QString RecordPlace(long long record);
// 'record 3 of "F-array"': of one table of a file of several record tables.
QString RecordPlace(long long record, const QString& table);
QString SamplePlace(long long sample);
QString HeaderPlace();

// The clauses.
// "it holds no records"; of one table of the file: 'the table "F-array"
// holds no records'.
QString NoRecordsFault(const QString& table = {});
// "it has no header record"
QString NoHeaderRecordFault();
// "you are not allowed to read it"
QString NotAllowedFault();
// "the folder D may not be opened"
QString ClosedFolderFault(const QString& folder);
// "in the header the field Remarks holds no value"
QString NoValueFault(const QString& place, const QString& field);
// "in record 3 the field Length holds no number" (Null or a text)
QString NoNumberFault(const QString& place, const QString& field);
// "in record 2 the field Catch holds 1e+200, outside the range -3.402823e+38
// to 3.402823e+38"; the value with the digits that tell it from the bound it
// passed (FaultNumberBeside)
QString OutOfRangeFault(const QString& place, const QString& field, double value, double low, double high);
// "in record 4 the field Length1 holds -2, <rule>" with rule "not above 0" and the like.
QString FieldValueFault(const QString& place, const QString& field, double value, const QString& rule);
// Lengths of classes, in a sample (scope "sample 3") or the whole file
// (scope empty); item names the one that breaks the series ("class 4",
// "record 4"):
// "in sample 3 the lengths are not ascending (class 4 is 10, after 12)"
QString LengthsNotAscendingFault(const QString& scope, const QString& item, double value, double before);
// "in sample 3 the lengths are not evenly spaced (class 4 is 12.5, expected 12)"
QString LengthsUnevenFault(const QString& scope, const QString& item, double value, double expected);
// "sample 2 is dated 31/2/2001 (day/month/year), a date the calendar lacks";
// when: "" or " at tagging".
QString DateLacksFault(const QString& place, double year, double month, double day, const QString& when = {});
