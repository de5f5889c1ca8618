#pragma once

// Native geometry records as surfaces of engine meshes, and back. Triangle
// surfaces are named "Trangle-<surface index>", pipe segments
// "Cylinder-<segment index>". Texture coordinates flip v (engine v = 1 - v).
// Rejected input leaves the mesh unchanged.
#include "core/tool/geometry/PyramidRecords.h"
#include "platform/engine/Mesh.h"
#include "platform/geomodel/CZKIMBoundingBox.h"
#include "platform/zkg/SZKLGZkgGeo.h"

namespace ZKSmartUnigine {

// Adds the record as one new surface; false for a record without positions
// or indices, with an index count that is not a multiple of 3 or with an
// index outside its positions. Texture coordinates, normals and skinning are
// taken when the record has one per position; with makeNormals the engine
// makes the normals instead.
bool AddTrangleSurface(const Unigine::Ptr<Unigine::Mesh>& mesh, const ZKSmartZkg::SZKLGZkgGeoTrangle& tri,
                       bool makeNormals);
// Appends the surface's positions, indices (offset by the positions already
// in the record), texture coordinates and normals; false for a surface
// outside the mesh.
bool GetTrangleFromSurface(const Unigine::Ptr<Unigine::Mesh>& mesh, int surface,
                           ZKSmartZkg::SZKLGZkgGeoTrangle& tri);
// One closed cylinder per segment of the centre line; false below two points.
// A segment of zero length gives no surface.
bool AddPipeSurfaces(const Unigine::Ptr<Unigine::Mesh>& mesh, const ZKSmartZkg::SZKLGZkgGeoPipe& pipe);
// The vertical wall over the footprint from its bottom to bottom + height;
// empty when the footprint cannot be swept.
Unigine::Ptr<Unigine::Mesh> CreateBoardMesh(const ZKSmartPyramid::SZKTLBorderInfo& border);
// Grows the box by the footprint at its bottom and top; false for an empty footprint.
bool GetBorderInfoBox(const ZKSmartPyramid::SZKTLBorderInfo& border,
                      ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox& box);
// Adds the value once per vertex of the surface to its second texture set.
void FillSurfaceTexCoord1(const Unigine::Ptr<Unigine::Mesh>& mesh, const Unigine::Math::vec2& value, int surface);

}  // namespace ZKSmartUnigine
