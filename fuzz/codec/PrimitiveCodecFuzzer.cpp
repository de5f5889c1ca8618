// Feeds arbitrary bytes to the primitive decoders. The first byte picks the
// target (its value modulo 3): the stored form as it stands, the rest taken as a
// payload (wrapped as a stored form first, so that the payload parser is reached), or Draco
// data. A payload that decodes must encode and decode to the same arrays again.
//
// Inputs are capped in size and payloads are stored without compression, so
// that each input costs little beyond the decoders' own checks.
#include <algorithm>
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

void appendU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(std::uint8_t(value >> shift));
}

void appendVli(std::vector<std::uint8_t>& out, std::uint64_t value) {
    for (; value >= 0x80; value >>= 7) out.push_back(std::uint8_t(value | 0x80));
    out.push_back(std::uint8_t(value));
}

void padToFour(std::vector<std::uint8_t>& out, std::size_t from) {
    while ((out.size() - from) % 4 != 0) out.push_back(0);
}

void appendCrc(std::vector<std::uint8_t>& out, std::size_t from) {
    appendU32(out, lzma_crc32(out.data() + from, out.size() - from, 0));
}

// The payload as an xz stream of one block of uncompressed LZMA2 chunks (4 KiB
// dictionary, no check): what an LZMA encoder would store for it, built without
// the encoder's large tables.
std::vector<std::uint8_t> compress(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> out = {0xFD, '7', 'z', 'X', 'Z', 0, 0, 0};
    appendCrc(out, 6);
    // Block header: its size / 4 - 1, no flags, the LZMA2 filter with dictionary code 0.
    const std::size_t block = out.size();
    out.insert(out.end(), {2, 0, 0x21, 1, 0, 0, 0, 0});
    appendCrc(out, block);
    const std::size_t chunks = out.size();
    constexpr std::size_t kChunk = 1 << 16;
    for (std::size_t at = 0; at < size; at += kChunk) {
        const std::size_t length = std::min(kChunk, size - at);
        out.push_back(at == 0 ? 1 : 2);  // uncompressed, resetting the dictionary first
        out.push_back(std::uint8_t((length - 1) >> 8));
        out.push_back(std::uint8_t(length - 1));
        out.insert(out.end(), data + at, data + at + length);
    }
    out.push_back(0);
    const std::size_t unpadded = out.size() - block;
    padToFour(out, chunks);
    const std::size_t index = out.size();
    out.insert(out.end(), {0, 1});
    appendVli(out, unpadded);
    appendVli(out, size);
    padToFour(out, index);
    appendCrc(out, index);
    const std::size_t footer = out.size();
    appendU32(out, 0);  // CRC of the next six bytes, set below
    appendU32(out, std::uint32_t((footer - index) / 4 - 1));
    out.insert(out.end(), {0, 0, 'Y', 'Z'});
    const std::uint32_t crc = lzma_crc32(out.data() + footer + 4, 6, 0);
    for (int k = 0; k < 4; ++k) out[footer + k] = std::uint8_t(crc >> (8 * k));
    return out;
}

void checkPayload(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> stored = compress(data, size);
    Arrays decoded;
    if (!decoded.Decode(stored.data(), stored.size())) return;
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
        (void)ZKSmartTool::DecodeDracoPrimitive(rest, std::int32_t(restSize), arrays.positions, arrays.texcoords,
                                                arrays.normals, arrays.batchIds, arrays.materialIds,
                                                arrays.triangles);
        break;
    }
    }
    return 0;
}
