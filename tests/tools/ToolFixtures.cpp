/*
 * Builds small length-frequency data sets in memory, writes them out as files and reads them back
 * for the tests. MakeFile runs the whole way: MakeData fills the file header and the matrix of
 * samples by classes, then WriteData copies a template and writes into the copy. A test that needs
 * other headers stops between the two steps, changes the data and calls WriteData itself. Failures
 * are recorded with ADD_FAILURE and the functions still return, so the test is marked failed but
 * runs on.
 */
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

void FillEveryHeaderField(LFQData& data)
{
    for (std::size_t i = 0; i < data.samples.size(); ++i) {
        SampleSubheader& h = data.samples[i];
        const int k = static_cast<int>(i) + 1;
        h.Sex = QStringLiteral("F");
        h.Sampling_Time = QStringLiteral("06:30");
        h.Area = QStringLiteral("Bay");
        h.Latitude = QStringLiteral("12N");
        h.Depth = 10.0 * k;
        h.Bottom_Type = QStringLiteral("sand");
        h.LW_a = 0.0123;
        h.LW_b = 3.01;
        h.Catch_Type = QStringLiteral("landed");
        h.Wt_Sample = 2.5 * k;
        h.TWt_Species = 120.5;
        h.TWt_Catch = 480.25;
        h.Effort = 7.5;
        h.Vessel = QStringLiteral("Vessel %1").arg(k);
        h.Gear_Type = QStringLiteral("trawl");
        h.Mesh_Size = 40;
        h.Gear_Characteristics = QStringLiteral("cod end 40 mm");
        h.Remarks = QStringLiteral("port sampling");
        // The null marks are reset before ClearHeaderField sets its own; the other way round the
        // marks for longitude and latitude would be lost.
        h.nullFields = 0;
        ClearHeaderField(h, 8); // longitude
        if (k == 1)
            ClearHeaderField(h, 7); // latitude
    }
}

void ClearHeaderField(SampleSubheader& h, int position)
{
    switch (position) {
    case 7:
        h.Latitude.clear();
        break;
    case 8:
        h.Longitude.clear();
        break;
    case 9:
        h.Depth = 0;
        break;
    case 11:
        h.LW_a = 0;
        break;
    case 12:
        h.LW_b = 0;
        break;
    case 14:
        h.Wt_Sample = 0;
        break;
    case 18:
        h.Vessel.clear();
        break;
    default:
        // An unlisted position fails the test and returns before a null mark is set.
        ADD_FAILURE() << "no clearing of field " << position;
        return;
    }
    h.setNull(position, true);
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
    // The matrix counts classes from 1, so class c lands at index c - 1 of the list.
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
    // A file that cannot be opened gives the same empty bytes as an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}
