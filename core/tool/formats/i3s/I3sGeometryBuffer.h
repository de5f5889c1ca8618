#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/tool/util/CZKTLJson.h"
#include "platform/format/CZKFTInStream.h"
#include "platform/format/CZKFTSerialReader.h"
#include "platform/geomodel/CZKIMVector4.h"
#include "platform/zkg/SZKLGZkgGeoTrangle.h"

// Decoding of I3S "ArrayBufferView" geometry buffers: attribute arrays placed in
// a little-endian file by the byte offsets, counts and value types of the
// node's feature data document.
namespace ZKSmartTool::i3s {

// Value type codes, in the order of the I3S names "UInt8" ... "Float64".
enum ValueType : int
{
    kUInt8 = 0,
    kUInt16,
    kUInt32,
    kUInt64,
    kInt8,
    kInt16,
    kInt32,
    kInt64,
    kFloat32,
    kFloat64,
};

struct AttributeDesc
{
    std::int32_t byteOffset = 0;
    std::int32_t count = 0;
    int valueType = kUInt8;
    std::int16_t valuesPerElement = 0;
};

// Member name of a "vertexAttributes" or "featureAttributes" object -> its descriptor.
using AttributeTable = std::map<std::wstring, AttributeDesc>;

// The code of a value type name, letter case aside; false for any other text.
bool valueTypeCode(const std::string& name, int& code);
// False when a member's "valueType" is not a value type name (an absent one included).
bool readAttributeTable(const CZKTLJson& object, AttributeTable& table);

// One value of the given type, converted. A code outside 0 to 9 reads nothing
// and leaves the value unchanged. Integers keep their low bits; floats are
// truncated toward zero and saturate at the limits of the target.
void ReadValueAsInt(ZKSmartSerial::CZKFTSerialReader& reader, int valueType, std::int32_t& value);
void ReadValueAsDouble(ZKSmartSerial::CZKFTSerialReader& reader, int valueType, double& value);
void ReadValueAsShort(ZKSmartSerial::CZKFTSerialReader& reader, int valueType, std::uint16_t& value);

// Texture-atlas regions of one triangle batch, numbered in order of first use.
struct RegionTable
{
    std::map<std::array<std::uint16_t, 4>, std::int32_t> indexOf;
    std::vector<ZKIM::GeometryPrimitiveResource::CZKIMVector4> regions;  // in 0..1
};

// Feature ids of one decoding run, numbered in order of first use after the
// ids that `ids` already held.
struct FeatureTable
{
    std::map<std::int32_t, std::int32_t> indexOf;
    std::vector<std::int32_t> ids;
};

// One triangle set of a geometry buffer: every three "position" vertices form a
// triangle; batch ids come from "faceRange" and "id", texture coordinates from
// "uv0" (v flipped) and material ids from "region" (indexes into `regions`).
// An attribute whose values do not lie wholly inside the stream is not read.
ZKSmartZkg::SZKLGZkgGeoTrangle decodeGeometryBuffer(ZKSmartFormat::CZKFTInStream& stream,
                                                    const AttributeTable& vertexAttributes,
                                                    const AttributeTable& featureAttributes, RegionTable& regions,
                                                    FeatureTable& features);

}  // namespace ZKSmartTool::i3s
