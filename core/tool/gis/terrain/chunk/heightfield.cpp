/*
 * Picks the grid points a simplified surface needs and walks them as one triangle strip.
 * ComputeLevels measures the error of leaving each point out by halving right triangles, then
 * spreads levels from small blocks to the larger ones around them. BuildMesh descends the same
 * halving and stops at an inactive point, so the spreading must come first or active points below
 * an inactive one are not reached. The levels live in a packed array that both phases share, while
 * the heights stay with the caller and must outlive the object.
 */
#include "core/tool/gis/terrain/chunk/heightfield.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/tool/gis/terrain/chunk/mesh.h"

namespace ctb::chunk {
namespace {

constexpr std::uint8_t kInactive = 15;
// Errors beyond about 2^14.5 times the threshold keep the highest storable level.
constexpr int kHighestLevel = 14;

bool isPowerOfTwoPlusOne(int size)
{
    // Size 5 passes, as 4 & 3 is 0; size 6 does not, as 5 & 4 is 4.
    const int span = size - 1;
    return span >= 1 && (span & (span - 1)) == 0;
}

}  // namespace

heightfield::heightfield(const float* heights, int size)
    : heights_(heights), size_(size), logSize_(0)
{
    if (!isPowerOfTwoPlusOne(size))
        throw std::invalid_argument("heightfield size must be 2^k + 1");
    // Adding 0.5 before the cut rounds to the nearest whole number, so a logarithm a hair below 6
    // still gives 6 for size 65.
    logSize_ = static_cast<int>(std::log2(size - 1) + 0.5);
    // Two points share a byte, rounded up: 5 x 5 = 25 points take 13 bytes.
    levels_.resize((std::size_t(size) * size + 1) / 2);
    ClearLevels();
}

void heightfield::ClearLevels()
{
    std::fill(levels_.begin(), levels_.end(), std::uint8_t(kInactive | kInactive << 4));
}

int heightfield::LevelAt(int x, int y) const
{
    const int index = IndexOf(x, y);
    // An even index sits in the low four bits and an odd one in the high four: index 7 is the high
    // half of byte 3.
    const int level = (levels_[index >> 1] >> ((index & 1) * 4)) & 0xF;
    return level == kInactive ? -1 : level;
}

void heightfield::SetLevel(int x, int y, int level)
{
    const int index = IndexOf(x, y);
    const int shift = (index & 1) * 4;
    std::uint8_t& cell = levels_[index >> 1];
    cell = std::uint8_t((cell & ~(0xF << shift)) | (level << shift));
}

void heightfield::RaiseLevel(int x, int y, int level)
{
    // Level 15 would read back as inactive, hence the cap. A level of -1 changes nothing, so
    // SpreadLevels can pass on the level of an inactive point unchecked.
    level = std::min(level, kHighestLevel);
    if (LevelAt(x, y) < level)
        SetLevel(x, y, level);
}

void heightfield::ActivateIfInactive(int x, int y)
{
    if (LevelAt(x, y) < 0)
        SetLevel(x, y, 0);
}

void heightfield::ComputeLevels(double maxError, bool smoothSmallLevels)
{
    const int last = size_ - 1;
    ClearLevels();
    // The two triangles share the diagonal from (0, 0) to (last, last) and together cover the
    // square.
    MarkBaseVertices(Point(0, last), Point(last, last), Point(0, 0), maxError);
    MarkBaseVertices(Point(last, 0), Point(0, 0), Point(last, last), maxError);

    ActivateIfInactive(last, 0);
    ActivateIfInactive(0, 0);
    ActivateIfInactive(0, last);
    ActivateIfInactive(last, last);

    if (smoothSmallLevels) {
        // A 65 x 65 grid gets a step of 4, thus 17 points per side; a grid of 17 or fewer points
        // per side gets step 1, which activates all of its points.
        const int step = std::max(1, last / 16);
        for (int j = 0; j <= last; j += step)
            for (int i = 0; i <= last; i += step)
                ActivateIfInactive(i, j);
    }

    const Point centre(size_ >> 1, size_ >> 1);
    // Blocks go from small to large because a block reads the centres of its four sub-blocks. The
    // second pass is needed since neighbouring blocks share edge midpoints: a block visited early
    // misses a level that a later neighbour gives to the shared point, and picks it up the second
    // time.
    for (int target = 0; target < logSize_; ++target) {
        SpreadLevels(centre, logSize_ - 1, target);
        SpreadLevels(centre, logSize_ - 1, target);
    }
}

void heightfield::MarkBaseVertices(Point apex, Point right, Point left, double maxError)
{
    // The ends of the long side are adjacent, so no grid point lies between them and the halving
    // ends.
    if (std::abs(left.x - right.x) <= 1 && std::abs(left.y - right.y) <= 1)
        return;
    const Point base(right.x + ((left.x - right.x) >> 1), right.y + ((left.y - right.y) >> 1));
    const float error = std::fabs(HeightAt(base.x, base.y) - (HeightAt(right.x, right.y) + HeightAt(left.x, left.y)) * 0.5f);
    if (error >= maxError) {
        // An error equal to the threshold gives level 0 and four times the threshold gives 2. A
        // threshold of 0 makes the ratio infinite or NaN; the comparison ahead of the cast then
        // picks level 14, as neither value can be converted to int.
        const double level = std::floor(std::log2(error / maxError) + 0.5);
        RaiseLevel(base.x, base.y, level < kHighestLevel ? static_cast<int>(level) : kHighestLevel);
    }
    // The midpoint becomes the apex of both halves, whose long sides are the two short sides of
    // this triangle.
    MarkBaseVertices(base, apex, right, maxError);
    MarkBaseVertices(base, left, apex, maxError);
}

void heightfield::SpreadLevels(Point c, int level, int target)
{
    const int half = 1 << level;
    const int quarter = half >> 1;
    if (level > target) {
        // With centre 4 and level 2, half is 4 and quarter is 2, so the sub-block centres lie at 2
        // and 6 on each axis.
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
                SpreadLevels(Point(c.x - quarter + half * i, c.y - quarter + half * j), level - 1, target);
        return;
    }
    // Each sub-block centre raises the two edge midpoints next to it. A level 0 block spans 3 x 3
    // points and has no sub-blocks, so it starts with its edges.
    if (level > 0) {
        int l = LevelAt(c.x + quarter, c.y - quarter);
        RaiseLevel(c.x + half, c.y, l);
        RaiseLevel(c.x, c.y - half, l);
        l = LevelAt(c.x - quarter, c.y - quarter);
        RaiseLevel(c.x, c.y - half, l);
        RaiseLevel(c.x - half, c.y, l);
        l = LevelAt(c.x - quarter, c.y + quarter);
        RaiseLevel(c.x - half, c.y, l);
        RaiseLevel(c.x, c.y + half, l);
        l = LevelAt(c.x + quarter, c.y + quarter);
        RaiseLevel(c.x, c.y + half, l);
        RaiseLevel(c.x + half, c.y, l);
    }
    // The centre takes the highest level of the four edge midpoints, after these have been raised;
    // in the other order it would miss the levels of the sub-blocks.
    RaiseLevel(c.x, c.y, LevelAt(c.x + half, c.y));
    RaiseLevel(c.x, c.y, LevelAt(c.x, c.y - half));
    RaiseLevel(c.x, c.y, LevelAt(c.x, c.y + half));
    RaiseLevel(c.x, c.y, LevelAt(c.x - half, c.y));
}

void heightfield::BuildMesh(mesh& receiver)
{
    receiver.Reset();
    const int m = 1 << logSize_;
    // The corners are activated here too, so BuildMesh can run without ComputeLevels and then
    // yields two triangles.
    ActivateIfInactive(m, 0);
    ActivateIfInactive(0, 0);
    ActivateIfInactive(0, m);
    ActivateIfInactive(m, m);
    BuildBlock(receiver, Point(m >> 1, m >> 1));
}

void heightfield::Emit(mesh& receiver, const Point& p) const
{
    receiver.AddStripVertex(*this, p.x, p.y);
}

void heightfield::BuildBlock(mesh& receiver, Point c)
{
    const int hs = 1 << (logSize_ - 1);
    const Point corners[4] = {Point(c.x + hs, c.y + hs), Point(c.x + hs, c.y - hs), Point(c.x - hs, c.y - hs),
                              Point(c.x - hs, c.y + hs)};
    StripState state;
    state.buffer[0] = corners[0];
    // No grid point has negative coordinates, so Holds cannot match this slot before it is filled.
    state.buffer[1] = Point(-1, -1);

    Emit(receiver, corners[0]);
    // Goes round the four triangles between the centre and two neighbouring corners. With only the
    // corners active the strip is c0 c0 c0 c1 c0 c2 c0 c3, whose proper triangles are (c1, c0, c2)
    // and (c2, c0, c3).
    for (int i = 0; i < 4; ++i) {
        if ((state.previousLevel & 1) == 0)
            state.current ^= 1;
        else
            Emit(receiver, state.buffer[state.current ^ 1]);
        Emit(receiver, corners[i]);
        state.buffer[state.current] = corners[i];
        state.previousLevel = 2 * logSize_ + 1;
        BuildQuadrant(receiver, state, corners[i], c, corners[(i + 1) & 3], 2 * logSize_);
    }
    // Returns to the first corner to close the ring, unless one of the last two buffered points
    // already is that corner.
    if (!state.Holds(corners[0]))
        Emit(receiver, corners[0]);
}

void heightfield::BuildQuadrant(mesh& receiver, StripState& state, Point left, Point top, Point right, int depth)
{
    // The recursion takes the left half, then the apex is emitted, and the loop goes on with the
    // right half. That order makes consecutive points neighbours along the strip.
    while (depth > 0 && LevelAt(top.x, top.y) >= state.activationLevel) {
        const Point base((left.x + right.x) >> 1, (left.y + right.y) >> 1);
        BuildQuadrant(receiver, state, left, base, top, depth - 1);
        if (!state.Holds(top)) {
            // The buffer holds two recent strip points. When depth and previous depth differ in
            // parity, the new point replaces the other slot; otherwise the point in the other slot
            // is repeated, which turns the strip at the price of a degenerate triangle.
            if (((depth + state.previousLevel) & 1) != 0)
                state.current ^= 1;
            else
                Emit(receiver, state.buffer[state.current ^ 1]);
            Emit(receiver, top);
            state.buffer[state.current] = top;
            state.previousLevel = depth;
        }
        left = top;
        top = base;
        --depth;
    }
}

}  // namespace ctb::chunk
