/*
 * Paints decal meshes onto surfaces that are already drawn, by rasterizing a closed prism for each
 * decal triangle while the scene's depth, mask and normal textures are bound for reading. A
 * frame's pass picks the visible decals, sorts them by material order, then fetches each one's
 * prisms and draws them blended into the colour target. The prisms are built on the CPU once and
 * kept per node id until the geometry revision or the node behind the id changes. The pass only
 * reads the projection and light members, so they must be set, and the surfaces drawn, before it
 * runs.
 */
#include <algorithm>
#include <cmath>

#include "platform/engine/detail/MeshData.h"
#include "platform/engine/detail/SceneBounds.h"
#include "platform/engine/render/gl/GlScene.h"
#include "platform/engine/render/gl/shaders/Shaders.h"

namespace Unigine {
namespace detail {

// Decal nodes projected onto the surfaces drawn: each triangle of a decal mesh
// paints, through the depth buffer, what lies inside its volume.
namespace {

// Position, the triangle's three corners, their three texcoords.
constexpr int FLOATS_PER_VOLUME_VERTEX = 18;
// Texture units of the decal program.
constexpr GLenum DECAL_UNITS[] = {GL_TEXTURE0, GL_TEXTURE1, GL_TEXTURE2, GL_TEXTURE3};

struct Corner {
    Math::vec3 position;
    Math::vec2 uv;
};

// The triangle's volume with faces wound counter-clockwise seen from outside:
// the triangle, its copy depth below it and the three side quads between them.
void appendVolume(Corner a, Corner b, Corner c, float depth, std::vector<float>& out) {
    const Math::vec2 ab(b.position.x - a.position.x, b.position.y - a.position.y);
    const Math::vec2 ac(c.position.x - a.position.x, c.position.y - a.position.y);
    // Twice the signed area of the triangle seen along z, positive when it is counter-clockwise
    // from above. Corners (0,0), (1,0), (0,1) give 1*1 - 0*0 = 1. Swapping b and c reverses a
    // clockwise triangle, and since whole corners are swapped, each texcoord stays with its
    // position.
    const float area = ab.x * ac.y - ac.x * ab.y;
    if (std::fabs(area) <= 1e-12f) return;  // seen edge-on from above: it paints nothing
    if (area < 0) std::swap(b, c);
    const Math::vec3 down(0, 0, depth);
    const Math::vec3 top[3] = {a.position, b.position, c.position};
    const Math::vec3 bottom[3] = {a.position - down, b.position - down, c.position - down};
    // Every vertex of the prism repeats all three corners and texcoords, so these values are
    // constant across the prism and only the first three floats differ. The order must match the
    // attribute sizes given in decalVolumeOf.
    const auto vertex = [&](const Math::vec3& p) {
        const float values[FLOATS_PER_VOLUME_VERTEX] = {
            p.x,          p.y,          p.z,          a.position.x, a.position.y, a.position.z,
            b.position.x, b.position.y, b.position.z, c.position.x, c.position.y, c.position.z,
            a.uv.x,       a.uv.y,       b.uv.x,       b.uv.y,       c.uv.x,       c.uv.y};
        out.insert(out.end(), values, values + FLOATS_PER_VOLUME_VERTEX);
    };
    // The bottom lists its corners as 0, 2, 1 because it is seen from below, where the top's order
    // would be clockwise. The two caps and three side quads make 6 + 18 = 24 vertices a triangle,
    // or 432 floats.
    for (const Math::vec3& p : {top[0], top[1], top[2], bottom[0], bottom[2], bottom[1]}) vertex(p);
    for (int e = 0; e < 3; ++e) {
        const int f = (e + 1) % 3;
        for (const Math::vec3& p : {top[e], bottom[e], bottom[f], top[e], bottom[f], top[f]}) vertex(p);
    }
}

// How far below its faces a decal paints.
float depthOf(const DecalMesh& decal) {
    // A negative radius becomes 0, since a bottom above the top would turn the prism inside out
    // and break the culling by winding.
    return std::max(decal.getRadius(), 0.0f);
}

// The volumes of the surface's triangles; those with an index out of range are left out.
void appendVolumes(const MeshSurface& s, float depth, std::vector<float>& out) {
    // Doesn't check the index against the vertices, so the range test in the loop below has to
    // come first. Vertices beyond the end of the texcoord array get (0, 0).
    const auto corner = [&s](int index) {
        const size_t v = size_t(index);
        return Corner{s.vertices[v], v < s.texCoords0.size() ? s.texCoords0[v] : Math::vec2(0, 0)};
    };
    // Written as i + 2 < size so that an empty list gives no pass and one or two leftover indices
    // are ignored: 7 indices yield the triangles at 0 and 3.
    for (size_t i = 0; i + 2 < s.indices.size(); i += 3) {
        const int* triangle = &s.indices[i];
        if (std::any_of(triangle, triangle + 3,
                        [&s](int v) { return v < 0 || size_t(v) >= s.vertices.size(); }))
            continue;
        appendVolume(corner(triangle[0]), corner(triangle[1]), corner(triangle[2]), depth, out);
    }
}

// The decal's volumes around its mesh's box, in its space.
Math::BoundBox volumeBox(const DecalMesh& decal) {
    const Math::BoundBox mesh = decal.getBoundBox();
    // An invalid box is passed on unextended, and the caller drops the decal on it.
    if (!mesh.isValid()) return mesh;
    // Only the minimum moves, because the prisms extend down from the faces and never above them.
    return Math::BoundBox(mesh.minimum - Math::vec3(0, 0, depthOf(decal)), mesh.maximum);
}

}  // namespace

// Needs the GL context current. Names of 0 are ignored by GL, so an entry that never got buffers
// can be released too. The fields keep their old names, so the entry must be reset or erased
// afterwards.
void GlDecalVolume::release() {
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteBuffers(1, &vertices);
}

GlDecalVolume* GlScene::decalVolumeOf(const DecalMesh& decal) {
    const DrawGeometry geometry = decal.getDrawGeometry();
    // Creates an empty entry for an id seen for the first time; its null node fails the test below
    // and leads to a build. Comparing the node as well as the revision catches an id that now
    // belongs to another decal.
    GlDecalVolume& volume = decalVolumes_[decal.getID()];
    if (volume.node == &decal && volume.revision == geometry.revision)
        return volume.count ? &volume : nullptr;
    // The old buffers are freed before the reset, which would otherwise lose their names.
    volume.release();
    volume = GlDecalVolume();
    // Recorded before the vertices are counted, so a decal without usable triangles is remembered
    // as empty and not rebuilt at each draw.
    volume.node = &decal;
    volume.revision = geometry.revision;
    std::vector<float> vertices;
    for (const MeshSurface& s : geometry.mesh->surfaces) appendVolumes(s, depthOf(decal), vertices);
    volume.count = GLsizei(vertices.size() / FLOATS_PER_VOLUME_VERTEX);
    if (!volume.count) return nullptr;
    glGenVertexArrays(1, &volume.vertexArray);
    glBindVertexArray(volume.vertexArray);
    glGenBuffers(1, &volume.vertices);
    glBindBuffer(GL_ARRAY_BUFFER, volume.vertices);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    // The sizes add up to the 18 floats of a vertex. The call must come while both the vertex
    // array and the buffer are bound, as the vertex array records the buffer each attribute reads
    // from.
    interleavedFloatAttributes({3, 3, 3, 3, 2, 2, 2});
    glBindVertexArray(0);
    return &volume;
}

void GlScene::drawProjectedDecals(const RenderView& view, const GlTargets& targets) {
    if (view.idRender) return;
    evictGone(decalVolumes_);
    // The camera's world position, which is the translation of the inverted view matrix.
    const Math::dvec3 eye = Math::inverse(view.modelview).getTranslate();
    const Math::WorldBoundFrustum frustum(view.projection, view.modelview);
    std::vector<const DecalMesh*> decals;
    for (const auto& [id, node] : NodeRegistry::get().nodes()) {
        if (node->getType() != Node::DECAL_MESH || !node->isEnabledInScene() ||
            !insideSubtrees(*node, view.subtrees))
            continue;
        const auto& decal = static_cast<const DecalMesh&>(*node);
        if (!decal.getMaterial()) continue;
        const Math::WorldBoundBox box = transformBox(volumeBox(decal), decal.getWorldTransform());
        // An invalid frustum switches culling off instead of hiding all decals.
        if (!box.isValid() || (frustum.isValid() && !frustum.inside(box))) continue;
        // Measured to the centre of the box, volume depth included. The range is half open: with
        // limits 10 and 50, a decal at 10 is drawn and one at 50 is not.
        const double distance = Math::length((box.minimum + box.maximum) * 0.5 - eye);
        if (distance < decal.getMinVisibleDistance() || distance >= decal.getMaxVisibleDistance()) continue;
        decals.push_back(&decal);
    }
    if (decals.empty()) return;
    // Later orders paint over earlier ones; the registry's order (ids) within one.
    std::stable_sort(decals.begin(), decals.end(), [](const DecalMesh* a, const DecalMesh* b) {
        return a->getMaterial()->getOrder() < b->getMaterial()->getOrder();
    });

    glBindFramebuffer(GL_FRAMEBUFFER, targets.colorFramebuffer);
    glViewport(0, 0, targets.width, targets.height);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_POLYGON_OFFSET_FILL);
    // The back faces usually lie behind the surface being painted, so a depth test would discard
    // the very pixels the decal should cover.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);  // the back faces: every pixel the volume covers, once, wherever the camera is
    glEnable(GL_BLEND);
    // Colour is mixed by source alpha while the target's own alpha is kept. A source of 0.4 with
    // alpha 0.25 over 0.8 gives 0.1 + 0.6 = 0.7.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    GlProgram& p = program("decal_volume");
    p.use();
    const GLuint surfaceTextures[3] = {targets.depth, targets.mask, targets.normal};
    for (int n = 0; n < 3; ++n) {
        // Units 1 to 3 hold the scene's textures for the whole pass; unit 0 is left for the
        // albedo, which changes with each decal.
        glActiveTexture(DECAL_UNITS[n + 1]);
        glBindTexture(GL_TEXTURE_2D, surfaceTextures[n]);
    }
    const Math::mat4 inverseProjection = Math::inverse(projection_);
    glUniformMatrix4fv(p.uniform("u_projection"), 1, GL_FALSE, projection_.get());
    glUniformMatrix4fv(p.uniform("u_inverseProjection"), 1, GL_FALSE, inverseProjection.get());
    glUniform2f(p.uniform("u_targetSize"), float(targets.width), float(targets.height));
    glUniform1i(p.uniform("u_lit"), lit_);
    glUniform3f(p.uniform("u_lightDirection"), lightDirection_.x, lightDirection_.y, lightDirection_.z);
    glUniform3f(p.uniform("u_lightColor"), lightColor_.x, lightColor_.y, lightColor_.z);
    glUniform3f(p.uniform("u_ambient"), ambient_.x, ambient_.y, ambient_.z);
    for (const DecalMesh* decal : decals) {
        GlDecalVolume* volume = decalVolumeOf(*decal);
        if (!volume) continue;
        const Material& m = *decal->getMaterial();
        // Camera-space matrices in double first: decals may lie far from the origin.
        const Math::dmat4 modelview = view.modelview * decal->getWorldTransform();
        // Narrowed to float only after the product and the inverse: at 1,000,000 units from the
        // origin, neighbouring floats are 0.0625 apart, which would make decals jitter.
        const Math::mat4 toCamera(modelview);
        const Math::mat4 toDecal(Math::inverse(modelview));
        glUniformMatrix4fv(p.uniform("u_modelview"), 1, GL_FALSE, toCamera.get());
        glUniformMatrix4fv(p.uniform("u_cameraToDecal"), 1, GL_FALSE, toDecal.get());
        glUniform1f(p.uniform("u_radius"), depthOf(*decal));
        const Math::vec4 color = parameterFloat4(m, "albedo_color", Math::vec4(1, 1, 1, 1));
        glUniform4f(p.uniform("u_albedoColor"), color.x, color.y, color.z, color.w);
        const Math::vec4 uv = parameterFloat4(m, "uv_transform", Math::vec4(1, 1, 0, 0));
        glUniform4f(p.uniform("u_uvTransform"), uv.x, uv.y, uv.z, uv.w);
        glUniform1ui(p.uniform("u_materialMask"), materialMask(m));
        GLuint albedo = materialTexture(m, "albedo", false).name;
        if (!albedo) albedo = fileTexture(WHITE_TEXTURE);
        glActiveTexture(DECAL_UNITS[0]);
        glBindTexture(GL_TEXTURE_2D, albedo);
        glBindVertexArray(volume->vertexArray);
        glDrawArrays(GL_TRIANGLES, 0, volume->count);
    }
    // Unbound again: the depth buffer is drawn into next.
    for (GLenum unit : DECAL_UNITS) {
        glActiveTexture(unit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glBindVertexArray(0);
    // Puts back culling, blending and depth writes, but depth testing stays off and the colour
    // framebuffer stays bound.
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

}  // namespace detail
}  // namespace Unigine
