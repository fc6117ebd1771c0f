/*
 * Orders the lines of a matrix or the values of an array through a list of indices, leaving the
 * data in place. One quicksort serves both: each caller fills the list and passes in three tests
 * that look up the data behind two indices. Matrix lines are compared key by key, and the sorted
 * matrix is then picked from the finished list.
 */
#include "numerics/IndexSorts.h"

#include <array>
#include <cmath>
#include <stdexcept>
#include <utility>

int CompareMatrixRows(const DoubleMatrix& matrix, int a, int b, const LongArray& keys, int mode)
{
    if (mode != 1 && mode != 2)
        return 0;
    // A later key counts only while the earlier ones tie: rows (1, 5) and (1, 3) on keys 1 and 2
    // give 1, from the second key.
    for (std::int32_t key : keys) {
        double va;
        double vb;
        if (mode == 1) {
            // Keys and lines count from 1 whatever the matrix bounds: with colLo 0, key 1 reads
            // column 0.
            const int col = matrix.colLo() + key - 1;
            va = matrix.at(matrix.rowLo() + a - 1, col);
            vb = matrix.at(matrix.rowLo() + b - 1, col);
        } else {
            const int row = matrix.rowLo() + key - 1;
            va = matrix.at(row, matrix.colLo() + a - 1);
            vb = matrix.at(row, matrix.colLo() + b - 1);
        }
        if (va < vb)
            return -1;
        if (va > vb)
            return 1;
    }
    return 0;
}

namespace {

// Iterative index quicksort with median-of-three partitioning; ranges of at
// most seven elements are finished by straight insertion, and the larger part
// of each partition waits on a fixed stack while the smaller is sorted first.
//   less(p, q) / greater(p, q): the element named by p sorts before / after q;
//   stop(a, p): straight insertion stops shifting when a may follow p.
template <class Less, class Greater, class Stop>
void IndexQuicksort(LongArray& idx, Less less, Greater greater, Stop stop)
{
    if (idx.size() < 2)
        return;
    constexpr int kInsertionLimit = 7;
    constexpr int kStackSlots = 100;
    std::array<int, kStackSlots + 1> stack{};
    int counter = 0;
    int lo = idx.lo();
    int hi = idx.hi();
    for (;;) {
        if (hi - lo < kInsertionLimit) {
            for (int j = lo + 1; j <= hi; ++j) {
                const std::int32_t a = idx(j);
                int i = j - 1;
                for (; i >= lo; --i) {
                    if (stop(a, idx(i)))
                        break;
                    idx(i + 1) = idx(i);
                }
                idx(i + 1) = a;
            }
            if (counter == 0)
                return;
            hi = stack[static_cast<std::size_t>(counter)];
            lo = stack[static_cast<std::size_t>(counter - 1)];
            counter -= 2;
            continue;
        }
        // In the default rounding mode a half goes to the even neighbour: 1 to 8 gives 4, 1 to 10
        // gives 6.
        const int k = static_cast<int>(std::nearbyint((static_cast<double>(lo) + hi) / 2.0));
        std::swap(idx(k), idx(lo + 1));
        // The three exchanges put lo, lo + 1 and hi in order, with the median at lo + 1 as pivot.
        // The scans below test no bounds and rely on this: the element at hi stops the upward one,
        // the pivot itself the downward one.
        if (greater(idx(lo), idx(hi)))
            std::swap(idx(lo), idx(hi));
        if (greater(idx(lo + 1), idx(hi)))
            std::swap(idx(lo + 1), idx(hi));
        if (greater(idx(lo), idx(lo + 1)))
            std::swap(idx(lo), idx(lo + 1));
        int i = lo + 1;
        int j = hi;
        const std::int32_t a = idx(lo + 1);
        for (;;) {
            do
                ++i;
            while (less(idx(i), a));
            do
                --j;
            while (greater(idx(j), a));
            if (j < i)
                break;
            std::swap(idx(i), idx(j));
        }
        // The element at j is not greater than the pivot, so it can join the left part while the
        // pivot takes its final place.
        idx(lo + 1) = idx(j);
        idx(j) = a;
        counter += 2;
        if (counter > kStackSlots)
            throw std::length_error("index sort: pending-range stack exhausted");
        // Going on with the smaller part at least halves the range at each push, so an int range
        // needs far fewer than the 50 pairs the stack holds.
        if (hi - i + 1 >= j - lo) {
            stack[static_cast<std::size_t>(counter - 1)] = i;
            stack[static_cast<std::size_t>(counter)] = hi;
            hi = j - 1;
        } else {
            stack[static_cast<std::size_t>(counter - 1)] = lo;
            stack[static_cast<std::size_t>(counter)] = j - 1;
            lo = i;
        }
    }
}

} // namespace

LongArray IndexSortMatrixRows(const DoubleMatrix& matrix, const LongArray& keys, int mode)
{
    const int n = mode == 2 ? matrix.cols() : matrix.rows();
    LongArray idx(1, n);
    for (int i = 1; i <= n; ++i)
        idx(i) = i;
    // Where all lines compare equal, as with no keys, three lines come out as 3, 2, 1.
    auto compare = [&](std::int32_t p, std::int32_t q) { return CompareMatrixRows(matrix, p, q, keys, mode); };
    IndexQuicksort(
        idx, [&](std::int32_t p, std::int32_t q) { return compare(p, q) == -1; },
        [&](std::int32_t p, std::int32_t q) { return compare(p, q) == 1; },
        // A line moves in front of the lines that compare equal to it.
        [&](std::int32_t a, std::int32_t p) { return compare(a, p) == 1; });
    return idx;
}

DoubleMatrix SortMatrixRows(const DoubleMatrix& matrix, const LongArray& keys, int mode)
{
    return PickMatrixLines(matrix, IndexSortMatrixRows(matrix, keys, mode), mode);
}

LongArray IndexSortDouble(const DoubleArray& values, std::int32_t outputFlag)
{
    LongArray idx(values.lo(), values.hi());
    for (int i = values.lo(); i <= values.hi(); ++i)
        idx(i) = i;
    IndexQuicksort(
        idx, [&](std::int32_t p, std::int32_t q) { return values(p) < values(q); },
        [&](std::int32_t p, std::int32_t q) { return values(p) > values(q); },
        // Equal values keep their order.
        [&](std::int32_t a, std::int32_t p) { return values(p) <= values(a); });
    // With bounds 5 to 9, index 7 becomes position 3.
    if (outputFlag == 1)
        for (std::int32_t& i : idx)
            i = i - values.lo() + 1;
    return idx;
}
