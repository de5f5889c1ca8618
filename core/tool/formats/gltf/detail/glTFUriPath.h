#pragma once

#include <cstdio>
#include <memory>
#include <string>

// File names of the glTF containers and of the resources their uris name.
namespace ygltf::detail {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Opens a file with an fopen mode; "\" separators are accepted.
FileHandle OpenFile(const std::string& path, const char* mode);

// True for a uri that stays inside the document's folder: not absolute and
// without ".." segments ("/" and "\" both separate segments).
bool IsContainedUri(const std::string& uri);

// The directory followed by the uri in the file system's encoding.
std::string UriFilePath(const std::string& directory, const std::string& uri);

// The path with every "\" replaced by "/".
std::string WithForwardSlashes(std::string path);

}  // namespace ygltf::detail
