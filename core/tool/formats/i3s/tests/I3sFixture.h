#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "core/tool/util/CZKTLStrTool.h"
#include "testing/TempDir.h"

// Little-endian bytes of a geometry buffer, appended value by value.
class BufferBytes
{
public:
    template <typename T>
    BufferBytes& add(T value)
    {
        char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        m_bytes.append(bytes, sizeof(T));
        return *this;
    }
    std::size_t size() const { return m_bytes.size(); }
    const std::string& bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

// A layer folder below a temporary folder: root = the temporary folder,
// layer path = "/layer".
class I3sFolder
{
public:
    std::wstring root() const
    {
        std::wstring root = m_dir.wide();
        root.pop_back();
        return root;
    }
    std::wstring layerPath() const { return L"/layer"; }
    // `relative` is below the layer folder, without a leading "/".
    void write(const std::string& relative, const std::string& content) const
    {
        m_dir.write("layer/" + relative, content);
    }
    const TempDir& dir() const { return m_dir; }

private:
    TempDir m_dir;
};
