#pragma once
// Writing the components that a component-separation window found in one
// sample into the means-and-s.d. file of its length-frequency file, all or
// nothing: the records of the sample's date are replaced and the header
// record is written inside one transaction of the engine in the file (a new
// file is built from the empty template beside its name and put in place
// once complete). Whatever fails (the template missing, the file or folder
// write-protected, a value refused), the old file stays exactly as it was. The contents follow the records of the
// means-and-s.d. editor: header table MSD, component table MSD_Measures.
#include "datafiles/SharedData.h"
#include "storage/ReadBasis.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>
#include <vector>

class Database;

// The header record of table MSD.
struct MSDHeader {
    QString FileName;
    QString SpeciesName;
    QString OtherID;
    QString Unit;
    QVariant MeasurementType; // unset (invalid) leaves Type_Of_Measurement empty
    QString Remarks;
};

// One component: mean length and standard deviation in the header's unit, and
// the number of fish in it.
struct MSDGroup {
    double mean = 0;
    double sd = 0;
    double population = 0;
};

struct MSDSampleDate {
    std::int32_t year = 0, month = 0, day = 0;
};

// What happens to the header record of a file that already exists. A new file
// always gets the given header.
enum class MSDHeaderRule {
    Replace,      // rewritten on every save (Bhattacharya's method)
    KeepExisting, // left as it is (NORMSEP)
};

// "D:/x.lfq" -> "D:/x.MSD".
QString MSDPathForLFQ(const QString& lfqPath);

// The header of the means-and-s.d. file of a length-frequency file: its file
// name with the extension MSD, species, other identifier, unit, type of
// measurement and remarks as they are.
MSDHeader MakeMSDHeader(const LFQHeader& header);

// Replaces the records of date in the file at msdPath by groups (in their
// order), leaving the records of every other date; writes the header by rule.
// The groups are results computed from sources (ReadBasis.h: one changed
// since it was read refuses the write). False, with the reason in error and
// the file as it was, when it could not.
bool WriteMSDSample(const QString& msdPath, const MSDHeader& header, MSDHeaderRule rule, const MSDSampleDate& date,
                    const std::vector<MSDGroup>& groups, const ComputedFrom& sources, QString* error = nullptr);

// ------------------------------------------------- the whole file (editor)

// One component record of table MSD_Measures as the means-and-s.d. editor
// holds it.
struct MSDMeasureRow {
    std::int32_t day = 0;
    std::int32_t month = 0;
    std::int32_t year = 0;
    // Written as given: a value read from the file comes back as stored.
    double length = 0; // mean length, in the header's unit
    double sd = 0;     // standard deviation, same unit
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

// Replaces the header record and all component records of an open file;
// throws DatabaseError.
void WriteMSDContents(Database& db, const MSDFileContents& contents);
