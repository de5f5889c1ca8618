/*
 * Checks the typed box index through its public interface: replacing and removing entries, the
 * version count, and the frustum query. The frustum test compares the index with a plain loop over
 * the same boxes that calls the same IntersectsBox, so it checks the tree walk and the ordering,
 * not the frustum arithmetic.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "core/db/base/CZKDBBoxIndex.h"

using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;
using ZKSmartDB::CZKDBBoxIndex;

namespace {

CZKIMBoundingBox Box(double x0, double y0, double z0, double x1, double y1, double z1)
{
    return CZKIMBoundingBox(CZKIMPosition(x0, y0, z0), CZKIMPosition(x1, y1, z1));
}

// Looks along +y with z up from the default position.
ZKSmartPyramid::SZKTLCamera AlongY()
{
    ZKSmartPyramid::SZKTLCamera camera;
    camera.direction = CZKIMVector(0, 1, 0);
    camera.up = CZKIMVector(0, 0, 1);
    camera.nearPlane = 1.0;
    camera.farPlane = 1000.0;
    camera.fov = M_PI / 3.0;
    camera.aspect = 1.5;
    return camera;
}

}  // namespace

TEST(CZKDBBoxIndex, ReplacesRemovesAndFindsTouchingBoxes)
{
    int a = 0, b = 0, c = 0;
    CZKDBBoxIndex<int> index;
    index.Insert(&a, Box(0, 0, 0, 1, 1, 1));
    index.Insert(&b, Box(5, 5, 5, 6, 6, 6));
    // Moves b away from its first box; the later query at (5, 5, 5) would still find it if the old
    // entry stayed.
    index.Insert(&b, Box(2, 0, 0, 3, 1, 1));
    index.Insert(&c, CZKIMBoundingBox());
    EXPECT_EQ(index.Size(), 2u);
    EXPECT_FALSE(index.Contains(&c));

    std::vector<int*> found;
    // The query spans x from 1 to 2 and so meets a at its face x = 1 and b at x = 2.
    index.Query(Box(1, 0, 0, 2, 1, 1), found);
    EXPECT_EQ(found.size(), 2u) << "boxes that only touch the query are found";
    found.clear();
    index.Query(Box(5, 5, 5, 6, 6, 6), found);
    EXPECT_TRUE(found.empty()) << "the replaced box is gone";

    index.Remove(&a);
    index.Remove(&c);
    found.clear();
    index.Query(Box(-10, -10, -10, 10, 10, 10), found);
    EXPECT_EQ(found, (std::vector<int*>{&b}));
}

TEST(CZKDBBoxIndex, VersionChangesWithEveryChangeOfTheContents)
{
    int a = 0, b = 0;
    CZKDBBoxIndex<int> index;
    std::uint64_t version = index.Version();
    // Compares with the version last seen and then remembers the new one, so each call judges only
    // the steps since the call before. It asks for a rise, not for a rise of one.
    const auto changed = [&index, &version] {
        const bool grew = index.Version() > version;
        version = index.Version();
        return grew;
    };
    index.Insert(&a, Box(0, 0, 0, 1, 1, 1));
    EXPECT_TRUE(changed()) << "insert";
    index.Insert(&a, Box(2, 0, 0, 3, 1, 1));
    EXPECT_TRUE(changed()) << "replace";
    index.Remove(&b);
    index.Insert(&b, CZKIMBoundingBox());
    std::vector<int*> found;
    index.Query(Box(-10, -10, -10, 10, 10, 10), found);
    EXPECT_FALSE(changed()) << "absent removal, empty box and queries change nothing";
    index.Remove(&a);
    EXPECT_TRUE(changed()) << "remove";
    // Gives Clear something to remove and takes the version after it, so that the insertion is not
    // counted.
    index.Insert(&b, Box(0, 0, 0, 1, 1, 1));
    version = index.Version();
    index.Clear();
    EXPECT_TRUE(changed()) << "clear";
}

TEST(CZKDBBoxIndex, FrustumQueryMatchesATestOfEveryBoxNearestFirst)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> place(-800, 800), size(0.5, 20);
    // Sized once, as the index stores the addresses of the elements.
    std::vector<int> values(3000);
    std::vector<CZKIMBoundingBox> boxes;
    CZKDBBoxIndex<int> index;
    for (int& value : values) {
        const double x = place(random), y = place(random) + 500, z = place(random) / 4;
        boxes.push_back(Box(x, y, z, x + size(random), y + size(random), z + size(random)));
        index.Insert(&value, boxes.back());
    }
    const ZKSmartPyramid::SZKTLCamera camera = AlongY();
    const ZKSmartTool::SZKTLFrustum frustum = ZKSmartTool::SZKTLFrustum::FromCamera(camera);

    std::vector<std::pair<double, int*>> expected;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const CZKIMPosition low = boxes[i].LowPt(), high = boxes[i].HighPt();
        const double lo[3] = {low.GetX(), low.GetY(), low.GetZ()};
        const double hi[3] = {high.GetX(), high.GetY(), high.GetZ()};
        if (frustum.IntersectsBox(lo, hi))
            expected.emplace_back((boxes[i].MiddlePt() - camera.position).len(), &values[i]);
    }
    // Pairs with equal distances sort by address, while the index leaves them in walk order; the
    // element-by-element comparison relies on the distances being distinct.
    std::sort(expected.begin(), expected.end());
    std::vector<int*> found;
    index.QueryFrustum(frustum, camera.position, found);
    ASSERT_EQ(found.size(), expected.size());
    ASSERT_GT(found.size(), 100u);
    for (std::size_t i = 0; i < found.size(); ++i)
        EXPECT_EQ(found[i], expected[i].second) << i;
}
