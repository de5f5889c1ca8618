// Feeds arbitrary bytes to the primitive decoders. The first byte picks the
// target: the stored form as it stands, the rest taken as a payload (compressed
// first, so that the payload parser is reached), or Draco data. A payload that
// decodes must encode and decode to the same arrays again.
//
// Inputs are capped in size, and payloads are compressed with the smallest LZMA
// dictionary, so that each input costs little beyond the decoders' own checks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <lzma.h>

#include "core/tool/formats/codec/PrimitiveCodec.h"

namespace {

// Far above the seeds; larger inputs only make the decoders slower.
constexpr std::size_t kMaxInputSize = 1 << 14;

struct Arrays {
    std::vector<ygltf::SceneVec3> positions;
    std::vector<ygltf::SceneVec2> texcoords;
    std::vector<ygltf::SceneVec3> normals;
    std::vector<float> batchIds;
    std::vector<float> materialIds;
    std::vector<std::uint8_t> outlineCoords;
    std::vector<ygltf::SceneTriangle> triangles;
    std::vector<std::uint8_t> cornerBytes;

    bool Decode(const std::uint8_t* data, std::size_t size) {
        return ZKSmartTool::DecodeCompressedPrimitive(data, std::int32_t(size), positions, texcoords, normals,
                                                      batchIds, materialIds, outlineCoords, triangles, cornerBytes);
    }

    // Byte-wise, so that NaN values compare equal to themselves.
    bool SameBytes(const Arrays& other) const {
        return same(positions, other.positions) && same(texcoords, other.texcoords) && same(normals, other.normals) &&
               same(batchIds, other.batchIds) && same(materialIds, other.materialIds) &&
               same(outlineCoords, other.outlineCoords) && same(triangles, other.triangles) &&
               same(cornerBytes, other.cornerBytes);
    }

private:
    template <typename T>
    static bool same(const std::vector<T>& a, const std::vector<T>& b) {
        return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
    }
};

// The xz stream the stored form is, with a 4 KiB dictionary and no check.
std::vector<std::uint8_t> compress(const std::uint8_t* data, std::size_t size) {
    lzma_options_lzma options;
    if (lzma_lzma_preset(&options, 0)) return {};
    options.dict_size = LZMA_DICT_SIZE_MIN;
    lzma_filter filters[] = {{LZMA_FILTER_LZMA2, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    std::vector<std::uint8_t> result(lzma_stream_buffer_bound(size));
    std::size_t written = 0;
    if (lzma_stream_buffer_encode(filters, LZMA_CHECK_NONE, nullptr, data, size,
                                  result.data(), &written, result.size()) != LZMA_OK)
        return {};
    result.resize(written);
    return result;
}

void checkPayload(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> stored = compress(data, size);
    Arrays decoded;
    if (stored.empty() || !decoded.Decode(stored.data(), stored.size())) return;
    std::vector<std::uint8_t> again;
    ZKSmartLzma::CZKFTEncodeOpt fast;
    fast.SetFastMod(true);
    if (!ZKSmartTool::EncodeCompressedPrimitive(decoded.positions, decoded.texcoords, decoded.normals,
                                                decoded.batchIds, decoded.materialIds, decoded.outlineCoords,
                                                decoded.triangles, decoded.cornerBytes, again, &fast))
        std::abort();
    Arrays reread;
    if (!reread.Decode(again.data(), again.size()) || !reread.SameBytes(decoded)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > kMaxInputSize) return 0;
    const std::uint8_t* rest = data + 1;
    const std::size_t restSize = size - 1;
    switch (data[0] % 3) {
    case 0: {
        Arrays arrays;
        arrays.Decode(rest, restSize);
        break;
    }
    case 1:
        checkPayload(rest, restSize);
        break;
    default: {
        Arrays arrays;
        ZKSmartTool::DecodeDracoPrimitive(rest, std::int32_t(restSize), arrays.positions, arrays.texcoords,
                                          arrays.normals, arrays.batchIds, arrays.materialIds, arrays.triangles);
        break;
    }
    }
    return 0;
}
