/*
 * Fills the records in memory and leaves the file format to WritePRBFile.
 */
#include "ProbabilityFiles.h"

#include "datafiles/PRBWriter.h"

#include <gtest/gtest.h>

QString WriteProbabilityFile(const QString& file, const std::vector<float>& probabilities)
{
    PRBFileContents c;
    c.Speciesname = QStringLiteral("Nemipterus");
    c.Other_ID = QStringLiteral("Trawl");
    c.Unit_Of_Measurement = QStringLiteral("cm");
    // The third probability, at i = 2, gets midlength 12.
    for (std::size_t i = 0; i < probabilities.size(); ++i)
        c.records.push_back({10.0 + static_cast<double>(i), probabilities[i]});
    QString error;
    // A failed write marks the test failed, yet the path is still returned.
    EXPECT_TRUE(WritePRBFile(file, c, ComputedFrom::NoFile(), &error)) << error.toStdString();
    return file;
}
