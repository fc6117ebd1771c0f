/*
 * Splits a sample into normal components, one picked stretch at a time. LoadSample sets the
 * remainder to the sample's frequencies and recomputePoints derives the points from it; two calls
 * of Pick fit a line and leave an estimate pending; Accept turns that into a group, reduces the
 * remainder and recomputes the points for the next round. Points and classes are counted from 1,
 * while the arrays behind them start at 0.
 */
#include "analyses/mpa/BhattacharyaAnalysis.h"

#include "analyses/mpa/ComponentGrid.h"
#include "common/NumericInput.h"
#include "numerics/Bhattacharya.h"
#include "numerics/Regression.h"
#include "numerics/ScalarHelpers.h"

#include <cmath>

// An index of 1.996 is shown as 2.00 and gives no warning; 1.994 is shown as 1.99 and does.
bool BhattacharyaEstimate::overlaps() const
{
    if (!separation || *separation == kNoEstimate)
        return false;
    // The index as shown, read back: the warning never says "SI=2.00 ... is
    // less than 2".
    return std::fabs(ConvertTextToDouble(SeparationIndexText(*separation))) < 2.0;
}

QString SeparationIndexText(double index)
{
    return index == kNoEstimate ? QStringLiteral("n.a") : FormatNumber(index, QStringLiteral("0.00"));
}

void BhattacharyaAnalysis::LoadSample(const SampleLF& sample, int lengthDecimals)
{
    sample_ = sample;
    lengthDecimals_ = lengthDecimals;
    remaining_.resize(0, sample.NumClasses - 1);
    for (int i = 0; i < sample.NumClasses; ++i)
        remaining_(i) = static_cast<float>(sample.Frequencies(sample.Frequencies.lo() + i));
    groups_.clear();
    first_ = last_ = 0;
    pending_.reset();
    recomputePoints();
}

void BhattacharyaAnalysis::recomputePoints()
{
    boundaries_ = ComputeClassLimits(sample_, true);
    // A single class has no neighbour to form a difference with. Emptying both arrays makes
    // HasPoints() false and Pick() refuse any number.
    if (remaining_.size() < 2) {
        boundaries_.resize(0, -1);
        logDifferences_.resize(0, -1);
        return;
    }
    logDifferences_ = ComputeLogDifferences(remaining_);
}

PickOutcome BhattacharyaAnalysis::Pick(int point)
{
    if (point < 1 || point > boundaries_.size() || (first_ > 0 && last_ > 0))
        return PickOutcome::NoPoint;
    if (first_ == 0) {
        first_ = point;
        return PickOutcome::FirstPoint;
    }
    // The first point stays selected, so another click can still complete the stretch.
    if (point <= first_)
        return PickOutcome::NotRightOfFirst;
    last_ = point;
    const Array1<float> fit = FitSimpleRegression(boundaries_, logDifferences_, first_, last_);
    BhattacharyaEstimate e;
    e.a = fit(1);
    e.b = fit(2);
    e.r2 = fit(6);
    // Written as a negation so that a slope that is not a number is refused too.
    if (!(e.b < 0)) {
        first_ = last_ = 0;
        return PickOutcome::NonNegativeSlope;
    }
    const Array1<float> c = EstimateComponentFromLine(e.a, e.b, sample_.LowerLimit, sample_.ClassInterval, remaining_,
                                                      first_, last_);
    e.mean = c(0);
    e.sd = c(1);
    e.number = c(2);
    if (e.number == kNoEstimate || !std::isfinite(e.number) || e.mean == kNoEstimate) {
        first_ = last_ = 0;
        return PickOutcome::NoNumber;
    }
    // A group kept without spread would be subtracted as a spike and saved
    // as one.
    if (!(RoundToDecimals(e.sd, lengthDecimals_) > 0)) {
        first_ = last_ = 0;
        return PickOutcome::NoSpread;
    }
    if (!groups_.empty()) {
        const BhattacharyaGroup& prev = groups_.back();
        // The rounding matches the one in Accept(); the pending estimate itself keeps the
        // unrounded mean and s.d.
        e.separation = SeparationIndex(prev.mean, prev.sd, RoundToDecimals(e.mean, lengthDecimals_),
                                       RoundToDecimals(e.sd, lengthDecimals_));
    }
    pending_ = e;
    return PickOutcome::Estimated;
}

bool BhattacharyaAnalysis::Accept()
{
    if (!pending_)
        return false;
    const BhattacharyaEstimate e = *pending_;
    BhattacharyaGroup g{RoundToDecimals(e.mean, lengthDecimals_), RoundToDecimals(e.sd, lengthDecimals_), e.number,
                        e.separation};
    groups_.push_back(g);
    // The remainder right of the stretch loses the group's expected numbers;
    // the stretch and one class beyond it are explained by it.
    if (last_ + 2 <= remaining_.size())
        remaining_ = SubtractNormalComponent(remaining_, sample_.LowerLimit, sample_.ClassInterval,
                                             static_cast<float>(g.mean), static_cast<float>(g.sd), g.number, last_ + 2,
                                             remaining_.size());
    // Point 5 lies between classes 5 and 6. With last_ = 5 of 12 classes, classes 7 to 12 have
    // lost the group's numbers above, and classes 1 to 6 are emptied here.
    for (int p = 1; p <= last_ + 1 && p <= remaining_.size(); ++p)
        remaining_(remaining_.lo() + p - 1) = 0;
    pending_.reset();
    first_ = last_ = 0;
    // Must follow the changes to remaining_, from which the differences are taken.
    recomputePoints();
    return true;
}

void BhattacharyaAnalysis::SetStoredGroups(const std::vector<MSDGroup>& groups)
{
    groups_.clear();
    // The separation is worked out afresh from each stored group and the one before it.
    for (const MSDGroup& s : groups) {
        BhattacharyaGroup g{s.mean, s.sd, static_cast<float>(s.population), {}};
        if (!groups_.empty())
            g.separation = SeparationIndex(groups_.back().mean, groups_.back().sd, g.mean, g.sd);
        groups_.push_back(g);
    }
}

// Frequencies taken away by Accept() come back only through LoadSample().
void BhattacharyaAnalysis::Redo(bool clearGroups)
{
    if (clearGroups)
        groups_.clear();
    pending_.reset();
    first_ = last_ = 0;
}

bool BhattacharyaAnalysis::NothingRemains() const
{
    // A sample without classes also counts as fully explained.
    for (float f : remaining_)
        if (f > 0)
            return false;
    return true;
}

std::vector<MSDGroup> BhattacharyaAnalysis::groupsForFile() const
{
    std::vector<MSDGroup> out;
    for (const BhattacharyaGroup& g : groups_)
        out.push_back({g.mean, g.sd, g.number});
    return out;
}
