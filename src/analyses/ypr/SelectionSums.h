#pragma once
// Y'/R or B'/R of the selection ogive at every pair of an E and an L50/Loo
// from two lists, for one set of classes, M/K and Loo. Each value is what
// RelativeYRSelection or RelativeBRSelection returns for its pair, bit for
// bit; the work that depends only on the class (its powers and bases), only
// on E (the class values) or only on L50/Loo (the ogive) is done once rather
// than for every pair, and the rows of E are shared out among threads.
#include "analyses/ypr/YRFormulas.h"

#include <atomic>
#include <functional>
#include <vector>

enum class SelectionQuantity { Yield, Biomass };

struct SelectionCells {
    std::vector<double> values; // row-major: values[row * ratios + column]
    SelectionUsed lastUsed;     // the retention lengths of the last pair (last E, last L50/Loo)
};

// For a run on a worker (all optional): a flag that stops it (the values
// are then incomplete and to be thrown away), a count of the points done,
// and a call after each point (from whichever thread computed it).
struct SelectionRunControl {
    const std::atomic<bool>* cancel = nullptr;
    std::atomic<int>* pointsDone = nullptr;
    std::function<void()> afterPoint;
};

// E and L50/Loo are taken by value: the clamps the formulas write back stay here.
SelectionCells SelectionSumsOver(SelectionQuantity quantity, float mk, float loo, const SelectionData& data,
                                 const std::vector<float>& es, const std::vector<float>& ratios,
                                 const SelectionRunControl& control = {});

// 1.1 × the largest Y'/R of the selection formula over L50/Loo = i/30 (i < 30,
// 0 taken as 0.01) and E = j/20 (j < 20), not rounded: the scan of
// MaxYRKnife (YRFormulas.h) under the selection ogive.
constexpr int kMaxYRSelectionPoints = 30 * 20;
double MaxYRSelection(float mk, float loo, const SelectionData& data, SelectionUsed* used = nullptr);
// The same on a worker, which `control` stops and follows point by point; a
// value of a stopped scan is to be thrown away.
double MaxYRSelection(float mk, float loo, const SelectionData& data, const SelectionRunControl& control,
                      SelectionUsed* used = nullptr);
