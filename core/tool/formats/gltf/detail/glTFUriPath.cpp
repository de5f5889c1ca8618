/*
 * Opens files and checks or builds the paths of resources named by uris.
 */
#include "core/tool/formats/gltf/detail/glTFUriPath.h"

#include <algorithm>

#include "core/tool/util/CZKTLStrTool.h"

namespace ygltf::detail {

FileHandle OpenFile(const std::string& path, const char* mode) {
    // If fopen fails the handle is null, and unique_ptr then never calls the closer.
    return FileHandle(std::fopen(WithForwardSlashes(path).c_str(), mode));
}

bool IsContainedUri(const std::string& uri) {
    if (uri.empty()) return true;
    if (uri.front() == '/' || uri.front() == '\\') return false;
    std::size_t begin = 0;
    while (begin <= uri.size()) {
        const std::size_t end = std::min(uri.find_first_of("/\\", begin), uri.size());
        // Whole segments are compared: "a/../b" fails at its second segment, while "..a" passes.
        if (uri.compare(begin, end - begin, "..") == 0) return false;
        // After the last segment this is size + 1, which ends the loop.
        begin = end + 1;
    }
    return true;
}

std::string UriFilePath(const std::string& directory, const std::string& uri) {
    return directory + CZKTLStrTool::CvtWStrToAnsi(CZKTLStrTool::CvtUtf8ToWStr(uri));
}

std::string WithForwardSlashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

}  // namespace ygltf::detail
