/*
 * Loads the sample numbers and frequencies of a grouped length-frequency file and checks them
 * together, so that a caller gets a complete matrix or none. ReadLFQRecords tests the layout
 * values, collects the sample numbers, reads the records into parallel vectors, and walks them in
 * sample and length order against the expected classes before it fills the matrix. Faults in the
 * data return nullopt through refuse, while a stop asked for by the tick is thrown.
 * ReadSubheadersByRank numbers the sample headers by the same rank, so both results share one
 * index.
 */
#include "datafiles/LFQRecords.h"

#include "datafiles/FileFault.h"
#include "datafiles/LengthClasses.h"
#include "datafiles/SampleSubheaders.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {
// Stores the reason only when the caller passed a place for it, and returns the empty result so
// that each check can end in a single return.
std::optional<LFQRecords> refuse(QString* fault, const QString& why)
{
    if (fault)
        *fault = why;
    return std::nullopt;
}
} // namespace

std::optional<LFQRecords> ReadLFQRecords(Database& db, double smallestML, double classInterval, QString* fault,
                                         std::int64_t maxRecords, std::int64_t* tooMany, const LFQRecordTick& tick)
{
    constexpr std::size_t kTickRecords = 4096;
    if (tooMany)
        *tooMany = 0;
    const QString header = HeaderPlace();
    if (!std::isfinite(smallestML))
        return refuse(fault, FieldValueFault(header, QStringLiteral("Smallest_ML"), smallestML,
                                             QStringLiteral("not a length")));
    // The interval is the divisor of the slot computed further down, so 0 must not get past this
    // point.
    if (!std::isfinite(classInterval) || !(classInterval > 0))
        return refuse(fault, FieldValueFault(header, QStringLiteral("Class_Interval"), classInterval,
                                             QStringLiteral("not above 0")));

    LFQRecords result;
    {
        // One row per sample, each with its own positive number.
        const QString rows = QStringLiteral("the sample headers"), field = QStringLiteral("SampleNo");
        Statement st = db.prepare(QStringLiteral("SELECT \"SampleNo\" FROM \"Sample_LF\" ORDER BY \"SampleNo\""));
        while (st.step()) {
            std::int64_t sampleNo = 0;
            double stored = 0;
            // Read as a plain number first, so that the refusal of a fraction or of a value below
            // 1 can quote what is stored.
            if (!st.number(0, stored))
                return refuse(fault, NoNumberFault(rows, field));
            if (!st.integer(0, sampleNo) || sampleNo < 1)
                return refuse(fault, FieldValueFault(rows, field, stored, QStringLiteral("not a whole number above 0")));
            // The query sorts the numbers, so a duplicate can only follow its twin directly and
            // comparing with the last one is enough.
            if (!result.sampleNumbers.empty() && sampleNo == result.sampleNumbers.back())
                return refuse(fault, QStringLiteral("%1 has more than one sample header")
                                         .arg(SamplePlace(static_cast<long long>(result.sampleNumbers.size()))));
            result.sampleNumbers.push_back(sampleNo);
        }
    }
    if (result.sampleNumbers.empty())
        return refuse(fault, QStringLiteral("it holds no samples"));
    // Sample k is the k-th sample number in ascending order; 0 for a number no sample header has.
    const auto rankOf = [&result](std::int64_t sampleNo) -> long long {
        // The binary search needs the ascending order of the query. With sample numbers 3, 7, 9,
        // number 7 has rank 2 and number 8 gives 0.
        const auto at = std::lower_bound(result.sampleNumbers.begin(), result.sampleNumbers.end(), sampleNo);
        return at != result.sampleNumbers.end() && *at == sampleNo ? at - result.sampleNumbers.begin() + 1 : 0;
    };

    // The records, in the order stored; the writers store them sample by
    // sample and class by class, so the sort below rarely has work to do.
    const std::int64_t count = db.scalar(QStringLiteral("SELECT count(*) FROM \"GLF_Measures\"")).toLongLong();
    if (count < 1)
        return refuse(fault, NoRecordsFault());
    // Tested before the vectors reserve room for count records.
    if (count > maxRecords) {
        if (tooMany)
            *tooMany = count;
        return refuse(fault, QStringLiteral("it holds %1 frequency records, more than %2").arg(count).arg(maxRecords));
    }
    const auto n = static_cast<std::size_t>(count);
    // This call with 0 records lets the caller stop before the first record is read.
    if (tick && !tick(0, count))
        throw LFQReadStopped{};
    std::vector<std::int64_t> samples;
    std::vector<double> midlengths, values;
    samples.reserve(n);
    midlengths.reserve(n);
    values.reserve(n);
    bool ordered = true;
    {
        Statement st = db.prepare(QStringLiteral("SELECT \"SampleNo\", \"Midlength\", \"Frequency\" FROM \"GLF_Measures\""));
        while (st.step()) {
            std::int64_t sampleNo = 0;
            double midlength = 0, frequency = 0;
            const bool hasSample = st.integer(0, sampleNo), hasMidlength = st.number(1, midlength);
            // A record is named by its sample and midlength where it has them,
            // else by its place among the frequency records.
            const auto place = [&] {
                const long long rank = hasSample ? rankOf(sampleNo) : 0;
                return rank > 0 && hasMidlength
                           ? QStringLiteral("%1 at midlength %2").arg(SamplePlace(rank), FaultNumber(midlength))
                           : QStringLiteral("frequency record %1").arg(samples.size() + 1);
            };
            if (!hasSample)
                return refuse(fault, NoNumberFault(place(), QStringLiteral("SampleNo")));
            if (!hasMidlength)
                return refuse(fault, NoNumberFault(place(), QStringLiteral("Midlength")));
            if (!st.number(2, frequency))
                return refuse(fault, NoNumberFault(place(), QStringLiteral("Frequency")));
            // Written as a negated range so that a NaN, which fails both comparisons, is refused
            // as well.
            if (!(frequency >= 0 && frequency <= kMaxFrequency))
                return refuse(fault, OutOfRangeFault(place(), QStringLiteral("Frequency"), frequency, 0, kMaxFrequency));
            if (rankOf(sampleNo) == 0)
                return refuse(fault, QStringLiteral("the records of sample number %1 belong to no sample header")
                                         .arg(sampleNo));
            if (!samples.empty() && (sampleNo < samples.back() || (sampleNo == samples.back() && midlength <= midlengths.back())))
                ordered = false;
            samples.push_back(sampleNo);
            midlengths.push_back(midlength);
            values.push_back(frequency);
            if (tick && samples.size() % kTickRecords == 0 && !tick(static_cast<std::int64_t>(samples.size()), count))
                throw LFQReadStopped{};
        }
    }
    // n also sizes the index vector and bounds the walk below, so it must equal the number of
    // records really read.
    if (samples.size() != n) // the table changed between the two statements
        return refuse(fault, QStringLiteral("its frequency records changed while they were read"));

    // Only indices are sorted; the three vectors stay as stored and are read through at(). Records
    // of one sample with equal midlengths end up side by side, where the class check finds them.
    std::vector<std::size_t> order;
    if (!ordered) {
        order.resize(n);
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return samples[a] != samples[b] ? samples[a] < samples[b] : midlengths[a] < midlengths[b];
        });
    }
    auto at = [&](std::size_t k) { return ordered ? k : order[k]; };

    // Sample by sample: the numbers of Sample_LF, each with the classes
    // 1, 2, ... of the layout, and all with as many classes as the first.
    // Every record belongs to one of them, so that none is left over.
    const std::size_t numSamples = result.sampleNumbers.size();
    // k runs on across the samples. Since each record has a known sample number and the order is
    // ascending, it reaches n after the last sample.
    std::size_t k = 0;
    std::size_t numClasses = 0;
    for (std::size_t s = 0; s < numSamples; ++s) {
        const QString sample = SamplePlace(static_cast<long long>(s) + 1);
        std::size_t c = 0;
        while (k < n && samples[at(k)] == result.sampleNumbers[s]) {
            ++c;
            const double midlength = midlengths[at(k)];
            // The class number as a real number. With smallest midlength 10 and interval 2, a
            // midlength of 14 gives 3 and 14.9 gives 3.45, both accepted as class 3, while 15
            // gives 3.5 and is refused. A missing class shows at the next record: 10 followed by
            // 14 gives slot 3 where c is 2.
            const double slot = (midlength - smallestML) / classInterval + 1.0;
            if (!(std::fabs(slot - static_cast<double>(c)) < 0.5)) {
                // A repeated length also lands in the wrong slot (a second 10 gives slot 1 where c
                // is 2), so it is told apart here to get its own message. c > 1 ensures that
                // record k - 1 belongs to the same sample.
                if (c > 1 && midlength == midlengths[at(k - 1)])
                    return refuse(fault, QStringLiteral("in %1 the length %2 has more than one record")
                                             .arg(sample, FaultNumber(midlength)));
                return refuse(fault, LengthsUnevenFault(sample, QStringLiteral("class %1").arg(c), midlength,
                                                        ComputeClassMidlength(static_cast<std::int32_t>(c), smallestML,
                                                                              classInterval)));
            }
            ++k;
        }
        if (c == 0)
            return refuse(fault, QStringLiteral("%1 holds no records").arg(sample));
        if (s == 0)
            numClasses = c;
        else if (c != numClasses)
            return refuse(fault, QStringLiteral("%1 has %2 classes, %3 has %4")
                                     .arg(sample)
                                     .arg(c)
                                     .arg(SamplePlace(1))
                                     .arg(numClasses));
    }

    // numSamples * numClasses == n here: the matrix is what the records fill.
    result.frequencies.resize(1, static_cast<int>(numSamples), 1, static_cast<int>(numClasses));
    // Records follow each other sample by sample, so the quotient gives the sample and the
    // remainder the class: with 5 classes, i = 7 goes to sample 2, class 3. numClasses is at least
    // 1, as a sample without records was refused above.
    for (std::size_t i = 0; i < n; ++i)
        result.frequencies(static_cast<int>(i / numClasses) + 1, static_cast<int>(i % numClasses) + 1) = values[at(i)];
    return result;
}

std::vector<SampleSubheader> ReadSubheadersByRank(Database& db)
{
    // Relies on ReadSubheaders returning the rows in ascending SampleNo order. The stored numbers
    // are replaced by position: 3, 7, 9 become 1, 2, 3.
    std::vector<SampleSubheader> headers = ReadSubheaders(db);
    for (std::size_t i = 0; i < headers.size(); ++i)
        headers[i].SampleNo = static_cast<std::int32_t>(i + 1);
    return headers;
}
