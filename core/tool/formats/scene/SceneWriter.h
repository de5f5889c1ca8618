#pragma once

#include <memory>

#include "core/tool/formats/gltf/glTF.h"
#include "core/tool/formats/scene/SceneGroup.h"
#include "platform/format/CZKFTEncodeOpt.h"

namespace ygltf {

// Converts a scene model into a new document. Every mesh primitive is stored
// compressed with "TORVE_primitive_compression" (null options use the default
// ones); skins and animations go to typed buffer views placed after the
// compressed blocks of their buffer, on 4-byte boundaries. Buffers are made by
// the name that meshes, skins and animations give (`path`); images go to the
// buffer with the empty name, as do PBR records when there is no mesh.
//
// Fails when a primitive does not compress,
// a sampling or interpolation value lies outside the tables ("invalid map<K,
// T> key") or extras are of the wrong kind (the json type error 305). An
// animation without keys is left out.
Result<std::unique_ptr<glTF>> SceneToGltf(const SceneGroup& scene, const ZKSmartLzma::CZKFTEncodeOpt* options);

}  // namespace ygltf
