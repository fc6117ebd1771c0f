// Table exponents, the axes of the totals plot, the colour bands of the pair
// bars and the layout of the scenario guide.
#include "analyses/vpa_prediction/TBPlotScales.h"
#include "common/frmTip2.h"

#include <gtest/gtest.h>

namespace {

TEST(Scales, TableExponents)
{
    // The exponent is the smallest power of ten that brings the largest value to 1000 or less:
    // 1000 stays as it is, 1000.5 needs one, and 123456 needs three because 1234.56 is still too
    // large.
    const struct {
        std::vector<double> values;
        int exponent;
    } cases[] = {{{0, 0}, 0}, {{1000, 3}, 0}, {{1000.5}, 1}, {{-5, 123456}, 3}, {{-5}, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(TableExponent(c.values), c.exponent) << c.values.back();
    EXPECT_EQ(TableHeader(QStringLiteral("Yield"), 2), "Yield \n(10^ 2)");
}

TEST(Scales, TotalsAxes)
{
    // With nothing but zeros the top is still 1, so the axis keeps a span and zero sits on the
    // base line.
    const TotalsAxis zero = YieldAxis({0, 0, 0});
    EXPECT_EQ(zero.title, "Yield (10^0)");
    EXPECT_EQ(zero.top, 1);
    EXPECT_EQ(zero.y(0), 90);

    const TotalsAxis y = YieldAxis({10, 12345, 300});
    EXPECT_EQ(y.title, "Yield (10^4)");
    EXPECT_EQ(y.power, 4);
    EXPECT_EQ(y.top, 2);
    // 12345 is 1.2345 of 2 units on an 85-high axis: 90 - 85 * 1.2345 / 2 = 37.53.
    EXPECT_NEAR(y.y(12345), 37.53, 0.01);
    // The numbers 0.0, 1.0, 2.0 are written at whole Y = 88, 46, 3.
    const double expectedY[3] = {88, 46, 3};
    // The middle label lies at 47.5 - 2 = 45.5, which nearbyint takes to the even 46.
    for (int t = 0; t <= 2; ++t)
        EXPECT_EQ(std::nearbyint(y.y(t * 10000.0) - 2), expectedY[t]) << t;

    const struct {
        double largest;
        const char* title;
        int top;
    } named[] = {{0, "Value", 1}, {9, "Value", 10}, {95, "Value x 10", 10}, {950, "Value (10^2)", 10}};
    for (const auto& c : named) {
        const TotalsAxis a = NamedAxis(QStringLiteral("Value"), c.largest);
        EXPECT_EQ(a.title, c.title) << c.largest;
        EXPECT_EQ(a.top, c.top) << c.largest;
    }
    EXPECT_EQ(NamedAxis(QStringLiteral("Biomass"), 0).title, "Biomass");
}

TEST(Scales, GroupColourBandsAndCircles)
{
    // Colours are packed with red in the low byte, so 0xFF0000 is blue.
    const GraphColor cyan = 0xFFFF00, blue = 0xFF0000, darkGreen = 0x008000, lime = 0x00FF00, yellow = 0x00FFFF,
                     orange = 0x0080FF, salmon = 0x8080FF, red = 0x0000FF;
    const std::vector<GraphColor> of18 = {cyan,   blue,   blue,   blue,   darkGreen, darkGreen, lime, lime, lime,
                                          lime,   yellow, yellow, orange, orange,    salmon,    salmon, red,  red};
    for (int g = 1; g <= 18; ++g)
        EXPECT_EQ(GroupColour(g, 18), of18[std::size_t(g - 1)]) << g;
    // The band follows g / count: group 4 of 9 is lime like group 8 of 18, and cyan, held by 1 of
    // 18, drops out.
    const std::vector<GraphColor> of9 = {blue, blue, darkGreen, lime, lime, yellow, orange, salmon, red};
    for (int g = 1; g <= 9; ++g)
        EXPECT_EQ(GroupColour(g, 9), of9[std::size_t(g - 1)]) << g;

    EXPECT_EQ(FirstFall({1, 2, 2, 3}), -1); // equal values are no fall
    EXPECT_EQ(FirstFall({1, 3, 2, 1}), 2);  // the first lower point, not the peak
    EXPECT_EQ(FirstBelowHalfOfStep1({0, 0, 0}), -1);
    // Half of index 1 is 45: 50 is not below it, 40 is.
    EXPECT_EQ(FirstBelowHalfOfStep1({100, 90, 50, 40}), 3);
    EXPECT_EQ(FirstBelowHalfOfStep1({10, 90, 50}), 0); // step 0 counts
}

TEST(Scales, GuideLayout)
{
    const frmTip2::Layout l = frmTip2::LayoutFor(7155, 5295);
    EXPECT_EQ(l.textWidth, 6835);
    EXPECT_EQ(l.textHeight, 3695);
    EXPECT_EQ(l.okLeft, 2970);
    EXPECT_EQ(l.okTop, 3915);
    EXPECT_EQ(l.checkTop, 4395);
    // Taking off the same 320 margin would give a width of -220, so the sizes must stop at zero.
    const frmTip2::Layout tiny = frmTip2::LayoutFor(100, 100);
    EXPECT_GE(tiny.textWidth, 0);
    EXPECT_GE(tiny.textHeight, 0);
    EXPECT_GE(tiny.checkTop, 0);
}

} // namespace
