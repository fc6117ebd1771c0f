#pragma once
// Munro's method and Fabens' (1965) method on tag-and-recapture records. Both
// use only records that are included and whose recapture comes after tagging;
// both first leave out included records that did not grow (L2 <= L1).
#include "analyses/growth_tagging/GrowthIncrements.h"

#include <QString>
#include <QStringList>

#include <cstdint>

inline constexpr const char* kTooFewSamples = "The model requires more than 2 samples to estimate the growth parameters.";
inline constexpr const char* kMunroFixedBelowLmax =
    "The fixed value of Loo is less than Lmax. Munro's method This method does not allow the Loo estimate to be less "
    "than Lmax. If Loo is perceived to be less than Lmax, use the method proposed by Fabens (1965). Click OK to allow "
    "the Munro's method to estimate Loo.";
inline constexpr std::int64_t kMunroMaxSteps = 1000000;

// Records that are included, have an interval and grew.
int CountGrowingRecords(const GinData& data);
// Clears the flag of included records with an interval that did not grow;
// returns their number and the message (empty for none).
int DeselectNonGrowing(GinData& data, QString& message);

struct MunroStep {
    double meanK = 0, se = 0;
    int used = 0;
};
// Per-record K_i = ln((Loo - L1)/(Loo - L2)) / (dt/365) over the included
// records with an interval and both lengths below Loo; mean and its standard
// error (the variance term is clamped at 0).
MunroStep MunroKAt(const GinData& data, double loo);

struct MunroResult {
    QString stop;      // "more than 2 samples" or the step-cap message: nothing handed on
    QString fixedNote; // the fixed-Loo-below-Lmax message when it was shown
    float taggedLmax = 0;
    float loo = 0, k = 0;
    std::int64_t steps = 0;
    bool converged = false;
};
// fixedTicked and fixedLoo: the "Use fixed Loo" state and the typed value.
// The caller has deselected non-growing records already.
MunroResult ComputeMunro(const GinData& data, bool fixedTicked, float fixedLoo);

// Fabens' four sums, one entry per record used (L1, L2, dt in years).
struct FabenRecords {
    std::vector<double> L1, L2, dt;
};
double FabenLinf(const FabenRecords& r, double K);                  // -9999 when sum (1-e)^2 <= 0
double FabenDLInfDK(double loo, const FabenRecords& r, double K);   // -9999 likewise
double FabenFK(double loo, const FabenRecords& r, double K);
double FabenFKPrime(double loo, const FabenRecords& r, double K);

struct FabenResult {
    QString stop;      // a message that ends the run; nothing handed on
    float startLoo = 0, startK = 0;
    bool startAccepted = false; // draws the line on the G & H page
    float loo = 0, k = 0;
    int passes = 0;
    bool converged = false;
};
inline constexpr const char* kFabenNoConvergence =
    "Failed to converge after 400 iterations. Try another method to estimate the parameters.";
// startLoo/startK and the G & H regression: fixedLoo > 0 fixes Loo.
FabenResult ComputeFabens(const GinData& data, float fixedLoo, float largestMean, double a, double b, double r);
FabenRecords CollectFabenRecords(const GinData& data);
