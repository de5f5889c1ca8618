/*
 * Checks which grid points a heightfield keeps when it simplifies a square of heights.
 * ComputeLevels gives points an activation level from their height error and a threshold, and
 * BuildMesh then emits the active ones as a strip, which PointCollector gathers into a set for
 * comparison. Level -1 means inactive and 14 is the highest level seen.
 */
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/tool/gis/terrain/chunk/heightfield.h"
#include "core/tool/gis/terrain/chunk/mesh.h"

namespace {

using ctb::chunk::heightfield;

// Collects the grid points of the strip.
class PointCollector : public ctb::chunk::mesh
{
public:
    void Reset() override
    {
        points.clear();
        stripLength = 0;
    }
    void AddStripVertex(const heightfield&, int x, int y) override
    {
        // A strip may visit a grid point more than once; the set keeps it once.
        points.insert({x, y});
        ++stripLength;
    }

    std::set<std::pair<int, int>> points;
    int stripLength = 0;
};

// The points whose coordinates are both multiples of step: size 65 with step 64 gives the four
// corners, with step 4 a 17 x 17 lattice.
std::set<std::pair<int, int>> lattice(int size, int step)
{
    std::set<std::pair<int, int>> points;
    for (int y = 0; y < size; y += step)
        for (int x = 0; x < size; x += step)
            points.insert({x, y});
    return points;
}

TEST(Heightfield, FlatGridKeepsCornersOrTheSmoothingLattice)
{
    struct Case
    {
        int size;
        bool smooth;
        // Smoothing keeps 17 points per side at both sizes: 64 / 4 and 128 / 8 are both 16
        // intervals.
        int step;
    } cases[] = {{65, false, 64}, {65, true, 4}, {129, false, 128}, {129, true, 8}};
    for (const Case& c : cases) {
        std::vector<float> heights(c.size * c.size, 12.5f);
        heightfield field(heights.data(), c.size);
        field.ComputeLevels(1.0, c.smooth);
        PointCollector collector;
        field.BuildMesh(collector);
        EXPECT_EQ(collector.points, lattice(c.size, c.step)) << c.size << " smooth " << c.smooth;
    }
}

TEST(Heightfield, SpikeLevelsFollowTheErrorRatio)
{
    const int size = 65;
    std::vector<float> heights(size * size, 0.0f);
    const float spike = 100.0f;
    heights[32 + 32 * size] = spike;
    heightfield field(heights.data(), size);

    struct Case
    {
        double threshold;
        // The expected levels match log2(100 / threshold) rounded to nearest: 25 gives 2, 10 gives
        // 3.32 and so 3, 1 gives 6.64 and so 7, and 0.001 gives 16.6, capped at 14.
        int centre;
    } cases[] = {{100.0, 0}, {25.0, 2}, {10.0, 3}, {1.0, 7}, {0.001, 14}};
    for (const Case& c : cases) {
        field.ComputeLevels(c.threshold, false);
        EXPECT_EQ(field.LevelAt(32, 32), c.centre) << c.threshold;
        EXPECT_EQ(field.LevelAt(0, 0), 0);
    }

    // An error below the threshold leaves the point inactive.
    field.ComputeLevels(100.5, false);
    // The last case left this point at 14, so ComputeLevels must discard earlier levels.
    EXPECT_EQ(field.LevelAt(32, 32), -1);
}

TEST(Heightfield, RaiseLevelNeverLowers)
{
    std::vector<float> heights(9 * 9, 0.0f);
    heightfield field(heights.data(), 9);
    EXPECT_EQ(field.LevelAt(3, 4), -1);
    field.RaiseLevel(3, 4, 5);
    field.RaiseLevel(3, 4, 2);
    EXPECT_EQ(field.LevelAt(3, 4), 5);
    field.RaiseLevel(3, 4, 40);
    // A request for 40 is capped at 14.
    EXPECT_EQ(field.LevelAt(3, 4), 14);
}

TEST(Heightfield, RefusesSizesThatAreNotPowersOfTwoPlusOne)
{
    std::vector<float> heights(100 * 100, 0.0f);
    EXPECT_THROW(heightfield(heights.data(), 100), std::invalid_argument);
    // 64 is itself a power of two; the grid needs one more sample per side, 65, to close its last
    // cell.
    EXPECT_THROW(heightfield(heights.data(), 64), std::invalid_argument);
}

}  // namespace
