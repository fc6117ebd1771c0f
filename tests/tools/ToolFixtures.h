#pragma once
// Small grouped length-frequency files built in code for the tool tests.
#include "GroupedSamples.h"

#include "tools/manipulation/SampleTools.h"

#include <QString>

#include <initializer_list>
#include <vector>

using Sample = GroupedSample;

// The file's contents: header fields, one header per sample with its date.
LFQData MakeData(double smallestML, double interval, const std::vector<Sample>& samples,
                 const QString& remarks = QStringLiteral("src"));
// Every sample-header field filled in, as a user may type them: the same in
// every sample but the depth (10 k), the vessel ("Vessel k") and the sample
// weight (2.5 k) of sample k, and the latitude, empty in sample 1; the
// longitude is empty in every sample.
void FillEveryHeaderField(LFQData& data);
// The field (its position in table order) stored empty, as a header without it reads.
void ClearHeaderField(SampleSubheader& header, int position);

// The same written to folder/name through the file writer.
// AsGiven keeps every digit of the frequencies, as a file made elsewhere may.
QString WriteData(const QString& folder, const QString& name, const LFQData& data,
                  FrequencyPrecision precision = FrequencyPrecision::Single);
QString MakeFile(const QString& folder, const QString& name, double smallestML, double interval,
                 const std::vector<Sample>& samples, const QString& remarks = QStringLiteral("src"));
// Frequencies of sample s as a list.
std::vector<double> Column(const LFQData& data, int s);
// Reads a file back with the program's reader; fails the test when it cannot.
LFQData ReadBack(const QString& path);
// The whole file's bytes, to show it unchanged.
QByteArray FileBytes(const QString& path);
