// Filled areas: solids, 3D faces and hatches.
#include "platform/dwgworks/detail/EntityBuilders.h"
#include "platform/dwgworks/detail/HatchBoundary.h"
#include "platform/dwgworks/detail/HatchTriangulation.h"
#include "platform/dwgworks/detail/JsonFields.h"

namespace DwgWorks::detail {
namespace {

using Face = CPseudoPolyfaceMesh::Face;
// Flag value of a face entry whose edge is not to be drawn.
constexpr std::uint8_t invisibleEdge = 1;

// Compares exactly, without tolerance: corners that differ in the last digit still make a
// quadrilateral.
bool samePoint(const Point3& a, const Point3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Common end of solids, 3D faces and filled hatches: one block element holding one mesh. The
// indices in `faces` count from 0 into `points`.
void addMesh(const EntityFrame& frame, bool inOcs, const std::wstring& block, std::vector<SDwgPoint> points,
             std::vector<Face> faces, Elements& out)
{
    // The block name goes into a copy, as the frame is constant and may serve further elements.
    CDwgAttr attr = frame.attr;
    attr.Set(HatchBlockKey, block);
    std::size_t bytes = allocated(sizeof(CDwgBlockElement)) + allocated(sizeof(CPseudoPolyfaceMesh)) +
                        allocated(points.size() * sizeof(SDwgPoint)) + allocated(faces.size() * sizeof(Face));
    // Face entries are counted as one allocation per face, and before the faces are moved into the
    // mesh.
    for (const Face& face : faces) bytes += allocated(face.size() * sizeof(SDwgFaceEntry));
    auto mesh = std::make_unique<CPseudoPolyfaceMesh>(std::move(points), std::move(faces));
    const DwgMatrix matrix = toDwgMatrix(inOcs ? frame.ocs : frame.world);
    frame.Add(std::make_unique<CDwgBlockElement>(std::move(attr), matrix, std::move(mesh)), bytes, out);
}

// A face of the corners in order; three when the last two coincide.
void addCorners(const EntityFrame& frame, bool inOcs, const std::wstring& block, std::vector<Point3> corners,
                int invisibleEdges, Elements& out)
{
    // Needs exactly four corners, since the last two are read by index.
    if (samePoint(corners[2], corners[3])) corners.pop_back();
    std::vector<SDwgPoint> points;
    Face face;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        points.push_back(toDwgPoint(corners[i]));
        // Bit i belongs to the entry of corner i: with invisibleEdges 5 (binary 101) entries 0 and
        // 2 are marked invisible. For a triangle the fourth bit is not read.
        const bool hidden = invisibleEdges & (1 << i);
        face.push_back({static_cast<std::uint32_t>(i), hidden ? invisibleEdge : std::uint8_t(0)});
    }
    addMesh(frame, inOcs, block, std::move(points), {std::move(face)}, out);
}

}  // namespace

// Works in the object coordinate system, with the entity's elevation in place of any z the corners
// carry, so the solid is flat. When corner3 and corner4 coincide it becomes a triangle, because
// they are the last two in the order passed on.
void buildSolid(const Json& entity, const EntityFrame& frame, const Drawing&, Elements& out)
{
    const double elevation = number(entity, "elevation");
    const auto corner = [&](const char* key) {
        const Point3 p = point(entity, key);
        return Point3{p.x, p.y, elevation};
    };
    // A solid's quadrilateral runs 1, 2, 4, 3.
    addCorners(frame, true, wideText(text(entity, "type")),
               {corner("corner1"), corner("corner2"), corner("corner4"), corner("corner3")}, 0, out);
}

// Corners are world coordinates with their own z, so the face need not be flat, and they already
// run around the outline. Hence the world matrix and no swap as for a solid.
void build3DFace(const Json& entity, const EntityFrame& frame, const Drawing&, Elements& out)
{
    addCorners(frame, false, L"3DFACE",
               {point(entity, "corner1"), point(entity, "corner2"), point(entity, "corner3"), point(entity, "corner4")},
               integer(entity, "flag"), out);
}

// Gives one mesh for a solid or gradient fill, and otherwise one closed 3D polyline per boundary
// loop. Both lie in the object coordinate system at the hatch's elevation.
void buildHatch(const Json& entity, const EntityFrame& frame, const Drawing&, Elements& out)
{
    const std::vector<std::vector<Point3>> loops = hatchLoops(entity, number(entity, "elevation"));
    const bool filled = integer(entity, "solidFill") == 1 || integer(entity, "gradientFlag") == 1;
    if (!filled) {
        // A pattern would hide the plan lines under it: its outline stands for it.
        for (const std::vector<Point3>& loop : loops) addPoly3D(frame, true, loop, true, out);
        return;
    }
    Triangulation triangulation;
    // A fill that cannot be triangulated adds nothing, not even its outline. The result of
    // triangulateLoops is tested before the triangles are looked at, since a failed run may leave
    // some behind.
    if (loops.empty() || !triangulateLoops(loops, triangulation) || triangulation.triangles.empty()) return;
    std::vector<SDwgPoint> points;
    points.reserve(triangulation.points.size());
    // Order and number of the points must stay as they are: the triangles refer to them by
    // position.
    for (const Point3& p : triangulation.points) points.push_back(toDwgPoint(p));
    std::vector<Face> faces;
    faces.reserve(triangulation.triangles.size());
    for (const auto& triangle : triangulation.triangles)
        faces.push_back({{triangle[0], 0}, {triangle[1], 0}, {triangle[2], 0}});
    addMesh(frame, true, L"HATCH", std::move(points), std::move(faces), out);
}

}  // namespace DwgWorks::detail
