#include "platform/engine/render/gl/shaders/Shaders.h"

namespace Unigine {
namespace detail {

// GUI pixels (top-left origin) to clip space of the flipped targets, where row 0 is the top.
const char* const GUI_VERTEX_SHADER = R"glsl(
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_texcoord;
uniform vec2 u_size;
out vec2 v_texcoord;
void main() {
    v_texcoord = a_texcoord;
    gl_Position = vec4(a_position / u_size * 2.0 - 1.0, 0.0, 1.0);
}
)glsl";

const char* const GUI_FRAGMENT_SHADER = R"glsl(
in vec2 v_texcoord;
layout(location = 0) out vec4 o_color;
layout(binding = 0) uniform sampler2D u_texture;
uniform vec4 u_color;
void main() {
    o_color = texture(u_texture, v_texcoord) * u_color;
}
)glsl";

}  // namespace detail
}  // namespace Unigine
