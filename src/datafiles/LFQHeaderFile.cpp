#include "datafiles/LFQHeaderFile.h"

#include "core/MessageService.h"
#include "datafiles/DataFileCheck.h"
#include "datafiles/FileFault.h"
#include "storage/Database.h"

#include <cmath>

namespace {
QString textField(const Statement& st, const char* name)
{
    const int i = st.columnIndex(QLatin1String(name));
    if (i < 0)
        throw DatabaseError(QStringLiteral("Item not found in this collection: %1").arg(QLatin1String(name)),
                            DatabaseError::Kind::Refused);
    return st.isNull(i) ? QString() : st.text(i);
}

double numberField(const Statement& st, const char* name)
{
    const int i = st.columnIndex(QLatin1String(name));
    if (i < 0)
        throw DatabaseError(QStringLiteral("Item not found in this collection: %1").arg(QLatin1String(name)),
                            DatabaseError::Kind::Refused);
    if (st.isNull(i))
        return 0;
    double value = 0;
    if (!st.number(i, value))
        throw DatabaseError(QStringLiteral("Type mismatch in field %1").arg(QLatin1String(name)));
    return value;
}

// The row of Grouped_LF of an open file alone (texts, smallest midlength and
// class interval; no counts). Empty when the table has no row; engine errors
// and fields of the wrong type throw DatabaseError.
LFQHeaderStatus ReadLFQHeaderRow(Database& db, LFQHeader& header)
{
    Statement st = db.prepare(QStringLiteral("SELECT * FROM \"Grouped_LF\" ORDER BY rowid"));
    if (!st.step())
        return LFQHeaderStatus::Empty;
    header.SpeciesName = textField(st, "Speciesname");
    header.OtherID = textField(st, "Other_ID");
    header.SmallestML = numberField(st, "Smallest_ML");
    header.ClassInterval = numberField(st, "Class_Interval");
    header.Unit = textField(st, "Unit_Of_Measurement");
    header.MeasurementType = textField(st, "Type_Of_Measurement");
    header.Remarks = textField(st, "Remarks");
    return LFQHeaderStatus::Ok;
}
} // namespace

LFQHeaderStatus ReadLFQHeader(const QString& path, LFQHeader& header, QString* error)
{
    LFQHeader h;
    Database db; // outside the try: a statement the engine refused is named on the same connection
    try {
        db.open(path, Database::Mode::ReadOnly);
        if (ReadLFQHeaderRow(db, h) == LFQHeaderStatus::Empty) {
            header = LFQHeader{};
            ShowMessage(FileRefusalMessage(path, NoHeaderRecordFault()));
            return LFQHeaderStatus::Empty;
        }
        h.NumSamples = db.scalar(QStringLiteral("SELECT count(DISTINCT \"SampleNo\") FROM \"Sample_LF\" "
                                                "WHERE \"SampleNo\" > 0"))
                           .toInt();
        const QVariant largest = db.scalar(QStringLiteral("SELECT Max(\"Midlength\") AS tblMax FROM \"GLF_Measures\""));
        if (largest.isValid() && !largest.isNull()) {
            h.LargestML = largest.toDouble();
            const double steps = std::nearbyint((h.LargestML - h.SmallestML) / h.ClassInterval);
            if (std::isfinite(steps) && steps >= 0 && steps < 2147483647.0)
                h.NumClasses = static_cast<std::int32_t>(steps) + 1;
            // A whole matrix has a record for every class of every sample; a
            // largest midlength beyond what the records can fill is damage,
            // and nobody may size anything from it.
            const qlonglong records =
                db.scalar(QStringLiteral("SELECT count(*) FROM \"GLF_Measures\"")).toLongLong();
            if (!std::isfinite(steps) || steps < 0 || h.NumClasses > records)
                throw FileFault(QStringLiteral("the largest midlength lies beyond the classes of the records"));
        }
        h.FileName = path;
    } catch (const DatabaseError& e) {
        if (error)
            *error = RefusalOfRead(path, QStringLiteral("LFQ"), e, db);
        return LFQHeaderStatus::Failed;
    }
    header = h;
    return LFQHeaderStatus::Ok;
}

LFQHeader MakeHeaderFromActiveLFQ()
{
    LFQHeader h;
    const LFQHeader& a = ActiveDataHeader;
    h.FileName = a.FileName;
    h.SpeciesName = a.SpeciesName;
    h.OtherID = a.OtherID;
    h.Unit = a.Unit;
    h.MeasurementType = a.MeasurementType;
    h.Remarks = a.Remarks;
    h.ClassInterval = a.ClassInterval;
    h.SmallestML = a.SmallestML;
    h.LargestML = a.LargestML;
    h.NumSamples = a.NumSamples;
    h.NumClasses = a.NumClasses;
    h.LowerLimit = h.SmallestML - h.ClassInterval / 2;
    h.UpperLimit = h.LargestML + h.ClassInterval / 2;
    const int n = std::max(h.NumSamples, 0);
    h.Year.assign(static_cast<std::size_t>(n), 0);
    h.Month.assign(static_cast<std::size_t>(n), 0);
    h.Day.assign(static_cast<std::size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
        const int s = i + 1;
        if (s <= SampleYear.hi())
            h.Year[static_cast<std::size_t>(i)] = SampleYear(s);
        if (s <= SampleMonth.hi())
            h.Month[static_cast<std::size_t>(i)] = SampleMonth(s);
        if (s <= SampleDay.hi())
            h.Day[static_cast<std::size_t>(i)] = SampleDay(s);
    }
    return h;
}
