#pragma once
// Munro's method and Fabens' (1965) method on tag-and-recapture records. Both
// use only records that are included and whose recapture comes after tagging;
// both first leave out included records that did not grow (L2 <= L1).
#include "analyses/growth_tagging/GrowthIncrements.h"
#include "analyses/growth_tagging/GrowthRunControl.h"
#include "analyses/growth_tagging/GullandHolt.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <limits>
#include <optional>

inline constexpr const char* kTooFewSamples = "The model requires more than 2 samples to estimate the growth parameters.";
inline constexpr const char* kMunroFixedBelowLmax =
    "The fixed value of Loo is less than Lmax. Munro's method does not allow the Loo estimate to be less than Lmax. If Loo is perceived to be less than Lmax, use the method proposed by Fabens (1965). Click OK to allow "
    "Munro's method to estimate Loo.";
inline constexpr const char* kMunroNoMinimum =
    "The coefficient of variation of the growth constants has no minimum for Loo up to 10 times the largest "
    "tagged length, so Munro's method gives no estimate. Try fixing the Loo.";
// The search for Loo steps by this fraction of the largest tagged length, up
// to kMunroLooBound times that length.
inline constexpr double kMunroScanStep = 0.001;
inline constexpr double kMunroLooBound = 10.0;

// Records that are included, have an interval and grew.
int CountGrowingRecords(const GinData& data);
// Clears the flag of included records with an interval that did not grow;
// returns their number and the message (empty for none).
int DeselectNonGrowing(GinData& data, QString& message);

struct MunroStep {
    double meanK = 0, se = 0;
    double cv = std::numeric_limits<double>::infinity(); // s.d. / mean; infinite below 2 records or a mean <= 0
    int used = 0;
};
// Per-record K_i = ln((Loo - L1)/(Loo - L2)) / (dt/365) over the included
// records with an interval and both lengths below Loo; their mean, the
// standard error of the mean (the variance term is clamped at 0) and their
// coefficient of variation.
MunroStep MunroKAt(const GinData& data, double loo);

struct MunroResult {
    QString stop;      // "more than 2 samples" or no minimum of the CV: nothing handed on
    QString fixedNote; // the fixed-Loo-below-Lmax message when it was shown
    QString looNote;   // the same for the report: the Loo typed and why it was not used
    float taggedLmax = 0;
    float loo = 0, k = 0;
    std::int64_t steps = 0; // trial values of Loo computed
    bool converged = false;
    bool cancelled = false; // stopped through the control: nothing else holds
};
// fixedTicked and fixedLoo: the "Use fixed Loo" state and the typed value.
// The caller has deselected non-growing records already. The control sees
// the scan of trial values of Loo and can stop it.
MunroResult ComputeMunro(const GinData& data, bool fixedTicked, float fixedLoo, const GrowthRunControl& control = {});

// Fabens' sums, one entry per record used (L1, L2, dt in years). With
// e = exp(-K dt), A = Loo - L1 and B = Loo - L2:
//   Loo(K)  the least-squares Loo for a given K, -9999 when sum (1-e)^2 <= 0;
//   L'(K)   its derivative dLoo/dK, -9999 likewise;
//   F(K)    sum (A e - B) A e dt, minus half the derivative of the sum of
//           squares in K, zero at the least-squares K;
//   dF/dK   the exact derivative of F, Loo moving with K at the rate dLooDK
//           (L'(K) for a free Loo, 0 for a fixed one);
//   SSQ     sum (L2 - Loo + A e)^2.
struct FabenRecords {
    std::vector<double> L1, L2, dt;
};
double FabenLinf(const FabenRecords& r, double K);
double FabenDLInfDK(double loo, const FabenRecords& r, double K);
double FabenFK(double loo, const FabenRecords& r, double K);
double FabenFKPrime(double loo, const FabenRecords& r, double K, double dLooDK);
double FabenSSQ(double loo, const FabenRecords& r, double K);

struct FabenResult {
    QString stop;      // a message that ends the run; nothing handed on
    QString looNote;   // why the fixed Loo was replaced (empty when it was not)
    float startLoo = 0, startK = 0;
    bool startAccepted = false; // draws the line on the G & H page
    float loo = 0, k = 0; // Loo is Loo(K) of the final K (or the fixed Loo)
    int passes = 0;
    bool converged = false;
    bool cancelled = false; // stopped through the control: nothing else holds
};
inline constexpr const char* kFabenNoConvergence =
    "Failed to converge after 400 iterations. Try another method to estimate the parameters.";
inline constexpr const char* kFabenNoEstimate =
    "All included records have the same length at tagging and the same time at liberty, so every Loo fits them "
    "equally well: Fabens' method gives no estimate of Loo and K. Include records of other lengths or times at "
    "liberty, or fix the Loo to estimate K.";
// Why Loo and K cannot both be fitted to the included records with an
// interval: every one has the same length at tagging and time at liberty, so
// for each K some Loo fits them exactly as well. Nothing when they can.
std::optional<QString> FabensFreeLooRefusal(const GinData& data);
// Least-squares fit started from the Gulland and Holt regression (a, b, r) or,
// with fixedLoo > 0, from the fixed Loo; at most 400 passes. A fixed Loo at or
// below the largest mean length is replaced by twice that length (looNote
// says so).
// The control sees each pass of the iteration and can stop it.
FabenResult ComputeFabens(const GinData& data, float fixedLoo, float largestMean, double a, double b, double r,
                          const GrowthRunControl& control = {});
// The same from the Gulland and Holt result of the same records and fixed
// Loo: its refusal ends the run, unless the records cannot give an estimate
// at all, which is said first.
FabenResult ComputeFabens(const GinData& data, float fixedLoo, const GullandResult& start,
                          const GrowthRunControl& control = {});
FabenRecords CollectFabenRecords(const GinData& data);
