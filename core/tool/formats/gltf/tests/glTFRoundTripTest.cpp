/*
 * Builds a glTF document in memory, writes it to JSON, reads that back and checks that nothing
 * changed. The add helpers all fill the same root and refer to each other's objects by fixed array
 * index, so the references hold once every helper has run. Two further tests start elsewhere: one
 * from a primitive without a mode, the other from hand-written JSON whose numbers need double
 * precision.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/tool/formats/gltf/glTFDocumentReader.h"
#include "core/tool/formats/gltf/glTFDocumentWriter.h"

using namespace ygltf;
using nlohmann::json;

namespace {

// A template because the plain, normal and occlusion infos are separate types that share these two
// fields. The glTF default for texCoord is 0, so a value of 1 comes back only if it was really
// written and read.
template <typename Object>
std::unique_ptr<Object> textureInfo(int index) {
    auto info = std::make_unique<Object>();
    info->index = index;
    info->texCoord = 1;
    return info;
}

// The single buffer, view and accessor each become index 0 of their array, which is the index the
// other helpers use. The view covers the second half of the buffer: offset 48 plus length 48 ends
// exactly at byteLength 96.
void addBuffers(glTF& root) {
    auto buffer = std::make_unique<glTFBuffer>();
    buffer->byteLength = 96;
    buffer->uri = "model.zkbin";
    buffer->name = "geometry";
    root.buffers.push_back(std::move(buffer));

    auto view = std::make_unique<glTFBufferView>();
    view->buffer = 0;
    view->byteLength = 48;
    view->byteOffset = 48;
    view->byteStride = 12;
    view->target = glTFBufferViewTarget::ElementArrayBuffer;
    root.bufferViews.push_back(std::move(view));

    auto accessor = std::make_unique<glTFAccessor>();
    accessor->bufferView = 0;
    accessor->byteOffset = 4;
    accessor->componentType = glTFAccessorComponentType::Short;
    accessor->count = 3;
    // The bounds hold doubles, so 0.1f is widened to about 0.10000000149 and the text needs more
    // digits than "0.1" to give the same value back. 1e-7f adds a number with a small exponent.
    accessor->max = {0.1f, 2.0f, 3.0f};
    accessor->min = {-0.1f, 0.0f, 1e-7f};
    accessor->normalized = true;
    accessor->type = glTFAccessorType::Vec3;
    accessor->sparse = std::make_unique<glTFAccessorSparse>();
    accessor->sparse->count = 1;
    accessor->sparse->extras = json{{"note", "sparse"}};
    // The indices get a byteOffset while the values below keep the default, so a set and an unset
    // offset both pass through the writer.
    accessor->sparse->indices = std::make_unique<glTFAccessorSparseIndices>();
    accessor->sparse->indices->bufferView = 0;
    accessor->sparse->indices->byteOffset = 2;
    accessor->sparse->indices->componentType = glTFAccessorSparseIndicesComponentType::UnsignedInt;
    accessor->sparse->values = std::make_unique<glTFAccessorSparseValues>();
    accessor->sparse->values->bufferView = 0;
    root.accessors.push_back(std::move(accessor));
}

void addMeshes(glTF& root) {
    auto primitive = std::make_unique<glTFMeshPrimitive>();
    // All references use accessor 0: the test compares numbers and never decodes geometry. The
    // leading underscore in _BATCHID is how glTF marks application-specific attributes.
    primitive->attributes = {{"POSITION", 0}, {"_BATCHID", 0}};
    primitive->indices = 0;
    primitive->material = 0;
    primitive->mode = glTFMeshPrimitiveMode::TriangleStrip;
    // Outer braces are the list of targets, the next pair one target's attribute map, the
    // innermost one entry. This one morph target goes with the single entry in mesh->weights
    // below.
    primitive->targets = {{{"POSITION", 0}}};
    // An extension without a member of its own travels as raw JSON in the extensions map, while
    // the two compression extensions below have typed members. Both routes must come back.
    primitive->extensions["EXT_other"] = json{{"on", true}};
    primitive->KHR_draco_mesh_compression = std::make_unique<glTFKhrDracoMeshCompression>();
    primitive->KHR_draco_mesh_compression->bufferView = 0;
    primitive->KHR_draco_mesh_compression->attributes = {{"POSITION", 0}};
    primitive->TORVE_primitive_compression = std::make_unique<glTFTorvePrimitiveCompression>();
    primitive->TORVE_primitive_compression->bufferView = 0;

    auto mesh = std::make_unique<glTFMesh>();
    mesh->name = "mesh";
    mesh->weights = {0.5f};
    mesh->extras = json{{"instances", json::array({1, 2})}};
    mesh->primitives.push_back(std::move(primitive));
    root.meshes.push_back(std::move(mesh));
}

void addAppearance(glTF& root) {
    auto material = std::make_unique<glTFMaterial>();
    material->name = "material";
    // glTF defaults alphaCutoff to 0.5 and applies it in Mask mode, so both the cutoff and the
    // mode differ from their defaults.
    material->alphaCutoff = 0.3f;
    material->alphaMode = glTFMaterialAlphaMode::Mask;
    material->doubleSided = true;
    material->emissiveFactor = {0.2f, 0.0f, 0.0f};
    material->emissiveTexture = textureInfo<glTFTextureInfo>(0);
    material->normalTexture = textureInfo<glTFMaterialNormalTextureInfo>(0);
    material->normalTexture->scale = 0.75f;
    material->occlusionTexture = textureInfo<glTFMaterialOcclusionTextureInfo>(0);
    material->occlusionTexture->strength = 0.5f;
    material->pbrMetallicRoughness = std::make_unique<glTFMaterialPbrMetallicRoughness>();
    material->pbrMetallicRoughness->baseColorFactor = {1.0f, 0.5f, 0.25f, 1.0f};
    material->pbrMetallicRoughness->baseColorTexture = textureInfo<glTFTextureInfo>(0);
    // Zero is a real value here, as the glTF default is 1. If the writer took 0 for "not set" and
    // left it out, the material would come back fully metallic.
    material->pbrMetallicRoughness->metallicFactor = 0.0f;
    material->pbrMetallicRoughness->metallicRoughnessTexture = textureInfo<glTFTextureInfo>(0);
    material->pbrMetallicRoughness->roughnessFactor = 0.9f;
    material->KHR_materials_pbrSpecularGlossiness = std::make_unique<glTFMaterialPbrSpecularGlossiness>();
    auto& specular = *material->KHR_materials_pbrSpecularGlossiness;
    specular.diffuseFactor = {0.1f, 0.2f, 0.3f, 0.4f};
    specular.diffuseTexture = textureInfo<glTFTextureInfo>(0);
    specular.glossinessFactor = 0.6f;
    specular.specularFactor = {0.0f, 0.5f, 1.0f};
    specular.specularGlossinessTexture = textureInfo<glTFTextureInfo>(0);
    material->extras = json{{"uv_trans", json::array({0, 0, 1, 1})}};
    root.materials.push_back(std::move(material));

    auto texture = std::make_unique<glTFTexture>();
    texture->sampler = 0;
    texture->source = 0;
    root.textures.push_back(std::move(texture));

    auto image = std::make_unique<glTFImage>();
    image->bufferView = 0;
    image->mimeType = glTFImageMimeType::ImagePng;
    image->uri = "data:image/png;base64,AAAA";
    root.images.push_back(std::move(image));

    auto sampler = std::make_unique<glTFSampler>();
    sampler->magFilter = glTFSamplerMagFilter::Nearest;
    sampler->minFilter = glTFSamplerMinFilter::LinearMipmapNearest;
    sampler->wrapS = glTFSamplerWrapS::MirroredRepeat;
    sampler->wrapT = glTFSamplerWrapT::ClampToEdge;
    root.samplers.push_back(std::move(sampler));
}

void addSceneGraph(glTF& root) {
    auto node = std::make_unique<glTFNode>();
    node->name = "root";
    node->camera = 0;
    // Node 1 is the empty node pushed at the end of this block, so the child index becomes valid
    // only then.
    node->children = {1};
    // glTF stores matrices column by column, so element 13 is column 3, row 1 (3 * 4 + 1): the y
    // translation.
    node->matrix[13] = 2.5f;
    node->mesh = 0;
    // A quaternion in x, y, z, w order: equal y and w of about 0.7071068 make a 90 degree turn
    // about the y axis.
    node->rotation = {0.0f, 0.7071068f, 0.0f, 0.7071068f};
    node->scale = {1.0f, 2.0f, 1.0f};
    node->skin = 0;
    node->translation = {10.0f, 0.0f, -3.0f};
    node->weights = {1.0f};
    root.nodes.push_back(std::move(node));
    // A node with no field set, to cover defaults; the skin and the animation channel refer to it
    // as node 1.
    root.nodes.push_back(std::make_unique<glTFNode>());

    // A camera has one projection, chosen by its type, so two cameras are needed to cover both.
    auto perspective = std::make_unique<glTFCamera>();
    perspective->type = glTFCameraType::Perspective;
    perspective->perspective = std::make_unique<glTFCameraPerspective>();
    perspective->perspective->aspectRatio = 1.5f;
    perspective->perspective->yfov = 0.8f;
    perspective->perspective->zfar = 1000.0f;
    perspective->perspective->znear = 0.1f;
    root.cameras.push_back(std::move(perspective));
    auto orthographic = std::make_unique<glTFCamera>();
    orthographic->type = glTFCameraType::Orthographic;
    orthographic->orthographic = std::make_unique<glTFCameraOrthographic>();
    orthographic->orthographic->xmag = 1.0f;
    orthographic->orthographic->ymag = 2.0f;
    orthographic->orthographic->zfar = 50.0f;
    // Zero is a valid near plane for an orthographic camera, whereas glTF requires a perspective
    // one to be above zero.
    orthographic->orthographic->znear = 0.0f;
    root.cameras.push_back(std::move(orthographic));

    auto skin = std::make_unique<glTFSkin>();
    skin->inverseBindMatrices = 0;
    skin->joints = {0, 1};
    skin->skeleton = 0;
    root.skins.push_back(std::move(skin));

    auto animation = std::make_unique<glTFAnimation>();
    animation->name = "walk";
    auto channel = std::make_unique<glTFAnimationChannel>();
    channel->sampler = 0;
    channel->target = std::make_unique<glTFAnimationChannelTarget>();
    channel->target->node = 1;
    channel->target->path = glTFAnimationChannelTargetPath::Rotation;
    animation->channels.push_back(std::move(channel));
    auto sampler = std::make_unique<glTFAnimationSampler>();
    sampler->input = 0;
    sampler->interpolation = glTFAnimationSamplerInterpolation::CubicSpline;
    sampler->output = 0;
    animation->samplers.push_back(std::move(sampler));
    root.animations.push_back(std::move(animation));

    auto scene = std::make_unique<glTFScene>();
    scene->name = "scene";
    scene->nodes = {0};
    root.scenes.push_back(std::move(scene));
    root.scene = 0;
}

// The order of the add calls is free, because each array is filled by one helper only. A new
// helper that pushes into an array already used here must run after the existing one, or the fixed
// indices would point at other objects.
glTF documentWithEveryObjectKind() {
    glTF root;
    root.asset = std::make_unique<glTFAsset>();
    root.asset->generator = "Kelvarnsoft";
    root.asset->version = "2.0";
    // The nested empty array must come back as an empty array; the test compares the whole extras
    // value.
    root.asset->extras = json{{"batchInfo", json::object({{"classes", json::array()}})}};
    root.extensionsUsed = {"KHR_draco_mesh_compression", "TORVE_primitive_compression"};
    root.extensionsRequired = {"TORVE_primitive_compression"};
    addBuffers(root);
    addMeshes(root);
    addAppearance(root);
    addSceneGraph(root);
    return root;
}

}  // namespace

// Compares two written texts instead of two documents, so no field-by-field equality is needed.
// The JSON library keeps object keys sorted, so key order cannot cause a difference.
TEST(glTFRoundTrip, ReadingWrittenTextGivesTheSameDocument) {
    const glTF original = documentWithEveryObjectKind();
    json first;
    WriteDocument(original, first);

    glTF read;
    glTFReadPath path;
    // Going through dump() and parse() makes each number pass through real text. The assertion
    // stops the test on failure, since the checks below index into arrays that a failed read may
    // have left empty.
    ASSERT_TRUE(ReadDocument(read, json::parse(first.dump()), path)) << path.Text();
    json second;
    WriteDocument(read, second);
    EXPECT_EQ(second.dump(), first.dump());

    // Equal texts cannot reveal a field that the first write dropped, as it would be missing from
    // both. These checks therefore compare the read values with the literals set by the helpers.
    EXPECT_EQ(read.accessors.at(0)->max.at(0), 0.1f);
    EXPECT_EQ(read.accessors.at(0)->min.at(2), 1e-7f);
    EXPECT_EQ(read.materials.at(0)->pbrMetallicRoughness->metallicFactor, 0.0f);
    EXPECT_EQ(read.materials.at(0)->normalTexture->scale, 0.75f);
    EXPECT_EQ(read.materials.at(0)->KHR_materials_pbrSpecularGlossiness->specularFactor[1], 0.5f);
    EXPECT_EQ(read.meshes.at(0)->primitives.at(0)->mode, glTFMeshPrimitiveMode::TriangleStrip);
    EXPECT_EQ(read.meshes.at(0)->primitives.at(0)->TORVE_primitive_compression->bufferView, 0);
    EXPECT_EQ(read.nodes.at(0)->matrix[13], 2.5f);
    EXPECT_EQ(read.animations.at(0)->samplers.at(0)->interpolation,
              glTFAnimationSamplerInterpolation::CubicSpline);
    EXPECT_EQ(read.get<glTFNode>(1)->name, "");
    EXPECT_EQ(read.asset->extras, original.asset->extras);
}

// NotSet does not survive a round trip: glTF defines triangles as the mode of a primitive that
// names none, so the reader must return Triangles.
TEST(glTFRoundTrip, ModeNotSetIsReadBackAsTriangles) {
    glTF root;
    root.asset = std::make_unique<glTFAsset>();
    auto mesh = std::make_unique<glTFMesh>();
    mesh->primitives.push_back(std::make_unique<glTFMeshPrimitive>());
    // Accessor 0 does not exist in this document, and the read is still expected to succeed.
    mesh->primitives[0]->attributes["POSITION"] = 0;
    mesh->primitives[0]->mode = glTFMeshPrimitiveMode::NotSet;
    root.meshes.push_back(std::move(mesh));
    json value;
    WriteDocument(root, value);

    glTF read;
    glTFReadPath path;
    ASSERT_TRUE(ReadDocument(read, value, path)) << path.Text();
    EXPECT_EQ(read.meshes.at(0)->primitives.at(0)->mode, glTFMeshPrimitiveMode::Triangles);
}

// Earth-centred placements and the bounds beside them come back to the last digit.
TEST(glTFRoundTrip, KeepsNodePlacementsAndBoundsInDoublePrecision) {
    // A float near 2178241 has steps of 0.25, so -2178241.123 would come back as -2178241.0 if any
    // stage narrowed it.
    const json translation = {-2178241.123, 4388932.456, 4070136.789};
    // Column by column again, with the translation in elements 12 to 14. The integers 0 and 1
    // still match if they are written as 0.0 and 1.0, because the JSON library compares numbers by
    // value.
    const json matrix = {0.96, -0.28, 0, 0, 0.28, 0.96, 0, 0, 0, 0, 1, 0, -2178241.123, 4388932.456, 4070136.789, 1};
    const json bounds = {-0.123456789012, 1234567.891, 1e-9};
    // The library turns a braced list into an object when each entry is a pair starting with a
    // string, and into an array otherwise; hence the extra braces around the accessor and the
    // nodes. Translation and matrix sit on separate nodes because glTF does not allow both on one.
    const json document = {
        {"asset", {{"version", "2.0"}}},
        {"accessors", {{{"componentType", 5126}, {"count", 1}, {"type", "VEC3"}, {"min", bounds}, {"max", bounds}}}},
        {"nodes", {{{"translation", translation}}, {{"matrix", matrix}}}},
    };
    glTF root;
    glTFReadPath path;
    ASSERT_TRUE(ReadDocument(root, document, path)) << path.Text();
    json written;
    WriteDocument(root, written);
    EXPECT_EQ(written["nodes"][0]["translation"], translation);
    EXPECT_EQ(written["nodes"][1]["matrix"], matrix);
    EXPECT_EQ(written["accessors"][0]["min"], bounds);
    EXPECT_EQ(written["accessors"][0]["max"], bounds);
}
