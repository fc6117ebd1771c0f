#pragma once
// Recruitment pattern (Pauly 1982): every length class of the chosen samples
// of a grouped length-frequency file is projected back along the von
// Bertalanffy growth curve (optionally seasonal) to the time its fish were
// recruited; the times are folded onto one year and the frequencies summed per
// month. The monthly sums, less the smallest, are given in percent, starting
// with the month after the month of least recruitment.
//
// The decomposition fits one or two normal components to the twelve values
// (NORMSEP, Hasselblad 1966): a first estimate per group from the moments of
// a normal curve cut off at the group's upper boundary, then maximum-
// likelihood iterations over all twelve classes.
#include "datafiles/SharedData.h"
#include "numerics/CatchSamples.h"

#include <QString>

#include <array>
#include <vector>

class DrawingSurface;

// The file as the window read it.
struct RecruitmentData {
    LFQHeader header;
    Array1<std::int16_t> day, month, year; // samples 1 .. n
    Array2<double> frequencies;      // (sample, class)
    int numSamples() const { return frequencies.rows(); }
};
// The shared model as the grouped reader left it.
RecruitmentData CopyActiveRecruitmentData();

struct RecruitmentInput {
    std::vector<bool> chosen; // chosen[s - 1]: sample s takes part
    CatchTransform rule = CatchTransform::Raw;
    bool temporalWeighting = false;
    bool restructured = false; // false: the frequencies as read
    double Loo = 0, K = 0, C = 0, WP = 0, t0 = 0;
};

struct RecruitmentPattern {
    bool computed = false;
    QString message;                // why nothing was computed
    std::array<double, 13> sums{};  // monthly sums R(1 .. 12) before reduction
    int leastMonth = 0;             // month of least recruitment
    std::array<int, 13> monthAt{};  // month shown at position 1 .. 12
    std::array<double, 13> value{}; // percent at position 1 .. 12
    std::array<QString, 13> label{};
    bool absoluteTime = false; // t0 not 0: month names
    double xStep = 80.0 / 12.0, yMax = 10, yScale = 7.5;
};

// Sample time in years: the day of the year (28 days in February) over 365.
double SampleTimeOfYear(int day, int month);
// The month (1 .. 12) of a folded day 0 <= D < 365; day 0 counts in January.
int MonthOfFoldedDay(double D);
// The recruitment time of a fish of length L sampled at time T.
double RecruitmentTime(double T, double L, const RecruitmentInput& in);
// Restructures the run v(1 .. N) of one sample in place (v[0] unused).
void RestructureRun(std::vector<double>& v);

RecruitmentPattern ComputeRecruitmentPattern(const RecruitmentData& data, const RecruitmentInput& in);

// The bar graph in the user scale 0 .. 100.
void DrawRecruitmentPattern(DrawingSurface& surface, const RecruitmentPattern& pattern);

// ---- decomposition

struct RecruitmentComponent {
    double mean = 0, sd = 0, proportion = 0;
};
struct RecruitmentDecomposition {
    enum class Status { Nothing, Refused, Fitted } status = Status::Nothing;
    QString message; // why it was refused
    std::vector<RecruitmentComponent> groups;
    int iterations = 0; // iterations accepted
};

// Standard normal distribution function by Abramowitz and Stegun 7.1.26.
double RecruitmentPhi(double z);

// values: the twelve percentages by position; start1, start2: the starting
// months (start1 = 0: nothing; start2 <= 0: one group).
RecruitmentDecomposition DecomposeRecruitment(const std::array<double, 12>& values, double start1, double start2,
                                              int maxIterations = 125);

// The red curve of each fitted component over the bars.
void DrawRecruitmentComponents(DrawingSurface& surface, const RecruitmentPattern& pattern,
                               const std::array<double, 12>& values, const RecruitmentDecomposition& fit);
