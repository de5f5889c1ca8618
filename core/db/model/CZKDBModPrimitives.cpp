/*
 * Builds simple shapes as triangle meshes and puts the current one into a show record as a single
 * draw. Shape setters fill the geometry, style setters fill the fields that GetShowInfo later
 * copies into the material key, and the object's transform places the result. No lock is taken in
 * this class, so a setter must not run at the same time as GetShowInfo or CopyShape.
 */
#include "core/db/model/CZKDBModPrimitives.h"

#include "core/db/base/ModTypeKeys.h"
#include "core/db/model/ShowRecords.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "platform/geomodel/CZKIMPlane.h"

namespace ZKSmartDB {

namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKSmartPyramid::SZKTLBorderInfo;

}  // namespace

// Everything GetShowInfo draws from. A new object has an empty mesh and so yields a draw without
// triangles.
struct CZKDBModPrimitives::Data
{
    bool collision = false;
    bool twoSided = false;
    ZKSmartZkg::SZKLGZkgClr color{255, 0, 0, 255};
    std::wstring image;
    ZKSmartZkg::SZKLGZkgGeoTrangle geometry;
};

CZKDBModPrimitives::CZKDBModPrimitives() : m_primitives(std::make_unique<Data>()) {}

CZKDBModPrimitives::~CZKDBModPrimitives() = default;

std::wstring CZKDBModPrimitives::GetType() const
{
    return ModType::kPrimitives;
}

// The mesh and style are copied as a whole, the record field by field. The guid and component set
// are left out, so the copy does not take over the identity of its source. A new field of Data is
// copied without further work; one of SZKDBModData must be added here by hand.
std::unique_ptr<CZKDBModPrimitives> CZKDBModPrimitives::CopyShape() const
{
    auto copy = std::make_unique<CZKDBModPrimitives>();
    *copy->m_primitives = *m_primitives;
    const SZKDBModData& from = *GetData();
    SZKDBModData& to = *copy->GetData();
    to.geometricError = from.geometricError;
    to.minVisible = from.minVisible;
    to.maxVisible = from.maxVisible;
    to.path = from.path;
    to.refine = from.refine;
    to.borderInfo = from.borderInfo;
    to.transf = from.transf;
    to.valueMap = from.valueMap;
    return copy;
}

pplx::task<std::wstring> CZKDBModPrimitives::GetShowInfo(std::shared_ptr<SZKDBShowInfo> info)
{
    ZKSmartPyramid::SZKTLSurfaceIndex key;
    // The collision flag is part of the key, not of the triangles.
    key.code1 = m_primitives->collision ? 1 : 0;
    key.code2 = 1;
    ZKSmartPyramid::SZKTLMat& mat = key.mat;
    mat.type = 0;
    mat.albedoTexture = m_primitives->image;
    mat.albedoColor = m_primitives->color;
    mat.materialMask = 1;
    mat.comTransparent = true;
    mat.order = 0;
    mat.twoSidedFace = m_primitives->twoSided;
    mat.castShadow = false;
    mat.castWorldShadow = false;
    ZKSmartPyramid::SZKTLTrangleGether& batch = info->FindOrAddItem(key);
    // Emptied first, so preparing into the same record again replaces the draw instead of adding
    // to it.
    batch = ZKSmartPyramid::SZKTLTrangleGether();
    const ZKSmartZkg::SZKLGZkgGeoTrangle& geometry = m_primitives->geometry;
    // Both arrays are needed for a triangle. Without them the item stays in the record, but empty.
    if (!geometry.positions.empty() && !geometry.indices.empty())
        batch.trangleMap[geometry.GetAttrFlag()] = geometry;
    return pplx::task_from_result(std::wstring());
}

// This and the next three setters only store a value; it takes effect when GetShowInfo next builds
// the key.
void CZKDBModPrimitives::SetColor(const ZKSmartZkg::SZKLGZkgClr& color)
{
    m_primitives->color = color;
}

void CZKDBModPrimitives::SetCollision(bool collision)
{
    m_primitives->collision = collision;
}

void CZKDBModPrimitives::SetTwoSidedFace(bool twoSided)
{
    m_primitives->twoSided = twoSided;
}

void CZKDBModPrimitives::SetImage(const std::wstring& path)
{
    m_primitives->image = path;
}

// Counter-clockwise from the lower left: halves 2 and 1 give (-2, -1), (2, -1), (2, 1), (-2, 1).
// With closeRing the first corner is repeated as a fifth point.
void CZKDBModPrimitives::setSquareBorder(double halfX, double halfY, double bottom, double height, bool closeRing)
{
    SZKTLBorderInfo border;
    border.border = {CZKIMPosition(-halfX, -halfY, 0.0), CZKIMPosition(halfX, -halfY, 0.0),
                     CZKIMPosition(halfX, halfY, 0.0), CZKIMPosition(-halfX, halfY, 0.0)};
    if (closeRing)
        border.border.push_back(border.border.front());
    border.bottom = bottom;
    border.height = height;
    SetBorderInfo(border);
}

void CZKDBModPrimitives::SetBoxModel(const CZKIMVector& size)
{
    // Starting from an empty mesh keeps remains of the former shape out, whatever the generator
    // leaves unset.
    m_primitives->geometry = ZKSmartZkg::SZKLGZkgGeoTrangle();
    CZKTLGeoTool::GenerateBoxMesh(size, m_primitives->geometry);
    // The border stands on z 0: size (4, 2, 3) gives x from -2 to 2, y from -1 to 1, and height 3.
    setSquareBorder(size.GetX() / 2.0, size.GetY() / 2.0, 0.0, size.GetZ(), true);
}

void CZKDBModPrimitives::SetCylinderModel(float radius, float height, int, int)
{
    // A cylinder is a straight pipe with two points, from the origin up to z = height, so it
    // stands on z 0.
    ZKSmartZkg::SZKLGZkgGeoPipe pipe;
    pipe.points = {CZKIMPosition(0.0, 0.0, 0.0), CZKIMPosition(0.0, 0.0, height)};
    pipe.radius = radius;
    CZKTLGeoTool::GenerateGeoPipeMesh(pipe, m_primitives->geometry, true);
    SZKTLBorderInfo border;
    const double r = radius;
    border.border = {CZKIMPosition(-r, r, 0.0), CZKIMPosition(-r, -r, 0.0), CZKIMPosition(r, -r, 0.0),
                     CZKIMPosition(r, r, 0.0)};
    border.bottom = 0.0;
    border.height = height;
    SetBorderInfo(border);
}

void CZKDBModPrimitives::SetSphereModel(float radius, int segments, int rings)
{
    CZKTLGeoTool::GenerateSphereMesh(CZKIMPosition(0.0, 0.0, 0.0), radius, segments, rings, m_primitives->geometry);
    SZKTLBorderInfo border;
    const double r = radius;
    border.border = {CZKIMPosition(-r, r, 0.0), CZKIMPosition(-r, -r, 0.0), CZKIMPosition(r, -r, 0.0),
                     CZKIMPosition(r, r, 0.0)};
    // The sphere is centred on the origin, so half of it lies below zero: radius 3 gives bottom -3
    // and height 6.
    border.bottom = -r;
    border.height = 2.0 * r;
    SetBorderInfo(border);
}

void CZKDBModPrimitives::SetPlaneModel(float width, float length, float)
{
    const double halfWidth = width / 2.0f;
    const double halfLength = length / 2.0f;
    ZKSmartZkg::SZKLGZkgGeoTrangle rectangle;
    rectangle.positions = {CZKIMPosition(-halfWidth, -halfLength, 0.0), CZKIMPosition(halfWidth, -halfLength, 0.0),
                           CZKIMPosition(halfWidth, halfLength, 0.0), CZKIMPosition(-halfWidth, halfLength, 0.0)};
    rectangle.normals.assign(4, CZKIMVector(0.0, 0.0, 1.0));
    // Two triangles share the diagonal from corner 0 to corner 2. Both run counter-clockwise seen
    // from +Z, which agrees with the normals; reversing the order would turn them against their
    // normals.
    rectangle.indices = {0, 1, 2, 0, 2, 3};
    m_primitives->geometry = rectangle;
    setSquareBorder(halfWidth, halfLength, 0.0, 0.0, false);
}

void CZKDBModPrimitives::SetPolygon(const ZKIM::GeometryPrimitiveResource::CZKIMPolyline& outline)
{
    CZKTLGeoTool::SplitePolylineToTrangle(outline, m_primitives->geometry);
    SZKTLBorderInfo border;
    // The border is the outline in plan, with z dropped; the heights go into bottom and height
    // instead.
    for (const CZKIMPosition& point : outline.GetPoints())
        border.border.emplace_back(point.GetX(), point.GetY(), 0.0);
    const auto box = outline.GetBoundingBox();
    // Points between z 5 and z 8 give bottom 5 and height 3. An empty box has no usable corners,
    // so both values become 0.
    border.bottom = box.IsEmpty() ? 0.0 : box.LowPt().GetZ();
    border.height = box.IsEmpty() ? 0.0 : box.HighPt().GetZ() - box.LowPt().GetZ();
    SetBorderInfo(border);
}

void CZKDBModPrimitives::SetPolygon(const CZKIMPosition& centre, const CZKIMVector& normal, float size)
{
    // Builds a square of side size around the local origin, facing +Z. The transform then carries
    // it to the centre and turns it to the normal, replacing any transform set before, while mesh
    // and border stay in local coordinates.
    SetPlaneModel(size, size, 1.0f);
    SetTransf(ZKIM::GeometryPrimitiveResource::plane_to_world_transf(
        ZKIM::GeometryPrimitiveResource::CZKIMPlane(centre, normal)));
}

void CZKDBModPrimitives::SetPipeModel(const ZKSmartZkg::SZKLGZkgGeoPipe& pipe)
{
    // Only the mesh changes here; the border keeps its previous value.
    CZKTLGeoTool::GenerateGeoPipeMesh(pipe, m_primitives->geometry, true);
}

void CZKDBModPrimitives::SetCapsuleModel(float, float, int, int) {}
void CZKDBModPrimitives::SetPrismModel(float, float, float, int) {}
void CZKDBModPrimitives::SetIcosahedronModel(float) {}
void CZKDBModPrimitives::SetDodecahedronModel(float) {}

}  // namespace ZKSmartDB
