#pragma once

#include <string>

#include "core/tool/formats/builder/detail/GltfSenceState.h"
#include "core/tool/geometry/GeoToolMaps.h"

// The building steps of the writing side of CZKTLGltfSence.
namespace ZKSmartTool::detail {

// Appends one primitive per triangle set and per step-line record of `map` to
// `mesh`, which is made (and added to the scene) at the first primitive when it
// is null; returns the mesh, null when nothing was made.
ygltf::SceneMesh* AddMapPrimitives(SZKTLGltfSenceState& state, const ZKSmartPyramid::MatMap& map,
                                   ygltf::SceneMesh* mesh);

// Splits a batch-mode map: blended, textured and edge-line materials go to `rest`
// as they are; the others are merged into one entry of `merged` whose vertices
// carry their material index, and the scene's PBR records become theirs.
void SplitBatchMap(SZKTLGltfSenceState& state, const ZKSmartPyramid::MatMap& map, ZKSmartPyramid::MatMap& merged,
                   ZKSmartPyramid::MatMap& rest);

// The scene material of a record, made once per distinct record.
ygltf::SceneMaterial* ToSceneMaterial(SZKTLGltfSenceState& state, const ZKSmartPyramid::SZKTLMat& mat);

// The scene texture of a source texture path, made once per resolved file;
// null when the file cannot be found, read or written.
ygltf::SceneTexture* ToSceneTexture(SZKTLGltfSenceState& state, const std::wstring& source);

// Finds a source texture and, unless it already lies where the output expects
// it, writes it into the output folder under the MD5 of its content. Returns
// the name the scene refers to it by ("" when there is none) and sets
// `resolved` to the file the texture is read from.
std::wstring PlaceTextureFile(SZKTLGltfSenceState& state, const std::wstring& source, std::wstring& resolved);

// The comparison form: "/" separators, lower case.
std::wstring KeyPath(const std::wstring& path);

}  // namespace ZKSmartTool::detail
