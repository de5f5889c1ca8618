/*
 * Checks the reading of typed values and the decoding of whole geometry buffers built in memory.
 * The value tests put one number through the int, double and short readers; the buffer tests lay
 * out attributes with Buffer, decode them and compare the triangle set. The region and feature
 * tables are passed in by the caller and keep their entries between decodes, so a test that
 * decodes twice with the same tables sees the numbering continue.
 */
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/tool/formats/i3s/I3sGeometryBuffer.h"
#include "core/tool/formats/i3s/tests/I3sFixture.h"
#include "platform/format/CZKFTReadBufferInStream.h"

namespace {

using ZKSmartFormat::CZKFTReadBufferInStream;
using ZKSmartSerial::CZKFTSerialReader;
namespace i3s = ZKSmartTool::i3s;

// Only letter case may differ: a leading or trailing space makes a name unknown, as the rows
// "Float32 " and " Int8" show.
TEST(I3sValueType, MatchesTheTenNamesWithoutRegardToCase)
{
    struct Case
    {
        const char* name;
        bool known;
        int code;
    } cases[] = {{"UInt8", true, 0},   {"uint16", true, 1},   {"UINT32", true, 2},  {"UInt64", true, 3},
                 {"Int8", true, 4},    {"Int16", true, 5},    {"Int32", true, 6},   {"Int64", true, 7},
                 {"float32", true, 8}, {"Float64", true, 9},  {"Float32 ", false, 0}, {"", false, 0},
                 {"Double", false, 0}, {" Int8", false, 0}};
    for (const Case& c : cases) {
        int code = -1;
        EXPECT_EQ(i3s::valueTypeCode(c.name, code), c.known) << c.name;
        // The code is compared for known names only, so the 0 in the other rows is no expectation
        // about the output.
        if (c.known) {
            EXPECT_EQ(code, c.code) << c.name;
        }
    }
}

// Integers narrow by keeping their low bits: 4000000000 is 0xEE6B2800, which gives 4000000000 -
// 2^32 = -294967296 as int and 0x2800 as short. Floating values are truncated toward zero, so
// -2.75 becomes -2, and 1e20 stops at the largest int, whose low 16 bits are 65535. The UInt64 row
// loses its final 5 as a double, because doubles near 2^63 cannot hold it.
TEST(I3sValueType, ReadsAndConvertsEveryType)
{
    struct Case
    {
        int type;
        BufferBytes bytes;
        std::int32_t asInt;
        double asDouble;
        std::uint16_t asShort;
    } cases[] = {
        {i3s::kUInt8, BufferBytes().add<std::uint8_t>(200), 200, 200.0, 200},
        {i3s::kUInt16, BufferBytes().add<std::uint16_t>(65535), 65535, 65535.0, 65535},
        {i3s::kUInt32, BufferBytes().add<std::uint32_t>(4000000000u), -294967296, 4000000000.0, 0x2800},
        {i3s::kUInt64, BufferBytes().add<std::uint64_t>(0x8000000000000005ull), 5, 9223372036854775808.0, 5},
        {i3s::kInt8, BufferBytes().add<std::int8_t>(-2), -2, -2.0, 65534},
        {i3s::kInt16, BufferBytes().add<std::int16_t>(-300), -300, -300.0, 65236},
        {i3s::kInt32, BufferBytes().add<std::int32_t>(-70000), -70000, -70000.0, 0xEE90},
        {i3s::kInt64, BufferBytes().add<std::int64_t>(-1), -1, -1.0, 65535},
        {i3s::kFloat32, BufferBytes().add<float>(-2.75f), -2, -2.75, 65534},
        {i3s::kFloat64, BufferBytes().add<double>(1e20), std::numeric_limits<std::int32_t>::max(), 1e20, 65535},
    };
    for (const Case& c : cases) {
        const std::string& bytes = c.bytes.bytes();
        for (int reading = 0; reading < 3; ++reading) {
            // A fresh stream for each reading lets Tell() show that the source type's width was
            // consumed, whatever type the value is converted to.
            CZKFTReadBufferInStream stream(bytes.data(), bytes.size());
            CZKFTSerialReader reader(&stream, true);
            if (reading == 0) {
                std::int32_t value = 0;
                i3s::ReadValueAsInt(reader, c.type, value);
                EXPECT_EQ(value, c.asInt) << c.type;
            } else if (reading == 1) {
                double value = 0;
                i3s::ReadValueAsDouble(reader, c.type, value);
                EXPECT_EQ(value, c.asDouble) << c.type;
            } else {
                std::uint16_t value = 0;
                i3s::ReadValueAsShort(reader, c.type, value);
                EXPECT_EQ(value, c.asShort) << c.type;
            }
            EXPECT_EQ(stream.Tell(), std::int64_t(bytes.size())) << c.type;
        }
    }

    const std::string bytes = BufferBytes().add<std::int32_t>(9).bytes();
    CZKFTReadBufferInStream stream(bytes.data(), bytes.size());
    CZKFTSerialReader reader(&stream, true);
    // Type code 10 lies just past the last known code, 9. The reader must then leave both the
    // value and the stream position as they were.
    std::int32_t value = 42;
    i3s::ReadValueAsInt(reader, 10, value);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(stream.Tell(), 0);
}

// A geometry buffer with the attributes placed one after the other.
struct Buffer
{
    BufferBytes bytes;
    i3s::AttributeTable vertex;
    i3s::AttributeTable feature;

    template <typename T>
    void place(i3s::AttributeTable& table, const wchar_t* name, int type, std::int16_t valuesPerElement,
               const std::vector<T>& values, std::int32_t count)
    {
        // The offset is taken before the values are appended, so it marks where they start. The
        // count is stored as given and not checked against the number of values, which lets a test
        // describe an attribute that does not match its data.
        table[name] = {static_cast<std::int32_t>(bytes.size()), count, type, valuesPerElement};
        for (T value : values)
            bytes.add(value);
    }
    // Six vertices, x = vertex number, y = 10 x, z = -x.
    void positions(int vertices = 6)
    {
        std::vector<double> values;
        for (int v = 0; v < vertices; ++v)
            values.insert(values.end(), {double(v), 10.0 * v, -double(v)});
        place(vertex, L"position", i3s::kFloat64, 3, values, vertices);
    }
    // Each range is a pair of first and last triangle, both included: {0, 0, 1, 1} gives triangle
    // 0 to the first id and triangle 1 to the second. The range count is therefore half the number
    // of values.
    void faces(const std::vector<std::uint32_t>& ranges, const std::vector<std::uint64_t>& ids)
    {
        place(feature, L"faceRange", i3s::kUInt32, 2, ranges, std::int32_t(ranges.size() / 2));
        place(feature, L"id", i3s::kUInt64, 1, ids, std::int32_t(ids.size()));
    }
    // Every call reads the bytes from the start through its own stream; what carries over between
    // calls is in the two tables.
    ZKSmartZkg::SZKLGZkgGeoTrangle decode(i3s::RegionTable& regions, i3s::FeatureTable& features) const
    {
        CZKFTReadBufferInStream stream(bytes.bytes().data(), bytes.size());
        return i3s::decodeGeometryBuffer(stream, vertex, feature, regions, features);
    }
};

// A batch id is the place of the feature's id in features.ids, not the id itself: ids 7 and 9
// become 0 and 1, repeated for the three vertices of each triangle.
TEST(I3sGeometryBuffer, GivesVerticesTheIndexOfTheirFeature)
{
    i3s::RegionTable regions;
    i3s::FeatureTable features;
    Buffer first;
    first.positions();
    first.faces({0, 0, 1, 1}, {7, 9});
    const auto set = first.decode(regions, features);
    ASSERT_EQ(set.positions.size(), 6u);
    EXPECT_EQ(set.positions[4], ZKIM::GeometryPrimitiveResource::CZKIMPosition(4, 40, -4));
    EXPECT_EQ(set.indices, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(set.batchIds, (std::vector<std::int32_t>{0, 0, 0, 1, 1, 1}));
    EXPECT_EQ(features.ids, (std::vector<std::int32_t>{7, 9}));

    // Id 9 is already at place 1 from the first buffer, so it is found again and not added twice.
    Buffer second;
    second.positions(3);
    second.faces({0, 0}, {9});
    EXPECT_EQ(second.decode(regions, features).batchIds, (std::vector<std::int32_t>{1, 1, 1}));
    EXPECT_EQ(features.ids, (std::vector<std::int32_t>{7, 9}));

    // Triangles outside every range get no batch id.
    Buffer gaps;
    // The range covers the second triangle only, so three batch ids come back for six vertices.
    gaps.positions();
    gaps.faces({1, 1}, {4});
    EXPECT_EQ(gaps.decode(regions, features).batchIds, (std::vector<std::int32_t>{2, 2, 2}));
    EXPECT_EQ(features.ids, (std::vector<std::int32_t>{7, 9, 4}));
}

// Ten vertices are not a multiple of three, so the whole attribute is skipped, not just the vertex
// left over.
TEST(I3sGeometryBuffer, ReadsPositionsOnlyInWholeTriangles)
{
    i3s::RegionTable regions;
    i3s::FeatureTable features;
    Buffer buffer;
    buffer.positions(10);
    const auto set = buffer.decode(regions, features);
    EXPECT_TRUE(set.positions.empty());
    EXPECT_TRUE(set.indices.empty());
}

// The v coordinate becomes 1 - v, so 0.75 turns into 0.25. Equal regions share one entry in the
// table, and the material id of a vertex is the index of that entry.
TEST(I3sGeometryBuffer, FlipsTextureCoordinatesAndNumbersAtlasRegions)
{
    i3s::RegionTable regions;
    i3s::FeatureTable features;
    Buffer buffer;
    buffer.positions(3);
    buffer.place(buffer.vertex, L"uv0", i3s::kFloat32, 2, std::vector<float>{0.25f, 0.0f, 1.0f, 0.75f, 0.5f, 1.0f}, 3);
    // Region bounds are scaled by 65535 and flipped like v, which also swaps the two vertical
    // bounds to keep the lower one first: 1000 and 3000 become 62535 / 65535 at index 1 and 64535
    // / 65535 at index 3.
    buffer.place(buffer.vertex, L"region", i3s::kUInt16, 4,
                 std::vector<std::uint16_t>{0, 1000, 65535, 3000, 0, 1000, 65535, 3000, 1, 2, 3, 4}, 3);
    const auto set = buffer.decode(regions, features);
    ASSERT_EQ(set.uvs.size(), 3u);
    EXPECT_EQ(set.uvs[0].u, 0.25);
    EXPECT_EQ(set.uvs[0].v, 1.0);
    EXPECT_EQ(set.uvs[1].v, 0.25);
    EXPECT_EQ(set.materialIds, (std::vector<std::int32_t>{0, 0, 1}));
    ASSERT_EQ(regions.regions.size(), 2u);
    EXPECT_EQ(regions.regions[0][0], 0.0);
    EXPECT_EQ(regions.regions[0][1], 62535 / 65535.0);
    EXPECT_EQ(regions.regions[0][2], 1.0);
    EXPECT_EQ(regions.regions[0][3], 64535 / 65535.0);
    EXPECT_EQ(regions.regions[1][1], (65535 - 4) / 65535.0);
    EXPECT_TRUE(set.batchIds.empty());
}

// Four texture coordinates and regions cannot be paired with six positions. Both are dropped, and
// the region table must not gain an entry from the dropped data.
TEST(I3sGeometryBuffer, DropsTextureCoordinatesThatDoNotMatchThePositions)
{
    i3s::RegionTable regions;
    i3s::FeatureTable features;
    Buffer buffer;
    buffer.positions(6);
    buffer.place(buffer.vertex, L"uv0", i3s::kFloat32, 2, std::vector<float>(8, 0.5f), 4);
    buffer.place(buffer.vertex, L"region", i3s::kUInt16, 4, std::vector<std::uint16_t>(16, 7), 4);
    const auto set = buffer.decode(regions, features);
    EXPECT_EQ(set.positions.size(), 6u);
    EXPECT_TRUE(set.uvs.empty());
    EXPECT_TRUE(set.materialIds.empty());
    EXPECT_TRUE(regions.regions.empty());
}

// The buffer has 160 bytes: 144 of positions, 8 of ranges and 8 of ids. Nine vertices need 216
// bytes, and six from offset 24 end at 168. The rows near 2147483647 would overflow 32-bit
// arithmetic on offset and size. The counts are multiples of three, so the whole-triangle rule is
// not what rejects them.
TEST(I3sGeometryBuffer, SkipsAttributesThatLeaveTheBuffer)
{
    struct Case
    {
        std::int32_t byteOffset;
        std::int32_t count;
    } cases[] = {{0, 9}, {24, 6}, {-8, 3}, {0, 2147483646}, {2147483640, 3}, {0, -3}};
    for (const Case& c : cases) {
        i3s::RegionTable regions;
        i3s::FeatureTable features;
        Buffer buffer;
        buffer.positions(6);
        buffer.faces({0, 1}, {5});
        buffer.vertex[L"position"].byteOffset = c.byteOffset;
        buffer.vertex[L"position"].count = c.count;
        buffer.feature[L"id"].count = c.count;
        EXPECT_TRUE(buffer.decode(regions, features).positions.empty()) << c.byteOffset << " " << c.count;
    }

    // Feature attributes that do not fit leave the vertices without batch ids.
    i3s::RegionTable regions;
    i3s::FeatureTable features;
    Buffer buffer;
    buffer.positions(3);
    buffer.faces({0, 0}, {5});
    // A thousand ranges need 8000 bytes, far past the end, yet the positions must still be read.
    buffer.feature[L"faceRange"].count = 1000;
    const auto set = buffer.decode(regions, features);
    EXPECT_EQ(set.positions.size(), 3u);
    EXPECT_TRUE(set.batchIds.empty());
}

}  // namespace
