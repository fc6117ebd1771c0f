#include "common/LFQGrid.h"

#include "common/FrequencyGrid.h"
#include "common/GridHelpers.h"
#include "common/GridLayout.h"
#include "common/NumericInput.h"
#include "common/SpreadGrid.h"
#include "core/MessageService.h"
#include "datafiles/DataReaders.h"
#include "datafiles/FileFault.h"
#include "datafiles/FileHelpers.h"
#include "datafiles/LFQHeaderFile.h"
#include "datafiles/LFQRecords.h"
#include "datafiles/LengthClasses.h"
#include "datafiles/SampleSubheaders.h"
#include "storage/Database.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {
void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

bool parseDate(const QString& text, SampleDate& date)
{
    bool okD = false, okM = false, okY = false;
    const QString slash = QStringLiteral("/");
    date.Day = GetToken(text, slash, 1).trimmed().toShort(&okD);
    date.Month = GetToken(text, slash, 2).trimmed().toShort(&okM);
    date.Year = GetToken(text, slash, 3).trimmed().toShort(&okY);
    return okD && okM && okY;
}

// A load that failed: the grid emptied, the message (when not shown already)
// naming the file.
std::optional<LFQHeader> failLoad(SpreadGrid& grid, const QString& message = {})
{
    SpreadGridModel& m = grid;
    m.SetMaxCols(0);
    m.SetMaxRows(0);
    if (!message.isEmpty())
        ShowMessage(message, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
    ReadError = true;
    return std::nullopt;
}
} // namespace

Array2<double> GridFrequencies(const SpreadGridModel& grid, bool* ok)
{
    Array2<double> f(1, grid.MaxCols(), 1, grid.MaxRows(), 0.0);
    bool allOk = true;
    const NumberReader reader; // one lookup of the user's settings for the whole grid
    for (int s = 1; s <= grid.MaxCols(); ++s)
        grid.ForEachText(s, 1, grid.MaxRows(), [&](int c, const QString& text, const CellFormat&) {
            // A frequency read from a file and left untouched is the number stored.
            if (const std::optional<double> stored = grid.StoredNumber(s, c)) {
                f(s, c) = *stored;
                return;
            }
            bool good = true;
            f(s, c) = reader.toSingle(text, &good);
            allOk = allOk && good;
        });
    if (ok)
        *ok = allOk;
    return f;
}

std::vector<SampleDate> GridSampleDates(const SpreadGridModel& grid, bool* ok)
{
    std::vector<SampleDate> dates(static_cast<std::size_t>(grid.MaxCols()));
    bool allOk = true;
    for (int s = 1; s <= grid.MaxCols(); ++s)
        allOk = parseDate(grid.Text(s, 0), dates[static_cast<std::size_t>(s - 1)]) && allOk;
    if (ok)
        *ok = allOk;
    return dates;
}

bool WriteLFQFrequencies(const SpreadGridModel& grid, Database& db, double smallestML, double classInterval,
                         QString* error)
{
    bool ok = true;
    const Array2<double> f = GridFrequencies(grid, &ok);
    if (!ok) {
        setError(error, QStringLiteral("A frequency of the grid is not a number."));
        return false;
    }
    try {
        TransactionUnlessInOne transaction(db);
        WriteLFQFrequencies(db, f, smallestML, classInterval);
        transaction.commit();
        return true;
    } catch (const DatabaseError& e) {
        setError(error, e.message());
        return false;
    }
}

bool WriteSampleDates(const SpreadGridModel& grid, Database& db, QString* error)
{
    bool ok = true;
    const std::vector<SampleDate> dates = GridSampleDates(grid, &ok);
    if (!ok) {
        setError(error, QStringLiteral("A sample has no valid date in its column header."));
        return false;
    }
    try {
        TransactionUnlessInOne transaction(db);
        WriteSampleDates(db, dates);
        transaction.commit();
        return true;
    } catch (const DatabaseError& e) {
        setError(error, e.message());
        return false;
    }
}

bool SaveLFQ(SpreadGridModel& grid, const QString& path, const LFQHeader& header,
             const std::vector<SampleSubheader>& subheaders, QString* error)
{
    FitGridToData(grid, 1);
    bool ok = true;
    const Array2<double> f = GridFrequencies(grid, &ok);
    if (!ok) {
        setError(error, QStringLiteral("A frequency of the grid is not a number."));
        return false;
    }
    // One sample header per column: extra headers go, missing ones take the column's date.
    std::vector<SampleSubheader> headers(subheaders.begin(),
                                         subheaders.begin() + std::min<std::size_t>(subheaders.size(),
                                                                                    static_cast<std::size_t>(grid.MaxCols())));
    for (int s = static_cast<int>(headers.size()) + 1; s <= grid.MaxCols(); ++s) {
        SampleSubheader h;
        SampleDate d;
        if (parseDate(grid.Text(s, 0), d)) {
            h.Sampling_Day = d.Day;
            h.Sampling_Month = d.Month;
            h.Sampling_Year = d.Year;
        }
        headers.push_back(h);
    }
    return WriteLFQFile(path, header, headers, f, error);
}

bool WriteLFQFromImport(const SpreadGridModel& grid, const QString& path, const LFQHeader& header, QString* error)
{
    bool ok = true;
    const Array2<double> f = GridFrequencies(grid, &ok);
    if (!ok) {
        setError(error, QStringLiteral("A frequency of the grid is not a number."));
        return false;
    }
    const std::vector<SampleDate> dates = GridSampleDates(grid, &ok);
    if (!ok) {
        setError(error, QStringLiteral("A sample has no valid date in its column header."));
        return false;
    }
    return WriteLFQFile(path, header, dates, f, error);
}

bool LoadFrequenciesIntoGrid(SpreadGridModel& grid, const QString& path, double smallestML, double classInterval,
                             QString* error)
{
    if (!(classInterval > 0)) {
        setError(error, QStringLiteral("The class interval must be positive."));
        return false;
    }
    struct Record {
        int col, row;
        double frequency;
    };
    std::vector<Record> records;
    Database db; // outside the try: a statement the engine refused is named on the same connection
    try {
        db.open(path, Database::Mode::ReadOnly);
        // Each record names its own cell, so the stored order serves.
        Statement st = db.prepare(QStringLiteral("SELECT \"SampleNo\", \"Midlength\", \"Frequency\" FROM "
                                                 "\"GLF_Measures\" ORDER BY rowid"));
        while (st.step()) {
            std::int64_t sampleNo = 0;
            double midlength = 0, frequency = 0;
            // A record with a Null or non-numeric field holds no frequency.
            if (!st.integer(0, sampleNo) || !st.number(1, midlength) || !st.number(2, frequency))
                continue;
            const int row = ComputeClassNumber(midlength, smallestML, classInterval);
            if (frequency > 0 && sampleNo >= 1 && sampleNo <= grid.MaxCols() && row >= 1 && row <= grid.MaxRows())
                records.push_back({static_cast<int>(sampleNo), row, frequency});
        }
    } catch (const DatabaseError& e) {
        setError(error, RefusalOfRead(path, QStringLiteral("LFQ"), e, db));
        return false;
    }
    const NumberWriter writer;
    grid.BeginUpdate();
    grid.ClearRange(1, 1, grid.MaxCols(), grid.MaxRows(), true);
    for (const Record& r : records)
        grid.SetText(r.col, r.row, writer.text(r.frequency));
    grid.EndUpdate();
    return true;
}

bool LoadSampleDatesIntoGrid(SpreadGridModel& grid, const QString& path, QString* fault, QString* refusal)
{
    setError(fault, QString());
    setError(refusal, QString());
    Database db; // outside the try: a statement the engine refused is named on the same connection
    try {
        db.open(path, Database::Mode::ReadOnly);
        // Sample k is the k-th row in the order of the sample numbers.
        Statement st = db.prepare(QStringLiteral("SELECT \"Sampling_Day\", \"Sampling_Month\", \"Sampling_Year\" "
                                                 "FROM \"Sample_LF\" ORDER BY \"SampleNo\", rowid"));
        const QString pattern = QStringLiteral("0#");
        // A part of a date the readers take as a 16-bit number.
        constexpr double kLowest = std::numeric_limits<std::int16_t>::min();
        constexpr double kLargest = std::numeric_limits<std::int16_t>::max();
        for (int col = 1; st.step() && col <= grid.MaxCols(); ++col) {
            double date[3] = {0, 0, 0};
            for (int i = 0; i < 3; ++i) {
                if (!st.number(i, date[i])) {
                    setError(fault, NoNumberFault(SamplePlace(col), st.columnName(i)));
                    return false;
                }
                if (!(date[i] >= kLowest && date[i] <= kLargest)) {
                    setError(fault, OutOfRangeFault(SamplePlace(col), st.columnName(i), date[i], kLowest, kLargest));
                    return false;
                }
            }
            grid.SetText(col, 0, FormatNumber(date[0], pattern) + QLatin1Char('/') + FormatNumber(date[1], pattern) +
                                     QLatin1Char('/') + FormatNumber(date[2], pattern));
        }
        return true;
    } catch (const DatabaseError& e) {
        setError(refusal, RefusalOfRead(path, QStringLiteral("LFQ"), e, db));
        return false;
    }
}

std::optional<LFQHeader> LoadLFQ(const QString& path, SpreadGrid& grid)
{
    ReadError = false;
    LFQHeader header;
    // The grid is sized from the records the file holds, never from the
    // numbers they announce (a largest midlength far away, a sample number
    // with gaps before it): of the header only its row is read.
    std::optional<LFQRecords> records;
    QString fault;
    Database db; // outside the try: a statement the engine refused is named on the same connection
    try {
        db.open(path, Database::Mode::ReadOnly);
        if (ReadLFQHeaderRow(db, header) == LFQHeaderStatus::Empty) {
            ShowMessage(FileRefusalMessage(path, NoHeaderRecordFault()));
            return failLoad(grid);
        }
        records = ReadLFQRecords(db, header.SmallestML, header.ClassInterval, &fault);
    } catch (const MissingFileError& e) {
        TellFileNotFound(e.message());
        return failLoad(grid);
    } catch (const DatabaseError& e) {
        return failLoad(grid, RefusalOfRead(path, QStringLiteral("LFQ"), e, db));
    }
    db.close();
    if (!records)
        return failLoad(grid, FileRefusalMessage(path, fault));
    header.FileName = path;
    header.NumSamples = records->numSamples();
    header.NumClasses = records->numClasses();
    header.LargestML = ComputeClassMidlength(header.NumClasses, header.SmallestML, header.ClassInterval);
    // Trailing classes without frequencies go; every sample keeps its column
    // so that columns and sample headers stay paired.
    int rows = 0;
    for (int c = header.NumClasses; c >= 1 && rows == 0; --c)
        for (int s = 1; s <= header.NumSamples; ++s)
            if (records->frequencies(s, c) > 0) {
                rows = c;
                break;
            }
    // One update for setting up, filling and labelling: the views are
    // refreshed and the columns fitted once, when it ends.
    SpreadGridModel& m = grid;
    m.BeginUpdate();
    SetupFrequencyGrid(grid, header.NumSamples, header.NumClasses);
    m.SetMaxRows(rows);
    const NumberWriter writer;
    for (int s = 1; s <= header.NumSamples; ++s)
        for (int c = 1; c <= rows; ++c)
            if (records->frequencies(s, c) > 0)
                m.SetText(s, c, writer.text(records->frequencies(s, c)));
    QString undated, refusal;
    const bool dated = LoadSampleDatesIntoGrid(grid, path, &undated, &refusal);
    if (dated)
        LabelClassRows(grid, static_cast<float>(header.SmallestML), static_cast<float>(header.ClassInterval));
    m.EndUpdate();
    if (!dated)
        return failLoad(grid, undated.isEmpty() ? refusal : FileRefusalMessage(path, undated));
    return header;
}
