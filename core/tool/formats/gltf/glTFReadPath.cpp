/*
 * Keeps the keys as a stack, so a Push needs its own Pop afterwards, and joins them into text on
 * request.
 */
#include "core/tool/formats/gltf/glTFReadPath.h"

namespace ygltf {

glTFReadPath::glTFReadPath() : m_keys{"glTF"} {}

void glTFReadPath::Push(const std::string& key) {
    m_keys.push_back(key);
}

void glTFReadPath::Pop() {
    if (!m_keys.empty()) m_keys.pop_back();
}

std::string glTFReadPath::Text() const {
    std::string text;
    for (const std::string& key : m_keys) text += "/" + key;
    return text;
}

}  // namespace ygltf
