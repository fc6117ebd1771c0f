#include "common/LFQGrid.h"

#include "common/FrequencyGrid.h"
#include "common/NumericInput.h"
#include "common/SpreadGrid.h"
#include "core/MessageService.h"
#include "datafiles/DataFileCheck.h"
#include "datafiles/DataReaders.h"
#include "datafiles/FileFault.h"
#include "datafiles/FileHelpers.h"
#include "datafiles/LFQHeaderFile.h"
#include "datafiles/LFQRecords.h"
#include "datafiles/LengthClasses.h"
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
