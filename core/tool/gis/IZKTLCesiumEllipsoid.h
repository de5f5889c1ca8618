#pragma once

#include <cstdint>
#include <string>

#include "platform/geomodel/CZKIMBoundingBox.h"
#include "platform/geomodel/CZKIMPosition.h"

namespace ZKSmartTool {

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;

// A UTM position: easting in x, northing in y, height in z (metres). `south`
// marks a northing that carries the false northing of the southern hemisphere.
struct SZKTLUtmPos
{
    ZKIM::GeometryPrimitiveResource::CZKIMPosition position;
    std::int32_t zone = 0;
    bool south = false;
};

// Conversions between longitude/latitude, Web Mercator, UTM, PROJ definitions
// and earth-centred coordinates on the WGS 84 ellipsoid. Geographic positions
// carry the longitude in x, the latitude in y (degrees unless a name says
// radians) and the height in metres in z, which passes through unchanged.
class IZKTLCesiumEllipsoid
{
public:
    using Position = ZKIM::GeometryPrimitiveResource::CZKIMPosition;
    using Box = ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;

    virtual double GetMaxRadius() const = 0;
    virtual Position RadianToDegree(const Position& radians) const = 0;
    virtual Position DegreeToRadian(const Position& degrees) const = 0;
    virtual Position MercatorToWgs84(const Position& mercator) const = 0;
    virtual Position Wgs84ToMercator(const Position& degrees) const = 0;
    virtual SZKTLUtmPos Wgs84ToUtm(const Position& degrees) const = 0;
    virtual SZKTLUtmPos Wgs84ToUtmZone(const Position& degrees, std::int32_t zone) const = 0;
    virtual Position UtmToWgs84(const SZKTLUtmPos& utm) const = 0;
    // The default position when the definition cannot be used.
    virtual Position Wgs84ToProj(const Position& degrees, const std::wstring& proj4) const = 0;
    virtual Position ProjToWgs84(const Position& projected, const std::wstring& proj4) const = 0;
    virtual Position CartographicToCartesian(const Position& degrees) const = 0;
    virtual Position CartesianToCartographic(const Position& cartesian) const = 0;
    // A box in radians and metres to the box of its eight earth-centred corners.
    virtual Box CartographicBoxToCartesian(const Box& radians) const = 0;
    virtual double MercatorAngleToGeodeticLatitude(double mercatorAngle) const = 0;
    virtual double GeodeticLatitudeToMercatorAngle(double latitude, double maxLatitude) const = 0;
    // Web Mercator metres to and from radians.
    virtual Position WebMercatorUnproject(const Position& mercator) const = 0;
    virtual Position WebMercatorProject(const Position& radians) const = 0;
    virtual ~IZKTLCesiumEllipsoid() = default;
};

// The process-wide WGS 84 ellipsoid; never deleted by callers.
IZKTLCesiumEllipsoid* GetCesiumEllipsoid();

}  // namespace ZKSmartTool
