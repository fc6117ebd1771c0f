#include "datafiles/LFQRecords.h"

#include "datafiles/SampleSubheaders.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {
std::optional<LFQRecords> refuse(QString* reason, const QString& why)
{
    if (reason)
        *reason = why;
    return std::nullopt;
}
} // namespace

std::optional<LFQRecords> ReadLFQRecords(Database& db, double smallestML, double classInterval, QString* reason,
                                         std::int64_t maxRecords, std::int64_t* tooMany, const LFQRecordTick& tick)
{
    constexpr std::size_t kTickRecords = 4096;
    if (tooMany)
        *tooMany = 0;
    if (!std::isfinite(smallestML) || !std::isfinite(classInterval) || !(classInterval > 0))
        return refuse(reason, QStringLiteral("The class layout is not usable."));

    LFQRecords result;
    {
        // One row per sample, each with its own positive number.
        Statement st = db.prepare(QStringLiteral("SELECT \"SampleNo\" FROM \"Sample_LF\" ORDER BY \"SampleNo\""));
        while (st.step()) {
            std::int64_t sampleNo = 0;
            if (!st.integer(0, sampleNo) || sampleNo < 1)
                return refuse(reason, QStringLiteral("A sample row has no positive sample number."));
            if (!result.sampleNumbers.empty() && sampleNo == result.sampleNumbers.back())
                return refuse(reason, QStringLiteral("Sample %1 has more than one row.").arg(sampleNo));
            result.sampleNumbers.push_back(sampleNo);
        }
    }
    if (result.sampleNumbers.empty())
        return refuse(reason, QStringLiteral("The file holds no sample."));

    // The records, in the order stored; the writers store them sample by
    // sample and class by class, so the sort below rarely has work to do.
    const std::int64_t count = db.scalar(QStringLiteral("SELECT count(*) FROM \"GLF_Measures\"")).toLongLong();
    if (count < 1)
        return refuse(reason, QStringLiteral("The file holds no frequency."));
    if (count > maxRecords) {
        if (tooMany)
            *tooMany = count;
        return refuse(reason, QStringLiteral("The file holds %1 frequency records, more than %2.").arg(count).arg(maxRecords));
    }
    const auto n = static_cast<std::size_t>(count);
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
            if (!st.integer(0, sampleNo) || !st.number(1, midlength) || !st.number(2, frequency))
                return refuse(reason, QStringLiteral("A frequency record has an empty or non-numeric field."));
            if (!(frequency >= 0 && frequency <= kMaxFrequency))
                return refuse(reason, QStringLiteral("A frequency is negative or out of range."));
            if (!samples.empty() && (sampleNo < samples.back() || (sampleNo == samples.back() && midlength <= midlengths.back())))
                ordered = false;
            samples.push_back(sampleNo);
            midlengths.push_back(midlength);
            values.push_back(frequency);
            if (tick && samples.size() % kTickRecords == 0 && !tick(static_cast<std::int64_t>(samples.size()), count))
                throw LFQReadStopped{};
        }
    }
    if (samples.size() != n) // the table changed between the two statements
        return refuse(reason, QStringLiteral("The frequency records changed while they were read."));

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
    const std::size_t numSamples = result.sampleNumbers.size();
    std::size_t k = 0;
    std::size_t numClasses = 0;
    for (std::size_t s = 0; s < numSamples; ++s) {
        std::size_t c = 0;
        while (k < n && samples[at(k)] == result.sampleNumbers[s]) {
            ++c;
            const double slot = (midlengths[at(k)] - smallestML) / classInterval + 1.0;
            if (!(std::fabs(slot - static_cast<double>(c)) < 0.5))
                return refuse(reason, QStringLiteral("Sample %1 has a record outside its classes.")
                                          .arg(result.sampleNumbers[s]));
            ++k;
        }
        if (c == 0)
            return refuse(reason,
                          QStringLiteral("Sample %1 has no frequency records.").arg(result.sampleNumbers[s]));
        if (s == 0)
            numClasses = c;
        else if (c != numClasses)
            return refuse(reason, QStringLiteral("The samples do not all have the same classes."));
    }
    if (k != n)
        return refuse(reason, QStringLiteral("A frequency record belongs to no sample."));

    // numSamples * numClasses == n here: the matrix is what the records fill.
    result.frequencies.resize(1, static_cast<int>(numSamples), 1, static_cast<int>(numClasses));
    for (std::size_t i = 0; i < n; ++i)
        result.frequencies(static_cast<int>(i / numClasses) + 1, static_cast<int>(i % numClasses) + 1) = values[at(i)];
    return result;
}

std::vector<SampleSubheader> ReadSubheadersByRank(Database& db)
{
    std::vector<SampleSubheader> headers = ReadSubheaders(db);
    for (std::size_t i = 0; i < headers.size(); ++i)
        headers[i].SampleNo = static_cast<std::int32_t>(i + 1);
    return headers;
}
