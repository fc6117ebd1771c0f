#pragma once
// Arithmetic of Bhattacharya's (1967) method for splitting a length-frequency
// sample into normal components: the differences of the logarithms of
// successive class frequencies and the limits they belong to, the component
// given by a straight line fitted through a run of those differences, the
// remainder after removing a component, and the separation index of two
// components (mean distance over mean standard deviation). Also the rescaling
// of the rows of a frequency matrix used by the catch curve.
//
// Frequencies are 32-bit floats, one per length class, consecutive classes of
// width w from the lower limit L0: the class at position p (from 1) runs from
// L0 + (p - 1) w to L0 + p w. In the 32-bit procedures each expression is
// evaluated in double precision and stored as a float.
//
// Nothing here fails on degenerate input; results that cannot be computed come
// back as kNoEstimate (-9999) and the caller reports them.
#include "numerics/BoundedArray.h"

inline constexpr float kNoEstimate = -9999.0f;

// The n - 1 limits between consecutive classes, L0 + k w for k = 1 .. n - 1,
// indexed from 0 (empty for fewer than two classes).
Array1<float> ComputeInnerClassLimits(float lowerLimit, float classWidth, int classes);

// D_i = ln F_i+1 - ln F_i where both frequencies are > 0, else 0; indexed from
// the frequencies' lower bound to one below their upper bound. D_i belongs to
// the limit between classes i and i + 1 (element i of ComputeInnerClassLimits
// when both are indexed from 0).
Array1<float> ComputeLogDifferences(const Array1<float>& frequencies);

// The component of the line D = a + b L fitted through the selected classes
// first .. last (positions from 1; 0 as first means the first class, 0 as last
// the last class; a last beyond the array is cut to its end): mean -a/b,
// standard deviation sqrt(-w/b), and the number N = (selected frequencies) /
// (share of the component in the selected classes). Indexed from 0: mean,
// s.d., N. A slope that is not negative gives kNoEstimate in all three; an
// empty range, or selected classes holding no share of the component, give
// kNoEstimate as N.
Array1<float> EstimateComponentFromLine(float a, float b, float lowerLimit, float classWidth,
                                        const Array1<float>& frequencies, int first, int last);

// The frequencies with the expected numbers N x (Phi(u) - Phi(l)) of the
// component removed, never below 0, over the classes first .. last (positions
// as above); every other class is 0. Same bounds as the frequencies.
Array1<float> SubtractNormalComponent(const Array1<float>& frequencies, float lowerLimit, float classWidth, float mean,
                                      float sd, float number, int first, int last);

// The separation index of a component against the one before it, the one
// definition every window uses: the distance of the means over the mean of
// the two standard deviations, (m - m_before) / ((s_before + s) / 2), in
// double precision and signed (negative when the mean lies below the one
// before); kNoEstimate when (s_before + s) / 2 <= 0. Each mean is followed by
// its own s.d.
double SeparationIndex(double meanBefore, double sdBefore, double mean, double sd);

// Element i (after the first) is SeparationIndex of components i - 1 and i;
// the first element is 0; kNoEstimate where an s.d. is missing. Same bounds
// as the means.
Array1<double> ComputeSeparationIndices(const Array1<double>& means, const Array1<double>& sds);

// Row by row (the sum runs over the second index): mode 1 a copy, mode 2
// element x 100 / row sum, mode 3 element x 100 / sqrt(row sum), any other
// mode zeros. In modes 2 and 3 a row whose sum is not positive becomes zeros.
Array2<double> TransformFrequencyMatrix(const Array2<double>& matrix, int mode);
