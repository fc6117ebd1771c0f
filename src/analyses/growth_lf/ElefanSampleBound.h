#pragma once
// An upper bound, over every starting point, on what one sample adds to the
// explained sum of peaks of an ELEFAN I growth curve (Pauly and David 1981)
// of a given Loo, K and C.
//
// Curves of the same Loo, K and C differ only by the time they pass through
// their starting point, and the cohorts one curve lays through a sample are
// one year apart: in the exponent of the curve, length = Loo (1 - exp(e)),
// they sit at phi + K j for whole j, with phi in [0, K) set by the starting
// point. Sweeping phi over one year's width of exponent moves each cohort to
// where the next one started, each class limit being crossed by one cohort;
// between crossings every cohort stays in its class. The bound is the largest
// sum over these arrangements, each cohort adding what the trace adds for its
// class (a trough or an empty class at every hit, a peak once).
//
// Traced lengths differ from this exact model by the rounding of the traced
// times (whole years stepped in single precision), of the exponent and of the
// length; a cohort within that distance of a class limit is taken to lie in
// either class, and adds the larger of the two, so that the bound holds for
// every traced score.
#include <cstddef>
#include <vector>

struct ElefanSampleBoundInput {
    double loo = 0;       // asymptotic length
    double k = 0;         // growth constant, per year
    double amplitude = 0; // C K / (2 pi), the seasonal amplitude of the exponent
    // The largest magnitude of a time the trace of this sample may reach, in
    // years, which sets how far its single-precision times may drift.
    double largestTime = 0;
    // Lower class limits b(1)..b(lastClass + 1), accumulated as the trace
    // reads them, and the sample's restructured values and peak runs of
    // classes 0..lastClass.
    const float* limits = nullptr;
    int lastClass = 0;
    const float* values = nullptr;
    const int* runs = nullptr;
    float lower = 0, upper = 0; // the sample's range of lengths
    bool capAt95 = false;       // the trace also ends above 95 % of Loo
    float cap95 = 0;
};

struct ElefanSampleBound {
    bool valid = false;
    double most = 0;      // the most the sample can add, at any phi
    double magnitude = 0; // the most the magnitudes of its additions can sum to
    double additions = 0; // the most additions its trace makes
};

// Keeps its working arrays between calls, so that bounding the samples of
// one curve after another allocates nothing once they have grown.
class ElefanSampleBounder {
public:
    // Not valid where the model does not hold (C above 1, a cohort spacing
    // no wider than the rounding, far too many cohorts in the range). When
    // valid, appends to `phis` and `mosts` the bound as a step function of
    // phi: from each phi on (the first at -infinity) until the next, the
    // sample adds at most that much.
    ElefanSampleBound Bound(const ElefanSampleBoundInput& in, std::vector<double>& phis, std::vector<double>& mosts);

private:
    struct Event {
        double phi;
        int cohort;
        bool upper; // the cohort's upper end of possible classes moves on
    };
    double termOf(int cohort) const;
    double magnitudeOf(int cohort) const;
    void addCohort(int cohort, int sign);
    void touchClass(int c, int delta);

    const ElefanSampleBoundInput* in_ = nullptr;
    std::vector<double> breaks_;  // exponents at which the class outcome changes, ascending
    std::vector<int> outcome_;    // class of each stretch between breaks (0: adds nothing)
    std::vector<int> lowIndex_, highIndex_; // each cohort's stretches lowIndex..highIndex
    std::vector<int> hits_;       // cohorts that may lie in each class
    std::vector<double> runBest_; // the largest peak of each run a cohort may hit
    std::vector<Event> events_;
    int firstCohort_ = 0;
    double peaks_ = 0, troughs_ = 0, magnitude_ = 0;
};

// The bound of a step function that Bound appended (count entries) for a
// curve whose phi is known to within `error`, in [0, k); `most`, the bound
// at any phi, where that window reaches past either end.
double ElefanSampleBoundAt(const double* phis, const double* mosts, int count, double phi, double error, double k,
                           double most);
