#pragma once
// Writing a means-and-s.d. file all or nothing. The new file is built beside
// the old one from the empty template, its header record and its component
// records written in one transaction, and it replaces the old file only once
// it is complete: whatever fails on the way (template missing, folder
// write-protected, disk full, a value the file refuses), the old file stays
// exactly as it was.
#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>
#include <vector>

// One component record of table MSD_Measures.
struct MSDMeasureRow {
    std::int32_t day = 0;
    std::int32_t month = 0;
    std::int32_t year = 0;
    float length = 0; // mean length, in the header's unit
    float sd = 0;     // standard deviation, same unit
    // Number of fish in the component, as component separation found it;
    // unset for a component typed in.
    std::optional<double> population;
};

// The whole of a file: the header record of table MSD and the records in
// grid order. The type of measurement is set only in files that component
// separation wrote (an invalid QVariant leaves it unset).
struct MSDFileContents {
    QString species;
    QString otherId;
    QString unit;
    QVariant measurementType;
    QString remarks;
    std::vector<MSDMeasureRow> rows;
};

class Database;

// Replaces the header record and the component records of an open file;
// throws DatabaseError.
void WriteMSDContents(Database& db, const MSDFileContents& contents);

// False, with the reason in error, when the file could not be written.
bool SaveMSDFileAtomically(const QString& path, const MSDFileContents& contents, QString* error = nullptr);

