/*
 * Decodes the bytes of a quantized-mesh tile into positions, texture coordinates, triangle indices
 * and four edge lists. The rest of the stream is first read into one buffer, then a cursor walks
 * it strictly forward, so the order of the reads in decode is the file layout and cannot be
 * changed. Counts taken from the data are checked against the bytes left before an array is sized
 * by them. Any failure returns false up to the entry function, which empties the half-filled tile.
 */
#include "core/tool/gis/terrain/QuantizedMeshReader.h"

#include "core/tool/gis/terrain/QuantizedMeshFormat.h"
#include "platform/format/CZKFTReadBufferInStream.h"
#include "platform/format/CZKFTSerialReader.h"
#include "platform/format/StreamBounds.h"

namespace ZKSmartTool {
namespace {

namespace qm = ctb::quantized_mesh;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryModelResource::SZKIMTexCoord;

bool readRemaining(ZKSmartFormat::CZKFTInStream& stream, std::vector<unsigned char>& bytes)
{
    const std::uint64_t size = ZKSmartFormat::BytesLeft(stream);
    if (size == 0)
        return false;
    bytes.resize(static_cast<std::size_t>(size));
    std::size_t done = 0;
    // A read may deliver less than asked for, with the delivered amount returned in length. A read
    // of zero bytes counts as failure, or the loop would not end.
    while (done < bytes.size()) {
        std::size_t length = bytes.size() - done;
        if (!stream.Read(bytes.data() + done, length) || length == 0)
            return false;
        done += length;
    }
    return true;
}

// Walks the tile bytes; every block is checked against the bytes left before it is read.
class TileCursor
{
public:
    explicit TileCursor(const std::vector<unsigned char>& bytes)
        : stream_(bytes.data(), static_cast<std::int64_t>(bytes.size())), reader_(&stream_, true)
    {
    }

    bool HasBytes(std::uint64_t count) { return count <= ZKSmartFormat::BytesLeft(stream_); }

    void SkipDoubles(int count)
    {
        double ignored = 0;
        for (int i = 0; i < count; ++i)
            reader_.ReadDouble(ignored);
    }
    // The Read functions report no failure, so callers must have asked HasBytes for the whole
    // block first.
    float ReadFloat()
    {
        float value = 0;
        reader_.ReadUInt32(value);
        return value;
    }
    std::uint32_t ReadUInt32()
    {
        std::uint32_t value = 0;
        reader_.ReadUInt32(value);
        return value;
    }
    std::uint16_t ReadUInt16()
    {
        std::uint16_t value = 0;
        reader_.ReadUInt16(value);
        return value;
    }
    std::uint32_t ReadIndex(bool wide) { return wide ? ReadUInt32() : ReadUInt16(); }

    // False when the boundary lies beyond the data.
    bool AlignTo(std::int64_t boundary)
    {
        // Rounds up to a multiple of the boundary, counted from the start of the tile: after 65537
        // vertices the position 393314 becomes 393316 for a boundary of 4.
        const std::int64_t aligned = (stream_.Tell() + boundary - 1) / boundary * boundary;
        if (aligned > stream_.GetSize())
            return false;
        stream_.Seek(aligned);
        return true;
    }

private:
    ZKSmartFormat::CZKFTReadBufferInStream stream_;
    ZKSmartSerial::CZKFTSerialReader reader_;
};

// Running sums of zig-zag deltas, in 16-bit arithmetic.
std::vector<std::uint16_t> readDeltaRun(TileCursor& cursor, std::uint32_t count)
{
    std::vector<std::uint16_t> values(count);
    std::uint16_t value = 0;
    for (std::uint16_t& v : values) {
        // Each run starts again from zero. The codes 4, 1, 2 stand for the deltas 2, -1, 1 and
        // give the values 2, 1, 2.
        value = static_cast<std::uint16_t>(value + qm::ZigZagDecode(cursor.ReadUInt16()));
        v = value;
    }
    return values;
}

bool readIndices(TileCursor& cursor, std::uint32_t vertexCount, bool wide, SZKTLCesiumTerBuffer& tile)
{
    if (!cursor.HasBytes(4))
        return false;
    // Widened to 64 bits before the multiplication, so that a huge triangle count cannot wrap
    // round and pass the size check.
    const std::uint64_t count = std::uint64_t(cursor.ReadUInt32()) * 3;
    if (!cursor.HasBytes(count * (wide ? 4 : 2)))
        return false;
    tile.indices.resize(count);
    // Indices are stored as distances back from the lowest index not yet used, and code 0 brings
    // in that new vertex. The codes 0, 0, 0, 1, 2, 0 decode to the triangles 0 1 2 and 2 1 3.
    std::uint32_t highest = 0;
    for (std::int32_t& index : tile.indices) {
        const std::uint32_t code = cursor.ReadIndex(wide);
        const std::uint32_t decoded = wide ? highest - code : std::uint16_t(highest - code);
        if (decoded >= vertexCount)
            return false;
        index = static_cast<std::int32_t>(decoded);
        if (code == 0)
            ++highest;
    }
    return true;
}

// Edge lists hold plain vertex indices, unlike the triangle indices, so they are only
// range-checked.
bool readEdge(TileCursor& cursor, std::uint32_t vertexCount, bool wide, std::vector<std::int32_t>& edge)
{
    if (!cursor.HasBytes(4))
        return false;
    const std::uint32_t count = cursor.ReadUInt32();
    if (!cursor.HasBytes(std::uint64_t(count) * (wide ? 4 : 2)))
        return false;
    edge.resize(count);
    for (std::int32_t& index : edge) {
        const std::uint32_t value = cursor.ReadIndex(wide);
        if (value >= vertexCount)
            return false;
        index = static_cast<std::int32_t>(value);
    }
    return true;
}

bool decode(const std::vector<unsigned char>& bytes, const SZKTLCesiumRect& rect, SZKTLCesiumTerBuffer& tile,
            float& minHeight, float& maxHeight)
{
    TileCursor cursor(bytes);
    if (!cursor.HasBytes(qm::kHeaderSize + 4))
        return false;
    // The three doubles, two floats and seven doubles make up the 88 header bytes; only the height
    // range is kept.
    cursor.SkipDoubles(3);
    minHeight = cursor.ReadFloat();
    maxHeight = cursor.ReadFloat();
    cursor.SkipDoubles(7);

    const std::uint32_t vertexCount = cursor.ReadUInt32();
    // Six bytes per vertex, 16 bits each for u, v and height, so this one check covers all three
    // runs below.
    if (vertexCount == 0 || !cursor.HasBytes(std::uint64_t(vertexCount) * 6))
        return false;
    const std::vector<std::uint16_t> us = readDeltaRun(cursor, vertexCount);
    const std::vector<std::uint16_t> vs = readDeltaRun(cursor, vertexCount);
    const std::vector<std::uint16_t> hs = readDeltaRun(cursor, vertexCount);
    tile.positions.reserve(vertexCount);
    tile.uvs.reserve(vertexCount);
    for (std::uint32_t i = 0; i < vertexCount; ++i) {
        const double s = us[i] / qm::kMaxValue;
        const double r = vs[i] / qm::kMaxValue;
        const double k = hs[i] / qm::kMaxValue;
        // Weighting both ends gives exactly the rectangle's sides at 0 and 32767, so vertices on
        // an edge lie on it without rounding error.
        tile.positions.emplace_back((1 - s) * rect.west + s * rect.east, (1 - r) * rect.south + r * rect.north,
                                    (1 - k) * minHeight + k * maxHeight);
        tile.uvs.push_back(SZKIMTexCoord{s, r});
    }

    // With exactly 65536 vertices the highest index is 65535, which still fits 16 bits.
    const bool wide = vertexCount > qm::kMaxSmallIndexVertexCount;
    // The 16-bit case never moves the cursor, since 92 bytes plus 6 per vertex is always even.
    if (!cursor.AlignTo(wide ? 4 : 2) || !readIndices(cursor, vertexCount, wide, tile))
        return false;
    // The edges are listed in file order.
    for (std::vector<std::int32_t>* edge : {&tile.westIndices, &tile.southIndices, &tile.eastIndices, &tile.northIndices})
        if (!readEdge(cursor, vertexCount, wide, *edge))
            return false;
    return !tile.indices.empty();
}

}  // namespace

bool ReadQuantizedMesh(ZKSmartFormat::CZKFTInStream& stream, const SZKTLCesiumRect& rect, SZKTLCesiumTerBuffer& tile,
                       float& minHeight, float& maxHeight)
{
    tile = SZKTLCesiumTerBuffer();
    std::vector<unsigned char> bytes;
    if (readRemaining(stream, bytes) && decode(bytes, rect, tile, minHeight, maxHeight))
        return true;
    // Decoding fills the tile as it goes, so a late failure would otherwise leave vertices without
    // complete indices. The two heights are not reset.
    tile = SZKTLCesiumTerBuffer();
    return false;
}

}  // namespace ZKSmartTool
