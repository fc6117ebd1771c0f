// The record under the pointer on a graph of many records, found through the
// picker's grid, is the record that trying every record in order finds.
#include "analyses/growth_tagging/PointPicker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {
// Records 1 to n tried in order: the first whose point lies within 4 units
// across and 1 unit down of the pointer, both strict.
int FirstUnder(const std::vector<float>& xs, const std::vector<float>& ys, float x, float y)
{
    for (std::size_t i = 0; i < xs.size(); ++i)
        if (std::fabs(x - xs[i]) < 4.0f && std::fabs(y - ys[i]) < 1.0f)
            return static_cast<int>(i) + 1;
    return 0;
}

float Below(float v) { return std::nextafter(v, -std::numeric_limits<float>::infinity()); }
float Above(float v) { return std::nextafter(v, std::numeric_limits<float>::infinity()); }
} // namespace

TEST(PointPicker, FindsTheFirstRecordUnderThePointerAtTheEdgesOfTheBoxAndOnTies)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> xs = {50.0f, 50.0f, 53.0f, 20.0f, -1000.0f, nan, 58.0f, 20.0f};
    const std::vector<float> ys = {50.0f, 50.0f, 50.5f, 80.0f, -1000.0f, 10.0f, 50.0f, 80.0f};
    const PointPicker picker(xs, ys);
    struct Case {
        const char* what;
        float x, y;
        int record;
    };
    const Case cases[] = {
        {"on two points at one place: the lower record", 50.0f, 50.0f, 1},
        {"4 across from record 1: only record 3 is near", 54.0f, 50.0f, 3},
        {"just inside 4 across", Below(54.0f), 50.0f, 1},
        {"4 across on the left: none", 46.0f, 50.0f, 0},
        {"just inside on the left", Above(46.0f), 50.0f, 1},
        {"1 down from record 1: record 3", 50.0f, 51.0f, 3},
        {"just inside 1 down", 50.0f, Below(51.0f), 1},
        {"1 up from record 1 and 1.5 from record 3: none", 50.0f, 49.0f, 0},
        {"between record 3 and record 7", 55.0f, 50.2f, 3},
        {"near record 7 only", 61.9f, 50.9f, 7},
        {"two records at one place far from the others", 20.5f, 79.5f, 4},
        {"the place of a record without an interval", -1000.0f, -1000.0f, 5},
        {"empty space", 80.0f, 20.0f, 0},
        {"a pointer far outside every point", 1.0e30f, -1.0e30f, 0},
        {"a pointer that is not a number", nan, 50.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FirstUnder(xs, ys, c.x, c.y), c.record);
        EXPECT_EQ(picker.find(c.x, c.y), c.record);
    }
    EXPECT_EQ(PointPicker().find(50.0f, 50.0f), 0);
    EXPECT_EQ(PointPicker({nan}, {nan}).find(50.0f, 50.0f), 0);
}

TEST(PointPicker, ADenseGraphGivesWhatTryingEveryRecordGives)
{
    // Many records on a graph's 0..100 scale, on a coarse raster so that many
    // share a place, with some spread far out; pointers on the points, at and
    // just inside the edges of their boxes, and anywhere.
    std::vector<float> xs, ys;
    std::uint32_t seed = 99;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < 20000; ++i) {
        xs.push_back(std::round((20.0f + 75.0f * next()) * 4.0f) / 4.0f);
        ys.push_back(std::round((15.0f + 70.0f * next()) * 8.0f) / 8.0f);
    }
    xs.push_back(-1000.0f), ys.push_back(-1000.0f);
    xs.push_back(5000.0f), ys.push_back(120.0f);
    const PointPicker picker(xs, ys);
    int found = 0, checked = 0;
    const auto check = [&](float x, float y) {
        const int expected = FirstUnder(xs, ys, x, y);
        ASSERT_EQ(picker.find(x, y), expected) << x << ", " << y;
        found += expected > 0;
        ++checked;
    };
    for (std::size_t i = 0; i < xs.size(); i += 97) {
        const float x = xs[i], y = ys[i];
        for (const float px : {x, x - 4.0f, x + 4.0f, Above(x - 4.0f), Below(x + 4.0f)})
            for (const float py : {y, y - 1.0f, y + 1.0f, Above(y - 1.0f), Below(y + 1.0f)})
                check(px, py);
    }
    for (int k = 0; k < 2000; ++k)
        check(-10.0f + 120.0f * next(), -10.0f + 120.0f * next());
    EXPECT_GT(found, checked / 3);
    EXPECT_LT(found, checked);
}
