/*
 * Builds float primitives for the spatial tests from plain vectors. makePrimitive does the
 * filling, and randomTriangles and makeSegments only prepare vertices and indices for it. The
 * caller owns the result and usually moves it into a spatial object, whose tree must still be
 * built.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "core/tool/util/spatial/SpatialMembers.h"

namespace spatial_test {

// A float primitive with the given vertices, indices and optional ids and flags; box updated.
inline std::unique_ptr<glm::FloatPrimitive> makePrimitive(const std::vector<glm::Vec3<float>>& vertices,
                                                          const std::vector<uint32_t>& indices,
                                                          const std::vector<uint32_t>& ids = {},
                                                          const std::vector<uint8_t>& flags = {}) {
    auto primitive = std::make_unique<glm::FloatPrimitive>();
    // The size is counted in coordinates and not in vertices, so 4 vertices ask for 12. The second
    // argument requests room for ids, which must exist before VertexIdData is written.
    primitive->ResizeVertices(uint32_t(vertices.size() * 3), !ids.empty());
    for (size_t v = 0; v < vertices.size(); ++v) {
        primitive->VertexData()[v * 3] = vertices[v].x;
        primitive->VertexData()[v * 3 + 1] = vertices[v].y;
        primitive->VertexData()[v * 3 + 2] = vertices[v].z;
        // A non-empty id list needs at least one entry per vertex, since it is read with the
        // vertex number.
        if (!ids.empty()) primitive->VertexIdData()[v] = ids[v];
    }
    primitive->ResizeIndices(uint32_t(indices.size()), !flags.empty());
    for (size_t i = 0; i < indices.size(); ++i) {
        primitive->IndexData()[i] = indices[i];
        // Flags belong to indices and not to vertices, so a triangle has three of them and a
        // shared vertex can carry a different flag in each triangle.
        if (!flags.empty()) primitive->IndexFlagData()[i] = flags[i];
    }
    // The values were written through raw pointers, so the box has to be computed once all of them
    // are in place.
    primitive->UpdateBox();
    return primitive;
}

// `count` small triangles of their own three vertices, scattered over a cube of
// the given extent; fixed by the seed.
inline std::unique_ptr<glm::FloatPrimitive> randomTriangles(uint32_t count, float extent, float size,
                                                            uint32_t seed) {
    // The same seed repeats the same triangles with a given standard library; the library's
    // distributions may turn the same random numbers into other values elsewhere.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> place(0, extent);
    std::uniform_real_distribution<float> offset(-size, size);
    std::vector<glm::Vec3<float>> vertices;
    std::vector<uint32_t> indices;
    for (uint32_t t = 0; t < count; ++t) {
        // Braced lists are evaluated from left to right, so the draws for x, y and z come in a
        // fixed order. Corners lie up to `size` from the centre on each axis and may thus leave
        // the cube slightly.
        const glm::Vec3<float> center{place(random), place(random), place(random)};
        for (int k = 0; k < 3; ++k) {
            // The index is taken before the vertex is appended, so it equals the position the
            // vertex is about to get.
            indices.push_back(uint32_t(vertices.size()));
            vertices.push_back(center + glm::Vec3<float>{offset(random), offset(random), offset(random)});
        }
    }
    return makePrimitive(vertices, indices);
}

// Segments k joining points 2k and 2k + 1.
inline std::unique_ptr<glm::FloatPrimitive> makeSegments(const std::vector<glm::Vec3<float>>& endPoints) {
    // Indices simply count up, so points 0 and 1 form segment 0 and points 2 and 3 form segment 1.
    // No vertex is shared between segments.
    std::vector<uint32_t> indices(endPoints.size());
    for (uint32_t i = 0; i < indices.size(); ++i) indices[i] = i;
    return makePrimitive(endPoints, indices);
}

inline glm::Box3<double> boxOf(glm::Vec3<double> lo, glm::Vec3<double> hi) {
    return glm::Box3<double>(lo, hi);
}

}  // namespace spatial_test
