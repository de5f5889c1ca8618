/*
 * Builds small scenes in memory, turns them into glTF documents with SceneToGltf, and checks both
 * the documents and what GltfToScene reads back from them. The Add helpers append records to a
 * SceneGroup and hand back references, so that a test can link nodes, meshes, skins and animations
 * by address before writing. FullScene combines them into the scene used by both full round trips,
 * one through a .glb file and one in memory. ExpectMatchesFullScene repeats many of its values, so
 * those two functions must change together.
 */
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "core/tool/formats/codec/PrimitiveCodec.h"
#include "core/tool/formats/gltf/glTFFile.h"
#include "core/tool/formats/gltf/glTFImages.h"
#include "core/tool/formats/scene/SceneBatchTable.h"
#include "core/tool/formats/scene/SceneReader.h"
#include "core/tool/formats/scene/SceneWriter.h"
#include "core/tool/formats/scene/tests/SceneTestSupport.h"
#include "testing/TempDir.h"

namespace ygltf {
namespace {

// Builds one triangle with a value in each per-vertex array and one corner byte per triangle
// corner. With shift 0 the positions span {0, 0, -1} to {1, 2, 3}, the bounds the accessor test
// expects. Another shift gives different geometry, so primitives that get mixed up differ in a
// comparison.
std::unique_ptr<ScenePrimitive> TrianglePrimitive(float shift) {
    auto primitive = std::make_unique<ScenePrimitive>();
    primitive->positions = {{shift, 0, -1}, {1 + shift, 2, 0}, {0, 1, 3 + shift}};
    primitive->normals = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
    primitive->texcoords = {{0, 0}, {1, 0}, {0.5f, 1}};
    primitive->batchIds = {0, 1, 1};
    primitive->materialIds = {2, 2, 3};
    primitive->outlineCoords = {1, 0, 255};
    primitive->triangles = {{0, 1, 2}};
    primitive->cornerBytes = {7, 8, 9};
    return primitive;
}

// The returned reference stays valid when more meshes are added, because the vector holds
// unique_ptrs and growing it moves the pointers, not the meshes. The path names the buffer that
// receives the mesh's data.
SceneMesh& AddMesh(SceneGroup& scene, const std::string& name, const std::string& path, float shift) {
    scene.meshes.push_back(std::make_unique<SceneMesh>());
    SceneMesh& mesh = *scene.meshes.back();
    mesh.name = name;
    mesh.path = path;
    mesh.primitives.push_back(TrianglePrimitive(shift));
    return mesh;
}

SceneNode& AddNode(SceneGroup& scene, const std::string& name) {
    scene.nodes.push_back(std::make_unique<SceneNode>());
    scene.nodes.back()->name = name;
    return *scene.nodes.back();
}

// Appends to the last group and makes a group just when the scene has none, so repeated calls end
// up in one group. Each call sets the group's name and path again, so the last path given wins.
// The caller still has to fill translation, rotation or scale with three values, one for each
// entry in times.
SceneAnimation& AddAnimation(SceneGroup& scene, const std::string& path, SceneNode& target) {
    if (scene.animations.empty()) scene.animations.push_back(std::make_unique<SceneAnimationGroup>());
    SceneAnimationGroup& group = *scene.animations.back();
    group.name = "walk";
    group.path = path;
    group.animations.push_back(std::make_unique<SceneAnimation>());
    SceneAnimation& animation = *group.animations.back();
    animation.interpolation = kSceneInterpolationLinear;
    animation.targets = {&target};
    animation.times = {0, 0.5f, 2};
    return animation;
}

// The skin points at both nodes without owning them, so they must belong to the same scene. Node a
// serves as first joint and as skeleton root.
SceneSkin& AddSkin(SceneGroup& scene, const std::string& path, SceneNode& a, SceneNode& b) {
    scene.skins.push_back(std::make_unique<SceneSkin>());
    SceneSkin& skin = *scene.skins.back();
    skin.name = "body";
    skin.path = path;
    skin.joints = {&a, &b};
    skin.skeleton = &a;
    SceneMatrix moved = kSceneIdentityMatrix;
    // Elements 12 and 13 are the x and y translation of a column-major matrix. They make the
    // second pose differ from the first, so swapped matrices are noticed, and the 4 is looked up
    // again in the raw buffer bytes by the typed view test.
    moved[12] = 4;
    moved[13] = -2;
    skin.poses = {kSceneIdentityMatrix, moved};
    return skin;
}

// A scene using every record the writer stores, all in the buffer `path`.
std::unique_ptr<SceneGroup> FullScene(const std::string& path) {
    // The links set below are raw pointers into records that the scene's unique_ptrs own.
    // Returning the scene moves the outer pointer alone, so the links stay valid for as long as
    // the scene lives.
    auto scene = std::make_unique<SceneGroup>();
    AddBatchInstance(*scene, L"Wall", L"guid-a", 0, L"dir-a", L"info-a");
    AddBatchInstance(*scene, L"Door", L"guid-b", 1, L"dir-b", L"info-b");
    BatchPbrRecord record;
    record.color = {0.25f, 0.5f, 1};
    record.factor1 = 0.125f;
    record.factor2 = 1;
    record.code = 3;
    scene->pbrRecords = {record};

    scene->materials.push_back(std::make_unique<SceneMaterial>());
    SceneMaterial& material = *scene->materials.back();
    material.name = "brick";
    material.pbrMetalRough = std::make_unique<ScenePbrMetalRough>();
    material.pbrMetalRough->baseColor = {0.5f, 0.25f, 1, 1};
    material.pbrMetalRough->metallic = 0.25f;
    material.doubleSided = false;
    material.specular = 0.75f;
    // A translucent pixel makes the writer store the texture as (lossless) PNG.
    scene->textures.push_back(std::make_unique<SceneTexture>());
    SceneTexture& texture = *scene->textures.back();
    texture.path = "brick.png";
    texture.ldr.width = 2;
    texture.ldr.height = 1;
    // Packed pixels carry alpha in the top byte: 0xFE makes the first pixel translucent, 0xFF the
    // second opaque. The colour bytes differ from each other, so a changed channel order shows
    // when the pixels are read back.
    texture.ldr.pixels = {0xFE336699u, 0xFF102030u};
    material.pbrMetalRough->baseColorTexture = &texture;

    scene->cameras.push_back(std::make_unique<SceneCamera>());
    scene->cameras.back()->name = "eye";
    scene->cameras.back()->aspect = 1.5f;
    scene->cameras.back()->near = 0.1f;
    scene->cameras.back()->far = 500;

    SceneMesh& wall = AddMesh(*scene, "wall", path, 0);
    wall.primitives[0]->material = &material;
    SceneMatrix placed = kSceneIdentityMatrix;
    placed[14] = 9;
    // Two instances of the mesh, the second moved 9 along z. The batch ids below belong to the
    // instances by index, so both lists need the same length.
    wall.transfs = {kSceneIdentityMatrix, placed};
    wall.transfbatchids = {0, 1};
    SceneMesh& rail = AddMesh(*scene, "rail", path, 5);
    // Mode 1 is written as glTF lines, which here carry neither triangles nor corner bytes, so
    // both are emptied. No node uses this mesh and it has no material, so the round trip also
    // covers a mesh that nothing refers to.
    rail.primitives[0]->mode = 1;
    rail.primitives[0]->triangles.clear();
    rail.primitives[0]->cornerBytes.clear();

    SceneNode& root = AddNode(*scene, "root");
    SceneNode& child = AddNode(*scene, "child");
    root.translation = {1, 2, 3};
    root.camera = scene->cameras[0].get();
    child.mesh = &wall;
    child.scale = {2, 2, 2};
    // A unit quaternion about z (0.36 + 0.64 = 1). With the scale of 2 and the root's translation
    // it fixes the world matrix values checked after reading.
    child.rotation = {0, 0, 0.6f, 0.8f};
    root.children = {&child};
    child.skin = &AddSkin(*scene, path, root, child);

    AddAnimation(*scene, path, child).translation = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    // Lands in the group that the call above made. It differs from the first animation in target,
    // channel and interpolation, so mixing up the two would be noticed.
    SceneAnimation& turn = AddAnimation(*scene, path, root);
    turn.interpolation = kSceneInterpolationStep;
    turn.rotation = {{0, 0, 0, 1}, {0, 0.6f, 0, 0.8f}, {0, 1, 0, 0}};

    scene->scenes.push_back(std::make_unique<Scene>());
    scene->scenes.back()->name = "main";
    scene->scenes.back()->nodes = {&root};
    scene->defaultScene = scene->scenes.back().get();
    return scene;
}

// With nothing to store no buffer is created, and scene -1 stands for no default scene. The
// compression extension is declared even though no primitive uses it.
TEST(SceneWriter, EmptySceneHasAssetAndExtensionsOnly) {
    const SceneGroup scene;
    const auto document = ValueOf(SceneToGltf(scene, nullptr));
    ASSERT_TRUE(document);
    EXPECT_EQ("kelvarnsoft/gltf", document->asset->generator);
    EXPECT_EQ("2.0", document->asset->version);
    EXPECT_EQ(std::vector<std::string>{"TORVE_primitive_compression"}, document->extensionsRequired);
    EXPECT_EQ(std::vector<std::string>{"TORVE_primitive_compression"}, document->extensionsUsed);
    EXPECT_TRUE(document->buffers.empty());
    EXPECT_TRUE(document->bufferViews.empty());
    EXPECT_EQ(-1, document->scene);
}

// A compressed primitive keeps its data in the block its extension points to, so its accessors
// give type, count and bounds but have bufferView -1. The second mesh has no triangles and
// therefore gets no index accessor.
TEST(SceneWriter, CompressedPrimitivesHaveAccessorsWithoutViews) {
    SceneGroup scene;
    AddMesh(scene, "a", "geo", 0);
    SceneMesh& lines = AddMesh(scene, "b", "geo", 0);
    lines.primitives[0]->mode = 1;
    lines.primitives[0]->triangles.clear();
    const auto document = ValueOf(SceneToGltf(scene, nullptr));
    // Both meshes name "geo" as their path, so they share one buffer with that name as its uri.
    ASSERT_EQ(1u, document->buffers.size());
    EXPECT_EQ("geo", document->buffers[0]->uri);

    const glTFMeshPrimitive& triangles = *document->meshes[0]->primitives[0];
    ASSERT_TRUE(triangles.TORVE_primitive_compression);
    EXPECT_EQ(0, triangles.TORVE_primitive_compression->bufferView);
    EXPECT_EQ(glTFMeshPrimitiveMode::Triangles, triangles.mode);
    const glTFAccessor& position = *document->accessors.at(triangles.attributes.at("POSITION"));
    EXPECT_EQ(-1, position.bufferView);
    EXPECT_EQ(3, position.count);
    // Bounds are taken per component over the three vertices: x is 0, 1, 0, y is 0, 2, 1 and z is
    // -1, 0, 3.
    EXPECT_EQ((std::vector<double>{0, 0, -1}), position.min);
    EXPECT_EQ((std::vector<double>{1, 2, 3}), position.max);
    const glTFAccessor& indices = *document->accessors.at(triangles.indices);
    EXPECT_EQ(-1, indices.bufferView);
    EXPECT_EQ(3, indices.count);
    EXPECT_EQ(glTFAccessorComponentType::UnsignedInt, indices.componentType);
    const glTFAccessor& outline = *document->accessors.at(triangles.attributes.at("_OUTLINECOORD"));
    EXPECT_EQ(glTFAccessorComponentType::UnsignedByte, outline.componentType);
    // One attribute for each per-vertex array that TrianglePrimitive fills: positions, normals,
    // texture coordinates, batch ids, material ids and outline coordinates. Corner bytes belong to
    // triangles and are not among them.
    EXPECT_EQ(6u, triangles.attributes.size());

    const glTFMeshPrimitive& steps = *document->meshes[1]->primitives[0];
    EXPECT_EQ(glTFMeshPrimitiveMode::Lines, steps.mode);
    EXPECT_EQ(-1, steps.indices);

    // Both blocks in one buffer, one after the other, without padding.
    const glTFBufferView& first = *document->bufferViews[0];
    const glTFBufferView& second = *document->bufferViews[1];
    EXPECT_EQ(0, first.byteOffset);
    EXPECT_GT(first.byteLength, 0);
    EXPECT_EQ(first.byteLength, second.byteOffset);
    EXPECT_EQ(first.byteLength + second.byteLength, document->buffers[0]->byteLength);
}

// Poses and animation keys are not compressed; they go into typed views behind the compressed
// blocks. A block may end on any byte, so the first typed view can need up to three bytes of
// padding before it.
TEST(SceneWriter, TypedViewsFollowBlocksOnFourByteBoundaries) {
    SceneGroup scene;
    AddMesh(scene, "a", "geo", 0);
    SceneNode& a = AddNode(scene, "a");
    SceneNode& b = AddNode(scene, "b");
    AddSkin(scene, "geo", a, b);
    AddAnimation(scene, "geo", a).scale = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}};
    const auto document = ValueOf(SceneToGltf(scene, nullptr));
    ASSERT_EQ(1u, document->buffers.size());
    const glTFBuffer& buffer = *document->buffers[0];
    const int blockEnd = document->bufferViews[0]->byteLength;

    const glTFAccessor& poses = *document->accessors.at(document->skins[0]->inverseBindMatrices);
    const glTFBufferView& matrices = *document->bufferViews.at(poses.bufferView);
    EXPECT_EQ(glTFBufferViewTarget::ArrayBuffer, matrices.target);
    EXPECT_EQ(64, matrices.byteStride);
    // Two poses of 16 floats each: 2 * 64 = 128 bytes.
    EXPECT_EQ(128, matrices.byteLength);
    EXPECT_EQ(2, poses.count);

    const glTFAnimationSampler& sampler = *document->animations[0]->samplers[0];
    const glTFAccessor& times = *document->accessors.at(sampler.input);
    const glTFBufferView& scalars = *document->bufferViews.at(times.bufferView);
    EXPECT_EQ(glTFBufferViewTarget::ElementArrayBuffer, scalars.target);
    // Stride 0 means tightly packed; the three key times take 3 * 4 = 12 bytes.
    EXPECT_EQ(0, scalars.byteStride);
    EXPECT_EQ(12, scalars.byteLength);
    const glTFAccessor& values = *document->accessors.at(sampler.output);
    EXPECT_EQ(glTFAccessorType::Vec3, values.type);
    EXPECT_EQ(glTFAnimationChannelTargetPath::Scale, document->animations[0]->channels[0]->target->path);

    // Ordered by accessor type: SCALAR, VEC3, MAT4; each aligned after the blocks.
    const glTFBufferView& vectors = *document->bufferViews.at(values.bufferView);
    int previousEnd = blockEnd;
    // Each view has to start at the first multiple of 4 at or after the previous end. If the block
    // ended at byte 101, the scalars would start at 104 and end at 116, and the vectors would
    // follow at 116 without padding.
    for (const glTFBufferView* view : {&scalars, &vectors, &matrices}) {
        EXPECT_EQ(0, view->byteOffset % 4);
        EXPECT_GE(view->byteOffset, previousEnd);
        EXPECT_LT(view->byteOffset, previousEnd + 4);
        previousEnd = view->byteOffset + view->byteLength;
    }
    // Nothing follows the last view, and the declared length agrees with the bytes the buffer
    // really holds.
    EXPECT_EQ(previousEnd, buffer.byteLength);
    EXPECT_EQ(static_cast<std::size_t>(buffer.byteLength), buffer.data.size());
    // The pose data is stored as given.
    float translationX = 0;
    // Skips the 64 bytes of the first, identity pose and then 12 floats (48 bytes) to reach
    // element 12 of the second pose, which AddSkin set to 4. Copying the bytes avoids reading a
    // float through a byte pointer.
    std::memcpy(&translationX, buffer.data.data() + matrices.byteOffset + 64 + 48, sizeof translationX);
    EXPECT_EQ(4, translationX);
}

TEST(SceneWriter, CamerasAndValuesOutsideTables) {
    SceneGroup scene;
    scene.cameras.push_back(std::make_unique<SceneCamera>());
    scene.cameras.back()->ortho = true;
    scene.cameras.back()->aspect = 2;
    scene.cameras.back()->yfov = 3;
    const auto document = ValueOf(SceneToGltf(scene, nullptr));
    ASSERT_EQ(glTFCameraType::Orthographic, document->cameras[0]->type);
    // xmag is aspect times yfov, 2 * 3 = 6, while ymag is yfov itself.
    EXPECT_EQ(6, document->cameras[0]->orthographic->xmag);
    EXPECT_EQ(3, document->cameras[0]->orthographic->ymag);

    SceneNode& node = AddNode(scene, "n");
    AddAnimation(scene, "", node).translation = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
    // The writer has no entry for interpolation 7. The failure comes back in the result together
    // with its reason instead of as an exception, and the same scene can be written again once the
    // value is corrected.
    scene.animations[0]->animations[0]->interpolation = 7;
    const auto failed = SceneToGltf(scene, nullptr);
    EXPECT_FALSE(failed);
    EXPECT_EQ(failed.reason(), "invalid map<K, T> key");

    // An animation without keys is left out of its group.
    scene.animations[0]->animations[0]->interpolation = kSceneInterpolationLinear;
    scene.animations[0]->animations[0]->translation.clear();
    const auto withoutKeys = ValueOf(SceneToGltf(scene, nullptr));
    // The group itself is still written, with no samplers and no channels.
    ASSERT_EQ(1u, withoutKeys->animations.size());
    EXPECT_TRUE(withoutKeys->animations[0]->samplers.empty());
    EXPECT_TRUE(withoutKeys->animations[0]->channels.empty());
}

// GoogleTest builds a new fixture object for each test, so each one gets its own TempDir for the
// file it writes.
class SceneGlbRoundTrip : public ::testing::Test {
protected:
    TempDir m_folder{"scene_rw"};
};

// Floats are compared exactly, so compression has to give back the same values. The material link
// is left to the caller, because its address differs between two scenes. EXPECT instead of ASSERT
// lets one run report each array that differs.
void ExpectSamePrimitive(const ScenePrimitive& expected, const ScenePrimitive& actual) {
    EXPECT_EQ(expected.mode, actual.mode);
    EXPECT_EQ(expected.positions, actual.positions);
    EXPECT_EQ(expected.normals, actual.normals);
    EXPECT_EQ(expected.texcoords, actual.texcoords);
    EXPECT_EQ(expected.batchIds, actual.batchIds);
    EXPECT_EQ(expected.materialIds, actual.materialIds);
    EXPECT_EQ(expected.outlineCoords, actual.outlineCoords);
    EXPECT_EQ(expected.triangles, actual.triangles);
    EXPECT_EQ(expected.cornerBytes, actual.cornerBytes);
}

// Primitives are compressed several at a time: each block must be the one a
// compression of that primitive alone gives, in its place, and decode to it.
TEST(SceneWriter, PrimitivesCompressedTogetherMatchOneByOne) {
    // Fifteen primitives in two buffers: each of the three meshes has one from AddMesh and four
    // from the inner loop. Meshes 0 and 1 share "geo", mesh 2 goes to "other".
    SceneGroup scene;
    for (int m = 0; m < 3; ++m) {
        SceneMesh& mesh = AddMesh(scene, "mesh" + std::to_string(m), m == 2 ? "other" : "geo", float(m));
        for (int p = 0; p < 4; ++p) {
            auto primitive = TrianglePrimitive(float(10 * m + p));
            // Sizes run from 500 extra vertices (m = 0, p = 0) to 6000 (m = 2, p = 3). Blocks
            // worked on at the same time can thus finish out of order, and storing them in order
            // of completion would put them in the wrong place.
            const int extra = 500 * (m + 1) * (p + 1);
            // Each pass adds one entry to each per-vertex array, so their lengths stay equal. The
            // cast to uint8_t wraps round, so v = 256 gives 0 again.
            for (int v = 0; v < extra; ++v) {
                primitive->positions.push_back({float(v % 97), float(v * 0.5f), float(m - p)});
                primitive->normals.push_back({0, 0, 1});
                primitive->texcoords.push_back({float(v % 7), 0.25f});
                primitive->batchIds.push_back(float(p));
                primitive->materialIds.push_back(float(m));
                primitive->outlineCoords.push_back(std::uint8_t(v));
            }
            // Indices count from vertex 0, so the first pass adds {0, 1, 2} a second time and
            // duplicate triangles must survive too. With 500 extra vertices the last t is 495,
            // which makes 166 triangles; t = 498 fails the bound.
            for (int t = 0; t + 2 < extra; t += 3) primitive->triangles.push_back({std::uint32_t(t), std::uint32_t(t + 1), std::uint32_t(t + 2)});
            // Replaces the bytes from TrianglePrimitive to keep three per triangle: with 500 extra
            // vertices there are 167 triangles and so 501 bytes.
            primitive->cornerBytes.assign(3 * primitive->triangles.size(), std::uint8_t(p));
            mesh.primitives.push_back(std::move(primitive));
        }
    }
    const auto document = ValueOf(SceneToGltf(scene, nullptr));
    ASSERT_TRUE(document);
    ASSERT_EQ(3u, document->meshes.size());
    for (std::size_t m = 0; m < scene.meshes.size(); ++m) {
        const SceneMesh& mesh = *scene.meshes[m];
        ASSERT_EQ(mesh.primitives.size(), document->meshes[m]->primitives.size());
        for (std::size_t p = 0; p < mesh.primitives.size(); ++p) {
            const ScenePrimitive& expected = *mesh.primitives[p];
            std::vector<std::uint8_t> alone;
            // The options are nullptr here as in the SceneToGltf call, because other settings
            // could give other bytes for the same primitive.
            ASSERT_TRUE(ZKSmartTool::EncodeCompressedPrimitive(
                expected.positions, expected.texcoords, expected.normals, expected.batchIds, expected.materialIds,
                expected.outlineCoords, expected.triangles, expected.cornerBytes, alone, nullptr));
            const int viewIndex = document->meshes[m]->primitives[p]->TORVE_primitive_compression->bufferView;
            const glTFBufferView& view = *document->bufferViews.at(viewIndex);
            const std::vector<std::uint8_t>& data = document->buffers.at(view.buffer)->data;
            // byteOffset counts from the start of the view's own buffer, so the blocks of mesh 2
            // are cut out of "other" and not out of "geo".
            const std::vector<std::uint8_t> block(data.begin() + view.byteOffset,
                                                  data.begin() + view.byteOffset + view.byteLength);
            EXPECT_EQ(alone, block) << "mesh " << m << " primitive " << p;

            ScenePrimitive decoded;
            ASSERT_TRUE(ZKSmartTool::DecodeCompressedPrimitive(
                block.data(), std::int32_t(block.size()), decoded.positions, decoded.texcoords, decoded.normals,
                decoded.batchIds, decoded.materialIds, decoded.outlineCoords, decoded.triangles, decoded.cornerBytes));
            // The codec returns no mode. The primitives above keep the default one, as decoded
            // does, so the mode comparison holds.
            ExpectSamePrimitive(expected, decoded);
        }
    }
}

// Compares a scene read back with the FullScene it was written from.
void ExpectMatchesFullScene(const SceneGroup& original, const SceneGroup& scene) {
    // Batch tables and PBR records.
    ASSERT_EQ(2u, scene.classes.size());
    // Size checks come before the indexing they protect. A failed ASSERT leaves this function but
    // not the test that called it.
    EXPECT_EQ("Wall", scene.classes[0].name);
    EXPECT_EQ(std::vector<std::string>{"guid-b"}, scene.classes[1].guids);
    EXPECT_EQ(std::vector<std::string>{"info-b"}, scene.classes[1].infos);
    EXPECT_EQ(original.classIds, scene.classIds);
    ASSERT_EQ(1u, scene.pbrRecords.size());
    ExpectNear(original.pbrRecords[0].color, scene.pbrRecords[0].color);
    EXPECT_EQ(0.125f, scene.pbrRecords[0].factor1);
    EXPECT_EQ(3, scene.pbrRecords[0].code);

    // Materials.
    ASSERT_EQ(1u, scene.materials.size());
    const SceneMaterial& material = *scene.materials[0];
    EXPECT_EQ("brick", material.name);
    ASSERT_TRUE(material.pbrMetalRough);
    ExpectNear(original.materials[0]->pbrMetalRough->baseColor, material.pbrMetalRough->baseColor);
    EXPECT_EQ(0.25f, material.pbrMetalRough->metallic);
    EXPECT_FALSE(material.doubleSided);
    EXPECT_EQ(0.75f, material.specular);
    ASSERT_EQ(1u, scene.textures.size());
    const SceneTexture& texture = *scene.textures[0];
    // Links are compared with addresses inside the scene that was read, since a pointer into the
    // original could not match.
    EXPECT_EQ(&texture, material.pbrMetalRough->baseColorTexture);
    EXPECT_EQ("brick.png", texture.path);
    ASSERT_TRUE(texture.image);
    EXPECT_EQ(2u, texture.image->width);
    EXPECT_EQ(1u, texture.image->height);
    // The packed pixels' bytes in memory order.
    EXPECT_EQ((std::vector<std::uint8_t>{0x99, 0x66, 0x33, 0xFE, 0x30, 0x20, 0x10, 0xFF}),
              texture.image->pixels);

    // Geometry and instances.
    ASSERT_EQ(2u, scene.meshes.size());
    for (std::size_t m = 0; m < 2; ++m) {
        ASSERT_EQ(1u, scene.meshes[m]->primitives.size());
        ExpectSamePrimitive(*original.meshes[m]->primitives[0], *scene.meshes[m]->primitives[0]);
    }
    EXPECT_EQ(&material, scene.meshes[0]->primitives[0]->material);
    // A primitive without a material comes back with null and is not given a default one.
    EXPECT_EQ(nullptr, scene.meshes[1]->primitives[0]->material);
    EXPECT_EQ(original.meshes[0]->transfs, scene.meshes[0]->transfs);
    EXPECT_EQ(original.meshes[0]->transfbatchids, scene.meshes[0]->transfbatchids);

    // Cameras and nodes.
    ASSERT_EQ(1u, scene.cameras.size());
    EXPECT_EQ("eye", scene.cameras[0]->name);
    EXPECT_EQ(1.5f, scene.cameras[0]->aspect);
    EXPECT_EQ(0.1f, scene.cameras[0]->near);
    EXPECT_EQ(500, scene.cameras[0]->far);
    ASSERT_EQ(2u, scene.nodes.size());
    SceneNode& root = *scene.nodes[0];
    SceneNode& child = *scene.nodes[1];
    EXPECT_EQ("child", child.name);
    EXPECT_EQ(std::vector<SceneNode*>{&child}, root.children);
    EXPECT_EQ(scene.cameras[0].get(), root.camera);
    EXPECT_EQ(scene.meshes[0].get(), child.mesh);
    ExpectNear(original.nodes[1]->rotation, child.rotation);
    ExpectNear(original.nodes[1]->scale, child.scale);
    // FullScene sets neither parent nor worldMatrix, so the values checked here are the reader's
    // own work.
    EXPECT_EQ(&root, child.parent);
    // The child has no translation of its own, so elements 12 and 14 are the root's 1 and 3. For a
    // turn about z, element 0 is the scale times (w * w - z * z): 2 * (0.64 - 0.36) = 0.56.
    EXPECT_FLOAT_EQ(1, child.worldMatrix[12]);
    EXPECT_FLOAT_EQ(3, child.worldMatrix[14]);
    EXPECT_FLOAT_EQ(2 * (0.8f * 0.8f - 0.6f * 0.6f), child.worldMatrix[0]);

    // Skins.
    ASSERT_EQ(1u, scene.skins.size());
    const SceneSkin& skin = *scene.skins[0];
    EXPECT_EQ("body", skin.name);
    EXPECT_EQ((std::vector<SceneNode*>{&root, &child}), skin.joints);
    EXPECT_EQ(&root, skin.skeleton);
    EXPECT_EQ(original.skins[0]->poses, skin.poses);
    EXPECT_EQ(&skin, child.skin);
    // Being a joint does not make a node skinned: root is a joint and the skeleton root, but the
    // skin was set on child.
    EXPECT_EQ(nullptr, root.skin);

    // Animations.
    ASSERT_EQ(1u, scene.animations.size());
    const SceneAnimationGroup& group = *scene.animations[0];
    EXPECT_EQ("walk", group.name);
    ASSERT_EQ(2u, group.animations.size());
    const SceneAnimation& move = *group.animations[0];
    EXPECT_EQ(kSceneInterpolationLinear, move.interpolation);
    EXPECT_EQ(original.animations[0]->animations[0]->times, move.times);
    EXPECT_EQ(original.animations[0]->animations[0]->translation, move.translation);
    // A channel that was not written comes back empty and is not filled with default keys.
    EXPECT_TRUE(move.rotation.empty());
    EXPECT_EQ(std::vector<SceneNode*>{&child}, move.targets);
    const SceneAnimation& turn = *group.animations[1];
    EXPECT_EQ(kSceneInterpolationStep, turn.interpolation);
    EXPECT_EQ(original.animations[0]->animations[1]->rotation, turn.rotation);
    EXPECT_EQ(std::vector<SceneNode*>{&root}, turn.targets);

    ASSERT_EQ(1u, scene.scenes.size());
    EXPECT_EQ("main", scene.scenes[0]->name);
    EXPECT_EQ(std::vector<SceneNode*>{&root}, scene.scenes[0]->nodes);
    EXPECT_EQ(scene.scenes[0].get(), scene.defaultScene);
}

// With an empty path the geometry, poses and keys share the unnamed buffer with the encoded image,
// so the whole document needs a single buffer, which suits the one binary chunk of a .glb file.
TEST_F(SceneGlbRoundTrip, KeepsEveryWrittenRecord) {
    const auto original = FullScene("");
    const std::string fileName = m_folder.file("scene.glb");
    {
        // The document is destroyed at the end of this block, before the file is read, so what is
        // loaded can come from the file alone.
        auto document = ValueOf(SceneToGltf(*original, nullptr));
        ASSERT_TRUE(document);
        ASSERT_EQ(1u, document->buffers.size());
        const Status written = WriteGltfBinary(fileName, *document, false);
        ASSERT_TRUE(written) << written.reason();
    }
    const auto loaded = ValueOf(ReadGltfBinaryFile(fileName));
    ASSERT_TRUE(loaded);
    // Images are decoded before GltfToScene runs, because the comparison expects pixels in the
    // texture's image.
    const Status decoded = DecodeEmbeddedImages(*loaded);
    ASSERT_TRUE(decoded) << decoded.reason();
    const auto scene = ValueOf(GltfToScene(*loaded));
    ASSERT_TRUE(scene);

    ExpectMatchesFullScene(*original, *scene);
}

// Geometry, poses and keys go to "geo", while the encoded image goes to the unnamed buffer, which
// comes first. No file is involved: the document that was written is passed to GltfToScene
// directly, after its images have been decoded in place.
TEST(SceneRoundTrip, KeepsEveryRecordAcrossNamedBuffers) {
    const auto original = FullScene("geo");
    const auto document = ValueOf(SceneToGltf(*original, nullptr));
    ASSERT_TRUE(document);
    ASSERT_EQ(2u, document->buffers.size());
    EXPECT_EQ("", document->buffers[0]->uri);
    EXPECT_EQ("geo", document->buffers[1]->uri);
    const Status decoded = DecodeEmbeddedImages(*document);
    ASSERT_TRUE(decoded) << decoded.reason();
    const auto scene = ValueOf(GltfToScene(*document));
    ASSERT_TRUE(scene);
    ExpectMatchesFullScene(*original, *scene);
}

// GltfToScene is told nothing about the encoder options, so a block made in fast mode has to
// decode without them and give the same primitive.
TEST(SceneRoundTrip, FastOptionsStillCompress) {
    SceneGroup scene;
    AddMesh(scene, "a", "", 0);
    ZKSmartLzma::CZKFTEncodeOpt fast;
    fast.SetFastMod(true);
    const auto document = ValueOf(SceneToGltf(scene, &fast));
    ASSERT_TRUE(document);
    ASSERT_TRUE(document->meshes[0]->primitives[0]->TORVE_primitive_compression);
    const auto back = ValueOf(GltfToScene(*document));
    ASSERT_TRUE(back);
    ExpectSamePrimitive(*scene.meshes[0]->primitives[0], *back->meshes[0]->primitives[0]);
}

}  // namespace
}  // namespace ygltf
