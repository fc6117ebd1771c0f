// The classes whose probability of capture is above 1, as the windows that
// divide by them or form an ogive of them name them.
#include "common/ProbabilitiesAboveOne.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ProbabilitiesAboveOne, TheClassesAboveOneAreNamedWithTheirValuesAsStored)
{
    // Classes of 1 cm from 10: probability 1 + k / 10 for class k (none
    // above 1 for k = 0), 1 exactly and below not named.
    const auto classes = [](int count) {
        std::vector<ClassProbability> all{{9, 1.0f}, {9.5f, 0.25f}};
        for (int k = 1; k <= count; ++k)
            all.push_back({10.0f + static_cast<float>(k - 1), 1.0f + static_cast<float>(k) / 10});
        return ClassesAboveOne(all);
    };
    const struct {
        int count;
        const char* text;
    } cases[] = {
        {0, ""},
        {1, "the class of midlength 10 (1.1)"},
        {2, "the classes of midlength 10 (1.1) and 11 (1.2)"},
        {3, "the classes of midlength 10 (1.1), 11 (1.2) and 12 (1.3)"},
        // Beyond ten, the rest are counted.
        {12, "the classes of midlength 10 (1.1), 11 (1.2), 12 (1.3), 13 (1.4), 14 (1.5), 15 (1.6), 16 (1.7), "
             "17 (1.8), 18 (1.9), 19 (2) and 2 more"},
    };
    for (const auto& c : cases) {
        const std::vector<ClassProbability> above = classes(c.count);
        EXPECT_EQ(above.size(), static_cast<std::size_t>(c.count));
        EXPECT_EQ(ClassesAboveOneText(above), QString::fromLatin1(c.text)) << c.count;
    }
}
