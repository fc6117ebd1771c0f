#include "tools/manipulation/SampleTools.h"

#include "core/MessageService.h"
#include "datafiles/DataReaders.h"
#include "datafiles/FileHelpers.h"
#include "datafiles/LFQWriter.h"
#include "datafiles/SampleSubheaders.h"
#include "numerics/ArrayHelpers.h"
#include "numerics/StockFormulas.h"
#include "storage/Database.h"
#include "storage/ReadBasis.h"
#include "storage/TemplateFileSave.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numeric>

namespace {
// Tolerance, in classes, under which two class boundaries count as one.
constexpr double kBoundaryTolerance = 1e-7;
// More new classes than this cannot come from a sensible conversion.
constexpr int kMaxClasses = 100000;

// The last class holding a frequency greater than 0 (0 when none does).
int lastFilledClass(const LFQData& data)
{
    for (int c = data.numClasses(); c >= 1; --c)
        for (int s = 1; s <= data.numSamples(); ++s)
            if (data.freq(s, c) > 0)
                return c;
    return 0;
}

LFQData emptyLike(const LFQData& source, int samples, int classes)
{
    LFQData out;
    out.header = source.header;
    out.freq.resize(1, samples, 1, classes, 0.0);
    return out;
}

QDate sampleDate(const SampleSubheader& s)
{
    return DateSerial(s.Sampling_Year, s.Sampling_Month, s.Sampling_Day);
}

// Int(100 x) / 100 in single precision: cut, not rounded, to two decimals.
double cutToHundredths(double x)
{
    const float scaled = 100.0f * static_cast<float>(x);
    return static_cast<double>(static_cast<float>(std::floor(scaled) / 100.0));
}

void sortSamplesByDate(LFQData& data)
{
    std::vector<int> order(static_cast<std::size_t>(data.numSamples()));
    std::iota(order.begin(), order.end(), 1);
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
        return sampleDate(data.samples[static_cast<std::size_t>(x - 1)]) <
               sampleDate(data.samples[static_cast<std::size_t>(y - 1)]);
    });
    LFQData sorted = emptyLike(data, data.numSamples(), data.numClasses());
    for (std::size_t k = 0; k < order.size(); ++k) {
        const int from = order[k];
        sorted.samples.push_back(data.samples[static_cast<std::size_t>(from - 1)]);
        for (int c = 1; c <= data.numClasses(); ++c)
            sorted.freq(static_cast<int>(k) + 1, c) = data.freq(from, c);
    }
    data = std::move(sorted);
}

// The fields of a sample header after its number and date, by their
// position in table order (SubheaderFieldNames), with the words a message
// names them by.
struct HeaderField {
    int position;
    const char* words;
    QString SampleSubheader::*text = nullptr;
    double SampleSubheader::*number = nullptr;
};
constexpr int kLWa = 11, kLWb = 12, kWtSample = 14;
const HeaderField kHeaderFields[] = {
    {4, "sex", &SampleSubheader::Sex},
    {5, "sampling time", &SampleSubheader::Sampling_Time},
    {6, "area", &SampleSubheader::Area},
    {7, "latitude", &SampleSubheader::Latitude},
    {8, "longitude", &SampleSubheader::Longitude},
    {9, "depth", nullptr, &SampleSubheader::Depth},
    {10, "bottom type", &SampleSubheader::Bottom_Type},
    {kLWa, "a", nullptr, &SampleSubheader::LW_a},
    {kLWb, "b", nullptr, &SampleSubheader::LW_b},
    {13, "catch type", &SampleSubheader::Catch_Type},
    {kWtSample, "sample weight", nullptr, &SampleSubheader::Wt_Sample},
    {15, "total weight of the species", nullptr, &SampleSubheader::TWt_Species},
    {16, "total weight of the catch", nullptr, &SampleSubheader::TWt_Catch},
    {17, "effort", nullptr, &SampleSubheader::Effort},
    {18, "vessel", &SampleSubheader::Vessel},
    {19, "gear type", &SampleSubheader::Gear_Type},
    {20, "mesh size", nullptr, &SampleSubheader::Mesh_Size},
    {21, "gear characteristics", &SampleSubheader::Gear_Characteristics},
    {22, "remarks", &SampleSubheader::Remarks},
};

// True when the header holds the field (it is not stored empty).
bool holds(const SampleSubheader& h, const HeaderField& f)
{
    return !h.isNull(f.position);
}

// True when the field holds something worth saying it is lost: a text that
// is not empty, a number other than 0 (what older files hold for nothing).
bool tells(const SampleSubheader& h, const HeaderField& f)
{
    return holds(h, f) && (f.text ? !(h.*f.text).isEmpty() : h.*f.number != 0);
}

// Both empty, or both holding the same value.
bool sameField(const SampleSubheader& x, const SampleSubheader& y, const HeaderField& f)
{
    if (holds(x, f) != holds(y, f))
        return false;
    if (!holds(x, f))
        return true;
    return f.text ? x.*f.text == y.*f.text : x.*f.number == y.*f.number;
}

// The field stored empty, as a header without it reads.
void clearField(SampleSubheader& h, const HeaderField& f)
{
    if (f.text)
        (h.*f.text).clear();
    else
        h.*f.number = 0;
    h.setNull(f.position, true);
}

// "a", "a and b", "sex, area and effort".
QString joinWords(const QStringList& words)
{
    if (words.size() <= 1)
        return words.join(QString());
    return words.mid(0, words.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + words.back();
}

// The header of a pool: its date, and each field all its samples hold alike.
// lost gathers the words of the fields left empty that a sample held.
SampleSubheader poolHeader(const LFQData& source, const SamplePool& pool, std::vector<bool>& lost)
{
    const SampleSubheader& first = source.samples[static_cast<std::size_t>(pool.samples.front() - 1)];
    SampleSubheader h = first;
    h.SampleNo = 0;
    h.Sampling_Day = pool.date.day();
    h.Sampling_Month = pool.date.month();
    h.Sampling_Year = pool.date.year();
    for (std::size_t k = 0; k < std::size(kHeaderFields); ++k) {
        const HeaderField& f = kHeaderFields[k];
        bool alike = true, held = false;
        for (int s : pool.samples) {
            const SampleSubheader& member = source.samples[static_cast<std::size_t>(s - 1)];
            alike = alike && sameField(first, member, f);
            held = held || tells(member, f);
        }
        // A pool of several samples weighs what they weigh together, never
        // what each of them weighs.
        if (f.position == kWtSample && pool.samples.size() > 1)
            alike = false;
        if (!alike) {
            clearField(h, f);
            lost[k] = lost[k] || held;
        }
    }
    return h;
}
} // namespace

std::optional<LFQData> ReadToolSource(const QString& path)
{
    ReadLFQ(path);
    if (ReadError)
        return std::nullopt;
    LFQData data;
    data.header = ActiveDataHeader;
    data.freq = LFFrequencies;
    std::vector<SampleSubheader> rows;
    try {
        rows = ReadSubheaders(path);
    } catch (const MissingFileError& e) {
        TellFileNotFound(e.message());
        ReadError = true;
        return std::nullopt;
    } catch (const DatabaseError& e) {
        // Changed since the first read: a journal beside it, a fault, or no longer readable.
        ShowMessage(RefusalOfRead(path, e), MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
        ReadError = true;
        return std::nullopt;
    }
    std::erase_if(rows, [](const SampleSubheader& s) { return s.SampleNo <= 0; });
    for (int s = 1; s <= data.numSamples(); ++s) {
        if (static_cast<int>(rows.size()) >= s) {
            data.samples.push_back(rows[static_cast<std::size_t>(s - 1)]);
            continue;
        }
        SampleSubheader h;
        h.SampleNo = s;
        h.Sampling_Day = SampleDay(s);
        h.Sampling_Month = SampleMonth(s);
        h.Sampling_Year = SampleYear(s);
        for (const HeaderField& f : kHeaderFields)
            h.setNull(f.position, true); // nothing known beyond the date
        data.samples.push_back(h);
    }
    return data;
}

bool SameSamples(const LFQData& a, const LFQData& b)
{
    return std::equal(a.samples.begin(), a.samples.end(), b.samples.begin(), b.samples.end(),
                      [](const SampleSubheader& x, const SampleSubheader& y) {
                          return x.Sampling_Day == y.Sampling_Day && x.Sampling_Month == y.Sampling_Month &&
                                 x.Sampling_Year == y.Sampling_Year;
                      });
}

bool WriteToolDestination(const QString& path, const LFQData& data, const ComputedFrom& sources, QString* error,
                          FrequencyPrecision precision)
{
    return WriteRestingOnSources(sources, [&] {
        return SaveFileFromTemplate(
            path, QStringLiteral("LFQ"),
            [&](const QString& building, QString* reason) {
                return WriteLFQFile(building, data.header, data.samples, data.freq, reason, precision);
            },
            error);
    });
}

void TrimTrailingClasses(LFQData& data)
{
    const int last = lastFilledClass(data);
    if (last == data.numClasses())
        return;
    LFQData cut = emptyLike(data, data.numSamples(), last);
    cut.samples = data.samples;
    for (int s = 1; s <= data.numSamples(); ++s)
        for (int c = 1; c <= last; ++c)
            cut.freq(s, c) = data.freq(s, c);
    data = std::move(cut);
}

void TrimTrailingSamples(LFQData& data)
{
    int last = 0;
    for (int s = 1; s <= data.numSamples(); ++s)
        for (int c = 1; c <= data.numClasses(); ++c)
            if (data.freq(s, c) > 0)
                last = s;
    if (last == data.numSamples())
        return;
    LFQData cut = emptyLike(data, last, data.numClasses());
    cut.samples.assign(data.samples.begin(), data.samples.begin() + last);
    for (int s = 1; s <= last; ++s)
        for (int c = 1; c <= data.numClasses(); ++c)
            cut.freq(s, c) = data.freq(s, c);
    data = std::move(cut);
}

// ------------------------------------------------------------------ merging

bool CheckMergeCompatible(const LFQHeader& a, const LFQHeader& b)
{
    const float ia = static_cast<float>(a.ClassInterval);
    const float ib = static_cast<float>(b.ClassInterval);
    if (ia != ib || ia <= 0)
        return false;
    const double steps = (b.SmallestML - a.SmallestML) / ia;
    return std::abs(steps - std::round(steps)) <= 1e-4;
}

namespace {
// The two files of a merge in their order (the smaller smallest midlength
// first, a when equal), and how many classes the second's first class lies
// above the first's. In doubles: smallest midlengths far apart put it beyond
// any int.
struct MergeOrder {
    const LFQData& first;
    const LFQData& second;
    double offset;
};
MergeOrder mergeOrder(const LFQData& a, const LFQData& b)
{
    const bool swap = a.header.SmallestML > b.header.SmallestML;
    const LFQData& first = swap ? b : a;
    const LFQData& second = swap ? a : b;
    return {first, second,
            std::round((second.header.SmallestML - first.header.SmallestML) / first.header.ClassInterval)};
}
} // namespace

double MergedRecordCount(const LFQData& a, const LFQData& b)
{
    const MergeOrder m = mergeOrder(a, b);
    const int lastSecond = lastFilledClass(m.second);
    const double classes = std::max<double>(lastFilledClass(m.first), lastSecond > 0 ? m.offset + lastSecond : 0.0);
    return (static_cast<double>(m.first.numSamples()) + m.second.numSamples()) * classes;
}

LFQData MergeLFQFiles(const LFQData& a, const LFQData& b)
{
    const MergeOrder m = mergeOrder(a, b);
    const LFQData& first = m.first;
    const LFQData& second = m.second;
    const int offset = static_cast<int>(m.offset);
    const int classes = std::max(first.numClasses(), offset + second.numClasses());
    const int nA = first.numSamples();
    LFQData out = emptyLike(first, nA + second.numSamples(), classes);
    out.header.Remarks =
        QStringLiteral("Merged file; ") + first.header.Remarks + QStringLiteral("; ") + second.header.Remarks;
    for (int s = 1; s <= nA; ++s)
        for (int c = 1; c <= first.numClasses(); ++c)
            out.freq(s, c) = std::max(0.0, first.freq(s, c));
    for (int s = 1; s <= second.numSamples(); ++s)
        for (int c = 1; c <= second.numClasses(); ++c)
            out.freq(nA + s, offset + c) = std::max(0.0, second.freq(s, c));
    out.samples = first.samples;
    out.samples.insert(out.samples.end(), second.samples.begin(), second.samples.end());
    TrimTrailingClasses(out);
    sortSamplesByDate(out);
    return out;
}

// --------------------------------------------------------------- correction

std::vector<double> OgiveProbabilities(const LFQData& data, double L50, double L75, double R75, double R50)
{
    const DoubleArray mids =
        MakeSeriesDouble(data.header.SmallestML, data.header.ClassInterval, data.numClasses(), 1, 1);
    const DoubleArray p = ComputeTwoLimbSelection(mids, L50, 2.0 * (L75 - L50), R50, 2.0 * (R75 - R50));
    return std::vector<double>(p.begin(), p.end());
}

std::optional<std::vector<double>>
MatchProbabilities(const LFQData& data, const std::vector<std::pair<double, double>>& records, double* missing)
{
    // Each class takes the first record, in stored order, whose length lies
    // within the tolerance of its midlength. A probability file may hold a
    // million records and a length-frequency file tens of thousands of
    // classes, so the records are sorted by length once and each class looks
    // its matches up by bisection instead of scanning every record. The
    // difference r - m never falls as r rises, so the records within the
    // tolerance are one run of the sorted order; the first in stored order is
    // the smallest index in that run (a run of more than one record needs
    // lengths closer together than the tolerance, which no readable file has).
    struct Keyed {
        double length;
        std::size_t index;
    };
    std::vector<Keyed> sorted;
    sorted.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        if (!std::isnan(records[i].first)) // matches nothing, and has no place in the order
            sorted.push_back({records[i].first, i});
    std::sort(sorted.begin(), sorted.end(), [](const Keyed& a, const Keyed& b) {
        return a.length < b.length || (a.length == b.length && a.index < b.index);
    });
    std::vector<double> p;
    p.reserve(static_cast<std::size_t>(std::max(data.numClasses(), 0)));
    const double tolerance = std::abs(data.header.ClassInterval) * 1e-4 + 1e-9;
    for (int c = 1; c <= data.numClasses(); ++c) {
        const double m = data.midlength(c);
        auto at = std::partition_point(sorted.begin(), sorted.end(),
                                       [&](const Keyed& r) { return r.length - m < -tolerance; });
        std::size_t first = records.size();
        for (; at != sorted.end() && std::abs(at->length - m) <= tolerance; ++at)
            first = std::min(first, at->index);
        if (first == records.size()) {
            if (missing)
                *missing = m;
            return std::nullopt;
        }
        p.push_back(records[first].second);
    }
    return p;
}

LFQData CorrectByProbabilities(const LFQData& source, const std::vector<double>& probabilities)
{
    LFQData out = source;
    DoubleArray p(1, source.numClasses(), 0.0);
    for (int c = 1; c <= source.numClasses() && c <= static_cast<int>(probabilities.size()); ++c)
        p(c) = probabilities[static_cast<std::size_t>(c - 1)];
    const DoubleArray r = ComputeReciprocals(p);
    for (int s = 1; s <= out.numSamples(); ++s)
        for (int c = 1; c <= out.numClasses(); ++c)
            if (r(c) != 0)
                out.freq(s, c) = source.freq(s, c) * r(c);
    out.header.Remarks += QStringLiteral("; File corrected for probabilities");
    return out;
}

std::vector<int> ClassesLoweredByCorrection(const LFQData& source, const std::vector<double>& probabilities)
{
    std::vector<int> lowered;
    for (int c = 1; c <= source.numClasses() && c <= static_cast<int>(probabilities.size()); ++c) {
        if (!(probabilities[static_cast<std::size_t>(c - 1)] > 1))
            continue;
        for (int s = 1; s <= source.numSamples(); ++s)
            if (source.freq(s, c) > 0) {
                lowered.push_back(c);
                break;
            }
    }
    return lowered;
}

// --------------------------------------------------------------- adjustment

QString IntervalText(double interval)
{
    return QString::number(static_cast<double>(static_cast<float>(interval)), 'g', 7);
}

namespace {
// The classes of the new interval that span the m classes of the old one.
double adjustedClasses(int m, double wo, double wn)
{
    return std::max(1.0, std::ceil(m * wo / wn - kBoundaryTolerance));
}
} // namespace

double AdjustedRecordCount(const LFQData& source, double newInterval)
{
    return static_cast<double>(source.numSamples()) *
           adjustedClasses(source.numClasses(), source.header.ClassInterval, newInterval);
}

LFQData AdjustClassInterval(const LFQData& source, double newInterval)
{
    const double wo = source.header.ClassInterval;
    const double wn = newInterval;
    const int m = source.numClasses();
    // Positions measured from the first lower limit, in units of the new interval.
    const int classes = static_cast<int>(adjustedClasses(m, wo, wn));
    LFQData out = emptyLike(source, source.numSamples(), classes);
    out.samples = source.samples;
    for (int c = 1; c <= m; ++c) {
        const double lo = (c - 1) * wo / wn; // old class in new-class units
        const double hi = c * wo / wn;
        const int firstK = static_cast<int>(std::floor(lo + kBoundaryTolerance)) + 1;
        const int lastK = std::min(classes, static_cast<int>(std::ceil(hi - kBoundaryTolerance)));
        for (int k = firstK; k <= lastK; ++k) {
            const double overlap = std::min<double>(k, hi) - std::max<double>(k - 1, lo);
            const double share = overlap / (hi - lo);
            for (int s = 1; s <= source.numSamples(); ++s)
                out.freq(s, k) += source.freq(s, c) * share;
        }
    }
    TrimTrailingClasses(out);
    out.header.SmallestML = source.header.SmallestML - wo / 2 + wn / 2;
    out.header.ClassInterval = wn;
    out.header.Remarks += QStringLiteral("; class size adjusted from ") + IntervalText(wo) + QStringLiteral(" to ") +
                          IntervalText(wn) + QStringLiteral(".");
    return out;
}

// ---------------------------------------------------------------- smoothing

ToolOutcome SmoothLFQ(const LFQData& source, int n)
{
    LFQData cut = source;
    TrimTrailingClasses(cut);
    TrimTrailingSamples(cut);
    const int R = cut.numClasses();
    if (R < n || cut.numSamples() == 0)
        return {std::nullopt,
                QStringLiteral("Fewer than %1 length classes hold data. The file cannot be smoothed over %1 classes.")
                    .arg(n)};
    const int h = (n - 1) / 2;
    LFQData out = emptyLike(cut, cut.numSamples(), R - n + 1);
    out.samples = cut.samples;
    for (int s = 1; s <= cut.numSamples(); ++s) {
        for (int k = 1; k <= R - n + 1; ++k) {
            double sum = 0;
            for (int i = k; i < k + n; ++i)
                sum += std::max(0.0, cut.freq(s, i));
            out.freq(s, k) = std::nearbyint(sum / n); // halves to even
        }
    }
    out.header.SmallestML = cut.header.SmallestML + h * cut.header.ClassInterval;
    out.header.Remarks += QStringLiteral("; File smoothed by %1 classes").arg(n);
    return {std::move(out), QString()};
}

// ------------------------------------------------------------------ pooling

QDate MeanSampleDate(const std::vector<QDate>& dates)
{
    if (dates.empty())
        return {};
    double day = 0, month = 0, year = 0, julian = 0;
    for (const QDate& d : dates) {
        day += d.day();
        month += d.month();
        year += d.year();
        julian += static_cast<double>(d.toJulianDay());
    }
    const auto [earliest, latest] = std::minmax_element(dates.begin(), dates.end());
    const double n = static_cast<double>(dates.size());
    const int y = static_cast<int>(year / n);
    const int m = static_cast<int>(month / n);
    const int last = QDate(y, m, 1).daysInMonth();
    const QDate parts(y, m, std::min(static_cast<int>(day / n), last));
    // Day, month and year averaged apart stray outside the dates once these
    // cross a year's end (15/12/2020 and 15/01/2021 would give 15/06/2020).
    if (parts >= *earliest && parts <= *latest)
        return parts;
    return QDate::fromJulianDay(static_cast<qint64>(std::floor(julian / n)));
}

LFQData PoolSamples(const LFQData& source, const std::vector<SamplePool>& pools, QString* notCarried)
{
    LFQData base = source;
    TrimTrailingClasses(base);
    const int m = base.numClasses();
    std::vector<bool> pooled(static_cast<std::size_t>(base.numSamples()) + 1, false);
    for (const SamplePool& pool : pools)
        for (int s : pool.samples)
            pooled[static_cast<std::size_t>(s)] = true;
    std::vector<std::vector<double>> columns;
    std::vector<SampleSubheader> headers;
    std::vector<bool> lost(std::size(kHeaderFields), false);
    for (const SamplePool& pool : pools) {
        std::vector<float> sum(static_cast<std::size_t>(m), 0.0f);
        for (int s : pool.samples)
            for (int c = 1; c <= m; ++c)
                sum[static_cast<std::size_t>(c - 1)] += static_cast<float>(std::max(0.0, base.freq(s, c)));
        columns.emplace_back(sum.begin(), sum.end());
        headers.push_back(poolHeader(base, pool, lost));
    }
    for (int s = 1; s <= base.numSamples(); ++s) {
        if (pooled[static_cast<std::size_t>(s)])
            continue;
        std::vector<double> column;
        for (int c = 1; c <= m; ++c)
            column.push_back(std::max(0.0, base.freq(s, c)));
        columns.push_back(std::move(column));
        headers.push_back(base.samples[static_cast<std::size_t>(s - 1)]);
    }
    LFQData out = emptyLike(base, static_cast<int>(columns.size()), m);
    out.samples = headers;
    for (std::size_t k = 0; k < columns.size(); ++k)
        for (int c = 1; c <= m; ++c)
            out.freq(static_cast<int>(k) + 1, c) = cutToHundredths(columns[k][static_cast<std::size_t>(c - 1)]);
    sortSamplesByDate(out);
    out.header.Remarks += QStringLiteral(" Some samples were pooled.");
    if (notCarried) {
        QStringList differing;
        bool weights = false;
        for (std::size_t k = 0; k < std::size(kHeaderFields); ++k) {
            if (!lost[k])
                continue;
            if (kHeaderFields[k].position == kWtSample)
                weights = true;
            else
                differing << QString::fromLatin1(kHeaderFields[k].words);
        }
        QStringList sentences;
        if (!differing.isEmpty())
            sentences << QStringLiteral("The pooled samples' %1 %2 not carried into the new file: the samples pooled "
                                        "differ in %3.")
                             .arg(joinWords(differing),
                                  differing.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"),
                                  differing.size() == 1 ? QStringLiteral("it") : QStringLiteral("them"));
        if (weights)
            sentences << QStringLiteral("The pooled samples' sample weights are not carried into the new file: a pool "
                                        "weighs what its samples weigh together.");
        *notCarried = sentences.join(QLatin1Char(' '));
    }
    return out;
}

// --------------------------------------------------------------- conversion

double ConvertLength(ConversionModel model, double d, double e, double f, double x)
{
    if (model == ConversionModel::Power)
        return d + e * std::pow(x, f);
    return d * std::pow(x, e);
}

namespace {
// The conversion that changes no length: d + e L^f with d = 0, e = 1, f = 1.
bool isIdentityConversion(ConversionModel model, double d, double e, double f)
{
    return model == ConversionModel::Power && d == 0 && e == 1 && f == 1;
}
} // namespace

ToolOutcome ConvertLengths(const LFQData& source, ConversionModel model, double d, double e, double f, double* dropped)
{
    const QString notFinite =
        QStringLiteral("The conversion gives a length that is not a finite number. Please check the parameters.");
    const double w = source.header.ClassInterval;
    const double first = ConvertLength(model, d, e, f, source.header.SmallestML);
    if (!std::isfinite(first))
        return {std::nullopt, notFinite};
    double lost = 0;
    std::vector<std::vector<double>> columns(static_cast<std::size_t>(source.numSamples()));
    int classes = 0;
    for (int s = 1; s <= source.numSamples(); ++s) {
        auto& column = columns[static_cast<std::size_t>(s - 1)];
        for (int c = 1; c <= source.numClasses(); ++c) {
            const double F = source.freq(s, c);
            if (!(F > 0))
                continue;
            // The converted length in double: in single precision a length
            // on a class limit moves by up to half its last digit, which
            // puts it one class up as often as not.
            const double T = ConvertLength(model, d, e, f, source.midlength(c));
            if (!std::isfinite(T))
                return {std::nullopt, notFinite};
            // M_k - w/2 < T <= M_k + w/2 with M_k = first + (k - 1) w: a
            // length on a limit belongs to the class below it, to within the
            // rounding of double arithmetic.
            const double k = std::ceil((T - first) / w + 0.5 - kBoundaryTolerance);
            if (k < 1) {
                lost += F;
                continue;
            }
            if (k > kMaxClasses)
                return {std::nullopt, QStringLiteral("The converted lengths need more than %1 length classes. "
                                                     "Please check the parameters.")
                                          .arg(kMaxClasses)};
            const int ki = static_cast<int>(k);
            if (static_cast<int>(column.size()) < ki)
                column.resize(static_cast<std::size_t>(ki), 0.0);
            column[static_cast<std::size_t>(ki - 1)] =
                static_cast<float>(column[static_cast<std::size_t>(ki - 1)]) + static_cast<float>(F);
            classes = std::max(classes, ki);
        }
    }
    if (dropped)
        *dropped = lost;
    LFQData out = emptyLike(source, source.numSamples(), classes);
    out.samples = source.samples;
    for (int s = 1; s <= source.numSamples(); ++s) {
        const auto& column = columns[static_cast<std::size_t>(s - 1)];
        for (std::size_t k = 0; k < column.size(); ++k)
            out.freq(s, static_cast<int>(k) + 1) = cutToHundredths(column[k]);
    }
    // a and b give weights from the old lengths: with new lengths they would
    // give wrong weights, so they go unless no length changes.
    QString notCarried;
    if (!isIdentityConversion(model, d, e, f)) {
        bool held = false;
        for (SampleSubheader& h : out.samples)
            for (const HeaderField& field : kHeaderFields)
                if (field.position == kLWa || field.position == kLWb) {
                    held = held || tells(h, field);
                    clearField(h, field);
                }
        if (held)
            notCarried = QStringLiteral("The samples' a and b are not carried into the new file.");
    }
    TrimTrailingSamples(out);
    TrimTrailingClasses(out);
    out.header.SmallestML = first;
    out.header.Remarks += QStringLiteral("; lengths adjusted");
    return {std::move(out), QString(), notCarried};
}

// ------------------------------------------------------------------ raising

ToolOutcome RaiseSamples(const LFQData& source, const std::vector<bool>& selected, RaiseMethod method, double constant)
{
    LFQData out = source;
    TrimTrailingClasses(out);
    for (int s = 1; s <= out.numSamples(); ++s) {
        if (s > static_cast<int>(selected.size()) || !selected[static_cast<std::size_t>(s - 1)])
            continue;
        const SampleSubheader& h = out.samples[static_cast<std::size_t>(s - 1)];
        double factor = 1;
        switch (method) {
        case RaiseMethod::CatchPerEffort:
            if (h.TWt_Catch == 0 || h.Effort == 0)
                return {std::nullopt,
                        QStringLiteral("The total weight and/or measure of fishing effort of sample %1 is set to 0. "
                                       "Please correct/complete the length frequency file by opening the file and "
                                       "editing the appropriate field in the subheader.")
                            .arg(s)};
            factor = static_cast<double>(static_cast<float>(h.TWt_Catch)) / static_cast<float>(h.Effort);
            break;
        case RaiseMethod::CatchPerSampleWeight:
            if (h.TWt_Catch == 0 || h.Wt_Sample == 0)
                return {std::nullopt,
                        QStringLiteral("The total catch and/or weight of sample %1 is set to 0. Please "
                                       "correct/complete the length frequency file by opening the file and editing "
                                       "the appropriate field in the subheader.")
                            .arg(s)};
            factor = static_cast<double>(static_cast<float>(h.TWt_Catch)) / static_cast<float>(h.Wt_Sample);
            break;
        case RaiseMethod::Constant:
            factor = constant;
            break;
        case RaiseMethod::Proportion:
        case RaiseMethod::SquareRoot: {
            double sum = 0;
            for (int c = 1; c <= out.numClasses(); ++c)
                sum += out.freq(s, c);
            if (!(sum > 0))
                return {std::nullopt, QStringLiteral("The frequencies of sample %1 sum to 0, so it cannot be raised "
                                                     "by its total. Please deselect it.")
                                          .arg(s)};
            factor = method == RaiseMethod::Proportion ? 1.0 / sum : 1.0 / std::sqrt(sum);
            break;
        }
        }
        // Rounded as every computed frequency is stored; the samples not
        // raised keep the numbers read (the file is written as given).
        for (int c = 1; c <= out.numClasses(); ++c)
            out.freq(s, c) = static_cast<float>(out.freq(s, c) * factor);
    }
    out.header.Remarks += QStringLiteral("; Frequencies adjusted");
    return {std::move(out), QString()};
}

// ----------------------------------------------------------- sample weights

std::optional<SampleWeights> ComputeSampleWeights(const LFQData& data, double typedA, double typedB,
                                                  QString* message)
{
    const float a = static_cast<float>(typedA), b = static_cast<float>(typedB);
    const double w = static_cast<float>(data.header.ClassInterval);
    const double S = data.header.SmallestML;
    const double b1 = static_cast<double>(b) + 1.0;
    if (b1 == 0) {
        if (message)
            *message = QStringLiteral("The coefficient b cannot be -1. Please correct the input.");
        return std::nullopt;
    }
    SampleWeights out;
    out.a = typedA;
    out.b = typedB;
    const int n = data.numClasses();
    for (int i = 1; i <= n; ++i) {
        const double mid = S + (i - 1) * w;
        const double L = mid - w / 2;
        const double U = mid + w / 2;
        if (L < 0 && b1 != std::floor(b1)) {
            if (message)
                *message = QStringLiteral("The lower limit of the class %1 is below 0, where L^(b+1) needs a whole "
                                          "number b + 1. Please correct the input.")
                               .arg(mid);
            return std::nullopt;
        }
        const double W = a * (std::pow(U, b1) - std::pow(L, b1)) / (b1 * (U - L));
        if (!std::isfinite(W)) {
            if (message)
                *message = QStringLiteral("The weight of the class %1 is not a finite number. Please correct the "
                                          "input.")
                               .arg(mid);
            return std::nullopt;
        }
        out.classMid.push_back(mid);
        out.classWeight.push_back(static_cast<float>(W));
    }
    for (int s = 1; s <= data.numSamples(); ++s) {
        float sumF = 0, wt = 0;
        for (int i = 1; i <= n; ++i) {
            const float F = static_cast<float>(data.freq(s, i));
            sumF += F;
            wt += F * out.classWeight[static_cast<std::size_t>(i - 1)];
        }
        out.sumF.push_back(sumF);
        out.sampleWeight.push_back(wt);
    }
    return out;
}

namespace {
// The weight of sample s as the table shows it, with two decimals.
double ShownWeight(const SampleWeights& weights, std::size_t s)
{
    return std::round(static_cast<double>(weights.sampleWeight[s]) * 100.0) / 100.0;
}

// The row of a sample in Sample_LF, with the values Update Samples writes.
struct SampleRow {
    int rows = 0;           // how many rows the sample has (one is right)
    std::int64_t rowid = 0; // the last of them
    // Wt_Sample, LW_a and LW_b as numbers (none when Null or no number).
    std::optional<double> stored[3];
};

// The rows of samples 1 .. samples in Sample_LF, found in one pass over the
// table: it has no index on "SampleNo", so a search per sample would read the
// whole table once for every sample, in time growing with the square of the
// samples. A row is sample s's when its "SampleNo" is the number s, as the
// query "SampleNo" = s finds it (other rows are no sample's).
std::vector<SampleRow> SampleRows(Database& db, std::size_t samples)
{
    std::vector<SampleRow> found(samples);
    Statement st = db.prepare(
        QStringLiteral("SELECT rowid, \"SampleNo\", \"Wt_Sample\", \"LW_a\", \"LW_b\" FROM \"Sample_LF\""));
    while (st.step()) {
        double number = 0;
        if (!st.number(1, number) || number < 1 || number > static_cast<double>(samples) ||
            number != std::floor(number))
            continue;
        SampleRow& row = found[static_cast<std::size_t>(number) - 1];
        ++row.rows;
        std::int64_t rowid = 0;
        st.integer(0, rowid);
        row.rowid = rowid;
        for (int f = 0; f < 3; ++f) {
            double value = 0;
            row.stored[f] = st.number(2 + f, value) ? std::optional<double>(value) : std::nullopt;
        }
    }
    return found;
}

// True when every sample's row holds these weights, a and b already: writing
// them again would change no stored value. A file that cannot tell is
// written (and its write says what is wrong).
bool WeightsStored(const QString& path, const SampleWeights& weights)
{
    try {
        Database db(path, Database::Mode::ReadOnly);
        ReadTransaction rt(db);
        const std::vector<SampleRow> rows = SampleRows(db, weights.sampleWeight.size());
        for (std::size_t s = 0; s < rows.size(); ++s) {
            const double expected[3] = {ShownWeight(weights, s), weights.a, weights.b};
            // A sample of no row, or of two, is one the write refuses.
            if (rows[s].rows != 1)
                return false;
            for (int f = 0; f < 3; ++f)
                if (rows[s].stored[f] != expected[f])
                    return false;
        }
        return true;
    } catch (const DatabaseError&) {
        return false;
    }
}
} // namespace

bool UpdateSampleWeights(const QString& path, const SampleWeights& weights, const FileStamp& computedFrom,
                         QString* error, FileStamp* written)
{
    // The window writes over the file it computed from: the write rests on
    // that read, and what it leaves is what the window's results rest on next.
    const WritesRestOnRead basis(computedFrom);
    // One write transaction of the engine in the file itself, the rows of
    // the samples found in one pass and each changed by its rowid: the
    // file's write lock is held for a time in proportion to the samples.
    const auto change = [&weights](Database& db) {
        const std::vector<SampleRow> rows = SampleRows(db, weights.sampleWeight.size());
        Statement update = db.prepare(
            QStringLiteral("UPDATE \"Sample_LF\" SET \"Wt_Sample\" = ?, \"LW_a\" = ?, \"LW_b\" = ? WHERE rowid = ?"));
        for (std::size_t s = 0; s < rows.size(); ++s) {
            if (rows[s].rows != 1)
                throw DatabaseError(QStringLiteral("sample %1 has no single row in Sample_LF").arg(s + 1));
            update.reset();
            update.bind(1, ShownWeight(weights, s)).bind(2, weights.a).bind(3, weights.b).bind(4, rows[s].rowid);
            update.run();
        }
    };
    // The same weights again leave the file untouched, so that results
    // computed from it stay current; they are the file's weights only while
    // it holds what they were computed from.
    const bool done =
        WeightsStored(path, weights) ? ReadBasisHolds(path, error) : ChangeFileInPlace(path, change, error);
    if (written)
        *written = basis.written();
    return done;
}
