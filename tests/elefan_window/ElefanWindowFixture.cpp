#include "ElefanWindowFixture.h"

#include "core/SettingsStore.h"
#include "datafiles/DataReaders.h"
#include "datafiles/LFQWriter.h"
#include "datafiles/SharedData.h"

#include <cmath>
#include <vector>

QString WriteSmallGroupedFile(const QString& folder, const QString& name, const QString& species)
{
    const int classes = 20;
    // Peak classes of the two cohorts in each sample.
    const int peaks[4][2] = {{3, 11}, {5, 12}, {7, 13}, {8, 14}};
    // A cohort covers its peak class and two classes either side. Sample 1 gets 2, 6, 10, 6, 2 in
    // classes 1 to 5 and half of that in classes 9 to 13.
    const double shape[5] = {2, 6, 10, 6, 2};
    Array2<double> f(1, 4, 1, classes, 0.0);
    for (int s = 1; s <= 4; ++s)
        for (const int peak : peaks[s - 1])
            for (int d = -2; d <= 2; ++d)
                f(s, peak + d) += shape[d + 2] * (peak > 10 ? 0.5 : 1.0);
    LFQHeader header;
    header.SpeciesName = species;
    header.OtherID = QStringLiteral("Reef");
    header.Unit = QStringLiteral("cm");
    header.MeasurementType = QStringLiteral("FL");
    header.SmallestML = 5;
    header.ClassInterval = 2;
    header.NumSamples = 4;
    header.NumClasses = classes;
    const std::vector<SampleDate> dates{{1995, 1, 15}, {1995, 3, 15}, {1995, 5, 15}, {1995, 7, 15}};
    const QString path = CopyTemplateTo(QStringLiteral("LFQ"), folder, name);
    QString error;
    if (!WriteLFQFile(path, header, dates, f, &error))
        ADD_FAILURE() << error.toStdString();
    return path;
}

QString WriteLargeGroupedFile(const QString& folder, int samples, int classes)
{
    Array2<double> f(1, samples, 1, classes, 0.0);
    std::vector<SampleDate> dates;
    for (int s = 1; s <= samples; ++s) {
        dates.push_back({1990 + (s - 1) / 12, (s - 1) % 12 + 1, 15});
        const double t = (s - 1) / 12.0;
        for (int cohort = 0; cohort < 6; ++cohort) {
            // The fraction of the year restarts each January and the cohort index adds the whole
            // years: cohort 0 is 0.2 years old, with a mean of about 9.5 cm, in samples 1 and 13
            // alike.
            const double age = t - std::floor(t) + cohort + 0.2;
            const double mean = 100.0 * (1.0 - std::exp(-0.5 * age));
            for (int c = 1; c <= classes; ++c) {
                const double z = (c - mean) / 3.0;
                f(s, c) += std::floor(200.0 * std::exp(-0.4 * cohort) * std::exp(-0.5 * z * z));
            }
        }
    }
    LFQHeader header;
    header.SmallestML = 1;
    header.ClassInterval = 1;
    const QString path = CopyTemplateTo(QStringLiteral("LFQ"), folder, QStringLiteral("large"));
    QString error;
    if (!WriteLFQFile(path, header, dates, f, &error))
        ADD_FAILURE() << error.toStdString();
    return path;
}

void ElefanWindowTest::SetUp()
{
    ResetSharedData();
    file = WriteSmallGroupedFile(dir_.path());
}

void ElefanWindowTest::TearDown()
{
    ResetSharedData();
    SetActiveFilePath(kNoActiveFile);
}

std::unique_ptr<frmELEFAN1> ElefanWindowTest::openWindow(const QString& activeFile)
{
    // The constructor loads the active file, so the path must be set first.
    SetActiveFilePath(activeFile);
    auto w = std::make_unique<frmELEFAN1>();
    w->showVBGFPlot = [this] { ++plotRequests; };
    return w;
}

void ElefanWindowTest::click(frmELEFAN1& w, int button)
{
    // Calling the handler directly runs it even when the button is disabled.
    w.cmdELEFAN1_Click(button);
    w.WaitForComputation();
}

void ElefanWindowTest::loadEngineData(const QString& path)
{
    ReadLFQ(path);
    // A failure here leaves only this function; the calling test runs on.
    ASSERT_FALSE(ReadError);
    data = CopyElefanDataFromSharedModel();
    restructured = RestructureData(data);
}

bool ElefanWindowTest::sawMessage(const QString& text) const
{
    for (const MessageRecord& m : const_cast<ScopedScriptedResponder&>(messages)->messages())
        if (m.text == text)
            return true;
    return false;
}
