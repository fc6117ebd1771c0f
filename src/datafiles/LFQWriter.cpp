/*
 * Writes the header row, the sample headers and the frequency matrix of a grouped length-frequency
 * file. Both forms of WriteLFQFile end in the one that takes subheaders: it checks the matrix
 * shape and the frequencies before it opens the database, then runs the table writers in one
 * transaction. WriteLFQHeader and WriteLFQFrequencies also work alone on an open database; they
 * delete before they insert and leave the transaction to their caller.
 */
#include "datafiles/LFQWriter.h"

#include "datafiles/LFQRecords.h"
#include "datafiles/LengthClasses.h"
#include "datafiles/SampleSubheaders.h"

namespace {
// The position in dates decides the sample number, so the dates must come in the order of the
// matrix rows.
std::vector<SampleSubheader> subheadersFromDates(const std::vector<SampleDate>& dates)
{
    std::vector<SampleSubheader> subheaders(dates.size());
    for (std::size_t i = 0; i < dates.size(); ++i) {
        subheaders[i].SampleNo = static_cast<std::int32_t>(i + 1);
        subheaders[i].Sampling_Day = dates[i].Day;
        subheaders[i].Sampling_Month = dates[i].Month;
        subheaders[i].Sampling_Year = dates[i].Year;
    }
    return subheaders;
}

bool checkShape(const std::vector<SampleSubheader>& subheaders, const Array2<double>& frequencies, QString* error)
{
    // The lower bounds must be 1, but a matrix without rows or columns is exempt from that test
    // for the empty dimension.
    const int n = frequencies.rows();
    if (static_cast<int>(subheaders.size()) != n || (n > 0 && frequencies.rowLo() != 1) ||
        (frequencies.cols() > 0 && frequencies.colLo() != 1)) {
        if (error)
            *error = QStringLiteral("The file needs one sample header per sample (%1 headers for %2 samples).")
                         .arg(subheaders.size())
                         .arg(n);
        return false;
    }
    return true;
}
} // namespace

void WriteLFQHeader(Database& db, const LFQHeader& header)
{
    db.execute(QStringLiteral("DELETE FROM \"Grouped_LF\""));
    db.execute(QStringLiteral("INSERT INTO \"Grouped_LF\" (\"Speciesname\", \"Other_ID\", \"Smallest_ML\", "
                              "\"Class_Interval\", \"Unit_Of_Measurement\", \"Type_Of_Measurement\", \"Remarks\") "
                              "VALUES (?, ?, ?, ?, ?, ?, ?)"),
               {header.SpeciesName, header.OtherID, header.SmallestML, header.ClassInterval, header.Unit,
                header.MeasurementType, header.Remarks});
}

void WriteLFQFrequencies(Database& db, const Array2<double>& frequencies, double smallestML, double classInterval,
                         FrequencyPrecision precision)
{
    db.execute(QStringLiteral("DELETE FROM \"GLF_Measures\""));
    // Single passes the value through a float and back, so 0.1 is stored as about 0.1000000015.
    const auto stored = [precision](double frequency) {
        return precision == FrequencyPrecision::Single ? static_cast<double>(static_cast<float>(frequency)) : frequency;
    };
    // Records go in batches of several rows per statement; the order of the
    // rows inside a statement is the order of insertion.
    constexpr int kBatch = 100;
    // Builds one INSERT with three placeholders per row, so 2 rows take 6 parameters.
    auto insertSql = [](int rows) {
        QString sql = QStringLiteral("INSERT INTO \"GLF_Measures\" (\"SampleNo\", \"Midlength\", \"Frequency\") VALUES ");
        for (int i = 0; i < rows; ++i)
            sql += i == 0 ? QStringLiteral("(?, ?, ?)") : QStringLiteral(", (?, ?, ?)");
        return sql;
    };
    Statement batch = db.prepare(insertSql(kBatch));
    const int classes = frequencies.cols();
    // Computed once, as the samples all share the same classes.
    std::vector<double> midlengths(static_cast<std::size_t>(classes));
    for (int c = 1; c <= classes; ++c)
        midlengths[static_cast<std::size_t>(c - 1)] = ComputeClassMidlength(c, smallestML, classInterval);
    int pending = 0;
    for (int s = frequencies.rowLo(); s <= frequencies.rowHi(); ++s) {
        // Samples are numbered from 1 whatever the lower row bound of the matrix is.
        const int sampleNo = s - frequencies.rowLo() + 1;
        for (int c = 1; c <= classes; ++c) {
            const double frequency = stored(frequencies(s, frequencies.colLo() + c - 1));
            // Parameters count from 1, three to a row: with 2 rows pending, the next one binds 7,
            // 8 and 9.
            const int p = 3 * pending;
            batch.bind(p + 1, sampleNo).bind(p + 2, midlengths[static_cast<std::size_t>(c - 1)]).bind(p + 3, frequency);
            if (++pending == kBatch) {
                batch.run();
                batch.reset();
                pending = 0;
            }
        }
    }
    // Rows bound to the batch since its last run were never executed, so they are still to be
    // written.
    if (pending > 0) {
        // The rest in one statement of its own size, bound again.
        Statement last = db.prepare(insertSql(pending));
        int index = 0;
        const int total = frequencies.rows() * classes;
        // The leftover cells are the last ones in sample-by-sample order, and k is turned back
        // into sample and class. With 3 samples of 50 classes, 50 of 150 cells are left; k = 100
        // is sample 3, class 1.
        for (int k = total - pending; k < total; ++k) {
            const int s = frequencies.rowLo() + k / classes;
            const int c = k % classes + 1;
            const double frequency = stored(frequencies(s, frequencies.colLo() + c - 1));
            last.bind(3 * index + 1, s - frequencies.rowLo() + 1)
                .bind(3 * index + 2, midlengths[static_cast<std::size_t>(c - 1)])
                .bind(3 * index + 3, frequency);
            ++index;
        }
        last.run();
    }
}

std::optional<std::pair<int, int>> FirstUnstorableFrequency(const Array2<double>& frequencies)
{
    for (int s = frequencies.rowLo(); s <= frequencies.rowHi(); ++s)
        for (int c = frequencies.colLo(); c <= frequencies.colHi(); ++c) {
            const double stored = static_cast<double>(static_cast<float>(frequencies(s, c)));
            // The negated test also catches a NaN. The position returned counts from 1,
            // independent of the matrix bounds.
            if (!(stored >= 0 && stored <= kMaxFrequency))
                return std::make_pair(s - frequencies.rowLo() + 1, c - frequencies.colLo() + 1);
        }
    return std::nullopt;
}

bool WriteLFQFile(const QString& path, const LFQHeader& header, const std::vector<SampleSubheader>& subheaders,
                  const Array2<double>& frequencies, QString* error, FrequencyPrecision precision)
{
    if (!checkShape(subheaders, frequencies, error))
        return false;
    // A file its own reader refuses is never written.
    if (const auto bad = FirstUnstorableFrequency(frequencies)) {
        if (error)
            *error = QStringLiteral("The frequency of sample %1, class %2 is negative or out of range.")
                         .arg(bad->first)
                         .arg(bad->second);
        return false;
    }
    // Numbered in a copy, leaving the caller's headers alone. The numbers must match those
    // WriteLFQFrequencies gives the matrix rows, or the reader finds records without a sample
    // header.
    std::vector<SampleSubheader> numbered = subheaders;
    for (std::size_t i = 0; i < numbered.size(); ++i)
        numbered[i].SampleNo = static_cast<std::int32_t>(i + 1);
    try {
        Database db(path);
        // Declared after db, so it is destroyed first, while the database is still open.
        Transaction transaction(db);
        WriteLFQHeader(db, header);
        WriteSubheaders(db, numbered);
        WriteLFQFrequencies(db, frequencies, header.SmallestML, header.ClassInterval, precision);
        transaction.commit();
        return true;
    } catch (const DatabaseError& e) {
        // Only DatabaseError becomes a message; another exception passes on to the caller.
        if (error)
            *error = e.message();
        return false;
    }
}

bool WriteLFQFile(const QString& path, const LFQHeader& header, const std::vector<SampleDate>& dates,
                  const Array2<double>& frequencies, QString* error)
{
    // The vector of subheaders selects the other overload, which then stores in single precision
    // by default.
    return WriteLFQFile(path, header, subheadersFromDates(dates), frequencies, error);
}
