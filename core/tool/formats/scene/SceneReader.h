#pragma once

#include <memory>

#include "core/tool/formats/gltf/glTF.h"
#include "core/tool/formats/scene/SceneGroup.h"

namespace ygltf {

// Converts a loaded document (buffer data and images present) into a new scene
// model, with node transforms updated. Geometry comes from
// "KHR_draco_mesh_compression" first, else from "TORVE_primitive_compression",
// else from the plain accessors.
//
// Fails when compressed geometry has no buffer view, lies outside its buffer's
// data, does not decode, or decodes to triangles that name a vertex past its
// positions (plain accessors leave such points, lines and triangles out, as
// FlattenPrimitive does); also when a document or model index lies beyond its
// list, a sampler value outside the tables or an extras member is of the wrong
// kind, with the text of the failure ("invalid vector<T> subscript", "invalid
// map<K, T> key", the json type error).
Result<std::unique_ptr<SceneGroup>> GltfToScene(const glTF& document);

}  // namespace ygltf
