/*
 * Decodes the attribute arrays of a geometry buffer into one triangle set. Attribute descriptions
 * are first turned into tables with numeric type codes, and the decoder then seeks to each array
 * that fits in the stream. Single values pass through one raw reader and are converted to the type
 * wanted. Feature ranges are read before the positions, because each vertex looks up its feature
 * while it is read. Feature and region numbers come from tables owned by the caller, so they
 * continue across several buffers.
 */
#include "core/tool/formats/i3s/I3sGeometryBuffer.h"

#include <cmath>
#include <limits>

#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartTool::i3s {
namespace {

using ZKIM::GeometryModelResource::SZKIMTexCoord;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMVector4;
using ZKSmartSerial::CZKFTSerialReader;
using ZKSmartZkg::SZKLGZkgGeoTrangle;

// The position of a name is its ValueType code, so the order must match the enum. The names are in
// lower case because the text is lowered before it is compared.
constexpr const char* kValueTypeNames[] = {"uint8", "uint16", "uint32", "uint64", "int8",
                                           "int16", "int32",  "int64",  "float32", "float64"};
// Bytes per value, indexed by the same codes.
constexpr int kValueTypeSizes[] = {1, 2, 4, 8, 1, 2, 4, 8, 4, 8};
constexpr int kValueTypeCount = 10;
// Maps the full 16-bit range to 0..1, so 65535 becomes 1.0.
constexpr double kRegionScale = 65535.0;

// One value as read, before conversion.
struct RawValue
{
    // Tells which one of the three fields below holds the value; the other two stay zero.
    enum Kind { kUnsigned, kSigned, kFloat } kind = kUnsigned;
    std::uint64_t u = 0;
    std::int64_t s = 0;
    double f = 0.0;
};

// 64-bit values are two little-endian words, the low one first.
std::uint64_t readWord64(CZKFTSerialReader& reader)
{
    // The two reads must stay in this order. Words 1 and 2 give 2 * 4294967296 + 1 = 8589934593.
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    reader.ReadUInt32(low);
    reader.ReadUInt32(high);
    return (std::uint64_t{high} << 32) | low;
}

// Reads one value and records whether it is unsigned, signed or floating, so that the converters
// need not know the single types. An unknown code returns false without moving the reader.
bool readRaw(CZKFTSerialReader& reader, int valueType, RawValue& value)
{
    switch (valueType) {
    case kUInt8: {
        std::uint8_t v = 0;
        reader.ReadUInt8(v);
        value = {RawValue::kUnsigned, v, 0, 0.0};
        return true;
    }
    case kUInt16: {
        std::uint16_t v = 0;
        reader.ReadUInt16(v);
        value = {RawValue::kUnsigned, v, 0, 0.0};
        return true;
    }
    case kUInt32: {
        std::uint32_t v = 0;
        reader.ReadUInt32(v);
        value = {RawValue::kUnsigned, v, 0, 0.0};
        return true;
    }
    case kUInt64:
        value = {RawValue::kUnsigned, readWord64(reader), 0, 0.0};
        return true;
    case kInt8: {
        // Signed bytes and shorts are read as unsigned and then reinterpreted: the byte 255
        // becomes -1.
        std::uint8_t v = 0;
        reader.ReadUInt8(v);
        value = {RawValue::kSigned, 0, static_cast<std::int8_t>(v), 0.0};
        return true;
    }
    case kInt16: {
        std::uint16_t v = 0;
        reader.ReadUInt16(v);
        value = {RawValue::kSigned, 0, static_cast<std::int16_t>(v), 0.0};
        return true;
    }
    case kInt32: {
        std::int32_t v = 0;
        reader.ReadUInt32(v);
        value = {RawValue::kSigned, 0, v, 0.0};
        return true;
    }
    case kInt64:
        value = {RawValue::kSigned, 0, static_cast<std::int64_t>(readWord64(reader)), 0.0};
        return true;
    case kFloat32: {
        float v = 0.0f;
        reader.ReadUInt32(v);
        value = {RawValue::kFloat, 0, 0, v};
        return true;
    }
    case kFloat64: {
        double v = 0.0;
        reader.ReadDouble(v);
        value = {RawValue::kFloat, 0, 0, v};
        return true;
    }
    default:
        return false;
    }
}

// Drops the fraction, so -2.9 gives -2. The limits are tested before the cast because converting
// an out-of-range double to an integer is undefined; 3e9 gives 2147483647, and NaN gives 0.
std::int32_t truncateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value <= double(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (value >= double(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

// True when count * values values of the attribute's type lie inside the stream.
bool fitsInStream(const AttributeDesc& desc, std::int64_t values, std::int64_t streamSize)
{
    // The type code is checked before it indexes the size table. Negative counts are refused here,
    // so the readers can use the count as a vector size.
    if (desc.byteOffset < 0 || desc.count < 0 || values < 0 || desc.valueType < 0 ||
        desc.valueType >= kValueTypeCount)
        return false;
    // The product is formed in 64 bits, where a 32-bit count times a 16-bit value count times 8
    // cannot overflow. Six Float32 positions take 6 * 3 * 4 = 72 bytes, so at offset 8 the stream
    // needs at least 80.
    const std::int64_t bytes = std::int64_t{desc.count} * values * kValueTypeSizes[desc.valueType];
    return std::int64_t{desc.byteOffset} + bytes <= streamSize;
}

// Per feature: its first and last triangle, and its id.
struct FaceRanges
{
    std::vector<std::array<std::int32_t, 2>> ranges;
    std::vector<std::int32_t> ids;
};

// Expects the stream to stand at the start of the array already. Ranges and ids belong together by
// position: the first id names the feature of the first range. Other attribute names are ignored.
void readFeatureAttribute(CZKFTSerialReader& reader, const std::wstring& name, const AttributeDesc& desc,
                          FaceRanges& faces)
{
    if (name == L"faceRange" && desc.valuesPerElement == 2 && desc.count > 0) {
        faces.ranges.resize(std::size_t(desc.count));
        for (auto& range : faces.ranges) {
            ReadValueAsInt(reader, desc.valueType, range[0]);
            ReadValueAsInt(reader, desc.valueType, range[1]);
        }
    } else if (name == L"id") {
        faces.ids.resize(std::size_t(desc.count));
        for (std::int32_t& id : faces.ids)
            ReadValueAsInt(reader, desc.valueType, id);
    }
}

// Returns the position of the id in `features.ids`, appending it on first use. With five ids
// already held, the first new one gets index 5.
std::int32_t featureIndex(std::int32_t id, FeatureTable& features)
{
    const auto found = features.indexOf.find(id);
    if (found != features.indexOf.end())
        return found->second;
    const auto index = static_cast<std::int32_t>(features.ids.size());
    features.indexOf.emplace(id, index);
    features.ids.push_back(id);
    return index;
}

// Walks vertices and face ranges side by side. The range position only moves forward, so the
// ranges must be in ascending order. With ranges 0..1 and 2..4, vertex 6 starts triangle 2, which
// passes the end of the first range and moves on to the second.
void readPositions(CZKFTSerialReader& reader, const AttributeDesc& desc, const FaceRanges& faces,
                   FeatureTable& features, SZKLGZkgGeoTrangle& set)
{
    std::size_t range = 0;
    std::int32_t feature = -1;
    set.positions.reserve(std::size_t(desc.count));
    for (std::int32_t v = 0; v < desc.count; ++v) {
        const std::int32_t triangle = v / 3;
        // Range ends are inclusive. Resetting the feature makes the next range look up its own id,
        // which then serves all its vertices without another lookup.
        while (range < faces.ranges.size() && triangle > faces.ranges[range][1]) {
            feature = -1;
            ++range;
        }
        // A triangle before the current range belongs to no feature; the range waits for its triangles.
        if (range >= faces.ranges.size() || triangle < faces.ranges[range][0])
            feature = -1;
        else if (feature == -1 && range < faces.ids.size())
            feature = featureIndex(faces.ids[range], features);
        double x = 0.0, y = 0.0, z = 0.0;
        ReadValueAsDouble(reader, desc.valueType, x);
        ReadValueAsDouble(reader, desc.valueType, y);
        ReadValueAsDouble(reader, desc.valueType, z);
        // Vertices are not shared between triangles, so the indices simply count up; the size must
        // be taken before the position is added.
        set.indices.push_back(static_cast<std::int32_t>(set.positions.size()));
        set.positions.emplace_back(x, y, z);
        if (feature != -1)
            set.batchIds.push_back(feature);
    }
}

// Stores u as read and turns v over, so a v of 0.25 becomes 0.75. Integer types are not scaled to
// 0..1.
void readUvs(CZKFTSerialReader& reader, const AttributeDesc& desc, SZKLGZkgGeoTrangle& set)
{
    set.uvs.resize(std::size_t(desc.count));
    for (SZKIMTexCoord& uv : set.uvs) {
        double v = 0.0;
        ReadValueAsDouble(reader, desc.valueType, uv.u);
        ReadValueAsDouble(reader, desc.valueType, v);
        uv.v = 1.0 - v;
    }
}

// Regions u-min, v-min, u-max, v-max, flipped vertically like the texture coordinates.
void readRegions(CZKFTSerialReader& reader, const AttributeDesc& desc,
                 std::vector<std::array<std::uint16_t, 4>>& regions)
{
    regions.resize(std::size_t(desc.count));
    for (auto& region : regions) {
        std::uint16_t a = 0, b = 0, c = 0, d = 0;
        ReadValueAsShort(reader, desc.valueType, a);
        ReadValueAsShort(reader, desc.valueType, b);
        ReadValueAsShort(reader, desc.valueType, c);
        ReadValueAsShort(reader, desc.valueType, d);
        // Flipping swaps the roles of the two v values, so they change places to keep the minimum
        // first. A v range of 0..16383 becomes 49152..65535.
        region = {a, static_cast<std::uint16_t>(65535 - d), c, static_cast<std::uint16_t>(65535 - b)};
    }
}

// Looks regions up by their exact 16-bit values, which avoids comparing doubles, and stores the
// scaled form once. Equal regions of different vertices therefore share an index.
std::int32_t regionIndex(const std::array<std::uint16_t, 4>& region, RegionTable& table)
{
    const auto found = table.indexOf.find(region);
    if (found != table.indexOf.end())
        return found->second;
    const auto index = static_cast<std::int32_t>(table.regions.size());
    table.indexOf.emplace(region, index);
    table.regions.emplace_back(region[0] / kRegionScale, region[1] / kRegionScale, region[2] / kRegionScale,
                               region[3] / kRegionScale);
    return index;
}

}  // namespace

// `code` is written only on a match.
bool valueTypeCode(const std::string& name, int& code)
{
    std::string lower = name;
    CZKTLStrTool::MakeLower(lower);
    for (int i = 0; i < kValueTypeCount; ++i) {
        if (lower == kValueTypeNames[i]) {
            code = i;
            return true;
        }
    }
    return false;
}

// An object without members gives true and adds nothing. On false, the members handled before the
// bad one remain in the table.
bool readAttributeTable(const CZKTLJson& object, AttributeTable& table)
{
    std::vector<std::wstring> names;
    object.GetObjKeyAry(names);
    for (const std::wstring& name : names) {
        const CZKTLJson member = object[name];
        AttributeDesc desc;
        desc.byteOffset = member[L"byteOffset"].AsInt();
        desc.count = member[L"count"].AsInt();
        desc.valuesPerElement = static_cast<std::int16_t>(member[L"valuesPerElement"].AsInt());
        if (!valueTypeCode(member[L"valueType"].AsUtf8Str(), desc.valueType))
            return false;
        table[name] = desc;
    }
    return true;
}

// Integers are narrowed through unsigned types, which keeps the low 32 bits: 4294967301 gives 5,
// and an unsigned 4294967295 gives -1.
void ReadValueAsInt(CZKFTSerialReader& reader, int valueType, std::int32_t& value)
{
    RawValue raw;
    if (!readRaw(reader, valueType, raw))
        return;
    switch (raw.kind) {
    case RawValue::kUnsigned:
        value = static_cast<std::int32_t>(static_cast<std::uint32_t>(raw.u));
        break;
    case RawValue::kSigned:
        value = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(raw.s)));
        break;
    case RawValue::kFloat:
        value = truncateToInt(raw.f);
        break;
    }
}

// 64-bit integers above 2^53 in magnitude may be rounded, as a double cannot hold all of them
// exactly.
void ReadValueAsDouble(CZKFTSerialReader& reader, int valueType, double& value)
{
    RawValue raw;
    if (!readRaw(reader, valueType, raw))
        return;
    switch (raw.kind) {
    case RawValue::kUnsigned:
        value = static_cast<double>(raw.u);
        break;
    case RawValue::kSigned:
        value = static_cast<double>(raw.s);
        break;
    case RawValue::kFloat:
        value = raw.f;
        break;
    }
}

// Converts by way of a 32-bit integer and keeps its low 16 bits, so -1 gives 65535. Floats take
// the same path and saturate at the 32-bit limits first: 70000.0 gives 70000 - 65536 = 4464.
void ReadValueAsShort(CZKFTSerialReader& reader, int valueType, std::uint16_t& value)
{
    std::int32_t wide = 0;
    // Checked here because `wide` would otherwise stay 0 and overwrite the caller's value.
    if (valueType < 0 || valueType >= kValueTypeCount)
        return;
    ReadValueAsInt(reader, valueType, wide);
    value = static_cast<std::uint16_t>(static_cast<std::uint32_t>(wide));
}

SZKLGZkgGeoTrangle decodeGeometryBuffer(ZKSmartFormat::CZKFTInStream& stream, const AttributeTable& vertexAttributes,
                                        const AttributeTable& featureAttributes, RegionTable& regions,
                                        FeatureTable& features)
{
    CZKFTSerialReader reader(&stream, true);
    const std::int64_t size = stream.GetSize();

    FaceRanges faces;
    for (const auto& [name, desc] : featureAttributes) {
        // These counts match what the feature reader consumes per entry, a pair for a range and a
        // single value for an id.
        const std::int64_t values = name == L"faceRange" ? 2 : 1;
        if (!fitsInStream(desc, values, size))
            continue;
        stream.Seek(desc.byteOffset);
        readFeatureAttribute(reader, name, desc, faces);
    }

    SZKLGZkgGeoTrangle set;
    std::vector<std::array<std::uint16_t, 4>> vertexRegions;
    for (const auto& [name, desc] : vertexAttributes) {
        if (!fitsInStream(desc, desc.valuesPerElement, size))
            continue;
        // Each array has its own offset, so the order in which the table lists them does not
        // matter.
        stream.Seek(desc.byteOffset);
        // A vertex count that is not a multiple of three leaves the set without positions.
        if (name == L"position" && desc.valuesPerElement == 3 && desc.count % 3 == 0)
            readPositions(reader, desc, faces, features, set);
        else if (name == L"uv0" && desc.valuesPerElement == 2)
            readUvs(reader, desc, set);
        else if (name == L"region" && desc.valuesPerElement == 4)
            readRegions(reader, desc, vertexRegions);
    }

    // Coordinates are matched to vertices by index, so a differing count makes them unusable and
    // they are dropped as a whole.
    if (set.uvs.size() != set.positions.size())
        set.uvs.clear();
    // After the step above, non-empty coordinates have one entry per position. Matching their
    // count therefore keeps the index below within `materialIds`, and regions without usable
    // coordinates are left out.
    if (!vertexRegions.empty() && vertexRegions.size() == set.uvs.size()) {
        set.materialIds.resize(set.positions.size());
        for (std::size_t i = 0; i < vertexRegions.size(); ++i)
            set.materialIds[i] = regionIndex(vertexRegions[i], regions);
    }
    return set;
}

}  // namespace ZKSmartTool::i3s
