// The map service of the terrain and map tile provider: the options of its
// URL, the capabilities documents of the local service and hand-made ones,
// what a reading reports, and the server list.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/db/readers/SZKDBTileMatrixSet.h"
#include "core/db/readers/WmtsCapabilities.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/cloud/services/gis/WmtsService.h"

namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKSmartDB::ReadWmtsCapabilities;
using ZKSmartDB::ReadWmtsOptions;
using ZKSmartDB::SZKDBTileMatrixSet;
using ZKSmartDB::SZKDBWmtsOptions;

// Half the equator of the Web Mercator sphere in metres, pi times 6378137: the projected plane
// runs from minus this to plus this on both axes.
constexpr double kMercatorHalf = 20037508.3427892;
// Metres of one degree on the equator of the equirectangular system.
constexpr double kMetresPerDegree = kMercatorHalf / 180.0;

// False stands both for text that does not parse and for a report that is not Ok. The test that
// compares reasons therefore parses the document and calls ReadWmtsCapabilities itself.
bool Read(const std::string& document, const std::wstring& url, SZKDBTileMatrixSet& set)
{
    ZKSmartUnigine::CZKUNXml root;
    if (!root.Parse(CZKTLStrTool::CvtUtf8ToWStr(document)))
        return false;
    return ReadWmtsCapabilities(root, ReadWmtsOptions(url), set).Ok();
}

// The box of 116..117 E and 39..40 N is what the first test works its expected column and extents
// out from, so a change here changes those numbers too.
LocalCloud::WmtsLayer Layer(const std::string& tileSet, int maxLevel)
{
    LocalCloud::WmtsLayer layer;
    layer.identifier = "city";
    layer.dir = "city";
    layer.tileSet = tileSet;
    layer.format = "image/png";
    layer.maxLevel = maxLevel;
    layer.west = 116.0;
    layer.south = 39.0;
    layer.east = 117.0;
    layer.north = 40.0;
    return layer;
}

TEST(WmtsCapabilities, ReadsTheLocalServiceInBothSystems)
{
    SZKDBTileMatrixSet geographic;
    // Levels 0 up to maxLevel 5 make the six matrices expected below. The option names are in
    // mixed case here and in upper case in the second reading; both have to be found.
    ASSERT_TRUE(Read(LocalCloud::WmtsCapabilities({Layer("EPSG:4326", 5)}),
                     L"http://h/wmts?service=WMTS&Layer=city&TileMatrixSet=EPSG:4326&format=image/png", geographic));
    EXPECT_EQ(geographic.epsg, SZKDBTileMatrixSet::kGeographicEpsg);
    EXPECT_EQ(geographic.format, L"png");
    // Level 0 has two columns, so it stays level 0; the corner "90 -180" is latitude first.
    ASSERT_EQ(geographic.levels.size(), 6u);
    const auto& top = geographic.levels.at(0);
    EXPECT_EQ(top.identifier, L"EPSG:4326:0");
    EXPECT_NEAR(top.topLeft.GetX(), -kMercatorHalf, 1.0);
    // 90 degrees at 111319.49 metres each give 10018754, half of kMercatorHalf. With the two
    // numbers of the corner swapped, x and y would trade places.
    EXPECT_NEAR(top.topLeft.GetY(), kMercatorHalf / 2, 1.0);
    // Two columns cover 360 degrees, so one tile of 256 pixels covers 180: 20037508 / 256 is about
    // 78271.5 metres per pixel. Checking the ratio to 1 makes the tolerance a relative one.
    EXPECT_NEAR(top.resolution * 256 / (180.0 * kMetresPerDegree), 1.0, 1e-5);
    EXPECT_EQ(top.tileWidth, 256);
    ASSERT_TRUE(geographic.levels.at(5).hasLimits);
    // 116..117 E at 32 columns per 180 degrees: column 52.
    EXPECT_EQ(geographic.levels.at(5).limits.LowPt().GetX(), 52);
    EXPECT_NEAR(geographic.extent.LowPt().GetX(), 116.0 * kMetresPerDegree, 1.0);
    EXPECT_NEAR(geographic.extent.HighPt().GetY(), 40.0 * kMetresPerDegree, 1.0);

    SZKDBTileMatrixSet mercator;
    ASSERT_TRUE(Read(LocalCloud::WmtsCapabilities({Layer("EPSG:3857", 5)}),
                     L"http://h/wmts?LAYER=city&TILEMATRIXSET=EPSG:3857", mercator));
    EXPECT_EQ(mercator.epsg, 3857);
    // This URL has no format option, and the result is jpg although the layer is listed with
    // image/png: the format follows the URL and its default, not the document.
    EXPECT_EQ(mercator.format, L"jpg");
    // The one-tile level 0 is left out: the record's level 0 is the service's level 1.
    ASSERT_EQ(mercator.levels.size(), 5u);
    // Only the level number shifts; the identifier stays the service's own, because a WMTS tile
    // request names the matrix by it.
    EXPECT_EQ(mercator.levels.at(0).identifier, L"EPSG:3857:1");
    // A projected system lists easting first: the corner is taken as written.
    EXPECT_NEAR(mercator.levels.at(0).topLeft.GetX(), -kMercatorHalf, 1e-3);
    EXPECT_NEAR(mercator.levels.at(0).topLeft.GetY(), kMercatorHalf, 1e-3);
    EXPECT_NEAR(mercator.extent.LowPt().GetX(), 116.0 * kMetresPerDegree, 1.0);
}

// A document of one layer and one tile matrix set of the given system, corner and scales.
std::string Document(const std::string& crs, const std::string& corner, const std::vector<std::string>& scales,
                     const std::string& matrixSize = "2")
{
    // The identifiers m0, m1 and so on follow the order of the scales, which is how an expected
    // message can name a matrix. The size defaults to 2 because a first matrix of a single tile is
    // left out by the reader.
    std::string matrices;
    for (std::size_t i = 0; i < scales.size(); ++i)
        matrices += "<TileMatrix><ows:Identifier>m" + std::to_string(i) + "</ows:Identifier><ScaleDenominator>" +
                    scales[i] + "</ScaleDenominator><TopLeftCorner>" + corner +
                    "</TopLeftCorner><TileWidth>256</TileWidth><TileHeight>256</TileHeight><MatrixWidth>" +
                    matrixSize + "</MatrixWidth><MatrixHeight>" + matrixSize + "</MatrixHeight></TileMatrix>";
    // The layer is always L, its set S and its box 100..110 E, 20..30 N. A test reaches the \"not
    // found\" messages by asking for other names in the URL, not by changing the document.
    return "<Capabilities><Contents><Layer><ows:Identifier>L</ows:Identifier>"
           "<ows:WGS84BoundingBox><ows:LowerCorner>100 20</ows:LowerCorner>"
           "<ows:UpperCorner>110 30</ows:UpperCorner></ows:WGS84BoundingBox>"
           "<TileMatrixSetLink><TileMatrixSet>S</TileMatrixSet></TileMatrixSetLink></Layer>"
           "<TileMatrixSet><ows:Identifier>S</ows:Identifier><ows:SupportedCRS>" +
           crs + "</ows:SupportedCRS>" + matrices + "</TileMatrixSet></Contents></Capabilities>";
}

TEST(WmtsCapabilities, TakesTheCornerInTheAxisOrderOfItsSystem)
{
    // Each case reads the same corner text, \"30 60\". An EPSG geographic system puts latitude
    // first, giving x 60 and y 30; CRS84 and the projected system put x first. The exchange option
    // turns either order round, with a value or without one.
    const struct {
        const char* crs;
        const wchar_t* extraOption;
        double x, y;  // degrees for geographic systems, map units otherwise
        std::int32_t epsg;
    } cases[] = {
        {"urn:ogc:def:crs:EPSG::4326", L"", 60, 30, SZKDBTileMatrixSet::kGeographicEpsg},
        {"urn:ogc:def:crs:EPSG::4490", L"", 60, 30, SZKDBTileMatrixSet::kGeographicEpsg},
        {"urn:ogc:def:crs:OGC:1.3:CRS84", L"", 30, 60, SZKDBTileMatrixSet::kGeographicEpsg},
        {"urn:ogc:def:crs:OGC:1.3:84", L"", 30, 60, SZKDBTileMatrixSet::kGeographicEpsg},
        {"urn:ogc:def:crs:EPSG::3857", L"", 30, 60, 3857},
        {"urn:ogc:def:crs:EPSG::3857", L"&topLeftCornerExchange=1", 60, 30, 3857},
        {"urn:ogc:def:crs:EPSG::4326", L"&TopLeftCornerExchange", 30, 60, SZKDBTileMatrixSet::kGeographicEpsg},
    };
    for (const auto& c : cases) {
        SZKDBTileMatrixSet set;
        ASSERT_TRUE(Read(Document(c.crs, "30 60", {"5000000"}),
                         std::wstring(L"http://h/w?layer=L&tilematrixset=S") + c.extraOption, set))
            << c.crs;
        EXPECT_EQ(set.epsg, c.epsg) << c.crs;
        // Corners of geographic systems are stored in metres as well: 60 degrees become about
        // 6679169, while the projected corner stays 60.
        const double scale = c.epsg == SZKDBTileMatrixSet::kGeographicEpsg ? kMetresPerDegree : 1.0;
        const CZKIMPosition corner = set.levels.at(0).topLeft;
        EXPECT_NEAR(corner.GetX(), c.x * scale, 1.0) << c.crs;
        EXPECT_NEAR(corner.GetY(), c.y * scale, 1.0) << c.crs;
    }
}

TEST(WmtsCapabilities, ScalesDpiAndBadLevels)
{
    const std::wstring url = L"http://h/w?layer=L&tilematrixset=S";
    const std::string crs = "urn:ogc:def:crs:EPSG::3857";
    SZKDBTileMatrixSet set;
    // Half a metre per pixel is the finest level read: 1786 is kept, 1785 ends the list.
    ASSERT_TRUE(Read(Document(crs, "0 1", {"100000", "1786", "1785", "1000"}), url, set));
    // With the standard WMTS pixel of 0.28 mm, 1786 gives 0.50008 metres per pixel and 1785 gives
    // 0.4998. The corner is \"0 1\" because one at the origin would fail the whole reading.
    EXPECT_EQ(set.levels.size(), 2u);
    EXPECT_NEAR(set.levels.at(0).resolution, 100000 * 0.0254 / SZKDBWmtsOptions::kDefaultDpi, 1e-9);

    // A dpi that is no positive number keeps the standard pixel.
    for (const wchar_t* dpi : {L"&dpi=0", L"&dpi=-96", L"&dpi=abc", L""}) {
        // The option is appended to a complete URL, so the empty string covers the case of no dpi
        // option at all.
        const SZKDBWmtsOptions options = ReadWmtsOptions(url + dpi);
        EXPECT_DOUBLE_EQ(options.pixelSize, 0.0254 / SZKDBWmtsOptions::kDefaultDpi) << dpi;
    }
    // One inch is 0.0254 metres, and 0.0254 / 254 = 0.0001 metres per pixel.
    EXPECT_DOUBLE_EQ(ReadWmtsOptions(url + L"&DPI=254").pixelSize, 0.0001);

}

TEST(WmtsCapabilities, ReportsWhatTheDocumentLacksAndWhatItLeftOut)
{
    const std::wstring url = L"http://h/w?layer=L&tilematrixset=S";
    const std::string crs = "urn:ogc:def:crs:EPSG::3857";
    const struct {
        const char* name;
        std::string document;
        std::wstring url;
        // Error and warning are parts of the expected message; an empty string means that no such
        // message may be reported.
        const char* error;
        const char* warning;
        std::size_t levels;
    } cases[] = {
        {"levels", Document(crs, "0 1", {"100000", "50000"}), url, "", "", 2},
        // Half a metre per pixel is the finest level read.
        {"too fine", Document(crs, "0 1", {"100000", "1785", "1000"}), url, "",
         "2 tile matrices finer than half a map unit are left out", 1},
        // A corner at the origin is no level: the whole record goes.
        {"corner at the origin", Document(crs, "0 0", {"100000"}), url, "the tile matrix \"m0\" is not valid", "", 0},
        // A one-tile first matrix is dropped, and nothing else is then left.
        {"one tile only", Document(crs, "0 1", {"100000"}, "1"), url, "has no usable tile matrix", "", 0},
        {"no such layer", Document(crs, "0 1", {"100000"}), L"http://h/w?layer=X&tilematrixset=S",
         "no layer \"X\"", "", 0},
        {"no such set", Document(crs, "0 1", {"100000"}), L"http://h/w?layer=L&tilematrixset=T",
         "the layer \"L\" has no tile matrix set \"T\"", "", 0},
        // A system GDAL does not know has no extent to convert.
        {"unknown system", Document("urn:ogc:def:crs:EPSG::999999", "0 1", {"100000"}), url,
         "has no usable bounding box", "", 0},
    };
    for (const auto& c : cases) {
        ZKSmartUnigine::CZKUNXml root;
        // Parsing is asserted apart from reading, so a mistake in the hand-made XML does not pass
        // for a reported error.
        ASSERT_TRUE(root.Parse(CZKTLStrTool::CvtUtf8ToWStr(c.document))) << c.name;
        SZKDBTileMatrixSet set;
        const ZKSmartDB::SZKDBReadReport report = ReadWmtsCapabilities(root, ReadWmtsOptions(c.url), set);
        const auto check = [&c](const std::vector<std::wstring>& entries, const char* expected, const char* kind) {
            // This return, like a failed ASSERT below, leaves only the lambda: the remaining
            // checks of the case still run.
            if (!*expected) {
                EXPECT_TRUE(entries.empty()) << c.name << " " << kind;
                return;
            }
            // Exactly one entry is expected, so a reader that adds a second message for the same
            // cause fails here even if the first one matches.
            ASSERT_EQ(entries.size(), 1u) << c.name << " " << kind;
            EXPECT_NE(CZKTLStrTool::CvtWStrToUtf8(entries.front()).find(expected), std::string::npos)
                << c.name << ": " << CZKTLStrTool::CvtWStrToUtf8(entries.front());
        };
        check(report.errors, c.error, "errors");
        check(report.warnings, c.warning, "warnings");
        // The set is new for each case, so zero levels after an error shows that a failed reading
        // leaves no partial list behind.
        EXPECT_EQ(set.levels.size(), c.levels) << c.name;
    }
}

TEST(WmtsCapabilities, LeadingNumbersAsTheOldRuntimeReadThem)
{
    // Blanks and a sign may come first, and reading stops at the first character that does not
    // fit. \"+3.5e2x\" is 3 as an integer, which ends at the point, but 350 as a decimal, which
    // takes the exponent. An integer too large stops at 2147483647.
    const struct {
        const wchar_t* text;
        int integer;
        double decimal;
    } cases[] = {
        {L"42", 42, 42.0}, {L"  -7abc", -7, -7.0}, {L"+3.5e2x", 3, 350.0}, {L"abc", 0, 0.0},
        {L"", 0, 0.0},     {L"99999999999", 2147483647, 99999999999.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZKSmartDB::LeadingInt(c.text), c.integer) << c.text;
        EXPECT_DOUBLE_EQ(ZKSmartDB::LeadingDouble(c.text), c.decimal) << c.text;
    }
}

TEST(TileMatrixSet, ExpandsDomainListsAndTakesServersInTurn)
{
    SZKDBTileMatrixSet set;
    // The whole domain:{a,b,c} part is replaced by one name per server, while {x} has to stay as
    // it is.
    set.SetServerUrl(L"http://t{x}.domain:{a,b,c}.example/wmts?layer=L");
    ASSERT_EQ(set.serverUrls.size(), 3u);
    EXPECT_EQ(set.serverUrls[1], L"http://t{x}.b.example/wmts?layer=L");
    EXPECT_EQ(set.GetNextServerUrl(), set.serverUrls[0]);
    EXPECT_EQ(set.GetNextServerUrl(), set.serverUrls[1]);
    EXPECT_EQ(set.GetNextServerUrl(), set.serverUrls[2]);
    // The fourth call wraps round to the first server, so the threads below start from the second
    // one.
    EXPECT_EQ(set.GetNextServerUrl(), set.serverUrls[0]);

    // Shared by the tile tasks: every server gets its share.
    std::vector<std::thread> threads;
    // Each thread fills a list of its own, so the turn kept inside the set is the only thing they
    // share.
    std::vector<std::vector<std::wstring>> taken(4);
    for (auto& list : taken)
        threads.emplace_back([&set, &list] {
            for (int i = 0; i < 300; ++i)
                list.push_back(set.GetNextServerUrl());
        });
    for (auto& thread : threads)
        thread.join();
    // The lists are read only after the joins. Four threads with 300 calls make 1200 takes, and
    // 1200 / 3 servers = 400 each, wherever the turn stood at the start; a lost or doubled step
    // would upset the counts.
    std::map<std::wstring, int> counts;
    for (const auto& list : taken)
        for (const auto& url : list)
            ++counts[url];
    ASSERT_EQ(counts.size(), 3u);
    for (const auto& [url, count] : counts)
        EXPECT_EQ(count, 400) << url;

    // A new URL replaces the earlier list instead of adding to it, and one without a domain list
    // is its own single entry.
    set.SetServerUrl(L"http://plain/wmts");
    EXPECT_EQ(set.serverUrls, std::vector<std::wstring>{L"http://plain/wmts"});
    set.SetServerUrl(L"");
    EXPECT_FALSE(set.IsUsable());
}

}  // namespace
