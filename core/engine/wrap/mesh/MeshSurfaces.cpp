/*
 * Turns native geometry records into engine mesh surfaces and reads surfaces back into records. A
 * triangle record is validated first, then its vertices and indices are written, then the optional
 * per-vertex data. Pipes become a cylinder per segment, and a border outline is swept upwards into
 * a wall that goes through the same triangle path.
 */
#include "core/engine/wrap/mesh/MeshSurfaces.h"

#include <algorithm>
#include <string>

#include "core/engine/wrap/mesh/PatchTexCoords.h"
#include "core/engine/wrap/value/ValueConversions.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "platform/geomodel/CZKIMPlane.h"
#include "platform/geomodel/CZKIMPolyline.h"

using Unigine::Mesh;
using Unigine::Ptr;
using Unigine::Math::vec2;
using Unigine::Math::vec3;
using ZKSmartZkg::SZKLGZkgGeoTrangle;

namespace ZKSmartUnigine {

namespace {

constexpr float kQuarterTurn = 1.5707964f;
constexpr int kCylinderStacks = 5;
constexpr int kCylinderSlices = 36;

// Runs before anything is added, so a rejected record leaves the mesh as it was. Indices must come
// in threes and point into positions: with 4 positions, 3 is accepted and 4 is not.
bool acceptable(const SZKLGZkgGeoTrangle& tri) {
    if (tri.positions.empty() || tri.indices.empty() || tri.indices.size() % 3 != 0) return false;
    const auto count = std::int64_t(tri.positions.size());
    for (const std::int32_t index : tri.indices)
        if (index < 0 || index >= count) return false;
    return true;
}

// An absent array fails this test, since accepted records have at least one position. An array of
// the wrong length is left out in the same way, without rejecting the record.
template <class Array>
bool perVertex(const SZKLGZkgGeoTrangle& tri, const Array& array) {
    return array.size() == tri.positions.size();
}

}  // namespace

bool AddTrangleSurface(const Ptr<Mesh>& mesh, const SZKLGZkgGeoTrangle& tri, bool makeNormals) {
    if (!mesh || !acceptable(tri)) return false;
    const int surface = mesh->addSurface(("Trangle-" + std::to_string(mesh->getNumSurfaces())).c_str());
    for (const CZKIMPosition& position : tri.positions) mesh->addVertex(CvtPositionToVec3(position), surface);
    for (const std::int32_t index : tri.indices) mesh->addCIndex(index, surface);
    // V is flipped here and flipped back on reading: 0.25 is stored as 0.75.
    if (perVertex(tri, tri.uvs))
        for (const auto& uv : tri.uvs) mesh->addTexCoord0(vec2(float(uv.u), float(1.0 - uv.v)), surface);
    if (!tri.outlineCoords.empty() || !tri.materialIds.empty() || !tri.batchIds.empty())
        WritePatchTexCoords(mesh, tri, surface);
    if (perVertex(tri, tri.skinning)) {
        const int count = int(tri.skinning.size());
        mesh->setNumWeights(count, surface);
        for (int i = 0; i < count; ++i) {
            const auto& skin = tri.skinning[size_t(i)];
            mesh->setWeightCount(i, 4, surface);
            mesh->setWeightBones(i, Unigine::Math::ivec4(skin.joints[0], skin.joints[1], skin.joints[2], skin.joints[3]),
                                 surface);
            mesh->setWeightWeights(
                i, Unigine::Math::vec4(skin.weights[0], skin.weights[1], skin.weights[2], skin.weights[3]), surface);
        }
    }
    // Normals come last because they are computed from the vertices and indices above. Asking for
    // them ignores any normals in the record.
    if (makeNormals) mesh->createNormals(surface, kQuarterTurn, -1);
    else if (perVertex(tri, tri.normals))
        for (const CZKIMVector& normal : tri.normals) mesh->addNormal(CvtVectorToVec3(normal), surface);
    return true;
}

bool GetTrangleFromSurface(const Ptr<Mesh>& mesh, int surface, SZKLGZkgGeoTrangle& tri) {
    if (!mesh || surface < 0 || surface >= mesh->getNumSurfaces()) return false;
    // Indices are shifted past the vertices already in the record: appending to one with 4
    // positions turns surface index 0 into 4.
    const auto offset = std::int32_t(tri.positions.size());
    const int vertices = mesh->getNumVertex(surface);
    for (int i = 0; i < vertices; ++i) tri.positions.push_back(CvtVec3ToPosition(mesh->getVertex(i, surface)));
    for (int i = 0; i < mesh->getNumCIndices(surface); ++i) tri.indices.push_back(offset + mesh->getCIndex(i, surface));
    // Never takes more coordinates than vertices. With fewer, uvs grows less than positions, and
    // AddTrangleSurface skips uvs whose count differs from the positions.
    const int uvs = std::min(vertices, mesh->getNumTexCoords0(surface));
    for (int i = 0; i < uvs; ++i) {
        const vec2 uv = mesh->getTexCoord0(i, surface);
        tri.uvs.push_back({double(uv.x), 1.0 - double(uv.y)});
    }
    const int normals = std::min(vertices, mesh->getNumNormals(surface));
    for (int i = 0; i < normals; ++i) tri.normals.push_back(CvtVec3ToVector(mesh->getNormal(i, surface)));
    return true;
}

bool AddPipeSurfaces(const Ptr<Mesh>& mesh, const ZKSmartZkg::SZKLGZkgGeoPipe& pipe) {
    if (!mesh || pipe.points.size() < 2) return false;
    for (size_t i = 0; i + 1 < pipe.points.size(); ++i) {
        const CZKIMPosition& from = pipe.points[i];
        const CZKIMPosition& to = pipe.points[i + 1];
        const double length = from.DistToPt(to);
        // Repeated points give no direction to normalise. The negated test also skips a NaN
        // length, and skipped segments leave gaps in the numbering of the surface names.
        if (!(length > 0.0)) continue;
        const ZKIM::GeometryPrimitiveResource::CZKIMPlane plane(from, (to - from).normalise());
        const int surface = mesh->addCylinderSurface(("Cylinder-" + std::to_string(i)).c_str(), float(pipe.radius),
                                                     float(length), kCylinderStacks, kCylinderSlices);
        mesh->transformSurface(CvtTransfToMat4(ZKIM::GeometryPrimitiveResource::plane_to_world_transf(plane)),
                               surface, -1);
    }
    return true;
}

Ptr<Mesh> CreateBoardMesh(const ZKSmartPyramid::SZKTLBorderInfo& border) {
    using ZKIM::GeometryPrimitiveResource::CZKIMPolyline;
    const CZKIMPolyline section(border.border, true);
    CZKIMPolyline path;
    path.AddPoint(CZKIMPosition(0, 0, border.bottom));
    path.AddPoint(CZKIMPosition(0, 0, border.bottom + border.height));
    SZKLGZkgGeoTrangle wall;
    if (!CZKTLGeoTool::ExSectAlongCurveToTrangle(&section, &path, wall, true)) return Ptr<Mesh>();
    Ptr<Mesh> mesh = Mesh::create();
    // Passing false keeps the normals that came with the wall, provided there is one per vertex.
    if (!AddTrangleSurface(mesh, wall, false)) return Ptr<Mesh>();
    CZKIMBoundingBox box;
    GetBorderInfoBox(border, box);
    mesh->setBoundBox(Unigine::Math::BoundBox(CvtPositionToVec3(box.LowPt()), CvtPositionToVec3(box.HighPt())));
    return mesh;
}

bool GetBorderInfoBox(const ZKSmartPyramid::SZKTLBorderInfo& border, CZKIMBoundingBox& box) {
    if (border.border.empty()) return false;
    for (const CZKIMPosition& point : border.border) {
        // The points' own heights are ignored: bottom 2 and height 3 put corners at 2 and 5. The
        // box is extended, not reset, so what the caller had in it still counts.
        box.AddPosition(CZKIMPosition(point.GetX(), point.GetY(), border.bottom));
        box.AddPosition(CZKIMPosition(point.GetX(), point.GetY(), border.bottom + border.height));
    }
    return true;
}

// Needs the vertices to be in place first, and appends, so a second call would add another set.
void FillSurfaceTexCoord1(const Ptr<Mesh>& mesh, const vec2& value, int surface) {
    const int vertices = mesh->getNumVertex(surface);
    for (int i = 0; i < vertices; ++i) mesh->addTexCoord1(value, surface);
}

}  // namespace ZKSmartUnigine
