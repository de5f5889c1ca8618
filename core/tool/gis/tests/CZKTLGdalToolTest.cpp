/*
 * Checks the conversion of terrain tiles, height grids, LERC files and elevation images into
 * triangle meshes, then text conversion of spatial references and the stitching of images. The
 * mesh tests lean on one fact: skirt vertices follow the copied surface vertices and their lower
 * ends sit at height -50, so counts and heights tell the two apart. Raster tests write their input
 * into a temporary folder and hand the tool a path. Where a test creates images through a GDAL
 * driver, InitGDAL has to run first, because the driver lookup finds nothing until the drivers are
 * registered.
 */
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <gdal_priv.h>
#include <gtest/gtest.h>

#include "core/tool/gis/CZKTLGdalTool.h"
#include "core/tool/gis/CZKTLLercTool.h"
#include "testing/TempDir.h"

namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKSmartTool::CZKTLGdalTool;
using ZKSmartTool::SZKGdalRegionCoord;
using ZKSmartTool::SZKTLCesiumTerBuffer;
using ZKSmartZkg::SZKLGZkgGeoTrangle;

// The tile has vertices and a west edge but no triangles, so the triangles in a converted mesh can
// come from the skirt alone.
SZKTLCesiumTerBuffer lineTile(int count)
{
    SZKTLCesiumTerBuffer tile;
    for (int i = 0; i < count; ++i) {
        tile.positions.emplace_back(0.0, 0.1 * i, 7.0);
        tile.uvs.push_back({0.0, 0.1 * i});
        tile.westIndices.push_back(i);
    }
    return tile;
}

TEST(GdalToolGetTrangle, AddsSkirtPairsAlongEachEdge)
{
    SZKLGZkgGeoTrangle out;
    // A tile without positions is refused, which is why the cases below keep at least one vertex.
    EXPECT_FALSE(CZKTLGdalTool::GetTrangle(SZKTLCesiumTerBuffer(), out));

    struct Case
    {
        // An edge of n vertices adds a top and bottom vertex for each, and two triangles for each
        // gap between neighbours: 5 vertices give 10 added vertices and 4 gaps, so 8 triangles. A
        // single vertex has no neighbour and adds no triangle.
        int edgeVertices;
        std::size_t addedVertices;
        std::size_t addedTriangles;
    } cases[] = {{0, 0, 0}, {1, 2, 0}, {5, 10, 8}};
    for (const Case& c : cases) {
        SZKTLCesiumTerBuffer tile = lineTile(std::max(c.edgeVertices, 1));
        if (c.edgeVertices == 0)
            tile.westIndices.clear();
        // The same output object serves each case, so the counts hold only if a conversion
        // replaces earlier contents.
        ASSERT_TRUE(CZKTLGdalTool::GetTrangle(tile, out));
        EXPECT_EQ(out.positions.size() - tile.positions.size(), c.addedVertices);
        EXPECT_EQ((out.indices.size() - tile.indices.size()) / 3, c.addedTriangles);
        EXPECT_EQ(out.uvs.size(), out.positions.size());
    }

    // West edges run from north to south; every second vertex hangs at -50.
    const SZKTLCesiumTerBuffer tile = lineTile(3);
    ASSERT_TRUE(CZKTLGdalTool::GetTrangle(tile, out));
    // The tile lists its vertices from south to north, but the skirt starts at the northern one, y
    // = 0.2. Indices 0 to 2 are the copied vertices, and each skirt vertex is a new copy after
    // them.
    EXPECT_EQ(out.positions[3], CZKIMPosition(0.0, 0.2, 7.0));
    EXPECT_EQ(out.positions[4], CZKIMPosition(0.0, 0.2, -50.0));
    EXPECT_EQ(out.positions[8], CZKIMPosition(0.0, 0.0, -50.0));
    // The quad between two neighbouring pairs (3, 4) and (5, 6) is split along the diagonal 4-5.
    EXPECT_EQ(std::vector<std::int32_t>(out.indices.begin(), out.indices.begin() + 6),
              (std::vector<std::int32_t>{3, 4, 5, 5, 4, 6}));
}

TEST(GdalToolGetTrangle, KeepsTheFirstVertexOfARepeatedKey)
{
    SZKTLCesiumTerBuffer tile = lineTile(3);
    // This vertex shares x and y with vertex 1 and differs in height and texture coordinates, so
    // position alone makes it a duplicate on the edge.
    tile.positions.emplace_back(0.0, 0.1, 99.0);
    tile.uvs.push_back({0.5, 0.5});
    tile.westIndices.push_back(3);
    SZKLGZkgGeoTrangle out;
    ASSERT_TRUE(CZKTLGdalTool::GetTrangle(tile, out));
    // All four input vertices are copied, but only three distinct edge points get a skirt pair.
    // They leave two gaps of two triangles each.
    EXPECT_EQ(out.positions.size(), 4u + 6u);
    EXPECT_EQ(out.indices.size(), 2u * 2u * 3u);
    // Starting at 4 skips the copied vertices, where the height 99 is still present.
    for (std::size_t i = 4; i < out.positions.size(); ++i)
        EXPECT_NE(out.positions[i].GetZ(), 99.0);
}

TEST(GdalToolHeightmap, RefusesNonSquareGridsAndMeshesFlatOnesIntoTheUnitSquare)
{
    SZKLGZkgGeoTrangle out;
    EXPECT_FALSE(CZKTLGdalTool::CvtHeightmapToTrangle(std::vector<float>(65 * 33), 65, 33, 1.0, out));
    // This grid is square and still refused, whereas a side of 65, one more than a power of two,
    // is accepted.
    EXPECT_FALSE(CZKTLGdalTool::CvtHeightmapToTrangle(std::vector<float>(60 * 60), 60, 60, 1.0, out));

    ASSERT_TRUE(CZKTLGdalTool::CvtHeightmapToTrangle(std::vector<float>(65 * 65, 4.0f), 65, 65, 2.0, out));
    // The limits start swapped, so the final 0 and 1 have to come from real vertices.
    double lowU = 1;
    double highU = 0;
    bool skirt = false;
    for (std::size_t i = 0; i < out.positions.size(); ++i) {
        lowU = std::min(lowU, out.uvs[i].u);
        highU = std::max(highU, out.uvs[i].u);
        EXPECT_GE(out.positions[i].GetX(), 0.0);
        // 65 samples have 64 gaps between them, and at a cell size of 2 that is 128.
        EXPECT_LE(out.positions[i].GetX(), 128.0);
        skirt = skirt || out.positions[i].GetZ() == -50.0;
    }
    EXPECT_EQ(lowU, 0.0);
    EXPECT_EQ(highU, 1.0);
    EXPECT_TRUE(skirt);
    // Four corners and one skirt quad (two vertices per corner) along each edge.
    EXPECT_EQ(out.positions.size(), 4u + 4u * 4u);
}

TEST(GdalToolHeightmap, LercFilesAreUsedDirectlyOrResampled)
{
    TempDir dir;
    // 257 is a power of two plus one and 300 is not, which brings both the direct and the
    // resampled path into play.
    for (int side : {257, 300}) {
        ZKSmartTool::CZKTLLercTool::SZKTLLercData data;
        data.columns = side;
        data.rows = side;
        data.valuesPerPixel = 1;
        data.dataType = 6;
        std::vector<float> heights(side * side);
        for (int i = 0; i < side * side; ++i)
            heights[i] = float((i % side) * 10);
        // Each height is a four-byte float, matching data type 6 set above.
        data.data.resize(heights.size() * 4);
        std::memcpy(data.data.data(), heights.data(), data.data.size());
        const std::wstring path = dir.wide("dem.lerc");
        ASSERT_TRUE(ZKSmartTool::CZKTLLercTool::EncodeLercDataToFile(data, path, 0.0));

        SZKLGZkgGeoTrangle out;
        ASSERT_TRUE(CZKTLGdalTool::CvtLercFileToTrangle(path, 1.0, out)) << side;
        double highX = 0;
        for (const CZKIMPosition& p : out.positions)
            highX = std::max(highX, p.GetX());
        // Samples are cells: the mesh spans the raster's width at the given cell size.
        EXPECT_NEAR(highX, double(side), 1e-9) << side;
    }
}

TEST(GdalToolHeightmap, ElevationImageBandsDecodeToHeights)
{
    TempDir dir;
    CZKTLGdalTool::GetInstance()->InitGDAL();
    const std::string path = (dir.path() / "dem.tif").string();
    {
        // The image lives in its own block so that it is closed, and its pixels are flushed to
        // disk, before the converter opens the file.
        GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
        std::unique_ptr<GDALDataset> image(driver->Create(path.c_str(), 65, 65, 3, GDT_Byte, nullptr));
        std::vector<std::uint8_t> green(65 * 65, 3);
        std::vector<std::uint8_t> blue(65 * 65, 10);
        // Only the pixel in row 0, column 0 differs, so its place in the mesh reveals how rows map
        // to north and south.
        green[0] = 4;
        ASSERT_EQ(image->GetRasterBand(2)->RasterIO(GF_Write, 0, 0, 65, 65, green.data(), 65, 65, GDT_Byte, 0, 0, nullptr), CE_None);
        ASSERT_EQ(image->GetRasterBand(3)->RasterIO(GF_Write, 0, 0, 65, 65, blue.data(), 65, 65, GDT_Byte, 0, 0, nullptr), CE_None);
    }
    SZKLGZkgGeoTrangle out;
    ASSERT_TRUE(CZKTLGdalTool::CvtImageFileToTrangle(dir.wide("dem.tif"), 1.0, out));
    bool northWestCorner = false;
    for (const CZKIMPosition& p : out.positions) {
        if (p.GetZ() == -50.0)
            continue;
        // Row 0 is the north edge, 64 cells of 65 / 64 from the south.
        if (p.GetX() == 0 && p.GetY() == 65)
            northWestCorner = p.GetZ() == 34.0;
        else
            EXPECT_EQ(p.GetZ(), 13.0);
    }
    // The flag also fails the test when the mesh has no vertex at that corner.
    EXPECT_TRUE(northWestCorner);
    EXPECT_FALSE(CZKTLGdalTool::CvtImageFileToTrangle(dir.wide("missing.tif"), 1.0, out));
}

TEST(GdalToolSpatialReference, ConvertsBetweenWktAndProj4)
{
    std::wstring proj4 = L"unchanged";
    EXPECT_FALSE(CZKTLGdalTool::CvtWktToProj4(L"not a wkt", proj4));
    // A failed conversion leaves the caller's string as it was.
    EXPECT_EQ(proj4, L"unchanged");

    std::wstring wkt;
    ASSERT_TRUE(CZKTLGdalTool::CvtProj4ToWkt(L"+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs", wkt));
    EXPECT_NE(wkt.find(L"PROJCS"), std::wstring::npos);
    ASSERT_TRUE(CZKTLGdalTool::CvtWktToProj4(wkt, proj4));
    // Only fragments are compared, since the round trip may reorder or rewrite the other
    // parameters.
    EXPECT_NE(proj4.find(L"+proj=utm"), std::wstring::npos);
    EXPECT_NE(proj4.find(L"+zone=50"), std::wstring::npos);
}

TEST(GdalToolImageStitch, JoinsHalvesIntoOneJpegAndKeepsTheRegions)
{
    TempDir dir;
    CZKTLGdalTool::GetInstance()->InitGDAL();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
    for (const char* name : {"a.tif", "b.tif"}) {
        std::unique_ptr<GDALDataset> image(
            driver->Create((dir.path() / name).string().c_str(), 100, 100, 3, GDT_Byte, nullptr));
        ASSERT_TRUE(image);
    }
    const std::vector<std::wstring> paths = {dir.wide("a.tif"), dir.wide("b.tif")};
    // The regions are fractions of an image: the left half of the first and the right half of the
    // second. The final 0 and 1 put the second piece beside the first.
    const std::vector<SZKGdalRegionCoord> regions = {{0.0, 1.0, 0.5, 0.0, 0, 0}, {0.5, 1.0, 1.0, 0.0, 0, 1}};
    const std::vector<SZKGdalRegionCoord> original = regions;
    ASSERT_TRUE(CZKTLGdalTool::GetInstance()->ImageStitch(paths, regions, dir.wide("out.jpg")));
    EXPECT_EQ(regions[0].top, original[0].top);
    std::unique_ptr<GDALDataset> result(GDALDataset::Open((dir.path() / "out.jpg").string().c_str(), GDAL_OF_RASTER));
    ASSERT_TRUE(result);
    // Two pieces of 50 x 100 pixels side by side make 100 x 100; stacked they would make 50 x 200.
    EXPECT_EQ(result->GetRasterXSize(), 100);
    EXPECT_EQ(result->GetRasterYSize(), 100);

    EXPECT_FALSE(CZKTLGdalTool::GetInstance()->ImageStitch({dir.wide("a.tif"), dir.wide("none.tif")}, regions,
                                                          dir.wide("out2.jpg")));
    // A region reaching past its image cannot be read.
    const std::vector<SZKGdalRegionCoord> outside = {{0.5, 1.0, 1.5, 0.0, 0, 0}};
    // From 0.5 to 1.5 of a 100-pixel width means columns 50 to 150, and the last 50 do not exist.
    EXPECT_FALSE(CZKTLGdalTool::GetInstance()->ImageStitch({dir.wide("a.tif")}, outside, dir.wide("out3.jpg")));
}

}  // namespace
