// The I3S geometry-buffer decoder over arbitrary bytes. The first 5 x 7 bytes
// describe the attributes "position", "uv0", "region", "faceRange" and "id"
// (byte offset, count, value type, values per element); the rest is the buffer.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/tool/formats/i3s/I3sGeometryBuffer.h"
#include "platform/format/CZKFTReadBufferInStream.h"

namespace {

namespace i3s = ZKSmartTool::i3s;

constexpr std::size_t kDescBytes = 7;
constexpr const wchar_t* kVertexNames[] = {L"position", L"uv0", L"region"};
constexpr const wchar_t* kFeatureNames[] = {L"faceRange", L"id"};

i3s::AttributeDesc descAt(const std::uint8_t* bytes)
{
    std::uint16_t offset = 0;
    std::int16_t count = 0;
    std::memcpy(&offset, bytes, 2);
    std::memcpy(&count, bytes + 2, 2);
    i3s::AttributeDesc desc;
    desc.byteOffset = offset;
    desc.count = count;
    desc.valueType = bytes[4] % 11;  // 10 is outside the table
    desc.valuesPerElement = static_cast<std::int16_t>(bytes[5] % 6);
    return desc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t header = kDescBytes * 5;
    if (size < header)
        return 0;
    i3s::AttributeTable vertex;
    i3s::AttributeTable feature;
    std::size_t at = 0;
    for (const wchar_t* name : kVertexNames) {
        if (data[at + 6] & 1)
            vertex[name] = descAt(data + at);
        at += kDescBytes;
    }
    for (const wchar_t* name : kFeatureNames) {
        if (data[at + 6] & 1)
            feature[name] = descAt(data + at);
        at += kDescBytes;
    }

    ZKSmartFormat::CZKFTReadBufferInStream stream(data + header, static_cast<std::int64_t>(size - header));
    i3s::RegionTable regions;
    i3s::FeatureTable features;
    const auto set = i3s::decodeGeometryBuffer(stream, vertex, feature, regions, features);
    if (set.indices.size() != set.positions.size() ||
        (!set.materialIds.empty() && set.materialIds.size() != set.positions.size()))
        __builtin_trap();
    return 0;
}
