/*
 * Pins down the stored form of a compressed primitive: an LZMA stream around a flag byte, the
 * positions, and then the optional arrays whose flags are set. Some tests encode a primitive and
 * look at the unpacked payload or decode it again. Others build a payload by hand, pack it with
 * the same LZMA tool and give it to the decoder, which reaches inputs the encoder would not write.
 * The payload helpers here write the layout on their own, so a change of format in the codec shows
 * up as a failure.
 */
#include "core/tool/formats/codec/PrimitiveCodec.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include <gtest/gtest.h>

#include "platform/format/CZKFTAllocBufferOutStream.h"
#include "platform/format/CZKFTLzmaReadBufferInStream.h"
#include "platform/format/CZKFTLzmaTool.h"

namespace ZKSmartTool {
namespace {

using ygltf::SceneTriangle;
using ygltf::SceneVec2;
using ygltf::SceneVec3;
using Bytes = std::vector<std::uint8_t>;

// Runs the LZMA tool over `input` in one direction.
Bytes lzma(const Bytes& input, bool encode) {
    ZKSmartFormat::CZKFTLzmaReadBufferInStream in(input.data(), std::int64_t(input.size()));
    ZKSmartFormat::SZKFTAllocBuffer block;
    ZKSmartFormat::CZKFTAllocBufferOutStream out(&block);
    const bool done = encode ? ZKSmartLzma::CZKFTLzmaTool::Encode(in, out, nullptr)
                             : ZKSmartLzma::CZKFTLzmaTool::Decode(in, out);
    EXPECT_TRUE(done);
    const auto* bytes = static_cast<const std::uint8_t*>(block.data);
    // Takes the length from the stream position and copies the bytes, since the block is freed
    // right after.
    Bytes result(bytes, bytes + out.Tell());
    std::free(block.data);
    return result;
}

// Writes the lowest byte first whatever the machine's byte order: 1000, or 0x3E8, becomes E8 03 00
// 00.
void appendWord(Bytes& bytes, std::uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(std::uint8_t(word >> shift));
}

void appendFloat(Bytes& bytes, float number) {
    std::uint32_t word = 0;
    // Copies the bit pattern, because reading a float through an integer pointer is undefined.
    // 1.0f becomes 00 00 80 3F.
    std::memcpy(&word, &number, 4);
    appendWord(bytes, word);
}

// The primitive's arrays, in the codec's order.
struct Primitive {
    std::vector<SceneVec3> positions;
    std::vector<SceneVec2> texcoords;
    std::vector<SceneVec3> normals;
    std::vector<float> batchIds;
    std::vector<float> materialIds;
    Bytes outlineCoords;
    std::vector<SceneTriangle> triangles;
    Bytes cornerBytes;

    bool operator==(const Primitive& other) const {
        return positions == other.positions && texcoords == other.texcoords && normals == other.normals &&
               batchIds == other.batchIds && materialIds == other.materialIds &&
               outlineCoords == other.outlineCoords && triangles == other.triangles &&
               cornerBytes == other.cornerBytes;
    }
};

Bytes encode(const Primitive& p, const ZKSmartLzma::CZKFTEncodeOpt* options = nullptr) {
    Bytes stored;
    EXPECT_TRUE(EncodeCompressedPrimitive(p.positions, p.texcoords, p.normals, p.batchIds, p.materialIds,
                                          p.outlineCoords, p.triangles, p.cornerBytes, stored, options));
    return stored;
}

// The arrays are not cleared first, so a test can fill them beforehand and see what the decoder
// leaves untouched.
bool decode(const Bytes& stored, Primitive& p) {
    return DecodeCompressedPrimitive(stored.data(), std::int32_t(stored.size()), p.positions, p.texcoords, p.normals,
                                     p.batchIds, p.materialIds, p.outlineCoords, p.triangles, p.cornerBytes);
}

const std::vector<SceneVec3> kThreePositions{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};

// The positions carry no flag of their own and are written even when empty, as a count of 0. Each
// position takes 12 bytes, so three of them with the count take 40.
Bytes positionSection(const std::vector<SceneVec3>& positions) {
    Bytes bytes;
    appendWord(bytes, std::uint32_t(positions.size()));
    for (const SceneVec3& position : positions) {
        for (float number : position) appendFloat(bytes, number);
    }
    return bytes;
}

// The flag byte, then the present arrays in order, each with its count first.
Bytes payloadOf(std::uint8_t flags, const std::vector<Bytes>& sections) {
    // Braces make a vector holding the one flag byte; parentheses would make one of that many zero
    // bytes.
    Bytes bytes{flags};
    for (const Bytes& section : sections) bytes.insert(bytes.end(), section.begin(), section.end());
    return bytes;
}

Bytes words(std::initializer_list<std::uint32_t> values) {
    Bytes bytes;
    for (std::uint32_t word : values) appendWord(bytes, word);
    return bytes;
}

TEST(PrimitiveCodec, WritesTheFlagByteAndThePresentArrays) {
    Primitive positionsOnly;
    positionsOnly.positions = kThreePositions;
    Primitive oneTriangle = positionsOnly;
    oneTriangle.triangles = {{0, 1, 2}};
    Primitive outlineOnly;
    outlineOnly.outlineCoords = {9};
    struct Case {
        const char* name;
        // A reference, so the primitives above must outlive the cases.
        const Primitive& primitive;
        Bytes payload;
    };
    const Case cases[] = {
        {"positions only: 41 bytes", positionsOnly, payloadOf(0x00, {positionSection(kThreePositions)})},
        {"one triangle: 57 bytes", oneTriangle,
         payloadOf(0x40, {positionSection(kThreePositions), words({3, 0, 1, 2})})},
        {"no positions still write their count", outlineOnly, Bytes({0x20, 0, 0, 0, 0, 1, 0, 0, 0, 9})},
    };
    // Compares the unpacked payload, so the test does not depend on the exact bytes LZMA produces.
    for (const Case& c : cases) EXPECT_EQ(c.payload, lzma(encode(c.primitive), false)) << c.name;
    EXPECT_EQ(41u, cases[0].payload.size());
    EXPECT_EQ(57u, cases[1].payload.size());
}

TEST(PrimitiveCodec, EveryArrayRoundTrips) {
    Primitive primitive;
    primitive.positions = kThreePositions;
    // The arrays differ in length on purpose of the check: each has a count of its own, and the
    // codec does not tie them to the number of positions.
    primitive.texcoords = {{0.5f, 0.25f}, {1, 0}};
    primitive.normals = {{0, 0, 1}};
    primitive.batchIds = {0, 1, 2};
    primitive.materialIds = {4, 4};
    primitive.outlineCoords = {1, 2, 3};
    primitive.triangles = {{0, 1, 2}, {2, 1, 0}};
    primitive.cornerBytes = {1, 0, 1, 0, 1, 0};
    ZKSmartLzma::CZKFTEncodeOpt fast;
    fast.SetFastMod(true);
    // The casts give both entries one pointer type, without which the braced list has no common
    // type to deduce. Null stands for encoding without options.
    for (const ZKSmartLzma::CZKFTEncodeOpt* options : {static_cast<const ZKSmartLzma::CZKFTEncodeOpt*>(nullptr),
                                                      static_cast<const ZKSmartLzma::CZKFTEncodeOpt*>(&fast)}) {
        const Bytes stored = encode(primitive, options);
        // Seven optional arrays are present and set bits 1 to 7, which makes 0xFE. Bit 0 stays
        // clear, and the positions have no bit.
        EXPECT_EQ(0xFE, lzma(stored, false)[0]);
        Primitive back;
        ASSERT_TRUE(decode(stored, back));
        EXPECT_TRUE(primitive == back);
    }
}

TEST(PrimitiveCodec, LargePrimitivesRoundTrip) {
    Primitive primitive;
    // Unpacked this is 180013 bytes: the flag, three counts, 108000 for the positions, 36000 for
    // the batch ids and 36000 for 3000 triangles.
    for (std::uint32_t i = 0; i < 9000; ++i) {
        primitive.positions.push_back({float(i), float(i % 7), -float(i)});
        primitive.batchIds.push_back(float(i / 100));
    }
    for (std::uint32_t i = 0; i + 2 < 9000; i += 3) primitive.triangles.push_back({i, i + 1, i + 2});
    Primitive back;
    ASSERT_TRUE(decode(encode(primitive), back));
    EXPECT_TRUE(primitive == back);
}

TEST(PrimitiveCodec, ArraysWithoutTheirFlagKeepWhatTheyHeld) {
    // Flag 0x80 announces only the corner bytes, so after the positions comes their count of 2 and
    // then the bytes 7 and 8.
    Bytes payload{0x80};
    const Bytes positions = positionSection({{1, 1, 1}});
    payload.insert(payload.end(), positions.begin(), positions.end());
    appendWord(payload, 2);
    payload.push_back(7);
    payload.push_back(8);
    Primitive back;
    back.positions = {{5, 5, 5}, {6, 6, 6}};
    back.normals = {{0, 1, 0}};
    back.triangles = {{1, 2, 3}};
    ASSERT_TRUE(decode(lzma(payload, true), back));
    // The positions are always part of the payload, so the two held before are replaced by the one
    // stored. Normals and triangles have no flag here and must stay.
    EXPECT_EQ(std::vector<SceneVec3>({{1, 1, 1}}), back.positions);
    EXPECT_EQ(Bytes({7, 8}), back.cornerBytes);
    EXPECT_EQ(std::vector<SceneVec3>({{0, 1, 0}}), back.normals);
    EXPECT_EQ(std::vector<SceneTriangle>({{1, 2, 3}}), back.triangles);
}

TEST(PrimitiveCodec, IndexCountThatIsNoMultipleOfThreeReadsWholeTriangles) {
    // Flag 0x40 for triangles, then four zero bytes as the count of no positions.
    Bytes payload{0x40, 0, 0, 0, 0};
    // The count says 5 but only three indices follow. 5 / 3 gives one whole triangle, so the
    // decoder must read 12 bytes; asking for all 20 would run past the end and fail.
    for (std::uint32_t word : {5u, 3u, 4u, 5u}) appendWord(payload, word);
    Primitive back;
    ASSERT_TRUE(decode(lzma(payload, true), back));
    EXPECT_EQ(std::vector<SceneTriangle>({{3, 4, 5}}), back.triangles);
}

TEST(PrimitiveCodec, UndecodableDataLeavesTheArraysAlone) {
    Bytes shortPayload{0x04};
    const Bytes positions = positionSection({{1, 1, 1}});
    shortPayload.insert(shortPayload.end(), positions.begin(), positions.end());
    appendWord(shortPayload, 1000);  // normals announced, not present
    Bytes overflowing{0x00};
    // At 12 bytes per position this count needs 51539607540 bytes, far more than 32 bits can hold,
    // so a size worked out in 32 bits would wrap round.
    appendWord(overflowing, 0xFFFFFFFFu);
    Bytes stored = encode(Primitive{kThreePositions, {}, {}, {}, {}, {}, {}, {}});
    Bytes corrupted = stored;
    corrupted[corrupted.size() / 2] ^= 0x55;

    // The empty payload unpacks without error but lacks even the flag byte, while the last entry
    // is no LZMA stream at all.
    const Bytes cases[] = {lzma(shortPayload, true), lzma(overflowing, true), lzma(Bytes{}, true), corrupted,
                           Bytes{1, 2, 3, 4, 5, 6, 7, 8}};
    for (const Bytes& data : cases) {
        Primitive back;
        back.positions = {{9, 9, 9}};
        EXPECT_FALSE(decode(data, back));
        // The short payload holds a complete position before its missing normals, so the decoder
        // may hand over results only once the whole payload has been read.
        EXPECT_EQ(std::vector<SceneVec3>({{9, 9, 9}}), back.positions);
    }
    Primitive back;
    EXPECT_FALSE(DecodeCompressedPrimitive(nullptr, 10, back.positions, back.texcoords, back.normals, back.batchIds,
                                           back.materialIds, back.outlineCoords, back.triangles, back.cornerBytes));
    // The pointer is valid here, so the negative size alone must cause the refusal.
    EXPECT_FALSE(DecodeCompressedPrimitive(stored.data(), -1, back.positions, back.texcoords, back.normals,
                                           back.batchIds, back.materialIds, back.outlineCoords, back.triangles,
                                           back.cornerBytes));
}

}  // namespace
}  // namespace ZKSmartTool
