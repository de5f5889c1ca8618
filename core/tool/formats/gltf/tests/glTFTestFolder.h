#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/tool/formats/gltf/glTF.h"
#include "testing/TempDir.h"

// A temporary folder for one test, removed with everything in it, with a
// "doc" subfolder.
class glTFTestFolder {
public:
    glTFTestFolder() { std::filesystem::create_directories(m_dir.path() / "doc"); }

    // Path of an entry, as text.
    std::string operator/(const std::string& relative) const { return m_dir.file(relative); }
    // The "doc" subfolder with a final "/": documents live there, so that ".."
    // uris can point at real files outside it.
    std::string Documents() const { return (m_dir.path() / "doc").string() + "/"; }

    void Write(const std::string& relative, const std::string& bytes) const { m_dir.write(relative, bytes); }
    std::string Read(const std::string& relative) const { return m_dir.read(relative); }
    bool Exists(const std::string& relative) const { return m_dir.exists(relative); }

private:
    TempDir m_dir{"gltf_files"};
};

// Little-endian 32-bit words of the binary containers.
inline std::string LittleEndianWord(std::uint32_t word) {
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((word >> shift) & 0xFF));
    return bytes;
}

inline std::uint32_t WordAt(const std::string& bytes, std::size_t offset) {
    std::uint32_t word = 0;
    for (int i = 3; i >= 0; --i) word = (word << 8) | static_cast<unsigned char>(bytes.at(offset + i));
    return word;
}

inline std::vector<std::uint8_t> Bytes(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// A document with an asset and, unless byteLength is negative, one buffer.
inline std::unique_ptr<ygltf::glTF> DocumentWithBuffer(int byteLength, const std::string& data) {
    auto document = std::make_unique<ygltf::glTF>();
    document->asset = std::make_unique<ygltf::glTFAsset>();
    document->asset->version = "2.0";
    if (byteLength >= 0) {
        auto buffer = std::make_unique<ygltf::glTFBuffer>();
        buffer->byteLength = byteLength;
        buffer->data = Bytes(data);
        document->buffers.push_back(std::move(buffer));
    }
    return document;
}
