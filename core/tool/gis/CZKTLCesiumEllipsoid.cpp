/*
 * Converts positions between WGS 84 longitude and latitude, Mercator metres, UTM, any projection
 * PROJ accepts, and earth-centred Cartesian coordinates. X holds longitude and Y latitude, in
 * degrees or radians as the parameter name says, and Z is a height that the flat projections
 * written out here pass through unchanged. The radii and the values derived from them are set once
 * in the constructor and feed the Mercator and Cartesian methods, while the UTM series uses WGS 84
 * constants whatever the radii. PROJ wrappers are kept per thread, outside the object.
 */
#include "core/tool/gis/CZKTLCesiumEllipsoid.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>

#include "core/tool/gis/CZKTLProj4Wrapper.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartTool {

using ZKIM::GeometryPrimitiveResource::CZKIMVector;

namespace {

constexpr double kWgs84SemiMajorAxis = 6378137.0;
constexpr double kWgs84SemiMinorAxis = 6356752.314245179;
constexpr const char* kWgs84Proj4 = "+proj=longlat +ellps=WGS84 +datum=WGS84 +no_defs";

// Constants of the UTM series.
constexpr double kUtmScale = 0.9996;
// Added to the easting so that points west of the central meridian stay positive.
constexpr double kUtmFalseEasting = 500000.0;
// Added to the northing south of the equator for the same reason.
constexpr double kUtmFalseNorthing = 10000000.0;
constexpr std::int32_t kUtmZoneCount = 60;

// The same meridian within [-180, 180]: longitudes across the antimeridian
// from a zone's central meridian are a few degrees away, not 354.
double wrapLongitude(double degrees)
{
    // One turn is taken off or added, which is enough for -540 to 540. Longitude -179 against zone
    // 60, whose meridian is 177, gives -356 and then 4.
    if (degrees > 180.0)
        return degrees - 360.0;
    if (degrees < -180.0)
        return degrees + 360.0;
    return degrees;
}

// A zero radius yields 0 instead of infinity, which would spread through the later products.
double reciprocal(double value)
{
    return value == 0.0 ? 0.0 : 1.0 / value;
}

CZKIMVector componentProduct(const CZKIMVector& a, const ZKIM::GeometryPrimitiveResource::CZKIMPosition& b)
{
    return CZKIMVector(a.GetX() * b.GetX(), a.GetY() * b.GetY(), a.GetZ() * b.GetZ());
}

// The calling thread's wrapper from WGS 84 to the definition, made on its
// first use there; null for a definition PROJ refuses, which is not tried
// again. A PROJ context serves one thread, so each thread keeps its own.
const CZKTLProj4Wrapper* threadWrapper(const std::wstring& proj4)
{
    // A new definition that finds 16 entries empties the whole map, refused ones included. The
    // returned pointer therefore holds only until the thread asks for another new definition; the
    // callers here use it at once.
    constexpr std::size_t kMaxDefinitions = 16;
    thread_local std::unordered_map<std::wstring, std::unique_ptr<CZKTLProj4Wrapper>> wrappers;
    const auto found = wrappers.find(proj4);
    // A stored null is found as well, which is how a refused definition avoids a second attempt.
    if (found != wrappers.end())
        return found->second.get();
    if (wrappers.size() >= kMaxDefinitions)
        wrappers.clear();
    auto wrapper = std::make_unique<CZKTLProj4Wrapper>();
    if (!wrapper->Init(kWgs84Proj4, CZKTLStrTool::CvtWStrToUtf8(proj4).c_str()))
        wrapper.reset();
    return wrappers.emplace(proj4, std::move(wrapper)).first->second.get();
}

}  // namespace

// Squared and reciprocal radii are worked out once because the Cartesian conversions use them
// repeatedly. The largest radius serves as the sphere's radius in the Mercator methods.
CZKTLCesiumEllipsoid::CZKTLCesiumEllipsoid(double radiusX, double radiusY, double radiusZ)
    : m_radiusX(radiusX),
      m_radiusY(radiusY),
      m_radiusZ(radiusZ),
      m_radii(radiusX, radiusY, radiusZ),
      m_radiiSquared(radiusX * radiusX, radiusY * radiusY, radiusZ * radiusZ),
      m_oneOverRadii(reciprocal(radiusX), reciprocal(radiusY), reciprocal(radiusZ)),
      m_oneOverRadiiSquared(reciprocal(radiusX * radiusX), reciprocal(radiusY * radiusY),
                            reciprocal(radiusZ * radiusZ)),
      m_maxRadius(std::max({radiusX, radiusY, radiusZ})),
      m_initialised(true)
{
}

double CZKTLCesiumEllipsoid::GetMaxRadius() const
{
    return m_maxRadius;
}

// Only the two angles change unit; the height stays as it is.
CZKTLCesiumEllipsoid::Position CZKTLCesiumEllipsoid::RadianToDegree(const Position& radians) const
{
    return Position(radians.GetX() * kDegreesPerRadian, radians.GetY() * kDegreesPerRadian, radians.GetZ());
}

CZKTLCesiumEllipsoid::Position CZKTLCesiumEllipsoid::DegreeToRadian(const Position& degrees) const
{
    return Position(degrees.GetX() * kRadiansPerDegree, degrees.GetY() * kRadiansPerDegree, degrees.GetZ());
}

CZKTLCesiumEllipsoid::Position CZKTLCesiumEllipsoid::MercatorToWgs84(const Position& mercator) const
{
    // Half the sphere's circumference, 20037508.34 m for WGS 84, corresponds to 180 degrees of
    // longitude.
    const double halfCircumference = m_maxRadius * kPi;
    const double longitude = mercator.GetX() / halfCircumference * 180.0;
    // The two factors of 180 cancel, leaving 2 * atan(exp(y / R)) - pi / 2. For y = 0 that is 2 *
    // pi / 4 - pi / 2 = 0, the equator.
    const double latitude =
        (2.0 * std::atan(std::exp(mercator.GetY() / halfCircumference * 180.0 * kPi / 180.0)) - kHalfPi) *
        kDegreesPerRadian;
    return Position(longitude, latitude, mercator.GetZ());
}

CZKTLCesiumEllipsoid::Position CZKTLCesiumEllipsoid::Wgs84ToMercator(const Position& degrees) const
{
    const double halfCircumference = m_maxRadius * kPi;
    const double x = degrees.GetX() * halfCircumference / 180.0;
    // Needs a latitude strictly between -90 and 90, because the tangent runs to 0 or infinity at
    // the poles. At the equator it is tan(45 degrees) = 1, whose logarithm gives y = 0.
    const double y =
        std::log(std::tan((degrees.GetY() + 90.0) * kPi / 360.0)) / kRadiansPerDegree * halfCircumference / 180.0;
    return Position(x, y, degrees.GetZ());
}

std::int32_t CZKTLCesiumEllipsoid::UtmZoneOfLongitude(double longitude)
{
    // Zones are 6 degrees wide and count from 1 at -180. Longitude 9 gives 32.5 and so zone 32;
    // -75 gives 18.5 and so zone 18.
    const double zone = longitude < 0.0 ? (longitude + 180.0) / 6.0 + 1.0 : longitude / 6.0 + 31.0;
    // Longitude 180 closes zone 60 instead of opening a zone 61.
    return static_cast<std::int32_t>(std::clamp(std::trunc(zone), 1.0, double(kUtmZoneCount)));
}

SZKTLUtmPos CZKTLCesiumEllipsoid::Wgs84ToUtm(const Position& degrees) const
{
    return ProjectUtm(degrees, UtmZoneOfLongitude(degrees.GetX()));
}

SZKTLUtmPos CZKTLCesiumEllipsoid::Wgs84ToUtmZone(const Position& degrees, std::int32_t zone) const
{
    // A zone outside 1 to 60 means the longitude decides. A valid zone is used even when the point
    // lies outside it, so neighbouring points can share one grid.
    if (zone < 1 || zone > kUtmZoneCount)
        zone = UtmZoneOfLongitude(degrees.GetX());
    return ProjectUtm(degrees, zone);
}

// Evaluates a power series in p, the distance in longitude from the zone's central meridian. Even
// powers build the northing and odd ones the easting, so accuracy falls as a point moves away from
// that meridian.
SZKTLUtmPos CZKTLCesiumEllipsoid::ProjectUtm(const Position& degrees, std::int32_t zone) const
{
    constexpr double a = kWgs84SemiMajorAxis;
    constexpr double minorToMajor = 0.996647189296812;
    constexpr double sinOneSecond = 4.84814e-6;
    constexpr double A = 6367449.146;
    constexpr double B = 16038.42955;
    constexpr double C = 16.83261333;
    constexpr double D = 0.021984404;
    constexpr double E = 3.12705e-4;
    // The eccentricity follows from the ratio of the axes; e2Prime is the square of the second
    // eccentricity.
    const double e = std::sqrt(1.0 - minorToMajor * minorToMajor);
    const double e2Prime = e * e / (1.0 - e * e);

    const double longitude = degrees.GetX();
    const double latitude = degrees.GetY();
    const double phi = latitude * kPi / 180.0;
    const double sinPhi = std::sin(phi);
    const double cosPhi = std::cos(phi);
    const double tanPhi = std::tan(phi);
    // Radius of curvature across the meridian: equal to a at the equator and growing towards the
    // poles.
    const double nu = a / std::sqrt(1.0 - (e * sinPhi) * (e * sinPhi));
    // Zone 31 has its central meridian at 186 - 183 = 3 degrees, zone 1 at -177.
    const double centralMeridian = zone * 6.0 - 183.0;
    // In units of 10000 arc seconds: 1.5 degrees east of the meridian gives 5400 / 10000 = 0.54.
    const double p = wrapLongitude(longitude - centralMeridian) * 3600.0 / 10000.0;

    // Distance in metres along the meridian from the equator to the latitude, negative in the
    // south.
    const double meridianArc = A * phi - B * std::sin(2 * phi) + C * std::sin(4 * phi) - D * std::sin(6 * phi) +
                               E * std::sin(8 * phi);
    const double k1 = meridianArc * kUtmScale;
    // The powers of ten in k2 to k5 undo the scaling of p: 1e8 belongs to its square, 1e16 to its
    // fourth power, 1e4 to p itself and 1e12 to its cube. They must change together with the unit
    // of p.
    const double k2 = sinOneSecond * sinOneSecond * nu * sinPhi * cosPhi * kUtmScale * 1e8 * 0.5;
    const double k3 = (4 * e2Prime * e2Prime * std::pow(cosPhi, 4) + 9 * e2Prime * cosPhi * cosPhi + 5 -
                       tanPhi * tanPhi) *
                      (std::pow(sinOneSecond, 4) * nu * sinPhi * std::pow(cosPhi, 3) / 24) * kUtmScale * 1e16;
    const double k4 = nu * cosPhi * sinOneSecond * kUtmScale * 10000;
    const double k5 = nu / 6 * std::pow(cosPhi * sinOneSecond, 3) * (e2Prime * cosPhi * cosPhi + 1 - tanPhi * tanPhi) *
                      kUtmScale * 1e12;

    SZKTLUtmPos utm;
    // On the central meridian p is 0, which leaves k1 as the northing and 500000 as the easting.
    double northing = k1 + k2 * p * p + k3 * std::pow(p, 4);
    if (latitude < 0.0)
        northing += kUtmFalseNorthing;
    const double easting = kUtmFalseEasting + k4 * p + k5 * p * p * p;
    utm.position = Position(easting, northing, degrees.GetZ());
    utm.zone = zone;
    // The test must match the one that added the false northing, since UtmToWgs84 relies on this
    // flag to take it off again. The equator itself counts as north.
    utm.south = latitude < 0.0;
    return utm;
}

// Runs the projection backwards: the northing gives the latitude phi1 at which the central
// meridian has the same arc length, and series in the easting then correct for the distance from
// that meridian.
CZKTLCesiumEllipsoid::Position CZKTLCesiumEllipsoid::UtmToWgs84(const SZKTLUtmPos& utm) const
{
    constexpr double a = kWgs84SemiMajorAxis;
    constexpr double b = 6356752.314;
    constexpr double n = 0.0016792204056685965;
    // With offset and scale removed, x is the distance in metres from the central meridian,
    // negative to its west.
    const double x = (utm.position.GetX() - kUtmFalseEasting) / kUtmScale;
    const double y = (utm.south ? utm.position.GetY() - kUtmFalseNorthing : utm.position.GetY()) / kUtmScale;
    const double centralMeridian = (utm.zone * 6.0 - 183.0) * kPi / 180.0;

    const double n2 = n * n;
    const double n3 = n2 * n;
    const double n4 = n3 * n;
    const double n5 = n4 * n;
    // Arc length turned into an angle that grows evenly along the meridian. The factor 6367444.657
    // is (a + b) / 2.
    const double mu = y / ((1 + n2 / 4 + n4 / 64) * 6367444.657);
    // Adds the sine terms that turn the even angle mu into a true latitude; at the equator mu is 0
    // and so is phi1.
    const double phi1 = mu + (0.002518830608502895 - 27 * n3 / 32 + 269 * n5 / 512) * std::sin(2 * mu) +
                        (21 * n2 / 16 - 55 * n4 / 32) * std::sin(4 * mu) +
                        (151 * n3 / 96 - 417 * n5 / 128) * std::sin(6 * mu) + (1097 * n4 / 512) * std::sin(8 * mu);

    const double cosPhi1 = std::cos(phi1);
    const double eta2 = cosPhi1 * cosPhi1 * (a * a - b * b) / (b * b);
    const double eta4 = eta2 * eta2;
    // The radius of curvature across the meridian at phi1, here expressed through eta2.
    const double n1 = a * a / (b * std::sqrt(1 + eta2));
    const double t = std::tan(phi1);
    const double t2 = t * t;
    const double t4 = t2 * t2;
    const double t6 = t4 * t2;

    // Only even powers of x appear, so points equally far east and west of the meridian get the
    // same latitude. For x = 0 the result is phi1.
    const double latitude =
        phi1 - t * (1 + eta2) / (2 * std::pow(n1, 2)) * std::pow(x, 2) +
        t / (24 * std::pow(n1, 4)) * (5 + 3 * t2 + 6 * eta2 - 6 * t2 * eta2 - 3 * eta4 - 9 * t2 * eta4) *
            std::pow(x, 4) -
        t / (720 * std::pow(n1, 6)) * (61 + 90 * t2 + 45 * t4 + 107 * eta2 - 162 * t2 * eta2) * std::pow(x, 6) +
        t / (40320 * std::pow(n1, 8)) * (1385 + 3633 * t2 + 4095 * t4 + 1575 * t6) * std::pow(x, 8);
    // Odd powers of x, added to the central meridian in radians. The terms divide by cosPhi1, so
    // the series does not hold at the poles.
    const double longitude =
        centralMeridian + x / (n1 * cosPhi1) - (1 + 2 * t2 + eta2) / (6 * std::pow(n1, 3) * cosPhi1) * std::pow(x, 3) +
        (5 + 28 * t2 + 24 * t4 + 6 * eta2 + 8 * t2 * eta2) / (120 * std::pow(n1, 5) * cosPhi1) * std::pow(x, 5) -
        (61 + 662 * t2 + 1320 * t4 + 720 * t6) / (5040 * std::pow(n1, 7) * cosPhi1) * std::pow(x, 7);
    // Zone 1 can reach west of the antimeridian: -181 comes back as 179.
    return Position(wrapLongitude(longitude * 180.0 / kPi), latitude * 180.0 / kPi, utm.position.GetZ());
}

CZKTLCesiumEllipsoid::Position CZKTLCesiumEllipsoid::Wgs84ToProj(const Position& degrees,
                                                                 const std::wstring& proj4) const
{
    const CZKTLProj4Wrapper* wrapper = threadWrapper(proj4);
    // A refused definition yields a default Position, with no other sign of the failure.
    return wrapper ? wrapper->TranformPt(degrees) : Position();
}

CZKTLCesiumEllipsoid::Position CZKTLCesiumEllipsoid::ProjToWgs84(const Position& projected,
                                                                 const std::wstring& proj4) const
{
    // The same wrapper serves both directions; it is set up from WGS 84 to the definition and run
    // backwards here.
    const CZKTLProj4Wrapper* wrapper = threadWrapper(proj4);
    return wrapper ? wrapper->InverseTranformPt(projected) : Position();
}

CZKTLCesiumEllipsoid::Position CZKTLCesiumEllipsoid::CartographicToCartesian(const Position& degrees) const
{
    const Position radians = DegreeToRadian(degrees);
    const double longitude = radians.GetX();
    const double latitude = radians.GetY();
    // The unit normal of the surface at this latitude and longitude. On a flattened ellipsoid it
    // does not point away from the centre, except at the equator and the poles.
    CZKIMVector normal(std::cos(latitude) * std::cos(longitude), std::cos(latitude) * std::sin(longitude),
                       std::sin(latitude));
    normal.Normalise();
    CZKIMVector k = componentProduct(normal, m_radiiSquared);
    // Dividing the normal times the squared radii by gamma gives the surface point with that
    // normal. At longitude and latitude 0 on WGS 84, k is (a * a, 0, 0) and gamma is a, so the
    // point is (a, 0, 0).
    const double gamma = std::sqrt(normal % k);
    k /= gamma;
    // The height runs along the normal and must be added after gamma has been taken from the unit
    // normal. A height of 100 in that example gives x = 6378237.
    normal *= radians.GetZ();
    return Position::OriginPt + (k + normal);
}

// Moves a point along the ellipsoid's normal onto its surface by Newton's method
// on the scale factor; points near the centre are scaled radially.
CZKTLCesiumEllipsoid::Position CZKTLCesiumEllipsoid::ScaleToSurface(const Position& cartesian) const
{
    const double x = cartesian.GetX();
    const double y = cartesian.GetY();
    const double z = cartesian.GetZ();
    const double x2 = x * x * m_oneOverRadii.GetX() * m_oneOverRadii.GetX();
    const double y2 = y * y * m_oneOverRadii.GetY() * m_oneOverRadii.GetY();
    const double z2 = z * z * m_oneOverRadii.GetZ() * m_oneOverRadii.GetZ();
    // Equals 1 on the surface, more outside and less inside.
    const double squaredNorm = x2 + y2 + z2;
    // Divides by the norm, so the origin must be kept out; CartesianToCartographic returns before
    // calling for it.
    const double ratio = std::sqrt(1.0 / squaredNorm);
    const Position intersection(x * ratio, y * ratio, z * ratio);
    if (squaredNorm < m_centerToleranceSquared)
        return intersection;

    const CZKIMVector gradient(2.0 * intersection.GetX() * m_oneOverRadiiSquared.GetX(),
                               2.0 * intersection.GetY() * m_oneOverRadiiSquared.GetY(),
                               2.0 * intersection.GetZ() * m_oneOverRadiiSquared.GetZ());
    // The first guess for the scale factor. On a sphere of radius R with the point at distance d
    // it comes to (d - R) * R, which is already the solution.
    double lambda = (1.0 - ratio) * cartesian.AsVector().len() / (0.5 * gradient.len());
    double correction = 0.0;
    double mx = 0.0;
    double my = 0.0;
    double mz = 0.0;
    double f = 0.0;
    // The correction starts at 0, so the first pass tests the guess itself. Each pass measures how
    // far the scaled point is from the surface equation and prepares the next Newton step. A NaN
    // ends the loop, because the comparison is then false.
    do {
        lambda -= correction;
        mx = 1.0 / (1.0 + lambda * m_oneOverRadiiSquared.GetX());
        my = 1.0 / (1.0 + lambda * m_oneOverRadiiSquared.GetY());
        mz = 1.0 / (1.0 + lambda * m_oneOverRadiiSquared.GetZ());
        f = x2 * mx * mx + y2 * my * my + z2 * mz * mz - 1.0;
        const double derivative = -2.0 * (x2 * mx * mx * mx * m_oneOverRadiiSquared.GetX() +
                                          y2 * my * my * my * m_oneOverRadiiSquared.GetY() +
                                          z2 * mz * mz * mz * m_oneOverRadiiSquared.GetZ());
        correction = f / derivative;
    } while (std::fabs(f) > 1e-12);
    return Position(x * mx, y * my, z * mz);
}

CZKTLCesiumEllipsoid::Position CZKTLCesiumEllipsoid::CartesianToCartographic(const Position& cartesian) const
{
    // The centre has no surface normal, so it is given zeros by convention.
    if (cartesian == Position::OriginPt)
        return Position(0.0, 0.0, 0.0);
    const Position surface = ScaleToSurface(cartesian);
    // Dividing a surface point by the squared radii gives the direction of the normal there, from
    // which both angles follow.
    CZKIMVector normal = componentProduct(surface.AsVector(), m_oneOverRadiiSquared);
    normal.Normalise();
    const CZKIMVector height = cartesian - surface;
    // The sign tells outside from inside: the offset points along the position above the surface
    // and against it below. For (6378237, 0, 0) the surface point is (6378137, 0, 0) and the
    // height is 100.
    const double side = height % cartesian.AsVector();
    const double signedHeight = side > 0.0 ? height.len() : (side < 0.0 ? -height.len() : 0.0);
    const Position radians(std::atan2(normal.GetY(), normal.GetX()), std::asin(normal.GetZ()), signedHeight);
    return RadianToDegree(radians);
}

CZKTLCesiumEllipsoid::Box CZKTLCesiumEllipsoid::CartographicBoxToCartesian(const Box& radians) const
{
    const Position low = radians.LowPt();
    const Position high = radians.HighPt();
    Box box;
    for (int corner = 0; corner < 8; ++corner) {
        // The three bits of corner choose the high or low end of X, Y and Z: corner 5, binary 101,
        // takes high X, low Y and high Z.
        const Position point((corner & 1) ? high.GetX() : low.GetX(), (corner & 2) ? high.GetY() : low.GetY(),
                             (corner & 4) ? high.GetZ() : low.GetZ());
        // The box comes in radians while CartographicToCartesian expects degrees, hence the
        // conversion. The result is the box around the eight converted corners.
        box.AddPosition(CartographicToCartesian(RadianToDegree(point)));
    }
    return box;
}

double CZKTLCesiumEllipsoid::MercatorAngleToGeodeticLatitude(double mercatorAngle) const
{
    // The angle is y divided by the radius: 0 gives the equator, and pi gives 1.4844 radians, or
    // 85.05 degrees.
    return kHalfPi - 2.0 * std::atan(std::exp(-mercatorAngle));
}

double CZKTLCesiumEllipsoid::GeodeticLatitudeToMercatorAngle(double latitude, double maxLatitude) const
{
    // Keeps the sine away from 1 and -1, where the logarithm has no finite value. It needs a
    // maxLatitude that is not negative and lies below pi / 2.
    const double clamped = std::clamp(latitude, -maxLatitude, maxLatitude);
    const double s = std::sin(clamped);
    return 0.5 * std::log((1.0 + s) / (1.0 - s));
}

// Returns radians, unlike MercatorToWgs84, which returns degrees.
CZKTLCesiumEllipsoid::Position CZKTLCesiumEllipsoid::WebMercatorUnproject(const Position& mercator) const
{
    const double oneOverRadius = 1.0 / m_maxRadius;
    return Position(mercator.GetX() * oneOverRadius, MercatorAngleToGeodeticLatitude(mercator.GetY() * oneOverRadius),
                    mercator.GetZ());
}

CZKTLCesiumEllipsoid::Position CZKTLCesiumEllipsoid::WebMercatorProject(const Position& radians) const
{
    // The latitude at which y equals half the circumference. Clamping to it makes the map square,
    // with y at most pi * m_maxRadius in size.
    const double maxLatitude = MercatorAngleToGeodeticLatitude(kPi);
    return Position(radians.GetX() * m_maxRadius,
                    GeodeticLatitudeToMercatorAngle(radians.GetY(), maxLatitude) * m_maxRadius, radians.GetZ());
}

// One instance for the whole program, made on the first call and kept to its end; callers must not
// delete it.
IZKTLCesiumEllipsoid* GetCesiumEllipsoid()
{
    static CZKTLCesiumEllipsoid wgs84(kWgs84SemiMajorAxis, kWgs84SemiMajorAxis, kWgs84SemiMinorAxis);
    return &wgs84;
}

}  // namespace ZKSmartTool
