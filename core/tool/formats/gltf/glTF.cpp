/*
 * Looks up document objects by index, with one find specialization per supported type that picks
 * its list and leaves the range rules to elementAt.
 */
#include "core/tool/formats/gltf/glTF.h"

namespace ygltf {
namespace {

template <typename T>
Result<T*> elementAt(const std::vector<std::unique_ptr<T>>& list, int index) {
    // Tested before the cast, since -1 as size_t would be huge and fail as out of range instead of
    // meaning "none".
    if (index < 0) return static_cast<T*>(nullptr);
    if (static_cast<size_t>(index) >= list.size()) return Status::Failure("invalid vector<T> subscript");
    // The document keeps ownership; callers get a plain pointer.
    return list[static_cast<size_t>(index)].get();
}

}  // namespace

template <>
Result<glTFAccessor*> glTF::find<glTFAccessor>(int index) const {
    return elementAt(accessors, index);
}
template <>
Result<glTFBufferView*> glTF::find<glTFBufferView>(int index) const {
    return elementAt(bufferViews, index);
}
template <>
Result<glTFBuffer*> glTF::find<glTFBuffer>(int index) const {
    return elementAt(buffers, index);
}
template <>
Result<glTFMesh*> glTF::find<glTFMesh>(int index) const {
    return elementAt(meshes, index);
}
template <>
Result<glTFNode*> glTF::find<glTFNode>(int index) const {
    return elementAt(nodes, index);
}
template <>
Result<glTFTexture*> glTF::find<glTFTexture>(int index) const {
    return elementAt(textures, index);
}

}  // namespace ygltf
