/*
 * Generates a sphere mesh from rings of vertices running from pole to pole, joins neighbouring
 * rings with triangles and wraps the result in a dynamic mesh object.
 */
#include "platform/engine/detail/Primitives.h"

#include <cmath>

namespace Unigine {

namespace {

constexpr int MAX_SEGMENTS = 4096;
constexpr double PI = 3.14159265358979323846;

}  // namespace

Ptr<ObjectMeshDynamic> Primitives::createSphere(float radius, int stacks, int slices) {
    if (stacks < 2 || slices < 3 || stacks > MAX_SEGMENTS || slices > MAX_SEGMENTS) {
        Log::error("Primitives::createSphere(): bad segment counts %d x %d", stacks, slices);
        return ObjectMeshDynamic::create(Ptr<Mesh>());
    }
    const Ptr<Mesh> mesh = Mesh::create();
    const int s = mesh->addSurface("sphere");
    for (int i = 0; i <= stacks; ++i) {
        const double theta = PI * i / stacks;
        // The last column repeats the position of the first, because the seam needs texture
        // coordinate 0 on one side and 1 on the other.
        for (int j = 0; j <= slices; ++j) {
            const double phi = 2.0 * PI * j / slices;
            const Math::vec3 direction(float(std::sin(theta) * std::cos(phi)), float(std::sin(theta) * std::sin(phi)),
                                       float(std::cos(theta)));
            mesh->addVertex(direction * radius, s);
            mesh->addNormal(direction, s);
            mesh->addTexCoord0(Math::vec2(float(j) / float(slices), float(i) / float(stacks)), s);
        }
    }
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            // With 32 slices a row holds 33 vertices, so the first cell is a = 0, b = 1, c = 33, d
            // = 34; c and d lie one row nearer the -z pole.
            const int a = i * (slices + 1) + j, b = a + 1, c = a + slices + 1, d = c + 1;
            // Both triangles run counter-clockwise seen from outside. In the rows at the poles two
            // corners coincide, so one triangle of each cell has no area.
            for (int index : {a, c, d, a, d, b}) mesh->addCIndex(index, s);
        }
    mesh->createBounds();
    return ObjectMeshDynamic::create(mesh);
}

}  // namespace Unigine
