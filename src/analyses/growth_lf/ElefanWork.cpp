/*
 * Estimates the cost of scoring growth curves and turns it into a thread count. The constructor
 * does the part that depends on Loo once per sample, so one estimate can be asked about many
 * values of K cheaply; the worker count then weighs such a total against the cost of a thread.
 */
#include "analyses/growth_lf/ElefanWork.h"

#include <algorithm>
#include <cmath>

ElefanWorkEstimate::ElefanWorkEstimate(const ElefanData& data, float looValue)
{
    const double loo = looValue;
    const double half = data.classInterval / 2.0;
    const double ci = data.classInterval > 0.0f ? data.classInterval : 1.0;
    const bool capAt95 = !(static_cast<double>(data.largestML) + half <= loo);
    for (int s = 1; s <= data.numSamples; ++s) {
        fixed_ += 3.0; // the end of the backward trace, the first and the last length
        const double lo = std::max(static_cast<double>(data.firstML(s)) - half, 0.0);
        double hi = static_cast<double>(data.lastML(s)) + half;
        if (capAt95)
            hi = std::min(hi, 0.95 * loo);
        // Keeps the logarithm's argument below above zero even when the range reaches Loo.
        hi = std::min(hi, 0.999 * loo);
        if (!(hi > lo) || !(loo > 0.0))
            continue;
        exponents_.push_back(std::log(1.0 - lo / loo) - std::log(1.0 - hi / loo));
        classes_.push_back((hi - lo) / ci + 1.0);
    }
}

double ElefanWorkEstimate::evaluations(float k) const
{
    if (!(k > 0.0f))
        return fixed_;
    const double inverseK = 1.0 / static_cast<double>(k);
    double total = fixed_;
    for (std::size_t i = 0; i < exponents_.size(); ++i) {
        const double years = exponents_[i] * inverseK;
        // With an exponent of 0.588 and 9 classes, K 0.5 adds about 1.2, while K 0.01 is held to 9
        // + 2.9.
        total += std::min(years, classes_[i]) + 0.05 * years;
    }
    return total;
}

int ElefanWorkerCountForWork(const ElefanRunControl& control, int pieces, double evaluations)
{
    const int most = ElefanWorkerCount(control, pieces);
    if (ElefanTestSeams().spreadSmallRuns)
        return most;
    const double paid = std::floor(evaluations / kEvaluationsPerWorker);
    // Also catches NaN.
    if (!(paid >= 1.0))
        return 1;
    return paid < static_cast<double>(most) ? static_cast<int>(paid) : most;
}
