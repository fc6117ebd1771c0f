#include "GroupedFiles.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>

QString WriteGroupedFile(const QString& folder, const QString& baseName, const QString& species, double smallestML,
                         double interval, const std::vector<GroupedSample>& samples)
{
    LFQHeader header;
    header.SpeciesName = species;
    header.OtherID = QStringLiteral("Trawl survey");
    header.Unit = QStringLiteral("cm");
    header.MeasurementType = QStringLiteral("TL");
    header.SmallestML = smallestML;
    header.ClassInterval = interval;
    header.Remarks = QStringLiteral("built in the test");
    std::size_t classes = 0;
    for (const GroupedSample& s : samples)
        classes = std::max(classes, s.freq.size());
    Array2<double> freq;
    freq.resize(1, static_cast<int>(samples.size()), 1, static_cast<int>(classes), 0.0);
    std::vector<SampleSubheader> headers;
    for (std::size_t k = 0; k < samples.size(); ++k) {
        SampleSubheader h;
        h.SampleNo = static_cast<int>(k) + 1;
        h.Sampling_Day = samples[k].day;
        h.Sampling_Month = samples[k].month;
        h.Sampling_Year = samples[k].year;
        h.Area = QStringLiteral("Area %1").arg(k + 1);
        headers.push_back(h);
        for (std::size_t c = 0; c < samples[k].freq.size(); ++c)
            freq(static_cast<int>(k) + 1, static_cast<int>(c) + 1) = samples[k].freq[c];
    }
    const QString path = CopyTemplateTo(QStringLiteral("LFQ"), folder, baseName);
    QString error;
    if (!WriteLFQFile(path, header, headers, freq, &error))
        ADD_FAILURE() << error.toStdString();
    return path;
}
