/*
 * Draws a view's nodes into the framebuffers of a target set. draw runs the frame: collect turns
 * visible object surfaces into sorted Items, and drawItem draws one of them, with bindTextures
 * choosing the defines that select its shader variant. Projected decals, edge lines, screen
 * materials, the visualizer and the GUI follow in that order. Meshes and programs are kept between
 * frames, while projection_, lit_, surfaceMasks_ and the light values are set anew by draw and
 * have to be in place before the first item. Depth is reversed, 1 near and 0 far, and y is
 * flipped.
 */
#include "platform/engine/render/gl/GlScene.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/engine/Render.h"
#include "platform/engine/detail/MeshData.h"
#include "platform/engine/detail/NodeRegistry.h"
#include "platform/engine/detail/SceneBounds.h"
#include "platform/engine/render/gl/GlDynamicMesh.h"
#include "platform/engine/render/gl/shaders/Shaders.h"

namespace Unigine {
namespace detail {

namespace {

// The order of the values is the order of drawing: collect sorts by it, and draw splits the list
// at the first pass above PASS_DECAL.
enum Pass { PASS_OPAQUE, PASS_DECAL, PASS_WATER, PASS_BLEND };

// Has to equal the sum of the sizes meshOf gives to interleavedFloatAttributes, 3 + 3 + 2 + 2.
constexpr int FLOATS_PER_VERTEX = 10;  // position, normal, texcoord 0, texcoord 1

// bindTextures looks for the patch_* textures only on materials of these bases.
bool isPatchBase(const std::string& base) {
    return base == "custom_mesh_base" || base == "vir_base" || base == "vir_line";
}

// Surfaces of these bases do not get the LIT define, whatever lights the scene has.
bool isUnlitBase(const std::string& base) {
    return base == "vir_base" || base == "vir_line" || base == "gui_base" || base == "gui_billboard_base" ||
           base == "text_base" || base == "particles_base";
}

const char* colorParameterOf(const std::string& base) {
    return base == "particles_base" ? "diffuse_color" : "albedo_color";
}

const char* colorTextureOf(const std::string& base) {
    return base == "particles_base" ? "diffuse" : "albedo";
}

// The type is checked before the value is read, so a parameter of this name but another type gives
// the default as well.
float parameterFloat(const Material& m, const char* name, float otherwise) {
    const int num = m.findParameter(name);
    return num >= 0 && m.getParameterType(num) == Material::PARAMETER_FLOAT ? m.getParameterFloat(num)
                                                                            : otherwise;
}

// A state the material does not have reads as 0, so tests for 1 treat it as off.
int state(const Material& m, const char* name) {
    return m.findState(name) >= 0 ? m.getState(name) : 0;
}

// The surface's own state where the object sets one, else the material's.
int surfaceState(const Object& object, int surface, const Material& material, const char* name) {
    // The object is asked only where it has a material of its own on the surface; a negative
    // answer passes the question on to the material.
    const int own = object.getMaterial(surface) ? object.getMaterialState(name, surface) : -1;
    return own >= 0 ? own : state(material, name);
}

// The "coord" mode whose positions are offsets from the camera.
constexpr int COORD_CAMERA_RELATIVE = 1;
// The "coord" mode in which drawItem turns u_pointWorld off for points.
constexpr int COORD_SCREEN_SIZE = 2;
// The "primitive" value of points showing vir_image.
constexpr int PRIMITIVE_IMAGE_POINTS = 2;

// Factors count from 1, so slot 0 is only a filler: 5 gives GL_SRC_ALPHA, while 0, 11 or a
// negative number gives the default.
GLenum blendFactor(int factor, GLenum otherwise) {
    static const GLenum factors[] = {0,
                                     GL_ZERO,
                                     GL_SRC_COLOR,
                                     GL_ONE,
                                     GL_ONE_MINUS_SRC_COLOR,
                                     GL_SRC_ALPHA,
                                     GL_ONE_MINUS_SRC_ALPHA,
                                     GL_DST_COLOR,
                                     GL_ONE_MINUS_DST_COLOR,
                                     GL_DST_ALPHA,
                                     GL_ONE_MINUS_DST_ALPHA};
    return factor >= 1 && factor <= 10 ? factors[factor] : otherwise;
}

Math::mat4 toFloat(const Math::dmat4& m) {
    return Math::mat4(m);
}

// The inverse transpose of the 3x3 part, for normals.
Math::mat3 normalMatrix(const Math::dmat4& m) {
    // Keeps normals at right angles to surfaces under uneven scale: stretching x by 2 multiplies
    // the normal's x by 0.5. Lengths are not preserved.
    const Math::mat3 inverse = Math::inverse(Math::mat3(m));
    Math::mat3 result;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) result.set(r, c, inverse.get(c, r));
    return result;
}

bool hasSky() {
    for (const auto& [id, node] : NodeRegistry::get().nodes())
        if (node->getType() == Node::OBJECT_SKY && node->isEnabledInScene()) return true;
    return false;
}

// The placement turned as the camera is, keeping its position and the length of its axes.
Math::dmat4 facingCamera(const Math::dmat4& placement, const Math::dmat4& cameraToWorld) {
    // Each column takes the camera's axis times the length of the placement's own axis, so an
    // object scaled by 3 stays that size while its rotation is replaced.
    Math::dmat4 turned = cameraToWorld;
    for (int c = 0; c < 3; ++c) {
        const double length =
            Math::length(Math::dvec3(placement.get(0, c), placement.get(1, c), placement.get(2, c)));
        for (int r = 0; r < 3; ++r) turned.set(r, c, cameraToWorld.get(r, c) * length);
    }
    turned.setTranslate(placement.getTranslate());
    return turned;
}

}  // namespace

// Converts a projection with depth -1..1 to the targets' conventions. The y row is negated, and
// the new z row is half of w minus z, so after the divide near -1 becomes 1 and far 1 becomes 0.
// The depth clear value, the depth test and the front face in draw rely on this.
Math::mat4 targetProjection(const Math::mat4& p) {
    Math::mat4 result = p;
    for (int c = 0; c < 4; ++c) {
        result.set(1, c, -p.get(1, c));
        result.set(2, c, float(0.5 * double(p.get(3, c)) - 0.5 * double(p.get(2, c))));
    }
    return result;
}

Math::vec4 parameterFloat4(const Material& m, const char* name, const Math::vec4& otherwise) {
    const int num = m.findParameter(name);
    return num >= 0 && m.getParameterType(num) == Material::PARAMETER_FLOAT4 ? m.getParameterFloat4(num)
                                                                             : otherwise;
}

GLuint materialMask(const Material& m) {
    const int num = m.findParameter("material_mask");
    // Without a text parameter the mask has all 32 bits set.
    if (num < 0 || m.getParameterType(num) != Material::PARAMETER_TEXT) return 0xffffffffu;
    // Base 0 reads "255", "0xff" and octal "0377" alike; text that does not start with a number
    // gives 0.
    return GLuint(std::strtoul(m.getParameter(num), nullptr, 0));
}

// An empty list means no restriction. Otherwise the walk starts at the node itself, so a listed
// node counts as inside its own subtree.
bool insideSubtrees(const Node& node, const std::vector<const Node*>& subtrees) {
    if (subtrees.empty()) return true;
    for (const Node* at = &node; at; at = at->getParent().get())
        if (std::find(subtrees.begin(), subtrees.end(), at) != subtrees.end()) return true;
    return false;
}

// Rows the array does not have keep the values of a default matrix, and rows past the fourth are
// ignored. A missing or differently typed parameter gives the default matrix.
Math::mat4 rowsMatrix(const Material& material, const char* name) {
    Math::mat4 m;
    const int num = material.findParameter(name);
    Vector<Math::vec4> rows;
    if (num < 0 || material.getParameterType(num) != Material::PARAMETER_ARRAY ||
        !material.getParameterArray(num, rows))
        return m;
    for (int r = 0; r < 4 && r < int(rows.size()); ++r)
        for (int c = 0; c < 4; ++c) m.set(r, c, rows[size_t(r)][c]);
    return m;
}

// Numbers the attributes from 0 in the order given, packed without gaps: {3, 3, 2, 2} makes a
// stride of 40 bytes with offsets 0, 12, 24 and 32. The vertex array and its GL_ARRAY_BUFFER have
// to be bound first, since the calls record both.
void interleavedFloatAttributes(std::initializer_list<int> sizes) {
    int floats = 0;
    for (int size : sizes) floats += size;
    const GLsizei stride = GLsizei(size_t(floats) * sizeof(float));
    GLuint attribute = 0;
    int offset = 0;
    for (int size : sizes) {
        glEnableVertexAttribArray(attribute);
        glVertexAttribPointer(attribute++, size, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(size_t(offset) * sizeof(float)));
        offset += size;
    }
}

// GL skips the name 0 when deleting. The members keep their old names, so the caller has to
// discard or overwrite the mesh afterwards.
void GlMesh::release() {
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteBuffers(1, &vertices);
    glDeleteBuffers(1, &indices);
}

// One surface of one placement of an object, ready to draw. The pointers are borrowed from the
// node, its material and meshes_, so an Item must not outlive the draw call that collected it.
struct GlScene::Item {
    const Object* object;
    int surface;
    const Material* material;
    std::string base;
    Math::dmat4 world;
    Pass pass;
    int order;
    double distance;
    GlMesh* mesh;
    GLenum primitive;
    bool depthTest = true;

    // The surface's own state or parameter where the object sets one, else the material's.
    int state(const char* name) const { return surfaceState(*object, surface, *material, name); }
    Math::vec4 float4(const char* name, const Math::vec4& otherwise) const {
        const Math::vec4 shared = parameterFloat4(*material, name, otherwise);
        // The object is asked for its own value only if the material has the parameter and the
        // object has a material on this surface.
        if (material->findParameter(name) < 0 || !object->getMaterial(surface)) return shared;
        return object->getMaterialParameterFloat4(name, surface);
    }
};

// Deletes GL names, so the context that holds them has to be current.
GlScene::~GlScene() {
    for (auto& [id, mesh] : meshes_) mesh.release();
    for (auto& [id, volume] : decalVolumes_) volume.release();
    for (auto& [path, texture] : fileTextures_) glDeleteTextures(1, &texture);
    for (auto& [image, kept] : imageTextures_) releaseImageTexture(kept);
    endDraw();
    if (emptyArray_) glDeleteVertexArrays(1, &emptyArray_);
    if (filterInput_.name) glDeleteTextures(1, &filterInput_.name);
}

// The key is either one of the fixed names below or, for meshes, the text of the defines itself.
GlProgram& GlScene::program(const std::string& key) {
    auto found = programs_.find(key);
    if (found != programs_.end()) return *found->second;
    auto made = std::make_unique<GlProgram>();
    if (key == "lines")
        made->build(LINE_VERTEX_SHADER, LINE_FRAGMENT_SHADER);
    else if (key == "copy")
        made->build(SCREEN_VERTEX_SHADER, COPY_FRAGMENT_SHADER);
    else if (key == "present")
        made->build(SCREEN_VERTEX_SHADER, PRESENT_FRAGMENT_SHADER);
    else if (key == "post_filter_selection")
        made->build(SCREEN_VERTEX_SHADER, SELECTION_OUTLINE_FRAGMENT_SHADER);
    else if (key == "post_filter_skyline")
        made->build(SCREEN_VERTEX_SHADER, SKYLINE_FRAGMENT_SHADER);
    else if (key == "post_stereo_horizontal")
        made->build(SCREEN_VERTEX_SHADER, STEREO_HORIZONTAL_FRAGMENT_SHADER);
    else if (key == "compute_select")
        made->buildCompute(COMPUTE_SELECT_SHADER);
    else if (key == "gui")
        made->build(GUI_VERTEX_SHADER, GUI_FRAGMENT_SHADER);
    else if (key == "decal_volume")
        made->build(DECAL_VOLUME_VERTEX_SHADER, DECAL_VOLUME_FRAGMENT_SHADER);
    else
        made->build(MESH_VERTEX_SHADER, MESH_FRAGMENT_SHADER, key);
    // A program that failed to build is kept as well, so its error is logged once instead of being
    // compiled again for each item.
    return *programs_.emplace(key, std::move(made)).first->second;
}

GlProgram& GlScene::meshProgram(const std::string& defines) {
    // The key of a mesh program is its defines; "" holds no feature.
    return program(defines.empty() ? "\n" : defines);
}

GlMesh* GlScene::meshOf(const Object& object) {
    const DrawGeometry geometry = object.getDrawGeometry();
    if (!geometry.mesh && !geometry.dynamic.vertices) return nullptr;
    GlMesh& mesh = meshes_[object.getID()];
    // Both the address and the revision have to match: a changed geometry or another node under
    // the same ID is uploaded again.
    if (mesh.node == &object && mesh.revision == geometry.revision) return &mesh;
    mesh.release();
    mesh = GlMesh();
    mesh.node = &object;
    mesh.revision = geometry.revision;
    // Dynamic vertices win when an object supplies both kinds of geometry.
    if (geometry.dynamic.vertices) {
        uploadDynamicMesh(geometry.dynamic, mesh);
        return &mesh;
    }
    std::vector<float> vertices;
    std::vector<uint32_t> indices;
    for (const MeshSurface& s : geometry.mesh->surfaces) {
        GlMesh::Surface drawn;
        drawn.first = GLsizei(indices.size());
        drawn.count = GLsizei(s.indices.size());
        // A surface's indices count from its own first vertex, and GL adds baseVertex to them.
        // After a surface of 4 vertices (40 floats) the next one gets baseVertex 4, so its index 0
        // fetches vertex 4.
        drawn.baseVertex = GLint(vertices.size() / FLOATS_PER_VERTEX);
        for (size_t v = 0; v < s.vertices.size(); ++v) {
            // Zero where the surface has none: the shader lights such faces by their own normal.
            const Math::vec3 n = v < s.normals.size() ? s.normals[v] : Math::vec3(0, 0, 0);
            // Missing texture coordinates become 0, so each vertex fills the ten floats of the
            // shared layout.
            const Math::vec2 t0 = v < s.texCoords0.size() ? s.texCoords0[v] : Math::vec2(0, 0);
            const Math::vec2 t1 = v < s.texCoords1.size() ? s.texCoords1[v] : Math::vec2(0, 0);
            const float values[FLOATS_PER_VERTEX] = {
                s.vertices[v].x, s.vertices[v].y, s.vertices[v].z, n.x, n.y, n.z, t0.x, t0.y, t1.x, t1.y};
            vertices.insert(vertices.end(), values, values + FLOATS_PER_VERTEX);
        }
        for (int index : s.indices) indices.push_back(uint32_t(index));
        // Empty surfaces are added too, so that positions in this list match the object's surface
        // numbers; collect skips them by their count.
        mesh.surfaces.push_back(drawn);
    }
    glGenVertexArrays(1, &mesh.vertexArray);
    glBindVertexArray(mesh.vertexArray);
    glGenBuffers(1, &mesh.vertices);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vertices);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &mesh.indices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    interleavedFloatAttributes({3, 3, 2, 2});
    glBindVertexArray(0);
    return &mesh;
}

void GlScene::collect(const RenderView& view, std::vector<Item>& items) {
    const Math::dmat4 cameraToWorld = Math::inverse(view.modelview);
    const Math::dvec3 eye = cameraToWorld.getTranslate();
    const Math::WorldBoundFrustum frustum(view.projection, view.modelview);
    const Ptr<Material> fallback = Materials::get()->findMaterial("mesh_base");
    for (const auto& [id, node] : NodeRegistry::get().nodes()) {
        if (!node->isObject() || !node->isEnabledInScene() || !insideSubtrees(*node, view.subtrees)) continue;
        const auto& object = static_cast<const Object&>(*node);
        GlMesh* mesh = meshOf(object);
        if (!mesh) continue;
        const DrawGeometry geometry = object.getDrawGeometry();
        const GLenum primitive = mesh->dynamic ? dynamicPrimitive(geometry.dynamic.mode) : GL_TRIANGLES;
        const Math::dmat4 placement = object.getWorldTransform();
        // Without an instance list the object is drawn once; with an empty list it is not drawn at
        // all.
        const size_t placements = geometry.instances ? geometry.instances->size() : 1;
        for (size_t instance = 0; instance < placements; ++instance) {
            // Bounded by both counts, because a dynamic mesh has a single uploaded surface however
            // many the object reports.
            for (int s = 0; s < object.getNumSurfaces() && s < int(mesh->surfaces.size()); ++s) {
                if (!object.isEnabled(s) || mesh->surfaces[size_t(s)].count == 0) continue;
                Ptr<Material> material = object.getMaterial(s);
                if (!material) material = fallback;
                // Instance transforms are relative to the object, hence the placement on the left.
                // Facing the camera and the move to the eye come after it, as both work on the
                // finished world matrix.
                Math::dmat4 world =
                    geometry.instances ? placement * Math::dmat4((*geometry.instances)[instance]) : placement;
                if (geometry.faceCamera) world = facingCamera(world, cameraToWorld);
                // With the eye at (100, 0, 0), a placement at (1, 0, 0) ends up at (101, 0, 0) and
                // so travels with the camera.
                if (surfaceState(object, s, *material, "coord") == COORD_CAMERA_RELATIVE)
                    world = Math::translate(eye) * world;
                // An instance uses the bare box of the mesh surface, since world already contains
                // its own transform, and each instance is culled by itself.
                const Math::BoundBox local =
                    geometry.instances ? geometry.mesh->surfaces[size_t(s)].bounds : object.getBoundBox(s);
                const Math::WorldBoundBox box = transformBox(local, world);
                // A box or frustum that is not valid cannot prove a surface hidden, so the surface
                // is kept.
                if (box.isValid() && frustum.isValid() && !frustum.inside(box)) continue;
                const double distance = box.isValid() ? Math::length((box.minimum + box.maximum) * 0.5 - eye)
                                                      : Math::length(world.getTranslate() - eye);
                // The minimum is included and the maximum is not: at distance 50 a surface with
                // range 0 to 50 is dropped and one with 50 to 100 is drawn, so adjoining levels of
                // detail do not overlap.
                if (distance < object.getMinVisibleDistance(s) || distance >= object.getMaxVisibleDistance(s))
                    continue;
                const std::string base = baseOf(*material).getName();
                Pass pass = PASS_OPAQUE;
                // The base is looked at before transparency, so a blended water or decal material
                // still goes to its own pass.
                if (base == "decal_base")
                    pass = PASS_DECAL;
                else if (base == "water_mesh_base")
                    pass = PASS_WATER;
                else if (material->getTransparent() == Material::TRANSPARENT_BLEND || geometry.blended)
                    pass = PASS_BLEND;
                items.push_back({&object, s, material.get(), base, world, pass, material->getOrder(),
                                 distance, mesh, primitive, geometry.depthTest});
            }
        }
    }
    // Blended surfaces go farthest first, because each mixes with what is already behind it; their
    // material order is not consulted. In the other passes the material order decides first. Ties
    // keep the order in which the surfaces were collected.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.pass != b.pass) return a.pass < b.pass;
        if (a.pass == PASS_BLEND) return a.distance > b.distance;
        if (a.order != b.order) return a.order < b.order;
        // Grouped by material, fewest program and state changes; front to back within.
        if (a.material != b.material) return std::strcmp(a.material->getName(), b.material->getName()) < 0;
        return a.distance < b.distance;
    });
}

// Texture units are fixed: 0 colour, 1 to 3 patch rows, 4 patch colour, 5 patch visibility, 6
// board depth, 7 to 9 holes, 10 board id, 11 point image, 12 surface masks, 13 patch PBR table.
// drawItem sets no sampler uniforms, so the shaders have to use the same numbers.
GlScene::BoundTextures GlScene::bindTextures(const Item& item) {
    const Material& m = *item.material;
    BoundTextures bound;
    std::string& defines = bound.defines;
    // Binds even when no texture was found, so that name 0 replaces whatever the previous item
    // left on the unit. A one-texel texture sets the unit's bit, 8 for unit 3, and the define is
    // added only when there is a texture.
    const auto bind = [this, &m, &bound](int unit, const char* name, bool imageOnly, const char* define) {
        const GlTexture texture = materialTexture(m, name, imageOnly);
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        glBindTexture(GL_TEXTURE_2D, texture.name);
        if (texture.oneTexel) bound.oneTexelUnits |= GLint(1) << unit;
        if (texture.name && define) bound.defines += std::string("#define ") + define + "\n";
        return texture;
    };
    // With "pretrans" on, an image given as the pre-transferred texture (a tile's imagery) is the colour.
    if (item.state("pretrans") != 1 || !bind(0, "pretrans_image", true, nullptr).name)
        bind(0, colorTextureOf(item.base), false, nullptr);
    const auto own = objectTextures_.find(item.object);
    if (own != objectTextures_.end()) {
        // Replaces the colour texture without choosing a unit: unit 0 is still active from the
        // bind just above. Its one-texel bit described the replaced texture and is cleared.
        glBindTexture(GL_TEXTURE_2D, own->second);
        bound.oneTexelUnits &= ~GLint(1);
    }
    if (isPatchBase(item.base)) {
        const char* rows[3] = {"patch_transf_row0", "patch_transf_row1", "patch_transf_row2"};
        bool hasRows = true;
        // bind stands left of && so that all three units are set even after a missing row;
        // PATCH_ROWS needs the three together.
        for (int r = 0; r < 3; ++r) hasRows = bind(1 + r, rows[r], true, nullptr).name && hasRows;
        if (hasRows) defines += "#define PATCH_ROWS\n";
        bind(4, "patch_color", true, "PATCH_COLOR");
        // Vertices carry PBR record ids in texcoord 1 x where the material says so.
        if (item.state("texturePbrMat") == 1 && !item.mesh->dynamic)
            bound.pbrTable = bind(13, "patch_pbrmat", true, "PATCH_PBRMAT");
        bind(5, "patch_visible", true, "PATCH_VISIBLE");
    }
    if (item.base == "depth_mask_mesh_base") defines += "#define DEPTH_MASK\n";
    if (item.state("boardMask") == 1) {
        bind(6, "board_depth", true, nullptr);
        defines += "#define BOARD_MASK\n";
    }
    const bool terrain = item.base == "terrain_mesh_base";
    if (terrain) bind(10, "board_id", true, "BOARD_ID");
    // HOLES needs the id, index and plane textures together. Terrain surfaces look for them
    // without the "hole" state.
    if ((terrain || item.state("hole") == 1) && bind(7, "hole_id", true, nullptr).name &&
        bind(8, "hole_index", true, nullptr).name && bind(9, "hole_plane", true, nullptr).name)
        defines += "#define HOLES\n";
    // Texture colour only (map imagery): the colour as it is, not lit.
    if (lit_ && !isUnlitBase(item.base) && item.state("textureColor") != 1) defines += "#define LIT\n";
    if (item.mesh->dynamic) defines += "#define DYNAMIC\n";
    if (item.primitive == GL_POINTS) {
        defines += "#define POINTS\n";
        if (item.state("primitive") == PRIMITIVE_IMAGE_POINTS) bind(11, "vir_image", false, "POINT_IMAGE");
    }
    if (item.pass == PASS_DECAL) {
        glActiveTexture(GL_TEXTURE12);
        glBindTexture(GL_TEXTURE_2D, surfaceMasks_);
        defines += "#define DECAL\n";
    }
    return bound;
}

// Draws one surface, or with edges set its outline in flat dark lines. Blending, culling, depth
// test, depth writes, polygon offset and polygon mode are each set either way, so nothing carries
// over from the item before.
void GlScene::drawItem(const RenderView& view, const Item& item, bool edges) {
    const Material& m = *item.material;
    const BoundTextures bound = bindTextures(item);
    std::string defines = bound.defines;
    if (m.getTransparent() == Material::TRANSPARENT_ALPHA_TEST) defines += "#define ALPHA_TEST\n";
    if (view.idRender) defines += "#define ID_RENDER\n";
    GlProgram& p = meshProgram(defines);
    p.use();
    // Multiplied before the cast to float: around 1000000 units a float moves in steps of 0.0625,
    // but the camera's offset cancels most of that in the product.
    const Math::mat4 modelview = toFloat(view.modelview * item.world);
    glUniformMatrix4fv(p.uniform("u_modelview"), 1, GL_FALSE, modelview.get());
    glUniformMatrix4fv(p.uniform("u_projection"), 1, GL_FALSE, projection_.get());
    const Math::mat4 model = toFloat(item.world);
    glUniformMatrix4fv(p.uniform("u_model"), 1, GL_FALSE, model.get());
    const Math::mat3 normals = normalMatrix(item.world);
    glUniformMatrix3fv(p.uniform("u_normalToWorld"), 1, GL_FALSE, &normals.m00);
    const Math::mat3 viewNormals = normalMatrix(Math::inverse(view.modelview));
    glUniformMatrix3fv(p.uniform("u_viewNormalToWorld"), 1, GL_FALSE, &viewNormals.m00);
    const Math::vec4 uv = item.float4("uv_transform", Math::vec4(1, 1, 0, 0));
    glUniform4f(p.uniform("u_uvTransform"), uv.x, uv.y, uv.z, uv.w);
    const Math::vec4 color = item.float4(colorParameterOf(item.base), Math::vec4(1, 1, 1, 1));
    glUniform4f(p.uniform("u_albedoColor"), color.x, color.y, color.z, color.w);
    // A missing "select_mode" reads as -1 and leaves the output off; 0 already turns it on.
    glUniform1i(p.uniform("u_idOutput"), parameterFloat(m, "select_mode", -1.0f) >= 0.0f);
    glUniform3f(p.uniform("u_lightDirection"), lightDirection_.x, lightDirection_.y, lightDirection_.z);
    glUniform3f(p.uniform("u_lightColor"), lightColor_.x, lightColor_.y, lightColor_.z);
    glUniform3f(p.uniform("u_ambient"), ambient_.x, ambient_.y, ambient_.z);
    glUniform1i(p.uniform("u_auxiliary"), item.state("auxiliary") == 1);
    const Math::vec4 auxiliary = item.float4("auxiliary_color", Math::vec4(0, 1, 0, 1));
    glUniform4f(p.uniform("u_auxiliaryColor"), auxiliary.x, auxiliary.y, auxiliary.z, auxiliary.w);
    glUniform1i(p.uniform("u_flat"), edges);
    glUniform4f(p.uniform("u_flatColor"), 0.1f, 0.1f, 0.1f, 1.0f);
    const bool depthMask = item.base == "depth_mask_mesh_base";
    glUniform1i(p.uniform("u_depthMaskMode"), depthMask ? item.state("rendMode") : 0);
    const Math::mat4 maskModelview = depthMask ? Math::mat4() : rowsMatrix(m, "modeView_transform");
    const Math::mat4 maskProjection = rowsMatrix(m, "projection_transform");
    glUniformMatrix4fv(p.uniform("u_maskModelview"), 1, GL_FALSE, maskModelview.get());
    glUniformMatrix4fv(p.uniform("u_maskProjection"), 1, GL_FALSE, maskProjection.get());
    glUniform1ui(p.uniform("u_materialMask"), materialMask(m));
    glUniform1i(p.uniform("u_oneTexel"), bound.oneTexelUnits);
    glUniform2i(p.uniform("u_patchPbrMatSize"), bound.pbrTable.width, bound.pbrTable.height);
    if (item.primitive == GL_POINTS) {
        glUniform1f(p.uniform("u_pointSize"), parameterFloat(m, "primitive_size", 1.0f));
        glUniform1i(p.uniform("u_pointWorld"), item.state("coord") != COORD_SCREEN_SIZE);
        // Pixels covered by one unit at distance 1: with m11 = 1 and a height of 1080 that is 540,
        // so a point of size 1 at distance 10 spans 54.
        glUniform1f(p.uniform("u_pixelsPerUnit"), std::fabs(view.projection.m11) * float(view.height) * 0.5f);
    }

    // Ids must reach the buffer unmixed, as a blend of two ids would name neither.
    const bool blended = item.pass == PASS_BLEND && !view.idRender && !edges;
    if (blended) {
        glEnable(GL_BLEND);
        glBlendFunc(blendFactor(m.getBlendSrcFunc(), GL_SRC_ALPHA),
                    blendFactor(m.getBlendDestFunc(), GL_ONE_MINUS_SRC_ALPHA));
    } else {
        glDisable(GL_BLEND);
    }
    if (m.getTwoSided() || edges)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
    if (m.getDepthTest() && item.depthTest)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    // Edge lines test depth but do not write it, so they leave the surfaces' depth as it was.
    glDepthMask(m.getDepthMask() && !edges ? GL_TRUE : GL_FALSE);
    if (item.pass == PASS_DECAL) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.0f, 1.0f);  // reversed depth: toward the eye
    } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
    glPolygonMode(GL_FRONT_AND_BACK, edges ? GL_LINE : GL_FILL);

    const GlMesh::Surface& s = item.mesh->surfaces[size_t(item.surface)];
    glBindVertexArray(item.mesh->vertexArray);
    // GL wants the start in bytes: first = 36 becomes 144.
    glDrawElementsBaseVertex(item.primitive, s.count, GL_UNSIGNED_INT,
                             reinterpret_cast<const void*>(size_t(s.first) * sizeof(uint32_t)), s.baseVertex);
}

void GlScene::draw(const RenderView& view, GlTargets& targets) {
    drawObjectTextures(view);
    std::vector<Item> items;
    if (!view.noScene) {
        // Done before collect, because Items point into meshes_ and an entry removed later would
        // leave them dangling.
        evictGone(meshes_);
        collect(view, items);
    }
    // Decals read the masks the surfaces under them wrote, through a framebuffer without them.
    const bool decals =
        std::any_of(items.begin(), items.end(), [](const Item& item) { return item.pass == PASS_DECAL; });
    // An id view writes masks only when decals need to read them; without decals it draws straight
    // to the plain id framebuffer.
    const bool masks = !view.idRender || decals;
    const GLuint surfaces = !view.idRender ? targets.framebuffer
                            : decals       ? targets.idMaskFramebuffer
                                           : targets.idFramebuffer;
    // GL leaves it undefined to sample a texture that is being drawn to, so decals keep the same
    // colour output but go without the mask attachment.
    const GLuint overSurfaces = view.idRender ? targets.idFramebuffer : targets.decalFramebuffer;
    glBindFramebuffer(GL_FRAMEBUFFER, surfaces);
    glViewport(0, 0, targets.width, targets.height);
    // glClear obeys the scissor, the depth mask and the colour mask, and drawItem may have left
    // depth writes off, so all are reset first.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 0);
    // 0 is the far end of reversed depth, so with GL_GEQUAL the first surface at a pixel passes.
    glClearDepth(0.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const GLuint noMask[4] = {0, 0, 0, 0};
    // The mask buffer holds unsigned integers, for which the float clear colour of glClear is not
    // defined, so it is cleared separately.
    if (masks) glClearBufferuiv(GL_COLOR, MASK_DRAW_BUFFER, noMask);
    last_ = targets;
    if (view.noScene) {
        if (view.gui) drawGui(*Gui::get(), targets.width, targets.height);
        return endDraw();
    }
    glDepthFunc(GL_GEQUAL);
    glFrontFace(GL_CW);  // the flipped y turns counter-clockwise fronts around
    glEnable(GL_PROGRAM_POINT_SIZE);
    glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, GL_LOWER_LEFT);  // image row 0 on top, as y is flipped
    setAbsentDynamicAttributes();
    surfaceMasks_ = targets.mask;
    projection_ = targetProjection(view.projection);

    lit_ = false;
    // Takes the first enabled light in registry order and stops. An id view stays unlit even then,
    // so that shading does not alter the ids.
    for (const auto& [id, node] : NodeRegistry::get().nodes()) {
        if (!node->isLight() || !node->isEnabledInScene()) continue;
        lit_ = !view.idRender;
        lightDirection_ = Math::normalize(node->getWorldDirection(2));
        const auto& light = static_cast<const LightWorld&>(*node);
        const Math::vec4 color = light.getColor();
        lightColor_ = Math::vec3(color.x, color.y, color.z) * light.getIntensity();
        break;
    }
    // The ambient light is the colour of preset 0 times the intensity of preset 1; it also fills
    // the sky below.
    EnvironmentPreset* color = Render::get()->getEnvironmentPreset(0);
    const float intensity = Render::get()->getEnvironmentPreset(1)->getIntensity();
    ambient_ = Math::vec3(color->getColor().x, color->getColor().y, color->getColor().z) * intensity;
    if (view.sky && !view.idRender && hasSky()) {
        // The sky lies at infinity (depth 0) in the light of the presets.
        const GLfloat sky[4] = {ambient_.x, ambient_.y, ambient_.z, 1.0f};
        glClearBufferfv(GL_COLOR, 0, sky);
    }

    const auto drawInto = [&](const Item& item, bool edges) {
        glBindFramebuffer(GL_FRAMEBUFFER, item.pass == PASS_DECAL ? overSurfaces : surfaces);
        drawItem(view, item, edges);
    };
    // Decal nodes paint the surfaces drawn before water and blended ones.
    const auto overDecals =
        std::find_if(items.begin(), items.end(), [](const Item& item) { return item.pass > PASS_DECAL; });
    // The list is sorted by pass, so one cut is enough: opaque and decal items come first, then
    // the projected decals, then water and blended surfaces, which those decals therefore do not
    // paint.
    for (auto it = items.begin(); it != overDecals; ++it) drawInto(*it, false);
    drawProjectedDecals(view, targets);
    for (auto it = overDecals; it != items.end(); ++it) drawInto(*it, false);
    // Edges come after all surfaces, so they are tested against the finished depth. One state of
    // the three is enough, and id views have none.
    if (!view.idRender)
        for (const Item& item : items)
            if (item.state("outline") == 1 || item.state("show_edge_line") == 1 ||
                item.state("edge_line") == 1)
                drawInto(item, true);
    // The last item may have left line mode, blending or another framebuffer behind, which would
    // spoil the full-screen passes that follow.
    glBindFramebuffer(GL_FRAMEBUFFER, targets.framebuffer);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_BLEND);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindVertexArray(0);
    // Only highlighted surfaces and terrain boards write the auxiliary buffer;
    // without them the selection outline has nothing to outline and would
    // leave every pixel as it is, at the cost of a full-screen pass.
    const bool auxiliaryWritten = std::any_of(items.begin(), items.end(), [](const Item& item) {
        return item.state("auxiliary") == 1 || item.base == "terrain_mesh_base";
    });
    // The materials run one after another in the order of postNames.
    if (view.postMaterials && !view.idRender)
        for (const std::string& name : view.postNames)
            if (name != "post_filter_selection" || auxiliaryWritten)
                drawScreenMaterial(name, targets.color, targets.width, targets.height, 0, targets);
    // Bound again so that the visualizer and the GUI land in the main framebuffer, on top of the
    // screen materials' result and not processed by them.
    glBindFramebuffer(GL_FRAMEBUFFER, targets.framebuffer);
    if (view.visualizer && !view.idRender) drawVisualizer(view);
    if (view.gui && !view.idRender) drawGui(*Gui::get(), targets.width, targets.height);
    endDraw();
}

}  // namespace detail
}  // namespace Unigine
