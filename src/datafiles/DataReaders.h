#pragma once
// Readers of the data files into the shared data model. Each record reader
// clears ReadError on entry; on failure it shows a message that names the
// file and the first fault it found in it ("The file F cannot be read: in
// record 3 the field Length holds no number.", FileFault.h) or what keeps it
// from being read, and calls it corrupted only where the engine finds no
// database or a damaged one, or nothing more is known (RefusalOfRead; title
// "Invalid Data" for a fault of the file's contents, "File Not Read" for what
// keeps the program from it); it sets ReadError and returns, leaving the shared model
// as it was: the file is read into temporaries and committed only when the
// whole read succeeded.
// The caller stops its work when ReadError is set.
#include "datafiles/FileFault.h"
#include "datafiles/SharedData.h"
#include "numerics/BoundedArray.h"

#include <QString>

#include <cstdint>
#include <functional>

// Grouped length-frequency file: ActiveDataHeader, SampleDay/Month/Year, LFFrequencies.
void ReadLFQ(const QString& path);

// Probabilities of capture (PRBTable), means and s.d. (MSDTable), growth
// increments (GINTable, through ReadGINFile and CommitGIN below; a successful
// read makes the file the active file) and catch at age (CAATable, oldest age
// first).
// ReadPRB refuses lengths that are not evenly spaced classes in ascending
// order (FindUnevenLength): its readers take the classes from the first
// length and the step of the first two. ReadPRB and ReadGINFile refuse a
// length or a probability outside the range the program writes
// (RecordRanges.h).
// Each refuses a table of more than kMaxRecordRows records, as the import of
// old text files refuses more than a million cells, with a message that says
// the file is too large (title "File Too Large") and gives both counts.
inline constexpr int kMaxRecordRows = 1'000'000;
// Growth increments: each record is a marker of the growth windows' graphs
// and three strokes of Fabens' relative-age graph, all recorded for the
// drawing on the user-interface thread (the file is read on a worker); the
// 200,000 records of a file at the bound are handed to the drawing within a
// small part of a second. Tagging studies recapture hundreds to thousands of
// fish.
inline constexpr int kMaxGINRecords = 200'000;
void ReadPRB(const QString& path);

// The readers in two steps, for a window that reads a large file on a worker
// thread: ReadPRBFile, ReadLFQFile and ReadGINFile show nothing and change no
// shared data (they may run on any thread); CommitPRB, CommitLFQ and
// CommitGIN, on the user-interface thread, then do with the outcome what
// ReadPRB and ReadLFQ do: they commit the records and the header to the
// shared data model, or show the failure's message and set ReadError. A read
// that was stopped is not committed. ReadGINFile takes at most kMaxGINRecords
// records; a file of more is refused, with the message of a file too large.
struct DataFileRead {
    enum class Outcome { Read, Failed, Stopped };
    Outcome outcome = Outcome::Failed;
    // A failure: the records of a file that is only too large, or the message
    // to show (the file's first fault, a journal that is not the file's own).
    long long failureRecords = 0;
    long long failureLimit = kMaxRecordRows; // the most records the reader takes
    QString failureMessage;
    bool failureNotFound = false; // the file is not there (failureMessage says so)
    bool failureAtFile = true;    // the message blames the file's contents, not what keeps the program from it
};
// The header fields that the record files share, as read.
struct RecordFileHeader {
    QString species, otherId, unit, measurementType, remarks;
    bool hasMeasurementType = false; // the file's type has one
};
struct PRBFileRead : DataFileRead {
    RecordFileHeader header;
    Array2<float> table; // as PRBTable: (1, i) length, (2, i) probability, records 1..n + 2
};
struct LFQFileRead : DataFileRead {
    LFQHeader header; // as ActiveDataHeader after ReadLFQ
    Array1<std::int16_t> day, month, year; // as SampleDay, SampleMonth, SampleYear
    Array2<double> frequencies;            // as LFFrequencies
};
struct GINFileRead : DataFileRead {
    RecordFileHeader header;
    Array2<float> table; // as GINTable, every record taking part
};
// Called with the records read and the records in the file, every few
// thousand records; false stops the read.
using ReadTick = std::function<bool(long long records, long long total)>;
PRBFileRead ReadPRBFile(const QString& path, const ReadTick& tick = {});
void CommitPRB(const QString& path, PRBFileRead&& read);
LFQFileRead ReadLFQFile(const QString& path, const ReadTick& tick = {});
void CommitLFQ(const QString& path, LFQFileRead&& read);
GINFileRead ReadGINFile(const QString& path, const ReadTick& tick = {});
void CommitGIN(const QString& path, GINFileRead&& read);

void ReadMSD(const QString& path);
void ReadCAA(const QString& path);

// What a reader or window says of a file that is not there (MissingFileError's
// message), titled "File Not Found": a file deleted, moved or renamed since it
// was named is never called corrupted.
void TellFileNotFound(const QString& message);
