/*
 * Keeps one bit per image pixel, packed into 64-bit words row by row, and answers whether a
 * rectangle is already covered. Rectangles and disks are first cut to the image and then turned
 * into one span of columns per row, which setSpan sets and spanSet tests a word at a time. Bits
 * are only ever added, so coverage grows until the mask is discarded. The flag empty_ falls with
 * the first span set and lets covers answer early.
 */
#include "graphics/CoverMask.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kWordBits = 64;

// The mask of bits first..last (0..63, first <= last) of one word.
std::uint64_t BitsFromTo(int first, int last)
{
    // A shift by 64 is undefined for a 64-bit word, so last == 63 takes all ones instead. For
    // first 2 and last 4, upTo is 31 and clearing the low two bits leaves 28, which is bits 2 to
    // 4.
    const std::uint64_t upTo = last == kWordBits - 1 ? ~std::uint64_t{0} : (std::uint64_t{1} << (last + 1)) - 1;
    return upTo & ~((std::uint64_t{1} << first) - 1);
}
} // namespace

// Negative sizes count as 0, and a row is rounded up to whole words: 130 pixels take (130 + 63) /
// 64 = 3.
CoverMask::CoverMask(QSize size)
    : width_(std::max(0, size.width())), height_(std::max(0, size.height())),
      wordsPerRow_((width_ + kWordBits - 1) / kWordBits),
      bits_(static_cast<std::size_t>(wordsPerRow_) * static_cast<std::size_t>(height_), 0)
{
}

// The span must lie inside the image with first <= last, since nothing is checked here; callers
// clip beforehand. Columns 60 to 70 become bits 60..63 of word 0 and bits 0..6 of word 1.
void CoverMask::setSpan(int row, int first, int last)
{
    Word* words = bits_.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(wordsPerRow_);
    const int w0 = first / kWordBits, w1 = last / kWordBits;
    for (int w = w0; w <= w1; ++w) {
        const int from = w == w0 ? first % kWordBits : 0;
        const int to = w == w1 ? last % kWordBits : kWordBits - 1;
        words[w] |= BitsFromTo(from, to);
    }
}

bool CoverMask::spanSet(int row, int first, int last) const
{
    const Word* words = bits_.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(wordsPerRow_);
    const int w0 = first / kWordBits, w1 = last / kWordBits;
    for (int w = w0; w <= w1; ++w) {
        const int from = w == w0 ? first % kWordBits : 0;
        const int to = w == w1 ? last % kWordBits : kWordBits - 1;
        const Word want = BitsFromTo(from, to);
        if ((words[w] & want) != want)
            return false;
    }
    return true;
}

bool CoverMask::covers(const QRect& rect) const
{
    const QRect r = rect.intersected(QRect(0, 0, width_, height_));
    if (r.isEmpty())
        return true;
    // Tested after the clipping, so that a rectangle outside the image counts as covered even on
    // an empty mask.
    if (empty_)
        return false;
    for (int y = r.top(); y <= r.bottom(); ++y)
        if (!spanSet(y, r.left(), r.right()))
            return false;
    return true;
}

void CoverMask::coverRect(const QRect& rect)
{
    const QRect r = rect.intersected(QRect(0, 0, width_, height_));
    if (r.isEmpty())
        return;
    for (int y = r.top(); y <= r.bottom(); ++y)
        setSpan(y, r.left(), r.right());
    empty_ = false;
}

void CoverMask::coverDisk(QPointF centre, double radius)
{
    const double cx = centre.x(), cy = centre.y();
    // Written as a negation so that a NaN radius is turned away too.
    if (!(radius > 0) || !std::isfinite(cx) || !std::isfinite(cy))
        return;
    // Rows whose squares can lie within the radius, kept inside the image.
    const double top = std::max(0.0, std::ceil(cy - radius));
    // With cy 5 and radius 2.5 the rows are 3 to 6; row 3 has dy 2 and half 1.5, so with cx 5 it
    // covers columns 4 and 5.
    const double bottom = std::min(static_cast<double>(height_) - 1, std::floor(cy + radius) - 1);
    for (double j = top; j <= bottom; ++j) {
        // The farthest point of the row's squares from the centre vertically.
        const double dy = std::max(std::fabs(j - cy), std::fabs(j + 1 - cy));
        if (dy >= radius)
            continue;
        const double half = std::sqrt(radius * radius - dy * dy);
        // Squares [i, i + 1] within [cx - half, cx + half].
        const double first = std::max(0.0, std::ceil(cx - half));
        const double last = std::min(static_cast<double>(width_) - 1, std::floor(cx + half) - 1);
        if (first > last)
            continue;
        // The casts come after clamping to the image, so a huge radius cannot overflow an int.
        setSpan(static_cast<int>(j), static_cast<int>(first), static_cast<int>(last));
        empty_ = false;
    }
}
