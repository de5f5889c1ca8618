// The density octree, target levels, geometric errors and tile names of the tiled import.
#include <gtest/gtest.h>

#include "core/db/import/CZKDBZkgImportWalker.h"
#include "core/db/import/DensityOctree.h"

namespace ImportTest {
namespace {

using namespace ZKSmartDB;
using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;

TEST(DensityOctree, TargetLevelFollowsTheDensityWithinThreeToEight)
{
    struct Case
    {
        std::uint32_t triangles;
        double area;
        std::uint32_t level;
    };
    // The first and third cases stop at the lower bound 3 and the fourth at the upper bound 8. An
    // area of 0 has no density and gets the finest level, 8.
    for (const Case& c : {Case{1000, 1000.0, 3}, Case{4096, 1.0, 7}, Case{1, 1000.0, 3}, Case{1u << 30, 1.0, 8},
                          Case{10, 0.0, 8}}) {
        EXPECT_EQ(TargetLevel(c.triangles, c.area), c.level) << c.triangles << " over " << c.area;
    }
}

TEST(DensityOctree, GeometricErrorByNodeWidth)
{
    // The expected values are the diagonal of the node, width times the root of 3, over a divisor
    // that changes with the width: 512 * 1.7321 / 16 = 55.43, but 256 * 1.7321 / 128 = 3.46. The
    // 2048 node divides by 32.
    EXPECT_DOUBLE_EQ(NodeGeometricError(512.0), 55.42562584220407);
    EXPECT_DOUBLE_EQ(NodeGeometricError(256.0), 3.4641016151377544);
    EXPECT_DOUBLE_EQ(NodeGeometricError(64.0), 0.8660254037844386);
    EXPECT_DOUBLE_EQ(NodeGeometricError(2048.0), 110.85125168440814);
}

TEST(DensityOctree, BoxOnACellBoundaryTouchesBothCells)
{
    // The high x of 512 lies exactly on the border between the cells 0..512 and 512..1024, and
    // both are wanted. In y and z the box stays within one cell, so the count is 2.
    const auto cells = SZKDBOctDensityTree::GetGridCells(
        CZKIMBoundingBox(CZKIMPosition(10, 10, 10), CZKIMPosition(512, 20, 20)), 512.0);
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_DOUBLE_EQ(cells[0].LowPt().GetX(), 0.0);
    EXPECT_DOUBLE_EQ(cells[1].LowPt().GetX(), 512.0);
    EXPECT_DOUBLE_EQ(cells[1].HighPt().GetX(), 1024.0);
}

TEST(DensityOctree, FullCounterSpillsIntoBuckets)
{
    SZKDBOctDensityNode node;
    // The arguments are the centre, the width, the level, the parent, the octant and the bucket
    // index. This node is a root with bucket index 0.
    node.SetCell(CZKIMPosition(256, 256, 256), 512.0, 0, nullptr, 0, 0);
    SZKDBTilePiece a, b, c;
    a.level = b.level = c.level = 3;
    EXPECT_EQ(node.AddTriangles(65000, &a), &node);
    // 65000 + 600 = 65600 no longer fits the node's counter, so the piece goes to a bucket, which
    // stands for the same cell and therefore keeps level 0.
    SZKDBOctDensityNode* bucket = node.AddTriangles(600, &b);
    ASSERT_NE(bucket, &node);
    EXPECT_EQ(bucket->BucketIndex(), 1u);
    EXPECT_EQ(bucket->Level(), 0);
    // A spill does not close the node: 65000 + 500 = 65500 still fits, so the smaller piece is
    // counted in the node itself and no second bucket is made.
    EXPECT_EQ(node.AddTriangles(500, &c), &node);
    EXPECT_EQ(node.passCount, 65500u);
    EXPECT_EQ(node.buckets.size(), 1u);
}

TEST(DensityOctree, CollectWithGeometrySkipsNodesTheGeometryMisses)
{
    SZKDBOctDensityTree tree(512.0, 0);
    SZKDBOctDensityOper oper;
    oper.collectLevel = 1;
    ZKSmartZkg::SZKLGZkgGeoTrangle set;
    set.positions = {CZKIMPosition(10, 10, 10), CZKIMPosition(20, 10, 10), CZKIMPosition(10, 20, 10)};
    set.indices = {0, 1, 2};
    oper.geometry[ZKSmartPyramid::SZKTLMat()].AddGeoTrangle(set);
    // The box reaches into all eight children of the 512 cell, which is split at 256. The triangle
    // lies between 10 and 20, so only octant 0 is collected.
    tree.Apply(CZKIMBoundingBox(CZKIMPosition(0, 0, 0), CZKIMPosition(500, 500, 500)), oper);
    ASSERT_EQ(oper.collected.size(), 1u);
    EXPECT_EQ((*oper.collected.begin())->Octant(), 0u);
}

TEST(TileNames, CellAndPathFoldersFollowTheNodePath)
{
    CZKDBZkgImportWalker walker(nullptr, L"/out/", nullptr);
    SZKDBOctDensityNode root;
    root.SetCell(CZKIMPosition(-256, 256, 1280), 512.0, 0, nullptr, 0, 0);
    std::wstring cell, path, base;
    // A root is named by its cell index, the centre divided by the width and rounded down: -256 /
    // 512 gives -1, 256 / 512 gives 0 and 1280 / 512 gives 2.
    walker.GetTileNames(root, cell, path, base);
    EXPECT_EQ(base, L"-1_0_2");
    EXPECT_TRUE(cell.empty());

    // Elements from the node up: 3-0, 5-0, 1-2, 0-0, 7-0, 2-0.
    std::vector<std::unique_ptr<SZKDBOctDensityNode>> chain;
    SZKDBOctDensityNode* parent = &root;
    const std::uint32_t octants[] = {2, 7, 0, 1, 5, 3};
    const std::uint32_t buckets[] = {0, 0, 0, 2, 0, 0};
    for (int i = 0; i < 6; ++i) {
        chain.push_back(std::make_unique<SZKDBOctDensityNode>());
        // Each node hangs below the one before it. The centre and width are dummies, since below
        // the root a name is built from octant and bucket alone.
        chain.back()->SetCell(CZKIMPosition(0, 0, 0), 1.0, i + 1, parent, octants[i], buckets[i]);
        parent = chain.back().get();
    }
    // The first four elements, counted from the node upwards, become the path folder and the two
    // nearest the root remain as the file name.
    walker.GetTileNames(*chain.back(), cell, path, base);
    EXPECT_EQ(cell, L"-1_0_2");
    EXPECT_EQ(path, L"3-0_5-0_1-2_0-0");
    EXPECT_EQ(base, L"7-0_2-0");
    SZKDBTileWriteCtx context;
    context.cellFolder = cell;
    context.pathFolder = path;
    EXPECT_EQ(context.MakeUri(base + L".b3dm"), L"3-0_5-0_1-2_0-0/7-0_2-0.b3dm");

    // With only two elements there is no path folder, and the file name equals that of the deeper
    // node. The folder is what keeps the two apart. The strings still hold the earlier result, so
    // this also shows that they are reset.
    walker.GetTileNames(*chain[1], cell, path, base);
    EXPECT_EQ(base, L"7-0_2-0");
    EXPECT_TRUE(path.empty());
    context.pathFolder.clear();
    context.groupFolder = L"0";
    // MakeUri takes the path folder first, then the cell folder, then the group folder. The group
    // "0" is set here but the cell folder goes before it.
    EXPECT_EQ(context.MakeUri(base + L".b3dm"), L"-1_0_2/7-0_2-0.b3dm");
    context.cellFolder.clear();
    EXPECT_EQ(context.MakeUri(L"x.json"), L"0/x.json");
}

}  // namespace
}  // namespace ImportTest
