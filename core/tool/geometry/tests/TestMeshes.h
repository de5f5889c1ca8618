#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/zkg/SZKLGZkgGeoTrangle.h"

// Meshes generated for the geometry-tool tests and benchmarks.
namespace ZKSmartTool {
namespace testmeshes {

// A closed torus about the Z axis: `around` x `tube` quads, two triangles each,
// outward winding, every vertex shared.
inline ZKSmartZkg::SZKLGZkgGeoTrangle MakeTorus(int around, int tube, double radius, double tubeRadius)
{
    ZKSmartZkg::SZKLGZkgGeoTrangle set;
    const double pi = std::acos(-1.0);
    for (int i = 0; i < around; ++i) {
        const double u = 2.0 * pi * i / around;
        for (int j = 0; j < tube; ++j) {
            const double v = 2.0 * pi * j / tube;
            const double r = radius + tubeRadius * std::cos(v);
            set.positions.emplace_back(r * std::cos(u), r * std::sin(u), tubeRadius * std::sin(v));
        }
    }
    auto vertex = [&](int i, int j) { return static_cast<std::int32_t>((i % around) * tube + (j % tube)); };
    for (int i = 0; i < around; ++i) {
        for (int j = 0; j < tube; ++j) {
            const std::int32_t a = vertex(i, j), b = vertex(i + 1, j), c = vertex(i + 1, j + 1), d = vertex(i, j + 1);
            set.indices.insert(set.indices.end(), {a, b, c, a, c, d});
        }
    }
    return set;
}

// Distance of p from the surface of the torus of MakeTorus.
inline double TorusDistance(double x, double y, double z, double radius, double tubeRadius)
{
    return std::fabs(std::hypot(std::hypot(x, y) - radius, z) - tubeRadius);
}

// The unit cube [0, 1]^3: 8 shared vertices, 12 outward triangles.
inline ZKSmartZkg::SZKLGZkgGeoTrangle MakeCube()
{
    ZKSmartZkg::SZKLGZkgGeoTrangle set;
    for (int i = 0; i < 8; ++i)
        set.positions.emplace_back(i & 1, (i >> 1) & 1, (i >> 2) & 1);
    set.indices = {0, 2, 3, 0, 3, 1,  4, 5, 7, 4, 7, 6,  0, 1, 5, 0, 5, 4,
                   2, 6, 7, 2, 7, 3,  0, 4, 6, 0, 6, 2,  1, 3, 7, 1, 7, 5};
    return set;
}

}  // namespace testmeshes
}  // namespace ZKSmartTool
