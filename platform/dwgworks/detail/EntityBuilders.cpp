/*
 * Maps an entity's type name to the function that builds its elements, and holds the conversion
 * steps the builders share. buildEntity looks the type up and passes the entity on with its frame.
 * A builder that yields a polyline ends in addPolyline or addPoly3D, which estimate the memory,
 * wrap the geometry with the frame's attributes and matrix, and leave the clip polygon and the
 * memory sum to EntityFrame::Add.
 */
#include "platform/dwgworks/detail/EntityBuilders.h"

#include <map>

#include "platform/dwgworks/detail/JsonFields.h"

namespace DwgWorks::detail {
namespace {

const std::map<std::string, EntityBuilder>& builders()
{
    // buildEntity and givesElementsOfItsType both read this table, so a type added here is known
    // to both. ATTRIB shares the builder of TEXT.
    static const std::map<std::string, EntityBuilder> table = {
        {"LWPOLYLINE", buildLwPolyline}, {"POLYLINE2D", buildPolyline2D}, {"ARC", buildArc},
        {"CIRCLE", buildCircle},         {"LINE", buildLine},             {"POLYLINE3D", buildPolyline3D},
        {"LEADER", buildLeader},         {"ELLIPSE", buildEllipse},       {"SPLINE", buildSpline},
        {"SOLID", buildSolid},           {"3DFACE", build3DFace},         {"HATCH", buildHatch},
        {"TEXT", buildText},             {"ATTRIB", buildText},           {"MTEXT", buildMText},
    };
    return table;
}

}  // namespace

bool buildEntity(const Json& entity, const EntityFrame& frame, const Drawing& drawing, Elements& out)
{
    const auto builder = builders().find(text(entity, "type"));
    if (builder == builders().end()) return false;
    // True means a builder ran, not that it added anything: a hatch without usable loops still
    // gives true.
    builder->second(entity, frame, drawing, out);
    return true;
}

bool givesElementsOfItsType(const std::string& type)
{
    return builders().count(type) != 0;
}

SDwgPoint toDwgPoint(const Point3& point)
{
    return {point.x, point.y, point.z};
}

void addPolyline(const EntityFrame& frame, std::vector<CDwgPolyline::Vertex> vertices, bool closed, Elements& out)
{
    if (vertices.empty()) return;
    // Counted before the move below, which leaves `vertices` without its size.
    const std::size_t bytes = allocated(sizeof(CDwgGeoElement)) + allocated(sizeof(CDwgPolyline)) +
                              allocated(vertices.size() * sizeof(CDwgPolyline::Vertex));
    auto geometry = std::make_unique<CDwgPolyline>(std::move(vertices), closed);
    frame.Add(std::make_unique<CDwgGeoElement>(frame.attr, toDwgMatrix(frame.ocs), std::move(geometry)), bytes, out);
}

void addPoly3D(const EntityFrame& frame, bool inOcs, const std::vector<Point3>& points, bool closed, Elements& out)
{
    // One point makes no line, so nothing is added.
    if (points.size() < 2) return;
    std::vector<SDwgPoint> converted;
    converted.reserve(points.size());
    for (const Point3& point : points) converted.push_back(toDwgPoint(point));
    const std::size_t bytes = allocated(sizeof(CDwgGeoElement)) + allocated(sizeof(CDwgPoly3D)) +
                              allocated(converted.size() * sizeof(SDwgPoint));
    auto geometry = std::make_unique<CDwgPoly3D>(std::move(converted), closed);
    // The points stay as given; the matrix stored with the element takes them to world
    // millimetres.
    const DwgMatrix matrix = toDwgMatrix(inOcs ? frame.ocs : frame.world);
    frame.Add(std::make_unique<CDwgGeoElement>(frame.attr, matrix, std::move(geometry)), bytes, out);
}

}  // namespace DwgWorks::detail
