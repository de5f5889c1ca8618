/*
 * Feeds small JSON texts to ReadDocument and checks the verdict, the path it leaves behind and the
 * objects it fills. The texts go through readText, which parses them, reads them into a fresh root
 * and hands back all three results together. Rejected texts sit in one table with the path
 * expected for each, while the accepted ones have tests of their own for defaults, number
 * conversion, raw JSON, extensions and enumerations. The path matters on both sides: after a
 * failure it still points at the fault, and after a success it must be back at "/glTF".
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/tool/formats/gltf/glTFDocumentReader.h"

using namespace ygltf;
using nlohmann::json;

namespace {

// A bare member without surrounding braces, so that it can be joined with other members inside one
// object.
constexpr const char* kAsset = R"("asset":{"version":"2.0"})";

// Puts the required asset in front of the given members, so that a case fails or passes on its own
// members alone. The argument is member text without outer braces; an empty one adds no comma,
// because {"asset":{"version":"2.0"},} would not parse.
std::string withAsset(const std::string& members) {
    return "{" + std::string(kAsset) + (members.empty() ? "" : "," + members) + "}";
}

// Keeps the root even when reading failed, so a test can look at the verdict, the path and
// whatever was filled in.
struct ReadResult {
    bool read = false;
    std::string path;
    glTF root;
};

// Uses a new path and root for each call, so nothing carries over between cases. json::parse
// throws on text that is not valid JSON, which means that a false result stands for valid JSON of
// the wrong shape and not for a syntax error.
ReadResult readText(const std::string& text) {
    ReadResult result;
    glTFReadPath path;
    result.read = ReadDocument(result.root, json::parse(text), path);
    // Taken after the read, because ReadDocument moves the path while it works: a failure leaves
    // it at the fault.
    result.path = path.Text();
    return result;
}

// One rejected text. The name only labels the failure output, and text is a std::string because
// withAsset builds it at run time.
struct FailureCase {
    const char* name;
    std::string text;
    const char* path;
};

}  // namespace

// Two rules decide the expected path. A missing required member is reported at the object that
// lacks it, so an accessor without count gives "/glTF/accessors"; a member with a bad value is
// reported at the member itself, as in "/glTF/accessors/componentType". Array positions are left
// out: the bad second element of "children":[1,"2"] gives just "/glTF/nodes/children".
TEST(glTFDocumentReader, FailsWithThePathOfTheFault) {
    // Two cases near the end depend on order. One text has a bad accessor and also no asset, and
    // the accessor must be the fault reported. In the other, a malformed compression extension
    // comes before a bad node; the extension is tolerated, so its path must be gone by the time
    // the node's mesh is reported.
    const std::vector<FailureCase> cases = {
        {"root not an object", "[]", "/glTF"},
        {"missing asset", "{}", "/glTF"},
        {"missing version", R"({"asset":{}})", "/glTF/asset"},
        {"version a number", R"({"asset":{"version":2}})", "/glTF/asset/version"},
        {"accessor without count", withAsset(R"("accessors":[{"componentType":5126,"type":"SCALAR"}])"),
         "/glTF/accessors"},
        {"component type 5124",
         withAsset(R"("accessors":[{"componentType":5124,"count":1,"type":"SCALAR"}])"),
         "/glTF/accessors/componentType"},
        {"fractional byte offset",
         withAsset(R"("accessors":[{"byteOffset":8.0,"componentType":5126,"count":1,"type":"SCALAR"}])"),
         "/glTF/accessors/byteOffset"},
        {"lower-case type", withAsset(R"("accessors":[{"componentType":5126,"count":1,"type":"scalar"}])"),
         "/glTF/accessors/type"},
        {"normalized as a string",
         withAsset(R"("accessors":[{"componentType":5126,"count":1,"normalized":"true","type":"VEC2"}])"),
         "/glTF/accessors/normalized"},
        {"sparse without values",
         withAsset(R"("accessors":[{"componentType":5126,"count":1,"type":"VEC2",)"
                   R"("sparse":{"count":1,"indices":{"bufferView":0,"componentType":5121}}}])"),
         "/glTF/accessors/sparse"},
        {"matrix of 15 numbers", withAsset(R"("nodes":[{"matrix":[1,0,0,0,0,1,0,0,0,0,1,0,0,0,0]}])"),
         "/glTF/nodes/matrix"},
        {"rotation of 3 numbers", withAsset(R"("nodes":[{"rotation":[0,0,0]}])"), "/glTF/nodes/rotation"},
        {"child index a string", withAsset(R"("nodes":[{"children":[1,"2"]}])"), "/glTF/nodes/children"},
        {"extensions an array", withAsset(R"("buffers":[{"byteLength":1,"extensions":[]}])"),
         "/glTF/buffers/extensions"},
        {"root extensions an array", withAsset(R"("extensions":[{"a":1}])"), "/glTF/extensions"},
        {"buffer view without buffer", withAsset(R"("bufferViews":[{"byteLength":4}])"), "/glTF/bufferViews"},
        {"unknown target", withAsset(R"("bufferViews":[{"buffer":0,"byteLength":4,"target":34964}])"),
         "/glTF/bufferViews/target"},
        {"mode as a float", withAsset(R"("meshes":[{"primitives":[{"attributes":{},"mode":4.0}]}])"),
         "/glTF/meshes/primitives/mode"},
        {"mode as a string", withAsset(R"("meshes":[{"primitives":[{"attributes":{},"mode":"4"}]}])"),
         "/glTF/meshes/primitives/mode"},
        {"mode 7", withAsset(R"("meshes":[{"primitives":[{"attributes":{},"mode":7}]}])"),
         "/glTF/meshes/primitives/mode"},
        {"mesh without primitives", withAsset(R"("meshes":[{"name":"m"}])"), "/glTF/meshes"},
        {"primitive without attributes", withAsset(R"("meshes":[{"primitives":[{"mode":4}]}])"),
         "/glTF/meshes/primitives"},
        {"attribute index a string",
         withAsset(R"("meshes":[{"primitives":[{"attributes":{"POSITION":"0"}}]}])"),
         "/glTF/meshes/primitives/attributes"},
        {"texture info without index",
         withAsset(R"("materials":[{"pbrMetallicRoughness":{"baseColorTexture":{}}}])"),
         "/glTF/materials/pbrMetallicRoughness/baseColorTexture"},
        {"unknown alpha mode", withAsset(R"("materials":[{"alphaMode":"opaque"}])"),
         "/glTF/materials/alphaMode"},
        {"emissive factor of 4", withAsset(R"("materials":[{"emissiveFactor":[0,0,0,0]}])"),
         "/glTF/materials/emissiveFactor"},
        {"unknown mime type", withAsset(R"("images":[{"mimeType":"image/gif"}])"), "/glTF/images/mimeType"},
        {"unknown wrap code", withAsset(R"("samplers":[{"wrapS":10498}])"), "/glTF/samplers/wrapS"},
        {"camera without type", withAsset(R"("cameras":[{"perspective":{"yfov":1,"znear":1}}])"),
         "/glTF/cameras"},
        {"perspective without znear",
         withAsset(R"("cameras":[{"perspective":{"yfov":1},"type":"perspective"}])"),
         "/glTF/cameras/perspective"},
        {"skin without joints", withAsset(R"("skins":[{"skeleton":0}])"), "/glTF/skins"},
        {"channel target without node",
         withAsset(
             R"("animations":[{"channels":[{"sampler":0,"target":{"path":"rotation"}}],"samplers":[]}])"),
         "/glTF/animations/channels/target"},
        {"animation without samplers", withAsset(R"("animations":[{"channels":[]}])"), "/glTF/animations"},
        {"scene element a number", withAsset(R"("scenes":[{},1])"), "/glTF/scenes"},
        {"extension names not strings", withAsset(R"("extensionsUsed":["a",1])"), "/glTF/extensionsUsed"},
        {"earlier key reported first", R"({"accessors":[{"componentType":5124,"count":1,"type":"SCALAR"}]})",
         "/glTF/accessors/componentType"},
        {"fault after a tolerated extension",
         withAsset(R"("meshes":[{"primitives":[{"attributes":{},"extensions":)"
                   R"({"KHR_draco_mesh_compression":{"bufferView":"x"}}}]}],"nodes":[{"mesh":"0"}])"),
         "/glTF/nodes/mesh"},
    };
    for (const FailureCase& failure : cases) {
        // The loop shares its expectations between all cases, so without the name a failure would
        // not tell which text caused it.
        SCOPED_TRACE(failure.name);
        ReadResult result = readText(failure.text);
        // Expectations that do not abort, so one wrong case does not hide the results of those
        // after it.
        EXPECT_FALSE(result.read);
        EXPECT_EQ(result.path, failure.path);
    }
}

// The smallest text that is accepted. It pins what a caller sees for members that were not in the
// JSON.
TEST(glTFDocumentReader, MinimalDocumentKeepsDefaultsAndRestoresThePath) {
    ReadResult result = readText(withAsset(""));
    ASSERT_TRUE(result.read);
    // The reader enters "asset" and its "version" on the way, so this holds only if it leaves them
    // again after success.
    EXPECT_EQ(result.path, "/glTF");
    // Aborts the test if asset is null, since the next line dereferences it.
    ASSERT_TRUE(result.root.asset);
    EXPECT_EQ(result.root.asset->version, "2.0");
    // An absent index is -1, because 0 is a valid reference to the first scene.
    EXPECT_EQ(result.root.scene, -1);
    EXPECT_TRUE(result.root.accessors.empty());
    EXPECT_TRUE(result.root.nodes.empty());
    // Null marks absent extras, which keeps them apart from extras that hold 0 or an empty text.
    EXPECT_TRUE(result.root.extras.is_null());
}

// Numbers are treated by the kind of member that takes them. Indices such as bufferView accept
// fractions and drop them, whereas byteOffset must be written as an integer: 8 is read here, but
// 8.0 is among the rejected texts. The values sit at the edges of each conversion.
TEST(glTFDocumentReader, ConvertsValuesByTheirKind) {
    ReadResult result = readText(withAsset(
        R"("accessors":[{"bufferView":2.7,"byteOffset":8,"componentType":5126,"count":4294967297,"max":[],)"
        R"("min":[18446744073709551615,-1.5],"type":"VEC3","unknown":{}}],)"
        R"("images":[{"bufferView":-0.5,"uri":"a.png"}],)"
        R"("meshes":[{"primitives":[{"attributes":{"POSITION":1.9},"mode":4}]}],)"
        R"("nodes":[{"mesh":1e20,"children":[1.5,2]}],"scene":0)"));
    ASSERT_TRUE(result.read) << result.path;
    const glTFAccessor& accessor = *result.root.accessors.at(0);
    // 2.7 loses its fraction and is not rounded to 3.
    EXPECT_EQ(accessor.bufferView, 2);
    EXPECT_EQ(accessor.byteOffset, 8);
    EXPECT_EQ(accessor.componentType, glTFAccessorComponentType::Float);
    // 4294967297 is 2^32 + 1, so keeping the low 32 bits leaves 1. The reader does not reject the
    // larger integer.
    EXPECT_EQ(accessor.count, 1) << "the low 32 bits of the integer";
    EXPECT_TRUE(accessor.max.empty());
    ASSERT_EQ(accessor.min.size(), 2u);
    // The largest unsigned 64-bit integer must not pass through a signed type, where it would turn
    // into -1. Both the value read and the literal round to the same float, 2^64, so exact
    // comparison works.
    EXPECT_EQ(accessor.min[0], 18446744073709551615.0f);
    EXPECT_EQ(accessor.min[1], -1.5f);
    EXPECT_EQ(accessor.type, glTFAccessorType::Vec3);
    // Rounding down would give -1 here, which is the mark for an absent index; truncation gives 0,
    // a real one.
    EXPECT_EQ(result.root.images.at(0)->bufferView, 0) << "truncated toward zero";
    const glTFMeshPrimitive& primitive = *result.root.meshes.at(0)->primitives.at(0);
    EXPECT_EQ(primitive.attributes.at("POSITION"), 1);
    EXPECT_EQ(primitive.mode, glTFMeshPrimitiveMode::Triangles);
    // 1e20 is far above the largest 32-bit integer, 2147483647. The read still succeeds, and the
    // member looks as if it had not been given.
    EXPECT_EQ(result.root.nodes.at(0)->mesh, -1) << "an index beyond the 32-bit range is absent";
    // List elements follow the same rule as single indices: 1.5 becomes 1.
    EXPECT_EQ(result.root.nodes.at(0)->children, (std::vector<int>{1, 2}));
    EXPECT_EQ(result.root.scene, 0);
}

// Extras may be any JSON value, here a number on the root and a nested array on a scene. They must
// come back unchanged, including the nulls inside, which a reader could easily drop.
TEST(glTFDocumentReader, KeepsExtrasAndUnknownExtensionsAsRawJson) {
    // Parsed once and dumped into the text below, so the input and the expected value come from
    // the same source.
    const json extras = json::parse(R"([{"a":null},2,"t"])");
    ReadResult result =
        readText(withAsset(R"("extras":7,"extensions":{"EXT_unknown":{"deep":[1,{"x":null}]}},)"
                           R"("scenes":[{"extras":)" +
                           extras.dump() + "}]"));
    ASSERT_TRUE(result.read) << result.path;
    EXPECT_EQ(result.root.extras, json(7));
    EXPECT_EQ(result.root.extensions.at("EXT_unknown"), json::parse(R"({"deep":[1,{"x":null}]})"));
    EXPECT_EQ(result.root.scenes.at(0)->extras, extras);
}

// An extension the reader knows ends up in two places: as a typed object in its own member and as
// raw JSON in the extensions map. Code that changes one of them has to keep the other in mind.
TEST(glTFDocumentReader, ReadsKnownExtensionsAsTypedObjectsAndKeepsThemRaw) {
    ReadResult result = readText(withAsset(
        R"("materials":[{"extensions":{"KHR_materials_pbrSpecularGlossiness":)"
        R"({"diffuseFactor":[0.5,0.5,0.5,1],"glossinessFactor":0.25,"specularGlossinessTexture":{"index":3}}}}],)"
        R"("meshes":[{"primitives":[{"attributes":{"POSITION":0},"extensions":{)"
        R"("KHR_draco_mesh_compression":{"bufferView":1,"attributes":{"POSITION":0}},)"
        R"("TORVE_primitive_compression":{"bufferView":2}}}]}])"));
    ASSERT_TRUE(result.read) << result.path;
    const glTFMaterial& material = *result.root.materials.at(0);
    // The typed member is a pointer that stays null without the extension, so it is checked before
    // use.
    ASSERT_TRUE(material.KHR_materials_pbrSpecularGlossiness);
    EXPECT_EQ(material.KHR_materials_pbrSpecularGlossiness->diffuseFactor[0], 0.5f);
    EXPECT_EQ(material.KHR_materials_pbrSpecularGlossiness->glossinessFactor, 0.25f);
    EXPECT_EQ(material.KHR_materials_pbrSpecularGlossiness->specularGlossinessTexture->index, 3);
    // Turning the extension into a typed object must not remove its raw entry.
    EXPECT_EQ(material.extensions.count("KHR_materials_pbrSpecularGlossiness"), 1u);
    const glTFMeshPrimitive& primitive = *result.root.meshes.at(0)->primitives.at(0);
    ASSERT_TRUE(primitive.KHR_draco_mesh_compression);
    EXPECT_EQ(primitive.KHR_draco_mesh_compression->bufferView, 1);
    EXPECT_EQ(primitive.KHR_draco_mesh_compression->attributes.at("POSITION"), 0);
    ASSERT_TRUE(primitive.TORVE_primitive_compression);
    EXPECT_EQ(primitive.TORVE_primitive_compression->bufferView, 2);
    // Both compression extensions stay in the raw map next to their typed forms.
    EXPECT_EQ(primitive.extensions.size(), 2u);
}

// A fault inside a known extension ends the read of that extension only; the material or primitive
// that carries it, and the document, are still accepted. What remains is a partly filled typed
// object, so its presence does not prove that the extension was well formed.
TEST(glTFDocumentReader, MalformedKnownExtensionsDoNotFailTheirOwner) {
    ReadResult result = readText(withAsset(
        R"("materials":[{"extensions":{"KHR_materials_pbrSpecularGlossiness":{"glossinessFactor":0.5,)"
        R"("specularFactor":[1,1],"specularGlossinessTexture":{"index":1}}}}],)"
        R"("meshes":[{"primitives":[{"attributes":{"POSITION":0},"extensions":{)"
        R"("KHR_draco_mesh_compression":{"bufferView":"1","attributes":{"POSITION":0}},)"
        R"("TORVE_primitive_compression":3}}]}])"));
    ASSERT_TRUE(result.read) << result.path;
    // The faults lie several levels down, so the path has to be wound back even though the inner
    // reads failed.
    EXPECT_EQ(result.path, "/glTF");
    const glTFMaterialPbrSpecularGlossiness& pbr =
        *result.root.materials.at(0)->KHR_materials_pbrSpecularGlossiness;
    // The two-number specularFactor is the fault. The factor before it keeps its value of 0.5, and
    // the well-formed texture after it is not read.
    EXPECT_EQ(pbr.glossinessFactor, 0.5f) << "read before the failing key";
    EXPECT_FALSE(pbr.specularGlossinessTexture) << "after the failing key";
    const glTFMeshPrimitive& primitive = *result.root.meshes.at(0)->primitives.at(0);
    ASSERT_TRUE(primitive.KHR_draco_mesh_compression);
    // The text "1" is not converted to a number, so the index keeps its default. The attributes
    // are expected to stay empty too, although their own value is well formed.
    EXPECT_EQ(primitive.KHR_draco_mesh_compression->bufferView, -1);
    EXPECT_TRUE(primitive.KHR_draco_mesh_compression->attributes.empty());
    // With 3 in place of an object there is nothing to fill, so no typed object is created, unlike
    // the case above. The raw map still holds the 3.
    EXPECT_FALSE(primitive.TORVE_primitive_compression) << "a value that is not an object";
    EXPECT_EQ(primitive.extensions.at("TORVE_primitive_compression"), json(3));
}

// Checks sample values from several enumerations. Animation paths, interpolation, camera type,
// MIME type and alpha mode are spelled as names, while the sampler members are numeric codes, such
// as 9729 for Linear.
TEST(glTFDocumentReader, ReadsEveryEnumerationName) {
    ReadResult result = readText(withAsset(
        R"("animations":[{"channels":[{"sampler":0,"target":{"node":0,"path":"scale"}}],)"
        R"("samplers":[{"input":0,"output":1,"interpolation":"CATMULLROMSPLINE"},{"input":0,"output":1}]}],)"
        R"("cameras":[{"orthographic":{"xmag":1,"ymag":2,"zfar":3,"znear":0.5},"type":"orthographic"}],)"
        R"("images":[{"mimeType":"image/jpeg"}],"materials":[{"alphaMode":"BLEND"}],)"
        R"("samplers":[{"magFilter":9729,"minFilter":9986,"wrapS":33648,"wrapT":33071}])"));
    ASSERT_TRUE(result.read) << result.path;
    const glTFAnimation& animation = *result.root.animations.at(0);
    EXPECT_EQ(animation.channels.at(0)->target->path, glTFAnimationChannelTargetPath::Scale);
    EXPECT_EQ(animation.samplers.at(0)->interpolation, glTFAnimationSamplerInterpolation::CatmullRomSpline);
    // The second sampler has no interpolation member, so this checks the default and not a name
    // that was read.
    EXPECT_EQ(animation.samplers.at(1)->interpolation, glTFAnimationSamplerInterpolation::Linear);
    EXPECT_EQ(result.root.cameras.at(0)->type, glTFCameraType::Orthographic);
    EXPECT_EQ(result.root.cameras.at(0)->orthographic->znear, 0.5f);
    EXPECT_EQ(result.root.images.at(0)->mimeType, glTFImageMimeType::ImageJpeg);
    EXPECT_EQ(result.root.materials.at(0)->alphaMode, glTFMaterialAlphaMode::Blend);
    const glTFSampler& sampler = *result.root.samplers.at(0);
    EXPECT_EQ(sampler.magFilter, glTFSamplerMagFilter::Linear);
    EXPECT_EQ(sampler.minFilter, glTFSamplerMinFilter::NearestMipmapLinear);
    // The two wrap members get different codes, so a mix-up between S and T would show.
    EXPECT_EQ(sampler.wrapS, glTFSamplerWrapS::MirroredRepeat);
    EXPECT_EQ(sampler.wrapT, glTFSamplerWrapT::ClampToEdge);
}
