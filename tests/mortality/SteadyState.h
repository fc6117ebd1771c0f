#pragma once
// A steady-state catch built as N(c) = P(c) exp(a - Z t(c)) dt(c), with t(c)
// the age at the midlength and dt(c) the time spent in class c, and a known
// selection ogive P that reaches 1 at class fullClass.
#include "analyses/mortality/CatchCurve.h"

struct SteadyStateStock {
    double Loo = 100, K = 0.3, Z = 1.0, a = 12.0;
    double smallestML = 5, classInterval = 2;
    int classes = 40, fullClass = 8;
    double ogive(int c) const;
};

// The catch split evenly over the samples, dated monthly from 15 January.
CatchCurveData MakeSteadyStateData(const SteadyStateStock& stock, int samples = 1);
CatchCurveInput DefaultInput(const SteadyStateStock& stock, int samples = 1);
