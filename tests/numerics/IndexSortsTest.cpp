/*
 * Checks index sorts of vectors and of matrix rows or columns against hand-worked orders. Each
 * sort returns positions rather than moved values, so the expectations fix the result's lower
 * bound and numbering as well as its order. A larger generated array is checked by properties
 * instead.
 */
#include "numerics/IndexSorts.h"

#include "NumericsTestUtil.h"

TEST(IndexSorts, IndexSortDoubleBoundsFlagsAndTies)
{
    EXPECT_TRUE(HasBoundsAndValues(IndexSortDouble(DoubleArray(1, {3, 1, 2}), 1), 1, {2, 3, 1}));
    EXPECT_TRUE(HasBoundsAndValues(IndexSortDouble(DoubleArray(0, {3, 1, 2}), 0), 0, {1, 2, 0}));
    // Flag 1 numbers positions from 1 even though the array starts at 0; flag 0 above returns the
    // array's own indices.
    EXPECT_TRUE(HasBoundsAndValues(IndexSortDouble(DoubleArray(0, {3, 1, 2}), 1), 0, {2, 3, 1}));
    EXPECT_TRUE(HasBoundsAndValues(IndexSortDouble(DoubleArray(1, {4, 4}), 0), 1, {1, 2}));
    EXPECT_TRUE(HasBoundsAndValues(IndexSortDouble(DoubleArray(1, {5, 3, 8, 1, 9, 2, 7, 4}), 1), 1,
                                   {4, 6, 2, 8, 1, 7, 3, 5}));
    EXPECT_TRUE(IndexSortDouble(DoubleArray(1, 0), 1).empty());
}

TEST(IndexSorts, LargeSortIsAnAscendingPermutation)
{
    // Deterministic pseudo-random values with many ties, large enough to
    // partition many times.
    DoubleArray values(-3, 5000);
    std::uint32_t seed = 12345u;
    for (double& v : values) {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<double>((seed >> 8) % 97u);
    }
    const LongArray idx = IndexSortDouble(values, 0);
    ASSERT_EQ(idx.lo(), -3);
    // Order alone would pass if one index were repeated, so each must also occur exactly once.
    std::vector<int> seen(static_cast<std::size_t>(values.size()), 0);
    for (int k = idx.lo(); k <= idx.hi(); ++k) {
        ++seen[static_cast<std::size_t>(idx(k) - values.lo())];
        if (k > idx.lo()) {
            ASSERT_LE(values(idx(k - 1)), values(idx(k)));
        }
    }
    for (int count : seen)
        ASSERT_EQ(count, 1);
}

TEST(IndexSorts, MatrixRowsAndColumnsOnKeys)
{
    DoubleMatrix m(1, 3, 1, 2);
    const double rows[3][2] = {{2, 9}, {1, 5}, {2, 3}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            m(r + 1, c + 1) = rows[r][c];
    const LongArray keys(1, {1, 2});
    // Rows 1 and 3 tie on 2 in the first column; the second puts 3 before 9.
    EXPECT_TRUE(HasBoundsAndValues(IndexSortMatrixRows(m, keys, 1), 1, {2, 3, 1}));
    const DoubleMatrix sorted = SortMatrixRows(m, keys, 1);
    EXPECT_EQ(sorted(1, 2), 5);
    EXPECT_EQ(sorted(2, 2), 3);
    EXPECT_EQ(sorted(3, 2), 9);

    // Equal keys: the later line comes first.
    EXPECT_TRUE(HasBoundsAndValues(IndexSortMatrixRows(m, LongArray(1, {1}), 1), 1, {2, 3, 1}));
    DoubleMatrix ties(1, 2, 1, 1, 4.0);
    // Reversed, unlike IndexSortDouble, which gives {1, 2} for two equal values.
    EXPECT_TRUE(HasBoundsAndValues(IndexSortMatrixRows(ties, LongArray(1, {1}), 1), 1, {2, 1}));

    // With no keys nothing can differ, so the rows compare equal.
    EXPECT_EQ(CompareMatrixRows(m, 1, 2, LongArray(1, 0), 1), 0);
    EXPECT_EQ(CompareMatrixRows(m, 1, 3, keys, 1), 1);
    EXPECT_EQ(CompareMatrixRows(m, 3, 1, keys, 1), -1);
    // A direction other than 1 (rows) or 2 (columns) also yields 0.
    EXPECT_EQ(CompareMatrixRows(m, 3, 1, keys, 7), 0);

    // Columns of the transposed matrix, with lower bounds 0.
    DoubleMatrix t(0, 1, 0, 7);
    const double v[8] = {5, 3, 8, 1, 9, 2, 7, 4};
    for (int c = 0; c < 8; ++c) {
        t(0, c) = v[c];
        t(1, c) = -v[c];
    }
    // Keys and results count from 1 despite the zero bounds: key 1 reads row 0.
    EXPECT_TRUE(HasBoundsAndValues(IndexSortMatrixRows(t, LongArray(1, {1}), 2), 1, {4, 6, 2, 8, 1, 7, 3, 5}));
    EXPECT_TRUE(HasBoundsAndValues(IndexSortMatrixRows(t, LongArray(1, {2}), 2), 1, {5, 3, 7, 1, 8, 2, 6, 4}));
}
