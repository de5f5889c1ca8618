/*
 * Checks the conversion of glTF documents into scenes by GltfToScene, from geometry decoding to
 * cameras, morph targets, animations, skins and the node hierarchy. DocumentBuilder assembles
 * small documents in memory: values go into one shared buffer, and views, accessors, primitives
 * and nodes refer to each other by the indices it returns. The same quad is fed in as plain
 * accessors, as a compressed block and as Draco data, and the plain result serves as the reference
 * for the other two. Failing inputs are checked by the reason text, which names the primitive and
 * the mesh.
 */
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <draco/compression/encode.h>
#include <draco/mesh/triangle_soup_mesh_builder.h>
#include <gtest/gtest.h>

#include "core/tool/formats/codec/PrimitiveCodec.h"
#include "core/tool/formats/scene/SceneReader.h"
#include "core/tool/formats/scene/tests/SceneTestSupport.h"

namespace ygltf {
namespace {

// A unit quad of two triangles with every attribute the decoders know.
struct Quad {
    std::vector<SceneVec3> positions{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // Each vertex has its own normal of unit length (0.6 and 0.8 square to 0.36 + 0.64 = 1), so
    // vertices that get mixed up show in the comparison.
    std::vector<SceneVec3> normals{{0, 0, 1}, {0, 0.6f, 0.8f}, {0.6f, 0, 0.8f}, {1, 0, 0}};
    std::vector<SceneVec2> texcoords{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Batch and material ids are floats like the other attributes, and they change at different
    // vertices, so swapping the two lists is noticed.
    std::vector<float> batchIds{2, 2, 5, 7};
    std::vector<float> materialIds{3, 3, 4, 4};
    // The triangles share the diagonal 0-2, which gives six corners on four vertices. The Draco
    // count checks further down depend on these numbers.
    std::vector<SceneTriangle> triangles{{0, 1, 2}, {0, 2, 3}};
};

// A document with one buffer, into which each accessor gets its own view.
class DocumentBuilder {
public:
    // The one buffer is created up front because AddView writes to buffer 0 without checking that
    // it exists.
    DocumentBuilder() : document(std::make_unique<glTF>()) {
        document->asset = std::make_unique<glTFAsset>();
        document->buffers.push_back(std::make_unique<glTFBuffer>());
    }

    // Appends the bytes to the buffer and returns the index of a new view over them. The data must
    // not point into that same buffer, as growing it may move the bytes.
    int AddView(const void* data, std::size_t bytes) {
        glTFBuffer& buffer = *document->buffers[0];
        // Rounds the end up to a multiple of 4, so that every view starts on a float boundary: 5
        // bytes become (5 + 3) / 4 * 4 = 8.
        buffer.data.resize((buffer.data.size() + 3) / 4 * 4, 0);
        auto view = std::make_unique<glTFBufferView>();
        view->buffer = 0;
        view->byteOffset = static_cast<int>(buffer.data.size());
        // The view's length excludes the padding, which belongs to no view.
        view->byteLength = static_cast<int>(bytes);
        const auto* first = static_cast<const std::uint8_t*>(data);
        buffer.data.insert(buffer.data.end(), first, first + bytes);
        buffer.byteLength = static_cast<int>(buffer.data.size());
        document->bufferViews.push_back(std::move(view));
        return static_cast<int>(document->bufferViews.size()) - 1;
    }

    // T may be a whole vector or triangle, so the count is worked out from bytes, with components
    // of 4 bytes: four Vec3 positions are 48 / (4 * 3) = 4 elements, while two triangles passed as
    // scalars are 24 / 4 = 6 indices. A component type of another width would get a wrong count.
    template <typename T>
    int AddAccessor(const std::vector<T>& values, glTFAccessorType type, int components,
                    glTFAccessorComponentType componentType = glTFAccessorComponentType::Float) {
        auto accessor = std::make_unique<glTFAccessor>();
        accessor->bufferView = AddView(values.data(), values.size() * sizeof(T));
        accessor->componentType = componentType;
        accessor->count = static_cast<int>(values.size() * sizeof(T) / (4 * components));
        accessor->type = type;
        document->accessors.push_back(std::move(accessor));
        return static_cast<int>(document->accessors.size()) - 1;
    }

    int AddScalars(const std::vector<float>& values) {
        return AddAccessor(values, glTFAccessorType::Scalar, 1);
    }

    // Every primitive goes into mesh 0, which is made on first use. The reference stays valid when
    // more are added, because the vector holds pointers and only those move.
    glTFMeshPrimitive& AddPrimitive() {
        if (document->meshes.empty()) document->meshes.push_back(std::make_unique<glTFMesh>());
        document->meshes[0]->primitives.push_back(std::make_unique<glTFMeshPrimitive>());
        return *document->meshes[0]->primitives.back();
    }

    // The index -1 stands for no mesh. As with primitives, the returned reference outlives later
    // additions.
    glTFNode& AddNode(int mesh = -1) {
        document->nodes.push_back(std::make_unique<glTFNode>());
        document->nodes.back()->mesh = mesh;
        return *document->nodes.back();
    }

    // Public so that tests can bend counts, lengths and links after the builder has made a
    // consistent document.
    std::unique_ptr<glTF> document;
};

void AddPlainQuad(DocumentBuilder& builder, const Quad& quad) {
    glTFMeshPrimitive& primitive = builder.AddPrimitive();
    primitive.attributes["POSITION"] = builder.AddAccessor(quad.positions, glTFAccessorType::Vec3, 3);
    primitive.attributes["NORMAL"] = builder.AddAccessor(quad.normals, glTFAccessorType::Vec3, 3);
    primitive.attributes["TEXCOORD_0"] = builder.AddAccessor(quad.texcoords, glTFAccessorType::Vec2, 2);
    primitive.attributes["_BATCHID"] = builder.AddScalars(quad.batchIds);
    primitive.attributes["_MATERIALID"] = builder.AddScalars(quad.materialIds);
    // The triangles are stored as a flat list of six unsigned indices, three to a triangle.
    primitive.indices = builder.AddAccessor(quad.triangles, glTFAccessorType::Scalar, 1,
                                            glTFAccessorComponentType::UnsignedInt);
}

std::vector<std::uint8_t> CompressedQuad(const Quad& quad) {
    std::vector<std::uint8_t> block;
    // Expecting success here separates a failure of the encoder from one of the reader under test.
    EXPECT_TRUE(ZKSmartTool::EncodeCompressedPrimitive(quad.positions, quad.texcoords, quad.normals,
                                                       quad.batchIds, quad.materialIds, {}, quad.triangles,
                                                       {}, block, nullptr));
    return block;
}

std::vector<char> DracoQuad(const Quad& quad) {
    // A triangle soup takes values per corner rather than per vertex. Finalize merges equal
    // corners, bringing the six back to four points.
    draco::TriangleSoupMeshBuilder builder;
    builder.Start(static_cast<int>(quad.triangles.size()));
    const int position = builder.AddAttribute(draco::GeometryAttribute::POSITION, 3, draco::DT_FLOAT32);
    const int normal = builder.AddAttribute(draco::GeometryAttribute::NORMAL, 3, draco::DT_FLOAT32);
    const int uv = builder.AddAttribute(draco::GeometryAttribute::TEX_COORD, 2, draco::DT_FLOAT32);
    // Batch and material ids are both single generic floats, so the type does not tell them apart.
    // The batch id is added first, and changing this order would swap the two.
    const int batch = builder.AddAttribute(draco::GeometryAttribute::GENERIC, 1, draco::DT_FLOAT32);
    const int material = builder.AddAttribute(draco::GeometryAttribute::GENERIC, 1, draco::DT_FLOAT32);
    for (std::size_t f = 0; f < quad.triangles.size(); ++f) {
        const SceneTriangle& c = quad.triangles[f];
        const draco::FaceIndex face(static_cast<std::uint32_t>(f));
        builder.SetAttributeValuesForFace(position, face, quad.positions[c[0]].data(),
                                          quad.positions[c[1]].data(), quad.positions[c[2]].data());
        builder.SetAttributeValuesForFace(normal, face, quad.normals[c[0]].data(), quad.normals[c[1]].data(),
                                          quad.normals[c[2]].data());
        builder.SetAttributeValuesForFace(uv, face, quad.texcoords[c[0]].data(), quad.texcoords[c[1]].data(),
                                          quad.texcoords[c[2]].data());
        builder.SetAttributeValuesForFace(batch, face, &quad.batchIds[c[0]], &quad.batchIds[c[1]],
                                          &quad.batchIds[c[2]]);
        builder.SetAttributeValuesForFace(material, face, &quad.materialIds[c[0]], &quad.materialIds[c[1]],
                                          &quad.materialIds[c[2]]);
    }
    const std::unique_ptr<draco::Mesh> mesh = builder.Finalize();
    draco::Encoder encoder;
    // Edgebreaker may reorder vertices and faces, which is why the result is compared through
    // Surface. No quantization is set, so the float values themselves come back exactly.
    encoder.SetEncodingMethod(draco::MESH_EDGEBREAKER_ENCODING);
    draco::EncoderBuffer buffer;
    EXPECT_TRUE(encoder.EncodeMeshToBuffer(*mesh, &buffer).ok());
    // The bytes are copied out because the encoder buffer ends with this function.
    return std::vector<char>(buffer.data(), buffer.data() + buffer.size());
}

// The corners of every triangle with their values, each triangle started at its
// smallest corner and the triangles sorted: equal for the same surface whatever
// order a decoder gives vertices and faces.
using Corner = std::tuple<SceneVec3, SceneVec3, SceneVec2, float, float>;
std::vector<std::array<Corner, 3>> Surface(const ScenePrimitive& primitive) {
    std::vector<std::array<Corner, 3>> surface;
    for (const SceneTriangle& triangle : primitive.triangles) {
        std::array<Corner, 3> corners;
        for (int c = 0; c < 3; ++c) {
            const std::uint32_t v = triangle[c];
            // With at(), an attribute list shorter than the positions throws instead of reading
            // past its end.
            corners[c] = Corner(primitive.positions.at(v), primitive.normals.at(v), primitive.texcoords.at(v),
                                primitive.batchIds.at(v), primitive.materialIds.at(v));
        }
        // Rotating keeps the winding: (b, c, a) becomes (a, b, c), whereas the flipped triangle
        // (a, c, b) stays different. Sorting the corners would hide a flipped face.
        std::rotate(corners.begin(), std::min_element(corners.begin(), corners.end()), corners.end());
        surface.push_back(corners);
    }
    std::sort(surface.begin(), surface.end());
    return surface;
}

TEST(SceneReader, CompressedAndDracoInputsReadAsThePlainOne) {
    const Quad quad;
    DocumentBuilder plain;
    AddPlainQuad(plain, quad);
    const auto plainScene = ValueOf(GltfToScene(*plain.document));
    ASSERT_TRUE(plainScene);
    const ScenePrimitive& expected = *plainScene->meshes.at(0)->primitives.at(0);
    // The plain result is held against the quad itself first, so that it can stand as the
    // reference below.
    EXPECT_EQ(quad.positions, expected.positions);
    EXPECT_EQ(quad.triangles, expected.triangles);

    DocumentBuilder compressed;
    const std::vector<std::uint8_t> block = CompressedQuad(quad);
    // This primitive has no attributes and no indices, so all of its geometry has to come from the
    // block.
    glTFMeshPrimitive& torve = compressed.AddPrimitive();
    torve.TORVE_primitive_compression = std::make_unique<glTFTorvePrimitiveCompression>();
    torve.TORVE_primitive_compression->bufferView = compressed.AddView(block.data(), block.size());
    const auto compressedScene = ValueOf(GltfToScene(*compressed.document));
    ASSERT_TRUE(compressedScene);
    const ScenePrimitive& fromCompressed = *compressedScene->meshes[0]->primitives[0];
    // Unlike the Draco case, the lists are compared directly: this format has to keep the order of
    // vertices and triangles.
    EXPECT_EQ(expected.positions, fromCompressed.positions);
    EXPECT_EQ(expected.normals, fromCompressed.normals);
    EXPECT_EQ(expected.texcoords, fromCompressed.texcoords);
    EXPECT_EQ(expected.batchIds, fromCompressed.batchIds);
    EXPECT_EQ(expected.materialIds, fromCompressed.materialIds);
    EXPECT_EQ(expected.triangles, fromCompressed.triangles);

    // Draco comes first; the compression block beside it is garbage and never read.
    DocumentBuilder draco;
    const std::vector<char> dracoBytes = DracoQuad(quad);
    const std::vector<std::uint8_t> garbage(16, 0xAB);
    glTFMeshPrimitive& both = draco.AddPrimitive();
    both.KHR_draco_mesh_compression = std::make_unique<glTFKhrDracoMeshCompression>();
    both.KHR_draco_mesh_compression->bufferView = draco.AddView(dracoBytes.data(), dracoBytes.size());
    // The same garbage is refused when it is the only source, as the next test shows, so a good
    // result here means that it was not used.
    both.TORVE_primitive_compression = std::make_unique<glTFTorvePrimitiveCompression>();
    both.TORVE_primitive_compression->bufferView = draco.AddView(garbage.data(), garbage.size());
    const auto dracoScene = ValueOf(GltfToScene(*draco.document));
    ASSERT_TRUE(dracoScene);
    const ScenePrimitive& fromDraco = *dracoScene->meshes[0]->primitives[0];
    EXPECT_EQ(Surface(expected), Surface(fromDraco));
}

TEST(SceneReader, UndecodableGeometryIsReported) {
    const Quad quad;
    const std::vector<std::uint8_t> block = CompressedQuad(quad);
    const std::vector<std::uint8_t> garbage(16, 0xAB);
    // Only the sign of viewShift counts: a negative one gives the primitive the view index -1. The
    // lengthChange alters what the view claims, never the bytes in the buffer.
    struct Case {
        const char* what;
        bool draco;
        const std::vector<std::uint8_t>* bytes;
        int viewShift;
        int lengthChange;
    };
    const Case cases[] = {
        {"garbage compression block", false, &garbage, 0, 0},
        {"garbage Draco block", true, &garbage, 0, 0},
        {"no buffer view", false, &block, -100, 0},
        {"view past the buffer data", false, &block, 0, 64},
        {"truncated block", false, &block, 0, -8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DocumentBuilder builder;
        glTFMeshPrimitive& primitive = builder.AddPrimitive();
        // The view is added even in the case that will not refer to it, because the next line
        // changes the length of view 0.
        const int view = builder.AddView(c.bytes->data(), c.bytes->size());
        // Adding 64 makes the view reach beyond the buffer, which holds nothing after the block.
        // Taking 8 away hides the block's end from the decoder.
        builder.document->bufferViews[0]->byteLength += c.lengthChange;
        const int index = c.viewShift < 0 ? -1 : view;
        if (c.draco) {
            primitive.KHR_draco_mesh_compression = std::make_unique<glTFKhrDracoMeshCompression>();
            primitive.KHR_draco_mesh_compression->bufferView = index;
        } else {
            primitive.TORVE_primitive_compression = std::make_unique<glTFTorvePrimitiveCompression>();
            primitive.TORVE_primitive_compression->bufferView = index;
        }
        const auto failed = GltfToScene(*builder.document);
        EXPECT_FALSE(failed);
        // A find result of 0 means that the reason starts with this text. What follows depends on
        // the case and is left open.
        EXPECT_EQ(0u, failed.reason().find("could not decode primitive 0 of mesh 0")) << failed.reason();
    }
}

// A Draco primitive's header is held to its accessors' counts and to what its
// bytes can hold, before the decoder sizes anything by it.
TEST(SceneReader, DracoCountsBeyondTheAccessorsOrTheDataAreRefused) {
    const Quad quad;
    const std::vector<char> dracoQuad = DracoQuad(quad);
    // The 26-byte edgebreaker header of 2^26 triangles that made the decoder allocate 1.5 GB.
    std::vector<char> counts = {'D', 'R', 'A', 'C', 'O', 2, 2, 1, 1, 0, 0, 0};
    // The same number is written twice. Each byte carries seven bits, lowest first, so the value
    // is 0x20 << 21 = 2^26 = 67108864, the count in the expected reason.
    for (int field = 0; field < 2; ++field) counts.insert(counts.end(), {char(0x80), char(0x80), char(0x80), 0x20});
    counts.push_back(0);
    // The parts add up to 12 + 8 + 1 + 5 = 26 bytes, the size quoted in the reason.
    counts.insert(counts.end(), {char(0x80), char(0x80), char(0x80), 0x20, 0});
    // Three indices make a triangle, so 6 match the quad's two triangles and 3 give only one. In
    // the last case the accessors agree with the header (3 << 26 still fits an int), so the
    // comparison of counts passes and only the size of the data can refuse it.
    const struct {
        const char* what;
        const std::vector<char>* bytes;
        int indexCount;
        int positionCount;
        std::string reason;
    } cases[] = {
        {"as many as the accessors give", &dracoQuad, 6, 4, ""},
        {"fewer indices", &dracoQuad, 3, 4, "Draco data of 2 triangles where the indices give 1"},
        {"fewer positions", &dracoQuad, 6, 3, "Draco data of 4 vertices where the positions give 3"},
        {"a header of 2^26 triangles", &counts, 3 << 26, 1 << 26, "67108864 triangles in 26 bytes of Draco data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DocumentBuilder builder;
        glTFMeshPrimitive& primitive = builder.AddPrimitive();
        primitive.KHR_draco_mesh_compression = std::make_unique<glTFKhrDracoMeshCompression>();
        primitive.KHR_draco_mesh_compression->bufferView = builder.AddView(c.bytes->data(), c.bytes->size());
        for (const auto& [count, type] : {std::pair{c.indexCount, glTFAccessorType::Scalar},
                                          std::pair{c.positionCount, glTFAccessorType::Vec3}}) {
            // The accessors get a count and a type but no data, since the geometry comes from the
            // Draco block and they serve only to be compared with it.
            auto accessor = std::make_unique<glTFAccessor>();
            accessor->count = count;
            accessor->type = type;
            builder.document->accessors.push_back(std::move(accessor));
        }
        // These indices follow the order of the loop above: the scalar accessor was added first,
        // the positions second.
        primitive.indices = 0;
        primitive.attributes["POSITION"] = 1;
        const auto read = GltfToScene(*builder.document);
        // An empty reason marks the case that has to succeed; it guards against limits that would
        // refuse matching counts.
        if (c.reason.empty()) {
            EXPECT_TRUE(read) << read.reason();
            continue;
        }
        EXPECT_FALSE(read);
        // The whole text is compared, so the numbers in it are checked as well.
        EXPECT_EQ("could not decode primitive 0 of mesh 0: " + c.reason, read.reason());
    }
}

TEST(SceneReader, TrianglesPastThePositionsNeverReachTheScene) {
    // A POSITION accessor longer than its view gives no positions; the indices stay valid.
    DocumentBuilder plain;
    glTFMeshPrimitive& invalid = plain.AddPrimitive();
    invalid.attributes["POSITION"] = plain.AddAccessor(std::vector<float>{0, 0, 0}, glTFAccessorType::Vec3, 3);
    // Three Vec3 need 36 bytes where the view has 12. This must come before the next AddAccessor,
    // as back() would then be the index accessor.
    plain.document->accessors.back()->count = 3;
    invalid.indices = plain.AddAccessor(std::vector<std::uint32_t>{0, 1, 2}, glTFAccessorType::Scalar, 1,
                                        glTFAccessorComponentType::UnsignedInt);
    const auto plainScene = ValueOf(GltfToScene(*plain.document));
    ASSERT_TRUE(plainScene);
    const ScenePrimitive& empty = *plainScene->meshes.at(0)->primitives.at(0);
    EXPECT_TRUE(empty.positions.empty());
    // The read succeeds, but the triangle 0, 1, 2 is dropped, because it would address positions
    // that do not exist.
    EXPECT_TRUE(empty.triangles.empty());

    Quad quad;
    // Index 4 is one past the quad's four positions. The encoder accepts it, so the reader has to
    // catch it, and here it refuses the document instead of dropping the triangle.
    quad.triangles.push_back({0, 2, 4});
    DocumentBuilder compressed;
    const std::vector<std::uint8_t> block = CompressedQuad(quad);
    glTFMeshPrimitive& torve = compressed.AddPrimitive();
    torve.TORVE_primitive_compression = std::make_unique<glTFTorvePrimitiveCompression>();
    torve.TORVE_primitive_compression->bufferView = compressed.AddView(block.data(), block.size());
    const auto failed = GltfToScene(*compressed.document);
    EXPECT_FALSE(failed);
    EXPECT_EQ("could not decode primitive 0 of mesh 0: triangles address points beyond the positions",
              failed.reason());
}

TEST(SceneReader, Cameras) {
    DocumentBuilder builder;
    auto perspective = std::make_unique<glTFCamera>();
    perspective->type = glTFCameraType::Perspective;
    perspective->perspective = std::make_unique<glTFCameraPerspective>();
    // No aspect ratio is given, so the reader has to supply one: 1.7777778, which is 16 / 9.
    perspective->perspective->yfov = 0.5f;
    perspective->perspective->zfar = 90;
    auto ortho = std::make_unique<glTFCamera>();
    ortho->name = "top";
    ortho->type = glTFCameraType::Orthographic;
    ortho->orthographic = std::make_unique<glTFCameraOrthographic>();
    ortho->orthographic->xmag = 4;
    ortho->orthographic->ymag = 2;
    ortho->orthographic->znear = 1;
    builder.document->cameras.push_back(std::move(perspective));
    builder.document->cameras.push_back(std::move(ortho));
    const auto scene = ValueOf(GltfToScene(*builder.document));
    ASSERT_EQ(2u, scene->cameras.size());
    EXPECT_FALSE(scene->cameras[0]->ortho);
    EXPECT_FLOAT_EQ(1.7777778f, scene->cameras[0]->aspect);
    EXPECT_EQ(0.5f, scene->cameras[0]->yfov);
    EXPECT_EQ(90, scene->cameras[0]->far);
    EXPECT_TRUE(scene->cameras[1]->ortho);
    EXPECT_EQ("top", scene->cameras[1]->name);
    // An orthographic camera keeps its ymag in yfov, and its aspect is xmag / ymag = 4 / 2 = 2.
    EXPECT_EQ(2, scene->cameras[1]->yfov);
    EXPECT_EQ(2, scene->cameras[1]->aspect);
    EXPECT_EQ(1, scene->cameras[1]->near);
}

TEST(SceneReader, MorphTargetsAndWeightAnimations) {
    DocumentBuilder builder;
    const Quad quad;
    AddPlainQuad(builder, quad);
    glTFMeshPrimitive& primitive = *builder.document->meshes[0]->primitives[0];
    // Each offset differs, so a reordered or shortened list is noticed. One accessor can serve
    // several attributes because the checks look at which list it ends up in.
    const std::vector<SceneVec3> offsets{{0, 0, 1}, {0, 0, 2}, {0, 0, 3}, {0, 0, 4}};
    const int offsetAccessor = builder.AddAccessor(offsets, glTFAccessorType::Vec3, 3);
    // The second target has a texture coordinate entry beside its tangents, and the third is empty
    // yet still counts as a target, as the weights below depend on there being three.
    primitive.targets = {{{"POSITION", offsetAccessor}, {"NORMAL", offsetAccessor}},
                         {{"TANGENT", offsetAccessor}, {"TEXCOORD_0", offsetAccessor}},
                         {}};
    // Two weights for three targets: the third target gets 0.
    builder.document->meshes[0]->weights = {0.5f, 0.25f};
    glTFNode& node = builder.AddNode(0);
    // A single node weight is filled up to the three targets with zeros, not with the mesh's 0.25
    // for the second one.
    node.weights = {0.75f};
    // The second node has no mesh and so no targets. It ends up without weights, although the
    // animation drives it too.
    builder.AddNode();

    auto animation = std::make_unique<glTFAnimation>();
    auto sampler = std::make_unique<glTFAnimationSampler>();
    sampler->input = builder.AddScalars({0, 1});
    // Two times with three targets use 2 * 3 = 6 values, so the seventh is one too many.
    sampler->output = builder.AddScalars({1, 2, 3, 4, 5, 6, 7});
    animation->samplers.push_back(std::move(sampler));
    for (int target : {0, 1}) {
        auto channel = std::make_unique<glTFAnimationChannel>();
        channel->sampler = 0;
        channel->target = std::make_unique<glTFAnimationChannelTarget>();
        channel->target->node = target;
        channel->target->path = glTFAnimationChannelTargetPath::Weights;
        animation->channels.push_back(std::move(channel));
    }
    builder.document->animations.push_back(std::move(animation));

    const auto scene = ValueOf(GltfToScene(*builder.document));
    const ScenePrimitive& read = *scene->meshes[0]->primitives[0];
    ASSERT_EQ(3u, read.morphTargets.size());
    EXPECT_EQ(offsets, read.morphTargets[0]->positions);
    EXPECT_EQ(offsets, read.morphTargets[0]->normals);
    EXPECT_TRUE(read.morphTargets[0]->tangents.empty());
    EXPECT_EQ(offsets, read.morphTargets[1]->tangents);
    EXPECT_TRUE(read.morphTargets[1]->positions.empty());
    EXPECT_EQ(0.5f, read.morphTargets[0]->weight);
    EXPECT_EQ(0.25f, read.morphTargets[1]->weight);
    EXPECT_EQ(0, read.morphTargets[2]->weight);
    EXPECT_EQ((std::vector<float>{0.75f, 0, 0}), scene->nodes[0]->weights);
    EXPECT_TRUE(scene->nodes[1]->weights.empty());

    // Two channels on one sampler and path drive one animation; the 7th value is dropped.
    ASSERT_EQ(1u, scene->animations[0]->animations.size());
    const SceneAnimation& weights = *scene->animations[0]->animations[0];
    // The sampler names no interpolation, so the linear default is expected.
    EXPECT_EQ(kSceneInterpolationLinear, weights.interpolation);
    EXPECT_EQ((std::vector<float>{0, 1}), weights.times);
    // The flat output is cut into one row of three weights for each time.
    EXPECT_EQ((std::vector<std::vector<float>>{{1, 2, 3}, {4, 5, 6}}), weights.weights);
    // Targets are pointers to the scene's own nodes, in the order of the channels.
    EXPECT_EQ((std::vector<SceneNode*>{scene->nodes[0].get(), scene->nodes[1].get()}), weights.targets);
}

TEST(SceneReader, SkinsAndHierarchy) {
    DocumentBuilder builder;
    // Every node moves by 1 along x, so a node's world x gives the number of nodes on its path
    // from the root, itself included.
    for (int n = 0; n < 4; ++n) builder.AddNode().translation = {1, 0, 0};
    builder.document->nodes[0]->children = {1};
    builder.document->nodes[1]->children = {2};
    // Links are plain indices, so the node can name skin 1 before any skin is in the document.
    builder.document->nodes[3]->skin = 1;
    auto identity = std::make_unique<glTFSkin>();
    // This skin has no inverse bind matrices, so each of its four joints gets an identity pose.
    identity->joints = {0, 1, 2, 3};
    identity->skeleton = 0;
    SceneMatrix scaled = kSceneIdentityMatrix;
    scaled[0] = 3;
    // Three poses for a skin of two joints: the surplus one is expected to be dropped.
    const std::vector<SceneMatrix> poses{scaled, scaled, scaled};
    auto fromAccessor = std::make_unique<glTFSkin>();
    fromAccessor->name = "arm";
    fromAccessor->joints = {1, 2};
    fromAccessor->inverseBindMatrices = builder.AddAccessor(poses, glTFAccessorType::Mat4, 16);
    builder.document->skins.push_back(std::move(identity));
    builder.document->skins.push_back(std::move(fromAccessor));
    builder.document->scenes.push_back(std::make_unique<glTFScene>());
    builder.document->scenes[0]->nodes = {0, 3};
    builder.document->scene = 0;

    const auto scene = ValueOf(GltfToScene(*builder.document));
    ASSERT_EQ(2u, scene->skins.size());
    EXPECT_EQ(std::vector<SceneMatrix>(4, kSceneIdentityMatrix), scene->skins[0]->poses);
    EXPECT_EQ(scene->nodes[0].get(), scene->skins[0]->skeleton);
    EXPECT_EQ("arm", scene->skins[1]->name);
    EXPECT_EQ(std::vector<SceneMatrix>(2, scaled), scene->skins[1]->poses);
    // The second skin sets no skeleton, which reads as null and not as its first joint.
    EXPECT_EQ(nullptr, scene->skins[1]->skeleton);
    EXPECT_EQ(scene->skins[1].get(), scene->nodes[3]->skin);
    EXPECT_EQ(nullptr, scene->nodes[0]->skin);
    EXPECT_EQ(scene->scenes[0].get(), scene->defaultScene);
    EXPECT_EQ((std::vector<SceneNode*>{scene->nodes[0].get(), scene->nodes[3].get()}),
              scene->scenes[0]->nodes);
    // Element 12 is the x translation of the column-major matrix. Node 2 hangs below 1 and 0 and
    // gets 1 + 1 + 1 = 3, while node 3 is a root and keeps 1.
    EXPECT_EQ(3, scene->nodes[2]->worldMatrix[12]);
    EXPECT_EQ(1, scene->nodes[3]->worldMatrix[12]);

    // With four nodes, child 9 does not exist. The bad index must come back as a failed result
    // with this reason, not as an exception leaving GltfToScene.
    builder.document->nodes[1]->children = {9};
    const auto failed = GltfToScene(*builder.document);
    EXPECT_FALSE(failed);
    EXPECT_EQ(failed.reason(), "invalid vector<T> subscript");
}

}  // namespace
}  // namespace ygltf
