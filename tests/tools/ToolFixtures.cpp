#include "ToolFixtures.h"

#include "TestEnvironment.h"

#include "datafiles/DataReaders.h"
#include "datafiles/LFQWriter.h"

#include <QFile>

#include <gtest/gtest.h>

LFQData MakeData(double smallestML, double interval, const std::vector<Sample>& samples, const QString& remarks)
{
    LFQData d;
    d.header.SpeciesName = QStringLiteral("Sardinella");
    d.header.OtherID = QStringLiteral("Gillnet");
    d.header.Unit = QStringLiteral("cm");
    d.header.MeasurementType = QStringLiteral("TL");
    d.header.SmallestML = smallestML;
    d.header.ClassInterval = interval;
    d.header.Remarks = remarks;
    BuildGroupedSamples(samples, d.samples, d.freq);
    return d;
}

QString WriteData(const QString& folder, const QString& name, const LFQData& data, FrequencyPrecision precision)
{
    const QString path = CopyTemplateTo(QStringLiteral("LFQ"), folder, name);
    QString error;
    if (!WriteLFQFile(path, data.header, data.samples, data.freq, &error, precision))
        ADD_FAILURE() << error.toStdString();
    return path;
}

QString MakeFile(const QString& folder, const QString& name, double smallestML, double interval,
                 const std::vector<Sample>& samples, const QString& remarks)
{
    return WriteData(folder, name, MakeData(smallestML, interval, samples, remarks));
}

std::vector<double> Column(const LFQData& data, int s)
{
    std::vector<double> out;
    for (int c = 1; c <= data.numClasses(); ++c)
        out.push_back(data.freq(s, c));
    return out;
}

LFQData ReadBack(const QString& path)
{
    std::optional<LFQData> d = ReadToolSource(path);
    if (!d) {
        ADD_FAILURE() << "the program's reader refused " << path.toStdString();
        return {};
    }
    return *d;
}

QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}
