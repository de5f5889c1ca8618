/*
 * Checks the shared WGS84 ellipsoid object against known coordinates, round trips and range
 * limits. The cases reach it through wgs84() and cover UTM, Mercator, earth-centred coordinates,
 * boxes and PROJ definitions, with tolerances that follow the accuracy of the conversion at hand.
 * Some calls take degrees and others radians, so the unit of an input matters when a case is
 * added. The last two tests look at use from several threads and at the cost of repeated
 * conversions.
 */
#include <cmath>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/tool/gis/CZKTLCesiumEllipsoid.h"
#include "testing/WorkGrowth.h"

using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKSmartTool::GetCesiumEllipsoid;
using ZKSmartTool::IZKTLCesiumEllipsoid;
using ZKSmartTool::SZKTLUtmPos;

namespace {

constexpr double kPi = 3.141592653589793;
// Pi times the equatorial radius 6378137, in metres: the Mercator x of longitude 180.
constexpr double kHalfWorld = 20037508.342789244;

// One absolute tolerance serves all three axes, so with degree positions it limits x and y in
// degrees but the height in metres.
void expectNear(const CZKIMPosition& actual, const CZKIMPosition& expected, double tolerance)
{
    EXPECT_NEAR(actual.GetX(), expected.GetX(), tolerance);
    EXPECT_NEAR(actual.GetY(), expected.GetY(), tolerance);
    EXPECT_NEAR(actual.GetZ(), expected.GetZ(), tolerance);
}

IZKTLCesiumEllipsoid& wgs84()
{
    return *GetCesiumEllipsoid();
}

}  // namespace

TEST(CesiumEllipsoid, IsOneProcessWideWgs84Object)
{
    EXPECT_EQ(GetCesiumEllipsoid(), GetCesiumEllipsoid());
    EXPECT_DOUBLE_EQ(wgs84().GetMaxRadius(), 6378137.0);
    // The angles are converted while the height 12.5 must pass through unchanged, in both
    // directions.
    const CZKIMPosition degrees = wgs84().RadianToDegree(CZKIMPosition(kPi, kPi / 2, 12.5));
    expectNear(degrees, CZKIMPosition(180, 90, 12.5), 1e-12);
    expectNear(wgs84().DegreeToRadian(degrees), CZKIMPosition(kPi, kPi / 2, 12.5), 1e-15);
}

TEST(CesiumEllipsoid, UtmZoneFollowsLongitudeAndEndsAtZone60)
{
    struct Case
    {
        double longitude;
        int zone;
    };
    // A zone is 6 degrees wide and owns its western edge: 5.99 gives floor(185.99 / 6) + 1 = 31
    // and 6 gives 32. Longitude 180 would come out as 61 by that rule and has to stay in 60.
    const Case cases[] = {{-180, 1}, {-177.5, 1}, {-0.1, 30}, {0, 31}, {5.99, 31}, {6, 32}, {179.9, 60}, {180, 60}};
    for (const Case& c : cases) {
        const SZKTLUtmPos utm = wgs84().Wgs84ToUtm(CZKIMPosition(c.longitude, 10, 0));
        EXPECT_EQ(utm.zone, c.zone) << c.longitude;
        EXPECT_FALSE(utm.south);
    }
}

TEST(CesiumEllipsoid, UtmSeriesMatchesReferenceCoordinates)
{
    // Reference values from GDAL for EPSG:32631 and EPSG:32650, and from PROJ
    // for EPSG:32660 across the antimeridian.
    struct Case
    {
        CZKIMPosition degrees;
        int zone;
        double easting;
        double northing;
    };
    // Longitudes 3 and 117 are the central meridians of zones 31 and 50, hence the easting of
    // 500000. Longitude 120 is computed in zone 50 although its own zone is 51. For -179.9 in zone
    // 60, with central meridian 177, the difference of -356.9 degrees must be wrapped to 3.1.
    const Case cases[] = {
        {CZKIMPosition(3, 45, 0), 31, 500000.0, 4982950.40022655},
        {CZKIMPosition(117, 30, 0), 50, 500000.0, 3318785.35258121},
        {CZKIMPosition(120, 30, 0), 50, 789409.653236464, 3322575.90438476},
        {CZKIMPosition(-179.9, 30, 0), 60, 799061.305161, 3322833.041169},
    };
    // The series is good to a few decimetres across a zone.
    for (const Case& c : cases) {
        const SZKTLUtmPos utm = wgs84().Wgs84ToUtmZone(c.degrees, c.zone);
        EXPECT_EQ(utm.zone, c.zone);
        EXPECT_NEAR(utm.position.GetX(), c.easting, 0.3);
        EXPECT_NEAR(utm.position.GetY(), c.northing, 0.3);
    }
    // The edge between two zones belongs to the eastern one: 119.99 is still zone 50, 120 is zone
    // 51.
    EXPECT_EQ(wgs84().Wgs84ToUtm(CZKIMPosition(119.99, 30, 0)).zone, 50);
    EXPECT_EQ(wgs84().Wgs84ToUtm(CZKIMPosition(120, 30, 0)).zone, 51);
}

TEST(CesiumEllipsoid, UtmRoundTripsInBothHemispheres)
{
    // Two points lie in each hemisphere, and the last is close to the equator, where a mistaken
    // hemisphere flag would shift the northing by 10000000.
    const CZKIMPosition points[] = {CZKIMPosition(116.39, 39.91, 45), CZKIMPosition(-43.2, -22.9, 3),
                                    CZKIMPosition(151.2, -33.86, 0), CZKIMPosition(10.5, -0.5, 7)};
    for (const CZKIMPosition& p : points) {
        const SZKTLUtmPos utm = wgs84().Wgs84ToUtm(p);
        EXPECT_EQ(utm.south, p.GetY() < 0);
        EXPECT_GT(utm.position.GetY(), 0.0);
        // In latitude 2e-6 degrees is about 0.2 m on the ground, in line with a series good to
        // decimetres.
        expectNear(wgs84().UtmToWgs84(utm), p, 2e-6);
    }
    // Just south of the equator the northing sits just below the false northing.
    const SZKTLUtmPos nearEquator = wgs84().Wgs84ToUtm(CZKIMPosition(10.5, -0.5, 7));
    // Half a degree is roughly 55 km, so the northing is near 10000000 - 55000 = 9945000, between
    // the two limits.
    EXPECT_GT(nearEquator.position.GetY(), 9.9e6);
    EXPECT_LT(nearEquator.position.GetY(), 1e7);
}

TEST(CesiumEllipsoid, GivenUtmZoneIsUsedWhenValidAndReplacedOtherwise)
{
    const CZKIMPosition inZone51(123.5, 31.2, 0);
    // The zone of longitude 123.5 is 51, so asking for 50 shows that a valid zone wins over the
    // point's own.
    const SZKTLUtmPos forced = wgs84().Wgs84ToUtmZone(inZone51, 50);
    EXPECT_EQ(forced.zone, 50);
    // 6.5 degrees east of the central meridian 117.
    EXPECT_GT(forced.position.GetX(), 1100000.0);
    // The tolerance is wider than in the round trip above because the series loses accuracy away
    // from the central meridian.
    expectNear(wgs84().UtmToWgs84(forced), inZone51, 1e-4);
    const CZKIMPosition pastAntimeridian(-179.9, 30, 0);
    // The way back has to return -179.9 and not the equivalent 180.1.
    expectNear(wgs84().UtmToWgs84(wgs84().Wgs84ToUtmZone(pastAntimeridian, 60)), pastAntimeridian, 1e-4);

    const SZKTLUtmPos own = wgs84().Wgs84ToUtm(inZone51);
    // Values on both sides of the valid range 1 to 60 fall back to the zone of the longitude, here
    // floor(303.5 / 6) + 1 = 51, with the same position as the call without a zone.
    for (int invalid : {0, -3, 61, 1000}) {
        const SZKTLUtmPos replaced = wgs84().Wgs84ToUtmZone(inZone51, invalid);
        EXPECT_EQ(replaced.zone, 51) << invalid;
        EXPECT_EQ(replaced.position, own.position) << invalid;
    }
}

TEST(CesiumEllipsoid, MercatorConversions)
{
    // The x value can be checked by hand: 10 / 180 of the half world 20037508.34 is 1113194.91.
    const CZKIMPosition m = wgs84().Wgs84ToMercator(CZKIMPosition(10, 50, 4));
    expectNear(m, CZKIMPosition(1113194.90793274, 6446275.84101716, 4), 1e-6);
    expectNear(wgs84().MercatorToWgs84(m), CZKIMPosition(10, 50, 4), 1e-9);
    expectNear(wgs84().Wgs84ToMercator(CZKIMPosition(180, 0, 0)), CZKIMPosition(kHalfWorld, 0, 0), 1e-6);
    // The degree conversion does not clamp the latitude.
    EXPECT_GT(wgs84().Wgs84ToMercator(CZKIMPosition(0, 89, 0)).GetY(), kHalfWorld);
}

TEST(CesiumEllipsoid, WebMercatorProjectionClampsLatitude)
{
    // About 85.05 degrees in radians, the latitude at which the Mercator square ends; it belongs
    // to the Mercator angle pi.
    constexpr double maxLatitude = 1.4844222297453322;
    EXPECT_NEAR(wgs84().MercatorAngleToGeodeticLatitude(kPi), maxLatitude, 1e-15);
    // Without the clamp y would grow without bound towards a pole. Both poles must land exactly
    // where the limiting latitude does, on the north and on the south edge of the square.
    for (double sign : {1.0, -1.0}) {
        const CZKIMPosition pole = wgs84().WebMercatorProject(CZKIMPosition(0, sign * kPi / 2, 0));
        const CZKIMPosition edge = wgs84().WebMercatorProject(CZKIMPosition(0, sign * maxLatitude, 0));
        EXPECT_DOUBLE_EQ(pole.GetY(), edge.GetY());
        EXPECT_NEAR(edge.GetY(), sign * kHalfWorld, 1e-6);
    }
    const CZKIMPosition corner = wgs84().WebMercatorUnproject(CZKIMPosition(kHalfWorld, kHalfWorld, 9));
    expectNear(corner, CZKIMPosition(kPi, maxLatitude, 9), 1e-12);
    // Inside the limit the radian projection and the degree conversion must agree, so the clamp is
    // the difference between them.
    expectNear(wgs84().WebMercatorProject(CZKIMPosition(0.3, -0.7, 2)),
               wgs84().Wgs84ToMercator(wgs84().RadianToDegree(CZKIMPosition(0.3, -0.7, 2))), 1e-6);
}

TEST(CesiumEllipsoid, CartographicAndCartesianConversions)
{
    // The three points lie on the axes: the equatorial radius on X, the polar radius on Z, and on
    // Y the equatorial radius plus the height of 100. The input is in degrees.
    expectNear(wgs84().CartographicToCartesian(CZKIMPosition(0, 0, 0)), CZKIMPosition(6378137, 0, 0), 1e-6);
    expectNear(wgs84().CartographicToCartesian(CZKIMPosition(0, 90, 0)), CZKIMPosition(0, 0, 6356752.314245179),
               1e-6);
    expectNear(wgs84().CartographicToCartesian(CZKIMPosition(90, 0, 100)), CZKIMPosition(0, 6378237, 0), 1e-6);

    const CZKIMPosition points[] = {CZKIMPosition(116.39, 39.91, 45), CZKIMPosition(-43.2, -22.9, 3000),
                                    CZKIMPosition(10, 80, -200), CZKIMPosition(-170, -60, 0)};
    for (const CZKIMPosition& p : points)
        expectNear(wgs84().CartesianToCartographic(wgs84().CartographicToCartesian(p)), p, 1e-6);

    // On the equator the height is x minus 6378137, so 7000000 is 621863 m above the surface and
    // 6000000 is 378137 m below it.
    EXPECT_GT(wgs84().CartesianToCartographic(CZKIMPosition(7000000, 0, 0)).GetZ(), 0.0);
    EXPECT_LT(wgs84().CartesianToCartographic(CZKIMPosition(6000000, 0, 0)).GetZ(), 0.0);
    // Near the centre the point is only scaled radially.
    EXPECT_NEAR(wgs84().CartesianToCartographic(CZKIMPosition(1000, 0, 0)).GetZ(), 1000 - 6378137.0, 1e-6);
}

// Two opposite corners are not enough to bound the box. Over 0.001 radians in both directions the
// surface drops about 6.4 m along X, so the corner (side, side, 10) reaches only about 6378140.6,
// while (0, 0, 10) reaches 6378147.
TEST(CesiumEllipsoid, CartographicBoxTakesAllEightCorners)
{
    constexpr double side = 0.001;
    const CZKIMBoundingBox box = wgs84().CartographicBoxToCartesian(
        CZKIMBoundingBox(CZKIMPosition(0, 0, 0), CZKIMPosition(side, side, 10)));
    // The box takes radians but CartographicToCartesian takes degrees, so the expected corners are
    // converted first.
    const auto cartesian = [](double lon, double lat, double height) {
        return wgs84().CartographicToCartesian(wgs84().RadianToDegree(CZKIMPosition(lon, lat, height)));
    };
    // X shrinks with longitude and with latitude, so its maximum is at the origin corner on top
    // and its minimum at the far corner on the ground.
    EXPECT_NEAR(box.HighPt().GetX(), cartesian(0, 0, 10).GetX(), 1e-6);
    EXPECT_NEAR(box.LowPt().GetX(), cartesian(side, side, 0).GetX(), 1e-6);
    // Y grows with longitude but shrinks with latitude, hence the corner at latitude 0; Z depends
    // on latitude and height alone.
    EXPECT_NEAR(box.HighPt().GetY(), cartesian(side, 0, 10).GetY(), 1e-6);
    EXPECT_NEAR(box.LowPt().GetY(), 0.0, 1e-6);
    EXPECT_NEAR(box.HighPt().GetZ(), cartesian(0, side, 10).GetZ(), 1e-6);
    EXPECT_NEAR(box.LowPt().GetZ(), 0.0, 1e-6);
}

TEST(CesiumEllipsoid, ProjDefinitionConversions)
{
    const std::wstring utm50 = L"+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs";
    // Zone 50 is named in the definition, so longitude 120 is projected there and not in its own
    // zone 51; the height 8 passes through.
    const CZKIMPosition projected = wgs84().Wgs84ToProj(CZKIMPosition(120, 30, 8), utm50);
    expectNear(projected, CZKIMPosition(789409.653236464, 3322575.90438476, 8), 1e-3);
    expectNear(wgs84().ProjToWgs84(projected, utm50), CZKIMPosition(120, 30, 8), 1e-9);

    // A definition that PROJ cannot use, or an empty one, yields a default position instead of an
    // exception.
    EXPECT_EQ(wgs84().Wgs84ToProj(CZKIMPosition(120, 30, 8), L"+proj=nonsense"), CZKIMPosition());
    EXPECT_EQ(wgs84().ProjToWgs84(CZKIMPosition(1, 2, 3), L""), CZKIMPosition());
}

// Definitions used in turn on several threads each keep their own results.
TEST(CesiumEllipsoid, ProjDefinitionsInTurnOnSeveralThreadsGiveTheirOwnPoints)
{
    const std::wstring utm50 = L"+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs";
    const std::wstring utm51 = L"+proj=utm +zone=51 +datum=WGS84 +units=m +no_defs";
    const CZKIMPosition geo(120, 30, 8);
    const CZKIMPosition in50 = wgs84().Wgs84ToProj(geo, utm50);
    const CZKIMPosition in51 = wgs84().Wgs84ToProj(geo, utm51);
    // The two zones must give clearly different eastings, or a result taken from the other
    // definition would go unnoticed below.
    ASSERT_GT(std::abs(in50.GetX() - in51.GetX()), 1000.0);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // Each thread switches definition at every step and puts an unusable one in between,
            // so a transformation kept from the step before would show up as a wrong point.
            for (int i = 0; i < 50; ++i) {
                const bool first = i % 2 == 0;
                const CZKIMPosition got = wgs84().Wgs84ToProj(geo, first ? utm50 : utm51);
                if (got != (first ? in50 : in51) || wgs84().Wgs84ToProj(geo, L"+proj=nonsense") != CZKIMPosition())
                    ++wrong;
            }
        });
    // The threads use local variables by reference, so they must end before the counter is read
    // and before those variables go away.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
}

// PROJ makes a transformation in about a millisecond and converts a point in
// about a microsecond: a hundred points of one definition cost little more than one.
TEST(CesiumEllipsoid, APROJDefinitionIsMadeOnceForTheConversionsThatFollow)
{
    // Counts the runs; it goes into the false easting, which makes the definition text new each
    // time.
    int run = 0;
    const double growth = workGrowth(
        [&run](int points) {
            // A definition of its own for each run, so that every run makes one.
            const std::wstring definition =
                L"+proj=tmerc +lon_0=117 +x_0=" + std::to_wstring(500000 + ++run) + L" +datum=WGS84 +units=m";
            for (int i = 0; i < points; ++i)
                wgs84().Wgs84ToProj(CZKIMPosition(117.0 + i * 1e-4, 39.0, 0), definition);
        },
        1, 100);
    // By the figures above, 100 points take about 1.1 ms against 1 ms for one when the definition
    // is reused, a factor near 1.1. Making it again per point would bring the factor near 100, and
    // the limit of 10 lies between.
    EXPECT_LT(growth, 10.0) << "the definition is made again for every point";
}
