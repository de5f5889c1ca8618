/*
 * Checks the Draco decoding of primitives by encoding small meshes in memory with Draco's own
 * encoder, decoding them and comparing the arrays with the source. Two mesh sources serve this, a
 * flat quad whose corners can be shared and a folded pair whose corners must split, and both run
 * through one encode helper and one decode helper. Other tests feed hand-written headers, a point
 * cloud or plain text and expect a refusal with a given reason. Since Draco may reorder points and
 * faces, comparisons go through the positions or through sorted values. Encoding is lossless, so
 * floats are compared exactly.
 */
#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include <draco/compression/encode.h>
#include <draco/metadata/geometry_metadata.h>
#include <draco/mesh/triangle_soup_mesh_builder.h>
#include <draco/point_cloud/point_cloud_builder.h>
#include <gtest/gtest.h>

#include "core/tool/formats/codec/DracoMeshCounts.h"
#include "core/tool/formats/codec/PrimitiveCodec.h"
#include "testing/FuzzSeeds.h"
#include "testing/TempDir.h"

namespace ZKSmartTool {
namespace {

using ygltf::SceneTriangle;
using ygltf::SceneVec2;
using ygltf::SceneVec3;
using CharBytes = std::vector<char>;

// Receives one decoded primitive. Tests start from a fresh instance, so any content comes from the
// decode under test, and an empty array shows that nothing was written.
struct Decoded {
    std::vector<SceneVec3> positions;
    std::vector<SceneVec2> texcoords;
    std::vector<SceneVec3> normals;
    std::vector<float> batchIds;
    std::vector<float> materialIds;
    std::vector<SceneTriangle> triangles;
};

// Leaves out the trailing bounds argument, so its default applies. The test of the accessor bounds
// calls the decoder directly for that reason.
Status decode(const CharBytes& data, Decoded& out) {
    return DecodeDracoPrimitive(data.data(), std::int32_t(data.size()), out.positions, out.texcoords, out.normals,
                                out.batchIds, out.materialIds, out.triangles);
}

// Draco's own encoder, lossless (no quantization).
CharBytes encodeMesh(const draco::Mesh& mesh, int method = draco::MESH_EDGEBREAKER_ENCODING) {
    draco::Encoder encoder;
    encoder.SetEncodingMethod(method);
    draco::EncoderBuffer buffer;
    const draco::Status status = encoder.EncodeMeshToBuffer(mesh, &buffer);
    // EXPECT is used because the ASSERT macros return without a value and so do not compile in a
    // function returning bytes. After a failed encode the test goes on with whatever the buffer
    // holds.
    EXPECT_TRUE(status.ok()) << status.error_msg_string();
    return CharBytes(buffer.data(), buffer.data() + buffer.size());
}

// A unit quad of two triangles. Each corner of a vertex carries the same normal,
// texture coordinate, batch id and material id, except that `uvSeam` gives the
// second triangle texture coordinates of its own.
struct Quad {
    std::array<SceneVec3, 4> positions{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}};
    // Unit normals that all differ, for example 0.6² + 0.8² = 1, so a normal attached to the wrong
    // vertex shows up in the comparison.
    std::array<SceneVec3, 4> normals{{{0, 0, 1}, {0, 0.6f, 0.8f}, {0.6f, 0, 0.8f}, {1, 0, 0}}};
    std::array<SceneVec2, 4> uvs{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
    // The fractions test the rounding of batch ids: 2.4 becomes 2, 2.5 becomes 3 and -1.5 becomes
    // -2. The material ids below are whole numbers and are compared as they are.
    std::array<float, 4> batchIds{2.4f, 2.5f, -1.5f, 7};
    std::array<float, 4> materialIds{3, 3, 4, 4};
    std::array<std::array<int, 3>, 2> faces{{{0, 1, 2}, {0, 2, 3}}};

    // Hands Draco separate corners, six for the two faces. Finalize merges corners whose
    // attributes all agree, so without a seam vertices 0 and 2, used by both faces, become one
    // point each and four points remain.
    std::unique_ptr<draco::Mesh> Build(bool uvSeam) const {
        draco::TriangleSoupMeshBuilder builder;
        // The builder needs the face count up front; the face indices used below must stay under
        // it.
        builder.Start(2);
        const int position = builder.AddAttribute(draco::GeometryAttribute::POSITION, 3, draco::DT_FLOAT32);
        const int normal = builder.AddAttribute(draco::GeometryAttribute::NORMAL, 3, draco::DT_FLOAT32);
        const int uv = builder.AddAttribute(draco::GeometryAttribute::TEX_COORD, 2, draco::DT_FLOAT32);
        // Both id attributes have the type GENERIC, so only their order tells them apart: the
        // first comes back as batch ids, the second as material ids. Swapping these two calls
        // would swap the decoded arrays.
        const int batch = builder.AddAttribute(draco::GeometryAttribute::GENERIC, 1, draco::DT_FLOAT32);
        const int material = builder.AddAttribute(draco::GeometryAttribute::GENERIC, 1, draco::DT_FLOAT32);
        const SceneVec2 seamUvs[3] = {{0.5f, 0.5f}, {0.25f, 0.75f}, {0.75f, 0.25f}};
        for (int f = 0; f < 2; ++f) {
            const auto& c = faces[f];
            const draco::FaceIndex face(f);
            builder.SetAttributeValuesForFace(position, face, positions[c[0]].data(), positions[c[1]].data(),
                                              positions[c[2]].data());
            builder.SetAttributeValuesForFace(normal, face, normals[c[0]].data(), normals[c[1]].data(),
                                              normals[c[2]].data());
            if (uvSeam && f == 1)
                builder.SetAttributeValuesForFace(uv, face, seamUvs[0].data(), seamUvs[1].data(), seamUvs[2].data());
            else
                builder.SetAttributeValuesForFace(uv, face, uvs[c[0]].data(), uvs[c[1]].data(), uvs[c[2]].data());
            builder.SetAttributeValuesForFace(batch, face, &batchIds[c[0]], &batchIds[c[1]], &batchIds[c[2]]);
            builder.SetAttributeValuesForFace(material, face, &materialIds[c[0]], &materialIds[c[1]],
                                              &materialIds[c[2]]);
        }
        return builder.Finalize();
    }

    // Finds the source vertex of a decoded position by exact comparison. An unknown position gives
    // 4, one past the last vertex, so callers must check the result before using it as an index.
    int VertexAt(const SceneVec3& position) const {
        return int(std::find(positions.begin(), positions.end(), position) - positions.begin());
    }
};

TEST(DracoPrimitiveDecoder, DecodesAMeshEncodedByDraco) {
    const Quad quad;
    // The two encodings are separate bitstream layouts, so each has to give the same mesh.
    for (int method : {draco::MESH_EDGEBREAKER_ENCODING, draco::MESH_SEQUENTIAL_ENCODING}) {
        SCOPED_TRACE(method);
        Decoded out;
        ASSERT_TRUE(decode(encodeMesh(*quad.Build(false), method), out));
        // The sizes are asserted, not just expected, because the loop below indexes all five
        // arrays up to 3 without a check of its own.
        ASSERT_EQ(4u, out.positions.size());
        ASSERT_EQ(4u, out.normals.size());
        ASSERT_EQ(4u, out.texcoords.size());
        ASSERT_EQ(4u, out.batchIds.size());
        ASSERT_EQ(4u, out.materialIds.size());
        // Draco may reorder vertices and faces: compare through the positions.
        for (std::size_t i = 0; i < 4; ++i) {
            const int vertex = quad.VertexAt(out.positions[i]);
            ASSERT_LT(vertex, 4) << "unknown position";
            EXPECT_EQ(quad.normals[vertex], out.normals[i]);
            EXPECT_EQ(quad.uvs[vertex], out.texcoords[i]);
            // Only the batch ids are rounded on the source side, since the decoder returns them as
            // whole numbers: 2.4 in the quad must come back as 2.
            EXPECT_EQ(std::round(quad.batchIds[vertex]), out.batchIds[i]);
            EXPECT_EQ(quad.materialIds[vertex], out.materialIds[i]);
        }
        ASSERT_EQ(2u, out.triangles.size());
        std::vector<std::array<int, 3>> faces;
        for (const SceneTriangle& triangle : out.triangles) {
            std::array<int, 3> face{};
            // Translates decoded indices into the quad's own vertex numbers, which makes the faces
            // comparable whatever point order Draco chose. The checked access turns an index out
            // of range into a test failure.
            for (int c = 0; c < 3; ++c) face[c] = quad.VertexAt(out.positions.at(triangle[c]));
            // A triangle may start at any of its corners, so the smallest number is rotated to the
            // front: {2, 0, 1} becomes {0, 1, 2}. Rotation keeps the winding, so a flipped face
            // {0, 2, 1} would still fail; sorting the corners would hide it.
            std::rotate(face.begin(), std::min_element(face.begin(), face.end()), face.end());
            faces.push_back(face);
        }
        std::sort(faces.begin(), faces.end());
        EXPECT_EQ((std::vector<std::array<int, 3>>{{0, 1, 2}, {0, 2, 3}}), faces);
    }
}

TEST(DracoPrimitiveDecoder, BatchIdsRoundHalvesAwayFromZero) {
    const Quad quad;
    Decoded out;
    ASSERT_TRUE(decode(encodeMesh(*quad.Build(false)), out));
    std::vector<float> ids = out.batchIds;
    // The point order is Draco's choice, so the ids are compared sorted.
    std::sort(ids.begin(), ids.end());
    // The source ids are 2.4, 2.5, -1.5 and 7. Rounding halves to even would give 2 for 2.5, and
    // rounding halves upwards would give -1 for -1.5, so either rule would fail here.
    EXPECT_EQ(std::vector<float>({-2, 2, 3, 7}), ids);
}

// Two unit quads folded along their shared edge x = 1: six positions, but the
// corners on the fold carry the normal and batch id of their own quad.
struct FoldedQuads {
    std::array<SceneVec3, 6> positions{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0, 1}, {1, 1, 1}}};
    std::array<std::array<int, 3>, 4> faces{{{0, 1, 2}, {0, 2, 3}, {1, 4, 5}, {1, 5, 2}}};
    std::array<SceneVec3, 2> quadNormals{{{0, 0, 1}, {1, 0, 0}}};
    std::array<float, 2> quadBatchIds{1, 2};
    // Texture coordinates belong to the vertex and run on across the fold at u = 0.5, so only the
    // normal and the batch id force a split there.
    std::array<SceneVec2, 6> uvs{{{0, 0}, {0.5f, 0}, {0.5f, 1}, {0, 1}, {1, 0}, {1, 1}}};

    std::unique_ptr<draco::Mesh> Build() const {
        draco::TriangleSoupMeshBuilder builder;
        builder.Start(int(faces.size()));
        const int position = builder.AddAttribute(draco::GeometryAttribute::POSITION, 3, draco::DT_FLOAT32);
        const int normal = builder.AddAttribute(draco::GeometryAttribute::NORMAL, 3, draco::DT_FLOAT32);
        const int uv = builder.AddAttribute(draco::GeometryAttribute::TEX_COORD, 2, draco::DT_FLOAT32);
        const int batch = builder.AddAttribute(draco::GeometryAttribute::GENERIC, 1, draco::DT_FLOAT32);
        for (int f = 0; f < int(faces.size()); ++f) {
            const auto& c = faces[f];
            const draco::FaceIndex face(f);
            // Integer division maps faces to quads: 0 and 1 give quad 0, 2 and 3 give quad 1. The
            // order of the face list must keep to these pairs.
            const SceneVec3& n = quadNormals[f / 2];
            builder.SetAttributeValuesForFace(position, face, positions[c[0]].data(), positions[c[1]].data(),
                                              positions[c[2]].data());
            // All three corners get the normal of the quad, not of the vertex. This keeps Draco
            // from merging the fold's corners across the two quads.
            builder.SetAttributeValuesForFace(normal, face, n.data(), n.data(), n.data());
            builder.SetAttributeValuesForFace(uv, face, uvs[c[0]].data(), uvs[c[1]].data(), uvs[c[2]].data());
            builder.SetAttributeValuesForFace(batch, face, &quadBatchIds[f / 2], &quadBatchIds[f / 2],
                                              &quadBatchIds[f / 2]);
        }
        return builder.Finalize();
    }
};

TEST(DracoPrimitiveDecoder, EveryCornerKeepsTheAttributesOfItsOwnFace) {
    const FoldedQuads folded;
    for (int method : {draco::MESH_EDGEBREAKER_ENCODING, draco::MESH_SEQUENTIAL_ENCODING}) {
        SCOPED_TRACE(method);
        Decoded out;
        ASSERT_TRUE(decode(encodeMesh(*folded.Build(), method), out));
        // Six positions plus a second copy of the two on the fold make eight points. A decoder
        // that gave one entry per distinct position would return six and lose one quad's normals
        // there.
        ASSERT_EQ(8u, out.positions.size()) << "one value per point: the fold's corners are split";
        ASSERT_EQ(out.positions.size(), out.normals.size());
        ASSERT_EQ(out.positions.size(), out.texcoords.size());
        ASSERT_EQ(out.positions.size(), out.batchIds.size());
        ASSERT_EQ(4u, out.triangles.size());
        for (const SceneTriangle& triangle : out.triangles) {
            // The quad a face belongs to shows in its positions: the second one stands up.
            const float height = out.positions.at(triangle[0])[2] + out.positions.at(triangle[1])[2] +
                                 out.positions.at(triangle[2])[2];
            // Faces of the flat quad sum to a height of 0, those of the standing one to 2 for {1,
            // 4, 5} and 1 for {1, 5, 2}. The sum is needed because single corners on the fold have
            // height 0 in both quads.
            const int quad = height > 0 ? 1 : 0;
            for (std::uint32_t corner : triangle) {
                // The checked access also covers the plain indexing below, because the other
                // arrays were asserted to have the same size as the positions.
                const SceneVec3& position = out.positions.at(corner);
                const auto vertex = std::find(folded.positions.begin(), folded.positions.end(), position);
                ASSERT_NE(vertex, folded.positions.end());
                EXPECT_EQ(folded.quadNormals[quad], out.normals[corner]);
                EXPECT_EQ(folded.quadBatchIds[quad], out.batchIds[corner]);
                EXPECT_EQ(folded.uvs[vertex - folded.positions.begin()], out.texcoords[corner]);
            }
        }
    }
}

// Failures carry Draco's reason and print nothing.
TEST(DracoPrimitiveDecoder, FailuresGiveTheirReasonWithoutPrinting) {
    // A mesh with two points and no face: the encoder accepts it, which encodeMesh checks, while
    // the decoder must report an error.
    draco::Mesh noFaces;
    draco::GeometryAttribute position;
    position.Init(draco::GeometryAttribute::POSITION, nullptr, 3, draco::DT_FLOAT32, false, sizeof(float) * 3, 0);
    // The identity mapping ties point i to value i, so no index table has to be filled for the two
    // values.
    const int id = noFaces.AddAttribute(position, true, 2);
    const float values[2][3] = {{1, 2, 3}, {4, 5, 6}};
    for (int i = 0; i < 2; ++i)
        noFaces.attribute(id)->SetAttributeValue(draco::AttributeValueIndex(i), values[i]);
    noFaces.set_num_points(2);

    draco::PointCloudBuilder builder;
    // A point cloud is valid Draco data of the other geometry type, so it must be refused for its
    // kind and not as damaged data.
    builder.Start(1);
    const int cloudPosition = builder.AddAttribute(draco::GeometryAttribute::POSITION, 3, draco::DT_FLOAT32);
    const float value[3] = {1, 2, 3};
    builder.SetAttributeValueForPoint(cloudPosition, draco::PointIndex(0), value);
    draco::EncoderBuffer buffer;
    draco::Encoder encoder;
    ASSERT_TRUE(encoder.EncodePointCloudToBuffer(*builder.Finalize(false), &buffer).ok());

    const struct {
        const char* name;
        CharBytes data;
        // Left empty where the exact wording is not fixed; the loop then only asks that some
        // reason is given.
        std::string reason;
    } cases[] = {
        {"mesh without faces", encodeMesh(noFaces, draco::MESH_SEQUENTIAL_ENCODING), "Failed to decode geometry data."},
        {"point cloud", CharBytes(buffer.data(), buffer.data() + buffer.size()), "Draco data that is no triangle mesh"},
        {"not Draco", CharBytes{'n', 'o', 't', ' ', 'd', 'r', 'a', 'c', 'o'}, ""},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        Decoded out;
        // Capturing starts just before the decode and ends right after it, in each round, because
        // gtest allows one capture per stream at a time.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const Status decoded = decode(entry.data, out);
        EXPECT_FALSE(decoded);
        EXPECT_EQ("", testing::internal::GetCapturedStdout());
        EXPECT_EQ("", testing::internal::GetCapturedStderr());
        if (entry.reason.empty())
            EXPECT_FALSE(decoded.reason().empty());
        else
            EXPECT_EQ(entry.reason, decoded.reason());
    }
    Decoded out;
    // A null pointer is refused even though the size claims four bytes.
    EXPECT_FALSE(DecodeDracoPrimitive(nullptr, 4, out.positions, out.texcoords, out.normals, out.batchIds,
                                      out.materialIds, out.triangles));
}

// A mesh found by fuzzing whose first generic attribute is bool-typed and holds
// a byte other than 0 and 1, which Draco's own conversion reads as a C++ bool
// (undefined behaviour, stopped by the sanitizer).
TEST(DracoPrimitiveDecoder, BoolAttributesReadStoredBytesAsZeroOrOne) {
    // The bytes are unsigned because values above 0x7F do not fit a signed char in a braced list.
    // The decoder is therefore called directly, as the helper takes only char data.
    const std::vector<unsigned char> data = {
        0x44, 0x52, 0x41, 0x43, 0x4F, 0x02, 0x02, 0x01, 0x01, 0x00, 0x00, 0x00, 0x04, 0x02, 0x02, 0x02,
        0x00, 0x00, 0x01, 0x1F, 0xFF, 0x01, 0x11, 0xFF, 0x01, 0x11, 0xFF, 0x01, 0x11, 0x03, 0xFF, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0x00, 0x09, 0x03, 0x00, 0x00, 0x00, 0x01, 0x03,
        0x09, 0x02, 0x00, 0x01, 0x00, 0x01, 0x04, 0x0B, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x3F, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F, 0x00,
        0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x80, 0x3F, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0xA0, 0x40, 0x00, 0x00, 0xE0, 0x40, 0x00,
        0x00, 0x00, 0x40,
    };
    Decoded out;
    const Status decoded = DecodeDracoPrimitive(data.data(), std::int32_t(data.size()), out.positions, out.texcoords,
                                                out.normals, out.batchIds, out.materialIds, out.triangles);
    EXPECT_TRUE(decoded);
    // The mesh must decode, not be refused, and its first generic attribute arrives as batch ids.
    // They hold just 0 and 1, so a stored byte such as 2 or 255 has to count as 1.
    EXPECT_EQ(out.batchIds, (std::vector<float>{1, 0, 1, 0}));
    EXPECT_EQ(out.triangles.size(), 2u);
}

// Writes seven bits per byte, lowest first, with the top bit set on every byte but the last. For
// example 300 becomes 0xAC 0x02, and 0 still takes one byte. The cast to char drops the bits above
// the lowest eight, which later rounds write.
void appendVarint(CharBytes& out, std::uint64_t value) {
    for (; value >= 0x80; value >>= 7) out.push_back(char(value | 0x80));
    out.push_back(char(value));
}

// The header of a bitstream 2.2 mesh ("DRACO", version, mesh, method, no flags).
CharBytes dracoHeader(int method) { return {'D', 'R', 'A', 'C', 'O', 2, 2, 1, char(method), 0, 0}; }

// An edgebreaker mesh that announces its counts and ends: the decoder sizes its
// corner table by them before it reads a symbol.
CharBytes edgebreakerCounts(std::uint64_t vertices, std::uint64_t faces) {
    CharBytes data = dracoHeader(draco::MESH_EDGEBREAKER_ENCODING);
    data.push_back(0);  // standard traversal
    appendVarint(data, vertices);
    appendVarint(data, faces);
    data.push_back(0);  // attribute data
    // One symbol is announced per face, so this count agrees with the face count before it.
    appendVarint(data, faces);  // symbols
    appendVarint(data, 0);  // split symbols
    return data;
}

// The sequential layout puts the faces before the points, the reverse of the edgebreaker order
// above, and nothing follows the two counts.
CharBytes sequentialCounts(std::uint64_t faces, std::uint64_t points) {
    CharBytes data = dracoHeader(draco::MESH_SEQUENTIAL_ENCODING);
    appendVarint(data, faces);
    appendVarint(data, points);
    return data;
}

// The 26-byte buffer made libdraco allocate 1.5 GB (2^26 triangles) before it
// failed; each of these is refused from its header alone.
TEST(DracoPrimitiveDecoder, RefusesHeaderCountsItsDataCannotHold) {
    const struct {
        const char* name;
        CharBytes data;
        const char* seed;
        std::string reason;
    } cases[] = {
        {"edgebreaker of 2^26 triangles", edgebreakerCounts(1u << 26, 1u << 26), "edgebreaker-counts",
         "67108864 triangles in 26 bytes of Draco data"},
        {"edgebreaker of 2^25 vertices", edgebreakerCounts(1u << 25, 3000), "edgebreaker-vertices",
         "33554432 vertices in 22 bytes of Draco data"},
        {"sequential of 2^28 points", sequentialCounts(1, 1u << 28), "sequential-points",
         "268435456 vertices in 17 bytes of Draco data"},
        {"sequential of 2^30 triangles", sequentialCounts(1u << 30, 3), "sequential-faces",
         "1073741824 triangles in 17 bytes of Draco data"},
    };
    TempDir dir;
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        Decoded out;
        const Status decoded = decode(entry.data, out);
        EXPECT_FALSE(decoded);
        EXPECT_EQ(entry.reason, decoded.reason());
        // Refusal has to come before any output is written.
        EXPECT_TRUE(out.positions.empty());
        // The codec fuzzer reads Draco data after a first byte of 2.
        std::string seed(1, '\x02');
        // The data contains zero bytes, so it is appended as a range; a C string would end at the
        // first of them.
        seed.append(entry.data.begin(), entry.data.end());
        dir.write(entry.seed, seed);
        keepAsFuzzSeed(dir.file(entry.seed), "primitive_codec_fuzzer", entry.seed);
    }
}

// The accessors of a compressed primitive bound what its header may count.
TEST(DracoPrimitiveDecoder, RefusesMoreTrianglesOrVerticesThanTheAccessorsGive) {
    // The quad encodes to 2 triangles and 4 vertices, the numbers the cases below are set against.
    const CharBytes quad = encodeMesh(*Quad().Build(false));
    const struct {
        DracoPrimitiveBounds bounds;
        std::string reason;
    } cases[] = {
        {{2, 4}, ""},
        {{0, 0}, ""},
        {{1, 4}, "Draco data of 2 triangles where the indices give 1"},
        {{2, 3}, "Draco data of 4 vertices where the positions give 3"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.reason);
        Decoded out;
        const Status decoded = DecodeDracoPrimitive(quad.data(), std::int32_t(quad.size()), out.positions, out.texcoords,
                                                    out.normals, out.batchIds, out.materialIds, out.triangles,
                                                    entry.bounds);
        // A successful decode has an empty reason, so this one comparison covers both acceptance
        // and refusal.
        EXPECT_EQ(entry.reason, decoded.reason());
        EXPECT_EQ(entry.reason.empty() ? 4u : 0u, out.positions.size());
    }
}

// The counts lie behind the header and its metadata, in every layout the
// encoder writes.
TEST(DracoPrimitiveDecoder, ReadsTheCountsBehindMetadataForEitherMethod) {
    std::unique_ptr<draco::Mesh> mesh = Quad().Build(false);
    auto metadata = std::make_unique<draco::GeometryMetadata>();
    // Entries of two types, a nested block and a block for an attribute put data of varying length
    // ahead of the counts. A reader that took the counts from a fixed offset would get wrong
    // numbers.
    metadata->AddEntryString("name", "quad");
    auto nested = std::make_unique<draco::Metadata>();
    nested->AddEntryInt("level", 2);
    metadata->AddSubMetadata("inner", std::move(nested));
    auto positionMetadata = std::make_unique<draco::AttributeMetadata>();
    positionMetadata->AddEntryString("unit", "m");
    metadata->AddAttributeMetadata(std::move(positionMetadata));
    mesh->AddMetadata(std::move(metadata));
    for (int method : {draco::MESH_EDGEBREAKER_ENCODING, draco::MESH_SEQUENTIAL_ENCODING}) {
        SCOPED_TRACE(method);
        const CharBytes data = encodeMesh(*mesh, method);
        const Result<DracoMeshCounts> counts = ReadDracoMeshCounts(data.data(), std::int32_t(data.size()));
        // Asserted first because the counts may be read only from a successful result.
        ASSERT_TRUE(counts) << counts.reason();
        EXPECT_EQ(2u, counts->faces);
        EXPECT_EQ(4u, counts->vertices);
        Decoded out;
        // The full decode must accept the same buffer, so reading the counts does not turn away a
        // mesh that carries metadata.
        EXPECT_TRUE(decode(data, out));
    }
}

}  // namespace
}  // namespace ZKSmartTool
