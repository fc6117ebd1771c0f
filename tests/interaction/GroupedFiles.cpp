#include "GroupedFiles.h"

#include "TestEnvironment.h"

#include "datafiles/LFQWriter.h"

#include <gtest/gtest.h>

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
    Array2<double> freq;
    std::vector<SampleSubheader> headers;
    BuildGroupedSamples(samples, headers, freq);
    const QString path = CopyTemplateTo(QStringLiteral("LFQ"), folder, baseName);
    QString error;
    if (!WriteLFQFile(path, header, headers, freq, &error))
        ADD_FAILURE() << error.toStdString();
    return path;
}
