/*
 * Turns the in-memory document model into a JSON tree by recursive descent. WriteDocument fills
 * the root object and hands each child to the WriteObject overload for its type, through templates
 * that walk pointers and lists; DocumentJson wraps this and turns an unknown enumeration value
 * into a failed result. There is no shared state, as each writer touches only the JSON value it is
 * given. Every writer must run writeBase before anything else, directly or through another
 * overload, because that call makes the value an object and lays down the raw extensions that
 * typed ones are later merged into.
 */
#include "core/tool/formats/gltf/glTFDocumentWriter.h"

#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/tool/formats/gltf/detail/glTFEnumTable.h"

namespace ygltf {
namespace {

using detail::EnumToJson;
using nlohmann::json;

// Any value that is not an object is replaced, including the null that a fresh array element or a
// new key starts as. An existing object keeps its members.
json& makeObject(json& value) {
    if (!value.is_object()) value = json::object();
    return value;
}

// Only null, {} and [] count as nothing to write. Scalars such as 0, false or an empty string are
// kept, since emptiness is tested on containers alone.
bool isWrittenExtras(const json& extras) {
    if (extras.is_null()) return false;
    return !((extras.is_object() || extras.is_array()) && extras.empty());
}

void writeBase(const glTFProperty& object, json& value) {
    makeObject(value);
    if (!object.extensions.empty()) {
        json& extensions = value["extensions"];
        // A fresh object drops whatever the value held under this key, so this must come before
        // any typed extension is added. With no raw extensions the key is not touched at all.
        extensions = json::object();
        for (const auto& [name, raw] : object.extensions) extensions[name] = raw;
    }
    if (isWrittenExtras(object.extras)) value["extras"] = object.extras;
}

void writeBase(const glTFChildOfRootProperty& object, json& value) {
    // The cast selects the glTFProperty overload; without it this function would call itself
    // without end.
    writeBase(static_cast<const glTFProperty&>(object), value);
    if (!object.name.empty()) value["name"] = object.name;
}

// Floats are written as their single-precision value widened to double.
json floatJson(float number) {
    // For example, 0.1f is stored as about 0.10000000149, not 0.1, and narrowing it again gives
    // back the same float.
    return static_cast<double>(number);
}

// This overload lets the array templates below take elements of either precision.
json floatJson(double number) {
    return number;
}

// An empty input yields [], so callers that want the key left out must test for emptiness first.
template <typename Numbers>
json floatArrayJson(const Numbers& numbers) {
    json array = json::array();
    for (const auto number : numbers) array.push_back(floatJson(number));
    return array;
}

// Indices are copied without the sign test of writeIndex, and an empty map yields {} rather than
// null.
json attributesJson(const glTFAttributeMap& attributes) {
    json object = json::object();
    for (const auto& [name, index] : attributes) object[name] = index;
    return object;
}

// A negative index stands for "no reference" and is left out, while 0 is a real index and is
// written. Leaving out means not touching the key: a member already in the value stays.
void writeIndex(json& value, const char* key, int index) {
    if (index >= 0) value[key] = index;
}

// The omitted number has to match what a reader assumes for an absent key, otherwise the value
// changes on a round trip.
void writeIntegerUnless(json& value, const char* key, int number, int omitted) {
    if (number != omitted) value[key] = number;
}

// A NaN never equals the default, so it is always written.
void writeFloatUnless(json& value, const char* key, float number, float omitted) {
    if (number != omitted) value[key] = floatJson(number);
}

// One differing component writes the whole array: {1, 1, 1, 0.5} against a default of all ones
// gives all four numbers. Number and N are deduced from the numbers argument alone, which is why
// callers can pass the default as a braced list. The comparison is exact, with no tolerance.
template <typename Number, size_t N>
void writeFloatsUnless(json& value, const char* key, const std::array<Number, N>& numbers,
                       const std::array<Number, N>& omitted) {
    for (size_t i = 0; i < N; ++i) {
        if (numbers[i] != omitted[i]) {
            value[key] = floatArrayJson(numbers);
            return;
        }
    }
}

template <typename Number>
void writeFloatList(json& value, const char* key, const std::vector<Number>& numbers) {
    if (!numbers.empty()) value[key] = floatArrayJson(numbers);
}

// For elements that the JSON library converts by itself, such as integers and strings; floats go
// through writeFloatList so that they are widened explicitly.
template <typename Element>
void writePlainList(json& value, const char* key, const std::vector<Element>& elements) {
    if (!elements.empty()) value[key] = elements;
}

void writeString(json& value, const char* key, const std::string& text) {
    if (!text.empty()) value[key] = text;
}

template <typename Enum>
void writeEnum(json& value, const char* key, Enum enumerator) {
    // The table lookup can throw. The right side is evaluated before value[key], so the key is not
    // created in that case, but members written earlier remain.
    value[key] = EnumToJson(enumerator);
}

template <typename Enum>
void writeEnumWhenSet(json& value, const char* key, Enum enumerator) {
    // NotSet is filtered out before the lookup, so it never reaches the enumeration table from
    // here.
    if (enumerator != Enum::NotSet) writeEnum(value, key, enumerator);
}

template <typename Object>
void writeSubObject(json& value, const char* key, const std::unique_ptr<Object>& object) {
    // The null test comes first because value[key] inserts a null member as soon as it is
    // evaluated. WriteObject then turns that null into an object.
    if (object) WriteObject(*object, value[key]);
}

// Writes the key even for an empty list, giving []. The elements must not be null, as each is
// dereferenced. The array is built locally and moved in at the end, so a throw from an element
// leaves the key unset.
template <typename Object>
void writeObjectList(json& value, const char* key, const std::vector<std::unique_ptr<Object>>& objects) {
    json array = json::array();
    for (const auto& object : objects) {
        array.push_back(json());
        // The reference from back() stays valid during the call because nested writers change only
        // this element, not the array holding it.
        WriteObject(*object, array.back());
    }
    value[key] = std::move(array);
}

template <typename Object>
void writeObjectListUnlessEmpty(json& value, const char* key,
                                const std::vector<std::unique_ptr<Object>>& objects) {
    if (!objects.empty()) writeObjectList(value, key, objects);
}

// Returns the object that writeBase filled with raw extensions, or creates it when there were
// none, so raw and typed entries end up side by side.
json& typedExtensions(json& value) {
    return makeObject(value["extensions"]);
}

// The caller passes an empty object. Both keys are written unconditionally, even for an empty
// attribute map.
void writeDracoExtension(const glTFKhrDracoMeshCompression& draco, json& value) {
    writeBase(draco, value);
    value["bufferView"] = draco.bufferView;
    value["attributes"] = attributesJson(draco.attributes);
}

void writePrimitiveCompressionExtension(const glTFTorvePrimitiveCompression& compression, json& value) {
    writeBase(compression, value);
    value["bufferView"] = compression.bufferView;
}

}  // namespace

// The default JSON object type sorts its keys, so the order of calls after writeBase does not
// affect a finished document; it only decides how much is present if an enumeration lookup throws.
void WriteDocument(const glTF& root, json& value) {
    writeBase(root, value);
    writeObjectListUnlessEmpty(value, "accessors", root.accessors);
    writeObjectListUnlessEmpty(value, "animations", root.animations);
    writeSubObject(value, "asset", root.asset);
    writeObjectListUnlessEmpty(value, "bufferViews", root.bufferViews);
    writeObjectListUnlessEmpty(value, "buffers", root.buffers);
    writeObjectListUnlessEmpty(value, "cameras", root.cameras);
    writePlainList(value, "extensionsRequired", root.extensionsRequired);
    writePlainList(value, "extensionsUsed", root.extensionsUsed);
    writeObjectListUnlessEmpty(value, "images", root.images);
    writeObjectListUnlessEmpty(value, "materials", root.materials);
    writeObjectListUnlessEmpty(value, "meshes", root.meshes);
    writeObjectListUnlessEmpty(value, "nodes", root.nodes);
    writeObjectListUnlessEmpty(value, "samplers", root.samplers);
    writeIndex(value, "scene", root.scene);
    writeObjectListUnlessEmpty(value, "scenes", root.scenes);
    writeObjectListUnlessEmpty(value, "skins", root.skins);
    writeObjectListUnlessEmpty(value, "textures", root.textures);
}

// Only std::out_of_range becomes a failure; other exceptions, such as a failed allocation, pass
// through. The partly written value is local and is dropped on failure.
Result<json> DocumentJson(const glTF& root) {
    json value;
    try {
        WriteDocument(root, value);
    } catch (const std::out_of_range& failure) {
        return Status::Failure(failure.what());
    }
    return value;
}

void WriteObject(const glTFAsset& asset, json& value) {
    writeBase(asset, value);
    writeString(value, "copyright", asset.copyright);
    writeString(value, "generator", asset.generator);
    writeString(value, "minVersion", asset.minVersion);
    // Written even when empty, unlike the optional strings above.
    value["version"] = asset.version;
}

void WriteObject(const glTFScene& scene, json& value) {
    writeBase(scene, value);
    writePlainList(value, "nodes", scene.nodes);
}

void WriteObject(const glTFBuffer& buffer, json& value) {
    writeBase(buffer, value);
    value["byteLength"] = buffer.byteLength;
    writeString(value, "uri", buffer.uri);
}

void WriteObject(const glTFBufferView& bufferView, json& value) {
    writeBase(bufferView, value);
    // The buffer index and length are written whatever their values, while a zero offset or stride
    // is left out.
    value["buffer"] = bufferView.buffer;
    value["byteLength"] = bufferView.byteLength;
    writeIntegerUnless(value, "byteOffset", bufferView.byteOffset, 0);
    writeIntegerUnless(value, "byteStride", bufferView.byteStride, 0);
    writeEnumWhenSet(value, "target", bufferView.target);
}

// The component type, count and type are written every time. A negative bufferView is left out, so
// an accessor can consist of its sparse part alone.
void WriteObject(const glTFAccessor& accessor, json& value) {
    writeBase(accessor, value);
    writeIndex(value, "bufferView", accessor.bufferView);
    writeIntegerUnless(value, "byteOffset", accessor.byteOffset, 0);
    writeEnum(value, "componentType", accessor.componentType);
    value["count"] = accessor.count;
    writeFloatList(value, "max", accessor.max);
    writeFloatList(value, "min", accessor.min);
    if (accessor.normalized) value["normalized"] = true;
    writeSubObject(value, "sparse", accessor.sparse);
    writeEnum(value, "type", accessor.type);
}

void WriteObject(const glTFAccessorSparse& sparse, json& value) {
    writeBase(sparse, value);
    value["count"] = sparse.count;
    writeSubObject(value, "indices", sparse.indices);
    writeSubObject(value, "values", sparse.values);
}

void WriteObject(const glTFAccessorSparseIndices& indices, json& value) {
    writeBase(indices, value);
    // Written without a sign test, unlike the accessor's own bufferView.
    value["bufferView"] = indices.bufferView;
    writeIntegerUnless(value, "byteOffset", indices.byteOffset, 0);
    writeEnum(value, "componentType", indices.componentType);
}

void WriteObject(const glTFAccessorSparseValues& values, json& value) {
    writeBase(values, value);
    value["bufferView"] = values.bufferView;
    writeIntegerUnless(value, "byteOffset", values.byteOffset, 0);
}

void WriteObject(const glTFMesh& mesh, json& value) {
    writeBase(mesh, value);
    // The key is present even for a mesh without primitives, as [].
    writeObjectList(value, "primitives", mesh.primitives);
    writeFloatList(value, "weights", mesh.weights);
}

void WriteObject(const glTFMeshPrimitive& primitive, json& value) {
    writeBase(primitive, value);
    if (!primitive.attributes.empty()) value["attributes"] = attributesJson(primitive.attributes);
    writeIndex(value, "indices", primitive.indices);
    writeIndex(value, "material", primitive.material);
    writeEnumWhenSet(value, "mode", primitive.mode);
    if (!primitive.targets.empty()) {
        json targets = json::array();
        // An empty target still adds {}, so the later targets keep their positions.
        for (const glTFAttributeMap& target : primitive.targets) targets.push_back(attributesJson(target));
        value["targets"] = std::move(targets);
    }
    // Typed extensions replace raw entries of the same name.
    if (primitive.KHR_draco_mesh_compression)
        writeDracoExtension(*primitive.KHR_draco_mesh_compression,
                            typedExtensions(value)["KHR_draco_mesh_compression"] = json::object());
    // Assigning json::object() discards a raw entry of this name and returns a reference to the
    // stored object, which the writer then fills. If the block above ran, typedExtensions returns
    // the same object again and its entry is kept.
    if (primitive.TORVE_primitive_compression)
        writePrimitiveCompressionExtension(
            *primitive.TORVE_primitive_compression,
            typedExtensions(value)["TORVE_primitive_compression"] = json::object());
}

void WriteObject(const glTFMaterial& material, json& value) {
    writeBase(material, value);
    writeFloatUnless(value, "alphaCutoff", material.alphaCutoff, 0.5f);
    writeEnumWhenSet(value, "alphaMode", material.alphaMode);
    if (material.doubleSided) value["doubleSided"] = true;
    writeFloatsUnless(value, "emissiveFactor", material.emissiveFactor, {0.0f, 0.0f, 0.0f});
    writeSubObject(value, "emissiveTexture", material.emissiveTexture);
    writeSubObject(value, "normalTexture", material.normalTexture);
    writeSubObject(value, "occlusionTexture", material.occlusionTexture);
    writeSubObject(value, "pbrMetallicRoughness", material.pbrMetallicRoughness);
    // As with the primitive extensions, the typed entry replaces a raw one of the same name, so
    // this has to follow writeBase.
    if (material.KHR_materials_pbrSpecularGlossiness)
        WriteObject(*material.KHR_materials_pbrSpecularGlossiness,
                    typedExtensions(value)["KHR_materials_pbrSpecularGlossiness"] = json::object());
}

// A block whose members all equal their defaults still comes out as {}, because writeBase creates
// the object; only a null pointer in the material omits it.
void WriteObject(const glTFMaterialPbrMetallicRoughness& pbr, json& value) {
    writeBase(pbr, value);
    writeFloatsUnless(value, "baseColorFactor", pbr.baseColorFactor, {1.0f, 1.0f, 1.0f, 1.0f});
    writeSubObject(value, "baseColorTexture", pbr.baseColorTexture);
    writeFloatUnless(value, "metallicFactor", pbr.metallicFactor, 1.0f);
    writeSubObject(value, "metallicRoughnessTexture", pbr.metallicRoughnessTexture);
    writeFloatUnless(value, "roughnessFactor", pbr.roughnessFactor, 1.0f);
}

void WriteObject(const glTFMaterialPbrSpecularGlossiness& pbr, json& value) {
    writeBase(pbr, value);
    writeFloatsUnless(value, "diffuseFactor", pbr.diffuseFactor, {1.0f, 1.0f, 1.0f, 1.0f});
    writeSubObject(value, "diffuseTexture", pbr.diffuseTexture);
    writeFloatUnless(value, "glossinessFactor", pbr.glossinessFactor, 1.0f);
    writeFloatsUnless(value, "specularFactor", pbr.specularFactor, {1.0f, 1.0f, 1.0f});
    writeSubObject(value, "specularGlossinessTexture", pbr.specularGlossinessTexture);
}

void WriteObject(const glTFTextureInfo& info, json& value) {
    writeBase(info, value);
    // The index is written even when it is 0 or negative, whereas texCoord 0 is left out.
    value["index"] = info.index;
    writeIntegerUnless(value, "texCoord", info.texCoord, 0);
}

void WriteObject(const glTFMaterialNormalTextureInfo& info, json& value) {
    // The cast picks the base overload, which also runs writeBase; without it the call would
    // recurse into itself.
    WriteObject(static_cast<const glTFTextureInfo&>(info), value);
    writeFloatUnless(value, "scale", info.scale, 1.0f);
}

void WriteObject(const glTFMaterialOcclusionTextureInfo& info, json& value) {
    WriteObject(static_cast<const glTFTextureInfo&>(info), value);
    writeFloatUnless(value, "strength", info.strength, 1.0f);
}

void WriteObject(const glTFTexture& texture, json& value) {
    writeBase(texture, value);
    writeIndex(value, "sampler", texture.sampler);
    writeIndex(value, "source", texture.source);
}

void WriteObject(const glTFImage& image, json& value) {
    writeBase(image, value);
    writeIndex(value, "bufferView", image.bufferView);
    writeEnumWhenSet(value, "mimeType", image.mimeType);
    writeString(value, "uri", image.uri);
}

void WriteObject(const glTFSampler& sampler, json& value) {
    writeBase(sampler, value);
    writeEnumWhenSet(value, "magFilter", sampler.magFilter);
    writeEnumWhenSet(value, "minFilter", sampler.minFilter);
    writeEnumWhenSet(value, "wrapS", sampler.wrapS);
    writeEnumWhenSet(value, "wrapT", sampler.wrapT);
}

void WriteObject(const glTFNode& node, json& value) {
    writeBase(node, value);
    writeIndex(value, "camera", node.camera);
    writePlainList(value, "children", node.children);
    // The default comes from a newly constructed node, so it follows the model if that changes.
    // The literals for rotation, scale and translation below have to be kept in step by hand.
    writeFloatsUnless(value, "matrix", node.matrix, glTFNode().matrix);
    writeIndex(value, "mesh", node.mesh);
    writeFloatsUnless(value, "rotation", node.rotation, {0.0f, 0.0f, 0.0f, 1.0f});
    writeFloatsUnless(value, "scale", node.scale, {1.0f, 1.0f, 1.0f});
    writeIndex(value, "skin", node.skin);
    writeFloatsUnless(value, "translation", node.translation, {0.0, 0.0, 0.0});
    writeFloatList(value, "weights", node.weights);
}

// Both projections are written if present; neither is checked against the type.
void WriteObject(const glTFCamera& camera, json& value) {
    writeBase(camera, value);
    writeSubObject(value, "orthographic", camera.orthographic);
    writeSubObject(value, "perspective", camera.perspective);
    writeEnum(value, "type", camera.type);
}

void WriteObject(const glTFCameraOrthographic& orthographic, json& value) {
    writeBase(orthographic, value);
    value["xmag"] = floatJson(orthographic.xmag);
    value["ymag"] = floatJson(orthographic.ymag);
    value["zfar"] = floatJson(orthographic.zfar);
    value["znear"] = floatJson(orthographic.znear);
}

void WriteObject(const glTFCameraPerspective& perspective, json& value) {
    writeBase(perspective, value);
    // Zero stands for "not given" for the aspect ratio and for zfar here, while the orthographic
    // writer above writes zfar even when it is 0.
    writeFloatUnless(value, "aspectRatio", perspective.aspectRatio, 0.0f);
    value["yfov"] = floatJson(perspective.yfov);
    writeFloatUnless(value, "zfar", perspective.zfar, 0.0f);
    value["znear"] = floatJson(perspective.znear);
}

void WriteObject(const glTFSkin& skin, json& value) {
    writeBase(skin, value);
    writeIndex(value, "inverseBindMatrices", skin.inverseBindMatrices);
    // An empty joint list is written as [] rather than left out.
    value["joints"] = skin.joints;
    writeIndex(value, "skeleton", skin.skeleton);
}

// Both lists are written even when empty, so the two keys can be relied on in the output.
void WriteObject(const glTFAnimation& animation, json& value) {
    writeBase(animation, value);
    writeObjectList(value, "channels", animation.channels);
    writeObjectList(value, "samplers", animation.samplers);
}

void WriteObject(const glTFAnimationChannel& channel, json& value) {
    writeBase(channel, value);
    value["sampler"] = channel.sampler;
    writeSubObject(value, "target", channel.target);
}

void WriteObject(const glTFAnimationChannelTarget& target, json& value) {
    writeBase(target, value);
    // Written without a sign test, so a negative node index appears in the output as it stands.
    value["node"] = target.node;
    writeEnum(value, "path", target.path);
}

// Input and output are written whatever their values; only an unset interpolation is left out.
void WriteObject(const glTFAnimationSampler& sampler, json& value) {
    writeBase(sampler, value);
    value["input"] = sampler.input;
    writeEnumWhenSet(value, "interpolation", sampler.interpolation);
    value["output"] = sampler.output;
}

}  // namespace ygltf
