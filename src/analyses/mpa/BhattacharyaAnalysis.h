#pragma once
// One sample's analysis by Bhattacharya's (1967) method, without widgets:
// the differences of the logarithms of successive class frequencies of what
// remains of the sample, the two points the user picks on a straight falling
// stretch of them, the group (normal component) the line through the points
// gives, and the groups accepted so far. Accepting a group removes its
// expected frequencies from the remainder and empties the classes up to one
// beyond the picked stretch, so that the next stretch lies to their right.
#include "datafiles/LengthClasses.h"
#include "datafiles/MSDWriter.h"

#include <QString>

#include <optional>
#include <vector>

// A group found from a picked stretch, before it is accepted.
struct BhattacharyaEstimate {
    float a = 0, b = 0, r2 = 0; // line ln-difference = a + b x boundary length
    float mean = 0, sd = 0, number = 0;
    // SeparationIndex against the previous accepted group, in double, of the
    // mean and s.d. as the group is kept (to the decimals of the file's
    // lengths, in double: 10.10, not the 10.1000004 of single precision), so
    // that the index shown before Accept is the one the group keeps and the
    // one NORMSEP computes of the same groups; unset for the first group, the
    // sentinel -9999 when the two s.d.s sum to 0 or less.
    std::optional<double> separation;
    // True when the index as shown (rounded once to two decimals,
    // SeparationIndexText) is a number below 2 in size: strongly overlapping
    // groups. An index of exactly 2, which double arithmetic may leave a
    // hair below 2, gives no warning.
    bool overlaps() const;
};

// An accepted group: its mean and s.d. with the decimals of the file's
// lengths (two, or more for classes finer than a quarter: the decimals they
// are shown with), as shown and saved; separation as above.
struct BhattacharyaGroup {
    double mean = 0, sd = 0;
    float number = 0;
    std::optional<double> separation;
};

enum class PickOutcome {
    NoPoint,          // nothing under the pointer, or the selection is complete
    FirstPoint,       // the first point is selected
    NotRightOfFirst,  // the second point must lie right of the first
    NonNegativeSlope, // the line does not fall; the selection is dropped
    NoNumber,         // the number of fish cannot be estimated; the selection is dropped
    NoSpread,         // the s.d. kept with the lengths' decimals is 0; the selection is dropped
    Estimated,        // a group is pending
};

class BhattacharyaAnalysis {
public:
    // Starts on a sample (trimmed; see SampleLF): the remainder is the whole
    // sample, no group, no selection. A group's mean and s.d. are kept with
    // lengthDecimals (LFQFileCopy::lengthDecimals: two for classes of a
    // quarter or more).
    void LoadSample(const SampleLF& sample, int lengthDecimals);
    int lengthDecimals() const { return lengthDecimals_; }

    const SampleLF& sample() const { return sample_; }
    const Array1<float>& remaining() const { return remaining_; }
    // The points: x the limits between consecutive classes, y their ln
    // differences (indexed from 0; point k from 1 is element k - 1).
    const Array1<float>& boundaries() const { return boundaries_; }
    const Array1<float>& logDifferences() const { return logDifferences_; }
    // False for a sample with fewer than two classes: there is nothing to pick.
    bool HasPoints() const { return boundaries_.size() > 0; }

    // A click on point k (from 1; 0 for none).
    PickOutcome Pick(int point);
    int first() const { return first_; }
    int last() const { return last_; }
    const std::optional<BhattacharyaEstimate>& pending() const { return pending_; }

    // Accepts the pending group with its mean and s.d. rounded to the
    // lengths' decimals (as shown) and its full number; false when none is
    // pending.
    bool Accept();
    const std::vector<BhattacharyaGroup>& groups() const { return groups_; }
    // Groups read from the means-and-s.d. file; the remainder is kept.
    void SetStoredGroups(const std::vector<MSDGroup>& groups);
    // Drops the selection; with clearGroups the groups too. The remainder
    // stays as it is.
    void Redo(bool clearGroups);
    // True when nothing of the sample is left to explain.
    bool NothingRemains() const;
    std::vector<MSDGroup> groupsForFile() const;

private:
    void recomputePoints();
    SampleLF sample_;
    Array1<float> remaining_;
    Array1<float> boundaries_;
    Array1<float> logDifferences_;
    int first_ = 0, last_ = 0;
    int lengthDecimals_ = 2;
    std::optional<BhattacharyaEstimate> pending_;
    std::vector<BhattacharyaGroup> groups_;
};

// A separation index as both component-separation windows show it: rounded
// once, to two decimals ("0.00"); "n.a" for the sentinel.
QString SeparationIndexText(double index);
