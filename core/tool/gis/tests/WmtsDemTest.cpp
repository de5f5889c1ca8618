/*
 * Checks terrain built from WMTS elevation images, from the HTTP requests down to the heights
 * along tile edges. Some tests run CZKTLCesiumTerMgr against a loopback server that records its
 * queries, and then inspect both the queries and the output directory. The others skip the
 * network: they write small images, pass the nine names around a tile to BuildDemHeights and turn
 * the heights into a mesh. Those nine names go row by row from the south and from west to east, an
 * order both sides have to share.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <cpl_vsi.h>
#include <gdal_priv.h>
#include <gtest/gtest.h>

#include "core/tool/gis/terrain/CZKTLCesiumTerMgr.h"
#include "core/tool/gis/terrain/HeightMesh.h"
#include "core/tool/gis/terrain/TileGrid.h"
#include "core/tool/gis/terrain/WmtsDemSource.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "testing/LoopbackHttpServer.h"
#include "testing/TempDir.h"

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKSmartTool::CZKTLCesiumTerMgr;
namespace http = web::http;

namespace {

// A 16 x 16 grey JPEG with a ramp from west to east.
std::vector<unsigned char> rampJpeg()
{
    // GDAL's JPEG driver can only copy an existing dataset, so the pixels go into a memory raster
    // first.
    GDALAllRegister();
    GDALDataset* memory = GetGDALDriverManager()->GetDriverByName("MEM")->Create("", 16, 16, 1, GDT_Byte, nullptr);
    std::vector<unsigned char> pixels(16 * 16);
    for (int i = 0; i < 16 * 16; ++i)
        pixels[i] = static_cast<unsigned char>(16 * (i % 16));
    EXPECT_EQ(memory->GetRasterBand(1)->RasterIO(GF_Write, 0, 0, 16, 16, pixels.data(), 16, 16, GDT_Byte, 0, 0,
                                                 nullptr),
              CE_None);
    const char* path = "/vsimem/wmts_ramp.jpg";
    GDALDataset* jpeg =
        GetGDALDriverManager()->GetDriverByName("JPEG")->CreateCopy(path, memory, FALSE, nullptr, nullptr, nullptr);
    // The encoded file is complete only once its dataset is closed, so this comes before the
    // buffer is read.
    GDALClose(jpeg);
    GDALClose(memory);
    vsi_l_offset size = 0;
    // FALSE leaves the buffer with the in-memory file. The bytes are therefore copied before
    // VSIUnlink frees it.
    GByte* data = VSIGetMemFileBuffer(path, &size, FALSE);
    std::vector<unsigned char> bytes(data, data + size);
    VSIUnlink(path);
    return bytes;
}

// A WMTS elevation service on 127.0.0.1 that serves one JPEG for every tile with
// a column of 0 or more (or refuses every tile) and records each query.
class LoopbackWmts
{
public:
    explicit LoopbackWmts(bool refuseAll)
        : refuseAll_(refuseAll), jpeg_(rampJpeg()),
          server_([this](http::http_request request) { handle(std::move(request)); })
    {
    }

    bool IsOpen() const { return server_.isOpen(); }
    std::wstring BaseUri() const { return server_.baseUri(); }
    // Returns a copy taken under the lock, because requests may be handled on other threads while
    // a test reads.
    std::vector<std::string> Queries() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return queries_;
    }

private:
    void handle(http::http_request request)
    {
        const std::string query = request.request_uri().query();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Recorded before the decision to answer or refuse, so refused requests are listed
            // too. The query stays in its percent-encoded form, which the escaping test relies on.
            queries_.push_back(request.request_uri().path() + "?" + query);
        }
        // A negative column is refused even by a server that otherwise answers, so asking for one
        // would not go unnoticed.
        if (refuseAll_ || query.find("TileCol=-") != std::string::npos) {
            request.reply(http::status_codes::NotFound);
            return;
        }
        http::http_response response(http::status_codes::OK);
        response.headers().set_content_type("image/jpeg");
        response.set_body(jpeg_);
        request.reply(response);
    }

    bool refuseAll_;
    std::vector<unsigned char> jpeg_;
    mutable std::mutex mutex_;
    std::vector<std::string> queries_;
    // Being last also means it is constructed last, so the handler finds the image, the mutex and
    // the list ready.
    LoopbackHttpServer server_;  // last, so that it stops first
};

std::string readText(const std::filesystem::path& path)
{
    // Binary mode keeps the bytes as written, without line-end translation.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One 32 x 32 grey image per tile of a 300 m hill (60 grey levels) centred
// on a tile corner, written as "<column>_<row>.tif".
void writeHillImages(const TempDir& dir, int firstColumn, int firstRow, int count, double centreX, double centreY)
{
    GDALAllRegister();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
    constexpr int side = 32;
    std::vector<unsigned char> pixels(side * side);
    for (int column = firstColumn; column < firstColumn + count; ++column) {
        for (int row = firstRow; row < firstRow + count; ++row) {
            for (int y = 0; y < side; ++y) {
                // Rows count from the south; image lines from the north.
                const double north = (firstRow + count - row - 1) * side + y + 0.5;
                for (int x = 0; x < side; ++x) {
                    const double east = (column - firstColumn) * side + x + 0.5;
                    const double d2 = (east - centreX) * (east - centreX) + (north - centreY) * (north - centreY);
                    // Grey runs from 100 on the plain to nearly 160 at the top, which fits a byte.
                    // Position is measured across the block, so the surface continues from one
                    // image into the next.
                    pixels[y * side + x] = static_cast<unsigned char>(std::lround(100 + 60 * std::exp(-d2 / 300.0)));
                }
            }
            const std::string path = (dir.path() / (std::to_string(column) + "_" + std::to_string(row) + ".tif")).string();
            GDALDataset* image = driver->Create(path.c_str(), side, side, 1, GDT_Byte, nullptr);
            // A fatal assertion leaves just this helper; the calling test goes on.
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->GetRasterBand(1)->RasterIO(GF_Write, 0, 0, side, side, pixels.data(), side, side, GDT_Byte,
                                                        0, 0, nullptr),
                      CE_None);
            GDALClose(image);
        }
    }
}

// The names of the images "<column>_<row>.tif" around the tile, in the order
// of the neighbourhood.
std::vector<std::wstring> neighbourhoodNames(const TempDir& dir, const ctb::TileCoordinate& tile)
{
    std::vector<std::wstring> names;
    // Signed 64-bit arithmetic lets column or row 0 have a neighbour -1 instead of wrapping round
    // to a huge unsigned value. The tile itself ends up at index 4.
    for (std::int64_t row = std::int64_t(tile.y) - 1; row <= std::int64_t(tile.y) + 1; ++row)
        for (std::int64_t column = std::int64_t(tile.x) - 1; column <= std::int64_t(tile.x) + 1; ++column)
            names.push_back(dir.wide(std::to_string(column) + "_" + std::to_string(row) + ".tif"));
    return names;
}

// The tile's mesh from the images of its neighbourhood.
std::unique_ptr<ctb::MeshTile> hillTile(const TempDir& dir, const ctb::TileCoordinate& tile)
{
    // BuildDemHeights fills this array from the nine images, and CreateMeshWithMargin takes it as
    // it is.
    std::vector<float> heights;
    EXPECT_TRUE(ZKSmartTool::WmtsDemSource::BuildDemHeights(tile, neighbourhoodNames(dir, tile), heights));
    return ctb::HeightMesh::CreateMeshWithMargin(ctb::TileGrid::GlobalGeodetic(), tile, heights);
}

// Sums the triangle areas regardless of winding. A hole makes the sum smaller than the tile and an
// overlap makes it larger.
double coveredArea(const ctb::MeshTile& tile)
{
    double area = 0;
    for (std::size_t t = 0; t + 2 < tile.indices.size(); t += 3) {
        const auto& a = tile.vertices[tile.indices[t]];
        const auto& b = tile.vertices[tile.indices[t + 1]];
        const auto& c = tile.vertices[tile.indices[t + 2]];
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
    }
    return area;
}

// (position along the edge, height) of the vertices whose `axis` coordinate is `value`, in order.
std::vector<std::pair<double, double>> edgeProfile(const ctb::MeshTile& tile, int axis, double value)
{
    std::vector<std::pair<double, double>> profile;
    for (const auto& vertex : tile.vertices)
        if (vertex[axis] == value)
            profile.push_back({vertex[1 - axis], vertex.z});
    std::sort(profile.begin(), profile.end());
    return profile;
}

// Height of an edge line at a position, interpolated between the vertices on either side: with (0,
// 10) and (4, 30), position 1 gives 15. Beyond either end the nearest height holds. The profile
// must be sorted and not empty.
double heightAlong(const std::vector<std::pair<double, double>>& profile, double position)
{
    // The very low height makes the search stop at the first entry with this position, whatever
    // its own height.
    const auto next = std::lower_bound(profile.begin(), profile.end(), std::make_pair(position, -1e300));
    if (next == profile.end())
        return profile.back().second;
    if (next == profile.begin() || next->first == position)
        return next->second;
    const auto& [p0, h0] = *(next - 1);
    const auto& [p1, h1] = *next;
    return h0 + (h1 - h0) * (position - p0) / (p1 - p0);
}

struct EdgeGaps
{
    // Between vertices both tiles have at the same place.
    double shared = 0;
    // Between a vertex of one tile and the other tile's edge line: the
    // simplification of each tile may keep other edge vertices.
    double along = 0;
    // Guards against an empty comparison: a shared gap of 0 proves nothing when no vertices
    // coincide.
    std::size_t sharedCount = 0;
};

// Height differences along an edge that two tiles share.
EdgeGaps edgeGaps(const ctb::MeshTile& first, const ctb::MeshTile& second, int axis, double value)
{
    const auto one = edgeProfile(first, axis, value);
    const auto other = edgeProfile(second, axis, value);
    EdgeGaps gaps;
    // Without two vertices there is no edge line to compare, so the gaps become huge and the
    // caller's checks fail rather than pass on no data.
    if (one.size() < 2 || other.size() < 2) {
        gaps.shared = gaps.along = 1e300;
        return gaps;
    }
    for (const auto& [position, height] : one) {
        const auto match = std::find_if(other.begin(), other.end(),
                                        [at = position](const auto& p) { return p.first == at; });
        if (match != other.end()) {
            gaps.shared = std::max(gaps.shared, std::fabs(height - match->second));
            ++gaps.sharedCount;
        }
        gaps.along = std::max(gaps.along, std::fabs(height - heightAlong(other, position)));
    }
    // The same measure in the other direction, since each edge may have vertices that the other
    // lacks.
    for (const auto& [position, height] : other)
        gaps.along = std::max(gaps.along, std::fabs(height - heightAlong(one, position)));
    return gaps;
}

// The area sits in the first column of every level, so that every tile asks
// for neighbours in column -1.
const CZKIMPosition kMinimum(-179.99, 0.01, 0);
// The two corners are 0.01 degrees apart and fall into one tile on each level from 0 to 11, so a
// build yields a single column of tiles, one per level.
const CZKIMPosition kMaximum(-179.98, 0.02, 0);

}  // namespace

TEST(CesiumTerMgrWmts, BuildsTilesFromServedImagesAndCleansUp)
{
    LoopbackWmts server(false);
    ASSERT_TRUE(server.IsOpen());
    TempDir dir;
    CZKTLCesiumTerMgr manager;
    ASSERT_TRUE(manager.CvtWmtsDem(kMinimum, kMaximum, server.BaseUri(), dir.wide("wmts"), nullptr));

    const std::vector<std::string> queries = server.Queries();
    const std::string rootTile = "/wmts?layer=tile:hs_dem&style&tilematrixset=EPSG:4326&Service=WMTS&Request=GetTile"
                                 "&Version=1.0.0&Format=image/jpeg&TileMatrix=EPSG:4326:0&TileCol=0&TileRow=0";
    // The WMTS row counts from the north while tiles count from the south; on level 0 both are 0.
    EXPECT_EQ(std::count(queries.begin(), queries.end(), rootTile), 1);
    // Every image is fetched once per build, and none outside the tile matrix
    // (west of column 0, beyond the poles) is asked for.
    for (const std::string& query : queries) {
        EXPECT_EQ(std::count(queries.begin(), queries.end(), query), 1) << query;
        int level = -1;
        long long column = -1, row = -1;
        ASSERT_EQ(std::sscanf(query.c_str() + query.find("TileMatrix=EPSG:4326:"),
                              "TileMatrix=EPSG:4326:%d&TileCol=%lld&TileRow=%lld", &level, &column, &row),
                  3)
            << query;
        // Turns the WMTS row back into a row from the south before the check: on level 1, TileRow
        // 0 is row 2 - 0 - 1 = 1.
        EXPECT_TRUE(ZKSmartTool::WmtsDemSource::InsideTileMatrix(level, column, (1LL << level) - row - 1)) << query;
    }

    // Level 11: tiles of 180 / 2048 degrees; column 0, row 1024 from the south.
    for (int level = 0; level < 12; ++level) {
        // The area lies just north of the equator, so its tile is the first row of the northern
        // half: row 0 on level 0, 1 on level 1 and 1024 on level 11.
        const int row = (1 << level) / 2;
        EXPECT_TRUE(std::filesystem::exists(dir.path() / "wmts" / std::to_string(level) / "0" /
                                            (std::to_string(row) + ".terrain")))
            << level;
    }
    // The downloaded images are working files and must be gone from the whole output tree after
    // the build.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
        EXPECT_NE(entry.path().extension(), ".jpeg") << entry.path();

    const std::string layer = readText(dir.path() / "wmts/layer.json");
    EXPECT_NE(layer.find(R"("name":"wmsdeal")"), std::string::npos);
    // The ranges are listed by level from 0 upward, with rows from the south: row 0 on level 0,
    // then row 1 on level 1.
    EXPECT_NE(layer.find(R"("available":[[{"endX":0,"endY":0,"startX":0,"startY":0}],)"
                         R"([{"endX":0,"endY":1,"startX":0,"startY":1}],)"),
              std::string::npos)
        << layer;
}

TEST(WmtsDemTiles, CoverTheirSquareAndShareEdgeHeights)
{
    TempDir dir;
    // A 4 x 4 block of level-13 images; the hill sits near the corner shared by
    // tiles (11201, 4801), (11202, 4801), (11201, 4802) and (11202, 4802).
    constexpr std::uint16_t level = 13;
    // The 4 x 4 block is just enough: the three tiles below, each with its ring of neighbours,
    // need columns 11200 to 11203 and rows 4800 to 4803. The corner lies at pixel (64, 64) of the
    // block and the peak at (61, 69), inside tile (11201, 4801), so the slope crosses both edges
    // under test.
    writeHillImages(dir, 11200, 4800, 4, 61, 69);
    const ctb::TileGrid grid = ctb::TileGrid::GlobalGeodetic();
    const ctb::TileCoordinate base(level, 11201, 4801);
    const ctb::TileCoordinate east(level, 11202, 4801);
    const ctb::TileCoordinate north(level, 11201, 4802);
    const auto baseTile = hillTile(dir, base);
    const auto eastTile = hillTile(dir, east);
    const auto northTile = hillTile(dir, north);

    for (const auto* tile : {baseTile.get(), eastTile.get(), northTile.get()}) {
        const ctb::Bounds<double> bounds = grid.TileBounds(tile->GetCoordinate());
        // The tile is 180 / 8192 degrees a side, an area of about 0.00048, so the tolerance would
        // reveal even a tiny hole or overlap.
        EXPECT_NEAR(coveredArea(*tile), bounds.GetWidth() * bounds.GetHeight(), 1e-12)
            << tile->GetCoordinate().x << "/" << tile->GetCoordinate().y;
        const auto [low, high] = std::minmax_element(tile->vertices.begin(), tile->vertices.end(),
                                                     [](const auto& a, const auto& b) { return a.z < b.z; });
        ASSERT_NE(low, tile->vertices.end());
        // Shows that the hill reached the mesh: a flat tile would also cover its square and match
        // at the edges.
        EXPECT_GT(high->z - low->z, 100.0);
    }
    // About 9.4 at level 13 (77067.34 / 8192). Simplification may move an edge line by less than
    // this.
    const double levelError = ctb::HeightMesh::LevelGeometricError(grid, level, 1.0);
    // One tile's maximum edge is the other's minimum edge, and both meshes must place their
    // vertices on exactly this number for edgeProfile to find them.
    for (const EdgeGaps& gaps : {edgeGaps(*baseTile, *eastTile, 0, grid.TileBounds(base).GetMaxX()),
                                 edgeGaps(*baseTile, *northTile, 1, grid.TileBounds(base).GetMaxY())}) {
        EXPECT_GE(gaps.sharedCount, 3u);
        // Where both meshes keep a vertex at the same place, the height comes from the same images
        // and must agree to the last bit.
        EXPECT_EQ(gaps.shared, 0.0);
        EXPECT_LT(gaps.along, levelError);
    }
}

// At the north-west corner of level 1 the rows north of the pole and the
// column west of the antimeridian are outside the tile matrix: a flat service
// stays flat up to the edge.
TEST(WmtsDemTiles, ExtendTheEdgeOverTilesOutsideTheMatrix)
{
    TempDir dir;
    GDALAllRegister();
    std::vector<unsigned char> flat(32 * 32, 40);
    // The four neighbours that exist on level 1 around tile (0, 1), the tile itself included.
    for (const char* name : {"0_0.tif", "1_0.tif", "0_1.tif", "1_1.tif"}) {
        GDALDataset* image = GetGDALDriverManager()->GetDriverByName("GTiff")->Create(
            (dir.path() / name).string().c_str(), 32, 32, 1, GDT_Byte, nullptr);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetRasterBand(1)->RasterIO(GF_Write, 0, 0, 32, 32, flat.data(), 32, 32, GDT_Byte, 0, 0,
                                                    nullptr),
                  CE_None);
        GDALClose(image);
    }
    const ctb::TileCoordinate corner(1, 0, 1);
    std::vector<std::wstring> names = neighbourhoodNames(dir, corner);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (i % 3 == 0 || i / 3 == 2)
            names[i].clear();
    std::vector<float> heights;
    ASSERT_TRUE(ZKSmartTool::WmtsDemSource::BuildDemHeights(corner, names, heights));
    ASSERT_EQ(heights.size(), std::size_t(129 * 129));
    const auto [low, high] = std::minmax_element(heights.begin(), heights.end());
    // A grey level g becomes the height (g + 1000) * 5, here 5200. Equal lowest and highest values
    // show that the empty places were filled from the images beside them and not with a default
    // height.
    EXPECT_FLOAT_EQ(*low, (40 + 1000) * 5.0f);
    EXPECT_FLOAT_EQ(*high, (40 + 1000) * 5.0f);
}

TEST(CesiumTerMgrWmts, FailsWhenNoTileCanBeBuilt)
{
    LoopbackWmts server(true);
    ASSERT_TRUE(server.IsOpen());
    TempDir dir;
    CZKTLCesiumTerMgr manager;
    EXPECT_FALSE(manager.CvtWmtsDem(kMinimum, kMaximum, server.BaseUri(), dir.wide("wmts"), nullptr));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "wmts/layer.json"));
    // The build must have failed after asking the server, not before sending anything.
    EXPECT_FALSE(server.Queries().empty());
    // A malformed address is reported through the return value too and does not surface as an
    // exception.
    EXPECT_FALSE(manager.CvtWmtsDem(kMinimum, kMaximum, L"not a uri", dir.wide("bad"), nullptr));
}

TEST(CesiumTerMgrWmts, LayerNameIsEscapedInTheQuery)
{
    LoopbackWmts server(true);
    ASSERT_TRUE(server.IsOpen());
    TempDir dir;
    CZKTLCesiumTerMgr manager;
    // Unescaped, the "&" would end the layer name and "Request=Other" would arrive as a parameter
    // of its own.
    manager.SetWmtsDemLayer(L"dem&Request=Other");
    // The result is ignored because this server refuses everything; the test needs just the first
    // query.
    manager.CvtWmtsDem(CZKIMPosition(10.01, 10.01, 0), CZKIMPosition(10.02, 10.02, 0), server.BaseUri(),
                       dir.wide("wmts"), nullptr);
    const std::vector<std::string> queries = server.Queries();
    ASSERT_FALSE(queries.empty());
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    // "&" has become %26 and "=" has become %3D.
    EXPECT_EQ(queries[0].rfind("/wmts?layer=dem%26Request%3DOther&style&", 0), 0u) << queries[0];
}
