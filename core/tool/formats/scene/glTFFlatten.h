#pragma once

#include "core/tool/formats/gltf/glTF.h"
#include "core/tool/formats/scene/SceneGroup.h"

namespace ygltf {

// Appends a primitive stored in plain accessors to a scene primitive: one
// vertex list per known attribute, then the points, lines or triangles its mode
// implies, with or without an index accessor. TRIANGLE_STRIP alternates the
// winding of every second triangle; LINES gives its vertex pairs and sets the
// scene mode to 1. An attribute without an accessor (-1), or an accessor whose
// view is not valid, contributes nothing; an invalid index accessor gives no
// points, lines or triangles, and a point, line or triangle whose index reaches
// past the positions (those held before included) is left out. An accessor,
// buffer view or buffer index beyond the document's lists fails with "invalid
// vector<T> subscript", leaving what was appended so far.
Status FlattenPrimitive(const glTF& document, const glTFMeshPrimitive& primitive, ScenePrimitive& scenePrimitive);

// The node's local transform T * R * S * M (column vectors, column-major).
SceneMatrix GetNodeTransform(const glTFNode& node);

}  // namespace ygltf
