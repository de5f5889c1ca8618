/*
 * Computes normals, tangents and bounds for mesh surfaces, builds cylinders, transforms surfaces
 * and finds where a segment hits one. The public methods first check the morph target, where they
 * take one, and the surface number, then hand the surface to the helpers above them. Triangles are
 * walked through forEachTriangle(), so bad indices are skipped alike for normals, tangents and
 * intersections. Tangents depend on normals, and the bounds of the whole mesh on those of its
 * surfaces.
 */
#include <cmath>

#include "platform/engine/detail/MeshAccess.h"
#include "platform/engine/detail/SegmentTriangle.h"
#include "platform/engine/detail/TriangleTree.h"

namespace Unigine {
namespace {

using detail::MeshSurface;
using Math::vec2;
using Math::vec3;
using Math::vec4;

// Keeps cylinder vertex and index counts within int: 4096 stacks and slices give 16793603 vertices
// and 100687872 indices.
constexpr int MAX_TESSELLATION = 4096;

// Triangles whose three indices name vertices; others are skipped.
template <class Visit>
void forEachTriangle(const MeshSurface& s, Visit visit) {
    const size_t vertices = s.vertices.size();
    // Leftover indices are ignored: with 7 of them the visits are at 0 and 3. The visitor gets
    // this offset into indices, not a triangle number.
    for (size_t i = 0; i + 2 < s.indices.size(); i += 3) {
        // A negative index becomes a huge size_t below, so a single comparison refuses both
        // negative and too large values.
        const int a = s.indices[i], b = s.indices[i + 1], c = s.indices[i + 2];
        if (size_t(a) < vertices && size_t(b) < vertices && size_t(c) < vertices) visit(i, a, b, c);
    }
}

void smoothNormals(MeshSurface& s) {
    s.normals.assign(s.vertices.size(), vec3());
    forEachTriangle(s, [&](size_t, int a, int b, int c) {
        // The cross product is left unnormalized: its length is twice the triangle's area, so
        // larger triangles weigh more in the sum. Vertices with equal positions but separate
        // numbers aren't merged, which keeps hard edges.
        const vec3 face = Math::cross(s.vertices[b] - s.vertices[a], s.vertices[c] - s.vertices[a]);
        for (int v : {a, b, c}) s.normals[size_t(v)] += face;
    });
    for (vec3& n : s.normals) n = Math::normalize(n);
}

vec3 anyPerpendicular(const vec3& n) {
    // The x axis serves unless n lies close to it, where the cross product would shrink towards
    // zero; then the y axis is used. For n = (0, 0, 1) the result is (0, -1, 0).
    const vec3 axis = std::fabs(n.x) < 0.9f ? vec3(1, 0, 0) : vec3(0, 1, 0);
    return Math::normalize(Math::cross(axis, n));
}

void surfaceTangents(MeshSurface& s) {
    const size_t count = s.vertices.size();
    // The loop below reads one normal per vertex, so a missing or mismatched list is rebuilt
    // first.
    if (s.normals.size() != count) smoothNormals(s);
    std::vector<vec3> along(count), across(count);
    if (s.texCoords0.size() == count) {
        forEachTriangle(s, [&](size_t, int a, int b, int c) {
            const vec3 e1 = s.vertices[b] - s.vertices[a], e2 = s.vertices[c] - s.vertices[a];
            const vec2 t1 = s.texCoords0[b] - s.texCoords0[a], t2 = s.texCoords0[c] - s.texCoords0[a];
            // Solves for the directions in which the two texture coordinates grow. With t1 = (1,
            // 0) and t2 = (0, 1), det is 1, u is e1 and v is e2. A det of 0 means the triangle has
            // no area in texture space, and dividing would give no usable direction.
            const float det = t1.x * t2.y - t2.x * t1.y;
            if (det == 0) return;
            const vec3 u = (e1 * t2.y - e2 * t1.y) / det, v = (e2 * t1.x - e1 * t2.x) / det;
            for (int k : {a, b, c}) {
                along[size_t(k)] += u;
                across[size_t(k)] += v;
            }
        });
    }
    s.tangents.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const vec3& n = s.normals[i];
        // Removes the part along the normal so the tangent lies in the surface. Nothing is left
        // when texture coordinates are missing or the sums cancel, and then any perpendicular
        // serves.
        vec3 t = along[i] - n * Math::dot(n, along[i]);
        t = Math::length(t) > 0 ? Math::normalize(t) : anyPerpendicular(n);
        // The sign in w lets the second tangent be rebuilt as cross(n, t) * w; it is -1 where the
        // texture is mirrored.
        const float handedness = Math::dot(Math::cross(n, t), across[i]) < 0 ? -1.0f : 1.0f;
        s.tangents[i] = vec4(t, handedness);
    }
}

void surfaceBounds(MeshSurface& s) {
    s.bounds.clear();
    for (const vec3& v : s.vertices) s.bounds.expand(v);
}

// Surfaces a call with surface -1 (all) or one number covers; empty (logged) when bad.
std::vector<MeshSurface*> selected(Mesh& mesh, std::vector<MeshSurface>& all, int surface, const char* what) {
    // The pointers aim into the given vector, so no surface may be added or removed while they are
    // in use.
    std::vector<MeshSurface*> result;
    if (surface == -1) {
        for (MeshSurface& s : all) result.push_back(&s);
    } else if (MeshSurface* one = detail::MeshAccess::surface(mesh, surface, what)) {
        result.push_back(one);
    }
    return result;
}

bool checkAnyTarget(int target, const char* what) {
    if (target == 0 || target == -1) return true;
    Log::error("Mesh::%s(): morph target %d doesn't exist\n", what, target);
    return false;
}

}  // namespace

int Mesh::createNormals(int surface, float, int target) {
    if (!checkAnyTarget(target, "createNormals")) return 0;
    const auto surfaces = selected(*this, data_->surfaces, surface, "createNormals");
    for (MeshSurface* s : surfaces) smoothNormals(*s);
    // With -1 this succeeds even for a mesh without surfaces; a refused number gives 0.
    return surface == -1 || !surfaces.empty();
}

int Mesh::createTangents(int surface, int target) {
    if (!checkAnyTarget(target, "createTangents")) return 0;
    const auto surfaces = selected(*this, data_->surfaces, surface, "createTangents");
    for (MeshSurface* s : surfaces) surfaceTangents(*s);
    return surface == -1 || !surfaces.empty();
}

int Mesh::createBounds(int surface) {
    const auto surfaces = selected(*this, data_->surfaces, surface, "createBounds");
    for (MeshSurface* s : surfaces) surfaceBounds(*s);
    // The total is rebuilt from the stored bounds of every surface, so surfaces not selected
    // contribute whatever their last update left.
    data_->bounds.clear();
    for (const MeshSurface& s : data_->surfaces) data_->bounds.expand(s.bounds);
    return surface == -1 || !surfaces.empty();
}

int Mesh::addCylinderSurface(const char* name, float radius, float height, int stacks, int slices) {
    // The negated comparisons also refuse NaN, which would pass tests written as radius <= 0 or
    // height < 0. A height of 0 is allowed.
    if (!(radius > 0) || !(height >= 0) || stacks < 1 || slices < 3 || stacks > MAX_TESSELLATION ||
        slices > MAX_TESSELLATION) {
        Log::error("Mesh::addCylinderSurface(): bad radius %g, height %g, stacks %d or slices %d\n", radius,
                   height, stacks, slices);
        return -1;
    }
    const int number = addSurface(name);
    // This reference stays in use to the end, so nothing below may add another surface.
    MeshSurface& s = data_->surfaces[size_t(number)];
    auto ringPoint = [&](int j) {
        const float angle = 2.0f * float(Math::PI) * float(j) / float(slices);
        return vec3(std::cos(angle), std::sin(angle), 0);
    };
    // Side: stacks + 1 rings of slices + 1 vertices (the seam repeats for texture coordinates).
    for (int i = 0; i <= stacks; ++i) {
        for (int j = 0; j <= slices; ++j) {
            const vec3 around = ringPoint(j);
            s.vertices.push_back(around * radius + vec3(0, 0, height * float(i) / float(stacks)));
            s.normals.push_back(around);
            s.texCoords0.push_back(vec2(float(j) / float(slices), float(i) / float(stacks)));
        }
    }
    for (int i = 0; i < stacks; ++i) {
        for (int j = 0; j < slices; ++j) {
            // a and b are neighbours on the lower ring, c and d lie above them. With 3 slices the
            // first quad has 0, 1, 4 and 5, giving triangles 0 1 5 and 0 5 4, counter-clockwise
            // seen from outside.
            const int a = i * (slices + 1) + j, b = a + 1, c = a + slices + 1, d = c + 1;
            s.indices.insert(s.indices.end(), {a, b, d, a, d, c});
        }
    }
    // Caps: a centre and a ring each, facing -z at the bottom and +z at the top.
    for (int top = 0; top < 2; ++top) {
        const float z = top ? height : 0.0f;
        const vec3 normal(0, 0, top ? 1.0f : -1.0f);
        const int centre = int(s.vertices.size());
        s.vertices.push_back(vec3(0, 0, z));
        s.normals.push_back(normal);
        s.texCoords0.push_back(vec2(0.5f, 0.5f));
        for (int j = 0; j < slices; ++j) {
            const vec3 around = ringPoint(j);
            s.vertices.push_back(around * radius + vec3(0, 0, z));
            s.normals.push_back(normal);
            s.texCoords0.push_back(vec2(0.5f + around.x * 0.5f, 0.5f + around.y * 0.5f));
        }
        for (int j = 0; j < slices; ++j) {
            // A cap ring has no repeated seam vertex, so the last slice wraps: with 3 slices, j =
            // 2 pairs the third ring vertex with the first. The bottom swaps a and b to face down.
            const int a = centre + 1 + j, b = centre + 1 + (j + 1) % slices;
            if (top)
                s.indices.insert(s.indices.end(), {centre, a, b});
            else
                s.indices.insert(s.indices.end(), {centre, b, a});
        }
    }
    surfaceBounds(s);
    return number;
}

int Mesh::transformSurface(const Math::mat4& m, int surface, int target) {
    if (!checkAnyTarget(target, "transformSurface")) return 0;
    MeshSurface* s = detail::MeshAccess::surface(*this, surface, "transformSurface");
    if (!s) return 0;
    const Math::mat3 rotationPart(m);
    // Normals need the inverse transpose to stay perpendicular under uneven scale: scaling x by 2
    // turns (1, 1, 0) into (0.5, 1, 0) before normalizing. Tangents lie in the surface and use the
    // plain matrix. Bounds aren't touched; createBounds() renews them.
    const Math::mat3 normalMatrix = Math::transpose(Math::inverse(rotationPart));
    for (vec3& v : s->vertices) v = m * v;
    for (vec3& n : s->normals) n = Math::normalize(normalMatrix * n);
    for (vec4& t : s->tangents) t = vec4(Math::normalize(rotationPart * t.xyz()), t.w);
    return 1;
}

int Mesh::getIntersection(const vec3& p0, const vec3& p1, vec3* point, vec3* normal, int* index, int surface,
                          int target) const {
    if (target != 0) {
        Log::error("Mesh::getIntersection(): morph target %d doesn't exist\n", target);
        return 0;
    }
    const MeshSurface* s = detail::MeshAccess::surface(*this, surface, "getIntersection");
    if (!s) return 0;
    const vec3 direction = p1 - p0;
    // Hits are measured as fractions of the segment, so 2 lies beyond its end at 1 and the first
    // hit replaces it. A plane 4 units along a 10 unit segment gives 0.4. On a tie the earlier
    // triangle stays.
    float nearest = 2.0f;
    int first = -1;
    forEachTriangle(*s, [&](size_t at, int a, int b, int c) {
        float t = 0.0f;
        if (!detail::segmentHitsTriangle(p0, direction, s->vertices[size_t(a)], s->vertices[size_t(b)],
                                         s->vertices[size_t(c)], t) ||
            t >= nearest)
            return;
        nearest = t;
        first = int(at);
    });
    if (first < 0) return 0;
    detail::describeTriangleHit(*s, p0, direction, nearest, first, point, normal, index);
    return 1;
}

}  // namespace Unigine
