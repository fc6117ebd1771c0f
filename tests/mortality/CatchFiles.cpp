/*
 * Computes catches from known selection curves and stores such tables in a copy of the LFQ
 * template, so tests can compare fitted values with the generating ones.
 */
#include "CatchFiles.h"

#include "TestEnvironment.h"

#include "datafiles/LFQWriter.h"
#include "datafiles/SharedData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

Array2<double> NetCatches(GillnetModel model, double LmA, double LmB, double s, int classes, double sml, double ci,
                          double N)
{
    Array2<double> f(1, 2, 1, classes, 0.0);
    for (int i = 1; i <= classes; ++i) {
        const double L = sml + (i - 1) * ci;
        const auto curve = [&](double Lm) {
            // The model decides the unit of s: length for normal, ln length for log-normal, where
            // sml and both modes must be above 0.
            const double d = model == GillnetModel::Normal ? L - Lm : std::log(L) - std::log(Lm);
            return std::exp(-d * d / (2 * s * s));
        };
        f(1, i) = N * curve(LmA);
        f(2, i) = N * curve(LmB);
    }
    return f;
}

QString WriteCatchFile(const QString& folder, const QString& name, const QString& species, const QString& otherId,
                       double sml, double ci, const Array2<double>& f, const QString& unit)
{
    LFQHeader h;
    h.SpeciesName = species;
    h.OtherID = otherId;
    h.Unit = unit;
    h.SmallestML = sml;
    h.ClassInterval = ci;
    h.NumClasses = f.cols();
    h.NumSamples = f.rows();
    // The last class's midlength: 30 classes of 1 from 5 end at 34.
    h.LargestML = sml + (f.cols() - 1) * ci;
    std::vector<SampleDate> dates;
    // The row number serves as the month, so more than 12 samples would give invalid dates.
    for (int s = 1; s <= f.rows(); ++s)
        dates.push_back({2000, s, 1});
    const QString file = CopyTemplateTo(QStringLiteral("LFQ"), folder, name);
    QString error;
    // A failed write marks the test failed but still returns the path.
    EXPECT_TRUE(WriteLFQFile(file, h, dates, f, &error)) << error.toStdString();
    return file;
}
