#include "GroupedFiles.h"

#include "core/ReplaceConsent.h"
#include "datafiles/LFQWriter.h"
#include "storage/TemplateFileSave.h"

#include <QDir>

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
    const QString path = QDir(folder).filePath(baseName + QStringLiteral(".LFQ"));
    // The fixture rewrites its files at will, as a user who chose the name
    // in a save dialog: no question about replacing the file before.
    RecordReplaceConsent(path);
    QString error;
    if (!SaveFileFromTemplate(
            path, QStringLiteral("LFQ"),
            [&](const QString& building, QString* why) { return WriteLFQFile(building, header, headers, freq, why); },
            &error))
        ADD_FAILURE() << error.toStdString();
    return path;
}
