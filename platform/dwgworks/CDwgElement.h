#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/dwgworks/CDwgAttr.h"
#include "platform/dwgworks/DwgArrays.h"

// Element types.
constexpr int DwgGeoElementType = 3400;
constexpr int DwgBlockElementType = 3401;
constexpr int DwgTextElementType = 3402;
// Geometry kinds of a geometry element.
constexpr int DwgPolylineKind = 4;
constexpr int DwgPoly3DKind = 5;

// The 16 doubles of a transform, row after row, translation in column 3.
using DwgMatrix = std::array<double, 16>;

class CDwgPolyline;

// One drawing element. Its geometry is in the entity's own coordinates and
// drawing units; the transform takes it to world millimetres. Everything an
// element hands out by pointer lives as long as the element.
class CDwgElement
{
public:
    CDwgElement(int type, CDwgAttr attr, const DwgMatrix& transform);
    virtual ~CDwgElement();
    CDwgElement(const CDwgElement&) = delete;
    CDwgElement& operator=(const CDwgElement&) = delete;

    // The 16 doubles of the element transform: row after row (CAD layout) when
    // `cadLayout`, column after column otherwise.
    virtual const double* GetTransform(bool cadLayout) const;

    CDwgAttr* GetAttr() { return &attr_; }
    int GetType() const { return type_; }
    // The clip polygon in world millimetres, or null when the element has none.
    const CDwgPolyline* GetSpatialFilterPoly() const { return filter_.get(); }
    void SetSpatialFilterPoly(std::unique_ptr<CDwgPolyline> filter);

private:
    int type_;
    CDwgAttr attr_;
    DwgMatrix rows_;
    DwgMatrix columns_;
    std::unique_ptr<CDwgPolyline> filter_;
};

class CDwgGeometry
{
public:
    virtual ~CDwgGeometry() = default;
    virtual int GetKind() const = 0;
};

// A 2D polyline: vertices with bulges and start and end widths, in the plane
// of its normal.
class CDwgPolyline final : public CDwgGeometry
{
public:
    struct Vertex
    {
        SDwgPoint point;
        double bulge = 0;
        double startWidth = 0;
        double endWidth = 0;
    };
    CDwgPolyline(std::vector<Vertex> vertices, bool closed, CDwgVector normal = {0, 0, 1});

    int GetKind() const override { return DwgPolylineKind; }
    SDwgPointArray GetPoints() const;
    SDwgDoubleArray GetBulges() const;
    SDwgDoubleArray GetStartPtWidths() const;
    SDwgDoubleArray GetEndPtWidths() const;
    CDwgVector GetNormal() const { return normal_; }
    bool GetClosedFlag() const { return closed_; }

private:
    SDwgDoubleArray collect(double Vertex::*field) const;

    std::vector<Vertex> vertices_;
    bool closed_;
    CDwgVector normal_;
};

class CDwgPoly3D final : public CDwgGeometry
{
public:
    CDwgPoly3D(std::vector<SDwgPoint> points, bool closed);

    int GetKind() const override { return DwgPoly3DKind; }
    SDwgPointArray GetPoints() const;
    bool GetClosedFlag() const { return closed_; }

private:
    std::vector<SDwgPoint> points_;
    bool closed_;
};

class CDwgGeoElement final : public CDwgElement
{
public:
    CDwgGeoElement(CDwgAttr attr, const DwgMatrix& transform, std::unique_ptr<CDwgGeometry> geometry);
    // Never null.
    CDwgGeometry* GetGeometry() const { return geometry_.get(); }

private:
    std::unique_ptr<CDwgGeometry> geometry_;
};

// Vertices and faces of 3 or 4 corners.
class CPseudoPolyfaceMesh
{
public:
    using Face = std::vector<SDwgFaceEntry>;
    CPseudoPolyfaceMesh(std::vector<SDwgPoint> points, std::vector<Face> faces);

    SDwgPointArray GetPoints() const;
    SDwgFaceArray GetFacesIndex() const;

private:
    std::vector<SDwgPoint> points_;
    std::vector<Face> faces_;
};

class CDwgBlockElement final : public CDwgElement
{
public:
    CDwgBlockElement(CDwgAttr attr, const DwgMatrix& transform, std::unique_ptr<CPseudoPolyfaceMesh> mesh);
    // Never null.
    CPseudoPolyfaceMesh* GetBlockModel() const { return mesh_.get(); }

private:
    std::unique_ptr<CPseudoPolyfaceMesh> mesh_;
};

class CDwgTextElement final : public CDwgElement
{
public:
    CDwgTextElement(CDwgAttr attr, const DwgMatrix& transform, SDwgPoint insertPoint, std::wstring text,
                    double height);

    // Writes the insertion point (left baseline start) to `out` and returns it.
    double* GetInsertPoint(double out[3]) const;
    // Never null.
    const wchar_t* GetText() const { return text_.c_str(); }
    double GetHeight() const { return height_; }

private:
    SDwgPoint insertPoint_;
    std::wstring text_;
    double height_;
};
