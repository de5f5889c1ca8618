#pragma once

#include "platform/dwgworks/detail/Drawing.h"
#include "platform/dwgworks/detail/EntityFrame.h"

namespace DwgWorks::detail {

// Builds the elements of an entity that is no block reference (the element
// building table): false for a type that gives none.
bool buildEntity(const Json& entity, const EntityFrame& frame, const Drawing& drawing, Elements& out);
// Whether buildEntity makes elements of the type (block references aside).
bool givesElementsOfItsType(const std::string& type);

// The builders of the table, by family; each adds the entity's elements to `out`.
using EntityBuilder = void (*)(const Json& entity, const EntityFrame& frame, const Drawing& drawing, Elements& out);

void buildLwPolyline(const Json&, const EntityFrame&, const Drawing&, Elements&);
void buildPolyline2D(const Json&, const EntityFrame&, const Drawing&, Elements&);
void buildArc(const Json&, const EntityFrame&, const Drawing&, Elements&);
void buildCircle(const Json&, const EntityFrame&, const Drawing&, Elements&);
void buildLine(const Json&, const EntityFrame&, const Drawing&, Elements&);
void buildPolyline3D(const Json&, const EntityFrame&, const Drawing&, Elements&);
void buildLeader(const Json&, const EntityFrame&, const Drawing&, Elements&);
void buildEllipse(const Json&, const EntityFrame&, const Drawing&, Elements&);
void buildSpline(const Json&, const EntityFrame&, const Drawing&, Elements&);

void buildSolid(const Json&, const EntityFrame&, const Drawing&, Elements&);
void build3DFace(const Json&, const EntityFrame&, const Drawing&, Elements&);
void buildHatch(const Json&, const EntityFrame&, const Drawing&, Elements&);

void buildText(const Json&, const EntityFrame&, const Drawing&, Elements&);
void buildMText(const Json&, const EntityFrame&, const Drawing&, Elements&);

// Shared by the builders.
SDwgPoint toDwgPoint(const Point3& point);
void addPolyline(const EntityFrame& frame, std::vector<CDwgPolyline::Vertex> vertices, bool closed, Elements& out);
// A 3D polyline in the entity's world coordinates (`inOcs` false) or its OCS.
void addPoly3D(const EntityFrame& frame, bool inOcs, const std::vector<Point3>& points, bool closed, Elements& out);

}  // namespace DwgWorks::detail
