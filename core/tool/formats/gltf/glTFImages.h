#pragma once

#include <string>

#include "core/tool/formats/gltf/glTF.h"

// Decoding of a document's images into their `data`: from buffer views, from
// base64 "data:" URIs and from files next to the document (the directory is
// prepended unchanged). Embedded images are always decoded as 8-bit images;
// image files named ".hdr" or ".exr" as floating-point ones. A buffer view
// index or its buffer index beyond the document's lists fails the call with
// "invalid vector<T> subscript", lenient or not.
namespace ygltf {

// Every image; lenient: an image that cannot be decoded is skipped.
Status DecodeImages(glTF& document, const std::string& directory, bool lenient);

// Only images in buffer views or "data:" URIs, never lenient; images with file
// uris keep their data.
Status DecodeEmbeddedImages(glTF& document);

}  // namespace ygltf
