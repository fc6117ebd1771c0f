#pragma once
// The reference points of one pair of Y'/R and B'/R curves against E:
// E-max (largest Y'/R), E-10 (where the slope of Y'/R has fallen to a tenth
// of its slope at the origin) and E-50 (where B'/R has fallen to half its
// unexploited value), after Beverton and Holt (1966) and Pauly and Soriano
// (1986). They start from the table of the curves (YRTable) that the drawing
// window fills and owns, and refine E-max and E-10 with the Y'/R function.
#include "analyses/ypr/YRFormulas.h"

#include <array>
#include <functional>

// Rows 1 to 19 hold Y'/R (column 1) and B'/R (column 2) at E = 0.05 · row,
// row 20 at E = 0.99; row 0 holds 0 (column 1 is set to 0 by the E-10 search).
struct YRTable {
    std::array<std::array<float, 3>, 21> cell{};
    float& operator()(int row, int column) { return cell[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]; }
    float operator()(int row, int column) const
    {
        return cell[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    }
};

// Y'/R or B'/R at an E (a copy: a clamp inside does not reach the caller).
using CurveFunction = std::function<double(float e)>;

// Fills rows 1 to 20: E from 0.05 in steps of 0.05, an E of 1 or more as 0.99.
void FillYRTable(YRTable& table, const CurveFunction& yieldAt, const CurveFunction& biomassAt);

// Linear interpolation where B'/R first reaches 0.5 in rows 1 to 19; 1 when it
// never does, 0 when the fall starts at row 1.
float ComputeE50(const YRTable& table);

// E-max refined in steps of 0.001 around the first falling row; 1 when Y'/R
// never falls.
float ComputeEmax(const YRTable& table, const CurveFunction& yieldAt);
float ComputeEmaxKnife(const YRTable& table, float mk, float c);
float ComputeEmaxSelection(const YRTable& table, float mk, float loo, float l50Loo, const SelectionData& data);

// E-10: 1 when E-max is 1; else the E between 0 and E-max at which the slope
// of Y'/R has fallen to a tenth of its slope at E = 0 (to 0.000001); E-max
// when the slope is still above that at E-max. Writes row 0, column 1 of the
// table (0).
float ComputeE10(YRTable& table, float emax, const CurveFunction& yieldAt);
float ComputeE10Knife(YRTable& table, float emax, float mk, float c);
float ComputeE10Selection(YRTable& table, float emax, float mk, float loo, float l50Loo, const SelectionData& data);
