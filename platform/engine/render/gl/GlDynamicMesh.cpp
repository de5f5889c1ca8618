/*
 * Copies vertices of a layout known only at run time into GL buffers and describes that layout in
 * a vertex array. uploadDynamicMesh filters the indices first. Attributes the layout lacks stay
 * disabled and take the constants of setAbsentDynamicAttributes, which have to be set before
 * drawing.
 */
#include "platform/engine/render/gl/GlDynamicMesh.h"

#include <algorithm>
#include <vector>

namespace Unigine {
namespace detail {

namespace {

// Shader locations of the attributes position, point size, normal, patch id.
constexpr GLuint LOCATIONS[DynamicVertices::NUM_ATTRIBUTES] = {0, 4, 1, 5};

// Has to agree with dynamicPrimitive: in both, a mode other than 0 and 1 means triangles.
int verticesPerPrimitive(int mode) {
    return mode == 0 ? 1 : mode == 1 ? 2 : 3;
}

}  // namespace

GLenum dynamicPrimitive(int mode) {
    return mode == 0 ? GL_POINTS : mode == 1 ? GL_LINES : GL_TRIANGLES;
}

// These constants belong to the context, not to a vertex array, so setting them once serves the
// meshes drawn afterwards.
void setAbsentDynamicAttributes() {
    glVertexAttrib3f(1, 0.0f, 0.0f, 1.0f);
    glVertexAttrib1f(4, 1.0f);
    glVertexAttrib1f(5, 0.0f);
}

void uploadDynamicMesh(const DynamicVertices& dynamic, GlMesh& mesh) {
    mesh.dynamic = true;
    const std::vector<float>& vertices = *dynamic.vertices;
    // A partial vertex at the end is dropped: 25 floats at stride 10 give 2. Stride 0 gives 0,
    // which rejects all indices.
    const int count = dynamic.stride > 0 ? int(vertices.size() / size_t(dynamic.stride)) : 0;
    std::vector<uint32_t> indices;
    const int step = verticesPerPrimitive(dynamic.mode);
    const std::vector<int>& given = *dynamic.indices;
    // Leftover indices are ignored: 7 in triangle mode make two triangles.
    for (size_t first = 0; first + size_t(step) <= given.size(); first += size_t(step)) {
        const auto begin = given.begin() + long(first), end = begin + step;
        if (std::all_of(begin, end, [count](int index) { return index >= 0 && index < count; }))
            indices.insert(indices.end(), begin, end);
    }
    mesh.surfaces.push_back({0, GLsizei(indices.size()), 0});

    glGenVertexArrays(1, &mesh.vertexArray);
    glBindVertexArray(mesh.vertexArray);
    glGenBuffers(1, &mesh.vertices);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vertices);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(size_t(count) * size_t(dynamic.stride) * sizeof(float)),
                 vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &mesh.indices);
    // The vertex array records this binding, so it has to be bound already.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = GLsizei(size_t(dynamic.stride) * sizeof(float));
    for (int a = 0; a < DynamicVertices::NUM_ATTRIBUTES; ++a) {
        if (dynamic.sizes[a] == 0) continue;
        glEnableVertexAttribArray(LOCATIONS[a]);
        glVertexAttribPointer(LOCATIONS[a], dynamic.sizes[a], GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(size_t(dynamic.offsets[a]) * sizeof(float)));
    }
    glBindVertexArray(0);
}

}  // namespace detail
}  // namespace Unigine
