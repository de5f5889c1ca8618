#pragma once

#include "platform/engine/detail/DrawGeometry.h"
#include "platform/engine/render/gl/GlScene.h"

namespace Unigine {
namespace detail {

// Uploads an ObjectDynamic's vertices in its own layout (position at location 0,
// normal 1, point size 4, patch id 5) as one surface of whole primitives: a
// point, line or triangle with an index out of range is left out.
void uploadDynamicMesh(const DynamicVertices& dynamic, GlMesh& mesh);
// The GL primitive of an ObjectDynamic surface mode.
GLenum dynamicPrimitive(int mode);
// Values of the attributes a layout leaves out: normal +z, point size 1, patch 0.
void setAbsentDynamicAttributes();

}  // namespace detail
}  // namespace Unigine
