#pragma once
// The pixels of an image known to be painted over, one bit per pixel: what
// later drawing steps are sure to replace by colours of their own, whatever
// lay beneath. A picture drawing many steps at once walks them from the last
// to the first and leaves out each step whose pixels are all covered already,
// since nothing of it could be seen.
#include <QPointF>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <vector>

class CoverMask {
public:
    explicit CoverMask(QSize size);

    // True while no pixel is covered.
    bool empty() const { return empty_; }
    // Whether every pixel of the rectangle that lies in the image is covered
    // (a rectangle wholly outside the image is).
    bool covers(const QRect& rect) const;
    // Covers the pixels of the rectangle that lie in the image.
    void coverRect(const QRect& rect);
    // Covers the pixels whose whole square lies within the radius of the
    // centre (pixel (i, j) is the square from (i, j) to (i + 1, j + 1)).
    void coverDisk(QPointF centre, double radius);

private:
    using Word = std::uint64_t;
    // Bits first..last (inclusive) of a row.
    void setSpan(int row, int first, int last);
    bool spanSet(int row, int first, int last) const;

    int width_ = 0;
    int height_ = 0;
    int wordsPerRow_ = 0;
    bool empty_ = true;
    std::vector<Word> bits_;
};
