#pragma once
// Writing a means-and-s.d. file all or nothing. The new file is built beside
// the old one from the empty template, its header record and its component
// records written in one transaction, and it replaces the old file only once
// it is complete: whatever fails on the way (template missing, folder
// write-protected, disk full, a value the file refuses), the old file stays
// exactly as it was.
#include <QString>

#include <cstdint>
#include <vector>

// One component record of table MSD_Measures as the editor writes it
// (Population stays unset).
struct MSDMeasureRow {
    std::int32_t day = 0;
    std::int32_t month = 0;
    std::int32_t year = 0;
    float length = 0; // mean length, in the header's unit
    float sd = 0;     // standard deviation, same unit
};

// The whole of a file as the editor writes it: the header record of table
// MSD (Type_Of_Measurement stays unset) and the records in grid order.
struct MSDFileContents {
    QString species;
    QString otherId;
    QString unit;
    QString remarks;
    std::vector<MSDMeasureRow> rows;
};

// False, with the reason in error, when the file could not be written.
bool SaveMSDFileAtomically(const QString& path, const MSDFileContents& contents, QString* error = nullptr);

// Copies a file over another one in one step: the copy is made beside the
// target and renamed over it, so that a failed copy leaves the target as it
// was. Copying a file onto itself succeeds and changes nothing.
bool ReplaceFileWithCopy(const QString& source, const QString& target, QString* error = nullptr);
