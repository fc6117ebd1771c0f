/*
 * Checks the sample and its start estimates, builds a bounded start vector from them, and hands
 * the likelihood, the constraints and the local search to the simplex as callbacks. The best
 * vector that comes back is unpacked into one row per component. The callbacks refer to the local
 * sample and start vector, so both must outlive the simplex run. Cancellation travels out of the
 * minimiser as an exception and is turned into an ordinary failure here.
 */
#include "numerics/NormalMixtureFit.h"

#include "numerics/ArrayHelpers.h"
#include "numerics/BoundedSimplex.h"
#include "numerics/NormalMixtureLocalSearch.h"

#include <algorithm>
#include <cmath>

MixtureFitResult FitNormalMixture(const Array1<double>& means, Array1<double>& sds, Array1<double>& proportions,
                                  const Array1<double>& frequencies, double defaultCv, double lowerLimit,
                                  double classWidth, double tolerance, int model, const std::atomic<bool>* cancel)
{
    const MixtureFitControls& controls = InitMixtureFitControls();
    MixtureFitResult result;
    // Returns a copy of the shared result, whose components are still empty because they are
    // filled only after the last failure test.
    auto fail = [&result](MixtureFitFailure why, std::vector<std::string> messages) {
        result.fitted = false;
        result.failure = why;
        result.messages = std::move(messages);
        return result;
    };

    // The start values are completed whatever follows.
    const bool usable = ValidateMixtureStart(means, sds, proportions, lowerLimit, classWidth, defaultCv);
    if (!usable)
        return fail(MixtureFitFailure::UnusableStartMeans, {kMixtureUnusableMeansMessage});
    if (model != kNormalMixtureModel && model != kTruncatedMixtureModel)
        return fail(MixtureFitFailure::UnknownModel, {kMixtureFitFailedMessage});
    // Written as a negation so that a NaN width is rejected too.
    if (!(classWidth > 0.0))
        return fail(MixtureFitFailure::BadClassWidth, {kMixtureBadClassWidthMessage});
    // Without a positive frequency the likelihood sum has no terms and is 0 for every parameter
    // vector. An empty array also stops here, so the index range built from its size below is
    // never empty.
    if (std::none_of(frequencies.begin(), frequencies.end(), [](double f) { return f > 0.0; }))
        return fail(MixtureFitFailure::EmptySample, {kMixtureEmptySampleMessage});

    const MixtureStartBounds bounds = BuildMixtureStart(means, sds, proportions, lowerLimit, classWidth, frequencies);
    const MixtureStartVector start = ExpandBoundsForModel(means, sds, proportions, bounds);

    MixtureSample sample;
    // Re-indexed from 0, whatever the caller's lower bound, because midpoints are counted from
    // class 0: with L0 = 10 and w = 2, element 0 lies at 11.
    sample.frequencies = Array1<double>(0, frequencies.size() - 1);
    std::copy(frequencies.begin(), frequencies.end(), sample.frequencies.begin());
    sample.lowerLimit = lowerLimit;
    sample.classWidth = classWidth;

    // A cancelled fit leaves the simplex from inside its objective.
    struct Cancelled {};
    SimplexModel simplexModel;
    simplexModel.objective = [&sample, model, cancel](const Array1<double>& p) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            throw Cancelled{};
        return ComputeMixtureNegLogLikelihood(p, sample, model);
    };
    simplexModel.constraints = [&sample, model](const Array1<double>& p) {
        return CheckModelConstraints(p, sample, model);
    };
    // The local search takes the start and the end of every simplex run to
    // the nearest maximum of the likelihood; the simplex runs look for a
    // higher one around it.
    simplexModel.localSearch = [&sample, &start, model, cancel](const Array1<double>& p) {
        MixtureLocalResult found = MinimiseMixtureLocally(p, start.bounds, sample, model, cancel);
        // The local search reports cancellation in its result, so it is converted to the exception
        // the objective throws and both end in the same handler.
        if (found.cancelled)
            throw Cancelled{};
        SimplexLocalResult local;
        local.point = std::move(found.parameters);
        local.value = found.negLogLikelihood;
        local.converged = found.converged;
        local.evaluations = found.evaluations;
        return local;
    };
    const int n = start.parameters.size();
    const Array1<int> freeFlags(0, n - 1, 1);
    // Relative steps: a start mean of 20 gets an initial step of 8.
    const Array1<double> steps(0, n - 1, controls.step);

    SimplexResult fit;
    try {
        fit = MinimiseBySimplex(start.parameters, freeFlags, start.bounds, steps, simplexModel, tolerance,
                                controls.evaluationCap);
    } catch (const Cancelled&) {
        return fail(MixtureFitFailure::Cancelled, {});
    }
    if (fit.status == kSimplexInfeasibleStart)
        return fail(MixtureFitFailure::InfeasibleStart, {kSimplexInfeasibleStartMessage, kMixtureFitFailedMessage});
    if (fit.status != kSimplexConverged)
        return fail(MixtureFitFailure::NotConverged, {kMixtureFitFailedMessage});

    result.fitted = true;
    result.failure = MixtureFitFailure::None;
    result.components = UnpackMixtureParams(fit.best, SumDouble(frequencies));
    result.negLogLikelihood = fit.bestValue;
    result.restarts = fit.restarts;
    // The local search evaluates the likelihood without going through the objective callback, so
    // its count is added separately.
    result.evaluations = fit.objectiveCalls + fit.localEvaluations;
    return result;
}
