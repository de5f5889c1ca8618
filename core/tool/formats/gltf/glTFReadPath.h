#pragma once

#include <string>
#include <vector>

namespace ygltf {

// The keys from the document root down to the key being read; positions
// inside arrays are never entries. A new path holds the single entry "glTF".
class glTFReadPath {
public:
    glTFReadPath();

    void Push(const std::string& key);
    void Pop();
    const std::vector<std::string>& Keys() const { return m_keys; }

    // Every entry preceded by "/", for example "/glTF/accessors/count".
    std::string Text() const;

private:
    std::vector<std::string> m_keys;
};

}  // namespace ygltf
