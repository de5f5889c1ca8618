#include "platform/engine/render/gl/shaders/Shaders.h"

namespace Unigine {
namespace detail {

// The volume a decal triangle paints: the triangle and its copy one radius
// below it along the decal's -z, with the triangle's corners and texcoords on
// every vertex. Positions are in the decal's space.
const char* const DECAL_VOLUME_VERTEX_SHADER = R"glsl(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_corner0;
layout(location = 2) in vec3 a_corner1;
layout(location = 3) in vec3 a_corner2;
layout(location = 4) in vec2 a_uv0;
layout(location = 5) in vec2 a_uv1;
layout(location = 6) in vec2 a_uv2;

uniform mat4 u_modelview;
uniform mat4 u_projection;

flat out vec3 v_corner0;
flat out vec3 v_corner1;
flat out vec3 v_corner2;
flat out vec2 v_uv0;
flat out vec2 v_uv1;
flat out vec2 v_uv2;

void main() {
    v_corner0 = a_corner0;
    v_corner1 = a_corner1;
    v_corner2 = a_corner2;
    v_uv0 = a_uv0;
    v_uv1 = a_uv1;
    v_uv2 = a_uv2;
    gl_Position = u_projection * (u_modelview * vec4(a_position, 1.0));
}
)glsl";

// Drawn over the back faces of the volume, so each pixel once per triangle:
// the surface already drawn there (depth buffer) is brought into the decal's
// space and painted when it lies inside the triangle's volume and its
// material mask shares a bit with the decal's. The surface's normal lights it.
const char* const DECAL_VOLUME_FRAGMENT_SHADER = R"glsl(
flat in vec3 v_corner0;
flat in vec3 v_corner1;
flat in vec3 v_corner2;
flat in vec2 v_uv0;
flat in vec2 v_uv1;
flat in vec2 v_uv2;

layout(location = 0) out vec4 o_color;

layout(binding = 0) uniform sampler2D u_albedo;
layout(binding = 1) uniform sampler2D u_depth;
layout(binding = 2) uniform usampler2D u_surfaceMask;
layout(binding = 3) uniform sampler2D u_normal;
uniform mat4 u_inverseProjection;  // target clip space to camera space
uniform mat4 u_cameraToDecal;
uniform vec2 u_targetSize;
uniform float u_radius;
uniform vec4 u_albedoColor;
uniform vec4 u_uvTransform;
uniform uint u_materialMask;
uniform int u_lit;
uniform vec3 u_lightDirection;
uniform vec3 u_lightColor;
uniform vec3 u_ambient;

void main() {
    ivec2 texel = ivec2(gl_FragCoord.xy);
    float depth = texelFetch(u_depth, texel, 0).r;
    // Depth 0 is the far end of the reversed depth: no surface.
    if (depth <= 0.0) discard;
    if ((texelFetch(u_surfaceMask, texel, 0).r & u_materialMask) == 0u) discard;
    vec4 camera = u_inverseProjection * vec4(gl_FragCoord.xy / u_targetSize * 2.0 - 1.0, depth, 1.0);
    vec3 p = (u_cameraToDecal * vec4(camera.xyz / camera.w, 1.0)).xyz;
    vec2 e1 = v_corner1.xy - v_corner0.xy;
    vec2 e2 = v_corner2.xy - v_corner0.xy;
    vec2 d = p.xy - v_corner0.xy;
    float area = e1.x * e2.y - e2.x * e1.y;
    float b1 = (d.x * e2.y - e2.x * d.y) / area;
    float b2 = (e1.x * d.y - d.x * e1.y) / area;
    vec3 weights = vec3(1.0 - b1 - b2, b1, b2);
    if (any(lessThan(weights, vec3(0.0)))) discard;
    float top = dot(weights, vec3(v_corner0.z, v_corner1.z, v_corner2.z));
    if (p.z > top || p.z < top - u_radius) discard;
    vec2 uv = weights.x * v_uv0 + weights.y * v_uv1 + weights.z * v_uv2;
    vec4 albedo = texture(u_albedo, uv * u_uvTransform.xy + u_uvTransform.zw) * u_albedoColor;
    vec3 color = albedo.rgb;
    vec4 normal = texelFetch(u_normal, texel, 0);
    if (u_lit != 0 && normal.a > 0.0) {
        float lambert = max(dot(normalize(normal.xyz * 2.0 - 1.0), u_lightDirection), 0.0);
        color *= u_ambient + u_lightColor * lambert;
    }
    o_color = vec4(color, albedo.a);
}
)glsl";

}  // namespace detail
}  // namespace Unigine
