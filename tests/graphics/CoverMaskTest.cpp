/*
 * Checks CoverMask against pixel coverage worked out independently. One test marks disks and
 * compares the answer for each pixel with a brute-force corner check; the other marks rectangles
 * and queries whole rectangles. Both mark areas on a mask of fixed image size first and query it
 * afterwards.
 */
#include "graphics/CoverMask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {
// Whether the square of pixel (i, j) lies within the radius of the centre:
// all four of its corners do.
bool SquareWithin(int i, int j, double cx, double cy, double radius)
{
    // A disk is convex, so four corners within it put the whole square within it; a corner exactly
    // on the circle counts as inside.
    for (const int x : {i, i + 1})
        for (const int y : {j, j + 1})
            if (std::hypot(x - cx, y - cy) > radius)
                return false;
    return true;
}
} // namespace

TEST(CoverMask, ADiskCoversExactlyThePixelsWhoseSquaresLieWithinIt)
{
    // A mask wider than one 64-bit word, disks across word boundaries and the image's edges.
    const QSize size(150, 40);
    struct Case {
        double cx, cy, radius;
    };
    const Case cases[] = {
        {10.5, 10.5, 3.0}, {63.7, 20.2, 5.54}, {64.0, 19.0, 7.9}, {128.3, 5.1, 9.5},
        {0.2, 0.7, 4.0},   {149.9, 39.6, 6.0}, {75.0, 20.0, 0.6}, {75.0, 20.0, -1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cx) + " " + std::to_string(c.cy) + " " + std::to_string(c.radius));
        CoverMask mask(size);
        mask.coverDisk(QPointF(c.cx, c.cy), c.radius);
        int covered = 0;
        for (int j = 0; j < size.height(); ++j)
            for (int i = 0; i < size.width(); ++i) {
                // With radius 0.6 around the pixel corner (75, 20), each touching pixel has a far
                // corner about 1.41 away, so nothing is covered and the mask must stay empty.
                const bool within = c.radius > 0 && SquareWithin(i, j, c.cx, c.cy, c.radius);
                ASSERT_EQ(mask.covers(QRect(i, j, 1, 1)), within) << i << "," << j;
                covered += within;
            }
        EXPECT_EQ(mask.empty(), covered == 0);
    }
}

TEST(CoverMask, ARectangleIsCoveredOnlyWhenEachOfItsPixelsInTheImageIs)
{
    CoverMask mask(QSize(200, 30));
    EXPECT_TRUE(mask.covers(QRect(300, 5, 4, 4))) << "wholly outside the image";
    EXPECT_FALSE(mask.covers(QRect(10, 5, 4, 4)));
    mask.coverRect(QRect(60, 3, 80, 10)); // columns 60..139 across two word boundaries
    mask.coverRect(QRect(-5, -5, 8, 8));  // partly outside
    struct Case {
        QRect rect;
        bool covered;
    };
    // The marked rows are 3 to 12, so (70, 12, 5, 2) fails on row 13, and (139, 3, 2, 1) fails on
    // column 140. The one from -9 passes because only its columns and rows 0 to 2 are in the
    // image.
    const Case cases[] = {
        {QRect(60, 3, 80, 10), true},  {QRect(63, 5, 2, 2), true},   {QRect(127, 12, 13, 1), true},
        {QRect(59, 3, 2, 2), false},   {QRect(139, 3, 2, 1), false}, {QRect(70, 12, 5, 2), false},
        {QRect(-9, -9, 12, 12), true}, {QRect(0, 0, 4, 3), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mask.covers(c.rect), c.covered) << c.rect.x() << "," << c.rect.y() << " " << c.rect.width() << "x"
                                                  << c.rect.height();
}
