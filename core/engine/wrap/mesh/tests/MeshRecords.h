#pragma once

#include "platform/zkg/SZKLGZkgGeoTrangle.h"

// A unit square in z = 0 facing +z as two triangles, with texture
// coordinates and normals.
inline ZKSmartZkg::SZKLGZkgGeoTrangle squareRecord() {
    using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
    using ZKIM::GeometryPrimitiveResource::CZKIMVector;
    ZKSmartZkg::SZKLGZkgGeoTrangle tri;
    tri.positions = {CZKIMPosition(0, 0, 0), CZKIMPosition(1, 0, 0), CZKIMPosition(1, 1, 0), CZKIMPosition(0, 1, 0)};
    tri.indices = {0, 1, 2, 0, 2, 3};
    tri.uvs = {{0.25, 0.1}, {1, 0}, {1, 1}, {0, 1}};
    tri.normals.assign(4, CZKIMVector(0, 0, 1));
    return tri;
}
