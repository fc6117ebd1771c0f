#pragma once
// Upper bounds on what each sample adds to the explained sum of peaks of an
// ELEFAN I growth curve (Pauly and David 1981) of a given Loo, K and C, as a
// function of where the curve puts its cohorts, so that a score that surely
// cannot beat the best so far stops before it traces a sample.
//
// Curves of the same Loo, K and C differ only by the time they pass through
// their starting point, and the cohorts one curve lays through a sample are
// one year apart: in the exponent of the curve, length = Loo (1 - exp(e)),
// they sit at phi + K j for whole j, with phi in [0, K) set by the starting
// point. Sweeping phi over one year's width of exponent moves each cohort to
// where the next one started, each class limit being crossed by one cohort;
// between crossings every cohort stays in its class. For each phi the bound
// is what that arrangement adds, each cohort adding what the trace adds for
// its class (a trough or an empty class at every hit, a peak once); its
// largest value over phi bounds every starting point.
//
// A length exactly at a level is an outcome of its own: the trace counts a
// length equal to 95 % of Loo, which may be the lower limit of a class that
// no length on either side of it reaches.
//
// Traced lengths differ from this exact model by the rounding of the traced
// times (whole years stepped in single precision), of the exponent and of the
// length; a cohort within that distance of a class limit is taken to lie in
// either class, and adds the larger of the two, so that the bound holds for
// every traced score.
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

struct ElefanSampleBoundInput {
    double loo = 0;       // asymptotic length
    double k = 0;         // growth constant, per year
    double amplitude = 0; // C K / (2 pi), the seasonal amplitude of the exponent
    // The largest magnitude of a time the trace of this sample may reach, in
    // years, which sets how far its single-precision times may drift.
    double largestTime = 0;
    // How far the phi at which the bound is looked up may lie from the
    // curve's own, in the exponent.
    double phaseError = 0;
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
    double offset = 0; // what a traced length adds to the curve's value (LengthScale::curveOffset)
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
    // The term and magnitude of a cohort's possible stretches, kept in
    // term_ and termMagnitude_.
    void rangeTerm(int cohort);
    // A stretch entering (+1) or leaving (-1) a cohort's possible ones.
    void touchStretch(int s, int delta)
    {
        const int c = peakClass_[static_cast<std::size_t>(s)];
        if (c > 0)
            touchClass(c, delta);
    }
    void touchClass(int c, int delta);

    struct Level {
        double exponent; // where a traced length reaches the level
        float length;
    };
    const ElefanSampleBoundInput* in_ = nullptr;
    std::vector<Level> levels_;   // breaks: where the class outcome may change, ascending
    // Class of each stretch (0: adds nothing): 2i between breaks i - 1 and i,
    // 2i + 1 a length exactly at the level of break i.
    std::vector<int> outcome_;
    std::vector<double> stretchValue_; // what each stretch adds
    std::vector<int> peakClass_;       // the peak class a stretch may hit and count, 0 for none
    std::vector<int> lowIndex_, highIndex_; // each cohort's stretches lowIndex..highIndex
    std::vector<double> term_, termMagnitude_; // each cohort's term and magnitude (rangeTerm)
    std::vector<int> hits_;       // cohorts that may lie in each class
    std::vector<int> runFirst_, runLast_; // the first and last class of each class's run
    std::vector<double> runBest_; // the largest peak of each run a cohort may hit
    std::vector<Event> events_;
    double peaks_ = 0, troughs_ = 0, magnitude_ = 0;
};

// The step of a step function (count entries, the first from -infinity)
// in force at phi, in [0, k]; `index` holds, for each of `buckets` equal parts
// of [0, k), the step in force where the part starts (ElefanIndexSteps).
void ElefanIndexSteps(const double* phis, int count, double k, int* index, int buckets);
double ElefanStepAt(const double* phis, const double* mosts, int count, const int* index, int buckets, double phi,
                    double k);

// The bounds of every sample for curves of one Loo, K, C and WP, and of the
// whole file: the exponent of such a curve at the time of sample s is
// phase[s] + u, u = K t0 + a sin(2 pi (t0 - ts)) fixed by the curve's origin
// t0, so the samples' phis move together and their bounds add up to one
// step function of u modulo K. Built once, read by any number of scorers.
struct ElefanCurveBounds {
    float loo = 0, k = 0, c = 0, wp = 0;
    bool valid = false;
    double anchorLimit = 0; // the bounds hold for origins within this many years of 0
    static constexpr int kBuckets = 64;
    // Sample s (1..N): steps first[s] .. first[s] + count[s] - 1 of
    // phis/mosts, indexed at index[s * kBuckets]; phase[s] in [0, K).
    std::vector<int> first, count, index;
    std::vector<double> phis, mosts, phase;
    // From sample s on: the most the magnitudes of their additions sum to
    // and the most additions their traces make.
    std::vector<double> magnitudeAhead, additionsAhead;
    // The whole file, as a function of u in [0, K).
    std::vector<double> totalPhis, totalMosts;
    std::vector<int> totalIndex;
    static constexpr int kTotalBuckets = 1024;

    double sampleBound(int s, double u) const;
    double totalBound(double u) const;
};

// Adds the whole-file step function to bounds whose samples are complete.
void ElefanAddTotalBound(ElefanCurveBounds& bounds, int numSamples);

// Bounds shared by the scorers of the worker threads: the first scorer that
// asks for a curve's bounds builds them while the others wait.
class ElefanBoundsCache {
public:
    using Builder = std::function<std::shared_ptr<const ElefanCurveBounds>()>;
    std::shared_ptr<const ElefanCurveBounds> Get(float loo, float k, float c, float wp, const Builder& build);
    // Builds the bounds unless they are built or being built, without waiting.
    void Prefetch(float loo, float k, float c, float wp, const Builder& build);

private:
    struct Entry {
        float loo, k, c, wp;
        std::shared_ptr<const ElefanCurveBounds> bounds; // empty while being built
    };
    // The entry of the bounds, and whether the caller is to build them.
    std::shared_ptr<Entry> find(std::unique_lock<std::mutex>& lock, float loo, float k, float c, float wp,
                                bool& build);
    std::shared_ptr<const ElefanCurveBounds> fill(std::unique_lock<std::mutex>& lock, Entry& entry,
                                                  const Builder& build);
    static constexpr std::size_t kKept = 32;
    std::mutex mutex_;
    std::condition_variable built_;
    std::vector<std::shared_ptr<Entry>> entries_; // oldest first
};
