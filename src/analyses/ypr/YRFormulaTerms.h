#pragma once
// Terms shared by the per-call selection sums (YRFormulas.cpp) and the sums
// over many cells at once (SelectionSums.cpp): both must round alike, so
// there is one definition of each.

// E at or above 1 becomes these in the knife-edge and B'/R formulas and in
// the selection Y'/R; L50/Loo at or below 0 becomes kL50LooClamp.
inline constexpr float kKnifeEClamp = 0.99999f;
inline constexpr float kSelectionYREClamp = 0.99f;
inline constexpr float kL50LooClamp = 0.01f;

// The bracket A(x) = 1 − 3U/(1 + x) + 3U²/(1 + 2x) − U³/(1 + 3x) with each
// of its terms rounded to single precision (the class values of the
// selection sums).
inline double RoundedBracket(double u, float x)
{
    const float t1 = static_cast<float>(3.0 * u / (static_cast<double>(x) + 1.0));
    const float t2 = static_cast<float>(3.0 * u * u / (2.0 * x + 1.0));
    const float t3 = static_cast<float>(u * u * u / (3.0 * x + 1.0));
    return 1.0 - t1 + t2 - t3;
}

// m = (1 − E)/(M/K), single precision.
inline float ExploitedTerm(float mk, float e)
{
    return static_cast<float>((1.0 - e) / mk);
}
