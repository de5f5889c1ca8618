#pragma once

// A generated shape (box, cylinder, sphere, rectangle, polygon, pipe) drawn
// with one material of a colour, an optional image, two-sidedness and a
// collision switch. Made in code; it has no JSON of its own.
#include <memory>
#include <string>

#include "core/db/model/CZKDBMod.h"
#include "platform/geomodel/CZKIMPolyline.h"
#include "platform/geomodel/CZKIMVector.h"
#include "platform/zkg/SZKLGZkgGeo.h"

namespace ZKSmartDB {

class CZKDBModPrimitives : public CZKDBMod
{
public:
    using CZKIMPosition = ZKIM::GeometryPrimitiveResource::CZKIMPosition;
    using CZKIMVector = ZKIM::GeometryPrimitiveResource::CZKIMVector;

    CZKDBModPrimitives();
    ~CZKDBModPrimitives() override;

    std::wstring GetType() const override;
    // A new object of the same shape, look, placement and properties, with
    // neither identity nor components.
    std::unique_ptr<CZKDBModPrimitives> CopyShape() const;
    pplx::task<std::wstring> GetShowInfo(std::shared_ptr<SZKDBShowInfo> info) override;

    // Appearance shows at the next build; not reported.
    void SetColor(const ZKSmartZkg::SZKLGZkgClr& color);
    void SetCollision(bool collision);
    void SetTwoSidedFace(bool twoSided);
    void SetImage(const std::wstring& path);

    // The model setters but SetPipeModel replace the border and report. The
    // cylinder, sphere and pipe add to the geometry held so far.
    void SetBoxModel(const CZKIMVector& size);
    void SetCylinderModel(float radius, float height, int, int);
    void SetSphereModel(float radius, int segments, int rings);
    void SetPlaneModel(float width, float length, float);
    void SetPolygon(const ZKIM::GeometryPrimitiveResource::CZKIMPolyline& outline);
    // A size x size square in the plane through the centre with the normal.
    void SetPolygon(const CZKIMPosition& centre, const CZKIMVector& normal, float size);
    void SetPipeModel(const ZKSmartZkg::SZKLGZkgGeoPipe& pipe);
    // Shapes without a body here: they change nothing.
    void SetCapsuleModel(float, float, int, int);
    void SetPrismModel(float, float, float, int);
    void SetIcosahedronModel(float);
    void SetDodecahedronModel(float);

private:
    struct Data;
    void setSquareBorder(double halfX, double halfY, double bottom, double height, bool closeRing);

    std::unique_ptr<Data> m_primitives;
};

}  // namespace ZKSmartDB
