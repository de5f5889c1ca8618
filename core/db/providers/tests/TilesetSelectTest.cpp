/*
 * Checks the free functions that judge, place and recognise the tiles of a 3D Tiles tree, with no
 * engine or service running. The error tests build a camera and a box by hand, so the expected
 * pixel size is plain arithmetic. The transform tests push a point through the result and compare
 * where it lands. Nested tilesets are read from small documents written to a temporary folder.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/db/providers/TilesetSelect.h"
#include "testing/TempDir.h"

namespace {

using namespace ZKSmartDB;
using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;
using ZKSmartTool::CZKTLCesiumTile;
using ZKSmartTool::CZKTLCesiumTileset;

CZKIMTransf Moved(double x, double y, double z)
{
    return ZKIM::GeometryPrimitiveResource::translate_transf(CZKIMVector(x, y, z));
}

// A camera at the origin whose pixel at distance d covers d / 1000 units.
ZKSmartPyramid::SZKTLCamera UnitCamera()
{
    ZKSmartPyramid::SZKTLCamera camera;
    // Half this angle has the tangent 0.5, so at distance d the view spans 2 * d * 0.5 = d units,
    // or d / 1000 for each of the 1000 pixels the tests pass.
    camera.fov = 2.0 * std::atan(0.5);
    return camera;
}

CZKIMBoundingBox BoxAt(double distance)
{
    // The centre of the box, not its near face, lies at the distance; the narrow margins below
    // depend on that.
    return CZKIMBoundingBox(CZKIMPosition(distance - 1, -1, -1), CZKIMPosition(distance + 1, 1, 1));
}

TEST(TilesetSelect, ErrorLimitGrowsWithThePixelSize)
{
    // pixel size (scene units) -> limit in pixels
    const struct
    {
        double distance;
        double limit;
    } bands[] = {{100, 2}, {200, 2}, {1000, 4}, {1999, 4}, {10000, 8}, {19000, 8}, {25000, 16}};
    const ZKSmartPyramid::SZKTLCamera camera = UnitCamera();
    for (const auto& band : bands) {
        const double pixel = band.distance / 1000.0;
        CZKTLCesiumTile tile;
        // At distance 1000 a pixel covers 1 unit and the limit is 4 pixels, so an error just under
        // 4 units is fine enough and one just over is not; at 10000 the edge is 8 * 10 = 80 units.
        tile.SetGeometricError(band.limit * pixel * (1 - 1e-9));
        EXPECT_TRUE(CheckGeoError(camera, 1000.0, BoxAt(band.distance), tile)) << band.distance;
        tile.SetGeometricError(band.limit * pixel * (1 + 1e-9));
        EXPECT_FALSE(CheckGeoError(camera, 1000.0, BoxAt(band.distance), tile)) << band.distance;
    }
}

TEST(TilesetSelect, DegenerateViewsDecideWithoutDividingByZero)
{
    const ZKSmartPyramid::SZKTLCamera camera = UnitCamera();
    CZKTLCesiumTile coarse;
    coarse.SetGeometricError(5.0);
    CZKTLCesiumTile exact;
    const CZKIMBoundingBox onCamera(CZKIMPosition(-1, -1, -1), CZKIMPosition(1, 1, 1));
    // The box is centred on the camera, so the distance and the pixel size are zero: a tile with
    // an error of 5 must be refined.
    EXPECT_FALSE(CheckGeoError(camera, 1000.0, onCamera, coarse));
    EXPECT_TRUE(CheckGeoError(camera, 1000.0, onCamera, exact));
    // With no pixels, or below with no view angle, the tile counts as fine enough and is not
    // refined.
    EXPECT_TRUE(CheckGeoError(camera, 0.0, BoxAt(10), coarse));
    ZKSmartPyramid::SZKTLCamera flat = camera;
    flat.fov = 0.0;
    EXPECT_TRUE(CheckGeoError(flat, 1000.0, BoxAt(10), coarse));
}

TEST(TilesetSelect, TileTransformsAccumulateUpToTheRoot)
{
    CZKTLCesiumTileset tileset;
    CZKTLCesiumTile& root = tileset.GetRootTile();
    root.SetTransf(Moved(100, 0, 0));
    CZKTLCesiumTile child;
    child.SetTransf(ZKIM::GeometryPrimitiveResource::scale_transf(2.0));
    CZKTLCesiumTile grandchild;
    grandchild.SetTransf(Moved(0, 1, 0));
    child.AddSubTile(grandchild);
    root.AddSubTile(child);
    const CZKTLCesiumTile& leaf = *root.GetSubTileAry()[0]->GetSubTileAry()[0];
    // The leaf's own transform applies first: (0,1,0), doubled by the child to (0,2,0), then moved
    // by the root to (100,2,0). The opposite order would give (200,1,0).
    EXPECT_EQ(CZKIMPosition(0, 0, 0) * GetTileTransf(leaf), CZKIMPosition(100, 2, 0));
    EXPECT_EQ(GetContentTransf(leaf, GetTileTransf(leaf)), GetTileTransf(leaf));
    tileset.EnableZUpAxis(true);
    // A Z-up content point keeps its up axis: the reader's turn is undone first.
    EXPECT_EQ(CZKIMPosition(0, 0, 1) * GetContentTransf(leaf, CZKIMTransf()), CZKIMPosition(0, 1, 0));
}

TEST(TilesetSelect, NestedTilesetContentIsTheJsonExtensionInAnyCase)
{
    EXPECT_TRUE(IsTilesetContent(L"a/b.json"));
    EXPECT_TRUE(IsTilesetContent(L"a/B.JSON"));
    EXPECT_TRUE(IsTilesetContent(L"x.Json"));
    EXPECT_FALSE(IsTilesetContent(L"a/b.b3dm"));
    EXPECT_FALSE(IsTilesetContent(L"json"));
}

TEST(TilesetSelect, NestedTilesetsKeepTheirOwnerTransform)
{
    TempDir dir;
    // These members have no braces of their own: they are spliced into the root object, and the
    // "}}" closes the root and the document.
    const char* body = R"("geometricError": 1, "boundingVolume": {"box": [0,0,0, 1,0,0, 0,1,0, 0,0,1]})";
    dir.write("plain.json", std::string(R"({"asset": {"version": "1.0"}, "root": {)") + body + "}}");
    dir.write("moved.json", std::string(R"({"asset": {"version": "1.0"}, "root": {"transform": )"
                                        R"([1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,5,1], )") +
                                body + "}}");
    const CZKIMTransf owner = Moved(10, 0, 0);

    CZKTLCesiumTileset plain;
    ASSERT_TRUE(LoadNestedTileset(plain, dir.wide() + L"plain.json", owner));
    EXPECT_EQ(GetTileTransf(plain.GetRootTile()), owner);

    CZKTLCesiumTileset moved;
    ASSERT_TRUE(LoadNestedTileset(moved, dir.wide() + L"moved.json", owner));
    // The last four numbers of the transform hold its translation, so the root's own 5 in z adds
    // to the owner's 10 in x.
    EXPECT_EQ(CZKIMPosition(0, 0, 0) * GetTileTransf(moved.GetRootTile()), CZKIMPosition(10, 0, 5));

    CZKTLCesiumTileset missing;
    EXPECT_FALSE(LoadNestedTileset(missing, dir.wide() + L"missing.json", owner));
    EXPECT_FALSE(LoadNestedTileset(missing, L"", owner));
}

}  // namespace
