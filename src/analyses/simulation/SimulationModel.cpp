/*
 * Simulates length-frequency samples fish by fish with rejection sampling. PrepareSimulation
 * scales the inputs to acceptance weights, selection curves and age limits; Simulate then runs a
 * Pass over the population and, when fishing mortality is positive, a second one that also applies
 * selection. Both passes write to the same result tables, so the population's frequencies are
 * copied aside between them. All random numbers come from one source seeded at the start of each
 * pass, so the order and number of draws are part of the outcome for a given seed. A run can stop
 * early on cancellation or after too many rejections in a row.
 */
#include "analyses/simulation/SimulationModel.h"

#include "datafiles/LengthClasses.h"
#include "numerics/DataUnit.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kTwoPi = 6.28318530717958;

// Selection (retention) at length: 0.5 at L50, 0.75 at L75.
double selectionAt(const SimulationSetup& s, double length)
{
    // At L50 x is 0, giving 0.5; at L75 it is -ln 3, giving 1 / (1 + 1/3) = 0.75. Beyond 10 either
    // way the curve is within 0.00005 of its limit, so the limit is returned without calling exp.
    const double x = s.s1 + s.s2 * length;
    if (x > 10)
        return 0;
    if (x < -10)
        return 1;
    return 1 / (1 + std::exp(x));
}

// Retention against deselection of large fish: 0.75 at R75, 0.5 at R50.
double retentionAt(const SimulationSetup& s, double length)
{
    const double y = s.t1 + s.t2 * length;
    // The sign is the reverse of selectionAt: y is ln 3 at R75, giving 1 - 1/4 = 0.75, and 0 at
    // R50, giving 0.5.
    if (y > 10)
        return 1;
    if (y < -10)
        return 0;
    return 1 - 1 / (1 + std::exp(y));
}

// Running sums of one sample, in double so that thousands of fish sum exactly.
struct SampleSums {
    std::vector<double> count, sumL, sumL2;
};

// Rejection sampling accepts a candidate when u <= its weight; a weight of 0
// never accepts, even with u = 0.
bool accepts(float u, float weight)
{
    return weight > 0 && u <= weight;
}

// One run over all samples, either of the population or of the catch. It keeps references to the
// inputs, setup, result, random source and control, so these must outlive it.
class Pass {
public:
    Pass(const SimulationInputs& in, const SimulationSetup& setup, SimulationResult& result, UniformSource& random,
         const SimulationControl& control, bool catchPass)
        : in_(in), setup_(setup), r_(result), random_(random), control_(control), catch_(catchPass),
          unit_(LengthScaleOf(in.classInterval, in.loo, UnitNamed(kSimulationUnit)).unit)
    {
    }

    // False when cancelled or when a sample accepted no fish.
    bool run()
    {
        random_.Seed(in_.seed);
        // Computed in 64 bits, since 9999 samples of 10000000 fish exceed the 32-bit range.
        const std::int64_t total = static_cast<std::int64_t>(in_.fishPerSample) * in_.samples;
        // At least 1, because a total below 100 would otherwise give a step of 0 and a division by
        // zero in the remainder test below.
        const std::int64_t step = std::max<std::int64_t>(1, total / 100);
        std::int64_t done = 0;
        report(0, total);
        int offset = 0;
        const std::size_t groups = setup_.ageWeight.size();
        SampleSums sums{std::vector<double>(groups), std::vector<double>(groups), std::vector<double>(groups)};
        for (int s = 1; s <= in_.samples; ++s) {
            if (cancelled()) {
                r_.status = SimulationResult::Status::Cancelled;
                return false;
            }
            if (s > 1) {
                offset += in_.monthsBetween;
                // One subtraction is enough: the offset is below 12 before at most 12 is added.
                // With 5 months between samples the offsets run 0, 5, 10, 3.
                if (offset >= 12)
                    offset -= 12;
            }
            r_.monthOffset[static_cast<std::size_t>(s - 1)] = offset;
            // Column j counts months from the sample's own offset, not from January. At offset 10,
            // j = 3 gives 13 and wraps to month 1, so it takes January's weight.
            for (int j = 1; j <= 12; ++j)
                r_.SimBirthProb(s, j) = setup_.monthWeight[static_cast<std::size_t>(
                    offset + j <= 12 ? offset + j : offset + j - 12)];
            // The tables are cleared for each sample because the catch pass reuses those the
            // population pass has filled.
            for (int a = 0; a <= in_.ageGroups; ++a)
                r_.SimAgeCount(s, a) = r_.SimAgeSumL(s, a) = r_.SimAgeSumL2(s, a) = 0;
            for (int i = 0; i < setup_.classCount; ++i)
                r_.SimLF(s, i) = 0;
            for (int j = 1; j <= 12; ++j)
                r_.SimBirthCount(s, j) = 0;
            std::fill(sums.count.begin(), sums.count.end(), 0.0);
            std::fill(sums.sumL.begin(), sums.sumL.end(), 0.0);
            std::fill(sums.sumL2.begin(), sums.sumL2.end(), 0.0);

            for (std::int32_t fish = 0; fish < in_.fishPerSample; ++fish) {
                if (!drawFish(s, sums))
                    return false;
                ++done;
                if (done % step == 0 || done == total)
                    report(done, total);
            }
            for (int a = 0; a <= in_.ageGroups; ++a) {
                const std::size_t k = static_cast<std::size_t>(a);
                const double n = sums.count[k];
                const double sum = sums.sumL[k];
                r_.SimAgeCount(s, a) = static_cast<float>(n);
                // Despite its name the table ends up with the mean length, not the sum. Half a
                // unit makes up for cutting the lengths down: with a unit of 1, fish cut to 12, 12
                // and 13 average 12.33 and are stored as 12.83.
                r_.SimAgeSumL(s, a) = n > 0 ? static_cast<float>(sum / n + 0.5 * unit_.size()) : 0.0f;
                // Sample variance of the truncated lengths (divisor n - 1);
                // a single fish has none.
                const double variance = n >= 2 ? (sums.sumL2[k] - sum * sum / n) / (n - 1) : 0.0;
                // This table receives the variance, not a sum of squares. Rounding can push the
                // difference slightly below 0, hence the lower limit.
                r_.SimAgeSumL2(s, a) = static_cast<float>(std::max(0.0, variance));
            }
        }
        return true;
    }

private:
    float u() { return random_.Next(); }

    void report(std::int64_t done, std::int64_t total) const
    {
        if (control_.progress)
            control_.progress(catch_ ? 2 : 1, done, total);
    }

    // The flag is optional, and relaxed order suffices because no other data is read on the
    // strength of it.
    bool cancelled() const { return control_.cancel && control_.cancel->load(std::memory_order_relaxed); }

    // Counts one rejection; false once the sample is given up or the run cancelled.
    bool reject(int s)
    {
        // The count covers rejections since the last accepted fish, as drawFish sets it back to 0
        // on success. Cancellation is looked at once in 4096 rejections, so a sample that accepts
        // nothing can still be stopped.
        ++rejections_;
        if ((rejections_ & 0xFFF) == 0 && cancelled()) {
            r_.status = SimulationResult::Status::Cancelled;
            return false;
        }
        if (rejections_ >= control_.rejectionLimit) {
            r_.status = SimulationResult::Status::NoFishAccepted;
            r_.stuckSample = s;
            return false;
        }
        return true;
    }

    // Draws candidates until one fish is accepted and counts it.
    bool drawFish(int s, SampleSums& sums)
    {
        const int groups = in_.ageGroups + 1;
        for (;;) {
            // Age group, by relative year-class strength.
            const int a = std::min(in_.ageGroups, static_cast<int>(static_cast<double>(u()) * groups));
            if (!accepts(u(), setup_.ageWeight[static_cast<std::size_t>(a)])) {
                if (!reject(s))
                    return false;
                continue;
            }
            // Birth month, by the sample's relative recruitment; the age group is kept.
            int j = 0;
            for (;;) {
                // A draw of 0.5 gives 6 + 1 = month 7. The upper limit of 12 catches a draw of 1,
                // which would give 13.
                j = std::min(12, static_cast<int>(static_cast<double>(u()) * 12) + 1);
                if (accepts(u(), r_.SimBirthProb(s, j)))
                    break;
                if (!reject(s))
                    return false;
            }
            // Age in years at sampling, from a up to but not including a + 1: group 2 with j = 3
            // gives 3 - 0.25 = 2.75, while group 0 with j = 12 gives 0.
            const double t = (a + 1) - j / 12.0;
            if (t < setup_.tMin || t > setup_.tMax) {
                if (!reject(s))
                    return false;
                continue;
            }
            // Individual growth parameters.
            const double ki = static_cast<double>(in_.k) * (1 + static_cast<double>(in_.cvK) * DrawFromNormal(random_));
            const double looi =
                static_cast<double>(in_.loo) * (1 + static_cast<double>(in_.cvLoo) * DrawFromNormal(random_));
            double ci = in_.c;
            double wpi = in_.wp;
            if (in_.cvC > 0) {
                ci = static_cast<double>(in_.c) * (1 + static_cast<double>(in_.cvC) * DrawFromNormal(random_));
                if (in_.cvWP > 0)
                    wpi = static_cast<double>(in_.wp) * (1 + static_cast<double>(in_.cvWP) * DrawFromNormal(random_));
            }
            double length = 0;
            if (in_.c == 0) {
                length = looi * (1 - std::exp(-ki * t));
            } else {
                // With a positive C, growth is slowest half a year after ts, which is the winter
                // point itself.
                const double ts = wpi + 0.5;
                length = looi * (1 - std::exp(-ki * t - (ci * ki / kTwoPi) * std::sin(kTwoPi * (t - ts))));
            }
            const float L = static_cast<float>(length);
            // Large variabilities can make a drawn K or Loo negative and with it the length. The
            // negated test refuses NaN as well.
            if (!(L >= 0)) {
                if (!reject(s))
                    return false;
                continue;
            }
            const int cls = SimulationLengthClass(L, in_.classInterval, setup_.classCount);
            // Only the catch pass spends this draw, so the two passes' random sequences part here
            // even though they start from the same seed. A fish that is not caught is replaced by
            // a wholly new candidate, starting again at the age group.
            if (catch_ && !accepts(u(), setup_.capture[static_cast<std::size_t>(cls)])) {
                if (!reject(s))
                    return false;
                continue;
            }
            // Accepted.
            rejections_ = 0;
            // The length cut to a whole unit of the run's LengthScale (a
            // hundredth for fish of 0.06 in classes of a quarter or wider).
            const double whole =
                unit_.power == 0 ? std::floor(static_cast<double>(L)) : unit_.fromUnits(std::floor(unit_.toUnits(L)));
            const std::size_t k = static_cast<std::size_t>(a);
            sums.count[k] += 1;
            sums.sumL[k] += whole;
            sums.sumL2[k] += whole * whole;
            r_.SimBirthCount(s, j) += 1;
            r_.SimLF(s, cls) += 1;
            if (((++accepted_) & 0x3FF) == 0 && cancelled()) {
                r_.status = SimulationResult::Status::Cancelled;
                return false;
            }
            return true;
        }
    }

    const SimulationInputs& in_;
    const SimulationSetup& setup_;
    SimulationResult& r_;
    UniformSource& random_;
    const SimulationControl& control_;
    const bool catch_;
    const DataUnit unit_; // the unit the age groups' lengths are cut to
    std::int64_t rejections_ = 0;
    std::int64_t accepted_ = 0;
};
} // namespace

// Leaves room for a Loo three s.d. above the mean, with at most 100 classes. Loo = 50, variability
// 0.1 and interval 4 give 65 / 4 = 16.25, hence 17 classes. The limit is tested before the cast,
// so a huge span cannot overflow the int.
int SimulationClassCount(float loo, float cvLoo, float classInterval)
{
    const double span = static_cast<double>(loo) * (1 + 3 * static_cast<double>(cvLoo)) / classInterval;
    if (!(span < 99))
        return 100;
    return std::max(1, static_cast<int>(std::floor(span)) + 1);
}

// Class i covers lengths from i up to i + 1 intervals: 12.3 at interval 5 falls in class 2. The
// last class also takes everything longer, and negative lengths go to class 0, so the result is a
// valid index for any classCount of at least 1.
int SimulationLengthClass(double length, float classInterval, int classCount)
{
    const double position = std::floor(length / classInterval);
    if (!(position < classCount - 1))
        return classCount - 1;
    return std::max(0, static_cast<int>(position));
}

// Expects inputs that pass CheckSimulationInputs; the divisions here rely on its conditions.
SimulationSetup PrepareSimulation(const SimulationInputs& in)
{
    SimulationSetup s;
    s.classCount = SimulationClassCount(in.loo, in.cvLoo, in.classInterval);

    float rMax = 0;
    for (float r : in.recruitment)
        rMax = std::max(rMax, r);
    // Dividing by the maximum gives the strongest month weight 1, so recruitments of 20 and 50
    // become 0.4 and 1. Ratios are kept while as few candidates as possible are rejected. Months
    // are stored at 1 .. 12, one above their input index.
    for (std::size_t m = 1; m <= 12; ++m)
        s.monthWeight[m] = in.recruitment[m - 1] / rMax;

    const double ln3 = std::log(3.0);
    s.s1 = ln3 * in.l50 / (static_cast<double>(in.l75) - in.l50);
    s.s2 = -s.s1 / in.l50;
    s.t1 = ln3 * in.r50 / (static_cast<double>(in.r50) - in.r75);
    s.t2 = -s.t1 / in.r50;

    float gMax = 0;
    for (float g : in.strength)
        gMax = std::max(gMax, g);
    s.ageWeight.resize(in.strength.size());
    for (std::size_t a = 0; a < in.strength.size(); ++a)
        s.ageWeight[a] = in.strength[a] / gMax;

    s.capture.resize(static_cast<std::size_t>(s.classCount));
    for (int i = 0; i < s.classCount; ++i) {
        // All lengths of a class share the probability at its middle, for example 12.5 for class 2
        // of width 5.
        const double midlength = (i + 0.5) * static_cast<double>(in.classInterval);
        s.capture[static_cast<std::size_t>(i)] = static_cast<float>(selectionAt(s, midlength) * retentionAt(s, midlength));
    }

    // Youngest age: the age at which the mean growth curve reaches the
    // length of 10 % selection.
    s.l10 = std::max(0.0, (std::log(9.0) - s.s1) / s.s2);
    // Inverts the mean growth curve without its seasonal term. L10 = 6, Loo = 20 and K = 0.5 give
    // -ln(0.7) / 0.5, about 0.71 years.
    s.tMin = -std::log(1 - s.l10 / in.loo) / in.k;

    // Oldest age: the first month at which fewer than 0.1 % of a cohort
    // survive, the annual rates summed month by month (as the method has it).
    s.tMax = in.ageGroups + 1;
    double z = 0;
    for (int a = 0; a <= in.ageGroups; ++a)
        for (int m = 1; m <= 12; ++m) {
            const double t = a + (m - 1) / 12.0;
            if (t < s.tMin)
                continue;
            const double length = static_cast<double>(in.loo) * (1 - std::exp(-static_cast<double>(in.k) * t));
            const int cls = SimulationLengthClass(length, in.classInterval, s.classCount);
            z += static_cast<double>(in.mortality[static_cast<std::size_t>(a)]) +
                 static_cast<double>(in.fmax) * s.capture[static_cast<std::size_t>(cls)];
            if (std::exp(-z) <= 0.001) {
                s.tMax = t;
                break;
            }
        }
    return s;
}

// Each uniform number has variance 1/12, so 48 of them sum to variance 4 and halving brings the
// s.d. to 1. Values beyond 1.5 are drawn again, which holds a parameter of variability 0.1 between
// 0.85 and 1.15 times its mean.
float DrawFromNormal(UniformSource& random)
{
    for (;;) {
        float z = 0;
        for (int i = 0; i < 48; ++i)
            z = z + (random.Next() - 0.5f);
        z = z / 2;
        if (std::fabs(z) <= 1.5f)
            return z;
    }
}

SimulationResult Simulate(const SimulationInputs& inputs, UniformSource& random, const SimulationControl& control)
{
    SimulationResult r;
    r.inputs = inputs;
    r.setup = PrepareSimulation(inputs);
    const int n = inputs.samples;
    r.SimAgeCount.resize(0, n, 0, inputs.ageGroups);
    r.SimAgeSumL.resize(0, n, 0, inputs.ageGroups);
    r.SimAgeSumL2.resize(0, n, 0, inputs.ageGroups);
    r.SimBirthCount.resize(0, n, 0, 12);
    r.SimBirthProb.resize(0, n, 0, 12);
    r.SimLF.resize(0, n, 0, r.setup.classCount - 1);
    r.monthOffset.assign(static_cast<std::size_t>(n), 0);

    if (!Pass(inputs, r.setup, r, random, control, false).run())
        return r;
    // Must come before the catch pass, which overwrites SimLF. Without fishing mortality both
    // tables stay equal.
    r.PopulationLF = r.SimLF;
    if (inputs.fmax > 0) {
        r.catchPass = true;
        // The return value is not needed, as a failed pass has already recorded its status in the
        // result.
        Pass(inputs, r.setup, r, random, control, true).run();
    }
    return r;
}

QString SimulationMonthName(int month)
{
    static const char* const names[12] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
    if (month < 1 || month > 12)
        return QString();
    return QString::fromLatin1(names[month - 1]);
}
