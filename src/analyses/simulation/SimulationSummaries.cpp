#include "analyses/simulation/SimulationSummaries.h"

#include "common/FrequencyGrid.h"
#include "common/NumericInput.h"
#include "common/SignificantDigits.h"
#include "core/MessageService.h"
#include "datafiles/LFQRecords.h"
#include "datafiles/LengthClasses.h"
#include "numerics/DataUnit.h"
#include "storage/TemplateFileSave.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
bool hasSample(const SimulationResult& r, int sample)
{
    return r.completed() && sample >= 1 && sample <= r.inputs.samples;
}

const Array2<float>& samplesOf(const SimulationResult& r, SimulatedSamples which)
{
    return which == SimulatedSamples::Population ? r.PopulationLF : r.SimLF;
}

// The first and last length classes (from 0) that hold fish in any sample;
// first > last when none does.
std::pair<int, int> classesWithFish(const SimulationResult& r, SimulatedSamples which)
{
    const Array2<float>& lf = samplesOf(r, which);
    const int samples = r.inputs.samples;
    auto rowHasFish = [&](int i) {
        for (int s = 1; s <= samples; ++s)
            if (lf(s, i) > 0)
                return true;
        return false;
    };
    int last = r.setup.classCount - 1;
    while (last >= 0 && !rowHasFish(last))
        --last;
    int first = 0;
    while (first <= last && !rowHasFish(first))
        ++first;
    return {first, last};
}
} // namespace

std::vector<std::array<QString, 4>> AgeDistSummary(const SimulationResult& r, int sample)
{
    std::vector<std::array<QString, 4>> rows;
    if (!hasSample(r, sample))
        return rows;
    // Lengths cut to the unit of the run's LengthScale: two decimals of that
    // unit, and three for their s.d.
    const LengthScale scale = LengthScaleOf(r.inputs.classInterval, r.inputs.loo, UnitNamed(kSimulationUnit));
    for (int a = 0; a <= r.inputs.ageGroups; ++a) {
        const float variance = r.SimAgeSumL2(sample, a);
        const double sd = variance > 0 ? std::sqrt(static_cast<double>(variance)) : 0.0;
        rows.push_back({FormatNumber(a, QStringLiteral("0")),
                        FormatNumber(r.SimAgeCount(sample, a), QStringLiteral("0.00")),
                        FormatDecimals(r.SimAgeSumL(sample, a), scale.unitDecimals(2)),
                        FormatDecimals(sd, scale.unitDecimals(3))});
    }
    return rows;
}

std::vector<std::array<QString, 3>> BirthDay(const SimulationResult& r, int sample)
{
    std::vector<std::array<QString, 3>> rows;
    if (!hasSample(r, sample))
        return rows;
    float weightMax = 0;
    float countMax = 0;
    for (int j = 1; j <= 12; ++j) {
        weightMax = std::max(weightMax, r.SimBirthProb(sample, j));
        countMax = std::max(countMax, r.SimBirthCount(sample, j));
    }
    for (int j = 1; j <= 12; ++j) {
        const float count = r.SimBirthCount(sample, j);
        const double relCount = countMax > 0 ? count / countMax : 0.0;
        const double relWeight = weightMax > 0 ? r.SimBirthProb(sample, j) / weightMax : 0.0;
        rows.push_back({FormatNumber(count, QStringLiteral("0.00")), FormatNumber(relCount, QStringLiteral("0.0000")),
                        FormatNumber(relWeight, QStringLiteral("0.0000"))});
    }
    return rows;
}

LengthFreqTable LengthFreq(const SimulationResult& r, int year, SimulatedSamples which)
{
    LengthFreqTable table;
    if (!r.completed())
        return table;
    const Array2<float>& lf = samplesOf(r, which);
    const int samples = r.inputs.samples;
    const auto [first, last] = classesWithFish(r, which);
    table.columns = samples;
    for (int k = 1; k <= samples; ++k) {
        // Months counted on from January; past December into the next year.
        const int month = 1 + (k - 1) * r.inputs.monthsBetween;
        const SampleDate date{year + (month - 1) / 12, (month - 1) % 12 + 1, 15};
        table.dates.push_back(date);
        table.columnHeaders << QStringLiteral("15/") + FormatNumber(date.Month, QStringLiteral("00")) +
                                   QLatin1Char('/') + FormatNumber(date.Year, QStringLiteral("0000"));
    }
    if (last < first)
        return table;
    table.firstClass = first;
    table.rows = last - first + 1;
    const float ci = r.inputs.classInterval;
    table.counts.resize(1, table.rows, 1, samples, 0.0f);
    for (int row = 1; row <= table.rows; ++row) {
        const int i = first + row - 1;
        // The label of the class's row in the untrimmed table, as LabelClassRows writes it.
        table.rowLabels << FormatNumber(ci * static_cast<float>(i) + ci / 2,
                                        ClassLabelPattern(ci / 2, ci, UnitNamed(kSimulationUnit), 1));
        for (int s = 1; s <= samples; ++s)
            table.counts(row, s) = lf(s, i);
    }
    return table;
}

SimulatedLFQ SimulatedLFQContent(const SimulationResult& r, const QDateTime& now, SimulatedSamples which)
{
    SimulatedLFQ file;
    const LengthFreqTable table = LengthFreq(r, now.date().year(), which);
    const double ci = r.inputs.classInterval;
    LFQHeader& h = file.header;
    h.SpeciesName = QStringLiteral("Simulated species");
    h.OtherID = QStringLiteral("Generated: ") + QLocale().toString(now, QLocale::ShortFormat);
    h.Unit = kSimulationUnit;
    h.MeasurementType = QStringLiteral("Total length (TL)");
    h.SmallestML = (table.firstClass + 0.5) * ci;
    h.ClassInterval = ci;
    h.NumSamples = table.columns;
    h.NumClasses = table.rows;
    h.Remarks = QStringLiteral("Sample generated by the simulation routine of Tanvo II.");
    file.dates = table.dates;
    file.frequencies.resize(1, table.columns, 1, table.rows, 0.0);
    for (int s = 1; s <= table.columns; ++s)
        for (int row = 1; row <= table.rows; ++row)
            file.frequencies(s, row) = table.counts(row, s);
    return file;
}

double SimulatedRecordCount(const SimulationResult& r, SimulatedSamples which)
{
    if (!r.completed())
        return 0;
    const auto [first, last] = classesWithFish(r, which);
    return last < first ? 0.0 : static_cast<double>(r.inputs.samples) * (last - first + 1);
}

bool SaveLF(const QString& path, const SimulationResult& r, const QDateTime& now, const ComputedFrom& sources,
            QString* error, SimulatedSamples which)
{
    std::vector<SimulatedFileToSave> one(1);
    one.front().path = path;
    one.front().samples = which;
    const bool saved = SaveLFFiles(one, r, now, sources) && one.front().written;
    if (error)
        *error = saved ? QString() : one.front().error;
    return saved;
}

bool SaveLFFiles(std::vector<SimulatedFileToSave>& files, const SimulationResult& r, const QDateTime& now,
                 const ComputedFrom& sources)
{
    std::vector<SimulatedLFQ> contents;
    contents.reserve(files.size());
    std::vector<TemplateFilePart> parts;
    for (SimulatedFileToSave& f : files) {
        f.written = false;
        f.error.clear();
        if (!r.completed())
            f.error = QStringLiteral("There is no finished simulation to save.");
        else if (f.path.trimmed().isEmpty())
            f.error = QStringLiteral("No file name was given.");
        else if (const double records = SimulatedRecordCount(r, f.samples); records > kMaxLFQRecords)
            f.error = QStringLiteral("The file would hold %1 frequency records (samples times classes), more than "
                                     "the %2 that a length-frequency file may hold.")
                          .arg(MessageCount(static_cast<long long>(records)), MessageCount(kMaxLFQRecords));
        else if (contents.push_back(SimulatedLFQContent(r, now, f.samples)); contents.back().header.NumClasses < 1)
            f.error = QStringLiteral("The simulated samples hold no fish.");
        if (!f.error.isEmpty())
            return false;
        const SimulatedLFQ& file = contents.back();
        parts.emplace_back(f.path, QStringLiteral("LFQ"), [&file](const QString& building, QString* writeError) {
            return WriteLFQFile(building, file.header, file.dates, file.frequencies, writeError);
        });
    }
    const bool saved =
        WriteRestingOnSources(sources, [&] { return SaveFilesFromTemplate(parts, WhenOneIsKept::WriteOthers); });
    for (std::size_t i = 0; i < files.size(); ++i) {
        files[i].written = parts[i].written;
        files[i].error = parts[i].error;
    }
    return saved;
}
