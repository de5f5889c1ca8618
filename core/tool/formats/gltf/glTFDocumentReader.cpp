/*
 * Turns a parsed JSON tree into the glTF object model, walking down from ReadDocument. ReadValue
 * overloads convert scalars, lists, maps and enums, while ReadObject overloads fill one kind of
 * object each and name their members through ReadKey and ReadRequiredKey, passing the read path
 * along. The chains of && stop at the first failure, so the order of keys decides which error
 * surfaces; only known extensions may fail without failing their owner. Nothing is rolled back, so
 * a failed read leaves the document partly filled. Indices are stored as numbers and not compared
 * with the lists they point into.
 */
#include "core/tool/formats/gltf/glTFDocumentReader.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/tool/formats/gltf/detail/glTFEnumTable.h"

namespace ygltf {
namespace {

using nlohmann::json;

// Rounds to single precision; magnitudes that round beyond the largest float
// become infinities instead of an undefined conversion.
float toFloat(double number) {
    // Floats just below 2^128 are 2^104 apart, so FLT_MAX plus half that step, 2^103, is where
    // rounding tips over. Anything smaller still rounds down to FLT_MAX, while the tie itself goes
    // to infinity, hence the >= below. 1e39 therefore gives infinity.
    constexpr double roundsToInfinity = static_cast<double>(FLT_MAX) + 0x1p103;
    if (std::fabs(number) >= roundsToInfinity)
        return number > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    return static_cast<float>(number);
}

// The low 32 bits of a JSON integer, signed or unsigned.
int lowBits(const json& integer) {
    // Unsigned values are fetched as such because those above the signed 64-bit range would not
    // fit otherwise. A negative number wraps on its way to unsigned and comes back intact, so -1
    // stays -1, while 4294967297 (2^32 + 1) keeps only its low bits and gives 1.
    const std::uint64_t bits = integer.is_number_unsigned()
                                   ? integer.get<std::uint64_t>()
                                   : static_cast<std::uint64_t>(integer.get<std::int64_t>());
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
}

// Any number; a floating-point one truncated toward zero, -1 when it lies
// outside the 32-bit range or is not a number.
int toIndex(const json& number) {
    // Integers skip the range test below: 4294967297 gives 1 here, but 4294967297.0 is a
    // floating-point number out of range and gives -1.
    if (number.is_number_integer()) return lowBits(number);
    const double truncated = std::trunc(number.get<double>());
    // The test follows the truncation, so 2147483647.9 still gives 2147483647 and -0.5 gives 0. It
    // must precede the cast, which is undefined for values that do not fit; a NaN fails both
    // comparisons and falls through to -1.
    if (truncated >= -2147483648.0 && truncated <= 2147483647.0) return static_cast<int>(truncated);
    return -1;
}

// Sizes the list to the JSON array and converts each element in place, so entries that were
// already there reach convert with their old content. A bad element stops the work with the list
// at its full new size: reading [1, "x", 3] into an empty list of floats leaves 1, 0, 0. An empty
// array empties the list and succeeds. No expected length is checked, so a caller that needs
// exactly four numbers has to test for that itself.
template <typename Element, typename Convert>
bool readList(std::vector<Element>& list, const json& value, Convert convert) {
    if (!value.is_array()) return false;
    list.resize(value.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!convert(list[i], value[i])) return false;
    }
    return true;
}

// Creates the object only once the JSON proves to be an object, so null or a number leaves the
// slot as it was. An object already in the slot is reused, and the new keys are merged into it.
// The slot keeps ownership, and the object stays there even when one of its keys fails later.
template <typename Object>
Object* beginObject(std::unique_ptr<Object>& slot, const json& value) {
    if (!value.is_object()) return nullptr;
    if (!slot) slot = std::make_unique<Object>();
    return slot.get();
}

// Callers run this ahead of their own keys. The extensions map receives the raw JSON of each
// extension, including the ones that readKnownExtension also parses into a typed object
// afterwards.
bool readBase(glTFProperty& object, const json& value, glTFReadPath& path) {
    return ReadKey(object.extensions, "extensions", value, path) &&
           ReadKey(object.extras, "extras", value, path);
}

bool readBase(glTFChildOfRootProperty& object, const json& value, glTFReadPath& path) {
    // The cast selects the overload for the base type; without it this function would call itself
    // without end.
    return readBase(static_cast<glTFProperty&>(object), value, path) &&
           ReadKey(object.name, "name", value, path);
}

// Common part of the plain, normal and occlusion texture infos. Taking the base type by reference
// lets the two richer readers fill their own object through it and then add their one extra key.
bool readTextureInfoKeys(glTFTextureInfo& info, const json& value, glTFReadPath& path) {
    return readBase(info, value, path) && ReadRequiredKey(AsIndex(info.index), "index", value, path) &&
           ReadKey(info.texCoord, "texCoord", value, path);
}

// A known extension is read from the object's "extensions" member, but never
// fails its owner: it keeps what was read up to a failure, and the path is
// left as it was.
template <typename Extension>
void readKnownExtension(std::unique_ptr<Extension>& slot, const char* name, const json& value,
                        const glTFReadPath& path) {
    auto extensions = value.find("extensions");
    if (extensions == value.end()) return;
    // ReadKey takes the path by mutable reference, so it works on a copy. Its result is ignored,
    // which means that a filled slot does not prove that the whole extension was read.
    glTFReadPath scratch = path;
    ReadKey(slot, name, *extensions, scratch);
}

}  // namespace

bool ReadValue(std::string& text, const json& value) {
    if (!value.is_string()) return false;
    // get_ref throws for any other JSON type, so the test above has to come first; the reference
    // saves a temporary string.
    text = value.get_ref<const std::string&>();
    return true;
}

// Only true and false pass; the numbers 0 and 1 are refused.
bool ReadValue(bool& flag, const json& value) {
    if (!value.is_boolean()) return false;
    flag = value.get<bool>();
    return true;
}

bool ReadValue(float& number, const json& value) {
    // The unsigned test comes first because is_number_integer also holds for unsigned values, and
    // one above the signed 64-bit range would turn negative in the second branch. Integers go
    // straight to float and are rounded once: 16777217 becomes 16777216.
    if (value.is_number_unsigned())
        number = static_cast<float>(value.get<std::uint64_t>());
    else if (value.is_number_integer())
        number = static_cast<float>(value.get<std::int64_t>());
    else if (value.is_number_float())
        number = toFloat(value.get<double>());
    else
        return false;
    return true;
}

bool ReadValue(double& number, const json& value) {
    if (!value.is_number()) return false;
    // Integers are accepted as well; beyond 2^53 they are rounded to a value that a double can
    // hold.
    number = value.get<double>();
    return true;
}

// Stricter than the index overload below: 5.0 is stored as a floating-point number and refused,
// although its value is whole. An integer wider than 32 bits is not refused but cut to its low
// bits.
bool ReadValue(int& number, const json& value) {
    if (!value.is_number_integer()) return false;
    number = lowBits(value);
    return true;
}

// The reference wrapper exists to tell an index from a plain int, as both are stored as int. It is
// passed by value, yet the assignment reaches the caller's field. Unlike the int overload this one
// takes any number, so 5.0 gives 5 and 2.7 gives 2.
bool ReadValue(glTFIndexRef destination, const json& value) {
    if (!value.is_number()) return false;
    destination.index = toIndex(value);
    return true;
}

bool ReadValue(std::vector<float>& numbers, const json& value) {
    return readList(numbers, value,
                    [](float& number, const json& element) { return ReadValue(number, element); });
}

bool ReadValue(std::vector<double>& numbers, const json& value) {
    return readList(numbers, value,
                    [](double& number, const json& element) { return ReadValue(number, element); });
}

// The elements follow the strict int rule, so [1, 2.0] fails at its second element.
bool ReadValue(std::vector<int>& numbers, const json& value) {
    return readList(numbers, value,
                    [](int& number, const json& element) { return ReadValue(number, element); });
}

// Wrapping each element with AsIndex applies the looser index rule, so [0, 2.0] is accepted here
// and gives 0 and 2.
bool ReadValue(glTFIndexListRef destination, const json& value) {
    return readList(destination.indices, value,
                    [](int& index, const json& element) { return ReadValue(AsIndex(index), element); });
}

bool ReadValue(std::vector<std::string>& texts, const json& value) {
    return readList(texts, value,
                    [](std::string& text, const json& element) { return ReadValue(text, element); });
}

// Adds to the map without clearing it: names that are already present are overwritten and others
// stay. Values follow the index rule. One that is no number ends the read, and the entries stored
// before it remain.
bool ReadValue(glTFAttributeMap& attributes, const json& value) {
    if (!value.is_object()) return false;
    for (const auto& [name, index] : value.items()) {
        if (!index.is_number()) return false;
        attributes[name] = toIndex(index);
    }
    return true;
}

// One attribute map for each morph target, in the order of the array. A target that is not an
// object, or has a value that is no number, fails the whole list.
bool ReadValue(std::vector<glTFAttributeMap>& targets, const json& value) {
    return readList(targets, value,
                    [](glTFAttributeMap& target, const json& element) { return ReadValue(target, element); });
}

// The values are copied as raw JSON without a look at their type, so extensions unknown to this
// reader are kept too.
bool ReadValue(std::map<std::string, json>& extensions, const json& value) {
    if (!value.is_object()) return false;
    for (const auto& [name, raw] : value.items()) extensions[name] = raw;
    return true;
}

// Any JSON is acceptable as extras, null included, so this overload cannot fail.
bool ReadValue(json& extras, const json& value) {
    extras = value;
    return true;
}

// This and the following enum overloads differ only in the type of their destination, which
// selects the conversion. They pass its verdict on unchanged, so a new enum field needs its own
// overload here.
bool ReadValue(glTFBufferViewTarget& target, const json& value) {
    return detail::EnumFromJson(value, target);
}
bool ReadValue(glTFAccessorComponentType& componentType, const json& value) {
    return detail::EnumFromJson(value, componentType);
}
bool ReadValue(glTFAccessorType& type, const json& value) {
    return detail::EnumFromJson(value, type);
}
bool ReadValue(glTFAccessorSparseIndicesComponentType& componentType, const json& value) {
    return detail::EnumFromJson(value, componentType);
}
bool ReadValue(glTFMeshPrimitiveMode& mode, const json& value) {
    return detail::EnumFromJson(value, mode);
}
bool ReadValue(glTFMaterialAlphaMode& alphaMode, const json& value) {
    return detail::EnumFromJson(value, alphaMode);
}
bool ReadValue(glTFImageMimeType& mimeType, const json& value) {
    return detail::EnumFromJson(value, mimeType);
}
bool ReadValue(glTFSamplerMagFilter& filter, const json& value) {
    return detail::EnumFromJson(value, filter);
}
bool ReadValue(glTFSamplerMinFilter& filter, const json& value) {
    return detail::EnumFromJson(value, filter);
}
bool ReadValue(glTFSamplerWrapS& wrap, const json& value) {
    return detail::EnumFromJson(value, wrap);
}
bool ReadValue(glTFSamplerWrapT& wrap, const json& value) {
    return detail::EnumFromJson(value, wrap);
}
bool ReadValue(glTFCameraType& type, const json& value) {
    return detail::EnumFromJson(value, type);
}
bool ReadValue(glTFAnimationChannelTargetPath& path, const json& value) {
    return detail::EnumFromJson(value, path);
}
bool ReadValue(glTFAnimationSamplerInterpolation& interpolation, const json& value) {
    return detail::EnumFromJson(value, interpolation);
}

// Keys are read in byte order of their names (after "extensions", "extras"
// and "name"), which decides the error reported for a document with several.

bool ReadDocument(glTF& root, const json& value, glTFReadPath& path) {
    // The object test must come first, since the reads after it look up members by name. As asset
    // is read in its alphabetical place, a document without one still has its accessors and
    // animations filled when the read fails, while buffer views and everything later remain
    // untouched.
    return value.is_object() && readBase(root, value, path) &&
           ReadKey(root.accessors, "accessors", value, path) &&
           ReadKey(root.animations, "animations", value, path) &&
           ReadRequiredKey(root.asset, "asset", value, path) &&
           ReadKey(root.bufferViews, "bufferViews", value, path) &&
           ReadKey(root.buffers, "buffers", value, path) && ReadKey(root.cameras, "cameras", value, path) &&
           ReadKey(root.extensionsRequired, "extensionsRequired", value, path) &&
           ReadKey(root.extensionsUsed, "extensionsUsed", value, path) &&
           ReadKey(root.images, "images", value, path) && ReadKey(root.materials, "materials", value, path) &&
           ReadKey(root.meshes, "meshes", value, path) && ReadKey(root.nodes, "nodes", value, path) &&
           ReadKey(root.samplers, "samplers", value, path) &&
           ReadKey(AsIndex(root.scene), "scene", value, path) &&
           ReadKey(root.scenes, "scenes", value, path) && ReadKey(root.skins, "skins", value, path) &&
           ReadKey(root.textures, "textures", value, path);
}

bool ReadObject(std::unique_ptr<glTFAsset>& slot, const json& value, glTFReadPath& path) {
    glTFAsset* asset = beginObject(slot, value);
    // The null test on the left guards every dereference to its right; the other object readers
    // rely on the same pattern.
    return asset && readBase(*asset, value, path) && ReadKey(asset->copyright, "copyright", value, path) &&
           ReadKey(asset->generator, "generator", value, path) &&
           ReadKey(asset->minVersion, "minVersion", value, path) &&
           ReadRequiredKey(asset->version, "version", value, path);
}

bool ReadObject(std::unique_ptr<glTFScene>& slot, const json& value, glTFReadPath& path) {
    glTFScene* scene = beginObject(slot, value);
    // These are indices into the document's node list, so no node objects are created from here.
    return scene && readBase(*scene, value, path) && ReadKey(AsIndexList(scene->nodes), "nodes", value, path);
}

// Only the description of the buffer is read. Its bytes arrive later through ResolveBuffers, which
// compares their number with the byteLength stored here.
bool ReadObject(std::unique_ptr<glTFBuffer>& slot, const json& value, glTFReadPath& path) {
    glTFBuffer* buffer = beginObject(slot, value);
    return buffer && readBase(*buffer, value, path) &&
           ReadRequiredKey(buffer->byteLength, "byteLength", value, path) &&
           ReadKey(buffer->uri, "uri", value, path);
}

// Offset, length and stride are taken as they come, with no test against the size of the buffer;
// glTFAccessorView tests the bounds when it is opened on an accessor.
bool ReadObject(std::unique_ptr<glTFBufferView>& slot, const json& value, glTFReadPath& path) {
    glTFBufferView* view = beginObject(slot, value);
    return view && readBase(*view, value, path) &&
           ReadRequiredKey(AsIndex(view->buffer), "buffer", value, path) &&
           ReadRequiredKey(view->byteLength, "byteLength", value, path) &&
           ReadKey(view->byteOffset, "byteOffset", value, path) &&
           ReadKey(view->byteStride, "byteStride", value, path) &&
           ReadKey(view->target, "target", value, path);
}

// bufferView is optional, as glTF allows accessors without stored data, so code that follows the
// index has to handle its absence. The lengths of max and min are not compared with the number of
// components that type implies.
bool ReadObject(std::unique_ptr<glTFAccessor>& slot, const json& value, glTFReadPath& path) {
    glTFAccessor* accessor = beginObject(slot, value);
    return accessor && readBase(*accessor, value, path) &&
           ReadKey(AsIndex(accessor->bufferView), "bufferView", value, path) &&
           ReadKey(accessor->byteOffset, "byteOffset", value, path) &&
           ReadRequiredKey(accessor->componentType, "componentType", value, path) &&
           ReadRequiredKey(accessor->count, "count", value, path) &&
           ReadKey(accessor->max, "max", value, path) && ReadKey(accessor->min, "min", value, path) &&
           ReadKey(accessor->normalized, "normalized", value, path) &&
           ReadKey(accessor->sparse, "sparse", value, path) &&
           ReadRequiredKey(accessor->type, "type", value, path);
}

// Reached through the accessor's "sparse" key. A failure in either nested part fails this object,
// then the accessor and with it the whole document, unlike a failure in an extension.
bool ReadObject(std::unique_ptr<glTFAccessorSparse>& slot, const json& value, glTFReadPath& path) {
    glTFAccessorSparse* sparse = beginObject(slot, value);
    return sparse && readBase(*sparse, value, path) && ReadRequiredKey(sparse->count, "count", value, path) &&
           ReadRequiredKey(sparse->indices, "indices", value, path) &&
           ReadRequiredKey(sparse->values, "values", value, path);
}

// A buffer view is required here, though optional for the accessor itself, because the replaced
// positions have to be stored somewhere.
bool ReadObject(std::unique_ptr<glTFAccessorSparseIndices>& slot, const json& value, glTFReadPath& path) {
    glTFAccessorSparseIndices* indices = beginObject(slot, value);
    return indices && readBase(*indices, value, path) &&
           ReadRequiredKey(AsIndex(indices->bufferView), "bufferView", value, path) &&
           ReadKey(indices->byteOffset, "byteOffset", value, path) &&
           ReadRequiredKey(indices->componentType, "componentType", value, path);
}

bool ReadObject(std::unique_ptr<glTFAccessorSparseValues>& slot, const json& value, glTFReadPath& path) {
    glTFAccessorSparseValues* values = beginObject(slot, value);
    return values && readBase(*values, value, path) &&
           ReadRequiredKey(AsIndex(values->bufferView), "bufferView", value, path) &&
           ReadKey(values->byteOffset, "byteOffset", value, path);
}

// The primitives are nested objects owned by the mesh, not indices, so a bad primitive fails its
// mesh.
bool ReadObject(std::unique_ptr<glTFMesh>& slot, const json& value, glTFReadPath& path) {
    glTFMesh* mesh = beginObject(slot, value);
    return mesh && readBase(*mesh, value, path) &&
           ReadRequiredKey(mesh->primitives, "primitives", value, path) &&
           ReadKey(mesh->weights, "weights", value, path);
}

bool ReadObject(std::unique_ptr<glTFMeshPrimitive>& slot, const json& value, glTFReadPath& path) {
    glTFMeshPrimitive* primitive = beginObject(slot, value);
    const bool read = primitive && readBase(*primitive, value, path) &&
                      ReadRequiredKey(primitive->attributes, "attributes", value, path) &&
                      ReadKey(AsIndex(primitive->indices), "indices", value, path) &&
                      ReadKey(AsIndex(primitive->material), "material", value, path) &&
                      ReadKey(primitive->mode, "mode", value, path) &&
                      ReadKey(primitive->targets, "targets", value, path);
    // Also guards the lines below, because primitive is null when the value was not an object. The
    // extensions are tried only after all core keys have been read.
    if (!read) return false;
    readKnownExtension(primitive->KHR_draco_mesh_compression, "KHR_draco_mesh_compression", value, path);
    readKnownExtension(primitive->TORVE_primitive_compression, "TORVE_primitive_compression", value, path);
    return true;
}

// bufferView is read ahead of attributes, so a bad index leaves the attribute map untouched.
// Neither key is read as required, and the caller drops a failure, so users of this object must
// check both before decoding.
bool ReadObject(std::unique_ptr<glTFKhrDracoMeshCompression>& slot, const json& value, glTFReadPath& path) {
    glTFKhrDracoMeshCompression* draco = beginObject(slot, value);
    return draco && readBase(*draco, value, path) &&
           ReadKey(AsIndex(draco->bufferView), "bufferView", value, path) &&
           ReadKey(draco->attributes, "attributes", value, path);
}

// bufferView is not read as required, so the presence of this object does not prove that it names
// a buffer view.
bool ReadObject(std::unique_ptr<glTFTorvePrimitiveCompression>& slot, const json& value, glTFReadPath& path) {
    glTFTorvePrimitiveCompression* compression = beginObject(slot, value);
    return compression && readBase(*compression, value, path) &&
           ReadKey(AsIndex(compression->bufferView), "bufferView", value, path);
}

bool ReadObject(std::unique_ptr<glTFMaterial>& slot, const json& value, glTFReadPath& path) {
    glTFMaterial* material = beginObject(slot, value);
    const bool read = material && readBase(*material, value, path) &&
                      ReadKey(material->alphaCutoff, "alphaCutoff", value, path) &&
                      ReadKey(material->alphaMode, "alphaMode", value, path) &&
                      ReadKey(material->doubleSided, "doubleSided", value, path) &&
                      ReadKey(material->emissiveFactor, "emissiveFactor", value, path) &&
                      ReadKey(material->emissiveTexture, "emissiveTexture", value, path) &&
                      ReadKey(material->normalTexture, "normalTexture", value, path) &&
                      ReadKey(material->occlusionTexture, "occlusionTexture", value, path) &&
                      ReadKey(material->pbrMetallicRoughness, "pbrMetallicRoughness", value, path);
    // Past this point material is known not to be null, and no later step can turn the result into
    // a failure.
    if (!read) return false;
    // This model is filled independently of pbrMetallicRoughness above. A material may end up with
    // both, and the choice between them is left to its user.
    readKnownExtension(material->KHR_materials_pbrSpecularGlossiness, "KHR_materials_pbrSpecularGlossiness",
                       value, path);
    return true;
}

// The textures are nested info objects that carry an index and a texCoord, so a texture without an
// index fails the material as a whole.
bool ReadObject(std::unique_ptr<glTFMaterialPbrMetallicRoughness>& slot, const json& value,
                glTFReadPath& path) {
    glTFMaterialPbrMetallicRoughness* pbr = beginObject(slot, value);
    return pbr && readBase(*pbr, value, path) &&
           ReadKey(pbr->baseColorFactor, "baseColorFactor", value, path) &&
           ReadKey(pbr->baseColorTexture, "baseColorTexture", value, path) &&
           ReadKey(pbr->metallicFactor, "metallicFactor", value, path) &&
           ReadKey(pbr->metallicRoughnessTexture, "metallicRoughnessTexture", value, path) &&
           ReadKey(pbr->roughnessFactor, "roughnessFactor", value, path);
}

// Called for an extension, so a failure costs only the keys after it: if diffuseTexture is bad,
// diffuseFactor is kept and the glossiness and specular keys are not read.
bool ReadObject(std::unique_ptr<glTFMaterialPbrSpecularGlossiness>& slot, const json& value,
                glTFReadPath& path) {
    glTFMaterialPbrSpecularGlossiness* pbr = beginObject(slot, value);
    return pbr && readBase(*pbr, value, path) && ReadKey(pbr->diffuseFactor, "diffuseFactor", value, path) &&
           ReadKey(pbr->diffuseTexture, "diffuseTexture", value, path) &&
           ReadKey(pbr->glossinessFactor, "glossinessFactor", value, path) &&
           ReadKey(pbr->specularFactor, "specularFactor", value, path) &&
           ReadKey(pbr->specularGlossinessTexture, "specularGlossinessTexture", value, path);
}

bool ReadObject(std::unique_ptr<glTFTextureInfo>& slot, const json& value, glTFReadPath& path) {
    glTFTextureInfo* info = beginObject(slot, value);
    return info && readTextureInfoKeys(*info, value, path);
}

bool ReadObject(std::unique_ptr<glTFMaterialNormalTextureInfo>& slot, const json& value, glTFReadPath& path) {
    glTFMaterialNormalTextureInfo* info = beginObject(slot, value);
    // The shared keys come before scale, so a bad texCoord is reported ahead of a bad scale.
    return info && readTextureInfoKeys(*info, value, path) && ReadKey(info->scale, "scale", value, path);
}

bool ReadObject(std::unique_ptr<glTFMaterialOcclusionTextureInfo>& slot, const json& value,
                glTFReadPath& path) {
    glTFMaterialOcclusionTextureInfo* info = beginObject(slot, value);
    // As with the normal texture, the shared keys are read before the extra one.
    return info && readTextureInfoKeys(*info, value, path) &&
           ReadKey(info->strength, "strength", value, path);
}

bool ReadObject(std::unique_ptr<glTFTexture>& slot, const json& value, glTFReadPath& path) {
    glTFTexture* texture = beginObject(slot, value);
    return texture && readBase(*texture, value, path) &&
           ReadKey(AsIndex(texture->sampler), "sampler", value, path) &&
           ReadKey(AsIndex(texture->source), "source", value, path);
}

// An image may give its data by uri or by buffer view. Both keys are optional, and neither having
// both nor having none is rejected here.
bool ReadObject(std::unique_ptr<glTFImage>& slot, const json& value, glTFReadPath& path) {
    glTFImage* image = beginObject(slot, value);
    return image && readBase(*image, value, path) &&
           ReadKey(AsIndex(image->bufferView), "bufferView", value, path) &&
           ReadKey(image->mimeType, "mimeType", value, path) && ReadKey(image->uri, "uri", value, path);
}

bool ReadObject(std::unique_ptr<glTFSampler>& slot, const json& value, glTFReadPath& path) {
    glTFSampler* sampler = beginObject(slot, value);
    return sampler && readBase(*sampler, value, path) &&
           ReadKey(sampler->magFilter, "magFilter", value, path) &&
           ReadKey(sampler->minFilter, "minFilter", value, path) &&
           ReadKey(sampler->wrapS, "wrapS", value, path) && ReadKey(sampler->wrapT, "wrapT", value, path);
}

// Children are indices, so reading does not recurse through the hierarchy, and a node that lists
// itself or an ancestor passes unnoticed. A matrix is also accepted next to translation, rotation
// and scale; code that builds transforms has to choose.
bool ReadObject(std::unique_ptr<glTFNode>& slot, const json& value, glTFReadPath& path) {
    glTFNode* node = beginObject(slot, value);
    return node && readBase(*node, value, path) && ReadKey(AsIndex(node->camera), "camera", value, path) &&
           ReadKey(AsIndexList(node->children), "children", value, path) &&
           ReadKey(node->matrix, "matrix", value, path) &&
           ReadKey(AsIndex(node->mesh), "mesh", value, path) &&
           ReadKey(node->rotation, "rotation", value, path) && ReadKey(node->scale, "scale", value, path) &&
           ReadKey(AsIndex(node->skin), "skin", value, path) &&
           ReadKey(node->translation, "translation", value, path) &&
           ReadKey(node->weights, "weights", value, path);
}

// Both projection blocks are read before type, and nothing here checks that the block named by
// type is present.
bool ReadObject(std::unique_ptr<glTFCamera>& slot, const json& value, glTFReadPath& path) {
    glTFCamera* camera = beginObject(slot, value);
    return camera && readBase(*camera, value, path) &&
           ReadKey(camera->orthographic, "orthographic", value, path) &&
           ReadKey(camera->perspective, "perspective", value, path) &&
           ReadRequiredKey(camera->type, "type", value, path);
}

bool ReadObject(std::unique_ptr<glTFCameraOrthographic>& slot, const json& value, glTFReadPath& path) {
    glTFCameraOrthographic* camera = beginObject(slot, value);
    return camera && readBase(*camera, value, path) && ReadRequiredKey(camera->xmag, "xmag", value, path) &&
           ReadRequiredKey(camera->ymag, "ymag", value, path) &&
           ReadRequiredKey(camera->zfar, "zfar", value, path) &&
           ReadRequiredKey(camera->znear, "znear", value, path);
}

// zfar is optional only for this projection: glTF treats a perspective camera without it as having
// an infinite far plane. The orthographic reader requires all four of its values.
bool ReadObject(std::unique_ptr<glTFCameraPerspective>& slot, const json& value, glTFReadPath& path) {
    glTFCameraPerspective* camera = beginObject(slot, value);
    return camera && readBase(*camera, value, path) &&
           ReadKey(camera->aspectRatio, "aspectRatio", value, path) &&
           ReadRequiredKey(camera->yfov, "yfov", value, path) && ReadKey(camera->zfar, "zfar", value, path) &&
           ReadRequiredKey(camera->znear, "znear", value, path);
}

// joints holds node indices, while inverseBindMatrices is the index of an accessor. Whether that
// accessor has a matrix for every joint is not tested here.
bool ReadObject(std::unique_ptr<glTFSkin>& slot, const json& value, glTFReadPath& path) {
    glTFSkin* skin = beginObject(slot, value);
    return skin && readBase(*skin, value, path) &&
           ReadKey(AsIndex(skin->inverseBindMatrices), "inverseBindMatrices", value, path) &&
           ReadRequiredKey(AsIndexList(skin->joints), "joints", value, path) &&
           ReadKey(AsIndex(skin->skeleton), "skeleton", value, path);
}

// A channel's sampler index refers to this animation's own samplers, not to the texture samplers
// of the document. Channels are read first, so the index can be checked only after this function
// has finished.
bool ReadObject(std::unique_ptr<glTFAnimation>& slot, const json& value, glTFReadPath& path) {
    glTFAnimation* animation = beginObject(slot, value);
    return animation && readBase(*animation, value, path) &&
           ReadRequiredKey(animation->channels, "channels", value, path) &&
           ReadRequiredKey(animation->samplers, "samplers", value, path);
}

bool ReadObject(std::unique_ptr<glTFAnimationChannel>& slot, const json& value, glTFReadPath& path) {
    glTFAnimationChannel* channel = beginObject(slot, value);
    return channel && readBase(*channel, value, path) &&
           ReadRequiredKey(AsIndex(channel->sampler), "sampler", value, path) &&
           ReadRequiredKey(channel->target, "target", value, path);
}

bool ReadObject(std::unique_ptr<glTFAnimationChannelTarget>& slot, const json& value, glTFReadPath& path) {
    glTFAnimationChannelTarget* target = beginObject(slot, value);
    return target && readBase(*target, value, path) &&
           ReadRequiredKey(AsIndex(target->node), "node", value, path) &&
           ReadRequiredKey(target->path, "path", value, path);
}

// input and output are accessor indices, for the key times and the values. That their counts fit
// together for the chosen interpolation is not tested here.
bool ReadObject(std::unique_ptr<glTFAnimationSampler>& slot, const json& value, glTFReadPath& path) {
    glTFAnimationSampler* sampler = beginObject(slot, value);
    return sampler && readBase(*sampler, value, path) &&
           ReadRequiredKey(AsIndex(sampler->input), "input", value, path) &&
           ReadKey(sampler->interpolation, "interpolation", value, path) &&
           ReadRequiredKey(AsIndex(sampler->output), "output", value, path);
}

}  // namespace ygltf
