/*
 * GLSL for meshes, points and lines, for full-screen passes over finished targets and for a
 * compute pass that marks elements in view. The mesh vertex shader places each vertex, by its
 * patch's matrix rows if compiled in, and passes the patch id on flat. The fragment shader runs
 * its compiled-in discards first, then writes an id colour, a flat edge colour or the shaded
 * albedo. Its second output, with alpha above 0 where selected, is the kind of mark the outline
 * pass searches for. Patch tables are 1024 texels wide: id 2050 is at texel (2, 2). The sources
 * hold no version line, so one must be put in front, with the defines after it.
 */
#include "platform/engine/render/gl/shaders/Shaders.h"

namespace Unigine {
namespace detail {

// Vertex layouts: meshes (position, normal, texcoords 0 and 1) or, with
// DYNAMIC, ObjectDynamic's (position, normal, point size, patch id). POINTS
// sizes the points: size x primitive_size pixels, or world units with u_pointWorld.
const char* const MESH_VERTEX_SHADER = TABLE_LOOKUP_GLSL R"glsl(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
#ifdef DYNAMIC
layout(location = 4) in float a_size;
layout(location = 5) in float a_patch;
#else
layout(location = 2) in vec2 a_texcoord0;
layout(location = 3) in vec2 a_texcoord1;
#endif

uniform mat4 u_modelview;
uniform mat4 u_projection;
uniform mat4 u_model;
uniform mat3 u_normalToWorld;
uniform vec4 u_uvTransform;
#ifdef POINTS
uniform float u_pointSize;      // primitive_size
uniform int u_pointWorld;       // sizes in world units
uniform float u_pixelsPerUnit;  // at distance 1
#endif

out vec3 v_world;
out vec3 v_view;
out vec3 v_normal;
out vec2 v_uv;
flat out int v_patch;
flat out int v_pbrMat;  // PBR record: texcoord 1 x; none on ObjectDynamic

#ifdef PATCH_ROWS
layout(binding = 1) uniform sampler2D u_patchRow0;
layout(binding = 2) uniform sampler2D u_patchRow1;
layout(binding = 3) uniform sampler2D u_patchRow2;
#endif
// An id render looks the patch's entries up once a vertex: v_patch is flat, so
// every fragment takes the provoking vertex's, as a lookup per fragment would.
#if defined(ID_RENDER) && defined(PATCH_VISIBLE)
layout(binding = 5) uniform sampler2D u_patchVisible;
flat out vec4 v_patchVisible;
#endif
#if defined(ID_RENDER) && defined(PATCH_COLOR)
layout(binding = 4) uniform sampler2D u_patchColor;
flat out vec4 v_patchColor;
#endif

void main() {
    vec4 position = vec4(a_position, 1.0);
    vec3 normal = a_normal;
#ifdef DYNAMIC
    v_patch = int(a_patch);
    v_pbrMat = -1;
    vec2 texcoord0 = vec2(0.0);
#else
    v_patch = int(a_texcoord1.y);
    v_pbrMat = int(a_texcoord1.x);
    vec2 texcoord0 = a_texcoord0;
#endif
    ivec2 texel = ivec2(v_patch % 1024, v_patch / 1024);
#if defined(ID_RENDER) && defined(PATCH_VISIBLE)
    v_patchVisible = texelFetch(u_patchVisible, tableAt(5, texel), 0);
#endif
#if defined(ID_RENDER) && defined(PATCH_COLOR)
    v_patchColor = texelFetch(u_patchColor, tableAt(4, texel), 0);
#endif
#ifdef PATCH_ROWS
    mat4 rows = mat4(texelFetch(u_patchRow0, tableAt(1, texel), 0), texelFetch(u_patchRow1, tableAt(2, texel), 0),
                     texelFetch(u_patchRow2, tableAt(3, texel), 0), vec4(0.0, 0.0, 0.0, 1.0));
    mat4 placement = transpose(rows);
    position = placement * position;
    normal = transpose(inverse(mat3(placement))) * normal;
#endif
    v_world = (u_model * position).xyz;
    v_view = (u_modelview * position).xyz;
    v_normal = u_normalToWorld * normal;
    v_uv = texcoord0 * u_uvTransform.xy + u_uvTransform.zw;
    gl_Position = u_projection * (u_modelview * position);
#ifdef POINTS
    float pixels = a_size * u_pointSize;
    if (u_pointWorld != 0) pixels *= u_pixelsPerUnit / max(gl_Position.w, 1e-6);
    gl_PointSize = max(pixels, 1.0);
#endif
}
)glsl";

// Features are compiled in by defines (llvmpipe runs both sides of a branch):
// PATCH_COLOR, PATCH_PBRMAT, PATCH_VISIBLE, HOLES, DEPTH_MASK, BOARD_MASK, BOARD_ID, LIT,
// POINT_IMAGE (vir_image over each point), DECAL (only over surfaces whose
// material mask shares a bit with the decal's), ALPHA_TEST, ID_RENDER (the id
// colour alone; the colour is looked at only for the alpha test).
const char* const MESH_FRAGMENT_SHADER = TABLE_LOOKUP_GLSL R"glsl(
in vec3 v_world;
in vec3 v_view;
in vec3 v_normal;
in vec2 v_uv;
flat in int v_patch;
flat in int v_pbrMat;

layout(location = 0) out vec4 o_color;
layout(location = 1) out vec4 o_auxiliary;
layout(location = 2) out vec4 o_normal;
layout(location = 3) out uint o_mask;

layout(binding = 0) uniform sampler2D u_albedo;
uniform vec4 u_albedoColor;
uniform int u_idOutput;     // the material's select_mode is 0 or more; other materials draw black in id renders
uniform vec3 u_lightDirection;  // toward the light, world
uniform mat3 u_viewNormalToWorld;
uniform vec3 u_lightColor;
uniform vec3 u_ambient;
uniform int u_auxiliary;
uniform vec4 u_auxiliaryColor;
uniform int u_flat;         // edge lines: one colour
uniform vec4 u_flatColor;
uniform int u_depthMaskMode;  // depth_mask_mesh_base rendMode
uniform mat4 u_maskModelview;
uniform mat4 u_maskProjection;
layout(binding = 4) uniform sampler2D u_patchColor;
layout(binding = 5) uniform sampler2D u_patchVisible;
layout(binding = 6) uniform sampler2D u_boardDepth;
layout(binding = 7) uniform sampler2D u_holeId;
layout(binding = 8) uniform sampler2D u_holeIndex;
layout(binding = 9) uniform sampler2D u_holePlane;
layout(binding = 10) uniform sampler2D u_boardId;
layout(binding = 11) uniform sampler2D u_pointImage;
layout(binding = 12) uniform usampler2D u_surfaceMask;
layout(binding = 13) uniform sampler2D u_patchPbrMat;
uniform uint u_materialMask;
#if defined(ID_RENDER) && defined(PATCH_VISIBLE)
flat in vec4 v_patchVisible;
#endif
#if defined(ID_RENDER) && defined(PATCH_COLOR)
flat in vec4 v_patchColor;
#endif
// The fragment's entry of a patch table: the vertex's in id renders.
#ifdef ID_RENDER
#define PATCH_ENTRY(entry, table, unit) entry
#else
#define PATCH_ENTRY(entry, table, unit) texelFetch(table, tableAt(unit, texel), 0)
#endif

ivec2 tableTexel(int n) {
    return ivec2(n % 1024, n / 1024);
}

// Inside one of the holes: a convex prism whose planes all face away from the point.
bool insideHole(vec3 p) {
    int holes = int(texelFetch(u_holeId, ivec2(0, 0), 0).x);
    for (int h = 1; h <= holes; ++h) {
        int k = int(texelFetch(u_holeId, tableAt(7, tableTexel(h)), 0).x);
        vec4 range = texelFetch(u_holeIndex, tableAt(8, tableTexel(k)), 0);
        int first = int(range.x), count = int(range.y);
        bool inside = count > 0;
        for (int j = first; j < first + count && inside; ++j)
            inside = dot(texelFetch(u_holePlane, tableAt(9, tableTexel(j)), 0), vec4(p, 1.0)) <= 0.0;
        if (inside) return true;
    }
    return false;
}

// Top-view clip position of a world point.
vec4 maskClip(vec3 p) {
    return u_maskProjection * (u_maskModelview * vec4(p, 1.0));
}

// The colour of the PBR record k, two texels a record and 512 records a row;
// otherwise where the table (of u_patchPbrMatSize texels) holds no record k.
// Metalness, roughness and the z-buffer priority of the second texel have no
// term in this lighting.
uniform ivec2 u_patchPbrMatSize;
vec3 pbrMatColor(int k, vec3 otherwise) {
    ivec2 texel = ivec2(2 * (k % 512), k / 512);
    ivec2 size = u_patchPbrMatSize;
    bool inside = k >= 0 && k < 512 * 1024 && texel.x + 1 < size.x && texel.y < size.y;
    return inside ? texelFetch(u_patchPbrMat, tableAt(13, clamp(texel, ivec2(0), size - 1)), 0).rgb : otherwise;
}

vec4 encodeId(int n) {
    return vec4(float(n & 255), float((n >> 8) & 255), float((n >> 16) & 255), 255.0) / 255.0;
}

vec4 idColor(bool pickable) {
    return u_idOutput != 0 && pickable ? encodeId(v_patch) : vec4(0.0, 0.0, 0.0, 1.0);
}

void main() {
    ivec2 texel = tableTexel(v_patch);
    o_mask = u_materialMask;
#ifdef DECAL
    if ((texelFetch(u_surfaceMask, ivec2(gl_FragCoord.xy), 0).r & u_materialMask) == 0u) discard;
#endif
#ifdef HOLES
    if (insideHole(v_world)) discard;
#endif
#ifdef DEPTH_MASK
    if (u_depthMaskMode == 0) discard;
    vec4 top = maskClip(v_world);
    float depth = top.z / top.w * 0.5 + 0.5;
    o_color = u_depthMaskMode == 1 ? vec4(depth, depth, depth, 1.0) : vec4(0.0, 0.0, float(v_patch), 1.0);
    o_auxiliary = vec4(0.0);
    o_normal = vec4(0.0);
    return;
#endif
#ifdef BOARD_MASK
    vec4 clip = maskClip(v_world);
    vec2 boardUv = clip.xy / clip.w * 0.5 + 0.5;
    // Outside the top view there are no boards.
    bool inView = all(greaterThanEqual(boardUv, vec2(0.0))) && all(lessThanEqual(boardUv, vec2(1.0)));
    float board = inView ? texture(u_boardDepth, boardUv).r : 0.0;
    if (board > 0.0 && clip.z / clip.w * 0.5 + 0.5 > board) discard;
#endif
    bool pickable = true;
    float highlight = 0.0;
#ifdef PATCH_VISIBLE
    vec4 visible = PATCH_ENTRY(v_patchVisible, u_patchVisible, 5);
    if (visible.r > 0.0) discard;
    pickable = visible.g <= 0.0;
    highlight = visible.a;
#endif
#if defined(ID_RENDER) && !defined(ALPHA_TEST)
    o_color = idColor(pickable);
    return;
#endif
    vec4 albedoColor = u_albedoColor;
#ifdef PATCH_PBRMAT
    albedoColor.rgb = pbrMatColor(v_pbrMat, albedoColor.rgb);
#endif
    vec4 albedo = texture(u_albedo, v_uv) * albedoColor;
#ifdef POINT_IMAGE
    albedo *= texture(u_pointImage, gl_PointCoord);
#endif
#ifdef PATCH_COLOR
    vec4 patchColor = PATCH_ENTRY(v_patchColor, u_patchColor, 4);
    if (patchColor.a > 0.0) albedo = patchColor;
#endif
#ifdef ALPHA_TEST
    if (albedo.a < 0.5) discard;
#endif
#ifdef ID_RENDER
    o_color = idColor(pickable);
    return;
#endif
    if (u_flat != 0) {
        o_color = u_flatColor;
        // A selected surface's own edge lines stay inside its selection outline.
        o_auxiliary = u_auxiliary != 0 ? u_auxiliaryColor : vec4(0.0);
        o_normal = vec4(0.0);
        return;
    }
    bool tint = u_auxiliary != 0;
    o_auxiliary = tint ? u_auxiliaryColor : vec4(0.0);
#ifdef BOARD_ID
    vec4 boardId = texelFetch(u_boardId, tableAt(10, texel), 0);
    if (boardId.g > 0.0) o_auxiliary = u_auxiliaryColor;
    tint = tint || boardId.r > 0.0;
#endif
    // A mesh without normals (given as zero) is lit by the face's own normal, toward the viewer;
    // worked out from the camera-relative position, which keeps its precision far from the origin.
    vec3 face = normalize(cross(dFdx(v_view), dFdy(v_view)));
    face = u_viewNormalToWorld * (dot(face, v_view) > 0.0 ? -face : face);
    vec3 normal = dot(v_normal, v_normal) > 1e-12 ? normalize(v_normal) : normalize(face);
    o_normal = vec4(normal * 0.5 + 0.5, 1.0);
    if (u_idOutput != 0) {
        o_color = idColor(pickable);
        return;
    }
    vec3 color = albedo.rgb;
#ifdef LIT
    float lambert = max(dot(normal, u_lightDirection), 0.0);
    color = albedo.rgb * (u_ambient + u_lightColor * lambert);
#endif
    color = mix(color, vec3(0.0, 1.0, 0.0), 0.5 * step(0.001, highlight));
    if (tint) color = mix(color, u_auxiliaryColor.rgb, 0.3);
    o_color = vec4(color, albedo.a);
}
)glsl";

// Lines with a colour per vertex, in two kinds of coordinates that one buffer can mix. A point
// with any other w goes through u_viewProjection, so world points need w = 1. A point with w
// exactly 0 keeps its xyz and gets w = 1, so the perspective divide leaves it alone: (0.5, -0.5,
// 0, 0) becomes (0.5, -0.5, 0, 1), three quarters of the way across the viewport whatever the
// camera does. The test is on each vertex by itself, so both ends of a screen line must carry w =
// 0.
const char* const LINE_VERTEX_SHADER = R"glsl(
layout(location = 0) in vec4 a_position;
layout(location = 1) in vec4 a_color;
uniform mat4 u_viewProjection;
out vec4 v_color;
void main() {
    v_color = a_color;
    // w = 0 marks screen points already in clip space.
    gl_Position = a_position.w == 0.0 ? vec4(a_position.xyz, 1.0) : u_viewProjection * a_position;
}
)glsl";

// Writes the colour interpolated between the line's two ends, alpha included, so whether a line
// looks transparent depends on the blend state set for the draw. Only output 0 is written. GL
// leaves the value of an unwritten output undefined, so further draw buffers of the bound
// framebuffer have to be masked or switched off while lines are drawn, or their contents under the
// lines are lost.
const char* const LINE_FRAGMENT_SHADER = R"glsl(
in vec4 v_color;
layout(location = 0) out vec4 o_color;
void main() {
    o_color = v_color;
}
)glsl";

// Makes a full-target quad from gl_VertexID alone, so the draw needs no vertex attributes. Bit 0
// of the id gives x and the rest gives y: ids 0 to 3 become the corners (0,0), (1,0), (0,1) and
// (1,1), an order that fits a triangle strip of four vertices. Id 2, for example, has corner (0,
// 1) and clip position (-1, 1). The draw must start at vertex 0, since id 4 would already give y =
// 2, outside the target. Fragment shaders that read v_uv get 0 to 1 across the quad, without any
// turning over.
const char* const SCREEN_VERTEX_SHADER = R"glsl(
out vec2 v_uv;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    v_uv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)glsl";

// Copies by normalized coordinates instead of texels, so source and target may differ in size and
// the source's filter then decides how it is scaled. At equal sizes each pixel centre falls on a
// texel centre: pixel 0 of 8 has v_uv.x = 0.0625, the middle of texel 0, and the copy is exact
// apart from format conversion. Rows keep their order here, unlike in the present shader below,
// and alpha is copied along with the colour.
const char* const COPY_FRAGMENT_SHADER = R"glsl(
in vec2 v_uv;
layout(location = 0) out vec4 o_color;
layout(binding = 0) uniform sampler2D u_source;
void main() {
    o_color = texture(u_source, v_uv);
}
)glsl";

// The frame's rows run top down, GL's bottom up: texel for texel, turned over.
const char* const PRESENT_FRAGMENT_SHADER = R"glsl(
layout(location = 0) out vec4 o_color;
layout(binding = 0) uniform sampler2D u_frame;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    o_color = texelFetch(u_frame, ivec2(p.x, textureSize(u_frame, 0).y - 1 - p.y), 0);
}
)glsl";

// Draws an outline up to two pixels wide around areas whose auxiliary alpha is above 0. Each pixel
// outside such an area searches its 5 x 5 neighbourhood: with a selection starting at x = 10,
// pixel 8 finds it at dx = 2 and pixel 7 does not. Where several selections are in reach the last
// one scanned wins, the one with the greatest dy and then dx. Pixels inside keep their colour. The
// clamp is needed because texelFetch outside the texture is undefined. Both textures are read at
// the same texel, so they must match in size, and the target must be neither of them.
const char* const SELECTION_OUTLINE_FRAGMENT_SHADER = R"glsl(
in vec2 v_uv;
layout(location = 0) out vec4 o_color;
layout(binding = 0) uniform sampler2D u_color;
layout(binding = 1) uniform sampler2D u_auxiliary;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec2 size = textureSize(u_auxiliary, 0);
    bool inside = texelFetch(u_auxiliary, p, 0).a > 0.0;
    vec4 edge = vec4(0.0);
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            vec4 near = texelFetch(u_auxiliary, clamp(p + ivec2(dx, dy), ivec2(0), size - 1), 0);
            if (near.a > 0.0 && !inside) edge = near;
        }
    o_color = edge.a > 0.0 ? vec4(edge.rgb, 1.0) : texelFetch(u_color, p, 0);
}
)glsl";

// Darkens the sky pixels that touch a surface, diagonals included, which gives a line one pixel
// wide. The edge test is true on both sides of the border, but only the sky side is changed, so
// surfaces keep their own colour. The colour is halved and alpha raised to at least 0.5, which
// lets the line show on a transparent background too: (0, 0, 0, 0) becomes (0, 0, 0, 0.5), and
// (0.4, 0.6, 1, 1) becomes (0.2, 0.3, 0.5, 1). Clamped neighbours stay inside the image, so the
// frame's own border makes no line. The depth is expected on unit 2, not 1.
const char* const SKYLINE_FRAGMENT_SHADER = R"glsl(
in vec2 v_uv;
layout(location = 0) out vec4 o_color;
layout(binding = 0) uniform sampler2D u_color;
layout(binding = 2) uniform sampler2D u_depth;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec2 size = textureSize(u_depth, 0);
    vec4 color = texelFetch(u_color, p, 0);
    // Depth 0 is the far end of the reversed depth: nothing but sky.
    bool sky = texelFetch(u_depth, p, 0).r <= 0.0;
    bool edge = false;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            edge = edge || (texelFetch(u_depth, clamp(p + ivec2(dx, dy), ivec2(0), size - 1), 0).r <= 0.0) != sky;
    o_color = sky && edge ? vec4(color.rgb * 0.5, max(color.a, 0.5)) : color;
}
)glsl";

// Sets the texel of an element's id to red when its point lies in the view volume; occlusion and
// the element's extent are not looked at. Groups hold 512 invocations, so 600 elements take two
// groups and the last 424 invocations stop at the u_count test. Elements sharing an id write the
// same value, so their order does not matter. Misses write nothing, so u_output must be cleared
// beforehand. The id is the float in w, limited to the 1024 x 1024 table. The three dot products
// apply the same patch rows as the mesh vertex shader's transposed matrix.
const char* const COMPUTE_SELECT_SHADER = TABLE_LOOKUP_GLSL R"glsl(
layout(local_size_x = 512) in;
layout(std430, binding = 1) readonly buffer Elements {
    vec4 elements[];
};
layout(rgba8, binding = 0) writeonly uniform image2D u_output;
uniform int u_count;
uniform mat4 u_modelview;
uniform mat4 u_projection;
uniform int u_hasPatchRows;
uniform int u_hasPatchVisible;
layout(binding = 1) uniform sampler2D u_patchRow0;
layout(binding = 2) uniform sampler2D u_patchRow1;
layout(binding = 3) uniform sampler2D u_patchRow2;
layout(binding = 5) uniform sampler2D u_patchVisible;

void main() {
    uint i = gl_GlobalInvocationID.x;
    if (i >= uint(u_count)) return;
    vec4 element = elements[i];
    int id = int(element.w);
    if (id < 0 || id >= 1024 * 1024) return;
    ivec2 texel = ivec2(id % 1024, id / 1024);
    if (u_hasPatchVisible != 0 && texelFetch(u_patchVisible, tableAt(5, texel), 0).r > 0.0) return;
    vec4 p = vec4(element.xyz, 1.0);
    if (u_hasPatchRows != 0)
        p = vec4(dot(texelFetch(u_patchRow0, tableAt(1, texel), 0), p),
                 dot(texelFetch(u_patchRow1, tableAt(2, texel), 0), p),
                 dot(texelFetch(u_patchRow2, tableAt(3, texel), 0), p), 1.0);
    vec4 c = u_projection * (u_modelview * p);
    if (c.w > 0.0 && all(lessThanEqual(abs(c.xyz), vec3(c.w)))) imageStore(u_output, texel, vec4(1.0, 0.0, 0.0, 1.0));
}
)glsl";

}  // namespace detail
}  // namespace Unigine
