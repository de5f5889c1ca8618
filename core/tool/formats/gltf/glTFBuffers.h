#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/tool/formats/gltf/glTF.h"

// The bytes behind a document's buffers: files next to the document and
// base64 "data:" URIs. The directory is prepended unchanged to every file uri,
// so it ends with a separator unless it is empty. A uri that leaves the
// directory (absolute, or with ".." segments) is treated as a file that cannot
// be opened.
namespace ygltf {

// Gives every buffer with a uri its bytes; buffers with an empty uri keep
// theirs. Lenient: a buffer that cannot be loaded is skipped and a size that
// differs from byteLength is kept.
Status ResolveBuffers(glTF& document, const std::string& directory, bool lenient);

// As ResolveBuffers, never lenient, for one kind of buffer only: "data:"
// buffers when embeddedOnly is set, file buffers otherwise.
Status ResolveBuffersOfKind(glTF& document, const std::string& directory, bool embeddedOnly);

// Writes the bytes of every buffer to the file its uri names; "data:" buffers
// travel in their uri and are left alone. A file that cannot be written
// completely, or a uri that is empty or leaves the directory, fails the call
// with "cannot write file " + path, or is skipped when lenient.
Status WriteBufferFiles(const glTF& document, const std::string& directory, bool lenient);

// A whole regular file. One that cannot be read fails with "could not open
// file " + path, or gives no bytes when lenient.
Result<std::vector<std::uint8_t>> ReadFileBytes(const std::string& path, bool lenient);

// Standard base64; decoding stops silently at "=", at the end, or at any
// character outside the alphabet. A single leftover character gives nothing.
std::vector<std::uint8_t> DecodeBase64(const std::string& text);

bool HasPrefix(const std::string& text, const std::string& prefix);

}  // namespace ygltf
