#pragma once
// Relative yield per recruit (Y'/R) and relative biomass per recruit (B'/R)
// of Beverton and Holt (1966), as functions of the exploitation ratio E =
// F/Z, the ratio M/K and the selection pattern: knife-edge selection at
// c = Lc/Loo, or a logistic selection ogive over length classes after Pauly
// and Soriano (1986). Plain functions: they read no widget and keep no state;
// every work array belongs to the call.
//
// E and L50/Loo are in/out: a value the formula replaces (see each function)
// is written back into the caller's variable.
#include <vector>

// ---- knife-edge selection

// Y'/R = E · U^(M/K) · [1 − 3U/(1+m) + 3U²/(1+2m) − U³/(1+3m)], U = 1 − c,
// m = (1 − E)/(M/K). E ≥ 1 is computed (and written back) as 0.99999.
float RelativeYRKnife(float mk, float c, float& e);
// The same value, arguments in another order and without the clamp of E
// (E = 1 gives E · U^(M/K) · c³). Used by the reference-point searches.
float RelativeYRKnifeE(float e, float mk, float c);
// B'/R = (1 − E) · A(m) / A(1/(M/K)), A the bracket above; 1 at E = 0.
// E ≥ 1 is computed (and written back) as 0.99999.
float RelativeBRKnife(float mk, float c, float& e);

// ---- selection ogive

// The loaded selection classes and the entered retention lengths.
struct SelectionData {
    float firstLength = 0.0f; // length of the first class (L1)
    float classWidth = 0.0f;  // constant step between classes (CI)
    int rowCount = 0;         // number of classes (n)
    float l50 = 0.0f;         // the entered length at 50 % retention
    float l75 = 0.0f;         // the entered length at 75 % retention
    // Retention probability of class i at index i − 1, given directly; when
    // empty, the logistic ogive of l50 and l75 (moved to the current L50) is used.
    std::vector<float> retention;
};

// The retention lengths a selection call used: L50 = L50/Loo · Loo and
// L75 = l75 · L50 / l50 (the ogive keeps its shape and moves to L50).
// l75Set is false when the call ended before computing L75.
struct SelectionUsed {
    float l50 = 0.0f;
    float l75 = 0.0f;
    bool l75Set = false;
};

// Logistic retention of a class of length L: 1 / (1 + exp(T1 − T2 · L)),
// T1 = ln 3 · L50 / (L75 − L50), T2 = T1 / L50; 0.5 at L50, 0.75 at L75.
std::vector<float> LogisticRetention(float l50, float l75, float firstLength, float classWidth, int rowCount);

// Y'/R = Σ_{i=1}^{n−1} P_i · (Y'/R_i · G_{i−1} − Y'/R_{i+1} · G_i), Y'/R_i the
// knife-edge value at c = L_i/Loo, G_0 = 1, G_i = G_{i−1} · r_i, r_i the
// fraction surviving fishing at F · P_i while growing through class i:
// r_i = ((1 − (L_i + CI)/Loo) / (1 − L_i/Loo))^((M/K) · E/(1 − E) · P_i),
// 0 from the class that reaches Loo − CI. E ≥ 1 becomes 0.99, L50/Loo ≤ 0
// becomes 0.01 (both written back); 0 when L50 ≤ 0 or the data cannot be used.
double RelativeYRSelection(float mk, float& l50Loo, float loo, float& e, const SelectionData& data,
                           SelectionUsed* used = nullptr);
// B'/R by the same sum over all n classes, in single precision, with values
// below 0.00001 returned as 0. E ≥ 1 becomes 0.99999, L50/Loo ≤ 0 becomes 0.01.
float RelativeBRSelection(float mk, float& l50Loo, float loo, float& e, const SelectionData& data,
                          SelectionUsed* used = nullptr);

// ---- axis maxima of the curves windows

// The top of a Y'/R axis of two decimals from the largest value of a scan
// and the target above it (1.1 × the largest): `rounded`, the caller's
// rounding of the target, where that still holds the curves; else the target
// rounded up. Small maxima can round below themselves (1.1 × 0.022 is 0.0242,
// whose two decimals 0.02 would cut the curves' tops off). The curves windows
// draw at any length ratio and E between the scan's points (1/20 or 1/30
// apart), where the smooth Y'/R surface can rise a little above the scan's
// largest value (0.08004 against 0.07992 at M/K 1.21): the rounding is kept
// where it holds 1 % more than that value.
inline constexpr double kYRScanPeakAllowance = 1.01;
float YRAxisTopHolding(double largest, double target, double rounded);
// 1.1 × the largest knife-edge Y'/R over c = i/30 (i < 30) and E = j/20
// (j < 20), rounded to two decimals (halves to even), or up where that
// rounding falls below the largest value.
float MaxYRKnife(float mk);
// The same scan with the selection formula: MaxYRSelection (SelectionSums.h).
