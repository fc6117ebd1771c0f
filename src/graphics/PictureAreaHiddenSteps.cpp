// Which of the steps a picture area is about to draw together can be left
// out: those whose every pixel later steps paint over.
#include "graphics/CoverMask.h"
#include "graphics/GraphGeometry.h"
#include "graphics/PictureSteps.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <unordered_set>
#include <utility>

namespace {
// Far outside the image is as good as just outside it.
double Clamped(double v)
{
    constexpr double kFar = 1 << 28;
    return std::clamp(v, -kFar, kFar);
}

// The pixels holding the points a..b widened by the margin; nothing when a
// coordinate is not a number.
std::optional<QRect> Around(QPointF a, QPointF b, double margin)
{
    for (double v : {a.x(), a.y(), b.x(), b.y(), margin})
        if (!std::isfinite(v))
            return std::nullopt;
    const double left = std::min(a.x(), b.x()) - margin, right = std::max(a.x(), b.x()) + margin;
    const double top = std::min(a.y(), b.y()) - margin, bottom = std::max(a.y(), b.y()) + margin;
    return QRect(QPoint(static_cast<int>(std::floor(Clamped(left))), static_cast<int>(std::floor(Clamped(top)))),
                 QPoint(static_cast<int>(std::ceil(Clamped(right))), static_cast<int>(std::ceil(Clamped(bottom)))));
}

// Beyond this many pixels from the image a painter's rounding of a box or a
// circle is not relied on: such a step covers nothing.
constexpr double kTrustedReach = 1 << 20;
// A circle of a larger radius (pixels) covers nothing: the curves a painter
// draws a circle with stray from it by up to 0.03 % of the radius (a pixel
// and a half at 5,000 pixels), and markers are a few pixels wide.
constexpr double kTrustedRadius = 512;

// The pixels whose whole square lies within the box of corners a and b
// narrowed by the inset (an empty rectangle when none does).
QRect Inside(QPointF a, QPointF b, double inset)
{
    for (double v : {a.x(), a.y(), b.x(), b.y()})
        if (!(std::fabs(v) <= kTrustedReach))
            return {};
    const double left = std::min(a.x(), b.x()) + inset, right = std::max(a.x(), b.x()) - inset;
    const double top = std::min(a.y(), b.y()) + inset, bottom = std::max(a.y(), b.y()) - inset;
    return QRect(QPoint(static_cast<int>(std::ceil(Clamped(left))), static_cast<int>(std::ceil(Clamped(top)))),
                 QPoint(static_cast<int>(std::floor(Clamped(right))) - 1,
                        static_cast<int>(std::floor(Clamped(bottom))) - 1));
}

// What decides which pixels a line drawn without antialiasing sets: its ends
// in user units, the user scale, its width and style, bit for bit (its
// colour decides only what they are set to).
struct LineKey {
    std::array<std::uint32_t, 11> bits{};
    bool operator==(const LineKey&) const = default;
};
struct LineKeyHash {
    std::size_t operator()(const LineKey& key) const
    {
        std::uint64_t h = 1469598103934665603ull; // FNV-1a
        for (std::uint32_t b : key.bits)
            h = (h ^ b) * 1099511628211ull;
        return static_cast<std::size_t>(h);
    }
};
} // namespace

// Where each step may change pixels and which pixels it paints over whatever
// lies beneath are taken with margins (two pixels beyond the pen and the
// antialiased edge for the first, a pixel inside a filled box and a pixel and
// a half inside a filled circle for the second), so that neither depends on
// how the painter rounds. Only a filled box, a solidly filled circle (both in
// opaque colours) and an erase paint over what lies beneath; texts and
// pictures may change any pixel. A line drawn without antialiasing sets each
// of its pixels to its opaque colour, so the same line drawn again later with
// the same pen, in any colour, paints over all of it (the ends of a million
// tagged fish at a hundred lengths are a hundred lines).
std::vector<bool> HiddenSteps(const PictureStep* steps, std::size_t n, QSize size, bool aliasedLines,
                              const DrawingCancel* cancel)
{
    using Step = PictureStep;
    using State = DrawingSurface::State;
    std::vector<bool> hidden(n, false);
    // A few steps (a mark drawn over a graph) cost less to draw than to sort out.
    constexpr std::size_t kFewSteps = 16;
    if (n < kFewSteps)
        return hidden;
    const QRect whole(QPoint(0, 0), size);
    CoverMask mask(size);
    std::unordered_set<LineKey, LineKeyHash> laterLines;
    const double dpiX = 1440.0 / ScreenTwipsPerPixel(kHorizontalAxis);
    const double dpiY = 1440.0 / ScreenTwipsPerPixel(kVerticalAxis);
    for (std::size_t k = n; k-- > 0;) {
        if (cancel != nullptr && k % 4096 == 0 && cancel->load(std::memory_order_relaxed))
            break;
        const Step& step = steps[k];
        const State& s = *step.state;
        // The step's user scale on this image (a twips scale measured on it).
        double left = s.scaleLeft, top = s.scaleTop, width = s.scaleWidth, height = s.scaleHeight;
        if (s.twipsScale)
            left = 0, top = 0, width = size.width() * 1440.0 / dpiX, height = size.height() * 1440.0 / dpiY;
        if (width == 0)
            width = 1;
        if (height == 0)
            height = 1;
        const auto device = [&](double x, double y) {
            return QPointF((x - left) / width * size.width(), (y - top) / height * size.height());
        };
        const double pen = std::max(1, s.drawWidth) / 2.0;
        const float* v = step.v;
        std::optional<QRect> touched; // nothing: any pixel
        QRect coverBox;
        std::optional<std::pair<QPointF, double>> coverDisk;
        bool coverAll = false;
        switch (step.kind) {
        case Step::Kind::Line:
            if (aliasedLines) {
                const auto bitsOf = [](float f) { return std::bit_cast<std::uint32_t>(f); };
                LineKey key;
                key.bits = {bitsOf(v[0]), bitsOf(v[1]), bitsOf(v[2]), bitsOf(v[3]), bitsOf(s.scaleLeft),
                            bitsOf(s.scaleTop), bitsOf(s.scaleWidth), bitsOf(s.scaleHeight),
                            static_cast<std::uint32_t>(s.twipsScale), static_cast<std::uint32_t>(s.drawWidth),
                            static_cast<std::uint32_t>(s.drawStyle)};
                if (!laterLines.insert(key).second) {
                    hidden[k] = true;
                    continue;
                }
            }
            touched = Around(device(v[0], v[1]), device(v[2], v[3]), pen + 2);
            break;
        case Step::Kind::Point:
            touched = Around(device(v[0], v[1]), device(v[0], v[1]), pen + 2);
            break;
        case Step::Kind::Box: {
            const QPointF a = device(v[0], v[1]), b = device(v[2], v[3]);
            touched = Around(a, b, step.filled ? 2 : pen + 2);
            if (step.filled)
                coverBox = Inside(a, b, 1);
            break;
        }
        case Step::Kind::Circle: {
            const QPointF c = device(v[0], v[1]);
            const double r = CircleRadiusPixels(v[2], width, size.width());
            touched = Around(c, c, std::fabs(r) + pen + 2);
            if (s.fillStyle == 0 && r > 0 && r <= kTrustedRadius && std::fabs(c.x()) <= kTrustedReach &&
                std::fabs(c.y()) <= kTrustedReach)
                coverDisk.emplace(c, r - 1.5);
            break;
        }
        case Step::Kind::Picture:
            touched = Around(device(v[0], v[1]), device(double(v[0]) + v[2], double(v[1]) + v[3]), 2);
            break;
        case Step::Kind::Clear:
            coverAll = true;
            break;
        case Step::Kind::Text:
        case Step::Kind::AlignedText:
        case Step::Kind::WholePicture:
            break;
        }
        if (!mask.empty() && mask.covers(touched.value_or(whole))) {
            hidden[k] = true;
            continue;
        }
        if (coverAll)
            mask.coverRect(whole);
        mask.coverRect(coverBox);
        if (coverDisk)
            mask.coverDisk(coverDisk->first, coverDisk->second);
    }
    return hidden;
}
