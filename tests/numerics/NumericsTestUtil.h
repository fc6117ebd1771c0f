#pragma once
// Small helpers for the numerical tests: compare a bounded array with its
// expected lower bound and values.
#include "numerics/BoundedArray.h"

#include <gtest/gtest.h>

#include <vector>

template <class T>
std::vector<T> ValuesOf(const Array1<T>& a)
{
    return std::vector<T>(a.begin(), a.end());
}

template <class T>
::testing::AssertionResult HasBoundsAndValues(const Array1<T>& a, int lo, const std::vector<T>& expected)
{
    if (a.lo() != lo)
        return ::testing::AssertionFailure() << "lower bound " << a.lo() << ", expected " << lo;
    if (ValuesOf(a) != expected)
        return ::testing::AssertionFailure() << "values differ (size " << a.size() << ", expected "
                                             << expected.size() << ")";
    return ::testing::AssertionSuccess();
}
