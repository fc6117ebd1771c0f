/*
 * Runs the array helpers on small literal arrays and matrices whose results can be worked out by
 * hand. Vector results mostly go through HasBoundsAndValues, which is given the expected lower
 * bound along with the values, so a helper that renumbers its result fails even if the values are
 * right. Matrices are read back element by element or one line at a time. The tests share nothing
 * but two small array builders, so their order does not matter.
 */
#include "numerics/ArrayHelpers.h"

#include "NumericsTestUtil.h"

#include <stdexcept>

namespace {

// The lower bound comes first: D(3, {1, 2}) has its elements at indices 3 and 4.
DoubleArray D(int lo, std::initializer_list<double> v) { return DoubleArray(lo, v); }
LongArray L(int lo, std::initializer_list<std::int32_t> v) { return LongArray(lo, v); }

} // namespace

TEST(ArrayHelpers, FindIndicesAndMaskByOperator)
{
    const VariantArray values = MakeVariantArray(1, {5, 2, 7, 2});
    struct Case {
        const char* op;
        bool invert;
        std::vector<std::int32_t> positions;
    };
    // The operator "=>" is not a synonym of ">=": it finds nothing, while ">=" finds all four.
    // With invert set, ">" against 2 drops positions 1 and 3 and leaves 2 and 4.
    const Case cases[] = {
        {"=", false, {2, 4}}, {"=", true, {1, 3}},      {"<=", false, {2, 4}}, {"=>", false, {}},
        {"<>", false, {1, 3}}, {">=", false, {1, 2, 3, 4}}, {"<", false, {}},   {">", true, {2, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        EXPECT_TRUE(HasBoundsAndValues(FindIndices(values, Variant(2), c.op, c.invert), 1, c.positions));
    }
    // Positions are 1-based whatever the lower bound; the result keeps the bound.
    EXPECT_TRUE(HasBoundsAndValues(FindIndices(D(0, {5, 2, 7, 2}), 2.0, "=", false), 0, {2, 4}));

    const VariantArray three = MakeVariantArray(1, {5, 2, 7});
    EXPECT_TRUE(HasBoundsAndValues(BuildCompareMask(three, Variant(4), ">", false), 1, {1, 0, 1}));
    EXPECT_TRUE(HasBoundsAndValues(BuildCompareMask(three, Variant(4), ">", true), 1, {0, 1, 0}));
    // An unknown operator gives zeros even when inverted; read as ">=", it would give 0, 1, 0
    // here.
    EXPECT_TRUE(HasBoundsAndValues(BuildCompareMask(three, Variant(4), "=>", true), 1, {0, 0, 0}));
    // Numbers held as text compare numerically.
    VariantArray texts(1, 2);
    texts(1) = Variant("10");
    texts(2) = Variant("9");
    // Compared as text, "10" would sort before "9.5" and position 1 would be lost.
    EXPECT_TRUE(HasBoundsAndValues(FindIndices(texts, Variant(9.5), ">", false), 1, {1}));
}

TEST(ArrayHelpers, ElementWiseArithmetic)
{
    // An element equal to the optional last argument is passed through unscaled; without that
    // argument -9999 is an ordinary number and doubles to -19998.
    EXPECT_TRUE(HasBoundsAndValues(ScaleDoubleArray(D(1, {1, -9999, 3}), 2, -9999.0), 1, {2, -9999, 6}));
    EXPECT_TRUE(HasBoundsAndValues(ScaleDoubleArray(D(1, {1, -9999, 3}), 2), 1, {2, -19998, 6}));
    // The expected product is formed in double and narrowed once, since multiplying in float could
    // round differently.
    EXPECT_TRUE(HasBoundsAndValues(ScaleSingleArray(SingleArray(0, {1.5f, -9999.0f}), 0.1, -9999.0f), 0,
                                   {static_cast<float>(1.5 * 0.1), -9999.0f}));
    // The reciprocal of zero is given as 0, not infinity.
    EXPECT_TRUE(HasBoundsAndValues(ComputeReciprocals(D(1, {2, 0, -4})), 1, {0.5, 0, -0.25}));
    EXPECT_TRUE(HasBoundsAndValues(AddScalarDouble(D(3, {1, 2}), 0.5), 3, {1.5, 2.5}));
    // Elements pair by position, not by index, so bounds 1 and 0 still give 1*4, 2*5, 3*6; the
    // result takes the first array's bound. Unequal lengths give an empty array.
    EXPECT_TRUE(HasBoundsAndValues(MultiplyArrays(D(1, {1, 2, 3}), D(0, {4, 5, 6})), 1, {4, 10, 18}));
    EXPECT_TRUE(MultiplyArrays(D(1, {1, 2, 3}), D(1, {4, 5})).empty());

    const VariantArray values = MakeVariantArray(1, {0.5, 3, -1});
    EXPECT_TRUE(HasBoundsAndValues(ApplyLowerBound(values, Variant(1)), 1, {1, 3, 1}));
    // A bound that is itself an array is applied element by element: -1 is raised to 0, while 0.5
    // stays above its own 0.
    EXPECT_TRUE(HasBoundsAndValues(ApplyLowerBound(values, Variant(MakeVariantArray(1, {0, 4, 0}))), 1, {0.5, 4, 0}));
    EXPECT_TRUE(HasBoundsAndValues(ApplyLowerBound(D(1, {0.5, 3, -1}), D(1, {0, 4, 0})), 1, {0.5, 4, 0}));
}

TEST(ArrayHelpers, SeriesInBothModes)
{
    // The arguments are start, step, count, lower bound and mode. Mode 1 adds the step, mode 2
    // multiplies by it, and another mode still returns the full count, filled with zeros.
    EXPECT_TRUE(HasBoundsAndValues(MakeSeriesDouble(1, 2, 4, 0, 1), 0, {1, 3, 5, 7}));
    EXPECT_TRUE(HasBoundsAndValues(MakeSeriesDouble(1, 2, 4, 0, 2), 0, {1, 2, 4, 8}));
    EXPECT_TRUE(HasBoundsAndValues(MakeSeriesDouble(1, 2, 3, 1, 3), 1, {0, 0, 0}));
    EXPECT_TRUE(HasBoundsAndValues(MakeSeriesLong(1, 3, 4, 1, 1), 1, {1, 4, 7, 10}));
    EXPECT_TRUE(HasBoundsAndValues(MakeSeriesLong(3, -2, 4, 1, 2), 1, {3, -6, 12, -24}));
    EXPECT_TRUE(HasBoundsAndValues(MakeSeriesSingle(0.1f, 0.1f, 3, 1, 1), 1,
                                   {0.1f, static_cast<float>(0.1 * 1 + static_cast<double>(0.1f)),
                                    static_cast<float>(static_cast<double>(0.1f) * 3)}));
    EXPECT_TRUE(MakeSeriesDouble(1, 1, 0, 1, 1).empty());
    LongArray filled(1, 3);
    FillLong(filled, 7);
    EXPECT_TRUE(HasBoundsAndValues(filled, 1, {7, 7, 7}));
}

TEST(ArrayHelpers, ConversionsOfTaggedArrays)
{
    VariantArray values(0, 3);
    values(0) = Variant(2.5);
    values(1) = Variant(3.5);
    values(2) = Variant("-1.5");
    values(3) = Variant();
    // Halves round to the even neighbour: 2.5 gives 2 but 3.5 gives 4. Numeric text is converted
    // first, and an empty value counts as 0.
    EXPECT_TRUE(HasBoundsAndValues(ConvertVariantToLongArray(values), 0, {2, 4, -2, 0}));
    EXPECT_TRUE(HasBoundsAndValues(ConvertVariantToDoubleArray(values), 0, {2.5, 3.5, -1.5, 0}));
    EXPECT_TRUE(HasBoundsAndValues(ConvertVariantToSingleArray(values), 0, {2.5f, 3.5f, -1.5f, 0.0f}));
    EXPECT_TRUE(HasBoundsAndValues(ConvertVariantToStringArray(values), 0,
                                   {std::string("2.5"), std::string("3.5"), std::string("-1.5"), std::string()}));
    VariantArray bad(1, 1);
    bad(1) = Variant("abc");
    EXPECT_THROW(ConvertVariantToDoubleArray(bad), std::invalid_argument);

    VariantArray jagged(1, 2);
    jagged(1) = Variant(MakeVariantArray(1, {1, 2, 3}));
    jagged(2) = Variant(MakeVariantArray(1, {4}));
    // Mode 1 makes each inner array a row, mode 2 a column. The result is indexed from 0 although
    // the inner arrays start at 1, and the longest one sets the width, so the row holding just 4
    // is padded with -1 twice.
    const DoubleMatrix rows = ConvertJaggedToMatrix(jagged, 1, -1);
    ASSERT_EQ(rows.rowLo(), 0);
    ASSERT_EQ(rows.rowHi(), 1);
    ASSERT_EQ(rows.colLo(), 0);
    ASSERT_EQ(rows.colHi(), 2);
    EXPECT_EQ(rows(0, 0), 1);
    EXPECT_EQ(rows(0, 2), 3);
    EXPECT_EQ(rows(1, 0), 4);
    EXPECT_EQ(rows(1, 1), -1);
    EXPECT_EQ(rows(1, 2), -1);
    const DoubleMatrix cols = ConvertJaggedToMatrix(jagged, 2, -1);
    ASSERT_EQ(cols.rows(), 3);
    ASSERT_EQ(cols.cols(), 2);
    EXPECT_EQ(cols(2, 0), 3);
    EXPECT_EQ(cols(2, 1), -1);
    EXPECT_TRUE(ConvertJaggedToMatrix(jagged, 3, -1).empty());
}

TEST(ArrayHelpers, PickAndScatterByPositions)
{
    const DoubleArray source = D(0, {10, 11, 12, 13, 14, 15, 16});
    // Positions count from 1 even though source starts at index 0, so position 4 picks source(3),
    // which is 13. Seven elements make position 8 out of range.
    const LongArray positions = MakeSeriesLong(1, 3, 3, 1, 1); // 1, 4, 7
    EXPECT_TRUE(HasBoundsAndValues(PickDoubles(source, positions), 0, {10, 13, 16}));
    EXPECT_DOUBLE_EQ(SumAtIndices(source, positions), 39);
    EXPECT_DOUBLE_EQ(SumAtIndices(source, LongArray(1, 0)), 0);
    EXPECT_TRUE(PickDoubles(source, LongArray(1, 0)).empty());
    EXPECT_THROW(PickDoubles(source, L(1, {8})), std::out_of_range);
    EXPECT_TRUE(HasBoundsAndValues(PickStrings(StringArray(1, {"a", "b", "c"}), L(1, {3, 1})), 1,
                                   {std::string("c"), std::string("a")}));

    DoubleArray target = D(1, {0, 0, 0, 0, 0});
    // Two values for three positions are reused from the start, so position 5 gets 7 again;
    // positions 2 and 4 are left as they were.
    ScatterByIndex(target, D(1, {7, 8}), L(1, {1, 3, 5}));
    EXPECT_TRUE(HasBoundsAndValues(target, 1, {7, 0, 8, 0, 7}));
}

TEST(ArrayHelpers, PickAndScatterMatrixLines)
{
    DoubleMatrix m(1, 3, 1, 3);
    // The digits of an element name its place: 23 is row 2, column 3.
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c)
            m(r, c) = 10 * r + c;
    // The last argument chooses the lines, 1 for rows and 2 for columns. They come out in the
    // order asked for, repositioned from 1, so column 3 lands in column 1.
    const DoubleMatrix cols = PickMatrixLines(m, L(1, {3, 1}), 2);
    ASSERT_EQ(cols.cols(), 2);
    ASSERT_EQ(cols.rows(), 3);
    EXPECT_EQ(cols(2, 1), 23);
    EXPECT_EQ(cols(2, 2), 21);
    const DoubleMatrix rows = PickMatrixLines(m, L(1, {2}), 1);
    ASSERT_EQ(rows.rows(), 1);
    EXPECT_EQ(rows(1, 3), 23);
    EXPECT_TRUE(PickMatrixLines(m, L(1, {1}), 0).empty());

    DoubleMatrix target(0, 2, 0, 3, 0.0);
    DoubleMatrix source(1, 1, 1, 2);
    source(1, 1) = 5;
    source(1, 2) = 6;
    // The one source row serves both listed rows, and its two columns repeat across the four of
    // target. Positions 1 and 3 are indices 0 and 2 here, and the row between is untouched.
    ScatterMatrix(target, source, L(1, {1, 3}), 1);
    for (int r : {0, 2}) {
        EXPECT_EQ(target(r, 0), 5);
        EXPECT_EQ(target(r, 1), 6);
        EXPECT_EQ(target(r, 2), 5);
        EXPECT_EQ(target(r, 3), 6);
    }
    EXPECT_EQ(target(1, 0), 0);
}

TEST(ArrayHelpers, FreeParametersRoundTrip)
{
    const DoubleArray values = D(1, {10, 20, 30, 40});
    EXPECT_TRUE(HasBoundsAndValues(ListFreeParameters(values, L(1, {1, 0, 1, 0})), 1, {10, 30}));
    EXPECT_TRUE(HasBoundsAndValues(ListFreeParameters(values, L(1, {1, 1, 1, 1})), 1, {10, 20, 30, 40}));
    EXPECT_TRUE(ListFreeParameters(values, L(1, {0, 0, 0, 0})).empty());
    DoubleArray expanded = values;
    ExpandFreeParameters(expanded, D(1, {11, 33}), L(1, {1, 0, 1, 0}));
    EXPECT_TRUE(HasBoundsAndValues(expanded, 1, {11, 20, 33, 40}));
    // One value for two free places is used twice. Places flagged 0 keep what the previous
    // expansion left, hence 33 and 40.
    ExpandFreeParameters(expanded, D(1, {5}), L(1, {1, 1, 0, 0}));
    EXPECT_TRUE(HasBoundsAndValues(expanded, 1, {5, 5, 33, 40}));
}

TEST(ArrayHelpers, MatrixLinesAndReductions)
{
    // Rows start at 0 and columns at 2, so a position and an index never coincide in this matrix.
    DoubleMatrix m(0, 1, 2, 4);
    double v = 1;
    for (int r = 0; r <= 1; ++r)
        for (int c = 2; c <= 4; ++c)
            m(r, c) = v++; // rows (1, 2, 3) and (4, 5, 6)
    EXPECT_TRUE(HasBoundsAndValues(ExtractVector(m, 2, 1), 2, {4, 5, 6}));
    // Position 3 with kind 2 is the third column, index 4. The optional last argument sets the
    // result's lower bound, which is otherwise taken from the matrix.
    EXPECT_TRUE(HasBoundsAndValues(ExtractVector(m, 3, 2, 1), 1, {3, 6}));
    EXPECT_TRUE(ExtractVector(m, 1, 5).empty());
    EXPECT_THROW(ExtractVector(m, 3, 1), std::out_of_range);

    EXPECT_TRUE(HasBoundsAndValues(SumMatrixLines(m, 1, 0, 0), 0, {6, 15}));
    // The range is in positions: 2 to 3 adds 2 + 3 and 5 + 6. A last position of 0 means up to the
    // end.
    EXPECT_TRUE(HasBoundsAndValues(SumMatrixLines(m, 1, 2, 3), 0, {5, 11}));
    EXPECT_TRUE(HasBoundsAndValues(SumMatrixLines(m, 2, 2, 0), 2, {4, 5, 6}));
    EXPECT_TRUE(HasBoundsAndValues(ComputeColumnSums(m), 2, {5, 7, 9}));

    DoubleMatrix w = m;
    // A vector shorter than the line overwrites just its beginning, leaving the 3. One longer than
    // the line throws, as three values do for a column of two rows.
    SetMatrixLine(D(1, {7, 8}), w, 1, 1);
    EXPECT_TRUE(HasBoundsAndValues(ExtractVector(w, 1, 1), 2, {7, 8, 3}));
    EXPECT_THROW(SetMatrixLine(D(1, {1, 2, 3}), w, 1, 2), std::out_of_range);
    // Unlike the position arguments above, these are actual indices: columns 2 and 4 are the first
    // and third.
    SwapMatrixLines(w, 2, 2, 4);
    EXPECT_TRUE(HasBoundsAndValues(ExtractVector(w, 1, 1), 2, {3, 8, 7}));
    SwapMatrixLines(w, 1, 0, 1);
    EXPECT_TRUE(HasBoundsAndValues(ExtractVector(w, 1, 1), 2, {6, 5, 4}));

    SingleMatrix s(1, 2, 1, 3);
    s(1, 1) = -5;
    s(1, 2) = 2;
    s(1, 3) = -1;
    s(2, 1) = -7;
    s(2, 2) = -3;
    s(2, 3) = -4;
    EXPECT_EQ(FindMaxInMatrixLine(s, 1, 1, false), 2);
    EXPECT_EQ(FindMaxInMatrixLine(s, 1, 1, true), 5);
    // The row is all negative, so a search starting from zero would wrongly give 0 instead of -3.
    EXPECT_EQ(FindMaxInMatrixLine(s, 2, 1, false), -3);
    EXPECT_EQ(FindMaxInMatrixLine(s, 1, 2, true), 7);
    EXPECT_EQ(FindMaxInMatrixLine(s, 1, 3, false), 0);
}

TEST(ArrayHelpers, RangesOfTheSummingProcedures)
{
    const DoubleArray values = D(1, {1, 2, 3, 4});
    struct Case {
        int first, last;
        double sum;
    };
    // Zeros mean the whole array, and a first position below 1 starts at 1. The range 3..1 gives
    // 3, element 3 alone, not the 6 of swapped ends; a start past the end gives 0.
    for (const Case& c : {Case{0, 0, 10}, Case{2, 3, 5}, Case{3, 1, 3}, Case{-1, 2, 3}, Case{6, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
        EXPECT_DOUBLE_EQ(SumDouble(values, c.first, c.last), c.sum);
    }
    const SingleArray singles(1, {1.0f, 2.0f, 3.0f, 4.0f});
    EXPECT_FLOAT_EQ(ComputeMeanSingle(singles), 2.5f);
    EXPECT_FLOAT_EQ(ComputeMeanSingle(singles, 2, 3), 2.5f);
    // With nothing to average the mean is -9999, not 0 or a division by zero.
    EXPECT_FLOAT_EQ(ComputeMeanSingle(singles, 6, 0), -9999.0f);
    EXPECT_FLOAT_EQ(ComputeMeanSingle(SingleArray(1, 0)), -9999.0f);
}

TEST(ArrayHelpers, TaggedCountsSumsAndExtremes)
{
    EXPECT_EQ(CountVariantItems(Variant(3.0)), 1);
    EXPECT_EQ(CountVariantItems(Variant(MakeVariantArray(0, {1, 2, 3}))), 3);
    EXPECT_EQ(GetVariantLength(MakeVariantArray(5, {1, 2})), 2);
    EXPECT_EQ(CountNotEqualLong(L(1, {1, 0, 2, 0}), 0), 2);
    EXPECT_EQ(CountNotEqualLong(LongArray(1, 0), 0), 0);
    EXPECT_EQ(CountNotEqualVariant(MakeVariantArray(1, {1, 0, 2, 0}), Variant(0)), 2);

    VariantArray mixed(1, 4);
    mixed(1) = Variant(1.5);
    mixed(2) = Variant();
    mixed(3) = Variant("2");
    mixed(4) = Variant(3);
    // The empty element adds nothing and the text "2" adds its number: 1.5 + 0 + 2 + 3. A Null in
    // the same place makes the whole sum Null.
    EXPECT_DOUBLE_EQ(SumVariant(mixed).toDouble(), 6.5);
    EXPECT_DOUBLE_EQ(SumVariant(mixed, 3, 4).toDouble(), 5);
    mixed(2) = Variant::Null();
    EXPECT_TRUE(SumVariant(mixed).isNull());

    const VariantArray values = MakeVariantArray(1, {3, -2, 7, -2, 7});
    EXPECT_DOUBLE_EQ(FindMinOfVariantArray(values), -2);
    EXPECT_DOUBLE_EQ(FindMaxOfVariantArray(values), 7);
    // The size is taken before rounding, and halves again go to even: -3.6 gives 4, 2.5 gives 2.
    EXPECT_EQ(FindMaxAbsLong(MakeVariantArray(1, {-3.6, 2})), 4);
    EXPECT_EQ(FindMaxAbsLong(MakeVariantArray(1, {2.5})), 2);
    EXPECT_EQ(FindMaxAbsLong(VariantArray(1, 0)), 0);
}
