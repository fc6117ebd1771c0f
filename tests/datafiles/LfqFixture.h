#pragma once
// Builds small grouped length-frequency files straight through the database
// layer, so that the reader is tested against files of known content,
// including damaged ones.
#include "storage/Database.h"

#include <QString>

#include <vector>

struct LfqFixtureSample {
    int sampleNo;
    int day, month, year;
};

struct LfqFixture {
    double smallestML = 10;
    double classInterval = 2;
    std::vector<LfqFixtureSample> samples;
    // frequencies[s][c]: sample s (in the order of samples), class c.
    std::vector<std::vector<double>> frequencies;

    // Writes header, sample rows and the sample-major matrix into a copy of the template.
    QString write(const QString& folder, const QString& name = QStringLiteral("fixture")) const;
};

// The file of the reader's worked example: 3 samples of 5 classes, smallest
// midlength 10, class interval 2, frequency 100*s + c.
LfqFixture ThreeByFive();
