#pragma once
// The computations of the sample-manipulation tools, free of widgets. Each
// takes a grouped length-frequency file as read (header, sample headers with
// their dates, frequencies by sample and class) and returns the file to be
// written, or the reason why nothing may be written.
//
// Class c (from 1) of a file has the midlength SmallestML + (c - 1) * ClassInterval,
// always computed from the exact header values.
#include "datafiles/LFQWriter.h"
#include "datafiles/SharedData.h"
#include "numerics/BoundedArray.h"
#include "storage/ReadBasis.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

// A grouped length-frequency file held in memory.
struct LFQData {
    LFQHeader header;
    // Sample s at index s - 1; its sampling date is in Sampling_Day/Month/Year.
    std::vector<SampleSubheader> samples;
    // freq(s, c): sample s = 1 .. n, class c = 1 .. m.
    Array2<double> freq{1, 0, 1, 0};

    int numSamples() const { return freq.rows(); }
    int numClasses() const { return freq.cols(); }
    double midlength(int c) const { return header.SmallestML + (c - 1) * header.ClassInterval; }
};

// Reads a whole file (ReadLFQ and ReadSubheaders). On failure the reader's
// message has been shown and nothing is returned. Every sample has a header:
// missing rows are completed from the dates read.
std::optional<LFQData> ReadToolSource(const QString& path);

// Writes the file all or nothing: built from the template beside the
// destination, filled in one transaction, renamed over it when complete.
// Sample headers are numbered 1 .. n in their order; every other field is
// written as the data hold it (a field set Null stays empty). data are
// results computed from sources, the files the tool read (the destination
// among them when the tool writes over its source): one that has changed
// since it was read refuses the write under the engine's write lock on the
// destination, nothing written (ReadBasis.h).
bool WriteToolDestination(const QString& path, const LFQData& data, const ComputedFrom& sources, QString* error,
                          FrequencyPrecision precision = FrequencyPrecision::Single);

// True when both hold as many samples, each with the same sampling date.
bool SameSamples(const LFQData& a, const LFQData& b);

// Drops the trailing classes without a positive frequency in any sample.
void TrimTrailingClasses(LFQData& data);
// Drops the trailing samples without a positive frequency, with their headers.
void TrimTrailingSamples(LFQData& data);

// Result of a tool: the new file, or a message for the user.
struct ToolOutcome {
    std::optional<LFQData> data;
    QString message; // set when data is empty
    // What the source's sample headers held that the new file does not, as
    // a sentence for the question before a file is replaced; empty when the
    // new file keeps all of it.
    QString notCarried = {};
};

// ---- merging two files

// Equal intervals (single precision) and smallest midlengths a whole number of
// intervals apart, so that every class of both files lands on a class of one
// common run.
bool CheckMergeCompatible(const LFQHeader& a, const LFQHeader& b);
// Every sample of both files on the classes from the smaller smallest
// midlength, ordered by date (samples with equal dates keep the order first
// file, second file). The file with the smaller smallest midlength is the
// first (a when equal).
LFQData MergeLFQFiles(const LFQData& a, const LFQData& b);
// The records (samples times classes) of the file MergeLFQFiles would make of
// a and b (CheckMergeCompatible true), counted without building it: the merge
// spans the classes of both files, so two files within the readers' limit may
// make one far beyond it, or beyond memory.
double MergedRecordCount(const LFQData& a, const LFQData& b);

// ---- correction by probabilities of capture

// Two-limb ogive at the file's midlengths (L50, L75 ascending; R75, R50 descending).
std::vector<double> OgiveProbabilities(const LFQData& data, double L50, double L75, double R75, double R50);
// Probability of each class from (length, probability) records matched by
// length; the midlength of the first class without one in missing.
std::optional<std::vector<double>> MatchProbabilities(const LFQData& data,
                                                      const std::vector<std::pair<double, double>>& records,
                                                      double* missing = nullptr);
// Frequency / probability, fractions kept; a class of probability 0 keeps
// its frequencies.
LFQData CorrectByProbabilities(const LFQData& source, const std::vector<double>& probabilities);
// The classes (from 1, ascending) whose probability is above 1 and that hold
// a frequency above 0 in some sample: corrected, those frequencies come out
// lower than measured.
std::vector<int> ClassesLoweredByCorrection(const LFQData& source, const std::vector<double>& probabilities);

// ---- class-interval adjustment

// Regroups into classes of newInterval that start at the source's first
// lower limit; each frequency is shared over the new classes it overlaps in
// proportion to the overlapped length.
LFQData AdjustClassInterval(const LFQData& source, double newInterval);
// The records (samples times classes) AdjustClassInterval makes of a source
// whose top class holds a frequency (TrimTrailingClasses), counted without
// building them.
double AdjustedRecordCount(const LFQData& source, double newInterval);
// "1", "0.5", "2.5": an interval as plain text of its single-precision value.
QString IntervalText(double interval);

// ---- smoothing

// Running mean over n = 3 or 5 classes, rounded half to even; a message when
// fewer than n classes hold data.
ToolOutcome SmoothLFQ(const LFQData& source, int n);

// ---- pooling

struct SamplePool {
    std::vector<int> samples; // 1-based sample numbers
    QDate date;
};
// The date proposed for a pool: the whole parts of the mean day, month and
// year taken separately (a day its month lacks becomes the month's last
// day) when that date lies between the first and the last of the dates;
// otherwise (dates across a year's end) the whole part of the mean of the
// dates counted in days. Invalid with no dates.
QDate MeanSampleDate(const std::vector<QDate>& dates);
// The pools and every sample in no pool, in date order, frequencies cut to
// two decimals. A sample in no pool keeps its whole header. A pool has its
// date and every header field that all its samples hold alike (the same
// value, or all empty); the others are left empty, and so is its sample
// weight, which a pool of several samples never shares with them.
// notCarried names the fields of the pooled samples so left out (ToolOutcome).
LFQData PoolSamples(const LFQData& source, const std::vector<SamplePool>& pools, QString* notCarried = nullptr);

// ---- length conversion

enum class ConversionModel { Power = 0, Weight = 1 }; // d + e L^f ; d W^e
double ConvertLength(ConversionModel model, double d, double e, double f, double x);
// New classes of the same interval from g(S); dropped receives the number of
// fish whose converted length falls below the first new class. A message
// when a converted length is not a finite number. The samples keep their
// headers, but for a conversion that changes lengths the length-weight
// coefficients a and b (which hold for the old lengths) are left empty, and
// notCarried says so when a sample held one.
ToolOutcome ConvertLengths(const LFQData& source, ConversionModel model, double d, double e, double f,
                           double* dropped = nullptr);

// ---- raising

enum class RaiseMethod { CatchPerEffort = 1, CatchPerSampleWeight = 2, Constant = 3, Proportion = 4, SquareRoot = 5 };
// Multiplies each selected sample (selected[s - 1]) by its factor; samples
// not selected stay as they are. A message when a selected sample lacks the
// header values or (methods 4, 5) sums to 0; nothing is raised then.
ToolOutcome RaiseSamples(const LFQData& source, const std::vector<bool>& selected, RaiseMethod method, double constant);

// ---- sample weights

struct SampleWeights {
    std::vector<double> classMid;    // per class
    std::vector<float> classWeight;  // mean weight of a fish of the class
    std::vector<float> sumF;         // per sample
    std::vector<float> sampleWeight; // per sample
    // The coefficients that produced them, as typed: the weights come from
    // their single-precision values, the file keeps what the user typed
    // (0.01, not the 0.009999999776 of its single-precision value).
    double a = 0, b = 0;
};
// W_i = a (U^(b+1) - L^(b+1)) / ((b + 1)(U - L)) over each class, with a and
// b taken in single precision. A message when b = -1 or a class has a
// negative lower limit and b + 1 is fractional.
std::optional<SampleWeights> ComputeSampleWeights(const LFQData& data, double a, double b, QString* message);
// Wt_Sample, LW_a and LW_b of sample rows 1 .. n in one transaction, the
// weights computed from the file at path as read with the stamp computedFrom:
// the write rests on that read (ReadBasis.h) and is refused once the file
// holds anything else, also where the weights are stored already. written,
// when given, receives the stamp of what the file holds after the write (of
// no file when nothing was written), for the next write to rest on.
bool UpdateSampleWeights(const QString& path, const SampleWeights& weights, const FileStamp& computedFrom,
                         QString* error, FileStamp* written = nullptr);
