#pragma once
// Writing a growth-increment file (.gin): the header row of table GIN and one
// row of GIN_Measures per increment, in the order given. The file is built
// from the GIN template beside the target and replaces it only when complete:
// a failure leaves any earlier file as it was.
#include "storage/ReadBasis.h"

#include <QString>

#include <cstdint>
#include <vector>

// The lengths are written as given: a length read from a file comes back as
// stored, whatever precision its writer used.
struct GINRecord {
    std::int16_t Day1 = 0, Month1 = 0;
    std::int32_t Year1 = 0;
    double Length1 = 0;
    std::int16_t Day2 = 0, Month2 = 0;
    std::int32_t Year2 = 0;
    double Length2 = 0;
};

struct GINFileContents {
    QString Speciesname;
    QString Other_ID;
    QString Unit_Of_Measurement;
    QString Type_Of_Measurement;
    QString Remarks;
    std::vector<GINRecord> records;
};

class Database;

// Replaces the header row and the records of an open file; throws
// DatabaseError. The editor saves through this inside its own all-or-nothing
// save.
void WriteGINContents(Database& db, const GINFileContents& contents);

// The increments as results computed from sources (ReadBasis.h: one changed
// since it was read refuses the write). False, with the reason in error,
// when the file could not be written; a record holding a value the reader
// would refuse (RecordRanges.h) is not written, and nothing is asked or
// changed.
bool WriteGINFile(const QString& path, const GINFileContents& contents, const ComputedFrom& sources,
                  QString* error = nullptr);
