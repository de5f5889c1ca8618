/*
 * Builds glTF objects in memory, writes them as JSON and compares the exact text. One table pairs
 * a small function that builds and writes an object with the text it must give, and a single test
 * runs the whole table; it pins which members are left out at their defaults and which are written
 * regardless. Further tests cover writing into a value that already holds something, enumeration
 * values without a JSON form, and objects whose parts are missing. The last test is about
 * glTF::get, which turns an index into a pointer. The default nlohmann object sorts its keys, so
 * expected texts list members in byte order whatever order the writer uses.
 */
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/tool/formats/gltf/glTFDocumentWriter.h"

using namespace ygltf;
using nlohmann::json;

namespace {

// Writes any one object into a fresh null value and returns it as compact text without spaces or
// line breaks. Exceptions from WriteObject pass through, which the enumeration test relies on.
template <typename Object>
std::string written(const Object& object) {
    json value;
    WriteObject(object, value);
    return value.dump();
}

// Goes through WriteDocument, the entry point for a whole root, where written uses WriteObject for
// single objects.
std::string writtenDocument(const glTF& root) {
    json value;
    WriteDocument(root, value);
    return value.dump();
}

// The root starts with a null asset, so one has to be created before its version can be set.
glTF documentWithVersion(const std::string& version) {
    glTF root;
    root.asset = std::make_unique<glTFAsset>();
    root.asset->version = version;
    return root;
}

// Holds a function and not an object, because the cases use many unrelated types. It also delays
// the writing until the test has set the trace for that case.
struct WriteCase {
    const char* name;
    std::function<std::string()> write;
    const char* expected;
};

// The table is built on the first call and lives until the program ends, so the reference that is
// returned stays valid while the test loops over it.
const std::vector<WriteCase>& writeCases() {
    static const std::vector<WriteCase> cases = {
        {"RootWithOnlyAsset", [] { return writtenDocument(documentWithVersion("2.0")); },
         R"({"asset":{"version":"2.0"}})"},
        {"EmptyVersionStillWritten", [] { return writtenDocument(documentWithVersion("")); },
         R"({"asset":{"version":""}})"},
        {"AssetTextsWhenNotEmpty",
         [] {
             glTFAsset asset;
             asset.copyright = "c";
             asset.generator = "g";
             asset.minVersion = "2.0";
             asset.version = "2.0";
             return written(asset);
         },
         R"({"copyright":"c","generator":"g","minVersion":"2.0","version":"2.0"})"},
        {"SceneZeroWrittenMinusOneOmitted",
         [] {
             glTF root = documentWithVersion("2.0");
             root.scene = 0;
             // Writes the same root twice and joins the texts, so one case shows both sides of the
             // rule: 0 is a real scene index and is written, -1 means none and is left out.
             std::string withScene = writtenDocument(root);
             root.scene = -1;
             return withScene + writtenDocument(root);
         },
         R"({"asset":{"version":"2.0"},"scene":0})"
         R"({"asset":{"version":"2.0"}})"},
        {"EmptySceneIsEmptyObject",
         [] {
             glTF root = documentWithVersion("2.0");
             // A scene with nothing to write still appears as {}. Dropping it would shift the
             // scenes after it and break references by index.
             root.scenes.push_back(std::make_unique<glTFScene>());
             root.extensionsUsed = {"KHR_draco_mesh_compression"};
             return writtenDocument(root);
         },
         R"({"asset":{"version":"2.0"},"extensionsUsed":["KHR_draco_mesh_compression"],"scenes":[{}]})"},
        {"EmptyExtrasOmitted",
         [] {
             glTFScene objectExtras;
             // Empty containers count as no extras, the same as null, so both scenes come out as
             // {}.
             objectExtras.extras = json::object();
             glTFScene arrayExtras;
             arrayExtras.extras = json::array();
             return written(objectExtras) + written(arrayExtras);
         },
         "{}{}"},
        {"FalsyExtrasWritten",
         [] {
             // Counterpart of the case above: 0, false and an empty text are values and must
             // survive. A plain truth test on the JSON would lose them.
             glTFScene zero, no, empty;
             zero.extras = 0;
             no.extras = false;
             empty.extras = "";
             return written(zero) + written(no) + written(empty);
         },
         R"({"extras":0}{"extras":false}{"extras":""})"},
        {"ExtensionsInByteOrderOfNames",
         [] {
             // The names are added with "b_ext" first, yet "A_ext" must come out first. The order
             // is by byte value, where upper-case A (65) precedes lower-case b (98).
             glTFScene scene;
             scene.extensions["b_ext"] = json{{"v", 2}};
             scene.extensions["A_ext"] = 1;
             scene.name = "s";
             scene.nodes = {0, 3};
             return written(scene);
         },
         R"({"extensions":{"A_ext":1,"b_ext":{"v":2}},"name":"s","nodes":[0,3]})"},
        {"BufferWithEmptyUri",
         [] {
             glTFBuffer buffer;
             buffer.byteLength = 10;
             // The bytes held in memory are not part of the JSON, and byteLength is written as
             // set: it stays 10 although data has 3 bytes.
             buffer.data = {1, 2, 3};
             return written(buffer);
         },
         R"({"byteLength":10})"},
        {"BufferWithUriAndName",
         [] {
             glTFBuffer buffer;
             buffer.byteLength = 3;
             buffer.uri = "a.zkbin";
             buffer.name = "n";
             return written(buffer);
         },
         R"({"byteLength":3,"name":"n","uri":"a.zkbin"})"},
        {"BufferViewAtDefaultsKeepsBuffer", [] { return written(glTFBufferView()); },
         R"({"buffer":-1,"byteLength":0})"},
        {"BufferViewKeysInByteOrder",
         [] {
             glTFBufferView view;
             view.buffer = 0;
             view.byteLength = 12;
             view.byteOffset = 4;
             view.byteStride = 8;
             // Written as its numeric code, 34962, and not as a name.
             view.target = glTFBufferViewTarget::ArrayBuffer;
             return written(view);
         },
         R"({"buffer":0,"byteLength":12,"byteOffset":4,"byteStride":8,"target":34962})"},
        {"AccessorWithoutBufferView",
         [] {
             glTFAccessor accessor;
             // bufferView stays at -1 and is left out, but that does not suppress the offset: each
             // member is decided by its own value.
             accessor.byteOffset = 4;
             accessor.componentType = glTFAccessorComponentType::UnsignedShort;
             accessor.count = 3;
             accessor.type = glTFAccessorType::Scalar;
             return written(accessor);
         },
         R"({"byteOffset":4,"componentType":5123,"count":3,"type":"SCALAR"})"},
        {"AccessorWithEveryMember",
         [] {
             glTFAccessor accessor;
             accessor.bufferView = 1;
             accessor.componentType = glTFAccessorComponentType::Float;
             accessor.count = 2;
             // Floats that hold whole numbers keep a decimal part in the text, so 1.0f becomes 1.0
             // and not 1. min has a different length from max, and the writer does not compare
             // them.
             accessor.max = {1.0f, 2.5f};
             accessor.min = {-1.0f};
             accessor.normalized = true;
             accessor.sparse = std::make_unique<glTFAccessorSparse>();
             accessor.sparse->count = 1;
             // The buffer view of these indices is left at -1 and is still written. It is optional
             // on an accessor, where -1 means leave it out, but required here.
             accessor.sparse->indices = std::make_unique<glTFAccessorSparseIndices>();
             accessor.sparse->indices->componentType = glTFAccessorSparseIndicesComponentType::UnsignedByte;
             accessor.sparse->values = std::make_unique<glTFAccessorSparseValues>();
             accessor.sparse->values->bufferView = 2;
             accessor.sparse->values->byteOffset = 8;
             accessor.type = glTFAccessorType::Mat4;
             return written(accessor);
         },
         R"({"bufferView":1,"componentType":5126,"count":2,"max":[1.0,2.5],"min":[-1.0],"normalized":true,)"
         R"("sparse":{"count":1,"indices":{"bufferView":-1,"componentType":5121},)"
         R"("values":{"bufferView":2,"byteOffset":8}},"type":"MAT4"})"},
        {"PrimitiveWithPositionOnly",
         [] {
             glTFMeshPrimitive primitive;
             // Only the attribute is set, yet mode appears as 4, because a new primitive starts as
             // triangles and the writer does not treat that as a default to omit.
             primitive.attributes["POSITION"] = 0;
             return written(primitive);
         },
         R"({"attributes":{"POSITION":0},"mode":4})"},
        {"PrimitiveWithModeNotSet",
         [] {
             glTFMeshPrimitive primitive;
             primitive.attributes["POSITION"] = 0;
             // NotSet is the way to keep mode out of the text altogether.
             primitive.mode = glTFMeshPrimitiveMode::NotSet;
             primitive.indices = 1;
             primitive.material = 0;
             // The second target has no attributes but is written as {}, so the number and order
             // of targets are kept.
             primitive.targets = {{{"POSITION", 5}}, {}};
             return written(primitive);
         },
         R"({"attributes":{"POSITION":0},"indices":1,"material":0,"targets":[{"POSITION":5},{}]})"},
        {"PrimitiveTypedExtensionsReplaceRawOnes",
         [] {
             glTFMeshPrimitive primitive;
             primitive.attributes["_BATCHID"] = 2;
             primitive.extensions["X"] = json{{"k", true}};
             // This raw entry shares its name with the typed extension set below. The typed object
             // replaces it completely, so "stale" must not appear in the result, while the
             // unrelated "X" is passed on untouched.
             primitive.extensions["KHR_draco_mesh_compression"] = json{{"stale", 1}};
             // Left at its defaults, it still writes its empty attributes and its buffer view of
             // -1.
             primitive.KHR_draco_mesh_compression = std::make_unique<glTFKhrDracoMeshCompression>();
             primitive.TORVE_primitive_compression = std::make_unique<glTFTorvePrimitiveCompression>();
             primitive.TORVE_primitive_compression->bufferView = 3;
             primitive.TORVE_primitive_compression->extras = json{{"e", 1}};
             return written(primitive);
         },
         R"({"attributes":{"_BATCHID":2},"extensions":{"KHR_draco_mesh_compression":{"attributes":{},"bufferView":-1},)"
         R"("TORVE_primitive_compression":{"bufferView":3,"extras":{"e":1}},"X":{"k":true}},"mode":4})"},
        {"MeshWithoutPrimitives",
         [] {
             glTFMesh mesh;
             // The mesh has no primitives, but the member is required and comes out as an empty
             // array.
             mesh.weights = {0.5f};
             return written(mesh);
         },
         R"({"primitives":[],"weights":[0.5]})"},
        {"NewMaterialWritesOpaque",
         [] {
             // Setting only a name still gives "alphaMode":"OPAQUE", since the alpha mode is left
             // out for NotSet and not for its starting value.
             glTFMaterial material;
             material.name = "m";
             return written(material);
         },
         R"({"alphaMode":"OPAQUE","name":"m"})"},
        {"FloatWrittenAsWidenedSinglePrecision",
         [] {
             glTFMaterial material;
             // 0.1 has no exact float form. The stored value is widened to double before printing,
             // which shows the digits 0.10000000149011612; printing 0.1 here would mean the number
             // took another route.
             material.alphaCutoff = 0.1f;
             // Silences the alpha mode, so the text holds the cutoff alone.
             material.alphaMode = glTFMaterialAlphaMode::NotSet;
             return written(material);
         },
         R"({"alphaCutoff":0.10000000149011612})"},
        {"MaterialWithEveryMember",
         [] {
             glTFMaterial material;
             material.alphaCutoff = 0.25f;
             material.alphaMode = glTFMaterialAlphaMode::Mask;
             material.doubleSided = true;
             material.emissiveFactor = {0.0f, 0.0f, 1.0f};
             material.emissiveTexture = std::make_unique<glTFTextureInfo>();
             material.emissiveTexture->index = 2;
             material.emissiveTexture->texCoord = 1;
             material.normalTexture = std::make_unique<glTFMaterialNormalTextureInfo>();
             material.normalTexture->index = 0;
             material.occlusionTexture = std::make_unique<glTFMaterialOcclusionTextureInfo>();
             // Only strength is set, so the required index is written with its value of -1.
             material.occlusionTexture->strength = 0.5f;
             // An existing object is written even when all its members are at their defaults,
             // which gives {}. Only a null pointer leaves the member out.
             material.pbrMetallicRoughness = std::make_unique<glTFMaterialPbrMetallicRoughness>();
             material.KHR_materials_pbrSpecularGlossiness =
                 std::make_unique<glTFMaterialPbrSpecularGlossiness>();
             // The raw extensions map is empty here; the typed object alone is enough to create
             // the "extensions" member.
             material.KHR_materials_pbrSpecularGlossiness->glossinessFactor = 0.5f;
             return written(material);
         },
         R"({"alphaCutoff":0.25,"alphaMode":"MASK","doubleSided":true,"emissiveFactor":[0.0,0.0,1.0],)"
         R"("emissiveTexture":{"index":2,"texCoord":1},)"
         R"("extensions":{"KHR_materials_pbrSpecularGlossiness":{"glossinessFactor":0.5}},)"
         R"("normalTexture":{"index":0},"occlusionTexture":{"index":-1,"strength":0.5},"pbrMetallicRoughness":{}})"},
        {"MetallicRoughnessFactors",
         [] {
             glTFMaterialPbrMetallicRoughness pbr;
             // One component is enough to have the whole array written, because JSON arrays cannot
             // leave out single elements.
             pbr.baseColorFactor = {1.0f, 1.0f, 1.0f, 0.5f};
             // Zero is written because it is not the default of this factor: the untouched object
             // in the case above writes no factors at all.
             pbr.metallicFactor = 0.0f;
             pbr.roughnessFactor = 0.5f;
             return written(pbr);
         },
         R"({"baseColorFactor":[1.0,1.0,1.0,0.5],"metallicFactor":0.0,"roughnessFactor":0.5})"},
        {"SpecularGlossinessFactors",
         [] {
             glTFMaterialPbrSpecularGlossiness pbr;
             // Each factor is judged on its own, so the glossiness factor, which is not set, stays
             // out while its neighbours are written.
             pbr.diffuseFactor = {0.5f, 1.0f, 1.0f, 1.0f};
             pbr.specularFactor = {1.0f, 1.0f, 0.0f};
             pbr.specularGlossinessTexture = std::make_unique<glTFTextureInfo>();
             return written(pbr);
         },
         R"({"diffuseFactor":[0.5,1.0,1.0,1.0],"specularFactor":[1.0,1.0,0.0],)"
         R"("specularGlossinessTexture":{"index":-1}})"},
        {"NormalTextureScaleOneOmitted",
         [] {
             glTFMaterialNormalTextureInfo info;
             info.index = 1;
             // First written with the scale untouched at 1, then with 2, so the text shows the
             // member absent and then present.
             std::string atDefault = written(info);
             info.scale = 2.0f;
             return atDefault + written(info);
         },
         R"({"index":1}{"index":1,"scale":2.0})"},
        {"NewSamplerWritesWrapModes", [] { return written(glTFSampler()); },
         R"({"wrapS":10497,"wrapT":10497})"},
        {"SamplerFilters",
         [] {
             glTFSampler sampler;
             sampler.magFilter = glTFSamplerMagFilter::Nearest;
             sampler.minFilter = glTFSamplerMinFilter::LinearMipmapLinear;
             sampler.wrapS = glTFSamplerWrapS::ClampToEdge;
             // A new sampler writes both wrap modes as 10497. NotSet is what removes one, so the
             // result has wrapS but no wrapT.
             sampler.wrapT = glTFSamplerWrapT::NotSet;
             return written(sampler);
         },
         R"({"magFilter":9728,"minFilter":9987,"wrapS":33071})"},
        {"TextureIndices",
         [] {
             glTFTexture texture;
             // Index 0 refers to the first image and must be written; a test for non-zero would
             // lose it.
             texture.source = 0;
             return written(texture);
         },
         R"({"source":0})"},
        {"ImageWithBufferViewAndUri",
         [] {
             glTFImage image;
             image.bufferView = 4;
             image.uri = "t.png";
             // The decoded size and bytes live in memory only and do not reach the JSON.
             image.data.width = 1;
             image.data.bytes = {255};
             // Without a MIME type the member is omitted and nothing is derived from the "t.png"
             // ending. The second text shows it once it has been set.
             std::string withoutMime = written(image);
             image.mimeType = glTFImageMimeType::ImagePng;
             return withoutMime + written(image);
         },
         R"({"bufferView":4,"uri":"t.png"}{"bufferView":4,"mimeType":"image/png","uri":"t.png"})"},
        {"NewNodeWritesNothing", [] { return written(glTFNode()); }, "{}"},
        {"MatrixDifferingInTranslationOnly",
         [] {
             glTFNode node;
             // Element 12 is the x translation in glTF's column-major order. The other 15 still
             // equal the identity, so the check for an untouched matrix must compare all elements,
             // and any difference writes all 16.
             node.matrix[12] = 5.0f;
             return written(node);
         },
         R"({"matrix":[1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,5.0,0.0,0.0,1.0]})"},
        {"NodeTranslationOnly",
         [] {
             glTFNode node;
             // The matrix stays at identity and is left out, so the text holds only the
             // translation.
             node.translation = {0.0f, 0.0f, 1.0f};
             return written(node);
         },
         R"({"translation":[0.0,0.0,1.0]})"},
        {"NodeWithEveryIndex",
         [] {
             glTFNode node;
             // Camera 0 is a valid index next to the larger ones, and it must not be taken for
             // unset.
             node.camera = 0;
             node.children = {1, 2};
             node.mesh = 3;
             node.rotation = {0.0f, 0.0f, 1.0f, 0.0f};
             node.scale = {2.0f, 2.0f, 2.0f};
             node.skin = 4;
             node.weights = {0.25f};
             return written(node);
         },
         R"({"camera":0,"children":[1,2],"mesh":3,"rotation":[0.0,0.0,1.0,0.0],"scale":[2.0,2.0,2.0],)"
         R"("skin":4,"weights":[0.25]})"},
        {"PerspectiveCameraWithoutOptionalPlanes",
         [] {
             glTFCamera camera;
             camera.type = glTFCameraType::Perspective;
             camera.perspective = std::make_unique<glTFCameraPerspective>();
             // yfov and znear are required; the aspect ratio and the far plane are not set and
             // stay out of the text.
             camera.perspective->yfov = 0.5f;
             camera.perspective->znear = 1.0f;
             return written(camera);
         },
         R"({"perspective":{"yfov":0.5,"znear":1.0},"type":"perspective"})"},
        {"CameraTypeNotComparedWithProjection",
         [] {
             glTFCamera camera;
             // The type says orthographic while the object holds a perspective. The writer puts
             // down both as they are and leaves agreement between them to its caller. The required
             // yfov and znear appear as 0.0.
             camera.type = glTFCameraType::Orthographic;
             camera.perspective = std::make_unique<glTFCameraPerspective>();
             camera.perspective->aspectRatio = 2.0f;
             camera.perspective->zfar = 100.0f;
             return written(camera);
         },
         R"({"perspective":{"aspectRatio":2.0,"yfov":0.0,"zfar":100.0,"znear":0.0},"type":"orthographic"})"},
        {"OrthographicAlwaysWritesItsValues", [] { return written(glTFCameraOrthographic()); },
         R"({"xmag":0.0,"ymag":0.0,"zfar":0.0,"znear":0.0})"},
        {"SkinWithoutJoints", [] { return written(glTFSkin()); }, R"({"joints":[]})"},
        {"AnimationSamplerAtDefaults", [] { return written(glTFAnimationSampler()); },
         R"({"input":-1,"interpolation":"LINEAR","output":-1})"},
        {"AnimationWithChannel",
         [] {
             glTFAnimation animation;
             // Channels are held by unique_ptr, so this one is filled first and then moved into
             // the list; the local pointer is null afterwards.
             auto channel = std::make_unique<glTFAnimationChannel>();
             channel->sampler = 0;
             channel->target = std::make_unique<glTFAnimationChannelTarget>();
             // The path has to be set, since a target without one throws. The node can stay at -1,
             // which is written as it is.
             channel->target->path = glTFAnimationChannelTargetPath::Weights;
             animation.channels.push_back(std::move(channel));
             auto sampler = std::make_unique<glTFAnimationSampler>();
             // The index members of this sampler are left alone and come out as -1, because they
             // are required.
             sampler->interpolation = glTFAnimationSamplerInterpolation::CatmullRomSpline;
             animation.samplers.push_back(std::move(sampler));
             return written(animation);
         },
         R"({"channels":[{"sampler":0,"target":{"node":-1,"path":"weights"}}],)"
         R"("samplers":[{"input":-1,"interpolation":"CATMULLROMSPLINE","output":-1}]})"},
    };
    return cases;
}

}  // namespace

TEST(glTFDocumentWriter, WritesMembersAsTheOmissionRulesSay) {
    for (const WriteCase& writeCase : writeCases()) {
        SCOPED_TRACE(writeCase.name);
        // Compares content, because one side is a std::string. As an expectation it lets the loop
        // go on to the next case.
        EXPECT_EQ(writeCase.write(), writeCase.expected);
    }
}

// A new node has no member to write, so the change from 5 to {} must come from the writer setting
// the type itself and not from adding a key.
TEST(glTFDocumentWriter, WritingIntoANumberReplacesItWithAnObject) {
    json value = 5;
    WriteObject(glTFNode(), value);
    EXPECT_EQ(value.dump(), "{}");
}

// An object that is already there is added to and not cleared: "mesh" changes from 9 to 2, and
// "keep" stays. A caller who wants just the new members has to pass a fresh value, as written
// does.
TEST(glTFDocumentWriter, WritingIntoAnObjectKeepsItsMembers) {
    json value = {{"keep", 1}, {"mesh", 9}};
    glTFNode node;
    node.mesh = 2;
    WriteObject(node, value);
    EXPECT_EQ(value.dump(), R"({"keep":1,"mesh":2})");
}

// Required enumerations have no way to be left out, so NotSet throws for them, while the optional
// mode and wrap members accept it and write nothing. A number outside the table throws for both
// kinds.
TEST(glTFDocumentWriter, EnumerationOutsideItsTableThrowsMapKeyError) {
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"component type not set", [] { written(glTFAccessor()); }},
        {"component type 5124",
         [] {
             glTFAccessor accessor;
             // The cast makes a value with no named enumerator, as could come from an unchecked
             // integer. The accessor type below is valid, which leaves the component type as the
             // fault.
             accessor.componentType = static_cast<glTFAccessorComponentType>(5124);
             accessor.type = glTFAccessorType::Scalar;
             written(accessor);
         }},
        {"sparse component type not set", [] { written(glTFAccessorSparseIndices()); }},
        {"mode 7",
         [] {
             glTFMeshPrimitive primitive;
             // The modes in the table do not include 7, and the reader turns down the same number.
             primitive.mode = static_cast<glTFMeshPrimitiveMode>(7);
             written(primitive);
         }},
        {"camera type not set", [] { written(glTFCamera()); }},
        {"target path not set", [] { written(glTFAnimationChannelTarget()); }},
        {"wrap code 0",
         [] {
             glTFSampler sampler;
             // Code 0 is not the same as NotSet: it is looked up and fails, where NotSet would
             // simply leave wrapT out.
             sampler.wrapT = static_cast<glTFSamplerWrapT>(0);
             written(sampler);
         }},
    };
    for (const auto& [name, write] : cases) {
        SCOPED_TRACE(name);
        try {
            write();
            // Reached only when nothing was thrown. It records the failure without an exception of
            // its own, so the remaining cases still run.
            ADD_FAILURE() << "no exception";
        } catch (const std::out_of_range& error) {
            // The message is part of the check, so another out_of_range, such as one from a
            // standard container, would not pass unless its text were the same.
            EXPECT_STREQ(error.what(), "invalid map<K, T> key");
        }
    }
}

// Missing sub-objects are no error when writing. The root has no asset and the channel no target,
// and both members are simply absent. Plain required values still appear: sampler as -1 and
// samplers as an empty array.
TEST(glTFDocumentWriter, WriteLeavesAbsentRequiredSubObjectsOut) {
    glTF root;
    auto animation = std::make_unique<glTFAnimation>();
    animation->channels.push_back(std::make_unique<glTFAnimationChannel>());
    root.animations.push_back(std::move(animation));
    EXPECT_EQ(writtenDocument(root), R"({"animations":[{"channels":[{"sampler":-1}],"samplers":[]}]})");
}

// The type argument picks the list to search. A negative index means no reference and gives null,
// whereas an index past the last element is an error and throws, so callers need to handle the two
// differently.
TEST(glTFLookup, GetGivesNullForNegativeAndThrowsAtEnd) {
    glTF root;
    root.accessors.push_back(std::make_unique<glTFAccessor>());
    root.nodes.push_back(std::make_unique<glTFNode>());
    EXPECT_EQ(root.get<glTFAccessor>(-1), nullptr);
    // The result is the pointer held by the list itself and not a copy; the root still owns the
    // object.
    EXPECT_EQ(root.get<glTFAccessor>(0), root.accessors[0].get());
    EXPECT_EQ(root.get<glTFNode>(0), root.nodes[0].get());
    try {
        // With one accessor, index 1 equals the size and is the first one that is out of range.
        root.get<glTFAccessor>(1);
        ADD_FAILURE() << "no exception";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "invalid vector<T> subscript");
    }
    // The list of meshes is empty, so even index 0 is past its end.
    EXPECT_THROW(root.get<glTFMesh>(0), std::out_of_range);
    // The texture list is empty as well, yet this gives null: the sign is tested before the range,
    // and values below -1 count as no reference too.
    EXPECT_EQ(root.get<glTFTexture>(-5), nullptr);
}
