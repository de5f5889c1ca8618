/*
 * Builds the table of base materials: which states, parameters and textures each one declares, and
 * their default values. The builders are layered: common() starts a definition, meshBase() and
 * colourOnly() extend it, and virBase() extends meshBase(). makeDefinitions() calls them by name,
 * adds what single materials need and collects the results in order. baseMaterialDefinitions()
 * runs this once and hands out the same table afterwards. The option names and defaults at the end
 * are two arrays matched by index.
 */
#include "platform/engine/detail/MaterialDefinition.h"

namespace Unigine {
namespace detail {
namespace {

constexpr const char* WHITE = "core/textures/common/white.dds";
constexpr const char* NORMAL = "core/textures/common/normal.dds";
constexpr const char* RED = "core/textures/common/red.dds";

// A scalar sits in x of a single vec4 with the rest zero: number(0.5f) stores (0.5, 0, 0, 0).
ParameterValue number(float v) {
    return {Material::PARAMETER_FLOAT, {Math::vec4(v, 0, 0, 0)}, ""};
}
ParameterValue float4(float x, float y, float z, float w) {
    return {Material::PARAMETER_FLOAT4, {Math::vec4(x, y, z, w)}, ""};
}
// Text parameters leave the vector list empty and carry their value in the string alone.
ParameterValue text(const char* t) {
    return {Material::PARAMETER_TEXT, {}, t};
}
// A 4x4 matrix as four rows, identity by default.
ParameterValue matrix() {
    return {Material::PARAMETER_ARRAY, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, ""};
}

// Appends without looking for an existing entry of the same name, as do the two helpers below, so
// a builder has to know what its base already declares.
void addStates(MaterialDefinition& d, std::initializer_list<StateDefinition> states) {
    d.states.insert(d.states.end(), states);
}
void addParameters(MaterialDefinition& d, std::initializer_list<ParameterDefinition> parameters) {
    d.parameters.insert(d.parameters.end(), parameters);
}
// The names in one call share one default image, which is why textures that need something other
// than white are added in separate calls.
void addTextures(MaterialDefinition& d, std::initializer_list<const char*> names, const char* path = WHITE) {
    for (const char* name : names) d.textures.push_back({name, path});
}

// What every base declares.
MaterialDefinition common(const char* name) {
    MaterialDefinition d;
    d.name = name;
    addStates(d, {{"auxiliary", 0, 2}, {"hole", 0, 2}});
    addParameters(d, {{"auxiliary_color", float4(0, 1, 0, 1)},
                      {"uv_transform", float4(1, 1, 0, 0)},
                      {"material_mask", text("0xffffffff")}});
    addTextures(d, {"hole_id"});
    return d;
}

// Extends common() with the surface description shared by the mesh, terrain, decal, water and vir
// materials. Whatever is added here also reaches the materials built through virBase().
MaterialDefinition meshBase(const char* name) {
    MaterialDefinition d = common(name);
    addStates(d, {{"emission", 0, 2},
                  {"workflow", 0, 2},
                  {"lightmap", 0, 2},
                  {"planar_reflection", 0, 2},
                  {"geometry_inflation", 0, 2},
                  {"deferred", 0, 2},
                  {"pretrans", 0, 2},
                  {"textureColor", 0, 2},
                  {"texturePbrMat", 0, 2},
                  {"ao_map", 0, 2},
                  {"vegetation", 0, 2},
                  {"boardMask", 0, 2},
                  {"angle_fade", 0, 2}});
    addParameters(d, {{"metalness", number(0)},
                      {"roughness", number(1)},
                      {"specular", number(0.5f)},
                      {"normal_scale", number(1)},
                      {"translucent", number(0)},
                      {"gloss", number(1)},
                      {"emission_scale", number(1)},
                      {"lightmap_scale", number(1)},
                      {"vertex_balloon", number(0)},
                      {"transparent", number(1)},
                      {"transparent_pow", number(1)},
                      {"normal_mode", number(0)},
                      {"albedo_color", float4(1, 1, 1, 1)},
                      {"diffuse_color", float4(1, 1, 1, 1)},
                      {"emission_color", float4(1, 1, 1, 1)},
                      {"specular_color", float4(1, 1, 1, 1)},
                      {"subsurface_color", float4(1, 1, 1, 1)},
                      {"underwater_fog_color", float4(0.5f, 0.5f, 0.5f, 1)},
                      {"viewport", float4(0, 0, 0, 0)},
                      {"reflection_distance", text("0.000000")},
                      {"modeView_transform", matrix()},
                      {"projection_transform", matrix()},
                      {"iprojection_transform", matrix()}});
    addTextures(d, {"albedo", "diffuse"});
    // Normal maps default to the normal image and ambient occlusion to the red one; the other
    // textures here keep white. The calls are split to keep the texture order while changing the
    // default.
    addTextures(d, {"normal"}, NORMAL);
    addTextures(d, {"shading", "emission", "lightmap"});
    addTextures(d, {"ambient_occlusion"}, RED);
    addTextures(d, {"pretrans_image", "pretrans_area", "board_depth"});
    return d;
}

// Adds the six patch textures to both custom_mesh_base and the vir materials, so the names stay
// the same in the two families.
void addPatchTables(MaterialDefinition& d) {
    addTextures(d, {"patch_transf_row0", "patch_transf_row1", "patch_transf_row2", "patch_color",
                    "patch_pbrmat", "patch_visible"});
}

// Everything in meshBase() plus line and primitive settings and the patch tables. It declares
// select_mode itself because meshBase() does not.
MaterialDefinition virBase(const char* name) {
    MaterialDefinition d = meshBase(name);
    addStates(d, {{"show_edge_line", 0, 2}, {"edge_line", 0, 2}, {"primitive", 3, 4}, {"coord", 0, 3}});
    addParameters(d, {{"select_mode", number(-1)}, {"primitive_size", number(1)}});
    addTextures(d, {"vir_image"});
    addPatchTables(d);
    return d;
}

// For materials with one colour and one image. The caller names both, since gui and text use
// albedo_color with albedo while particles use diffuse_color with diffuse. The colour starts as
// (1, 1, 1, 1).
MaterialDefinition colourOnly(const char* name, const char* parameter, const char* texture) {
    MaterialDefinition d = common(name);
    addParameters(d, {{parameter, float4(1, 1, 1, 1)}});
    addTextures(d, {texture});
    return d;
}

std::vector<MaterialDefinition> makeDefinitions() {
    std::vector<MaterialDefinition> all;
    all.push_back(meshBase("mesh_base"));

    MaterialDefinition custom = meshBase("custom_mesh_base");
    addStates(custom, {{"outline", 0, 2}});
    addParameters(custom, {{"select_mode", number(-1)}});
    addPatchTables(custom);
    // The scene layer binds its patch tables and switches the outline on the
    // two patch bases themselves, for every material derived from them.
    custom.valuesWritable = true;
    // push_back() copies the definition, so valuesWritable and the additions have to be set before
    // this; later changes to the local would not reach the table.
    all.push_back(custom);

    MaterialDefinition virtualBase = virBase("vir_base");
    virtualBase.valuesWritable = true;
    all.push_back(virtualBase);
    // Declares the same things as vir_base but keeps the default valuesWritable.
    all.push_back(virBase("vir_line"));

    MaterialDefinition terrain = meshBase("terrain_mesh_base");
    addTextures(terrain, {"board_id", "hole_index", "hole_plane"});
    // The scene layer binds its board flags and hole tables to the terrain base itself.
    terrain.valuesWritable = true;
    all.push_back(terrain);

    all.push_back(meshBase("decal_base"));
    all.push_back(meshBase("water_mesh_base"));

    // Starts from common() rather than meshBase(), so it carries no surface parameters and has to
    // add projection_transform itself.
    MaterialDefinition depthMask = common("depth_mask_mesh_base");
    addStates(depthMask, {{"rendMode", 0, 3}});
    addParameters(depthMask, {{"projection_transform", matrix()}});
    all.push_back(depthMask);

    all.push_back(colourOnly("gui_base", "albedo_color", "albedo"));
    MaterialDefinition billboard = colourOnly("gui_billboard_base", "albedo_color", "albedo");
    // Names gui_base as the parent, yet the definition still holds its own full set of
    // declarations from colourOnly().
    billboard.parentName = "gui_base";
    // The billboards and scene texts give the base itself their render order.
    billboard.valuesWritable = true;
    all.push_back(billboard);
    all.push_back(colourOnly("text_base", "albedo_color", "albedo"));
    all.push_back(colourOnly("particles_base", "diffuse_color", "diffuse"));

    MaterialDefinition compute = common("compute_select");
    addParameters(compute, {{"mode_view_transform", matrix()}, {"projection_transform", matrix()}});
    // Lists four of the patch textures by hand instead of calling addPatchTables(), which would
    // also add patch_color and patch_pbrmat.
    addTextures(compute, {"patch_transf_row0", "patch_transf_row1", "patch_transf_row2", "patch_visible"});
    compute.valuesWritable = true;
    all.push_back(compute);

    // These declare nothing beyond what common() provides; they differ in name alone.
    for (const char* screen : {"post_filter_selection", "post_filter_skyline", "post_stereo_separate",
                               "post_stereo_horizontal", "fetch_buffers_post"})
        all.push_back(common(screen));
    return all;
}

}  // namespace

// The position in this array is the option's index. OPTION_DEFAULTS must keep the same order:
// index 5 is "order" here and 0 there.
const char* const OPTION_NAMES[NUM_OPTIONS] = {"two_sided",   "cast_shadow", "cast_world_shadow",
                                               "depth_mask",  "depth_test",  "order",
                                               "transparent", "blend_src",   "blend_dest"};
const int OPTION_DEFAULTS[NUM_OPTIONS] = {
    0, 1, 1, 1, 1, 0, Material::TRANSPARENT_NONE, Material::BLEND_NONE, Material::BLEND_NONE};

// The type takes part in the comparison, so number(1) and float4(1, 0, 0, 0) differ although both
// store the same vector.
bool ParameterValue::operator==(const ParameterValue& o) const {
    return type == o.type && values == o.values && text == o.text;
}

const std::vector<MaterialDefinition>& baseMaterialDefinitions() {
    // Filled on the first call and kept until the program ends, so references into the table stay
    // usable. Initialisation of a local static is thread-safe in C++.
    static const std::vector<MaterialDefinition> definitions = makeDefinitions();
    return definitions;
}

}  // namespace detail
}  // namespace Unigine
