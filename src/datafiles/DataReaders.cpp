#include "datafiles/DataReaders.h"

#include "core/MessageService.h"
#include "core/SettingsStore.h"
#include "datafiles/DataFileCheck.h"
#include "datafiles/FileFault.h"
#include "datafiles/LFQRecords.h"
#include "datafiles/LengthClasses.h"
#include "datafiles/RecordRanges.h"
#include "datafiles/RequiredFields.h"
#include "datafiles/SharedData.h"
#include "storage/Database.h"

#include <QDir>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <numeric>
#include <optional>
#include <utility>

namespace {

// A sound file that holds more records than the readers take: told so, never
// called damaged.
struct TooManyRecords {
    long long records = 0;
    long long limit = kMaxRecordRows; // the most records the reader takes
};

// Who reads a file up to a limit, as the message of a file beyond it says.
const QString& readersOf(long long limit)
{
    static const QString analyses = QStringLiteral("the analyses"),
                         growthWindows = QStringLiteral("the growth-increment windows");
    return limit == kMaxGINRecords ? growthWindows : analyses;
}

} // namespace

void TellFileNotFound(const QString& message)
{
    ShowMessage(message, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("File Not Found"));
}

namespace {
// Why a read stopped: records set for a sound file that is only too large,
// notFound for a file that is not there; message otherwise says what was
// found (the file's first fault, a journal beside it that is not its own).
struct ReadFailure {
    long long records = 0;
    QString message;
    bool notFound = false;
    long long limit = kMaxRecordRows;
    // The message blames the file's contents (FileAtFault), not what keeps
    // the program from reading it.
    bool fileAtFault = true;
};

// The caller of a read with a tick stopped it.
struct ReadStopped {};

// The file's own fault (named with the file), a sound file that is only too
// large (records set), a file gone, or a journal beside it that is not its
// own (named in the message, so that the user knows what to move away).
void reportFailure(const QString& path, const ReadFailure& failure)
{
    ReadError = true;
    if (failure.notFound)
        TellFileNotFound(failure.message);
    else if (failure.records > 0) // a sound file that is only too large is told so, not called corrupted
        ShowMessage(QStringLiteral("The file %1 holds %2 records, more than the %3 %4 read. It is too large to be "
                                   "read.")
                        .arg(QDir::toNativeSeparators(path), MessageCount(failure.records),
                             MessageCount(failure.limit), readersOf(failure.limit)),
                    MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("File Too Large"));
    else
        ShowMessage(failure.message.isEmpty() ? CorruptedFileMessage(path) : failure.message, MsgButtons::OK,
                    MsgIcon::Exclamation,
                    failure.fileAtFault ? QStringLiteral("Invalid Data") : QStringLiteral("File Not Read"));
}

// Runs a read of the file at path, of the type typeCode, into temporaries,
// showing nothing: read(db) on the file opened read-only. The failure when
// it failed.
template <class Read>
std::optional<ReadFailure> tryRead(const QString& path, const QString& typeCode, Read&& read)
{
    // Outside the try: a statement the engine refused is named on the same connection.
    Database db;
    try {
        db.open(path, Database::Mode::ReadOnly);
        read(db);
        return std::nullopt;
    } catch (const MissingFileError& e) {
        return ReadFailure{0, e.message(), true};
    } catch (const DatabaseError& e) {
        return ReadFailure{0, RefusalOfRead(path, typeCode, e, db), false, kMaxRecordRows, FileAtFault(e)};
    } catch (const TooManyRecords& e) {
        return ReadFailure{e.records, QString(), false, e.limit};
    }
}

// Runs a read of the file at path into temporaries; the caller commits them
// only when it returns true.
template <class Read>
bool guardedRead(const QString& path, const QString& typeCode, Read&& read)
{
    ReadError = false;
    if (const std::optional<ReadFailure> failure = tryRead(path, typeCode, std::forward<Read>(read))) {
        reportFailure(path, *failure);
        return false;
    }
    return true;
}

// A read in two steps that failed, from what tryRead gave, and back.
template <class FileRead>
FileRead failedRead(const ReadFailure& failure)
{
    FileRead read;
    read.outcome = DataFileRead::Outcome::Failed;
    read.failureRecords = failure.records;
    read.failureLimit = failure.limit;
    read.failureMessage = failure.message;
    read.failureNotFound = failure.notFound;
    read.failureAtFile = failure.fileAtFault;
    return read;
}

ReadFailure failureOf(const DataFileRead& read)
{
    return {read.failureRecords, read.failureMessage, read.failureNotFound, read.failureLimit, read.failureAtFile};
}

// A read in two steps: fill reads the file into read inside tryRead; a read
// that a tick stopped or that failed comes back as such, with nothing of the
// file in it.
template <class FileRead, class Fill>
FileRead readInTwoSteps(const QString& path, const QString& typeCode, Fill&& fill)
{
    FileRead read;
    std::optional<ReadFailure> failure;
    const auto stopped = [] {
        FileRead nothing;
        nothing.outcome = DataFileRead::Outcome::Stopped;
        return nothing;
    };
    try {
        failure = tryRead(path, typeCode, [&](Database& db) { fill(db, read); });
    } catch (const ReadStopped&) {
        return stopped();
    } catch (const LFQReadStopped&) {
        return stopped();
    }
    if (failure)
        return failedRead<FileRead>(*failure);
    read.outcome = DataFileRead::Outcome::Read;
    return read;
}

std::int16_t requireInt16(const Statement& row, int column, const QString& place)
{
    constexpr double low = std::numeric_limits<std::int16_t>::min(), high = std::numeric_limits<std::int16_t>::max();
    const double value = RequireNumber(row, column, place);
    const double rounded = std::nearbyint(value);
    if (!(rounded >= low && rounded <= high))
        throw FileFault(OutOfRangeFault(place, row.columnName(column), value, low, high));
    return static_cast<std::int16_t>(rounded);
}

// typeField: the field of a type of measurement the file must hold; with
// optionalType, "Type_Of_Measurement" is taken where the file has one (else
// the type is empty, not that of the file read before).
RecordFileHeader readHeader(Database& db, const QString& table, const QString& unitField, const QString& typeField,
                       bool optionalType = false)
{
    Statement st = db.prepare(QStringLiteral("SELECT * FROM %1").arg(QuoteIdentifier(table)));
    if (!st.step())
        throw FileFault(NoHeaderRecordFault());
    const QString place = HeaderPlace();
    RecordFileHeader h;
    h.species = RequireText(st, QStringLiteral("Speciesname"), place);
    h.otherId = RequireText(st, QStringLiteral("Other_ID"), place);
    h.unit = RequireText(st, unitField, place);
    if (!typeField.isEmpty()) {
        h.measurementType = RequireText(st, typeField, place);
        h.hasMeasurementType = true;
    } else if (optionalType) {
        const int column = st.columnIndex(QStringLiteral("Type_Of_Measurement"));
        h.measurementType = column >= 0 && !st.isNull(column) ? st.text(column) : QString();
        h.hasMeasurementType = true;
    }
    h.remarks = RequireText(st, QStringLiteral("Remarks"), place);
    return h;
}

void applyHeader(const QString& path, const RecordFileHeader& h)
{
    ActiveDataHeader.FileName = path;
    ActiveDataHeader.SpeciesName = h.species;
    ActiveDataHeader.OtherID = h.otherId;
    ActiveDataHeader.Unit = h.unit;
    if (h.hasMeasurementType)
        ActiveDataHeader.MeasurementType = h.measurementType;
    ActiveDataHeader.Remarks = h.remarks;
}

// Reads the listed number fields of every record of table, in the order
// orderBy, into columns 1, 2, ... of a record table with records 1..n. An
// empty table is a failure: every consumer needs at least one record. A
// fault names the record by its place in stored order. A tick, when given,
// is called every few thousand records with the count read; false stops the
// read (ReadStopped). expectedRows, when known, is the table's count of
// records: room for them is made at once.
template <class T>
Array2<T> readRecordTable(Database& db, const QString& table, const QString& orderBy, const QStringList& fields,
                          int lastColumn, int extraRecords, const std::function<bool(long long)>& tick = {},
                          long long maxRows = kMaxRecordRows, long long expectedRows = 0)
{
    constexpr std::size_t kTickRecords = 4096;
    constexpr double kLowest = std::numeric_limits<T>::lowest(), kHighest = std::numeric_limits<T>::max();
    // The rowid last, to name a faulty record by its place.
    Statement st = db.prepare(
        QStringLiteral("SELECT *, rowid FROM %1 ORDER BY %2").arg(QuoteIdentifier(table), orderBy));
    const int rowidColumn = st.columnCount() - 1;
    std::vector<int> columns;
    for (const QString& f : fields)
        columns.push_back(RequireColumn(st, f));
    const auto place = [&] {
        std::int64_t rowid = 0;
        return st.integer(rowidColumn, rowid) ? RecordPlace(StoredRecordRank(db, table, rowid)) : RecordPlace(0);
    };
    // The records one after the other, columns.size() values each.
    std::vector<double> values;
    values.reserve(static_cast<std::size_t>(std::clamp(expectedRows, 0LL, maxRows)) * columns.size());
    std::size_t n = 0;
    while (st.step()) {
        // A table larger than any window works on is refused before it fills the memory.
        if (n >= static_cast<std::size_t>(maxRows)) {
            // Counted to the end without being kept, for the message.
            long long records = static_cast<long long>(n) + 1;
            while (st.step())
                ++records;
            throw TooManyRecords{records, maxRows};
        }
        for (int c : columns) {
            double v = 0;
            if (!st.number(c, v))
                throw FileFault(NoNumberFault(place(), st.columnName(c)));
            // Every stored number must fit the table's element type.
            if (!(v >= kLowest && v <= kHighest))
                throw FileFault(OutOfRangeFault(place(), st.columnName(c), v, kLowest, kHighest));
            values.push_back(v);
        }
        ++n;
        if (tick && n % kTickRecords == 0 && !tick(static_cast<long long>(n)))
            throw ReadStopped{};
    }
    if (n == 0)
        throw FileFault(NoRecordsFault());
    const std::size_t width = columns.size();
    Array2<T> records(0, lastColumn, 0, static_cast<int>(n) + extraRecords, T(0));
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t c = 0; c < width; ++c)
            records(static_cast<int>(c) + 1, static_cast<int>(i) + 1) = static_cast<T>(values[i * width + c]);
    return records;
}

// A field of a record table whose values must lie in a range.
struct RangedColumn {
    int column;
    const char* field;
    RecordRange range;
};

// Every value of the listed columns of records 1..n within its field's
// range; the first that is not, in stored order, is the file's fault.
void requireRanges(const Array2<float>& table, int n, std::initializer_list<RangedColumn> columns)
{
    for (int i = 1; i <= n; ++i)
        for (const RangedColumn& c : columns)
            if (!c.range.holds(table(c.column, i)))
                throw FileFault(RecordRangeFault(i, QLatin1String(c.field), table(c.column, i), c.range));
}

} // namespace

// ------------------------------------------------------------------ ReadLFQ

LFQFileRead ReadLFQFile(const QString& path, const ReadTick& tick)
{
    LFQFileRead read = readInTwoSteps<LFQFileRead>(path, QStringLiteral("LFQ"), [&](Database& db, LFQFileRead& read) {
        LFQHeader& h = read.header;
        ReadTransaction snapshot(db); // one lock and one consistent view for all queries
        {
            Statement st = db.prepare(QStringLiteral("SELECT * FROM \"Grouped_LF\""));
            if (!st.step())
                throw FileFault(NoHeaderRecordFault());
            const QString place = HeaderPlace();
            h.SpeciesName = RequireText(st, QStringLiteral("Speciesname"), place);
            h.OtherID = RequireText(st, QStringLiteral("Other_ID"), place);
            h.Unit = RequireText(st, QStringLiteral("Unit_Of_Measurement"), place);
            h.MeasurementType = RequireText(st, QStringLiteral("Type_Of_Measurement"), place);
            h.SmallestML = RequireNumber(st, QStringLiteral("Smallest_ML"), place);
            h.ClassInterval = RequireNumber(st, QStringLiteral("Class_Interval"), place);
            h.Remarks = RequireText(st, QStringLiteral("Remarks"), place);
        }

        // The matrix: every record in its own slot, the samples those of
        // Sample_LF by rank, each with the classes of the layout.
        QString fault;
        std::int64_t tooMany = 0;
        LFQRecordTick recordTick;
        if (tick)
            recordTick = [&tick](std::int64_t records, std::int64_t total) { return tick(records, total); };
        std::optional<LFQRecords> records =
            ReadLFQRecords(db, h.SmallestML, h.ClassInterval, &fault, kMaxRecordRows, &tooMany, recordTick);
        if (!records && tooMany > 0)
            throw TooManyRecords{tooMany, kMaxRecordRows};
        if (!records)
            throw FileFault(fault);
        h.NumSamples = records->numSamples();
        h.NumClasses = records->numClasses();
        read.frequencies = std::move(records->frequencies);

        // Sample dates by rank of the sample number; each must fit 16 bits.
        const int numSamples = h.NumSamples;
        read.day.resize(0, numSamples, 0);
        read.month.resize(0, numSamples, 0);
        read.year.resize(0, numSamples, 0);
        Statement st = db.prepare(QStringLiteral("SELECT \"Sampling_Day\", \"Sampling_Month\", "
                                                 "\"Sampling_Year\" FROM \"Sample_LF\" ORDER BY \"SampleNo\""));
        int i = 1;
        while (st.step()) {
            if (i > numSamples) // inside one read transaction: only a file that is not what it claims
                throw DatabaseError(QStringLiteral("more sample rows than samples"));
            const QString place = SamplePlace(i);
            read.day(i) = requireInt16(st, 0, place);
            read.month(i) = requireInt16(st, 1, place);
            read.year(i) = requireInt16(st, 2, place);
            ++i;
        }
        if (i != numSamples + 1)
            throw DatabaseError(QStringLiteral("fewer sample rows than samples"));
        for (int k = 1; k <= numSamples; ++k)
            if (!IsCalendarDate(read.year(k), read.month(k), read.day(k)))
                throw FileFault(DateLacksFault(SamplePlace(k), read.year(k), read.month(k), read.day(k)));
    });
    if (read.outcome != LFQFileRead::Outcome::Read)
        return read;
    LFQHeader& h = read.header;
    h.FileName = path;
    h.LargestML = (h.NumClasses - 1) * h.ClassInterval + h.SmallestML;
    return read;
}

void CommitLFQ(const QString& path, LFQFileRead&& read)
{
    ReadError = false;
    if (read.outcome != LFQFileRead::Outcome::Read) {
        reportFailure(path, failureOf(read));
        return;
    }
    // The fields the reader sets; the others keep what they held.
    const LFQHeader& h = read.header;
    LFQHeader& active = ActiveDataHeader;
    active.FileName = path;
    active.SpeciesName = h.SpeciesName, active.OtherID = h.OtherID, active.Unit = h.Unit;
    active.MeasurementType = h.MeasurementType, active.Remarks = h.Remarks;
    active.SmallestML = h.SmallestML, active.ClassInterval = h.ClassInterval, active.LargestML = h.LargestML;
    active.NumSamples = h.NumSamples, active.NumClasses = h.NumClasses;
    SampleDay = std::move(read.day);
    SampleMonth = std::move(read.month);
    SampleYear = std::move(read.year);
    LFFrequencies = std::move(read.frequencies);
}

void ReadLFQ(const QString& path)
{
    CommitLFQ(path, ReadLFQFile(path));
}

// ------------------------------------------------------- the record readers

namespace {
// The tick of readRecordTable for a read of table with tick (none without
// one): told the records in the table first, then each count read. A tick
// that says stop stops the read (ReadStopped). The records counted go to
// *counted (0 without a tick).
std::function<bool(long long)> recordsTick(Database& db, const QString& table, const ReadTick& tick, long long* counted)
{
    *counted = 0;
    if (!tick)
        return {};
    Statement count = db.prepare(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QuoteIdentifier(table)));
    std::int64_t total = 0;
    if (!count.step() || !count.integer(0, total))
        total = 0;
    *counted = total;
    if (!tick(0, total))
        throw ReadStopped{};
    return [&tick, total](long long records) { return tick(records, total); };
}
} // namespace

PRBFileRead ReadPRBFile(const QString& path, const ReadTick& tick)
{
    return readInTwoSteps<PRBFileRead>(path, QStringLiteral("PRB"), [&](Database& db, PRBFileRead& read) {
        ReadTransaction snapshot(db); // the count and the records of one state of the file
        read.header = readHeader(db, QStringLiteral("PRB"), QStringLiteral("Unit_Of_Measurement"), QString());
        long long counted = 0;
        const std::function<bool(long long)> recordTick =
            recordsTick(db, QStringLiteral("PRB_Measures"), tick, &counted);
        read.table = readRecordTable<float>(db, QStringLiteral("PRB_Measures"), QStringLiteral("rowid"),
                                            {QStringLiteral("Length"), QStringLiteral("Probability")}, 2, 2, recordTick,
                                            kMaxRecordRows, counted);
        const int n = read.table.colHi() - 2;
        requireRanges(read.table, n, {{1, "Length", kRecordLengthRange}, {2, "Probability", kProbabilityRange}});
        // The selection analyses take record i as the class (i - 1) intervals
        // above the first, the interval being the step of the first two
        // records, and the correction of samples finds a class's record by
        // its length: a repeated, falling or unevenly spaced length would
        // give classes the probability of another.
        std::vector<float> lengths;
        lengths.reserve(static_cast<std::size_t>(std::max(n, 0)));
        for (int i = 1; i <= n; ++i)
            lengths.push_back(read.table(1, i));
        if (const UnevenLength uneven = FindUnevenLength(lengths); uneven.position != 0) {
            const auto length = [&lengths](int record) {
                return static_cast<double>(lengths[static_cast<std::size_t>(record - 1)]);
            };
            const int at = uneven.position;
            const QString item = RecordPlace(at);
            throw FileFault(uneven.notRising
                                ? LengthsNotAscendingFault(QString(), item, length(at), length(at - 1))
                                : LengthsUnevenFault(QString(), item, length(at), length(at - 1) + (length(2) - length(1))));
        }
    });
}

void CommitPRB(const QString& path, PRBFileRead&& read)
{
    ReadError = false;
    if (read.outcome != PRBFileRead::Outcome::Read) {
        reportFailure(path, failureOf(read));
        return;
    }
    const Array2<float>& table = read.table;
    const int n = table.colHi() - 2;
    applyHeader(path, read.header);
    ActiveDataHeader.SmallestML = static_cast<double>(table(1, 1));
    ActiveDataHeader.LargestML = static_cast<double>(table(1, n));
    if (n >= 2)
        ActiveDataHeader.ClassInterval = static_cast<double>(table(1, 2) - table(1, 1));
    ActiveDataHeader.NumClasses = n;
    PRBTable = std::move(read.table);
}

void ReadPRB(const QString& path)
{
    CommitPRB(path, ReadPRBFile(path));
}

void ReadMSD(const QString& path)
{
    RecordFileHeader header;
    Array2<double> table;
    const bool ok = guardedRead(path, QStringLiteral("MSD"), [&](Database& db) {
        // The type of measurement goes on into the files derived from the means.
        header = readHeader(db, QStringLiteral("MSD"), QStringLiteral("Unit_Of_Measurement"), QString(), true);
        table = readRecordTable<double>(
            db, QStringLiteral("MSD_Measures"),
            QStringLiteral("\"DateYear\", \"DateMonth\", \"DateDay\", \"Length\", rowid"),
            {QStringLiteral("DateDay"), QStringLiteral("DateMonth"), QStringLiteral("DateYear"),
             QStringLiteral("Length"), QStringLiteral("SD")},
            5, 0);
        bool allDated = true;
        for (int i = 1; i <= table.colHi() && allDated; ++i)
            allDated = IsCalendarDate(table(3, i), table(2, i), table(1, i));
        if (!allDated) {
            // Named by its place in the table, as the editor shows the records.
            Statement st = db.prepare(QStringLiteral("SELECT \"DateDay\", \"DateMonth\", \"DateYear\" FROM "
                                                     "\"MSD_Measures\" ORDER BY rowid"));
            for (int record = 1; st.step(); ++record) {
                const QString place = RecordPlace(record);
                const double d = RequireNumber(st, 0, place), m = RequireNumber(st, 1, place),
                             y = RequireNumber(st, 2, place);
                if (!IsCalendarDate(y, m, d))
                    throw FileFault(DateLacksFault(place, y, m, d));
            }
        }
    });
    if (!ok)
        return;
    const int n = table.colHi();
    double largest = -99;
    for (int i = 1; i <= n; ++i)
        if (table(4, i) > largest)
            largest = table(4, i);
    applyHeader(path, header);
    ActiveDataHeader.LargestML = largest;
    ActiveDataHeader.NumSamples = n;
    MSDTable = std::move(table);
}

GINFileRead ReadGINFile(const QString& path, const ReadTick& tick)
{
    return readInTwoSteps<GINFileRead>(path, QStringLiteral("GIN"), [&](Database& db, GINFileRead& read) {
        ReadTransaction snapshot(db); // the count and the records of one state of the file
        read.header = readHeader(db, QStringLiteral("GIN"), QStringLiteral("Unit_Of_Measurement"),
                                 QStringLiteral("Type_Of_Measurement"));
        long long counted = 0;
        const std::function<bool(long long)> recordTick =
            recordsTick(db, QStringLiteral("GIN_Measures"), tick, &counted);
        read.table = readRecordTable<float>(
            db, QStringLiteral("GIN_Measures"), QStringLiteral("rowid"),
            {QStringLiteral("Day1"), QStringLiteral("Month1"), QStringLiteral("Year1"), QStringLiteral("Length1"),
             QStringLiteral("Day2"), QStringLiteral("Month2"), QStringLiteral("Year2"), QStringLiteral("Length2")},
            9, 0, recordTick, kMaxGINRecords, counted);
        Array2<float>& table = read.table;
        requireRanges(table, table.colHi(), {{4, "Length1", kRecordLengthRange}, {8, "Length2", kRecordLengthRange}});
        for (int i = 1; i <= table.colHi(); ++i)
            for (const auto& [first, when] : {std::pair{1, "tagging"}, std::pair{5, "recapture"}})
                if (!IsCalendarDate(table(first + 2, i), table(first + 1, i), table(first, i)))
                    throw FileFault(DateLacksFault(RecordPlace(i), table(first + 2, i), table(first + 1, i),
                                                   table(first, i), QStringLiteral(" at ") + QLatin1String(when)));
        for (int i = 1; i <= table.colHi(); ++i)
            table(9, i) = 1; // every record takes part until the user leaves it out
    });
}

void CommitGIN(const QString& path, GINFileRead&& read)
{
    ReadError = false;
    if (read.outcome != GINFileRead::Outcome::Read) {
        reportFailure(path, failureOf(read));
        return;
    }
    applyHeader(path, read.header);
    ActiveDataHeader.NumSamples = read.table.colHi();
    GINTable = std::move(read.table);
    SetActiveFilePath(path);
}

void ReadCAA(const QString& path)
{
    RecordFileHeader header;
    Array2<float> table;
    const bool ok = guardedRead(path, QStringLiteral("CAA"), [&](Database& db) {
        header = readHeader(db, QStringLiteral("CAA"), QStringLiteral("Unit_Of_Weight_Measurement"),
                            QStringLiteral("Unit_Of_Age_Measurement"));
        table = readRecordTable<float>(db, QStringLiteral("CAA_Measures"), QStringLiteral("rowid"),
                                       {QStringLiteral("Age"), QStringLiteral("Catch"), QStringLiteral("WF")}, 3, 0);
    });
    if (!ok)
        return;
    const int n = table.colHi();
    // Oldest age first, equal ages in stored order: one sort of the record
    // numbers, then the records moved once.
    std::vector<int> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 1);
    std::stable_sort(order.begin(), order.end(), [&table](int a, int b) { return table(1, a) > table(1, b); });
    Array2<float> sorted(0, 3, 0, n, 0.0F);
    for (int i = 1; i <= n; ++i)
        for (int c = 1; c <= 3; ++c)
            sorted(c, i) = table(c, order[static_cast<std::size_t>(i - 1)]);
    table = std::move(sorted);
    applyHeader(path, header);
    ActiveDataHeader.NumSamples = n;
    CAATable = std::move(table);
}

