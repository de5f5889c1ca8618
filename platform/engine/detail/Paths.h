#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Unigine {
namespace detail {

// Data folder that relative paths start from ("" = the working folder).
void setDataPath(const std::string& path);
const std::string& getDataPath();

// "\" becomes "/", a relative path is joined to the data path.
std::string absolutePath(const char* path);
// absolutePath, then a path missing as spelled is looked up component by
// component ignoring case; the spelled path when nothing matches.
std::string resolveExisting(const char* path);

// Whole file; false (with the reason) when missing, unreadable or above limit bytes.
bool readFile(const char* path, std::vector<uint8_t>& bytes, std::string& reason,
              size_t limit = size_t(1) << 31);
// Writes the file, making its folders.
bool writeFile(const char* path, const void* data, size_t size, std::string& reason);
// Makes the folders of a file path.
bool makeFoldersFor(const std::string& file);

}  // namespace detail
}  // namespace Unigine
