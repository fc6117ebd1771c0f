#pragma once
// The ELEFAN I score Rn of a von Bertalanffy growth curve (Pauly and David
// 1981): the curve, repeated once a year, is traced through every sample; the
// restructured values of the classes it hits add up to the explained sum of
// peaks (ESP), each peak counted once per sample, and Rn = 10^(ESP/ASP) / 10.
// A scorer owns its working state (which peaks the current score has hit,
// the seasonal sines of the times it traced), so one scorer per thread lets
// scores run side by side; scoring allocates nothing once the backward times
// of the samples are known.
#include "analyses/growth_lf/ElefanData.h"
#include "analyses/growth_lf/ElefanRestructure.h"
#include "analyses/growth_lf/ElefanSampleBound.h"
#include "numerics/BoundedArray.h"
#include "numerics/GrowthCurves.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// A growth curve and the point it passes through: the starting sample (used
// rounded to the nearest whole number; 0 stands for time 0) and length.
struct ElefanCurve {
    float loo = 0; // asymptotic length
    float k = 0;   // growth constant, per year
    float c = 0;   // amplitude of the seasonal oscillation, 0..1
    float wp = 0;  // winter point, fraction of the year
    float startSample = 0;
    float startLength = 0;
};

// A starting point chosen for a curve and the score it reached.
struct ElefanStart {
    bool found = false;
    float sample = 0;
    float length = 0;
    float score = 0;
};

// Rn from the explained and available sums of peaks: 10^(ESP/ASP) / 10 with
// 0.001 added and cut to three decimals (1 when ESP = ASP, 0.101 when ESP = 0).
float ElefanScoreFromSums(float esp, float asp);

// The first of per-sample best starting points (in sample order) whose score
// is strictly the highest and above the threshold: the pair a single pass in
// sample, then length order would choose.
ElefanStart MergeBestStarts(const ElefanStart* perSample, int count, float threshold);

// Aligned to a cache line, so that scorers of different threads never share one.
class alignas(64) ElefanScorer {
public:
    // Both arguments must outlive the scorer and pass CheckElefanData.
    ElefanScorer(const ElefanData& data, const ElefanRestructured& restructured);

    // The score, cut to three decimals. A curve for which the score is not
    // defined (K or Loo not positive, starting length at or above Loo,
    // starting sample outside 0..N, a value not a number) scores 0, below
    // every defined score (which is above 0.0009).
    float ComputeRn(const ElefanCurve& curve);
    static bool IsScorable(const ElefanCurve& curve, int numSamples);

    // Best starting point for the curve's Loo, K, C and WP over every sample
    // and every half-class length of that sample's range (from half a class
    // below its first non-empty midlength to half a class above its last)
    // that lies below Loo; the first pair in sample, then length order that
    // reaches the highest score. Not found when no length lies below Loo.
    ElefanStart BestStartInSampleRanges(const ElefanCurve& curve);
    // As above over the same lengths in every sample: from the smallest
    // midlength to half a class above the largest. The best starts at 0.
    ElefanStart BestStartInFileRange(const ElefanCurve& curve);
    // The same searches within one sample (1..N); a caller that splits the
    // samples among scorers merges the results with MergeBestStarts. When
    // the searches of all samples share `shared` (starting at the
    // threshold), each publishes its best there and passes over what stays
    // below another sample's best: a sample's own result may then be lower
    // than alone, but the merged result is the same.
    ElefanStart BestStartInSampleRange(const ElefanCurve& curve, int sample, std::atomic<float>* shared = nullptr);
    ElefanStart BestStartInFileRange(const ElefanCurve& curve, int sample, std::atomic<float>* shared = nullptr);
    // The file-range search of one sample over part `part` (0..parts-1) of
    // its lengths, in order; the parts' results merged in order (with
    // MergeBestStarts) are the sample's.
    ElefanStart BestStartInFileRange(const ElefanCurve& curve, int sample, int part, int parts,
                                     std::atomic<float>* shared);
    // Scores that a first starting point must beat in the two searches.
    static constexpr float kSampleRangeThreshold = -999.0f;
    static constexpr float kFileRangeThreshold = 0.0f;

    // Scorers of one run that share `cache` build the bounds that let a
    // score stop early once per curve family; the cache must outlive them.
    void ShareBounds(ElefanBoundsCache* cache) { sharedBounds_ = cache; }
    // Builds the shared bounds of a curve family that scores will soon need,
    // unless another scorer has; nothing without a shared cache.
    void PrepareBoundsAhead(const ElefanCurve& curve);
    // The most the explained sum of the last scored curve could have been,
    // from the bounds of the samples where its cohorts lie (infinity where
    // no bound holds); for inspection.
    double ExplainedSumBound();

    // Intermediate values of the last score, for inspection.
    float ExplainedSumOfPeaks() const { return esp_; }
    float CurveAnchorTime() const { return anchor_; }
    // Time of year of sample s in years, s = 0..N (sample 0 at time 0).
    const Array1<float>& ELEFANSampleTimes() const { return times_; }
    // Time origin t0 of the last scored curve through (length, time), and
    // its length at a time.
    float ComputeAnchorTime(float length, float time) const;
    float ComputeCurveLength(float time) const;

    // Years a curve is traced back or forward in one sample at most; only a
    // curve that would never leave the sample's range meets it.
    static constexpr int kMaxYearsTraced = 100000;

private:
    ElefanStart BestStartAmong(const ElefanCurve& curve, int sample, float first, float last, float threshold,
                               std::atomic<float>* shared, int part = 0, int parts = 1);
    // The score, or -infinity as soon as it surely cannot exceed `beat`.
    float computeRn(const ElefanCurve& curve, float beat);
    float espLimitFor(float beat);
    // Fills yearsAhead_ for the curve being scored; false when no bound
    // holds.
    bool boundYearsAhead();
    // Traces the curve being scored through sample s, adding its peak hits
    // to esp.
    void traceSample(int s, bool seasonal, float& esp);
    // The exponent of the curve being scored at a time, with the seasonal
    // sine taken from the table of traced times; the traced length from
    // exp(exponent) and both together (ComputeCurveLength to the bit).
    double exponent(float time, bool seasonal);
    float lengthFromValue(double value) const;
    float curveLength(float time, bool seasonal, double& power, double& exponentAtTime);
    double seasonSine(float time);
    // Years the forward trace chains exp(exponent) by products before it
    // computes it afresh.
    static constexpr int kMaxChained = 64;
    // Earliest time from which the curve being scored is surely above a
    // level (a length), given ln(1 - level / Loo) as prepareLoo forms it;
    // infinity when never.
    double surelyAbove(double logTerm) const;
    // Whole years the backward trace of sample s steps over before its time
    // is below `time` (at most kMaxYearsTraced); backTimes_ then holds them.
    int yearsBackBelow(int s, double time);
    // Per-sample terms of surelyAbove for the lower limits and the exits of
    // the sample ranges at the current Loo.
    void prepareLoo(float loo);

    const ElefanData* data_;
    double lengthOffset_ = 0; // the curve offset of the file's LengthScale
    const ElefanRestructured* restructured_;
    int stride_ = 0;                // classes 0..NC+2 of one sample in values_ and runs_
    std::vector<float> values_;     // RestructuredFrequencies, row after row
    // Run of positive values (a peak) each class belongs to, 0 outside any;
    // a hit peak counts once per score: its stamp is set to the score's number.
    std::vector<int> runs_;
    std::vector<std::uint32_t> runStamp_;
    std::uint32_t scoreNumber_ = 0;
    Array1<float> times_;           // ELEFANSampleTimes
    Array1<float> lo_, hi_;         // lower and upper limits of each sample's range
    std::vector<float> limits_;     // lower class limits b(1)..b(NC+3), accumulated
    float fileUpper_ = 0;           // upper limit of the last class, LML + CI/2
    float inverseInterval_ = 0;     // 1 / CI, for a first guess of the class hit
    ElefanCurve curve_;
    SeasonalVBGFCurve seasonal_;
    double exponentSlack_ = 0; // largest value of the seasonal terms of the exponent
    float anchor_ = 0;
    float esp_ = 0;
    bool scored_ = false; // the last score traced a curve (curve_ holds it)
    // ln(1 - level / Loo) of each sample's lower limit (backward trace) and
    // exit level (forward trace), each with its rounding margin, at
    // preparedLoo_; NaN where Loo is not above the level.
    float preparedLoo_ = -1;
    bool capAt95_ = false;
    float cap95_ = 0;
    std::vector<double> lowerLog_, exitLog_;
    // ln(1 - value / Loo) of a curve value whose traced length is surely
    // below the upper limit of class c (classTopLog_), or below the level
    // at which the forward trace of sample s ends (sampleTopLog_), at
    // preparedLoo_ (see belowTopLog).
    std::vector<double> classTopLog_, sampleTopLog_;
    double belowTopLog(float level) const;
    // The least the exponent's seasonal terms can add, and whether the
    // forward trace may step over years inside one class, for the curve
    // being scored.
    double lowestExponent_ = 0;
    bool jumpsInClass_ = false;
    // ln(1 - level / Loo) of a level below which a traced length ends the
    // backward trace of a sample, at preparedLoo_; NaN where none.
    std::vector<double> belowLog_;
    // From sample s on: the sum of the heights of their peaks, and a bound
    // on the additions to the explained sum their traces make.
    std::vector<double> peaksAhead_, yearsAhead_;
    // Bounds of the samples for curves of the Loo, K, C and WP being scored
    // (shared with other scorers through sharedBounds_ when set), and from
    // sample s on, the most the traces of the curve being scored add.
    std::shared_ptr<const ElefanCurveBounds> buildBounds(const ElefanCurve& curve);
    void prepareBounds(const ElefanCurve& curve);
    // The phase u of the curve being scored, modulo K; false when the
    // bounds do not hold for it.
    bool boundPhase(bool seasonal, double& u) const;
    void boundSamplesAhead(double u);
    ElefanBoundsCache* sharedBounds_ = nullptr;
    std::shared_ptr<const ElefanCurveBounds> bounds_;
    ElefanSampleBounder bounder_;
    std::vector<double> boundAhead_;
    // The largest explained sum scoring at most espLimitBeat_.
    float espLimitBeat_ = 0, espLimit_ = 0;
    bool espLimitValid_ = false;
    std::vector<std::vector<float>> backTimes_; // sample time, one year back, two, ...
    double inverseK_ = 0;                       // 1 / K of the curve being scored
    double yearFactor_ = 0;                     // exp(-K)
    // sin(2 pi (t - WP + 0.5)) of traced times t, direct-mapped by the bits
    // of t, for the winter point sineWP_.
    struct SineEntry {
        std::uint32_t key;
        double value;
    };
    static constexpr int kSineBits = 12;
    static constexpr std::uint32_t kNoKey = 0xFFFFFFFFu; // a NaN, never a traced time
    std::vector<SineEntry> sines_;
    float sineWP_ = 0;
    bool sinesValid_ = false;
};

// One scorer per worker thread, each created by its worker on its first
// piece of work and kept on cache lines of its own, so that no worker writes
// where another reads.
class ElefanWorkerScorers {
public:
    ElefanWorkerScorers(const ElefanData& data, const ElefanRestructured& restructured, int workers)
        : data_(data), restructured_(restructured), slots_(static_cast<std::size_t>(workers))
    {
    }
    ElefanScorer& get(int worker)
    {
        Slot& slot = slots_[static_cast<std::size_t>(worker)];
        if (!slot.scorer) {
            slot.scorer = std::make_unique<ElefanScorer>(data_, restructured_);
            slot.scorer->ShareBounds(&bounds_);
        }
        return *slot.scorer;
    }

private:
    struct alignas(64) Slot {
        std::unique_ptr<ElefanScorer> scorer;
    };
    const ElefanData& data_;
    const ElefanRestructured& restructured_;
    ElefanBoundsCache bounds_;
    std::vector<Slot> slots_;
};
