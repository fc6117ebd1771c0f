// The regression engine of the XY files, without widgets: the nine
// transformations on points of known lines, the constants' defaults and
// checks, the data each function refuses, and the plot as numbers.
#include "FileContents.h"
#include "TestEnvironment.h"

#include "editors/other/Regression.h"
#include "storage/Database.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {
XYPoints pts(std::vector<float> x, std::vector<float> y, QString xLabel = QStringLiteral("Age"))
{
    XYPoints p;
    p.title = QStringLiteral("Growth");
    p.xLabel = std::move(xLabel);
    p.yLabel = QStringLiteral("Length");
    p.x = std::move(x);
    p.y = std::move(y);
    return p;
}
} // namespace

struct FitCase {
    const char* name;
    int function;
    std::vector<float> x, y;
    const char* constant;
    double a, b;
};

TEST(RegressionEngine, EachFunctionRecoversTheLineItsTransformationStraightens)
{
    const double e = std::exp(1.0);
    const FitCase cases[] = {
        {"1: Y = 1 + 2X", 1, {1, 2, 3}, {3, 5, 7}, "", 1, 2},
        {"2: geometric mean on a straight line", 2, {1, 2, 4}, {3, 5, 9}, "", 1, 2},
        {"3: Y = 2 X^1.5 in base-10 logarithms", 3, {1, 4, 9}, {2, 16, 54}, "", std::log10(2.0), 1.5},
        {"4: Y = e^(1 + 0.5X)", 4, {0, 2}, {static_cast<float>(e), static_cast<float>(e * e)}, "", 1, 0.5},
        {"5: natural logarithm of X", 5, {10, 100}, {3, 5}, "", 1.0, 2 / std::log(10.0)},
        {"6: Y/X = 1 + 2X", 6, {1, 2}, {3, 10}, "", 1, 2},
        {"7: ln(1 - Y/10) = -X", 7, {1, 2},
         {static_cast<float>(10 * (1 - std::exp(-1.0))), static_cast<float>(10 * (1 - std::exp(-2.0)))}, "10", 0, -1},
        {"8: Y^2 = 1 + 3X", 8, {1, 5}, {2, 4}, "2", 1, 3},
        {"9: Y = 1 + 2X^2", 9, {1, 2}, {3, 9}, "2", 1, 2},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        RegressionFit fit;
        ASSERT_FALSE(FitRegressionFunction(c.function, pts(c.x, c.y), c.constant, fit).has_value());
        EXPECT_NEAR(fit.a(), c.a, 2e-4);
        EXPECT_NEAR(fit.b(), c.b, 2e-4);
        EXPECT_EQ(fit.stats[1], static_cast<float>(c.x.size()));
        // The curve drawn back in the data's units passes through the points.
        for (std::size_t i = 0; i < c.x.size(); ++i) {
            if (c.x[i] <= 0)
                continue;
            const auto y = RegressionCurve(fit, c.x[i]);
            ASSERT_TRUE(y.has_value());
            EXPECT_NEAR(*y, c.y[i], 1e-3 * std::max(1.0f, c.y[i]));
        }
    }
}

TEST(RegressionEngine, TheResultBoxesShowTheWorkedValues)
{
    struct Case {
        const char* name;
        int function;
        std::vector<float> x, y;
        std::array<const char*, 13> boxes; // nullptr: not checked
    } cases[] = {
        {"function 5 on (10, 3) and (100, 5)", 5, {10, 100}, {3, 5},
         {"2", "1.0000", "0.0000", "0.0000", "0.0000", "0.8686", "0.0000", "0.0000", "0.0000", "1.0000", "1.0000",
          "0.0000", "0.0000"}},
        {"function 3 on Y = 2 X^1.5", 3, {1, 4, 9}, {2, 16, 54},
         {"3", "0.3010", nullptr, nullptr, nullptr, "1.5000", nullptr, nullptr, nullptr, "1.0000", "1.0000", "0.0000",
          "0.0000"}},
        // Two points leave no degrees of freedom: deviations and intervals read 0.
        {"two points falling", 1, {1, 2}, {5, 3},
         {"2", "7.0000", "0.0000", "0.0000", "0.0000", "-2.0000", "0.0000", "0.0000", "0.0000", "-1.0000", "1.0000",
          "0.0000", "0.0000"}},
        {"all Y equal", 1, {1, 2, 3}, {4, 4, 4},
         {"3", "4.0000", nullptr, nullptr, nullptr, "0.0000", nullptr, nullptr, nullptr, "1.0000", "1.0000", nullptr,
          nullptr}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegressionFit fit;
        ASSERT_FALSE(FitRegressionFunction(c.function, pts(c.x, c.y), "", fit).has_value());
        const auto texts = RegressionResultTexts(fit);
        for (std::size_t i = 0; i < 13; ++i)
            if (c.boxes[i]) {
                EXPECT_EQ(texts[i], c.boxes[i]) << "box " << i;
            }
    }
}

TEST(RegressionEngine, ConstantsHaveTheirDefaultsAndBounds)
{
    const XYPoints p = pts({1, 2, 3}, {4, 10, 7});
    EXPECT_EQ(RegressionConstantDefault(7, p), "12.500");
    EXPECT_EQ(RegressionConstantDefault(8, p), "1");
    EXPECT_EQ(RegressionConstantDefault(9, p), "1");
    EXPECT_EQ(RegressionConstantTitle(8), "Function: Y^C = a + b * X");
    struct Case {
        int function;
        const char* constant;
        const char* refusal; // nullptr: accepted
    } cases[] = {
        {7, "10", "Input caused an undefined results. Constant should be greater than 10.000. Please try again."},
        {7, "10.001", nullptr},
        {8, "32", "Input caused undefined results. Constant should less than 32. Please try again."},
        {8, "31.9", nullptr},
        {8, "-2", nullptr},
        {9, "0", "Input caused undefined results. Constant should be greater than 0. Please try again."},
        {9, "2.5", nullptr},
        {9, "abc", "The constant must be a number. Please try again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.function) + " " + c.constant);
        RegressionFit fit;
        const auto refusal = FitRegressionFunction(c.function, p, c.constant, fit);
        if (c.refusal)
            EXPECT_EQ(refusal.value_or("accepted"), c.refusal);
        else
            EXPECT_FALSE(refusal.has_value()) << refusal->toStdString();
    }
    // Powers that leave the 32-bit range are refused with their own words.
    RegressionFit fit;
    const auto big = FitRegressionFunction(9, pts({10, 20}, {1, 2}), "40", fit);
    ASSERT_TRUE(big.has_value());
    EXPECT_TRUE(big->contains("X^C")) << big->toStdString();
    const auto bigY = FitRegressionFunction(8, pts({1, 2}, {100, 200}), "31", fit);
    ASSERT_TRUE(bigY.has_value());
    EXPECT_TRUE(bigY->contains("Y^C")) << bigY->toStdString();
}

TEST(RegressionEngine, DataAFunctionCannotTakeIsRefusedBeforeFitting)
{
    struct Case {
        const char* name;
        int function;
        std::vector<float> x, y;
        const char* words;
    } cases[] = {
        {"one point", 1, {1}, {2}, "at least two points"},
        {"no point", 1, {}, {}, "at least two points"},
        {"all X equal", 1, {2, 2, 2}, {1, 2, 3}, "All X values are equal"},
        {"X of 0 under log X", 3, {0, 1}, {1, 2}, "logarithm of X"},
        {"Y below 0 under ln Y", 4, {1, 2}, {-1, 2}, "logarithm of Y"},
        {"X of 0 under ln X", 5, {0, 2}, {1, 2}, "logarithm of X"},
        {"X of 0 under Y/X", 6, {0, 2}, {1, 2}, "Y/X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegressionFit fit;
        const auto refusal = FitRegressionFunction(c.function, pts(c.x, c.y), "", fit);
        ASSERT_TRUE(refusal.has_value());
        EXPECT_TRUE(refusal->contains(c.words)) << refusal->toStdString();
    }
    // X^C: a negative X takes a whole power (-2^2 = 4) but no fraction of one.
    RegressionFit fit;
    const auto negative = FitRegressionFunction(9, pts({1, -2, 3}, {1, 2, 3}), "0.5", fit);
    ASSERT_TRUE(negative.has_value());
    EXPECT_EQ(*negative, "X^C needs every X to be positive when C is not a whole number (point 2: X = -2, Y = 2).");
    EXPECT_FALSE(FitRegressionFunction(9, pts({1, -2, 3}, {1, 2, 3}), "2", fit).has_value());
}

TEST(RegressionEngine, ThePlotStartsItsAxesAt0AndSamplesTheCurveFrom0_01)
{
    RegressionFit fit;
    const XYPoints p = pts({2, 4, 6, 8}, {3, 5, 7, 9}, QStringLiteral("Age in years (15"));
    ASSERT_FALSE(FitRegressionFunction(1, p, "", fit).has_value());
    RegressionPlot plot;
    ASSERT_FALSE(PlanRegressionPlot(p, fit, plot).has_value());
    EXPECT_EQ(plot.xmin, 0);
    EXPECT_EQ(plot.ymin, 0);
    // Ticks at the round values from 0 to 8 and to 9, each at its place (the
    // quarters of 9, 2.25 and 6.75, have no labels of one decimal).
    for (const auto& [ticks, across] : {std::pair{&plot.xTicks, true}, std::pair{&plot.yTicks, false}}) {
        std::vector<double> values;
        for (const RegressionPlot::Tick& t : *ticks) {
            values.push_back(t.value);
            EXPECT_DOUBLE_EQ(t.at, across ? 20 + t.value * 65 / 8 : 85 - t.value * 70 / 9) << t.value;
        }
        EXPECT_EQ(values, (std::vector<double>{0, 2, 4, 6, 8}));
    }
    EXPECT_EQ(plot.xStep, 2);
    EXPECT_EQ(plot.yStep, 2);
    EXPECT_EQ(plot.xDecimals, 1);
    EXPECT_EQ(plot.xLabelLeft, 40);    // 16 characters
    EXPECT_EQ(pts({}, {}, QStringLiteral("Age in years (1)")).xLabel.size(), 16);
    XYPoints shortLabel = p;
    shortLabel.xLabel = QStringLiteral("Age in years 15");
    ASSERT_FALSE(PlanRegressionPlot(shortLabel, fit, plot).has_value());
    EXPECT_EQ(plot.xLabelLeft, 50);
    ASSERT_FALSE(plot.curve.empty());
    EXPECT_NEAR(plot.curve.front().x1(), 20 + 0.01 * 65 / 8, 1e-4);
    EXPECT_NEAR(plot.curve.front().y1(), 85 - (1 + 0.01) * 70 / 9, 1e-3);
    ASSERT_EQ(plot.points.size(), 4u);
    EXPECT_DOUBLE_EQ(plot.points[3].x(), 85);

    // All Y at 0 leave no range: refused, where the loop over ticks would never end.
    RegressionFit flat;
    const XYPoints zero = pts({1, 2}, {0, 0});
    ASSERT_FALSE(FitRegressionFunction(1, zero, "", flat).has_value());
    EXPECT_TRUE(PlanRegressionPlot(zero, flat, plot).has_value());
}

TEST(RegressionEngine, TheLineRunsAcrossEveryPointShownAndIsCutWhereItLeavesThePlot)
{
    struct Case {
        const char* name;
        std::vector<float> x, y;
        double firstX; // where the line starts: 0.01, or where it enters the plot
    };
    const Case cases[] = {
        // Through the highest point at the right end, which the line must reach.
        {"rising through the last point", {2, 4, 6, 8}, {5, 9, 13, 17}, 0.01},
        // Y = -1.5 + 2.6 X: below Y = 0 (the bottom of the plot) up to X = 1.5 / 2.6.
        {"entering at the bottom", {1, 2, 3, 4}, {1, 5, 4, 10}, 1.5 / 2.6},
        // Y = 11 - 2.6 X: above the largest Y (9, the top) up to X = 2 / 2.6.
        {"entering at the top", {1, 2, 3, 4}, {9, 6, 1, 2}, 2 / 2.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The least-squares line by its closed form.
        const double n = static_cast<double>(c.x.size());
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (std::size_t i = 0; i < c.x.size(); ++i) {
            sx += c.x[i];
            sy += c.y[i];
            sxx += c.x[i] * c.x[i];
            sxy += c.x[i] * c.y[i];
        }
        const double b = (n * sxy - sx * sy) / (n * sxx - sx * sx), a = (sy - b * sx) / n;

        RegressionFit fit;
        const XYPoints p = pts(c.x, c.y);
        ASSERT_FALSE(FitRegressionFunction(1, p, "", fit).has_value());
        RegressionPlot plot;
        ASSERT_FALSE(PlanRegressionPlot(p, fit, plot).has_value());
        ASSERT_FALSE(plot.curve.empty());
        const auto xOf = [&plot](double across) { return plot.xmin + (across - 20) / plot.sx; };
        const auto yOf = [&plot](double down) { return plot.ymin + (85 - down) / plot.sy; };
        // One unbroken line, inside the plot, on the fitted line.
        for (std::size_t k = 0; k < plot.curve.size(); ++k) {
            const QLineF& piece = plot.curve[k];
            if (k > 0) {
                EXPECT_EQ(piece.p1(), plot.curve[k - 1].p2()) << k;
            }
            for (const QPointF& end : {piece.p1(), piece.p2()}) {
                EXPECT_GE(end.y(), 15 - 1e-9);
                EXPECT_LE(end.y(), 85 + 1e-9);
                EXPECT_NEAR(yOf(end.y()), a + b * xOf(end.x()), 1e-4);
            }
        }
        EXPECT_NEAR(xOf(plot.curve.front().x1()), c.firstX, 1e-4);
        // It ends at the largest X, the right end of the x axis.
        EXPECT_NEAR(plot.curve.back().x2(), 85, 1e-9);
    }
    // The rising line ends on the point of largest X and Y.
    RegressionFit fit;
    const XYPoints rising = pts({2, 4, 6, 8}, {5, 9, 13, 17});
    ASSERT_FALSE(FitRegressionFunction(1, rising, "", fit).has_value());
    RegressionPlot plot;
    ASSERT_FALSE(PlanRegressionPlot(rising, fit, plot).has_value());
    EXPECT_NEAR(plot.curve.back().y2(), plot.points.back().y(), 1e-4);

    // Pieces wholly outside the band are left out; one crossing both edges is cut at both.
    EXPECT_FALSE(CutToBand(QLineF(0, 5, 10, 10), 15, 85).has_value());
    EXPECT_FALSE(CutToBand(QLineF(0, 90, 10, 95), 15, 85).has_value());
    EXPECT_EQ(*CutToBand(QLineF(0, 5, 10, 95), 15, 85), QLineF(10.0 / 9, 15, 80.0 / 9, 85));
}

TEST(RegressionEngine, Function8DrawsTheFittedRelationSolvedForY)
{
    RegressionFit fit;
    ASSERT_FALSE(FitRegressionFunction(8, pts({1, 5}, {2, 4}), "2", fit).has_value()); // Y^2 = 1 + 3X
    EXPECT_NEAR(*RegressionCurve(fit, 8), 5, 1e-3);
    fit.stats[2] = -3; // a + b·x at or below 0: nothing drawn there
    EXPECT_FALSE(RegressionCurve(fit, 0.5).has_value());
    EXPECT_TRUE(RegressionCurve(fit, 2).has_value());
}

class RegressionFileTest : public TempDirTest {};

TEST_F(RegressionFileTest, PointsAreReadInStoredOrderAndAFileWithoutHeaderIsRefused)
{
    const QString file = CopyTemplateTo("XYF", dir_.path(), "points");
    {
        Database db(file);
        db.execute("INSERT INTO \"XYF\" VALUES ('Growth', 'Age', 'Length', '')");
        db.execute("INSERT INTO \"XYF_Measures\" VALUES (3, 1), (1, 2), (2, 3)");
    }
    XYPoints p;
    QString message;
    ASSERT_TRUE(ReadXYPoints(file, p, &message)) << message.toStdString();
    EXPECT_EQ(p.x, (std::vector<float>{3, 1, 2}));
    EXPECT_EQ(p.yLabel, "Length");
    Database(file).execute("DELETE FROM \"XYF\"");
    EXPECT_FALSE(ReadXYPoints(file, p, &message));
    EXPECT_TRUE(message.contains("no graph title")) << message.toStdString();
    EXPECT_FALSE(ReadXYPoints(dir_.path() + "/missing.xyf", p, &message));
    EXPECT_FALSE(message.contains("corrupted")) << "a file gone is not a damaged file: " << message.toStdString();
    // A journal beside it that is not its own: named, and the file left as it is.
    Database(file).execute("INSERT INTO \"XYF\" VALUES ('Growth', 'Age', 'Length', '')");
    {
        QFile notes(file + "-journal");
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("notes kept beside the file\n");
    }
    const QByteArray before = FileBytes(file);
    EXPECT_FALSE(ReadXYPoints(file, p, &message));
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(file + "-journal"))) << message.toStdString();
    EXPECT_EQ(FileBytes(file), before);
}

TEST_F(RegressionFileTest, PointsWithAnEmptyCellAreLeftOutAndCounted)
{
    // Points on Y = 1 + 2X, and five with an empty cell (Null or blanks): read as Y = 0
    // they would pull the line down.
    const QString file = CopyTemplateTo("XYF", dir_.path(), "gaps");
    {
        Database db(file);
        db.execute("INSERT INTO \"XYF\" VALUES ('Growth', 'Age', 'Length', '')");
        // The measures as a table without strict types, as another program may write it.
        db.execute("DROP TABLE \"XYF_Measures\"");
        db.execute("CREATE TABLE \"XYF_Measures\" (\"X\" REAL, \"Y\" REAL)");
        db.execute("INSERT INTO \"XYF_Measures\" VALUES (1, 3), (2, NULL), (NULL, 9), (3, 7), (NULL, NULL), (5, 11), "
                   "('  ', 4), (6, '')");
    }
    XYPoints p;
    QString message;
    ASSERT_TRUE(ReadXYPoints(file, p, &message)) << message.toStdString();
    EXPECT_EQ(p.x, (std::vector<float>{1, 3, 5}));
    EXPECT_EQ(p.y, (std::vector<float>{3, 7, 11}));
    EXPECT_EQ(p.incomplete, 5);
    RegressionFit fit;
    ASSERT_FALSE(FitRegressionFunction(1, p, "", fit).has_value());
    EXPECT_NEAR(fit.a(), 1, 1e-5);
    EXPECT_NEAR(fit.b(), 2, 1e-5);
    EXPECT_EQ(fit.stats[1], 3.0f);

    // A file of complete points counts none.
    Database(file).execute("DELETE FROM \"XYF_Measures\" WHERE trim(\"X\") = '' OR trim(\"Y\") = '' OR \"X\" IS NULL OR \"Y\" IS NULL");
    ASSERT_TRUE(ReadXYPoints(file, p, &message));
    EXPECT_EQ(p.incomplete, 0);
}
