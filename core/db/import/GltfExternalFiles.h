#pragma once

// The external files a glTF document names, read from its bytes (text
// glTF, or the JSON chunk of a binary one) without resolving anything.
#include <string>
#include <vector>

namespace ZKSmartDB {

// Appends the buffer and image URIs, embedded data left out; false when the
// bytes hold no glTF document.
bool ListGltfExternalUris(const std::string& bytes, std::vector<std::wstring>& uris);
// A relative path that stays below its folder: no scheme, root, escape, "." or "..".
bool IsUriInFolder(const std::wstring& uri);

}  // namespace ZKSmartDB
