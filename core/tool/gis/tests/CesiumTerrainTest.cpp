/*
 * Exercises a tree of terrain tiles and the manager that owns its roots, from reading a layer
 * description to writing whole tile sets. Loading a layer fills per-level tile ranges and creates
 * the root nodes; nodes then create children on request and load geometry separately. The build
 * tests pass an area through a callback object, which also records progress, and inspect the files
 * written. Node rectangles are in radians while areas given to the manager are in degrees, and
 * terrain rows count from the south.
 */
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gdal_priv.h>
#include <gtest/gtest.h>

#include "core/tool/gis/terrain/CZKTLCesiumTer.h"
#include "core/tool/gis/terrain/CZKTLCesiumTerMgr.h"
#include "core/tool/gis/terrain/chunk/CTBException.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "testing/TempDir.h"

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKSmartTool::CZKTLCesiumTer;
using ZKSmartTool::CZKTLCesiumTerMgr;
using ZKSmartTool::IZKTLCesiumTer;
using ZKSmartTool::IZKTLCesiumTerCall;
using ZKSmartTool::IZKTLCesiumTerMgr;
using ZKSmartTool::SZKTLCesiumLodInfo;
using ZKSmartTool::SZKTLCesiumTileKey;

namespace {

constexpr double kTerrainPi = 3.141592653589793;

SZKTLCesiumTileKey key(int level, int x, int y)
{
    SZKTLCesiumTileKey k;
    k.level = level;
    k.x = x;
    k.y = y;
    return k;
}

// Plays the part of the caller during a build: it supplies the area and keeps what is reported
// back, so a test can compare the announced total with the steps that arrived.
class RecordingCall : public IZKTLCesiumTerCall
{
public:
    // While this is false, GetBox still fills both corners but its result tells the builder that
    // there is no area.
    bool hasBox = false;
    CZKIMPosition minimum;
    CZKIMPosition maximum;
    unsigned int total = 0;
    // Indices are kept in order of arrival, which lets a test check both their number and the last
    // one.
    std::vector<unsigned int> progress;

    void SetTotal(unsigned int tileCount) override { total = tileCount; }
    void OnProgress(unsigned int index) override { progress.push_back(index); }
    bool GetBox(CZKIMPosition& min, CZKIMPosition& max) override
    {
        min = minimum;
        max = maximum;
        return hasBox;
    }
};

std::string readText(const std::filesystem::path& path)
{
    // Binary mode keeps the bytes as written for exact comparison. A file that cannot be opened
    // reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A layer.json whose levels are the given "available" entries.
std::wstring writeLayer(const TempDir& dir, const std::string& available)
{
    // The name is fixed, so each call in the same folder replaces the previous layer.
    dir.write("layer.json", R"({"tilejson":"2.1.0","available":[)" + available + "]}");
    return dir.wide("layer.json");
}

// Level 0 has columns 0 and 1, the two roots. Level 1 has columns 1 and 2 in rows 0 and 1, so each
// root has just one available column beneath it.
const std::string kTwoRootsAndLevel1 =
    R"([{"startX":0,"startY":0,"endX":1,"endY":0}],[{"startX":1,"startY":0,"endX":2,"endY":1}])";

// A Float32 GeoTIFF in EPSG:4326 of 32 x 32 cells over (-10, -10) to (-9, -9).
void writeDem(const std::filesystem::path& path)
{
    GDALAllRegister();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
    // A fatal assertion only leaves this helper; the calling test carries on.
    ASSERT_NE(driver, nullptr);
    GDALDataset* dataset = driver->Create(path.string().c_str(), 32, 32, 1, GDT_Float32, nullptr);
    ASSERT_NE(dataset, nullptr);
    // The origin is the north-west corner (-10, -9). The row step is negative because rows run
    // south, so 32 rows of 1/32 degree end at -10.
    double geoTransform[6] = {-10.0, 1.0 / 32, 0, -9.0, 0, -1.0 / 32};
    dataset->SetGeoTransform(geoTransform);
    OGRSpatialReference srs;
    srs.importFromEPSG(4326);
    dataset->SetSpatialRef(&srs);
    std::vector<float> heights(32 * 32);
    // The surface is a plane with different slopes per column and row, from 100 in the north-west
    // corner to 100 + 310 + 93 = 503 in the south-east.
    for (int row = 0; row < 32; ++row)
        for (int column = 0; column < 32; ++column)
            heights[row * 32 + column] = 100.0f + 10.0f * column + 3.0f * row;
    EXPECT_EQ(dataset->GetRasterBand(1)->RasterIO(GF_Write, 0, 0, 32, 32, heights.data(), 32, 32, GDT_Float32, 0, 0,
                                                  nullptr),
              CE_None);
    // Closing the dataset writes it out, so later code can open the file by path.
    GDALClose(dataset);
}

std::string rangeText(int startX, int startY, int endX, int endY)
{
    return "[{\"endX\":" + std::to_string(endX) + ",\"endY\":" + std::to_string(endY) +
           ",\"startX\":" + std::to_string(startX) + ",\"startY\":" + std::to_string(startY) + "}]";
}

}  // namespace

TEST(CesiumTer, RootRectangleBoxAndGeometricError)
{
    TempDir dir;
    CZKTLCesiumTerMgr manager;
    ASSERT_TRUE(manager.LoadLayerJson(writeLayer(dir, kTwoRootsAndLevel1)));
    ASSERT_EQ(manager.GetRootTerAry().size(), 2u);
    // The cast reaches members that the tests use on the concrete tile class.
    auto* east = static_cast<CZKTLCesiumTer*>(manager.GetRootTerAry()[1]);
    EXPECT_EQ(east->GetTileKey().x, 1);
    // Each of the two roots spans 180 degrees of longitude and the full latitude range, so the
    // eastern one runs from 0 to pi.
    EXPECT_NEAR(east->GetRect().west, 0.0, 1e-15);
    EXPECT_NEAR(east->GetRect().east, kTerrainPi, 1e-15);
    EXPECT_NEAR(east->GetRect().south, -kTerrainPi / 2, 1e-15);
    EXPECT_NEAR(east->GetRect().north, kTerrainPi / 2, 1e-15);
    EXPECT_DOUBLE_EQ(east->GetGeometricError(), 77067.33977995862);
    EXPECT_NEAR(east->GetBox().LowPt().GetZ(), -329.0, 1e-9);
    EXPECT_NEAR(east->GetBox().HighPt().GetZ(), 6970.0, 1e-9);
    EXPECT_NEAR(east->GetDegreeBox().HighPt().GetX(), 180.0, 1e-12);
    EXPECT_NEAR(east->GetDegreeBox().LowPt().GetY(), -90.0, 1e-12);
    EXPECT_EQ(east->GetTerMgr(), &manager);
    // Loading the layer creates the node without its geometry.
    EXPECT_FALSE(east->IsLoaded());
}

TEST(CesiumTer, FileKeysAndFlippedRows)
{
    TempDir dir;
    CZKTLCesiumTerMgr manager;
    ASSERT_TRUE(manager.LoadLayerJson(writeLayer(dir, kTwoRootsAndLevel1)));
    // The layer describes only levels 0 and 1, so the keys of this level 3 node come from its own
    // numbers and not from the ranges.
    CZKTLCesiumTer node(&manager, key(3, 5, 2), 0, 10);
    EXPECT_EQ(node.GetTileFile(), L"3/5/2.terrain");
    const SZKTLCesiumTileKey flipped = node.GetFlipKey();
    EXPECT_EQ(flipped.level, 3);
    EXPECT_EQ(flipped.x, 5);
    // Level 3 has 8 rows, so row 2 from one side is row 8 - 1 - 2 = 5 from the other. The column
    // does not change.
    EXPECT_EQ(flipped.y, 5);
    EXPECT_EQ(node.GetImageKey(flipped), L"wmi/3/5/5");
    // The error halves with each level, so three levels below the root it is an eighth.
    EXPECT_DOUBLE_EQ(node.GetGeometricError(), 77067.33977995862 / 8);
}

TEST(CesiumTer, ChildrenFollowTheAvailableRanges)
{
    TempDir dir;
    CZKTLCesiumTerMgr manager;
    ASSERT_TRUE(manager.LoadLayerJson(writeLayer(dir, kTwoRootsAndLevel1)));
    IZKTLCesiumTer* west = manager.GetRootTerAry()[0];
    IZKTLCesiumTer* east = manager.GetRootTerAry()[1];
    // With false the call only returns children that already exist; passing true creates them.
    EXPECT_TRUE(west->GetSubTerAry(false).empty());

    // Level 1 holds columns 1..2, rows 0..1.
    const std::vector<IZKTLCesiumTer*>& westChildren = west->GetSubTerAry(true);
    // Column 0 splits into columns 0 and 1, of which only 1 is in the range; both rows are. The
    // eastern root likewise splits into 2 and 3 and keeps 2.
    ASSERT_EQ(westChildren.size(), 2u);
    EXPECT_EQ(westChildren[0]->GetTileKey().x, 1);
    EXPECT_EQ(westChildren[0]->GetTileKey().y, 0);
    EXPECT_EQ(westChildren[1]->GetTileKey().x, 1);
    EXPECT_EQ(westChildren[1]->GetTileKey().y, 1);
    const std::vector<IZKTLCesiumTer*>& eastChildren = east->GetSubTerAry(true);
    ASSERT_EQ(eastChildren.size(), 2u);
    EXPECT_EQ(eastChildren[0]->GetTileKey().x, 2);
    EXPECT_EQ(eastChildren[1]->GetTileKey().y, 1);
    EXPECT_EQ(eastChildren[0]->GetTileKey().level, 1);

    // The pointer is kept to show that a second request returns the same nodes instead of building
    // new ones.
    const IZKTLCesiumTer* first = westChildren[0];
    EXPECT_EQ(west->GetSubTerAry(true).size(), 2u);
    EXPECT_EQ(west->GetSubTerAry(true)[0], first);
    // The deepest available level has no children.
    EXPECT_TRUE(westChildren[0]->GetSubTerAry(true).empty());
}

TEST(CesiumTer, FlatTileLoadsAndBrokenFilesAreRejected)
{
    TempDir dir;
    CZKTLCesiumTerMgr manager;
    ASSERT_TRUE(manager.LoadLayerJson(writeLayer(dir, kTwoRootsAndLevel1)));
    CZKTLCesiumTer flat(&manager, key(1, 1, 1), 0, 10);
    ASSERT_TRUE(flat.CreateFlatTer());
    EXPECT_TRUE(flat.IsLoaded());
    EXPECT_FALSE(flat.GetTerBuffer().positions.empty());
    EXPECT_FALSE(flat.GetTerBuffer().indices.empty());
    // Asking again for a tile that is already loaded succeeds as well.
    EXPECT_TRUE(flat.CreateFlatTer());
    // The skirt hangs below the flat surface.
    EXPECT_LT(flat.GetBox().LowPt().GetZ(), 0.0);
    // Level 1 columns are 90 degrees wide, so column 1 starts at -90 degrees, which is -pi / 2.
    EXPECT_NEAR(flat.GetBox().LowPt().GetX(), -kTerrainPi / 2, 1e-9);

    // The flat tile is built in memory: no temporary folder is needed.
    const char* temporary = std::getenv("TMPDIR");
    // The value is copied because changing the environment can invalidate the pointer that getenv
    // returned.
    const std::string saved = temporary != nullptr ? temporary : "";
    // Any attempt to create a temporary file would now fail, and the build with it.
    setenv("TMPDIR", (dir.path() / "no such folder").c_str(), 1);
    CZKTLCesiumTer inMemory(&manager, key(1, 0, 1), 0, 10);
    const bool built = inMemory.CreateFlatTer();
    // The variable is restored before the result is checked, and removed again if it was not set,
    // so that later tests see the original environment.
    if (temporary != nullptr)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
    EXPECT_TRUE(built);

    CZKTLCesiumTer missing(&manager, key(1, 1, 0), 0, 10);
    EXPECT_FALSE(missing.LoadTerFile(dir.wide("none/1/1/0.terrain")));
    dir.write("1/1/0.terrain", "not a terrain tile at all, far too short");
    EXPECT_FALSE(missing.LoadTerFile(dir.wide("1/1/0.terrain")));
    EXPECT_FALSE(missing.IsLoaded());
    // A tile file that cannot be parsed is deleted by the failed load, so callers must not pass a
    // file they need to keep.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "1/1/0.terrain"));
}

TEST(CesiumTer, LodInfoCoversTheNodeWithWebMercatorTiles)
{
    TempDir dir;
    CZKTLCesiumTerMgr manager;
    ASSERT_TRUE(manager.LoadLayerJson(writeLayer(dir, kTwoRootsAndLevel1)));

    // The western root spans both image rows of level 0.
    const std::vector<SZKTLCesiumLodInfo> root = manager.GetRootTerAry()[0]->GetLodInfo();
    // Image rows count from the north, the opposite of terrain rows: row 0 covers the upper half
    // of the tile, v from 0.5 to 1, and row 1 the lower half.
    ASSERT_EQ(root.size(), 2u);
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(root[row].imageKey.level, 0);
        EXPECT_EQ(root[row].imageKey.x, 0);
        EXPECT_EQ(root[row].imageKey.y, row);
        EXPECT_NEAR(root[row].imageUv.west, 0.0, 1e-12);
        EXPECT_NEAR(root[row].imageUv.east, 1.0, 1e-12);
        EXPECT_NEAR(root[row].imageUv.south, 0.0, 1e-12);
        EXPECT_NEAR(root[row].imageUv.north, 1.0, 1e-12);
    }
    EXPECT_NEAR(root[0].terUv.north, 1.0, 1e-12);
    EXPECT_NEAR(root[0].terUv.south, 0.5, 1e-12);
    EXPECT_NEAR(root[1].terUv.north, 0.5, 1e-12);
    EXPECT_NEAR(root[1].terUv.south, 0.0, 1e-12);
    // The image rectangle is in Web Mercator metres, and row 1 ends at the southern limit of that
    // projection.
    EXPECT_NEAR(root[1].rect.south, -20037508.342789244, 1e-6);

    // Image tiles that only touch the node's east and south borders stay out.
    CZKTLCesiumTer node(&manager, key(1, 1, 1), 0, 10);
    // The node covers longitude -90 to 0 and latitude 0 to 90. Image column 1 matches it exactly,
    // while column 2 begins at its eastern border and row 2 at the equator.
    const std::vector<SZKTLCesiumLodInfo> infos = node.GetLodInfo();
    ASSERT_EQ(infos.size(), 2u);
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(infos[row].imageKey.level, 1);
        EXPECT_EQ(infos[row].imageKey.x, 1);
        EXPECT_EQ(infos[row].imageKey.y, row);
        EXPECT_NEAR(infos[row].terUv.west, 0.0, 1e-12);
        EXPECT_NEAR(infos[row].terUv.east, 1.0, 1e-12);
    }
    EXPECT_NEAR(infos[1].terUv.south, 0.0, 1e-12);
    EXPECT_NEAR(infos[0].terUv.north, 1.0, 1e-12);
}

TEST(CesiumTerMgr, LayerJsonRangesRootsAndExtent)
{
    TempDir dir;
    // The factory returns a raw pointer that the test owns and deletes at the end.
    IZKTLCesiumTerMgr* manager = ZKSmartTool::CreateCesiumTerMgr();
    EXPECT_FALSE(manager->LoadLayerJson(dir.wide("missing.json")));
    dir.write("empty.json", "{}");
    EXPECT_FALSE(manager->LoadLayerJson(dir.wide("empty.json")));
    // An empty list of levels is refused in the same way as a missing one.
    EXPECT_FALSE(manager->LoadLayerJson(writeLayer(dir, "")));
    EXPECT_TRUE(manager->GetRootTerAry().empty());

    // A null level reads as the range 0, 0, 0, 0.
    ASSERT_TRUE(manager->LoadLayerJson(writeLayer(dir, R"([{"startX":1,"startY":0,"endX":1,"endY":0}],[null])")));
    // Only level 0 supplies roots, and its range starts and ends at column 1.
    ASSERT_EQ(manager->GetRootTerAry().size(), 1u);
    EXPECT_EQ(manager->GetRootTerAry()[0]->GetTileKey().x, 1);
    // The extent comes from the deepest level, not from the root: tile 0, 0 of level 1 spans -180
    // to -90 and -90 to 0 degrees. That is pi / 2 on each side, with its centre at (-135, -45).
    EXPECT_NEAR(manager->GetExtentWidth(), kTerrainPi / 2, 1e-12);
    EXPECT_NEAR(manager->GetExtentHeight(), kTerrainPi / 2, 1e-12);
    EXPECT_NEAR(manager->GetCenterPt().GetX(), -135.0, 1e-9);
    EXPECT_NEAR(manager->GetCenterPt().GetY(), -45.0, 1e-9);
    EXPECT_NEAR(manager->GetBox().LowPt().GetX(), -180.0, 1e-9);
    EXPECT_NEAR(manager->GetBox().HighPt().GetY(), 0.0, 1e-9);

    // Loading again replaces the roots instead of adding to them.
    ASSERT_TRUE(manager->LoadLayerJson(writeLayer(dir, kTwoRootsAndLevel1)));
    ASSERT_TRUE(manager->LoadLayerJson(writeLayer(dir, kTwoRootsAndLevel1)));
    EXPECT_EQ(manager->GetRootTerAry().size(), 2u);
    EXPECT_FALSE(manager->LoadLayerJson(dir.wide("empty.json")));
    // The roots from the last good load survive a load that fails.
    EXPECT_EQ(manager->GetRootTerAry().size(), 2u);
    delete manager;
}

TEST(CesiumTerMgr, LayerSchemeIsReadFromEitherKey)
{
    TempDir dir;
    CZKTLCesiumTerMgr manager;
    const std::string levels = R"("available":[[{"startX":0,"startY":0,"endX":1,"endY":0}]])";
    // Either key may name the row scheme, and having neither is accepted. When both are present
    // "scheme" decides, so the last case loads although "schema" says xyz.
    struct Case
    {
        std::string scheme;
        bool loads;
    } cases[] = {{"", true},
                 {R"("scheme":"tms",)", true},
                 {R"("schema":"tms",)", true},
                 {R"("scheme":"xyz",)", false},
                 {R"("schema":"xyz",)", false},
                 {R"("scheme":"tms","schema":"xyz",)", true}};
    for (const Case& c : cases) {
        dir.write("layer.json", "{" + c.scheme + levels + "}");
        EXPECT_EQ(manager.LoadLayerJson(dir.wide("layer.json")), c.loads) << c.scheme;
    }
}

TEST(CesiumTerMgr, BuildFailuresAreReportedNotThrown)
{
    TempDir dir;
    CZKTLCesiumTerMgr manager;

    // A DEM without a spatial reference.
    GDALAllRegister();
    GDALDataset* bare = GetGDALDriverManager()->GetDriverByName("GTiff")->Create(
        (dir.path() / "bare.tif").string().c_str(), 8, 8, 1, GDT_Float32, nullptr);
    ASSERT_NE(bare, nullptr);
    double geoTransform[6] = {10.0, 0.125, 0, 11.0, 0, -0.125};
    // The raster is placed on the ground by its transform, which leaves the spatial reference as
    // the only thing lacking.
    bare->SetGeoTransform(geoTransform);
    GDALClose(bare);
    EXPECT_FALSE(manager.CvtDemFile(dir.wide("bare.tif"), dir.wide("bare"), nullptr));
    EXPECT_EQ(manager.GetLastError(), "The source dataset does not have a spatial reference system assigned");
    // The failure comes before the layer description is written, so no half-finished terrain looks
    // complete.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "bare/layer.json"));

    // An output folder that cannot be made: a file stands in its place.
    writeDem(dir.path() / "dem.tif");
    // A directory cannot be created under a name that a regular file already holds.
    dir.write("blocked", "a file");
    EXPECT_FALSE(manager.CvtDemFile(dir.wide("dem.tif"), dir.wide("blocked"), nullptr));
    EXPECT_EQ(manager.GetLastError(), "Failed to open file");
    RecordingCall call;
    call.hasBox = true;
    call.minimum = CZKIMPosition(10.001, 20.001, 0);
    call.maximum = CZKIMPosition(10.004, 20.004, 0);
    EXPECT_FALSE(manager.CreateFlatTerrain(dir.wide("blocked"), &call));
    EXPECT_EQ(manager.GetLastError(), "Failed to open file");

    // An inverted area.
    call.minimum = CZKIMPosition(10.004, 20.001, 0);
    call.maximum = CZKIMPosition(10.001, 20.004, 0);
    EXPECT_FALSE(manager.CreateFlatTerrain(dir.wide("flat"), &call));
    EXPECT_FALSE(manager.CvtDemFile(dir.wide("dem.tif"), dir.wide("inverted"), &call));
    // The three builders share the same check of the area, and here it is the corners, not the
    // source, that the error reports.
    EXPECT_FALSE(manager.CvtWmtsDem(call.minimum, call.maximum, L"http://127.0.0.1:9", dir.wide("wmts"), nullptr));
    EXPECT_EQ(manager.GetLastError(), "The minimum X value is greater than the maximum X value");

    // A success clears the last error.
    call.minimum = CZKIMPosition(10.001, 20.001, 0);
    call.maximum = CZKIMPosition(10.004, 20.004, 0);
    EXPECT_TRUE(manager.CreateFlatTerrain(dir.wide("flat"), &call));
    // The error text belongs to the latest build, so an empty string after success means nothing
    // older lingers.
    EXPECT_EQ(manager.GetLastError(), "");
}

TEST(CesiumTerMgr, InitByBoxCoversSixteenLevels)
{
    CZKTLCesiumTerMgr manager;
    ASSERT_TRUE(manager.InitByBox(CZKIMPosition(116.2, 39.7, 0), CZKIMPosition(117.2, 40.7, 0)));
    // The levels are numbered 0 to 15, so the deepest one is a level below the count.
    ASSERT_EQ(manager.GetAvailableLevelCount(), 16);
    ASSERT_EQ(manager.GetRootTerAry().size(), 1u);
    // The box lies wholly east of longitude 0, so the western root is not created.
    EXPECT_EQ(manager.GetRootTerAry()[0]->GetTileKey().x, 1);
    // Level-15 tiles are 180 / 32768 degrees wide.
    constexpr double tile = 180.0 / 32768;
    ASSERT_EQ(manager.GetAvailableRanges(15).size(), 1u);
    const auto& range = manager.GetAvailableRanges(15).front();
    // The index is the offset from -180 in tile widths, rounded down: 296.2 / (180 / 32768) is
    // about 53921.6, giving column 53921. Rows work the same way from -90, where 130.7 degrees
    // gives row 23793.
    EXPECT_EQ(range.startX, static_cast<int>((116.2 + 180) / tile));
    EXPECT_EQ(range.endY, static_cast<int>((40.7 + 90) / tile));
    EXPECT_NEAR(manager.GetBox().LowPt().GetX(), range.startX * tile - 180, 1e-9);
    // Range ends are inclusive, so the far edge of the last tile lies at index + 1. The manager's
    // box therefore grows outward to whole tiles instead of keeping the corners passed in.
    EXPECT_NEAR(manager.GetBox().HighPt().GetY(), (range.endY + 1) * tile - 90, 1e-9);
    EXPECT_NEAR(manager.GetExtentWidth(), (range.endX - range.startX + 1) * tile * kTerrainPi / 180, 1e-12);

    // An inverted box is refused and leaves the ranges alone.
    EXPECT_FALSE(manager.InitByBox(CZKIMPosition(2, 0, 0), CZKIMPosition(1, 1, 0)));
    EXPECT_EQ(manager.GetLastError(), "The minimum X value is greater than the maximum X value");
    EXPECT_EQ(manager.GetAvailableLevelCount(), 16);
}

TEST(CesiumTerMgr, FlatTerrainNeedsAnAreaAndWritesEveryLevel)
{
    TempDir dir;
    CZKTLCesiumTerMgr manager;
    EXPECT_FALSE(manager.CreateFlatTerrain(dir.wide("flat"), nullptr));
    RecordingCall noBox;
    EXPECT_FALSE(manager.CreateFlatTerrain(dir.wide("flat"), &noBox));
    // Both refusals, without a callback and with one that has no area, happen before the output
    // folder is created.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "flat"));

    RecordingCall call;
    call.hasBox = true;
    call.minimum = CZKIMPosition(10.001, 20.001, 0);
    call.maximum = CZKIMPosition(10.004, 20.004, 0);
    ASSERT_TRUE(manager.CreateFlatTerrain(dir.wide("flat"), &call));
    // Each announced tile is reported once, and since the indices start at 0 the last is one less
    // than the total.
    EXPECT_EQ(call.progress.size(), call.total);
    ASSERT_FALSE(call.progress.empty());
    EXPECT_EQ(call.progress.back(), call.total - 1);
    // Longitude 10 falls in the eastern root, column 1, so nothing is written for column 0.
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "flat/0/1/0.terrain"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "flat/0/0/0.terrain"));
    const std::string layer = readText(dir.path() / "flat/layer.json");
    EXPECT_NE(layer.find(R"("name":"flatterrain")"), std::string::npos);
    // Only the root tile that was written is advertised.
    EXPECT_NE(layer.find(R"("available":[[{"endX":1,"endY":0,"startX":1,"startY":0}])"), std::string::npos);
    // Building a terrain does not leave its ranges in the manager; a layer has to be loaded to use
    // the result.
    EXPECT_EQ(manager.GetAvailableLevelCount(), 0);
}

TEST(CesiumTerMgr, DemConversionWritesTilesAndExactLayerJson)
{
    TempDir dir;
    writeDem(dir.path() / "dem.tif");
    CZKTLCesiumTerMgr manager;

    RecordingCall outside;
    outside.hasBox = true;
    // The raster begins at longitude -10, so this area sticks out by one degree and the conversion
    // is refused.
    outside.minimum = CZKIMPosition(-11, -10, 0);
    outside.maximum = CZKIMPosition(-9.5, -9.5, 0);
    EXPECT_FALSE(manager.CvtDemFile(dir.wide("dem.tif"), dir.wide("outside"), &outside));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "outside"));
    EXPECT_FALSE(manager.CvtDemFile(dir.wide("missing.tif"), dir.wide("none"), nullptr));

    // Levels 0 to 7 over (-10, -10) to (-9, -9), rows from the south.
    const int ranges[8][4] = {{0, 0, 0, 0},     {1, 0, 1, 0},     {3, 1, 3, 1},     {7, 3, 7, 3},
                              {15, 7, 15, 7},   {30, 14, 30, 14}, {60, 28, 60, 28}, {120, 56, 121, 57}};
    // The argument is the last root column to advertise: 0 when only the western root was written,
    // 1 when a default eastern root was added.
    const auto expectedLayer = [&ranges](int rootEndX) {
        std::string available = rangeText(0, 0, rootEndX, 0);
        for (int level = 1; level < 8; ++level)
            available += "," + rangeText(ranges[level][0], ranges[level][1], ranges[level][2], ranges[level][3]);
        return R"({"attribution":"","available":[)" + available +
               R"(],"bounds":[-180,-90,0,90],"description":"torvedeal","format":"quantized-mesh-1.0",)"
               R"("name":"dem","projection":"EPSG:4326","scheme":"tms",)"
               R"("tilejson":"2.1.0","tiles":["{z}/{x}/{y}.terrain?v={version}"],"version":"1.1.0"})";
    };

    RecordingCall call;
    ASSERT_TRUE(manager.CvtDemFile(dir.wide("dem.tif"), dir.wide("terrain"), &call));
    // Levels 0 to 6 hold one tile each. At level 7 a tile is 180 / 128 = 1.40625 degrees wide, so
    // the raster straddles columns 120 and 121 and rows 56 and 57, adding four: 7 + 4 = 11.
    EXPECT_EQ(call.total, 11u);
    EXPECT_EQ(call.progress.size(), 11u);
    EXPECT_EQ(readText(dir.path() / "terrain/layer.json"), expectedLayer(0));
    for (int level = 0; level < 8; ++level)
        for (int x = ranges[level][0]; x <= ranges[level][2]; ++x)
            for (int y = ranges[level][1]; y <= ranges[level][3]; ++y)
                EXPECT_TRUE(std::filesystem::exists(dir.path() / "terrain" / std::to_string(level) /
                                                    std::to_string(x) / (std::to_string(y) + ".terrain")))
                    << level << "/" << x << "/" << y;

    // The eastern root comes from the program's default terrain when there is one.
    const std::filesystem::path defaults =
        std::filesystem::u8path(CZKTLStrTool::CvtWStrToUtf8(CZKTLFileTool::GetModPath())) / "data";
    std::filesystem::create_directories(defaults / "editor/cesiumter/0/1");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // conversion looks for it.
    std::ofstream(defaults / "editor/cesiumter/0/1/0.terrain", std::ios::binary) << "default root";
    const bool converted = manager.CvtDemFile(dir.wide("dem.tif"), dir.wide("withroot"), nullptr);
    // The folder is removed before the assertion, because a failed ASSERT leaves the test at once
    // and would let the default root affect other tests.
    std::filesystem::remove_all(defaults);
    ASSERT_TRUE(converted);
    // The default tile is copied as it is: plain text arrives unchanged, so its content is not
    // parsed on the way.
    EXPECT_EQ(readText(dir.path() / "withroot/0/1/0.terrain"), "default root");
    EXPECT_EQ(readText(dir.path() / "withroot/layer.json"), expectedLayer(1));

    // The written layer reads back.
    ASSERT_TRUE(manager.LoadLayerJson(dir.wide("withroot/layer.json")));
    // The manager that wrote the terrain can load it too, and the eight levels match 0 to 7 above.
    EXPECT_EQ(manager.GetAvailableLevelCount(), 8);
    EXPECT_EQ(manager.GetRootTerAry().size(), 2u);
    // The western root is loaded because it was built from the raster; the eastern file holds only
    // the text written above.
    ASSERT_TRUE(manager.GetRootTerAry()[0]->LoadTerFile(dir.wide("withroot/0/0/0.terrain")));
    EXPECT_FALSE(manager.GetRootTerAry()[0]->GetTerBuffer().indices.empty());
}
