#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "core/tool/formats/gltf/detail/glTFUriPath.h"
#include "core/tool/formats/gltf/glTF.h"

// The file level of the glTF library: text glTF (".gltf"), GLB (binary glTF,
// version 2 written, versions 1 and 2 read) and b3dm (the 3D Tiles batched
// model: header, feature table, batch table, then a GLB). Integers of the
// binary containers are 32-bit unsigned little-endian. Documents are returned
// to the caller; a failure carries its error text, which is empty where noted.
// The writers fail with "invalid map<K, T> key" on an enumeration value
// outside its table.
//
// While a document is in memory the b3dm batch hierarchy is held in
// asset.extras["batchInfo"]. A batch table that does not parse, and a batch
// table, asset extras or batchInfo of the wrong kind, fail the call with the
// JSON library's text of the failure.
namespace ygltf {

// An open file; the stream readers close it on every path.
using glTFFileHandle = detail::FileHandle;

// The JSON alone; buffers and images are not loaded.
Result<std::unique_ptr<glTF>> ReadGltfText(const std::string& fileName);

// The JSON, indented by 2 spaces, then the buffer files next to it; a buffer
// file that cannot be written fails the call.
Status WriteGltfText(const std::string& fileName, const glTF& document);

// A GLB or b3dm file, told apart by its magic, with every buffer loaded (the
// binary chunk into the first buffer, the others from their uris); images are
// not decoded.
Result<std::unique_ptr<glTF>> ReadGltfBinaryFile(const std::string& fileName);

// What the binary readers load besides the document's JSON.
struct glTFGlbReadOptions {
    // The binary chunk into the first buffer, and every other buffer from its uri.
    bool bufferData = true;
    // The document's images, decoded.
    bool images = false;
    // Missing or damaged external resources are skipped instead of failing.
    bool lenient = false;
};

// Reads a GLB, or a b3dm when the magic says so, from the current position.
// Relative uris are resolved against `directory`. A GLB version 2 whose length
// ends with its JSON chunk has no binary chunk; its first buffer is then an
// ordinary one. `batchHierarchy` is stored into the asset extras as
// "batchInfo" unless it is empty (null, {} or []). Every length read is checked
// against the bytes left in the file before anything is allocated. A JSON
// chunk that is no glTF document, and buffers or images that cannot be loaded,
// fail the call without an error text.
Result<std::unique_ptr<glTF>> ReadGlbStream(glTFFileHandle file, const std::string& directory,
                                            const glTFGlbReadOptions& options, const nlohmann::json& batchHierarchy);

// The rest of a b3dm whose magic has been read: the current header or one of
// the two older ones, the batch table, then the GLB (which must not be a b3dm
// again). The batch hierarchy comes from the tile's own batch table;
// `batchHierarchy` is not used.
Result<std::unique_ptr<glTF>> ReadB3dmStream(glTFFileHandle file, const std::string& directory,
                                             const glTFGlbReadOptions& options, const nlohmann::json& batchHierarchy);

// Writes a GLB, or a b3dm when asB3dm is set, with the first buffer's data as
// the binary chunk (left out when the document has no buffer or the first is
// empty); the first buffer's uri becomes empty. A b3dm carries
// asset.extras["batchInfo"] as its batch table hierarchy and its
// "instancesLength" as BATCH_LENGTH; the asset extras are left out of the GLB's
// JSON but stay in the document. The GLB of a b3dm starts and ends on an 8-byte
// boundary, its last chunk padded (zeros, or spaces for the JSON chunk) as far
// as needed. A document without an asset, or whose
// first buffer holds more data than its byteLength rounded up to a multiple of
// 4, is refused before the file is created.
Status WriteGltfBinary(const std::string& fileName, glTF& document, bool asB3dm);

// The name up to and including its last "/"; without one, up to and including
// its last "\"; "" when it has neither.
std::string DirectoryOfPath(const std::string& fileName);

}  // namespace ygltf
