/*
 * Converts geographic positions to offsets from the origin and back, in one of three ways picked
 * by the projection text. Outside the identity frame the origin is projected anew when it is
 * needed and subtracted or added, so no projected value is kept between calls.
 */
#include "core/engine/earth/CZKUNLocalProj.h"

#include "core/engine/wrap/value/ValueConversions.h"
#include "core/tool/gis/IZKTLCesiumEllipsoid.h"

using Unigine::Math::dvec3;
using ZKSmartTool::GetCesiumEllipsoid;
using ZKSmartTool::SZKTLUtmPos;

namespace ZKSmartUnigine {

CZKUNLocalProj::CZKUNLocalProj(const CZKIMPosition& origin, const std::wstring& projection)
    : m_origin(origin), m_projection(projection) {}

dvec3 CZKUNLocalProj::GeoToLocal(const dvec3& geo) const {
    if (m_projection == kLocalProjIdentity) return geo;
    const auto* ellipsoid = GetCesiumEllipsoid();
    if (m_projection.empty()) {
        const SZKTLUtmPos origin = ellipsoid->Wgs84ToUtm(m_origin);
        // The point is held to the origin's zone, or the difference below would mix two grids:
        // -179.92 degrees lies in zone 1 by itself, but an origin at 179.95 needs it in zone 60.
        const SZKTLUtmPos point = ellipsoid->Wgs84ToUtmZone(CvtDVec3ToPosition(geo), origin.zone);
        return CvtPositionToDVec3(point.position) - CvtPositionToDVec3(origin.position);
    }
    return CvtPositionToDVec3(ellipsoid->Wgs84ToProj(CvtDVec3ToPosition(geo), m_projection)) -
           CvtPositionToDVec3(ellipsoid->Wgs84ToProj(m_origin, m_projection));
}

dvec3 CZKUNLocalProj::LocalToGeo(const dvec3& local) const {
    if (m_projection == kLocalProjIdentity) return local;
    // Skips the way there and back through the projection, which would return the origin only to
    // within its rounding. The identity is tested first, as zero is an ordinary place there.
    if (local == dvec3(0.0, 0.0, 0.0)) return CvtPositionToDVec3(m_origin);
    const auto* ellipsoid = GetCesiumEllipsoid();
    if (m_projection.empty()) {
        // Starting from the origin's own result keeps its zone for the way back; only the position
        // is replaced.
        SZKTLUtmPos point = ellipsoid->Wgs84ToUtm(m_origin);
        point.position = CvtDVec3ToPosition(local + CvtPositionToDVec3(point.position));
        return CvtPositionToDVec3(ellipsoid->UtmToWgs84(point));
    }
    const dvec3 origin = CvtPositionToDVec3(ellipsoid->Wgs84ToProj(m_origin, m_projection));
    return CvtPositionToDVec3(ellipsoid->ProjToWgs84(CvtDVec3ToPosition(local + origin), m_projection));
}

}  // namespace ZKSmartUnigine
