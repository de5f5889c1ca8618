// The project's frames: UTM around its centre, a local frame, or a PROJ
// definition; conversions between local, geographic and earth-centred
// coordinates, for points, transforms and boxes.
#include "core/db/project/CZKDBProj.h"

#include <limits>
#include <optional>

#include "core/db/project/detail/EnuFrame.h"
#include "core/tool/gis/IZKTLCesiumEllipsoid.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartDB {

namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;

// Stored in the same text as a PROJ definition and compared whole, so any other spelling would be
// handed to PROJ.
constexpr const wchar_t* kLocalFrame = L"local proj";

enum class Frame { Utm, Local, Proj };

CZKIMPosition minus(const CZKIMPosition& a, const CZKIMPosition& b)
{
    return CZKIMPosition(a.GetX() - b.GetX(), a.GetY() - b.GetY(), a.GetZ() - b.GetZ());
}

CZKIMPosition plus(const CZKIMPosition& a, const CZKIMPosition& b)
{
    return CZKIMPosition(a.GetX() + b.GetX(), a.GetY() + b.GetY(), a.GetZ() + b.GetZ());
}

// The box of the box's eight corners, each converted.
template <class Convert>
CZKIMBoundingBox convertCorners(const CZKIMBoundingBox& box, Convert convert)
{
    // All eight corners are needed because low and high need not stay the extremes in a turned or
    // curved frame. The bits of i choose the coordinates: i = 5 (binary 101) takes high X, low Y
    // and high Z. An empty box stays empty.
    CZKIMBoundingBox result;
    if (box.IsEmpty())
        return result;
    const CZKIMPosition low = box.LowPt(), high = box.HighPt();
    for (int i = 0; i < 8; ++i)
        result.AddPosition(convert(CZKIMPosition(i & 1 ? high.GetX() : low.GetX(), i & 2 ? high.GetY() : low.GetY(),
                                                 i & 4 ? high.GetZ() : low.GetZ())));
    return result;
}

// Works on its own copy of the transform; the translation sits in the fourth column of the CAD
// matrix, and rotation and scale stay as they were.
CZKIMTransf withTranslation(CZKIMTransf transf, const CZKIMPosition& translation)
{
    ZKIM::GeometryPrimitiveResource::TSMatrixData data = transf.GetCADMatrixData();
    data[0][3] = translation.GetX();
    data[1][3] = translation.GetY();
    data[2][3] = translation.GetZ();
    transf.SetCADMatrixData(data);
    return transf;
}

// NaN survives plus and minus, so a refused projection still shows after the centre is subtracted.
// It also compares unequal to itself, so test it with std::isnan.
CZKIMPosition noPoint()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return CZKIMPosition(nan, nan, nan);
}

}  // namespace

namespace {

Frame frameOf(const std::wstring& proj4)
{
    if (proj4.empty())
        return Frame::Utm;
    return proj4 == kLocalFrame ? Frame::Local : Frame::Proj;
}

}  // namespace

CZKIMPosition CZKDBProj::projectToPlane(const CZKIMPosition& geo)
{
    std::wstring error;
    if (const std::optional<CZKIMPosition> plane = m_projection.ToPlane(geo, error))
        return *plane;
    SetLastError(error);
    return noPoint();
}

CZKIMPosition CZKDBProj::projectToGeo(const CZKIMPosition& plane)
{
    std::wstring error;
    if (const std::optional<CZKIMPosition> geo = m_projection.ToGeo(plane, error))
        return *geo;
    SetLastError(error);
    return noPoint();
}

// The centre in the plane of the project's frame, the point the UTM and PROJ conversions subtract
// or add. In the local frame there is no such offset, hence zero.
CZKIMPosition CZKDBProj::GetCenterPlanePt()
{
    switch (frameOf(GetProj4())) {
        case Frame::Utm: return ZKSmartTool::GetCesiumEllipsoid()->Wgs84ToUtm(GetGeoCenter()).position;
        case Frame::Local: return CZKIMPosition(0, 0, 0);
        case Frame::Proj: return projectToPlane(GetGeoCenter());
    }
    return CZKIMPosition();
}

CZKIMPosition CZKDBProj::CvtGeoToLocal(const CZKIMPosition& geo)
{
    ZKSmartTool::IZKTLCesiumEllipsoid* ellipsoid = ZKSmartTool::GetCesiumEllipsoid();
    switch (frameOf(GetProj4())) {
        case Frame::Utm: {
            // The point is forced into the centre's zone, since eastings of two zones cannot be
            // subtracted. With a centre in zone 50 (114 to 120 degrees east), a point at 120.5
            // degrees belongs to zone 51, yet is measured in zone 50.
            const ZKSmartTool::SZKTLUtmPos centre = ellipsoid->Wgs84ToUtm(GetGeoCenter());
            return minus(ellipsoid->Wgs84ToUtmZone(geo, centre.zone).position, centre.position);
        }
        case Frame::Local: return geo;
        case Frame::Proj: return minus(projectToPlane(geo), projectToPlane(GetGeoCenter()));
    }
    return geo;
}

CZKIMPosition CZKDBProj::CvtLocalToGeo(const CZKIMPosition& local)
{
    const Frame frame = frameOf(GetProj4());
    if (frame == Frame::Local)
        return local;
    // The origin is the centre by definition, so it is answered without a projection, even when
    // PROJ refuses the definition. The local frame is handled before, as its origin is just that
    // point.
    if (local == CZKIMPosition::OriginPt)
        return GetGeoCenter();
    if (frame == Frame::Proj)
        return projectToGeo(plus(local, projectToPlane(GetGeoCenter())));
    ZKSmartTool::IZKTLCesiumEllipsoid* ellipsoid = ZKSmartTool::GetCesiumEllipsoid();
    // utm keeps the centre's zone while its position moves, so UtmToWgs84 undoes what
    // CvtGeoToLocal did.
    ZKSmartTool::SZKTLUtmPos utm = ellipsoid->Wgs84ToUtm(GetGeoCenter());
    utm.position = plus(utm.position, local);
    return ellipsoid->UtmToWgs84(utm);
}

// Position and orientation are converted apart: the offset goes through geographic to
// earth-centred coordinates, and the remaining rotation and scale are combined with the frame at
// that place.
CZKIMTransf CZKDBProj::GetLocalToWorldTransf(const CZKIMTransf& local)
{
    const CZKIMVector offset = local.translation();
    const CZKIMPosition geo = CvtLocalToGeo(CZKIMPosition(offset.GetX(), offset.GetY(), offset.GetZ()));
    const CZKIMPosition world = ZKSmartTool::GetCesiumEllipsoid()->CartographicToCartesian(geo);
    // The rotation and scale of the local transform, then the frame at the point.
    return withTranslation(local, CZKIMPosition(0, 0, 0)) * detail::EnuFrameAt(world);
}

CZKIMTransf CZKDBProj::GetWorldToLocalTransf(const CZKIMTransf& world)
{
    const CZKIMVector offset = world.translation();
    const CZKIMPosition point(offset.GetX(), offset.GetY(), offset.GetZ());
    CZKIMTransf inverseFrame;
    CZKIMPosition local(0, 0, 0);
    // A usable offset has length 1 once normalised. Otherwise there is no point to build a frame
    // at, so inverseFrame stays as constructed and the local position is zero.
    if (offset.normalise().len() > 0.5) {
        inverseFrame = detail::EnuFrameAt(point).inverse();
        local = CvtGeoToLocal(ZKSmartTool::GetCesiumEllipsoid()->CartesianToCartographic(point));
    }
    return withTranslation(withTranslation(world, CZKIMPosition(0, 0, 0)) * inverseFrame, local);
}

CZKIMBoundingBox CZKDBProj::CvtLocalBoxToRadianBox(const CZKIMBoundingBox& local)
{
    return convertCorners(local, [this](const CZKIMPosition& corner) {
        // CvtLocalToGeo answers degrees while the box is wanted in radians; CvtRadianBoxToLocalBox
        // converts in the opposite order.
        return ZKSmartTool::GetCesiumEllipsoid()->DegreeToRadian(CvtLocalToGeo(corner));
    });
}

CZKIMBoundingBox CZKDBProj::CvtRadianBoxToLocalBox(const CZKIMBoundingBox& radian)
{
    return convertCorners(radian, [this](const CZKIMPosition& corner) {
        return CvtGeoToLocal(ZKSmartTool::GetCesiumEllipsoid()->RadianToDegree(corner));
    });
}

CZKIMBoundingBox CZKDBProj::CvtWorldBoxToLocalBox(const CZKIMBoundingBox& world)
{
    return convertCorners(world, [this](const CZKIMPosition& corner) {
        return CvtGeoToLocal(ZKSmartTool::GetCesiumEllipsoid()->CartesianToCartographic(corner));
    });
}

}  // namespace ZKSmartDB
