#pragma once
// Writing a length-at-age file (.laa): the header row of table LAA and one
// row of LAA_Measures per record, in the order given. The file is built from
// the LAA template beside the target and replaces it only when complete: a
// failure leaves any earlier file as it was.
#include "storage/ReadBasis.h"

#include <QDate>
#include <QString>

#include <vector>

// Written as given: a value read from a file comes back as stored.
struct LAARecord {
    double Age = 0;
    double Length = 0;
    double WF = 1; // weighting factor
};

struct LAAFileContents {
    QString Speciesname;
    QString Other_ID;
    QDate Sampling_Date;
    QString Unit_Of_Length_Measurement;
    QString Type_Of_Measurement;
    QString Unit_Of_Age_Measurement;
    QString Remarks;
    std::vector<LAARecord> records;
};

class Database;

// Replaces the header row and the records of an open file; throws
// DatabaseError. The editor saves through this inside its own all-or-nothing
// save.
void WriteLAAContents(Database& db, const LAAFileContents& contents);

// The records as results computed from sources (ReadBasis.h: one changed
// since it was read refuses the write). False, with the reason in error,
// when the file could not be written; a record holding a value the reader
// would refuse (RecordRanges.h) is not written, and nothing is asked or
// changed.
bool WriteLAAFile(const QString& path, const LAAFileContents& contents, const ComputedFrom& sources,
                  QString* error = nullptr);
