#pragma once
// Age-structured virtual population analysis (Gulland 1965): the age groups of
// a catch-at-age file are taken as the successive stages of one cohort, dt
// years apart, and the numbers alive at the start of each stage and the
// fishing mortality that took each stage's catch are reconstructed backwards
// from the oldest group. The start for each younger group is Pope's (1972)
// cohort approximation, refined by Newton's method on the catch equation.
//
// Rates are per year; catches and populations in numbers (the file's unit).
#include <QString>

#include <vector>

struct VPAAgeResult {
    bool ok = false;
    QString message;            // why the analysis was refused when !ok
    std::vector<float> N;       // population at the start of group i (from 0)
    std::vector<float> F;       // fishing mortality per year of group i
    std::vector<int> passes;    // Newton passes of group i (0 where none ran)
    std::vector<double> popeF;  // Pope's starting F per interval of group i
};

// catches in ascending order of age (the last is the oldest group).
// Refused, with a message: no records, a negative or non-finite catch, a zero
// catch in the oldest group (no population to work back from), M, Ft or dt
// not positive, Newton not settled after kVPAMaxNewtonPasses passes, and
// results too large to hold.
constexpr int kVPAMaxNewtonPasses = 100;
VPAAgeResult ComputeAgeStructuredVPA(const std::vector<double>& catches, double M, double Ft, double dt);

// Scales of the graph of populations and F by age group.
struct VPAAgeGraphScale {
    int fTop = 1;     // top of the F axis: Int(Fmax) + 1
    int exponent = 0; // populations shown in units of 10^exponent
    int nTop = 1;     // top of the population axis in those units
    int labelStep = 2;
};
// nDivisorLimit: 100 for the age graph, 10 for the length graph.
VPAAgeGraphScale VPAGraphScale(const std::vector<float>& N, const std::vector<float>& F, double nDivisorLimit = 100);
// Every s-th group is labelled on the x axis: 2 up to 15 groups, 5 up to 26,
// 10 up to 50, 25 above.
int VPAAgeLabelStep(int groups);
