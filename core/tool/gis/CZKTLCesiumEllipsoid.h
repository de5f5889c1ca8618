#pragma once

#include "core/tool/gis/IZKTLCesiumEllipsoid.h"

namespace ZKSmartTool {

// A triaxial ellipsoid; GetCesiumEllipsoid hands out the WGS 84 one.
class CZKTLCesiumEllipsoid : public IZKTLCesiumEllipsoid
{
public:
    CZKTLCesiumEllipsoid(double radiusX, double radiusY, double radiusZ);

    double GetMaxRadius() const override;
    Position RadianToDegree(const Position& radians) const override;
    Position DegreeToRadian(const Position& degrees) const override;
    Position MercatorToWgs84(const Position& mercator) const override;
    Position Wgs84ToMercator(const Position& degrees) const override;
    SZKTLUtmPos Wgs84ToUtm(const Position& degrees) const override;
    // A zone outside 1..60 is not used: the zone of the longitude is taken instead.
    SZKTLUtmPos Wgs84ToUtmZone(const Position& degrees, std::int32_t zone) const override;
    Position UtmToWgs84(const SZKTLUtmPos& utm) const override;
    Position Wgs84ToProj(const Position& degrees, const std::wstring& proj4) const override;
    Position ProjToWgs84(const Position& projected, const std::wstring& proj4) const override;
    Position CartographicToCartesian(const Position& degrees) const override;
    // The earth's centre itself gives longitude, latitude and height 0.
    Position CartesianToCartographic(const Position& cartesian) const override;
    Box CartographicBoxToCartesian(const Box& radians) const override;
    double MercatorAngleToGeodeticLatitude(double mercatorAngle) const override;
    double GeodeticLatitudeToMercatorAngle(double latitude, double maxLatitude) const override;
    Position WebMercatorUnproject(const Position& mercator) const override;
    Position WebMercatorProject(const Position& radians) const override;

    // The UTM zone of a longitude in degrees, 1 to 60.
    static std::int32_t UtmZoneOfLongitude(double longitude);

private:
    Position ScaleToSurface(const Position& cartesian) const;
    SZKTLUtmPos ProjectUtm(const Position& degrees, std::int32_t zone) const;

    [[maybe_unused]] double m_radiusX;
    [[maybe_unused]] double m_radiusY;
    [[maybe_unused]] double m_radiusZ;
    Position m_radii;
    Position m_radiiSquared;
    Position m_oneOverRadii;
    Position m_oneOverRadiiSquared;
    double m_maxRadius;
    double m_centerToleranceSquared = 0.1;
    [[maybe_unused]] bool m_initialised = false;
};

}  // namespace ZKSmartTool
