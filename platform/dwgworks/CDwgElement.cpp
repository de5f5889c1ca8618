/*
 * Holds the drawing elements and their geometry, and copies the geometry out as plain arrays. The
 * objects own their data in vectors and unique pointers; the array getters pass it through one
 * copying template, so a caller may change or keep an array after the element is gone. Transforms
 * and texts are instead returned as pointers into the element.
 */
#include "platform/dwgworks/CDwgElement.h"

#include <algorithm>

namespace {

// Empty input gives a null pointer and count 0 without allocating. Otherwise the memory comes from
// new[], which is what CDWGDeleter releases with delete[].
template <typename Item, typename Array>
Array copyOut(const std::vector<Item>& items)
{
    Array array;
    if (items.empty()) return array;
    array.data = new Item[items.size()];
    std::copy(items.begin(), items.end(), array.data);
    array.count = static_cast<std::int32_t>(items.size());
    return array;
}

}  // namespace

CDwgElement::CDwgElement(int type, CDwgAttr attr, const DwgMatrix& transform)
    : type_(type), attr_(std::move(attr)), rows_(transform)
{
    // Both layouts are stored so that GetTransform can return a pointer without building anything.
    // The x translation, at row 0 and column 3, moves from rows_[3] to columns_[12].
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) columns_[c * 4 + r] = rows_[r * 4 + c];
}

// Defined here, where CDwgPolyline is a complete type, because destroying the filter needs its
// full definition.
CDwgElement::~CDwgElement() = default;

const double* CDwgElement::GetTransform(bool cadLayout) const
{
    return cadLayout ? rows_.data() : columns_.data();
}

void CDwgElement::SetSpatialFilterPoly(std::unique_ptr<CDwgPolyline> filter)
{
    // Frees the earlier filter, so pointers from GetSpatialFilterPoly go stale; passing null
    // removes the clip.
    filter_ = std::move(filter);
}

CDwgPolyline::CDwgPolyline(std::vector<Vertex> vertices, bool closed, CDwgVector normal)
    : vertices_(std::move(vertices)), closed_(closed), normal_(normal)
{
}

SDwgPointArray CDwgPolyline::GetPoints() const
{
    std::vector<SDwgPoint> points;
    points.reserve(vertices_.size());
    for (const Vertex& vertex : vertices_) points.push_back(vertex.point);
    return copyOut<SDwgPoint, SDwgPointArray>(points);
}

SDwgDoubleArray CDwgPolyline::collect(double Vertex::*field) const
{
    std::vector<double> values;
    values.reserve(vertices_.size());
    // One value per vertex, in vertex order, so index i means the same vertex here and in
    // GetPoints.
    for (const Vertex& vertex : vertices_) values.push_back(vertex.*field);
    return copyOut<double, SDwgDoubleArray>(values);
}

SDwgDoubleArray CDwgPolyline::GetBulges() const
{
    return collect(&Vertex::bulge);
}

SDwgDoubleArray CDwgPolyline::GetStartPtWidths() const
{
    return collect(&Vertex::startWidth);
}

SDwgDoubleArray CDwgPolyline::GetEndPtWidths() const
{
    return collect(&Vertex::endWidth);
}

CDwgPoly3D::CDwgPoly3D(std::vector<SDwgPoint> points, bool closed) : points_(std::move(points)), closed_(closed) {}

SDwgPointArray CDwgPoly3D::GetPoints() const
{
    return copyOut<SDwgPoint, SDwgPointArray>(points_);
}

// The geometry is taken over unchecked: GetGeometry's promise of a non-null result rests on the
// caller.
CDwgGeoElement::CDwgGeoElement(CDwgAttr attr, const DwgMatrix& transform, std::unique_ptr<CDwgGeometry> geometry)
    : CDwgElement(DwgGeoElementType, std::move(attr), transform), geometry_(std::move(geometry))
{
}

CPseudoPolyfaceMesh::CPseudoPolyfaceMesh(std::vector<SDwgPoint> points, std::vector<Face> faces)
    : points_(std::move(points)), faces_(std::move(faces))
{
}

SDwgPointArray CPseudoPolyfaceMesh::GetPoints() const
{
    return copyOut<SDwgPoint, SDwgPointArray>(points_);
}

SDwgFaceArray CPseudoPolyfaceMesh::GetFacesIndex() const
{
    std::vector<SDwgFace> faces;
    faces.reserve(faces_.size());
    // Each face gets its own corner array. The second copy moves just the pointers and counts into
    // the result, and the local vector frees no corners because SDwgFace has no destructor.
    for (const Face& face : faces_) faces.push_back(copyOut<SDwgFaceEntry, SDwgFace>(face));
    return copyOut<SDwgFace, SDwgFaceArray>(faces);
}

CDwgBlockElement::CDwgBlockElement(CDwgAttr attr, const DwgMatrix& transform,
                                   std::unique_ptr<CPseudoPolyfaceMesh> mesh)
    : CDwgElement(DwgBlockElementType, std::move(attr), transform), mesh_(std::move(mesh))
{
}

CDwgTextElement::CDwgTextElement(CDwgAttr attr, const DwgMatrix& transform, SDwgPoint insertPoint,
                                 std::wstring text, double height)
    : CDwgElement(DwgTextElementType, std::move(attr), transform),
      insertPoint_(insertPoint),
      text_(std::move(text)),
      height_(height)
{
}

double* CDwgTextElement::GetInsertPoint(double out[3]) const
{
    out[0] = insertPoint_.x;
    out[1] = insertPoint_.y;
    out[2] = insertPoint_.z;
    return out;
}
