// The geometry, image and path helpers of the database tools.
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "core/db/project/CZKDBTool.h"

namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKSmartDB::CZKDBTool;

// Takes the lower corner first, then the upper one.
CZKIMBoundingBox Box(double x0, double y0, double z0, double x1, double y1, double z1)
{
    return CZKIMBoundingBox(CZKIMPosition(x0, y0, z0), CZKIMPosition(x1, y1, z1));
}

// The first "/proj_" counts, and its text runs up to the next slash. Without that closing slash
// the result is empty, and so it is for backslashes or upper case. The text itself need not look
// like a GUID: "abc" is returned as it is.
TEST(DbTool, ExtractProjGuidTakesTheFolderAfterProj)
{
    const struct {
        const wchar_t* path;
        const wchar_t* guid;
    } cases[] = {
        {L"/proj_0a1b2c3d-0000-4000-8000-000000000001/modgltf/a.gltf", L"0a1b2c3d-0000-4000-8000-000000000001"},
        {L"/root/proj_abc/x/proj_def/y", L"abc"},
        {L"/proj_0a1b2c3d-0000-4000-8000-000000000001", L""},
        {L"\\proj_abc\\file.gltf", L""},
        {L"/PROJ_abc/file", L""},
        {L"/no/project/here", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CZKDBTool::ExtractProjGuid(c.path), c.guid) << c.path;
}

// The ratio is the shared volume divided by the volume of the first box, so the order of the
// arguments matters. A cube of side 2 has volume 8; a second box starting at x 1 shares 1 x 2 x 2
// = 4 of it, which gives 0.5. Swapping a 2-cube and an 8-cube that share one unit turns 1/8 into
// 1/512. A flat first box has no volume and yields 0.
TEST(DbTool, OverlapRatioIsTheShareOfTheFirstBoxInsideTheSecond)
{
    const struct {
        CZKIMBoundingBox a, b;
        double ratio;
    } cases[] = {
        {Box(0, 0, 0, 2, 2, 2), Box(0, 0, 0, 2, 2, 2), 1.0},
        {Box(0, 0, 0, 2, 2, 2), Box(5, 5, 5, 6, 6, 6), 0.0},
        {Box(0, 0, 0, 2, 2, 0), Box(0, 0, 0, 2, 2, 2), 0.0},
        {Box(0, 0, 0, 2, 2, 2), Box(1, 0, 0, 9, 9, 9), 0.5},
        {Box(0, 0, 0, 2, 2, 2), Box(1, 1, 1, 9, 9, 9), 0.125},
        {Box(1, 1, 1, 9, 9, 9), Box(0, 0, 0, 2, 2, 2), 1.0 / 512},
        // Touching boxes share no volume.
        {Box(0, 0, 0, 2, 2, 2), Box(2, 0, 0, 4, 2, 2), 0.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(CZKDBTool::GetBoxOverlapRatio(c.a, c.b), c.ratio);
}

TEST(DbTool, WhiteBecomesAlmostWhiteAndAlphaReportsTransparency)
{
    ZKSmartZkg::SZKLGZkgGeoImage image;
    image.width = 2;
    image.height = 1;
    // Four bytes per pixel with alpha last. The white pixel loses one step of its first channel,
    // while the other, with 10 there, is not white and stays.
    image.pixels = {255, 255, 255, 255, 10, 255, 255, 255};
    bool transparent = false;
    CZKDBTool::DealGeoImageNoWhite(&image, transparent);
    EXPECT_EQ(image.pixels, (std::vector<std::uint8_t>{254, 255, 255, 255, 10, 255, 255, 255}));
    EXPECT_FALSE(transparent);

    // Byte 7 is the alpha of the second pixel; any value such as 128 here makes the image
    // transparent.
    image.pixels[7] = 128;
    CZKDBTool::DealGeoImageNoWhite(&image, transparent);
    EXPECT_TRUE(transparent);
    image.pixels[7] = 255;
    CZKDBTool::DealGeoImageNoWhite(&image, transparent);
    // A caller that wants an answer for each image has to reset the flag before each call.
    EXPECT_TRUE(transparent) << "the flag is only ever raised";

    // A record shorter than its size says is left alone.
    ZKSmartZkg::SZKLGZkgGeoImage torn;
    torn.width = 4;
    torn.height = 4;
    // A 4 x 4 image needs 64 bytes and this one has 8, so even its white pixels must stay
    // untouched.
    torn.pixels.assign(8, 255);
    CZKDBTool::DealGeoImageNoWhite(&torn, transparent);
    EXPECT_EQ(torn.pixels[0], 255);
    // Nothing to compare: the call only has to return when there is no image.
    CZKDBTool::DealGeoImageNoWhite(nullptr, transparent);
}

TEST(DbTool, TerrainBlockIsAClosedBoxWithTheTopMapped)
{
    ZKSmartZkg::SZKLGZkgGeoTrangle tri;
    CZKDBTool::CreateTerTrangle(Box(1, 2, 3, 4, 6, 9), tri);
    // A box has 8 corners, but 12 vertices are stored, so some corners appear twice and can carry
    // different texture coordinates. The 36 indices are 12 triangles, two for each of the 6 faces.
    ASSERT_EQ(tri.positions.size(), 12u);
    ASSERT_EQ(tri.uvs.size(), 12u);
    ASSERT_EQ(tri.indices.size(), 36u);
    EXPECT_TRUE(tri.normals.empty());
    EXPECT_EQ(tri.positions[0], CZKIMPosition(1, 2, 3));
    EXPECT_EQ(tri.positions[2], CZKIMPosition(4, 6, 3));
    EXPECT_EQ(tri.positions[6], CZKIMPosition(4, 6, 9));
    EXPECT_EQ(tri.positions[11], CZKIMPosition(1, 6, 3));
    EXPECT_DOUBLE_EQ(tri.uvs[6].u, 1.0);
    EXPECT_DOUBLE_EQ(tri.uvs[6].v, 1.0);
    EXPECT_DOUBLE_EQ(tri.uvs[10].u, 0.0);
    EXPECT_EQ(std::vector<std::int32_t>(tri.indices.begin(), tri.indices.begin() + 6),
              (std::vector<std::int32_t>{8, 11, 10, 8, 10, 9}));

    // Closed and consistently wound: each directed edge between corner points
    // appears once, its reverse once.
    std::map<std::pair<CZKIMPosition, CZKIMPosition>, int> edges;
    // Edges are keyed by position, not by index: where a corner is stored twice, faces that meet
    // there use different indices, and the box would seem open.
    for (std::size_t t = 0; t < tri.indices.size(); t += 3)
        for (int e = 0; e < 3; ++e)
            ++edges[{tri.positions[tri.indices[t + e]], tri.positions[tri.indices[t + (e + 1) % 3]]}];
    for (const auto& [edge, count] : edges) {
        EXPECT_EQ(count, 1);
        EXPECT_EQ(edges.count({edge.second, edge.first}), 1u);
    }
}

TEST(DbTool, NormalsComeFromTheEngineOnlyWhenMissing)
{
    ZKSmartZkg::SZKLGZkgGeoTrangle tri;
    // The corners run counterclockwise seen from above, so the computed normal points along +Z.
    tri.positions = {CZKIMPosition(0, 0, 0), CZKIMPosition(1, 0, 0), CZKIMPosition(0, 1, 0)};
    tri.indices = {0, 1, 2};
    CZKDBTool::CreateTrangleNorm(tri);
    ASSERT_EQ(tri.normals.size(), tri.positions.size());
    for (const auto& normal : tri.normals)
        EXPECT_NEAR(normal.GetZ(), 1.0, 1e-6);

    ZKSmartZkg::SZKLGZkgGeoTrangle given = tri;
    // These normals deliberately differ from the computed +Z, so recomputing them would show.
    for (auto& normal : given.normals)
        normal = ZKIM::GeometryPrimitiveResource::CZKIMVector(1, 0, 0);
    CZKDBTool::CreateTrangleNorm(given);
    EXPECT_DOUBLE_EQ(given.normals[0].GetX(), 1.0);

    ZKSmartZkg::SZKLGZkgGeoTrangle empty;
    CZKDBTool::CreateTrangleNorm(empty);
    EXPECT_TRUE(empty.normals.empty());
}

}  // namespace
