// Material maps written by the builder and read back by the loader.
#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include "core/tool/formats/builder/CZKTLGltfSence.h"
#include "core/tool/formats/builder/tests/SenceTestSupport.h"
#include "core/tool/formats/gltf/tests/glTFExternalTool.h"
#include "core/tool/util/CZKTLFileTool.h"

using namespace sencetest;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKSmartFormat::SZKFTGuid;
using ZKSmartPyramid::SZKTLMatMapGether;
using ZKSmartTool::CZKTLGltfSence;

namespace {

const std::wstring kWallGuid = L"6F9619FF-8B86-D011-B42D-00C04FC964FF";
const std::wstring kDoorGuid = L"1B4E28BA-2FA1-11D2-883F-0016D3CCA427";
const std::wstring kSlabGuid = L"0F8FAD5B-D9CB-469F-A165-70867728950E";

SZKFTGuid guidOf(const std::wstring& text)
{
    SZKFTGuid guid;
    guid.SetText(text);
    return guid;
}

// A turn about z by `turn` radians followed by a shift, given as rows of a 4 x 4 matrix with the
// shift in the fourth column. placement(100, 20, 3, 0.5) moves (1, 0, 0) to about (100.88, 20.48,
// 3).
CZKIMTransf placement(double x, double y, double z, double turn)
{
    const double c = std::cos(turn);
    const double s = std::sin(turn);
    CZKIMTransf transf;
    transf.SetCADMatrixData(std::array<double, 16>{c, -s, 0, x, s, c, 0, y, 0, 0, 1, z, 0, 0, 0, 1}.data());
    return transf;
}

// Every triangle-set position of a read-back map moved by `transf`.
std::vector<CZKIMPosition> placedPositions(const SZKTLMatMapGether& gether, const CZKIMTransf& transf)
{
    // Material and layout are dropped here and the order follows the two maps, so callers compare
    // the result through expectNear, which sorts.
    std::vector<CZKIMPosition> positions;
    for (const auto& [mat, batch] : gether.matMap)
        for (const auto& [flag, set] : batch.trangleMap)
            for (const auto& position : set.positions)
                positions.push_back(position * transf);
    return positions;
}

// Equal point sets within single precision, in any order.
void expectNear(std::vector<CZKIMPosition> actual, std::vector<CZKIMPosition> expected)
{
    // The loop below indexes both vectors with one counter, so unequal sizes must stop here. The
    // fatal assertion leaves only this helper; the calling test runs on.
    ASSERT_EQ(actual.size(), expected.size());
    // Rounding x and y to thousandths keeps float noise from changing the order: 1.00001 and
    // 0.99998 both become 1000, and y then decides. z is the last key and stays unrounded.
    const auto byRoundedX = [](const CZKIMPosition& a, const CZKIMPosition& b) {
        return std::make_tuple(std::lround(a.GetX() * 1e3), std::lround(a.GetY() * 1e3), a.GetZ()) <
               std::make_tuple(std::lround(b.GetX() * 1e3), std::lround(b.GetY() * 1e3), b.GetZ());
    };
    std::sort(actual.begin(), actual.end(), byRoundedX);
    std::sort(expected.begin(), expected.end(), byRoundedX);
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_TRUE(actual[i].IsEqual(expected[i], 1e-4))
            << i << ": " << actual[i].GetX() << " " << actual[i].GetY() << " " << actual[i].GetZ();
}

// Compares the first guid only and skips entries without guids. The pointer aims into the caller's
// vector, so it holds while that vector is unchanged; null means no match.
const SZKTLMatMapGether* gethersOf(const std::vector<SZKTLMatMapGether>& gethers, const std::wstring& guid)
{
    for (const auto& gether : gethers)
        if (!gether.guids.empty() && gether.guids.front() == guidOf(guid))
            return &gether;
    return nullptr;
}

// The parameter is a file extension with its dot, appended to the output name, so one test body
// covers several containers.
class GltfSenceRoundTrip : public ::testing::TestWithParam<const char*>
{
};

}  // namespace

// Three objects take different routes into one file: the wall as an ordinary mesh, the door as an
// instanced mesh with two placements, the slab with the merging flag set. Their batch ids 0, 1 and
// 2 fix the order of the guids read back.
TEST_P(GltfSenceRoundTrip, PlacementsGuidsTexturesAndPbrRecordsComeBack)
{
    TempDir dir;
    unsigned char pixels[4 * 4 * 3];
    // 48 bytes, the last being 47 * 5 = 235, so nothing wraps.
    for (unsigned i = 0; i < sizeof pixels; ++i)
        pixels[i] = static_cast<unsigned char>(i * 5);
    std::filesystem::create_directories(dir.path() / "src");
    ASSERT_NE(stbi_write_png((dir.path() / "src/brick.png").c_str(), 4, 4, 3, pixels, 12), 0);

    SZKTLMat brick;
    brick.albedoTexture = L"brick.png";
    brick.metalness = 0.5;
    SZKTLMat paint;
    paint.albedoColor = {10, 200, 30, 255};
    paint.roughness = 0.25;
    SZKLGZkgGeoTrangle wallSet = MakeStrip(6);
    wallSet.positions[0] = CZKIMPosition(5, 6, 7);
    MatMap wall;
    wall[brick].AddGeoTrangle(wallSet);
    wall[paint].AddGeoTrangle(MakeStrip(4, 10.0));
    MatMap door = MapOf(paint, MakeStrip(4));
    MatMap slab = MapOf(paint, MakeStrip(5));

    const std::string file = std::string("out/model") + GetParam();
    const CZKIMTransf first = placement(100, 20, 3, 0.5);
    const CZKIMTransf second = placement(-4, 8, 0, -1.0);
    {
        // The writer has its own scope, so it is destroyed before the loader opens the file.
        CZKTLGltfSence sence;
        sence.SaveInit(L"scene", dir.wide(file), dir.wide("src/"), L"");
        // Batch ids are stamped into the map itself, so this must precede AddNodeMesh, which takes
        // the same map.
        sence.DealBatchForMatMap(L"wall", kWallGuid, 0, L"", L"", wall);
        sence.AddNodeMesh(kWallGuid, L"wall.bin", wall, false);
        ASSERT_TRUE(sence.AddRelMesh(L"door", L"door.bin", door));
        // The instances name their mesh by text, so AddRelMesh has to register "door" first. Both
        // placements share batch id 1.
        sence.DealBatchRel(L"door", kDoorGuid, 1, L"", L"", {{L"door", {first, second}}});
        sence.DealBatchForMatMap(L"slab", kSlabGuid, 2, L"", L"", slab);
        sence.AddNodeMesh(L"slab", L"slab.bin", slab, true);
        ASSERT_TRUE(sence.SaveToFile());
    }

    CZKTLGltfSence loader;
    ASSERT_TRUE(loader.LoadInit(dir.wide(file), dir.wide()));
    ASSERT_TRUE(loader.LoadRelData());
    std::vector<SZKTLMatMapGether> gethers;
    loader.GetMatMapGether(gethers);
    std::vector<SZKFTGuid> classes;
    ASSERT_TRUE(loader.GetBatchClassAry(classes));
    ASSERT_EQ(classes.size(), 3u);
    EXPECT_EQ(classes[0], guidOf(kWallGuid));
    EXPECT_EQ(classes[1], guidOf(kDoorGuid));
    EXPECT_EQ(classes[2], guidOf(kSlabGuid));

    const SZKTLMatMapGether* wallBack = gethersOf(gethers, kWallGuid);
    ASSERT_NE(wallBack, nullptr);
    ASSERT_EQ(wallBack->transfs.size(), 1u);
    // 6 + 4 = 10 points from two materials; their order is free because expectNear sorts.
    std::vector<CZKIMPosition> expected = MakeStrip(4, 10.0).positions;
    expected.insert(expected.begin(), wallSet.positions.begin(), wallSet.positions.end());
    expectNear(placedPositions(*wallBack, wallBack->transfs[0]), expected);

    // The texture lies in the output folder under the MD5 of its content, named relative to the root.
    const SZKTLMat* textured = nullptr;
    for (const auto& entry : wallBack->matMap)
        if (!entry.first.albedoTexture.empty())
            textured = &entry.first;
    ASSERT_NE(textured, nullptr);
    EXPECT_DOUBLE_EQ(textured->metalness, 0.5);
    // The stored name starts with a slash; substr(1) drops it because dir.wide() already ends in
    // one.
    const std::wstring texture = dir.wide() + textured->albedoTexture.substr(1);
    EXPECT_EQ(L"/out/" + CZKTLStrTool::CalcFileMd5(texture) + L".png", textured->albedoTexture);

    std::vector<ZKSmartPyramid::SZKTLSimpPbrMat> records;
    ASSERT_TRUE(loader.GetBatchPbrMatAry(records));
    // Only the slab was added with the merging flag, and paint is its one material, so one record
    // is left to find.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_NEAR(records[0].color.GetY(), 200 / 255.0, 1e-6);
    EXPECT_FLOAT_EQ(records[0].factor2, 0.25f);

    const SZKTLMatMapGether* slabBack = gethersOf(gethers, L"slab");
    ASSERT_NE(slabBack, nullptr);
    std::size_t slabPositions = 0;
    for (const auto& [mat, batch] : slabBack->matMap)
        for (const auto& [flag, set] : batch.trangleMap) {
            EXPECT_EQ(set.batchIds, std::vector<std::int32_t>(set.positions.size(), 2));
            slabPositions += set.positions.size();
        }
    // Keeps the loop above from passing on an empty map.
    EXPECT_GT(slabPositions, 0u);

    // The b3dm container wraps a glb in its own header, so the glTF validator cannot take it
    // directly.
    if (std::string(GetParam()) == ".b3dm")
        return;
    const auto log = dir.path() / "validator.log";
    std::string reason;
    ASSERT_TRUE(ensureGltfValidator(log, reason)) << reason;
    EXPECT_EQ(runGltfValidator(dir.path() / file, log), 0) << fileText(log);
}

TEST_P(GltfSenceRoundTrip, InstancesComeBackWithTheirBatchGuids)
{
    TempDir dir;
    const std::string file = std::string("out/doors") + GetParam();
    const CZKIMTransf first = placement(100, 20, 3, 0.5);
    const CZKIMTransf second = placement(-4, 8, 0, -1.0);
    const SZKLGZkgGeoTrangle doorSet = MakeStrip(4);
    {
        CZKTLGltfSence sence;
        sence.SaveInit(L"scene", dir.wide(file), dir.wide(), L"");
        ASSERT_TRUE(sence.AddRelMesh(L"door", L"door.bin", MapOf(SZKTLMat(), doorSet)));
        // This node also refers to the door, yet only the two placements from DealBatchRel are
        // expected back.
        sence.AddNodeRel(L"door-node", {L"door", CZKIMTransf()});
        sence.DealBatchRel(L"door", kDoorGuid, 0, L"", L"", {{L"door", {first}}});
        sence.DealBatchRel(L"door", kWallGuid, 1, L"", L"", {{L"door", {second}}});
        ASSERT_TRUE(sence.SaveToFile());
    }
    CZKTLGltfSence loader;
    ASSERT_TRUE(loader.LoadInit(dir.wide(file), dir.wide()));
    ASSERT_TRUE(loader.LoadRelData());
    std::vector<SZKTLMatMapGether> gethers;
    loader.GetMatMapGether(gethers);
    ASSERT_EQ(gethers.size(), 1u);
    // One mesh means one entry, and its batchIds, guids and transfs run in parallel: index 0 is
    // `first` with the door's guid, index 1 is `second` with the wall's.
    const SZKTLMatMapGether& door = gethers[0];
    EXPECT_EQ(door.batchIds, (std::vector<std::int32_t>{0, 1}));
    ASSERT_EQ(door.guids.size(), 2u);
    EXPECT_EQ(door.guids[0], guidOf(kDoorGuid));
    EXPECT_EQ(door.guids[1], guidOf(kWallGuid));
    ASSERT_EQ(door.transfs.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        std::vector<CZKIMPosition> expected;
        for (const auto& position : doorSet.positions)
            expected.push_back(position * (k == 0 ? first : second));
        expectNear(placedPositions(door, door.transfs[k]), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Containers, GltfSenceRoundTrip, ::testing::Values(".gltf", ".glb", ".b3dm"));
