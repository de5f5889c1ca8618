/*
 * Packs the arrays of a mesh primitive into one byte payload and compresses it with LZMA, and
 * reverses both steps. The payload names its sections only through the leading flag byte, so their
 * order is fixed. It is spelled out three times, in the encoder, in the decoder and in
 * PayloadWalk, and a change to the layout has to be made in all of them. Decoding decompresses
 * into a block kept per thread, has PayloadWalk confirm that every announced section fits, and
 * only then fills the caller's arrays.
 */
#include "core/tool/formats/codec/PrimitiveCodec.h"

#include <cstdlib>

#include "platform/format/CZKFTAllocBufferOutStream.h"
#include "platform/format/CZKFTLzmaReadBufferInStream.h"
#include "platform/format/CZKFTLzmaTool.h"
#include "platform/format/CZKFTReadBufferInStream.h"
#include "platform/format/CZKFTSerialReader.h"
#include "platform/format/CZKFTSerialWriter.h"

namespace ZKSmartTool {
namespace {

using ygltf::SceneTriangle;
using ygltf::SceneVec2;
using ygltf::SceneVec3;

// These bits are part of the stored form: giving one a new meaning would make data already written
// decode wrongly.
enum PayloadFlag : std::uint8_t {
    kTexcoordsFlag = 0x02,
    kNormalsFlag = 0x04,
    kBatchIdsFlag = 0x08,
    kMaterialIdsFlag = 0x10,
    kOutlineCoordsFlag = 0x20,
    kTrianglesFlag = 0x40,
    kCornerBytesFlag = 0x80,
};

// A heap block behind an allocating output stream, freed on every way out.
struct OwnedAllocBuffer {
    ZKSmartFormat::SZKFTAllocBuffer buffer;
    OwnedAllocBuffer() = default;
    // A copy would hold the same pointer and free it a second time, so copying is ruled out. The
    // block must come from the malloc family, because std::free releases it.
    OwnedAllocBuffer(const OwnedAllocBuffer&) = delete;
    OwnedAllocBuffer& operator=(const OwnedAllocBuffer&) = delete;
    ~OwnedAllocBuffer() { std::free(buffer.data); }
    const std::uint8_t* bytes() const { return static_cast<const std::uint8_t*>(buffer.data); }
};

// The decoded payload's block of this thread, kept from one primitive to the
// next so that it is not allocated and faulted in again for each; a block grown
// beyond kKeptPayloadBytes is freed when its primitive is read.
class KeptPayload {
public:
    static constexpr std::int64_t kKeptPayloadBytes = std::int64_t(4) << 20;

    OwnedAllocBuffer& buffer;

    KeptPayload() : buffer(threadBlock()) {}
    KeptPayload(const KeptPayload&) = delete;
    KeptPayload& operator=(const KeptPayload&) = delete;
    ~KeptPayload() {
        // A block of exactly 4194304 bytes is still kept.
        if (buffer.buffer.capacity <= kKeptPayloadBytes) return;
        std::free(buffer.buffer.data);
        // Resetting the fields leaves a null pointer, so the next primitive starts with a fresh
        // block and the destructor at thread exit does not free the old one again.
        buffer.buffer = {};
    }

private:
    static OwnedAllocBuffer& threadBlock() {
        // One block per thread needs no lock and is freed when the thread ends. Two KeptPayload
        // objects alive on the same thread would share it, so only one may be in use at a time.
        thread_local OwnedAllocBuffer block;
        return block;
    }
};

std::uint8_t flagIf(bool present, PayloadFlag flag) {
    return present ? flag : 0;
}

// Walks the section counts of a payload: true when every section the flags
// announce lies inside the `size` bytes.
class PayloadWalk {
public:
    PayloadWalk(const std::uint8_t* bytes, std::int64_t size) : m_bytes(bytes), m_size(size) {}

    bool IsComplete() {
        // Even the flag byte is missing from an empty payload.
        if (m_size < 1) return false;
        const std::uint8_t flags = m_bytes[0];
        m_position = 1;
        // The && chain stops at the first section that does not fit, and each section starts where
        // the one before it ended. Positions have no flag and are therefore always required.
        return section(sizeof(SceneVec3)) && (!(flags & kTexcoordsFlag) || section(sizeof(SceneVec2))) &&
               (!(flags & kNormalsFlag) || section(sizeof(SceneVec3))) &&
               (!(flags & kBatchIdsFlag) || section(sizeof(float))) &&
               (!(flags & kMaterialIdsFlag) || section(sizeof(float))) &&
               (!(flags & kOutlineCoordsFlag) || section(1)) && (!(flags & kTrianglesFlag) || triangleSection()) &&
               (!(flags & kCornerBytesFlag) || section(1));
    }

private:
    bool readCount(std::uint64_t& count) {
        if (m_size - m_position < 4) return false;
        const std::uint8_t* p = m_bytes + m_position;
        count = std::uint64_t(p[0]) | std::uint64_t(p[1]) << 8 | std::uint64_t(p[2]) << 16 | std::uint64_t(p[3]) << 24;
        m_position += 4;
        return true;
    }

    bool skip(std::uint64_t bytes) {
        // Comparing with the bytes left, instead of adding to the position first, keeps a huge
        // count from overflowing the signed position.
        if (bytes > std::uint64_t(m_size - m_position)) return false;
        m_position += std::int64_t(bytes);
        return true;
    }

    bool section(std::size_t elementSize) {
        std::uint64_t count = 0;
        // A 32-bit count times a small element size stays well within 64 bits, so the product
        // handed to skip is exact.
        return readCount(count) && skip(count * elementSize);
    }

    // The count is of indices; whole triangles are stored.
    bool triangleSection() {
        std::uint64_t count = 0;
        // Dividing before multiplying drops an incomplete last triangle: 7 indices stand for two
        // triangles. The decoder divides in the same way, so both agree on where the next section
        // begins.
        return readCount(count) && skip(count / 3 * sizeof(SceneTriangle));
    }

    const std::uint8_t* m_bytes;
    std::int64_t m_size;
    std::int64_t m_position = 0;
};

}  // namespace

bool EncodeCompressedPrimitive(const std::vector<SceneVec3>& positions, const std::vector<SceneVec2>& texcoords,
                               const std::vector<SceneVec3>& normals, const std::vector<float>& batchIds,
                               const std::vector<float>& materialIds, const std::vector<std::uint8_t>& outlineCoords,
                               const std::vector<SceneTriangle>& triangles,
                               const std::vector<std::uint8_t>& cornerBytes, std::vector<std::uint8_t>& output,
                               const ZKSmartLzma::CZKFTEncodeOpt* options) {
    OwnedAllocBuffer payload;
    ZKSmartFormat::CZKFTAllocBufferOutStream payloadStream(&payload.buffer);
    ZKSmartSerial::CZKFTSerialWriter writer(&payloadStream, true);
    // A flag is set from whether its array is empty, and the writes below test the flag rather
    // than the array, so the byte and the sections cannot disagree.
    const std::uint8_t flags = flagIf(!texcoords.empty(), kTexcoordsFlag) | flagIf(!normals.empty(), kNormalsFlag) |
                               flagIf(!batchIds.empty(), kBatchIdsFlag) |
                               flagIf(!materialIds.empty(), kMaterialIdsFlag) |
                               flagIf(!outlineCoords.empty(), kOutlineCoordsFlag) |
                               flagIf(!triangles.empty(), kTrianglesFlag) |
                               flagIf(!cornerBytes.empty(), kCornerBytesFlag);
    writer.WriteUInt8(flags);
    writer.WriteFloat3Array(positions);
    if (flags & kTexcoordsFlag) writer.WriteFloat2Array(texcoords);
    if (flags & kNormalsFlag) writer.WriteFloat3Array(normals);
    if (flags & kBatchIdsFlag) writer.WriteFloatArray(batchIds);
    if (flags & kMaterialIdsFlag) writer.WriteFloatArray(materialIds);
    if (flags & kOutlineCoordsFlag) writer.WriteByteArray(outlineCoords);
    if (flags & kTrianglesFlag) {
        writer.WriteUInt32(static_cast<std::uint32_t>(triangles.size() * 3));
        for (const SceneTriangle& triangle : triangles) writer.WriteUInt3(triangle);
    }
    if (flags & kCornerBytesFlag) writer.WriteByteArray(cornerBytes);

    // Tell() gives the number of bytes written, which can be less than the block's capacity, so it
    // is taken after the last section.
    ZKSmartFormat::CZKFTLzmaReadBufferInStream in(payload.buffer.data, payloadStream.Tell());
    OwnedAllocBuffer compressed;
    ZKSmartFormat::CZKFTAllocBufferOutStream out(&compressed.buffer);
    if (!ZKSmartLzma::CZKFTLzmaTool::Encode(in, out, options)) return false;
    // Replaces whatever `output` held with the compressed bytes, up to the stream's end and not to
    // the block's capacity.
    output.assign(compressed.bytes(), compressed.bytes() + out.Tell());
    return true;
}

bool DecodeCompressedPrimitive(const void* data, std::int32_t length, std::vector<SceneVec3>& positions,
                               std::vector<SceneVec2>& texcoords, std::vector<SceneVec3>& normals,
                               std::vector<float>& batchIds, std::vector<float>& materialIds,
                               std::vector<std::uint8_t>& outlineCoords, std::vector<SceneTriangle>& triangles,
                               std::vector<std::uint8_t>& cornerBytes) {
    if (!data || length <= 0) return false;
    ZKSmartFormat::CZKFTLzmaReadBufferInStream in(data, length);
    // Declared before the stream that writes into its block, so it is destroyed after it and an
    // oversized block is not freed while the stream still exists.
    KeptPayload kept;
    OwnedAllocBuffer& payload = kept.buffer;
    ZKSmartFormat::CZKFTAllocBufferOutStream out(&payload.buffer);
    if (!ZKSmartLzma::CZKFTLzmaTool::Decode(in, out)) return false;
    // The kept block may be larger than this payload and still hold bytes of an earlier primitive,
    // so everything below is limited to this size.
    const std::int64_t size = out.Tell();
    // The reads below do not check for the end of the data, so completeness has to be settled
    // here, before the first array is touched.
    if (!PayloadWalk(payload.bytes(), size).IsComplete()) return false;

    ZKSmartFormat::CZKFTReadBufferInStream stream(payload.buffer.data, size);
    ZKSmartSerial::CZKFTSerialReader reader(&stream, true);
    std::uint8_t flags = 0;
    reader.ReadUInt8(flags);
    reader.ReadFloat3Array(positions);
    if (flags & kTexcoordsFlag) reader.ReadFloat2Array(texcoords);
    if (flags & kNormalsFlag) reader.ReadFloat3Array(normals);
    if (flags & kBatchIdsFlag) reader.ReadFloatArray(batchIds);
    if (flags & kMaterialIdsFlag) reader.ReadFloatArray(materialIds);
    if (flags & kOutlineCoordsFlag) reader.ReadByteArray(outlineCoords);
    if (flags & kTrianglesFlag) {
        std::uint32_t indexCount = 0;
        reader.ReadUInt32(indexCount);
        triangles.clear();
        // An index count of 6 makes two triangles, and each ReadUInt3 below fills one of them.
        triangles.resize(indexCount / 3);
        for (SceneTriangle& triangle : triangles) reader.ReadUInt3(triangle);
    }
    if (flags & kCornerBytesFlag) reader.ReadByteArray(cornerBytes);
    return true;
}

}  // namespace ZKSmartTool
