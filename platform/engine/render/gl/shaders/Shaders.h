#pragma once

namespace Unigine {
namespace detail {

// GLSL 4.30 sources. The mesh program is built per base material and feature set,
// the features as defines after the version line (PATCH_ROWS, PATCH_COLOR, ...).
// The start of each shader that looks texels of image tables up: an image of
// one value everywhere is bound as that one texel (GlTexture::oneTexel), with
// the bit of its unit set in u_oneTexel, and every lookup of it reads texel 0.
#define TABLE_LOOKUP_GLSL                                              \
    "uniform int u_oneTexel;\n"                                        \
    "ivec2 tableAt(int unit, ivec2 texel) {\n"                         \
    "    return ((u_oneTexel >> unit) & 1) != 0 ? ivec2(0) : texel;\n" \
    "}\n"

extern const char* const MESH_VERTEX_SHADER;
extern const char* const MESH_FRAGMENT_SHADER;
extern const char* const LINE_VERTEX_SHADER;
extern const char* const LINE_FRAGMENT_SHADER;
extern const char* const SCREEN_VERTEX_SHADER;
extern const char* const COPY_FRAGMENT_SHADER;
extern const char* const PRESENT_FRAGMENT_SHADER;
extern const char* const SELECTION_OUTLINE_FRAGMENT_SHADER;
extern const char* const SKYLINE_FRAGMENT_SHADER;
extern const char* const STEREO_HORIZONTAL_FRAGMENT_SHADER;
extern const char* const COMPUTE_SELECT_SHADER;
extern const char* const GUI_VERTEX_SHADER;
extern const char* const GUI_FRAGMENT_SHADER;
extern const char* const DECAL_VOLUME_VERTEX_SHADER;
extern const char* const DECAL_VOLUME_FRAGMENT_SHADER;

}  // namespace detail
}  // namespace Unigine
