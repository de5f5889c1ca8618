/*
 * Translates sampling values between the program's small integers and glTF sampler codes through
 * three constant tables: one shared by both wrap directions, one for magnification and one for
 * minification. Each table is a function-local static, built on first use and only read
 * afterwards. Writing looks a value up directly, while reading first handles the absent code. Any
 * other number a table does not hold throws from the one shared lookup.
 */
#include "core/tool/formats/scene/detail/SceneSamplerTables.h"

#include <map>
#include <stdexcept>
#include <utility>

namespace ygltf::detail {
namespace {

// Program value to glTF code, with the reverse table built from it once.
class SamplerTable {
public:
    SamplerTable(std::initializer_list<std::pair<const int, int>> entries) : m_toGltf(entries) {
        // emplace keeps the first entry for a repeated code, so the codes of a table must be
        // distinct for both directions to agree.
        for (const auto& [value, code] : m_toGltf) m_fromGltf.emplace(code, value);
    }

    int ToGltf(int value) const { return lookup(m_toGltf, value); }
    int FromGltf(int code) const { return lookup(m_fromGltf, code); }

private:
    static int lookup(const std::map<int, int>& table, int key) {
        auto entry = table.find(key);
        if (entry == table.end()) throw std::out_of_range("invalid map<K, T> key");
        return entry->second;
    }

    std::map<int, int> m_toGltf;
    std::map<int, int> m_fromGltf;
};

constexpr int kAbsentCode = -1;

const SamplerTable& wrapTable() {
    static const SamplerTable table{{1, 10497}, {2, 33071}, {3, 33648}};
    return table;
}

const SamplerTable& magFilterTable() {
    static const SamplerTable table{{1, 9729}, {2, 9728}};
    return table;
}

const SamplerTable& minFilterTable() {
    static const SamplerTable table{{1, 9729}, {2, 9728}, {3, 9987}, {4, 9984}, {5, 9985}, {6, 9986}};
    return table;
}

int fromGltf(const SamplerTable& table, int code, int absentValue) {
    // The absent code is tested before the lookup because no table holds -1 and the lookup would
    // throw. With the magnification table, 9728 gives 2.
    return code == kAbsentCode ? absentValue : table.FromGltf(code);
}

}  // namespace

glTFSamplerWrapS ToGltfWrapS(int wrap) {
    return static_cast<glTFSamplerWrapS>(wrapTable().ToGltf(wrap));
}

glTFSamplerWrapT ToGltfWrapT(int wrap) {
    return static_cast<glTFSamplerWrapT>(wrapTable().ToGltf(wrap));
}

glTFSamplerMagFilter ToGltfMagFilter(int filter) {
    return static_cast<glTFSamplerMagFilter>(magFilterTable().ToGltf(filter));
}

glTFSamplerMinFilter ToGltfMinFilter(int filter) {
    return static_cast<glTFSamplerMinFilter>(minFilterTable().ToGltf(filter));
}

int FromGltfWrap(int code) {
    return fromGltf(wrapTable(), code, SceneTextureInfo{}.wrapS);
}

int FromGltfMagFilter(int code) {
    return fromGltf(magFilterTable(), code, SceneTextureInfo{}.magFilter);
}

int FromGltfMinFilter(int code) {
    return fromGltf(minFilterTable(), code, SceneTextureInfo{}.minFilter);
}

}  // namespace ygltf::detail
