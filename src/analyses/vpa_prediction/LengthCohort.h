#pragma once
// Length-structured virtual population analysis: length-cohort analysis
// (Jones 1984) of a steady-state catch by length class. The catch comes from
// the chosen samples of a grouped length-frequency file, transformed,
// optionally weighted by the time each sample represents, pooled and scaled
// to numbers. The analysis works back from the terminal class T (the catch
// of T and of the plus-group classes above it fixing N(T) through Ft and M)
// to the smallest class, each class's N and F following from the next
// class's N, its catch and the time taken to grow through it (von
// Bertalanffy). Lengths in the file's unit, rates per year, weights from
// W = a * L^b.
#include "datafiles/SharedData.h"
#include "datafiles/SPCFile.h"
#include "numerics/BoundedArray.h"
#include "numerics/CatchSamples.h"

#include <QString>

#include <vector>

// A window's own copy of a grouped length-frequency file.
struct LengthCohortData {
    LFQHeader header;
    Array2<double> frequencies; // (sample, class), both from 1
};
// Copies what the last ReadLFQ left in the shared data.
LengthCohortData CopyActiveLengthCohortData();

struct CatchInputOptions {
    CatchTransform rule = CatchTransform::Raw;
    bool temporalWeighting = false;
    std::vector<bool> chosen; // chosen[s - 1]: sample s takes part
    double catchExponent = 0; // catches are in 10^exponent fish
};

struct CatchInputResult {
    bool ok = false;
    QString message, title; // why not, when !ok
    std::vector<float> catches; // class 1 .. n at 0 .. n-1
};

// The catch vector: transformation of every sample, temporal weighting,
// the chosen samples pooled, times 10^exponent. Refused: no sample chosen
// ("Invalid Action"), a sample date without a valid month under temporal
// weighting, and catches too large to hold.
CatchInputResult ComputeLengthCatches(const LengthCohortData& data, const CatchInputOptions& options);

// The plus groups that a Loo inside the classes calls for: every class from
// the one holding Loo upwards (0 when Loo lies above the last class).
int RequiredPlusGroups(double smallestMidLength, double classInterval, int classes, double Loo);

struct LengthCohortInput {
    double smallestMidLength = 0; // SML
    double classInterval = 0;     // CI
    float a = 0, b = 0, M = 0, Ft = 0, Loo = 0, K = 0;
    int terminalClass = 0;        // T, 1 .. n
    std::vector<float> catches;   // n classes
};

struct LengthCohortResult {
    bool ok = false;
    QString message;
    int terminalClass = 0;
    std::vector<double> midLength; // SML + (i - 1) * CI
    double classInterval = 0;      // CI
    std::vector<float> C, N, F, B; // B: steady-state biomass in the weight unit of a
};

// Refused with a message: T outside 1 .. n (Loo below the first class's
// upper limit, or too many plus groups), and populations or biomasses too
// large to hold. The biomass of a class is its mean number times its mean
// weight, the weight integrated over the class and divided by the width
// integrated over (CI, or Loo - L_T for the terminal class).
LengthCohortResult ComputeLengthCohort(const LengthCohortInput& input);

// The species table of an analysis: "Lower Limit" = the lower limit of the
// first class, one [F-array] and [Value] record per class (plus groups
// included, at Ft) labelled by the class's lower limit, "NoGroups" = T,
// "Recruit" = N of the first class.
SpeciesTable SpeciesTableFromLengthCohort(const LengthCohortInput& input, const LengthCohortResult& result,
                                          const QString& speciesName);
