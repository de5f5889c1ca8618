#include "platform/engine/render/gl/shaders/Shaders.h"

namespace Unigine {
namespace detail {

// The left eye (unit 0) on the left half, the right eye (unit 1) on the right,
// each squeezed to half the width.
const char* const STEREO_HORIZONTAL_FRAGMENT_SHADER = R"glsl(
in vec2 v_uv;
layout(location = 0) out vec4 o_color;
layout(binding = 0) uniform sampler2D u_left;
layout(binding = 1) uniform sampler2D u_right;
void main() {
    bool left = v_uv.x < 0.5;
    vec2 uv = vec2(fract(v_uv.x * 2.0), v_uv.y);
    o_color = left ? texture(u_left, uv) : texture(u_right, uv);
}
)glsl";

}  // namespace detail
}  // namespace Unigine
