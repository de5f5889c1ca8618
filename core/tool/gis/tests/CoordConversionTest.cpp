/*
 * Tests that reference points convert between geographic and projected coordinates to within about
 * a millimetre, that bad definitions are refused, and that a cache builds a definition once. The
 * shared points pair a longitude and latitude with their projected counterpart, so a test can run
 * a converter one way, the other way or both, and hand the result to expectNearCoords. Points
 * carry longitude or easting in X and latitude or northing in Y, whatever axis order the EPSG
 * registry gives the system. The converters are made inside the tests, so no conversion state
 * passes from one test to another.
 */
#include <cmath>
#include <map>
#include <string>

#include <gtest/gtest.h>
#include <ogr_spatialref.h>

#include "core/tool/gis/CZKTLGdalCvtCoord.h"
#include "core/tool/gis/CZKTLGdalCvtCoordFromWGS84.h"
#include "core/tool/gis/CZKTLGdalCvtCoordToWGS84.h"
#include "core/tool/gis/CZKTLProj4Wrapper.h"
#include "core/tool/gis/gdal/detail/CrsCache.h"

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKSmartTool::CZKTLGdalCvtCoord;
using ZKSmartTool::CZKTLGdalCvtCoordFromWGS84;
using ZKSmartTool::CZKTLGdalCvtCoordToWGS84;
using ZKSmartTool::CZKTLProj4Wrapper;

namespace {

constexpr double kCoordPi = 3.141592653589793;
constexpr const char* kWgs84 = "+proj=longlat +ellps=WGS84 +datum=WGS84 +no_defs";
constexpr const char* kUtm50 = "+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs";
constexpr const char* kWebMercator =
    "+proj=merc +a=6378137 +b=6378137 +lat_ts=0 +lon_0=0 +x_0=0 +y_0=0 +k=1 +units=m +nadgrids=@null +wktext +no_defs";

// Reference coordinates from GDAL's own transformation tool.
const CZKIMPosition kGeographic(120, 30, 0);
// Zone 50 has its central meridian at 117 degrees, where the easting is 500000; 120 degrees lies 3
// degrees east of it, hence the 289409.65 m more.
const CZKIMPosition kUtm50Point(789409.653236464, 3322575.90438476, 0);
const CZKIMPosition kGeographicEurope(10, 50, 0);
const CZKIMPosition kWebMercatorPoint(1113194.90793274, 6446275.84101716, 0);

// The ESRI form of the WKT of UTM zone 50 north, as shapefile ".prj" files hold it.
const std::wstring kEsriUtm50 =
    L"PROJCS[\"WGS_1984_UTM_Zone_50N\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\","
    L"SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],"
    L"UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Transverse_Mercator\"],"
    L"PARAMETER[\"False_Easting\",500000.0],PARAMETER[\"False_Northing\",0.0],"
    L"PARAMETER[\"Central_Meridian\",117.0],PARAMETER[\"Scale_Factor\",0.9996],"
    L"PARAMETER[\"Latitude_Of_Origin\",0.0],UNIT[\"Meter\",1.0]]";

// The tolerance is in the units of the points: 1e-3 for metres and 1e-8 for degrees both come to
// about a millimetre on the ground.
void expectNearCoords(const CZKIMPosition& actual, const CZKIMPosition& expected, double tolerance)
{
    EXPECT_NEAR(actual.GetX(), expected.GetX(), tolerance);
    EXPECT_NEAR(actual.GetY(), expected.GetY(), tolerance);
    EXPECT_NEAR(actual.GetZ(), expected.GetZ(), tolerance);
}

// GDAL allocates the text, so it is copied before CPLFree releases it. The widening goes char by
// char, which suits ASCII text.
std::wstring wktOfEpsg(int code)
{
    OGRSpatialReference reference;
    reference.importFromEPSG(code);
    char* text = nullptr;
    reference.exportToWkt(&text);
    const std::string narrow(text);
    CPLFree(text);
    return std::wstring(narrow.begin(), narrow.end());
}

}  // namespace

TEST(GdalCvtCoord, ConvertsBetweenEpsgCodesInLongitudeLatitudeOrder)
{
    CZKTLGdalCvtCoord converter;
    EXPECT_FALSE(converter.IsValid());
    ASSERT_TRUE(converter.ImportSrcEPSG(4326));
    EXPECT_FALSE(converter.IsValid());
    ASSERT_TRUE(converter.ImportDstEPSG(32650));
    EXPECT_TRUE(converter.IsValid());
    // 4326 officially lists latitude first, yet X is given as longitude; 120 is no possible
    // latitude, so swapped axes could not pass.
    expectNearCoords(converter.CvtPt(kGeographic), kUtm50Point, 1e-3);
    // After a conversion IsValid is false although the references are still held: the next call
    // converts again without a new import.
    EXPECT_FALSE(converter.IsValid());
    expectNearCoords(converter.CvtPt(kGeographic), kUtm50Point, 1e-3);

    // A new destination alone turns IsValid true again, and the source stays 4326. The expected
    // point would not come out if the transformation to 32650 were still in use.
    ASSERT_TRUE(converter.ImportDstEPSG(3857));
    EXPECT_TRUE(converter.IsValid());
    expectNearCoords(converter.CvtPt(kGeographicEurope), kWebMercatorPoint, 1e-3);
}

TEST(GdalCvtCoord, RefusesBadReferencesAndPassesPointsThrough)
{
    CZKTLGdalCvtCoord converter;
    EXPECT_FALSE(converter.ImportSrcWkt(L""));
    EXPECT_FALSE(converter.ImportSrcEPSG(999999));
    EXPECT_FALSE(converter.ImportDstWkt(L"PROJCS[broken"));
    EXPECT_EQ(converter.CvtPt(kGeographic), kGeographic);
}

// A reference system given by EPSG code, or by WKT when the code is 0.
struct Reference
{
    int epsg;
    std::wstring wkt;
};

template <class Converter>
bool importReference(Converter& converter, const Reference& reference)
{
    return reference.epsg != 0 ? converter.ImportEPSG(reference.epsg) : converter.ImportWkt(reference.wkt);
}

TEST(GdalCvtCoordWGS84, ConvertsToAndFromDegrees)
{
    struct Case
    {
        const char* name;
        Reference reference;
        CZKIMPosition projected;
        CZKIMPosition geographic;
    };
    const Case cases[] = {
        {"UTM 50 by code", {32650, L""}, kUtm50Point, kGeographic},
        {"UTM 50 by ESRI WKT", {0, kEsriUtm50}, kUtm50Point, kGeographic},
        {"web mercator by WKT", {0, wktOfEpsg(3857)}, kWebMercatorPoint, kGeographicEurope},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CZKTLGdalCvtCoordToWGS84 toDegrees;
        // ASSERT ends the whole test, not just this case: a converter whose import failed hands
        // back points unchanged, which would add misleading mismatches.
        ASSERT_TRUE(importReference(toDegrees, c.reference));
        expectNearCoords(toDegrees.CvtToMapPt(c.projected), c.geographic, 1e-8);
        CZKTLGdalCvtCoordFromWGS84 fromDegrees;
        ASSERT_TRUE(importReference(fromDegrees, c.reference));
        expectNearCoords(fromDegrees.CvtFromMapPt(c.geographic), c.projected, 1e-3);
    }
}

TEST(GdalCvtCoordWGS84, PassesPointsUnchangedWithoutConversion)
{
    struct Case
    {
        const char* name;
        Reference reference;
        bool imports;
    };
    const Case cases[] = {
        {"WGS 84 itself", {4326, L""}, true},
        {"unknown code", {999999, L""}, false},
        {"empty WKT", {0, L""}, false},
    };
    // Neither number could be a longitude or latitude in degrees, so a transformation or range
    // check that ran after all would show.
    const CZKIMPosition point(1234.5, 6789.25, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CZKTLGdalCvtCoordToWGS84 toDegrees;
        EXPECT_EQ(importReference(toDegrees, c.reference), c.imports);
        EXPECT_EQ(toDegrees.CvtToMapPt(point), point);
        CZKTLGdalCvtCoordFromWGS84 fromDegrees;
        EXPECT_EQ(importReference(fromDegrees, c.reference), c.imports);
        EXPECT_EQ(fromDegrees.CvtFromMapPt(point), point);
    }
}

TEST(Proj4Wrapper, GeographicDestinationComesBackInRadians)
{
    CZKTLProj4Wrapper wrapper;
    ASSERT_TRUE(wrapper.Init(kWgs84, kWgs84));
    const CZKIMPosition input(116.5, 39.75, 42);
    // Input is in degrees but output in radians, even with the same system at both ends: 116.5
    // becomes about 2.0333 and 39.75 about 0.6938, while the height of 42 stays. The inverse takes
    // those radians and gives degrees.
    const CZKIMPosition radians = wrapper.TranformPt(input);
    expectNearCoords(radians, CZKIMPosition(116.5 * kCoordPi / 180, 39.75 * kCoordPi / 180, 42), 1e-12);
    expectNearCoords(wrapper.InverseTranformPt(radians), input, 1e-9);
}

TEST(Proj4Wrapper, ProjectsToKnownCoordinates)
{
    struct Case
    {
        const char* definition;
        CZKIMPosition geographic;
        CZKIMPosition projected;
    };
    const Case cases[] = {
        {kUtm50, kGeographic, kUtm50Point},
        {kWebMercator, kGeographicEurope, kWebMercatorPoint},
        {"EPSG:3857", kGeographicEurope, kWebMercatorPoint},
    };
    for (const Case& c : cases) {
        CZKTLProj4Wrapper wrapper;
        ASSERT_TRUE(wrapper.Init(kWgs84, c.definition)) << c.definition;
        expectNearCoords(wrapper.TranformPt(c.geographic), c.projected, 1e-3);
        expectNearCoords(wrapper.InverseTranformPt(c.projected), c.geographic, 1e-8);
    }
}

TEST(Proj4Wrapper, InitFailsOnMalformedDefinitions)
{
    // The last two lack the form of a definition; "WGS 84" is refused although it is a name that
    // PROJ's database knows.
    const char* malformed[] = {"+proj=nonsense", "+proj=utm +zone=50 +ellps=unknown", "", "PROJCS[broken",
                               "local&proj", "WGS 84"};
    for (const char* definition : malformed) {
        CZKTLProj4Wrapper wrapper;
        EXPECT_FALSE(wrapper.Init(kWgs84, definition)) << definition;
    }
    CZKTLProj4Wrapper badSource;
    EXPECT_FALSE(badSource.Init("+proj=nonsense", kUtm50));
}

// A text of no definition's form would have PROJ search its database by
// name, which takes seconds: it is refused before PROJ sees it.
TEST(CrsCache, KnowsTheFormsOfDefinitions)
{
    // The form counts, not whether the system exists: the bracketed text with the names x and y
    // passes. A code needs text without spaces on both sides of the colon, so "EPSG:", ":4326" and
    // "EPSG:43 26" fail.
    const struct
    {
        const char* text;
        bool form;
    } cases[] = {
        {"+proj=longlat +datum=WGS84", true},
        {"  proj=merc +type=crs", true},
        {"EPSG:4326", true},
        {"IGNF:LAMB93", true},
        {"urn:ogc:def:crs:EPSG::4326", true},
        {"http://www.opengis.net/def/crs/EPSG/0/4326", true},
        {"PROJCS[\"x\",GEOGCS[\"y\"]]", true},
        {"GEOGCRS [\"WGS 84\"]", true},
        {"{\"type\":\"GeographicCRS\"}", true},
        {"local&proj", false},
        {"local proj", false},
        {"WGS 84", false},
        {"EPSG", false},
        {"EPSG:", false},
        {":4326", false},
        {"EPSG:43 26", false},
        {"   ", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ZKSmartTool::detail::HasCrsDefinitionForm(c.text), c.form) << c.text;
}

// Each text goes to PROJ once: later wrappers, in their own contexts, get copies.
TEST(CrsCache, MakesEachDefinitionOnce)
{
    std::map<std::string, int> made;
    ZKSmartTool::detail::CrsCache cache([&](PJ_CONTEXT* context, const std::string& text) {
        ++made[text];
        return proj_create(context, text.c_str());
    });
    // With +type=crs PROJ makes a coordinate reference system from the string rather than a bare
    // projection operation, which the type check below relies on.
    const std::string utm = std::string(kUtm50) + " +type=crs";
    for (int round = 0; round < 3; ++round) {
        PJ_CONTEXT* context = proj_context_create();
        proj_log_level(context, PJ_LOG_NONE);
        PJ* crs = cache.Create(context, utm);
        ASSERT_NE(crs, nullptr);
        EXPECT_EQ(proj_get_type(crs), PJ_TYPE_PROJECTED_CRS);
        // The caller owns the copy and destroys it before its context. Rounds two and three can
        // therefore succeed only if the cache keeps an object that outlives both.
        proj_destroy(crs);
        EXPECT_EQ(cache.Create(context, "+proj=nonsense +type=crs"), nullptr);
        EXPECT_EQ(cache.Create(context, "local&proj"), nullptr);
        proj_context_destroy(context);
    }
    // Three rounds leave a count of 1 for the refused text too, so failures are remembered.
    // "local&proj" is absent because its form is refused before the callback runs.
    EXPECT_EQ(made, (std::map<std::string, int>{{utm, 1}, {"+proj=nonsense +type=crs", 1}}));
}

TEST(GdalCvtCoord, TellsWhichSystemsListNorthFirst)
{
    const struct {
        int code;
        bool northFirst;
    } cases[] = {
        {4326, true},   // latitude, longitude
        {4490, true},   // CGCS2000 geographic
        {3857, false},  // easting, northing
        {900913, false},
        {32650, false}, // UTM 50N
        {4547, true},   // CGCS2000 3-degree Gauss-Kruger: northing, easting
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected answer, so an output left unwritten fails.
        bool northFirst = !c.northFirst;
        ASSERT_TRUE(CZKTLGdalCvtCoord::GetEpsgAxisOrder(c.code, northFirst)) << c.code;
        EXPECT_EQ(northFirst, c.northFirst) << c.code;
    }
    bool untouched = true;
    EXPECT_FALSE(CZKTLGdalCvtCoord::GetEpsgAxisOrder(999999, untouched));
    EXPECT_FALSE(CZKTLGdalCvtCoord::GetEpsgAxisOrder(0, untouched));
    EXPECT_TRUE(untouched);
}
