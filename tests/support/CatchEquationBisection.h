#pragma once
// The catch equation solved without Newton's method, for tests of the cohort
// analyses: the fishing mortality f over one interval (F·dt) that takes the
// catch C from a cohort leaving the interval with Nnext survivors under the
// natural mortality m (M·dt) over it, C = (f / (m + f))·Nnext·(e^(m + f) - 1),
// by bisection in long double (the catch grows with f). Header only.
#include <cmath>

inline long double CatchEquationByBisection(long double Nnext, long double C, long double m)
{
    const auto caught = [&](long double f) { return f / (m + f) * Nnext * std::expm1(m + f); };
    long double lo = 0, hi = 1;
    while (caught(hi) < C)
        hi *= 2;
    for (int k = 0; k < 200; ++k) {
        const long double mid = (lo + hi) / 2;
        (caught(mid) < C ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
}
