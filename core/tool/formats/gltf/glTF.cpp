#include "core/tool/formats/gltf/glTF.h"

#include <stdexcept>

namespace ygltf {
namespace {

template <typename T>
T* elementAt(const std::vector<std::unique_ptr<T>>& list, int index) {
    if (index < 0) return nullptr;
    if (static_cast<size_t>(index) >= list.size()) throw std::out_of_range("invalid vector<T> subscript");
    return list[static_cast<size_t>(index)].get();
}

}  // namespace

template <>
glTFAccessor* glTF::get<glTFAccessor>(int index) const {
    return elementAt(accessors, index);
}
template <>
glTFBufferView* glTF::get<glTFBufferView>(int index) const {
    return elementAt(bufferViews, index);
}
template <>
glTFBuffer* glTF::get<glTFBuffer>(int index) const {
    return elementAt(buffers, index);
}
template <>
glTFMesh* glTF::get<glTFMesh>(int index) const {
    return elementAt(meshes, index);
}
template <>
glTFNode* glTF::get<glTFNode>(int index) const {
    return elementAt(nodes, index);
}
template <>
glTFTexture* glTF::get<glTFTexture>(int index) const {
    return elementAt(textures, index);
}

}  // namespace ygltf
