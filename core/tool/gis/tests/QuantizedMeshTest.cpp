/*
 * Checks the quantized-mesh writer and reader against each other and against exact byte positions.
 * Small hand-made meshes are written to a temporary file and read back as a byte string, which the
 * tests either pick apart at fixed offsets or pass to the reader, sometimes after damaging it. The
 * offsets follow from one layout: an 88-byte header, a 4-byte vertex count, three runs of 2-byte
 * values for u, v and height, the triangles, then four edge lists. Everything after the runs
 * therefore moves with the vertex count. The horizon test differs, as it encodes in memory and
 * judges the header's occlusion point by geometry.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/tool/gis/IZKTLCesiumEllipsoid.h"
#include "core/tool/gis/terrain/chunk/CTBException.h"
#include "core/tool/gis/terrain/MeshTile.h"
#include "core/tool/gis/terrain/HeightMesh.h"
#include "core/tool/gis/terrain/TileGrid.h"
#include "core/tool/gis/terrain/QuantizedMeshReader.h"
#include "core/tool/gis/terrain/chunk/CTBException.h"
#include "platform/format/CZKFTReadBufferInStream.h"
#include "testing/TempDir.h"

namespace {

using ctb::MeshTile;
using Vertex = ctb::Coordinate3D<double>;
using ZKSmartTool::SZKTLCesiumRect;
using ZKSmartTool::SZKTLCesiumTerBuffer;

constexpr double kPi = 3.14159265358979323846;

// Each call uses the same file name in the directory, so a test that writes two tiles works on the
// returned bytes, not on the file.
std::string writeTile(const TempDir& dir, const MeshTile& tile)
{
    const std::string path = (dir.path() / "tile.terrain").string();
    tile.WriteQuantizedMesh(path);
    return dir.read("tile.terrain");
}

// Copies the bytes out instead of casting the pointer, since a value may start at an offset that
// does not suit its type's alignment. The bytes are taken in the machine's own order, and the
// caller must keep offset plus sizeof(T) within the string.
template <typename T>
T at(const std::string& bytes, std::size_t offset)
{
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

// Undoes the zigzag coding that keeps small negative steps small: even codes are halved, odd codes
// give negative numbers. Code 2 gives 1, code 1 gives 0 ^ -1 = -1, and 65533 gives 32766 ^ -1 =
// -32767.
std::int32_t unzigzag(std::uint16_t value)
{
    return (value >> 1) ^ -(value & 1);
}

// Running values of one of the u, v or height runs.
std::vector<std::int32_t> run(const std::string& bytes, std::size_t offset, std::uint32_t count)
{
    std::vector<std::int32_t> values;
    std::int32_t value = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        // The stored values are differences from the previous vertex, so they have to be summed
        // from zero. The u values 0, 32767, 32767, 0 are stored as the steps 0, 32767, 0, -32767.
        value += unzigzag(at<std::uint16_t>(bytes, offset + 2 * i));
        values.push_back(value);
    }
    return values;
}

// The rectangle lists its upper bound before its lower one, first for x and then for y. The
// default serves tests that look at indices or at rejection, where the place of the tile does not
// matter.
bool readTile(const std::string& bytes, SZKTLCesiumTerBuffer& tile, float& low, float& high,
              const SZKTLCesiumRect& rect = SZKTLCesiumRect{kPi / 2, 0, kPi / 4, 0, 0, 0, 2 * kPi})
{
    ZKSmartFormat::CZKFTReadBufferInStream stream(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    return ZKSmartTool::ReadQuantizedMesh(stream, rect, tile, low, high);
}

// Two triangles over a square: indices 0, 1, 2, 0, 2, 3.
MeshTile square(double height = 10)
{
    MeshTile tile(ctb::TileCoordinate(3, 1, 2));
    // Only the third vertex is raised, so the heights span 5 m and quantise to 0 for three corners
    // and to 32767 for that one. This holds for any height passed in, zero included.
    tile.vertices = {Vertex(10, 20, height), Vertex(11, 20, height), Vertex(11, 21, height + 5), Vertex(10, 21, height)};
    tile.indices = {0, 1, 2, 0, 2, 3};
    return tile;
}

// Walks through the whole file of a four-vertex tile, so that a field of the wrong size or in the
// wrong place shifts what follows and shows up.
TEST(QuantizedMeshWriter, LaysOutHeaderVerticesIndicesAndEdges)
{
    TempDir dir;
    const std::string bytes = writeTile(dir, square());
    const std::uint32_t n = 4;

    EXPECT_FLOAT_EQ(at<float>(bytes, 24), 10.0f);
    EXPECT_FLOAT_EQ(at<float>(bytes, 28), 15.0f);
    EXPECT_GT(at<double>(bytes, 56), 0.0);
    // Stops the test on a mismatch, because all later offsets are worked out from this count.
    ASSERT_EQ(at<std::uint32_t>(bytes, 88), n);
    EXPECT_EQ(run(bytes, 92, n), (std::vector<std::int32_t>{0, 32767, 32767, 0}));
    EXPECT_EQ(run(bytes, 92 + 2 * n, n), (std::vector<std::int32_t>{0, 0, 32767, 32767}));
    EXPECT_EQ(run(bytes, 92 + 4 * n, n), (std::vector<std::int32_t>{0, 0, 32767, 0}));

    // The three runs take 6 bytes per vertex, so the triangle count stands at 92 + 24 = 116.
    std::size_t offset = 92 + 6 * n;
    ASSERT_EQ(at<std::uint32_t>(bytes, offset), 2u);
    std::vector<std::uint16_t> codes;
    for (int i = 0; i < 6; ++i)
        codes.push_back(at<std::uint16_t>(bytes, offset + 4 + 2 * i));
    // Each code is the next unused vertex number minus the index, and a code of 0 moves that
    // number on. Indices 0, 1, 2 each meet their own number and give 0, which leaves it at 3; then
    // 0 gives 3, 2 gives 1, and 3 gives 0 again.
    EXPECT_EQ(codes, (std::vector<std::uint16_t>{0, 0, 0, 3, 1, 0}));

    // West, south, east, north.
    offset += 4 + 12;
    // A corner lies on two sides, so each of the four vertices appears in two lists. Edge indices
    // are plain vertex numbers, not coded like the triangles.
    const std::vector<std::vector<std::uint16_t>> expected = {{0, 3}, {0, 1}, {1, 2}, {2, 3}};
    for (const auto& edge : expected) {
        ASSERT_EQ(at<std::uint32_t>(bytes, offset), edge.size());
        for (std::size_t i = 0; i < edge.size(); ++i)
            EXPECT_EQ(at<std::uint16_t>(bytes, offset + 4 + 2 * i), edge[i]);
        offset += 4 + 2 * edge.size();
    }
    // The north edge ends the file: nothing may follow it.
    EXPECT_EQ(offset, bytes.size());
}

TEST(QuantizedMeshWriter, RoundsToTwoDecimalsThenTruncates)
{
    TempDir dir;
    MeshTile tile(ctb::TileCoordinate(0, 0, 0));
    // With a longitude span of 32767 the scaled value is the longitude itself.
    for (double lon : {0.0, 12.994, 12.996, 32766.994, 32766.996, 32767.0})
        tile.vertices.emplace_back(lon, 0.0, 0.0);
    const std::string bytes = writeTile(dir, tile);
    EXPECT_EQ(run(bytes, 92, 6), (std::vector<std::int32_t>{0, 12, 13, 32766, 32767, 32767}));
}

// Covers a zero span in one or more directions, where scaling by the span would divide by zero.
TEST(QuantizedMeshWriter, FlatAndSingleVertexTilesQuantiseHeightsToZero)
{
    TempDir dir;
    MeshTile single(ctb::TileCoordinate(0, 0, 0));
    single.vertices = {Vertex(5, 6, 7)};
    std::string bytes = writeTile(dir, single);
    EXPECT_EQ(at<float>(bytes, 24), at<float>(bytes, 28));
    // With one vertex each run is a single value, so three values from offset 92 take in u, v and
    // height together. Their running sums are all zero only if each one is.
    EXPECT_EQ(run(bytes, 92, 3), (std::vector<std::int32_t>{0, 0, 0}));

    MeshTile flat = square(0);
    // square() lifts this vertex by 5 m, which has to be undone to make the tile flat.
    flat.vertices[2].z = 0;
    bytes = writeTile(dir, flat);
    EXPECT_EQ(at<float>(bytes, 24), 0.0f);
    EXPECT_EQ(at<float>(bytes, 28), 0.0f);
    EXPECT_EQ(run(bytes, 92 + 4 * 4, 4), (std::vector<std::int32_t>{0, 0, 0, 0}));
}

TEST(QuantizedMeshWriter, EmptyMeshWritesZeroCountsAndIsRejectedOnRead)
{
    TempDir dir;
    const std::string bytes = writeTile(dir, MeshTile(ctb::TileCoordinate(0, 0, 0)));
    // The header, the vertex count, the triangle count and four edge counts, 112 bytes in all,
    // with no padding between them.
    ASSERT_EQ(bytes.size(), 88u + 4 + 4 + 4 * 4);
    for (std::size_t offset = 88; offset < bytes.size(); offset += 4)
        EXPECT_EQ(at<std::uint32_t>(bytes, offset), 0u) << offset;

    SZKTLCesiumTerBuffer tile;
    float low = 0;
    float high = 0;
    EXPECT_FALSE(readTile(bytes, tile, low, high));
}

TEST(QuantizedMeshWriter, ThrowsWhenTheFileCannotBeCreated)
{
    TempDir dir;
    try {
        // The directory "missing" is never created, so opening the file has to fail. Reaching the
        // next line means that the writer returned normally.
        square().WriteQuantizedMesh((dir.path() / "missing" / "tile.terrain").string());
        FAIL() << "no exception";
    } catch (const ctb::CTBException& e) {
        EXPECT_STREQ(e.what(), "Failed to open file");
    }
}

// Ellipsoid-scaled earth-centred position of a vertex in degrees and metres.
ctb::Coordinate3D<double> scaledPosition(const Vertex& vertex)
{
    const auto cartesian = ZKSmartTool::GetCesiumEllipsoid()->CartographicToCartesian(
        ZKIM::GeometryPrimitiveResource::CZKIMPosition(vertex.x, vertex.y, vertex.z));
    // Dividing by the ellipsoid's semi-axes turns it into a unit sphere, so the horizon tests can
    // compare squared lengths with 1.
    return {cartesian.GetX() / 6378137.0, cartesian.GetY() / 6378137.0, cartesian.GetZ() / 6356752.314245179};
}

double dot(const ctb::Coordinate3D<double>& a, const ctb::Coordinate3D<double>& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A viewer's horizon test of a point, both in scaled space.
bool visibleFrom(const ctb::Coordinate3D<double>& camera, const ctb::Coordinate3D<double>& point)
{
    // The squared distance from the camera to the points where its sight lines touch the unit
    // sphere. It is negative only for a camera inside the sphere.
    const double limbSquared = dot(camera, camera) - 1.0;
    const ctb::Coordinate3D<double> toPoint = point - camera;
    const double along = -dot(toPoint, camera);
    // From outside, a point is hidden when it lies both beyond the plane of the horizon circle and
    // inside the cone that touches the sphere. For a camera at (2, 0, 0) the limit is 3: the point
    // (-1, 0, 0) gives 6 > 3 and 36 / 9 = 4 > 3, so it is hidden, while (1, 0, 0) gives 2 and is
    // visible.
    const bool hidden = limbSquared < 0 ? along > 0
                                        : along > limbSquared && along * along / dot(toPoint, toPoint) > limbSquared;
    return !hidden;
}

// Checks one direction only: from any camera that sees a vertex of the tile, the occlusion point
// must be visible too, or the tile would be dropped while in view. A point that hides the tile
// less often than it could still passes.
TEST(QuantizedMeshWriter, HorizonOcclusionPointIsFiniteAndHidesOnlyHiddenTiles)
{
    const ctb::TileGrid grid = ctb::TileGrid::GlobalGeodetic();
    std::vector<float> zeros(129 * 129, 0.0f);
    std::vector<float> hills(129 * 129);
    // Column and row waves keep the heights between 0 and 8000 m. The division i / 129 is a
    // whole-number one and gives the row.
    for (int i = 0; i < 129 * 129; ++i)
        hills[i] = float(4000 + 4000 * std::sin(i % 129 * 0.21) * std::cos(i / 129 * 0.17));
    struct Case
    {
        ctb::TileCoordinate tile;
        const std::vector<float>* heights;
        // No finite point hides a hemisphere with hills on its rim from nowhere
        // but where it is hidden: cameras in the globe's shadow are left out.
        bool outsideShadowOnly;
    } cases[] = {{ctb::TileCoordinate(0, 1, 0), &zeros, false},
                 {ctb::TileCoordinate(0, 0, 0), &hills, true},
                 {ctb::TileCoordinate(1, 3, 1), &hills, false},
                 {ctb::TileCoordinate(3, 9, 5), &hills, false}};
    for (const Case& c : cases) {
        const auto tile = ctb::HeightMesh::CreateMeshFromHeights(grid, c.tile, *c.heights);
        const std::vector<unsigned char> bytes = tile->EncodeQuantizedMesh();
        const std::string text(bytes.begin(), bytes.end());
        const ctb::Coordinate3D<double> point(at<double>(text, 64), at<double>(text, 72), at<double>(text, 80));
        ASSERT_TRUE(std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z))
            << c.tile.zoom << "/" << c.tile.x << ": " << point.x << " " << point.y << " " << point.z;
        const double length = std::sqrt(dot(point, point));
        const ctb::Coordinate3D<double> axis = point / length;

        std::vector<ctb::Coordinate3D<double>> vertices;
        for (const Vertex& vertex : tile->vertices)
            vertices.push_back(scaledPosition(vertex));
        // Cameras on shells around the globe, directions spread evenly.
        int checked = 0;
        for (double distance : {1.001, 1.05, 1.5, 3.0, 10.0}) {
            for (int i = 0; i < 400; ++i) {
                // z falls in equal steps from 0.9975 to -0.9975. Equal slices of a sphere have
                // equal area, so a constant turn per step spreads the directions evenly.
                const double z = 1 - (i + 0.5) / 200;
                const double r = std::sqrt(1 - z * z);
                const double angle = i * 2.399963229728653;
                const ctb::Coordinate3D<double> camera =
                    ctb::Coordinate3D<double>(r * std::cos(angle), r * std::sin(angle), z) * distance;
                const double along = dot(camera, axis);
                // The part of the camera's position at right angles to the axis. Shorter than 1 on
                // the side away from the tile, it puts the camera inside the cylinder of shadow
                // behind the globe.
                const ctb::Coordinate3D<double> across = camera - axis * along;
                if (c.outsideShadowOnly && along < 0 && dot(across, across) < 1.0)
                    continue;
                const bool anyVisible = std::any_of(vertices.begin(), vertices.end(),
                                                    [&](const auto& v) { return visibleFrom(camera, v); });
                if (anyVisible) {
                    ++checked;
                    EXPECT_TRUE(visibleFrom(camera, point)) << c.tile.zoom << "/" << c.tile.x << " camera "
                                                            << camera.x << " " << camera.y << " " << camera.z;
                }
            }
        }
        // Guards against a test that passes because hardly any camera saw the tile.
        EXPECT_GT(checked, 100);
    }
}

TEST(QuantizedMeshReader, PlacesVerticesOnTheTileRectangle)
{
    TempDir dir;
    SZKTLCesiumTerBuffer tile;
    float low = 0;
    float high = 0;
    // All four bounds differ, so swapped sides or axes would show in the positions below.
    const SZKTLCesiumRect rect{0.2, 0.1, 0.6, 0.4, 0, 0, 2 * kPi};
    ASSERT_TRUE(readTile(writeTile(dir, square()), tile, low, high, rect));
    EXPECT_EQ(low, 10.0f);
    EXPECT_EQ(high, 15.0f);
    ASSERT_EQ(tile.positions.size(), 4u);
    EXPECT_DOUBLE_EQ(tile.positions[0].GetX(), 0.1);
    EXPECT_DOUBLE_EQ(tile.positions[0].GetY(), 0.4);
    EXPECT_DOUBLE_EQ(tile.positions[2].GetX(), 0.2);
    EXPECT_DOUBLE_EQ(tile.positions[2].GetY(), 0.6);
    EXPECT_DOUBLE_EQ(tile.positions[2].GetZ(), 15.0);
    EXPECT_DOUBLE_EQ(tile.uvs[1].u, 1.0);
    EXPECT_DOUBLE_EQ(tile.uvs[1].v, 0.0);
    EXPECT_EQ(tile.indices, (std::vector<std::int32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(tile.westIndices, (std::vector<std::int32_t>{0, 3}));
    EXPECT_EQ(tile.southIndices, (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(tile.eastIndices, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(tile.northIndices, (std::vector<std::int32_t>{2, 3}));
    // The written tile carries no normals, and the reader leaves the list empty instead of making
    // some up.
    EXPECT_TRUE(tile.normals.empty());
}

// The extension's length is given to std::string as 8, because the literal holds zero bytes and
// would otherwise be cut at the first one.
TEST(QuantizedMeshReader, IgnoresExtensionsAfterTheNorthEdge)
{
    TempDir dir;
    std::string bytes = writeTile(dir, square());
    // An extension: id byte, 4-byte length, payload.
    bytes += std::string("\x01\x03\x00\x00\x00xyz", 8);
    SZKTLCesiumTerBuffer tile;
    float low = 0;
    float high = 0;
    EXPECT_TRUE(readTile(bytes, tile, low, high));
    EXPECT_EQ(tile.indices.size(), 6u);
}

TEST(QuantizedMeshReader, RejectsEveryTruncationAndOutOfRangeIndices)
{
    TempDir dir;
    const std::string bytes = writeTile(dir, square());
    // Tries each length short of the full file, so the cut falls inside every field and between
    // fields. A failed read must also leave no positions behind.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        SZKTLCesiumTerBuffer tile;
        float low = 0;
        float high = 0;
        EXPECT_FALSE(readTile(bytes.substr(0, length), tile, low, high)) << length;
        EXPECT_TRUE(tile.positions.empty());
    }

    // The first index code of 1 would decode to vertex -1.
    std::string bad = bytes;
    const std::uint16_t code = 1;
    // Offset 120, just past the triangle count at 116.
    std::memcpy(&bad[92 + 6 * 4 + 4], &code, 2);
    SZKTLCesiumTerBuffer tile;
    float low = 0;
    float high = 0;
    EXPECT_FALSE(readTile(bad, tile, low, high));

    // An edge index beyond the vertices.
    bad = bytes;
    const std::uint16_t vertex = 4;
    // Offset 136, the first west index, after the triangle count, six 2-byte codes and the west
    // count. Valid vertices are 0 to 3.
    std::memcpy(&bad[92 + 6 * 4 + 4 + 12 + 4], &vertex, 2);
    EXPECT_FALSE(readTile(bad, tile, low, high));
}

// A grid of columns x rows vertices over one degree, two triangles per cell.
MeshTile grid(std::uint32_t columns, std::uint32_t rows)
{
    // Both sizes must be at least 2, since positions are divided by the size minus one. With 7
    // columns the first triangle is 0, 1, 8, which jumps over vertices not used yet, so the index
    // coding is also tried on meshes not numbered in order of use.
    MeshTile tile(ctb::TileCoordinate(0, 0, 0));
    for (std::uint32_t y = 0; y < rows; ++y)
        for (std::uint32_t x = 0; x < columns; ++x)
            tile.vertices.emplace_back(double(x) / (columns - 1), double(y) / (rows - 1), double((x * 7 + y * 3) % 50));
    for (std::uint32_t y = 0; y + 1 < rows; ++y) {
        for (std::uint32_t x = 0; x + 1 < columns; ++x) {
            const std::uint32_t a = y * columns + x;
            tile.indices.insert(tile.indices.end(), {a, a + 1, a + columns + 1, a, a + columns + 1, a + columns});
        }
    }
    return tile;
}

TEST(QuantizedMesh, LargeTileRoundTripsWithAlignedThirtyTwoBitIndices)
{
    TempDir dir;
    // An odd count of more than 65,536 vertices: two bytes of padding before the index data.
    const MeshTile source = grid(7, 10001);
    ASSERT_EQ(source.vertices.size(), 70007u);
    const std::string bytes = writeTile(dir, source);
    const std::size_t vertexEnd = 92 + 6 * 70007;
    // The runs end at 420134, which is 2 past a multiple of 4, so two zero bytes bring the
    // triangle count to 420136.
    EXPECT_EQ(at<std::uint16_t>(bytes, vertexEnd), 0u);
    const std::size_t countOffset = vertexEnd + 2;
    ASSERT_EQ(at<std::uint32_t>(bytes, countOffset), source.indices.size() / 3);
    // Indices 0 and 1 both have the code 0; reading them 4 bytes apart shows the wider index type.
    EXPECT_EQ(at<std::uint32_t>(bytes, countOffset + 4), 0u);
    EXPECT_EQ(at<std::uint32_t>(bytes, countOffset + 8), 0u);

    SZKTLCesiumTerBuffer tile;
    float low = 0;
    float high = 0;
    // Matches the one-degree span of the source grid, so positions can be compared with its
    // vertices directly, without conversion.
    const SZKTLCesiumRect rect{1.0, 0.0, 1.0, 0.0, 0, 0, 2 * kPi};
    ASSERT_TRUE(readTile(bytes, tile, low, high, rect));
    ASSERT_EQ(tile.positions.size(), source.vertices.size());
    EXPECT_EQ(tile.indices, std::vector<std::int32_t>(source.indices.begin(), source.indices.end()));
    // Truncation can lose up to one whole quantisation step, not half of one. Heights run from 0
    // to 49, so their step is 49 times as large.
    const double step = 1.0 / 32767;
    for (std::size_t i = 0; i < source.vertices.size(); ++i) {
        ASSERT_NEAR(tile.positions[i].GetX(), source.vertices[i].x, step);
        ASSERT_NEAR(tile.positions[i].GetY(), source.vertices[i].y, step);
        ASSERT_NEAR(tile.positions[i].GetZ(), source.vertices[i].z, 49.0 * step);
    }
    EXPECT_EQ(tile.westIndices.size(), 10001u);
    EXPECT_EQ(tile.southIndices.size(), 7u);
    EXPECT_EQ(tile.eastIndices.size(), 10001u);
    EXPECT_EQ(tile.northIndices.size(), 7u);
}

// The largest index here is 65535, which still fits in 16 bits, so this is the last size before
// the wide form.
TEST(QuantizedMesh, SixtyFiveThousandFiveHundredThirtySixVerticesKeepSixteenBitIndices)
{
    TempDir dir;
    const MeshTile source = grid(256, 256);
    const std::string bytes = writeTile(dir, source);
    const std::size_t countOffset = 92 + 6 * 65536;
    const std::size_t triangles = at<std::uint32_t>(bytes, countOffset);
    EXPECT_EQ(triangles, source.indices.size() / 3);
    const std::size_t edges = 4 * (4 + 2 * 256);
    // The exact size proves the narrow form: 2 bytes per index, no padding, and four edges of a
    // 4-byte count and 256 indices of 2 bytes.
    EXPECT_EQ(bytes.size(), countOffset + 4 + triangles * 3 * 2 + edges);

    SZKTLCesiumTerBuffer tile;
    float low = 0;
    float high = 0;
    ASSERT_TRUE(readTile(bytes, tile, low, high));
    EXPECT_EQ(tile.indices, std::vector<std::int32_t>(source.indices.begin(), source.indices.end()));
}

}  // namespace
