/*
 * Drives a running service process over HTTP to check its map layer list, its WMTS endpoint, its
 * terrain and static file folders, and its fault injection. The fixture starts one server from a
 * seed that adds GIS layers and tile sets, then each test that needs files writes them straight
 * into the server's data folder before asking for them. Expected answers therefore come from two
 * places: the seed decides which layers, levels and areas exist, and the files on disk decide what
 * a valid request returns. Tests with many variants run a table of requests through one loop and
 * print the target on failure.
 */
#include <QDomDocument>
#include <QString>

#include <filesystem>
#include <fstream>
#include <future>
#include <map>

#include "platform/cloud/tests/TransferTestSupport.h"

using namespace LocalCloud::testing;

namespace {

// Extends the JSON of TestSeed() by text surgery: the last two characters go, the appended text
// starts with a comma, and its final brace closes the object again. This holds only while the base
// seed ends in its closing brace plus one character that may be dropped; a different ending would
// give broken JSON. The "{pub}" marks stay in the text here and come back from the server as its
// own address.
std::string gisSeed()
{
    std::string seed = TestSeed();
    seed.pop_back();
    seed.pop_back();
    return seed + R"(,
 "gisLayers":[{"id":"dem","type":"terrain","name":"DEM","url":"{pub}/gis/terrain/dem"},
              {"id":"city","type":"tiles","name":"City","url":"{pub}/gis/files/city"}],
 "wmts":[{"identifier":"tile:hs_dem","dir":"hs_dem","set":"EPSG:4326","format":"image/jpeg",
          "minLevel":0,"maxLevel":3,"bbox":[-180,-90,180,90],"fill":"fill.jpg"},
         {"identifier":"map","dir":"map","set":"EPSG:3857","format":"image/png",
          "minLevel":1,"maxLevel":4,"bbox":[0,0,90,60]}]
})";
}

class Gis : public ::testing::Test
{
protected:
    // The assertion ends the test before its body runs when the server did not start, so the data
    // folder is read only from a running server.
    void SetUp() override
    {
        ASSERT_TRUE(server_.Started()) << server_.Error();
        data_ = server_.DataFolder();
    }
    // Stores bytes under the data folder, creating parent folders as needed. The temporary stream
    // closes at the end of its statement, so the file is complete on disk before the caller sends
    // a request. Binary mode matters for the gzip content. Tests call this after the server has
    // started, so new files must be found without a restart.
    void write(const std::string& relative, const std::string& bytes)
    {
        const std::filesystem::path path = data_ + "/" + relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Sends no access token: the WMTS and /gis file routes answer without one, unlike the layer
    // list.
    HttpResult get(const std::string& target) { return server_.Send("GET", target); }

    ServerProcess server_{gisSeed()};
    std::string data_;
};

// The text of the first child element of the given name ("" when none).
QString childText(const QDomElement& parent, const char* name)
{
    return parent.firstChildElement(name).text();
}

TEST_F(Gis, LayerListGivesAbsoluteUrlsByType)
{
    const auto reply = server_.Send("GET", std::string(service) + "/gis/layer/type/terrain?access_token=" + demoToken);
    const auto data = JsonOf(reply).at("data");
    ASSERT_EQ(data.size(), 1u) << reply.body;
    EXPECT_EQ(data.at(0).at("url").as_string(), server_.Url() + "/gis/terrain/dem");
    EXPECT_EQ(data.at(0).at("type").as_string(), "terrain");
    EXPECT_EQ(data.at(0).at("name").as_string(), "DEM");
    // An unknown type is no error; it gives an empty list.
    EXPECT_EQ(JsonOf(server_.Send("GET", std::string(service) + "/gis/layer/type/none?access_token=" + demoToken))
                  .at("data")
                  .size(),
              0u);
    // Without a token the refusal is a code inside the JSON body, so the test reads the code and
    // not the HTTP status.
    EXPECT_EQ(codeOf(JsonOf(server_.Send("GET", std::string(service) + "/gis/layer/type/terrain"))), 40014);
}

TEST_F(Gis, CapabilitiesHoldWhatTheMapClientReads)
{
    // As the map client asks: its map URL with "&Request=GetCapabilities" appended.
    const auto reply = get("/wmts?LAYER=map&TileMatrixSet=EPSG:3857&FORMAT=image/png&Request=GetCapabilities");
    ASSERT_EQ(reply.status, 200);
    // A search from the end limited to position 0 is a prefix test, so a charset suffix after the
    // type is allowed.
    EXPECT_EQ(reply.headers.at("content-type").rfind("application/xml", 0), 0u);
    QDomDocument document;
    // Prefixed names as they stand, the way the client matches them.
    ASSERT_TRUE(document.setContent(QString::fromStdString(reply.body), false));
    const auto root = document.documentElement();
    EXPECT_EQ(root.attribute("xmlns").toStdString(), "http://www.opengis.net/wmts/1.0");
    const auto contents = root.firstChildElement("Contents");
    // Keyed by identifier, so two elements with the same identifier would count once. The size
    // checks below must come before the lookups: operator[] on a missing key yields a null
    // element, whose texts all read as empty.
    std::map<std::string, QDomElement> layers, sets;
    for (auto e = contents.firstChildElement("Layer"); !e.isNull(); e = e.nextSiblingElement("Layer"))
        layers[childText(e, "ows:Identifier").toStdString()] = e;
    for (auto e = contents.firstChildElement("TileMatrixSet"); !e.isNull(); e = e.nextSiblingElement("TileMatrixSet"))
        sets[childText(e, "ows:Identifier").toStdString()] = e;
    ASSERT_EQ(layers.size(), 2u);
    ASSERT_EQ(sets.size(), 2u);

    const auto dem = layers["tile:hs_dem"];
    const auto box = dem.firstChildElement("ows:WGS84BoundingBox");
    EXPECT_EQ(childText(box, "ows:LowerCorner").toStdString(), "-180 -90");
    EXPECT_EQ(childText(box, "ows:UpperCorner").toStdString(), "180 90");
    EXPECT_EQ(childText(dem, "Format").toStdString(), "image/jpeg");
    const auto link = dem.firstChildElement("TileMatrixSetLink");
    EXPECT_EQ(childText(link, "TileMatrixSet").toStdString(), "EPSG:4326");
    // The first limits entry is level 0. That level has 2 columns and 1 row in EPSG:4326, and the
    // layer covers the whole world, so the highest column is 1 and the highest row is 0.
    const auto limits = link.firstChildElement("TileMatrixSetLimits").firstChildElement("TileMatrixLimits");
    EXPECT_EQ(childText(limits, "TileMatrix").toStdString(), "EPSG:4326:0");
    EXPECT_EQ(childText(limits, "MaxTileCol").toStdString(), "1");
    EXPECT_EQ(childText(limits, "MaxTileRow").toStdString(), "0");
    EXPECT_TRUE(layers["map"].firstChildElement("ows:BoundingBox").firstChildElement("ows:LowerCorner").text().size() > 0);

    const auto geographic = sets["EPSG:4326"];
    EXPECT_EQ(childText(geographic, "ows:SupportedCRS").toStdString(), "urn:ogc:def:crs:EPSG::4326");
    int level = 0;
    // Levels must be listed in ascending order without gaps, because the counter supplies the
    // expected identifier. The grid doubles each way per level: level 2 has 2 << 2 = 8 columns and
    // 1 << 2 = 4 rows.
    for (auto m = geographic.firstChildElement("TileMatrix"); !m.isNull(); m = m.nextSiblingElement("TileMatrix"), ++level) {
        EXPECT_EQ(childText(m, "ows:Identifier").toStdString(), "EPSG:4326:" + std::to_string(level));
        EXPECT_EQ(childText(m, "MatrixWidth").toInt(), 2 << level);
        EXPECT_EQ(childText(m, "MatrixHeight").toInt(), 1 << level);
        EXPECT_EQ(childText(m, "TileWidth").toInt(), 256);
        EXPECT_EQ(childText(m, "TileHeight").toInt(), 256);
        // Latitude comes first here, while the bounding box corners above give longitude first.
        EXPECT_EQ(childText(m, "TopLeftCorner").toStdString(), "90 -180");
        // The denominator halves with each level, so level 2 expects a quarter of the first value,
        // about 69885283.0036.
        EXPECT_NEAR(childText(m, "ScaleDenominator").toDouble(), 279541132.0143589 / (1 << level), 1e-6);
    }
    // Proves that the loop ran at all, and that the set holds levels 0 to 3, as the seed's
    // maxLevel of 3 asks.
    EXPECT_EQ(level, 4);
    const auto mercator = sets["EPSG:3857"];
    EXPECT_EQ(childText(mercator, "ows:SupportedCRS").toStdString(), "urn:ogc:def:crs:EPSG::3857");
    // The set starts at level 0 with a single tile, although the map layer that uses it begins at
    // level 1.
    const auto top = mercator.firstChildElement("TileMatrix");
    EXPECT_EQ(childText(top, "MatrixWidth").toInt(), 1);
    EXPECT_EQ(childText(top, "TopLeftCorner").toStdString(), "-20037508.3427892 20037508.3427892");
}

TEST_F(Gis, GetTileAnswersAsAWmtsClientExpects)
{
    // Tiles lie at level/row/column, so this file answers TileMatrix 2, TileRow 1, TileCol 3. The
    // map layer gets no fill image, which decides how its absent tiles are answered below.
    write("gis/wmts/hs_dem/2/1/3.jpg", "tile 2/1/3");
    write("gis/wmts/hs_dem/fill.jpg", "fill");
    write("gis/wmts/map/1/0/1.png", "map tile");
    // A shared prefix for the dem layer; each case adds the matrix, column and row. The bare
    // "style" has no value and must not upset the parsing.
    const std::string dem = "/wmts?layer=tile:hs_dem&style&tilematrixset=EPSG:4326&Service=WMTS&Request=GetTile"
                            "&Version=1.0.0&Format=image/jpeg";
    struct Case
    {
        std::string target;
        int status;
        std::string body; // or the exception code
    };
    // The matrix may be named in full or by its bare level, and parameter names match in either
    // letter case. At level 2 the dem grid is 8 by 4, so column 4 is valid but not stored and gets
    // the fill image, while column 8 and row 4 lie outside. Level 4 is above maxLevel. Malformed
    // or negative numbers, an unknown layer and a set the layer does not use give 400, not 404.
    // For the map layer, level 0 is below minLevel; level 2, row 1, column 2 lies inside its area,
    // but with no file and no fill it also reports TileOutOfRange.
    const Case cases[] = {
        {dem + "&TileMatrix=EPSG:4326:2&TileCol=3&TileRow=1", 200, "tile 2/1/3"},
        {dem + "&TileMatrix=2&TileCol=3&TileRow=1", 200, "tile 2/1/3"},
        {dem + "&TileMatrix=EPSG:4326:2&TileCol=4&TileRow=1", 200, "fill"},
        {dem + "&TileMatrix=EPSG:4326:2&TileCol=8&TileRow=1", 404, "TileOutOfRange"},
        {dem + "&TileMatrix=EPSG:4326:2&TileCol=7&TileRow=4", 404, "TileOutOfRange"},
        {dem + "&TileMatrix=EPSG:4326:4&TileCol=0&TileRow=0", 404, "TileOutOfRange"},
        {dem + "&TileMatrix=EPSG:4326:2&TileCol=-1&TileRow=0", 400, "InvalidParameterValue"},
        {dem + "&TileMatrix=EPSG:4326:x&TileCol=0&TileRow=0", 400, "InvalidParameterValue"},
        {dem + "&TileMatrix=EPSG:4326:2&TileCol=0", 400, "MissingParameterValue"},
        {"/wmts?Request=GetTile&layer=nope&tilematrixset=EPSG:4326&format=image/jpeg&tilematrix=0&tilerow=0&tilecol=0",
         400, "InvalidParameterValue"},
        {"/wmts?Request=GetTile&layer=map&tilematrixset=EPSG:4326&format=image/png&tilematrix=1&tilerow=0&tilecol=1",
         400, "InvalidParameterValue"},
        {"/wmts?request=GetTile&LAYER=map&TILEMATRIXSET=EPSG:3857&FORMAT=image/png&TILEMATRIX=EPSG:3857:1"
         "&TILEROW=0&TILECOL=1",
         200, "map tile"},
        // The map layer covers only the north-east quarter: row 1 lies south of it.
        {"/wmts?request=GetTile&layer=map&tilematrixset=EPSG:3857&format=image/png&tilematrix=1&tilerow=1&tilecol=1",
         404, "TileOutOfRange"},
        {"/wmts?request=GetTile&layer=map&tilematrixset=EPSG:3857&format=image/png&tilematrix=0&tilerow=0&tilecol=0",
         404, "TileOutOfRange"},
        {"/wmts?request=GetTile&layer=map&tilematrixset=EPSG:3857&format=image/png&tilematrix=2&tilerow=1&tilecol=2",
         404, "TileOutOfRange"},
        {"/wmts", 400, "MissingParameterValue"},
    };
    for (const auto& c : cases) {
        auto reply = get(c.target);
        EXPECT_EQ(reply.status, c.status) << c.target;
        if (c.status == 200) {
            EXPECT_EQ(reply.body, c.body) << c.target;
            EXPECT_EQ(reply.headers["content-type"].rfind("image/", 0), 0u) << c.target;
        } else {
            // Errors are matched by their exceptionCode attribute, so the wording around it may
            // change freely.
            EXPECT_NE(reply.body.find("exceptionCode=\"" + c.body + "\""), std::string::npos) << c.target << reply.body;
        }
    }
}

TEST_F(Gis, TerrainAndStaticFoldersServeFilesAsStored)
{
    // Stored compressed under a plain .terrain name, next to an uncompressed tile with the same
    // extension: the encoding header has to follow the content, not the name.
    const std::string tile = gzipBytes("quantized mesh tile");
    write("gis/terrain/dem/layer.json", R"({"tiles":["{z}/{x}/{y}.terrain?v={version}"]})");
    write("gis/terrain/dem/0/0/0.terrain", tile);
    write("gis/terrain/dem/0/1/0.terrain", "plain tile");
    write("gis/files/city/tileset.json", R"({"asset":{"version":"1.0"}})");
    write("gis/files/city/tiles/0.b3dm", "b3dm bytes");
    // The i3s folder appears in no seeded layer and is still served: files under gis/files need no
    // entry in the layer list.
    write("gis/files/i3s/layers/0/3dSceneLayer.json.gz", gzipBytes("scene layer"));
    write("gis/files/i3s/layers/0/nodes/1/3dNodeIndexDocument.json", "node 1");
    write("gis/files/i3s/layers/0/nodes/1/geometries/0.bin.gz", gzipBytes("geometry"));
    write("gis/files/i3s/layers/0/nodes/1/textures/0.jpg", "texture");
    write("gis/files/i3s/layers/0/nodes/1/shared/sharedResource.json", "shared");
    struct Case
    {
        std::string target;
        int status;
        std::string body;
        std::string encoding;
        std::string type;
    };
    // Some targets name no stored file exactly. A folder answers with its index document, for
    // example city with tileset.json and nodes/1 with 3dNodeIndexDocument.json, and a name without
    // extension finds its file, as textures/0 finds 0.jpg. A .gz file is sent as stored with gzip
    // encoding and the type of the inner file. Bodies are compared still compressed, so gzipBytes
    // must give equal bytes for equal input.
    const Case cases[] = {
        {"/gis/terrain/dem/layer.json", 200, R"({"tiles":["{z}/{x}/{y}.terrain?v={version}"]})", "", "application/json"},
        {"/gis/terrain/dem/0/0/0.terrain?v=1.0.0", 200, tile, "gzip", "application/vnd.quantized-mesh"},
        {"/gis/terrain/dem/0/1/0.terrain", 200, "plain tile", "", "application/vnd.quantized-mesh"},
        {"/gis/terrain/dem/9/9/9.terrain", 404, "not found", "", ""},
        {"/gis/terrain/none/layer.json", 404, "not found", "", ""},
        {"/gis/files/city/tileset.json", 200, R"({"asset":{"version":"1.0"}})", "", "application/json"},
        {"/gis/files/city", 200, R"({"asset":{"version":"1.0"}})", "", "application/json"},
        {"/gis/files/city/tiles/0.b3dm", 200, "b3dm bytes", "", "application/octet-stream"},
        {"/gis/files/i3s/layers/0", 200, gzipBytes("scene layer"), "gzip", "application/json"},
        {"/gis/files/i3s/layers/0/nodes/1", 200, "node 1", "", "application/json"},
        {"/gis/files/i3s/layers/0/nodes/1/geometries/0", 200, gzipBytes("geometry"), "gzip", "application/octet-stream"},
        {"/gis/files/i3s/layers/0/nodes/1/textures/0", 200, "texture", "", "image/jpeg"},
        {"/gis/files/i3s/layers/0/nodes/1/shared", 200, "shared", "", "application/json"},
        {"/gis/files/i3s/layers/0/nodes/2", 404, "not found", "", ""},
        {"/gis/files/city/tiles/1.b3dm", 404, "not found", "", ""},
    };
    for (const auto& c : cases) {
        auto reply = get(c.target);
        EXPECT_EQ(reply.status, c.status) << c.target;
        EXPECT_EQ(reply.body, c.body) << c.target;
        // Indexing yields an empty string for an absent header, so an empty expected encoding
        // means the header must not carry a value.
        EXPECT_EQ(reply.headers["content-encoding"], c.encoding) << c.target;
        if (!c.type.empty())
            EXPECT_EQ(reply.headers["content-type"], c.type) << c.target;
    }
    // Skips the five bytes "b3dm " and asks for the rest, which must come as a partial reply.
    const auto part = server_.Send("GET", "/gis/files/city/tiles/0.b3dm", {}, "Range: bytes=5-\r\n");
    EXPECT_EQ(part.status, 206);
    EXPECT_EQ(part.body, "bytes");
}

TEST_F(Gis, FaultsAnswerWithAPageOrCutTheServedFile)
{
    write("gis/files/city/tiles/0.b3dm", "b3dm bytes");
    // Both faults match the same prefix and have a count of 1, so they are used up in the order
    // they were posted: the first request gets the page, the second the cut file, and the third
    // the file unharmed.
    for (const char* fault : {R"({"pathPrefix":"/gis/files/city/","count":1,"body":"<html>busy</html>"})",
                              R"({"pathPrefix":"/gis/files/city/","count":1,"bodyBytes":4})"})
        ASSERT_EQ(server_.Admin("POST", "/_admin/faults", fault).status, 200) << fault;
    auto page = get("/gis/files/city/tiles/0.b3dm");
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.body, "<html>busy</html>");
    EXPECT_EQ(page.headers["content-type"], "text/html");
    auto cut = get("/gis/files/city/tiles/0.b3dm");
    EXPECT_EQ(cut.status, 200);
    EXPECT_EQ(cut.body, "b3dm") << "the served file, cut, with the length of the cut";
    EXPECT_EQ(get("/gis/files/city/tiles/0.b3dm").body, "b3dm bytes");

    // A held request is answered once the faults are cleared.
    ASSERT_EQ(server_.Admin("POST", "/_admin/faults", R"({"pathPrefix":"/gis/files/","count":1,"holdMs":60000})")
                  .status,
              200);
    // The launch policy matters: a deferred task would not start, and wait_for would report
    // deferred instead of timeout. The timeout after 100 ms shows that the request is being held,
    // and the DELETE must get through while it is.
    auto held = std::async(std::launch::async, [this] { return get("/gis/files/city/tiles/0.b3dm"); });
    EXPECT_EQ(held.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    EXPECT_EQ(server_.Admin("DELETE", "/_admin/faults").status, 200);
    EXPECT_EQ(held.get().body, "b3dm bytes");
    // A negative cut, a body that is not a string and a hold that is not a number are each refused
    // when posted, with code 400 in the JSON.
    for (const char* refused : {R"({"pathPrefix":"/x","count":1,"bodyBytes":-1})",
                                R"({"pathPrefix":"/x","count":1,"body":7})",
                                R"({"pathPrefix":"/x","count":1,"holdMs":"long"})"})
        EXPECT_EQ(codeOf(JsonOf(server_.Admin("POST", "/_admin/faults", refused))), 400) << refused;
}

} // namespace
