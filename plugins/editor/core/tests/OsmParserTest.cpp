// OpenStreetMap JSON into extruded building records: heights from the tags,
// footprints in millimetres of the project's frame, the order and names of the
// buildings, multipolygons with holes, and damaged documents refused with a reason.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/geomodel/CZKIMMeshShellAlgorithm.h"
#include "plugins/editor/core/COSMController.h"
#include "plugins/editor/core/COsmBuildingParser.h"

namespace {

using Terrix::COsmBuildingParser;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKSmartZkg::SZKLGZkgComp;

// A degree is 100 km from (10° E, 50° N) on.
CZKIMPosition ToLocal(const CZKIMPosition& geo) {
    // Takes longitude as x and latitude as y and gives metres: 10.0003° E, 50.0004° N becomes
    // about (30, 40). The millimetres the tests expect are therefore the parser's own factor of
    // 1000.
    return CZKIMPosition((geo.GetX() - 10) * 1e5, (geo.GetY() - 50) * 1e5, geo.GetZ());
}

// Inverse of ToLocal, so a test can place nodes in metres from the origin. The way through degrees
// leaves tiny rounding errors in x and y.
QJsonObject Node(int id, double east, double north) {
    return {{"type", "node"}, {"id", id}, {"lon", 10 + east / 1e5}, {"lat", 50 + north / 1e5}};
}

// Four nodes of a square of the side in metres at the corner, ids first..first+3.
QJsonArray Square(int first, double east, double north, double side) {
    // Runs counter-clockwise from the south-west corner. Each square uses up four ids, so squares
    // of one document need first ids at least 4 apart.
    return {Node(first, east, north), Node(first + 1, east + side, north), Node(first + 2, east + side, north + side),
            Node(first + 3, east, north + side)};
}

QJsonArray Ring(int first) {
    // Repeats the first id at the end, since a way counts as a closed ring when it returns to its
    // first node: Ring(11) gives 11, 12, 13, 14, 11.
    return {first, first + 1, first + 2, first + 3, first};
}

QJsonObject Way(const QJsonValue& id, const QJsonArray& nodes, const QJsonObject& tags) {
    QJsonObject way{{"type", "way"}, {"id", id}, {"nodes", nodes}};
    // Without tags the key is left out altogether, so an untagged way also exercises the parser's
    // handling of a missing "tags".
    if (!tags.isEmpty()) way.insert("tags", tags);
    return way;
}

QJsonObject Member(const QJsonValue& ref, const char* role) {
    return {{"type", "way"}, {"ref", ref}, {"role", role}};
}

QJsonObject Relation(int id, const QJsonArray& members, const QJsonObject& tags) {
    QJsonObject relation{{"type", "relation"}, {"id", id}, {"members", members}};
    if (!tags.isEmpty()) relation.insert("tags", tags);
    return relation;
}

QString Document(const QJsonArray& elements) {
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"elements", elements}}).toJson(QJsonDocument::Compact));
}

QJsonArray Joined(std::initializer_list<QJsonArray> parts) {
    // Flattens by one level: the values of each part are appended singly, because appending a part
    // itself would nest an array where the parser looks for an element.
    QJsonArray all;
    for (const QJsonArray& part : parts)
        for (const QJsonValue& value : part) all.append(value);
    return all;
}

std::vector<SZKLGZkgComp> Parse(const QString& json) {
    // Copies the records out, since the list belongs to the local parser. A failed parse is
    // reported but still returns a list, as ASSERT cannot be used in a function with a result.
    COsmBuildingParser parser(ToLocal);
    EXPECT_TRUE(parser.parse(json)) << parser.error().toStdString();
    return std::vector<SZKLGZkgComp>(parser.compList().begin(), parser.compList().end());
}

std::vector<CZKIMPosition> ShellPoints(const SZKLGZkgComp& comp) {
    // Gathers the shells of all the component's geometries, which are the caps; the sides are in
    // the meshes and stay out of the heights and areas measured from these points.
    std::vector<CZKIMPosition> points;
    for (const auto& entry : comp.geos)
        for (const auto& shell : entry.geo.shells) points.insert(points.end(), shell.GetPoints().begin(), shell.GetPoints().end());
    return points;
}

// The lowest and highest z of the caps, in millimetres.
std::pair<double, double> Heights(const SZKLGZkgComp& comp) {
    // The points need a name here because minmax_element returns iterators into them. Both are
    // dereferenced, so the component must have at least one shell point; callers check for
    // geometry first.
    const std::vector<CZKIMPosition> points = ShellPoints(comp);
    const auto [low, high] = std::minmax_element(points.begin(), points.end(), [](const auto& a, const auto& b) {
        return a.GetZ() < b.GetZ();
    });
    return {low->GetZ(), high->GetZ()};
}

// The area of the caps' triangles, both caps together, in square millimetres.
double CapArea(const SZKLGZkgComp& comp) {
    double area = 0;
    for (const auto& entry : comp.geos)
        for (const auto& shell : entry.geo.shells) {
            std::vector<int> triangles;
            // Caps may be polygons with holes, so they are measured by their triangulation, three
            // point indices to a triangle.
            EXPECT_TRUE(ZKIM::ALGORITHM::CZKIMMeshShellAlgorithm::CvtShellToTrangleAry(shell, triangles));
            const auto& p = shell.GetPoints();
            for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
                const auto& a = p[triangles[i]];
                const auto& b = p[triangles[i + 1]];
                const auto& c = p[triangles[i + 2]];
                // Half the cross product in x and y. The absolute value keeps caps of opposite
                // winding from cancelling out: a 10 m square gives two triangles of 5e7 for each
                // cap, 2e8 for both.
                area += std::fabs((b.GetX() - a.GetX()) * (c.GetY() - a.GetY()) -
                                  (c.GetX() - a.GetX()) * (b.GetY() - a.GetY())) / 2;
            }
        }
    return area;
}

std::wstring Name(const SZKLGZkgComp& comp) {
    return comp.name;
}

TEST(OsmBuildings, HeightsComeFromHeightMinHeightOrLevelsWithDefaults) {
    // For a case with extruded false the two heights are placeholders and are not compared.
    struct Case {
        QJsonObject tags;
        bool extruded;
        double lower;
        double upper;
    };
    // A level counts 3.5 m, so 4 levels reach 14000, and 25 m is the default when levels are zero
    // or unreadable. An unusable "height" does not fall back to that default: it leaves the
    // building without geometry.
    const Case cases[] = {
        {{{"height", "12"}, {"min_height", "3"}}, true, 3000, 12000},
        {{{"height", "0.5"}}, false, 0, 0},
        {{{"building:levels", "4"}}, true, 0, 14000},
        {{{"building:levels", "0"}}, true, 0, 25000},
        {{{"building", "yes"}}, true, 0, 25000},
        {{{"building:levels", "many"}}, true, 0, 25000},
        // Not finite: a height says nothing usable, levels fall back to the default.
        {{{"height", "nan"}}, false, 0, 0},
        {{{"height", "inf"}}, false, 0, 0},
        {{{"building:levels", "nan"}}, true, 0, 25000},
        {{}, false, 0, 0},
    };
    for (const Case& c : cases) {
        const QString json = Document(Joined({Square(1, 0, 0, 10), {Way(7, Ring(1), c.tags)}}));
        const std::vector<SZKLGZkgComp> comps = Parse(json);
        // A way that yields no geometry still yields its record, so the count is 1 in every case,
        // even for the way without tags.
        ASSERT_EQ(comps.size(), 1u) << json.toStdString();
        EXPECT_EQ(!comps[0].geos.empty(), c.extruded) << json.toStdString();
        // A mismatch was already reported by the line above; going on would make Heights read from
        // an empty point list.
        if (comps[0].geos.empty() || !c.extruded) continue;
        // Compared exactly, unlike x and y, because z does not pass through the degree conversion.
        EXPECT_EQ(Heights(comps[0]), std::make_pair(c.lower, c.upper)) << json.toStdString();
        EXPECT_EQ(comps[0].geos[0].kind, 1);
        EXPECT_EQ(comps[0].geos[0].index.block, -1);
        EXPECT_FALSE(comps[0].geos[0].geo.meshes.empty()) << "the sides";
    }
}

TEST(OsmBuildings, FootprintsLieAtTheirNodesInMillimetresOfTheProjectFrame) {
    // Node ids as numbers, references as texts: both give the same id text.
    QJsonArray nodes = Square(1, 30, 40, 10);
    const QJsonArray refs{"1", "2", "3", "4", "1"};
    const std::vector<SZKLGZkgComp> comps = Parse(Document(Joined({nodes, {Way(7, refs, {{"height", "6"}})}})));
    ASSERT_EQ(comps.size(), 1u);
    std::vector<CZKIMPosition> bottom;
    // Keeps the bottom cap and rounds away the noise of the degree conversion. Sorting then makes
    // the comparison independent of the ring's starting corner and winding, while a repeated
    // closing point would still fail it as a fifth entry.
    for (const CZKIMPosition& p : ShellPoints(comps[0]))
        if (p.GetZ() == 0) bottom.emplace_back(std::round(p.GetX()), std::round(p.GetY()), 0);
    std::sort(bottom.begin(), bottom.end());
    const std::vector<CZKIMPosition> corners{{30000, 40000, 0}, {30000, 50000, 0}, {40000, 40000, 0}, {40000, 50000, 0}};
    EXPECT_EQ(bottom, corners);
    EXPECT_NEAR(CapArea(comps[0]), 2 * 10000.0 * 10000.0, 1.0);
}

TEST(OsmBuildings, RelationsComeFirstThenWaysInIdTextOrderEachNamed) {
    const QJsonObject tall{{"height", "10"}};
    // The elements stand in another order than the expected result: way 20 precedes way 100 here,
    // but as text "100" sorts before "20". The relations keep their document order 9, 8, 7, 6.
    const QJsonArray elements = Joined({
        Square(1, 0, 0, 10), Square(11, 20, 0, 10), Square(21, 40, 0, 10), Square(31, 60, 0, 10),
        {Way(20, Ring(1), {{"height", "10"}, {"name", "二十"}}), Way(100, Ring(11), tall),
         // A part no relation takes is no building; taken with role "part" it adds its own prism.
         Way(300, Ring(21), {{"building:part", "yes"}}), Way(301, Ring(31), {{"building:part", "yes"}, {"height", "30"}}),
         Relation(9, {Member(301, "part"), Member(300, "outline")}, {}),
         // The way is the first relation's already.
         Relation(8, {QJsonObject{{"role", "part"}}, Member(301, "part")}, {{"name", "塔楼"}}),
         Relation(7, {QJsonObject{{"role", "part"}}}, {}), Relation(6, {}, {})},
    });
    const std::vector<SZKLGZkgComp> comps = Parse(Document(elements));
    std::vector<std::wstring> names;
    std::transform(comps.begin(), comps.end(), std::back_inserter(names), Name);
    // The "name" tag wins over the id, as for relation 8 and way 20. Relation 7 has a member and
    // falls back to its id, while relation 6 has no members and gets an empty name. Ways 300 and
    // 301 do not appear, being relation 9's.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"9", L"塔楼", L"7", L"", L"100", L"二十"}));
    ASSERT_EQ(comps.size(), 6u);
    ASSERT_EQ(comps[0].geos.size(), 1u) << "only the part adds geometry";
    EXPECT_EQ(Heights(comps[0]), std::make_pair(0.0, 30000.0));
    // Relations 8, 7 and 6 keep their records although they add no geometry: 8 names a way already
    // taken, 7 has a member without a reference and 6 is empty.
    for (std::size_t i = 1; i < 4; ++i) EXPECT_TRUE(comps[i].geos.empty()) << i;
    EXPECT_NE(comps[0].attrGuid.GetText(), comps[1].attrGuid.GetText());
    // 36 characters are the hyphenated GUID text without braces: 32 digits and four hyphens.
    EXPECT_EQ(comps[0].attrGuid.GetText().size(), 36u);
}

TEST(OsmBuildings, OpenRingsAndCornersOutsideTheDataGiveNoGeometry) {
    const QJsonObject tags{{"height", "9"}};
    const QJsonObject offTheGlobe{{"type", "node"}, {"id", 98}, {"lon", 10}, {"lat", 91}};
    // Each way has a usable height, so its nodes alone decide: way 1 does not return to its first
    // node, way 4 has a corner at latitude 91, way 2 refers to node 99, which is not in the data,
    // and way 3 has no node list.
    const QJsonArray elements = Joined({Square(1, 0, 0, 10), {offTheGlobe, Way(1, QJsonArray{1, 2, 3}, tags),
                                                              Way(4, QJsonArray{1, 2, 98, 4, 1}, tags),
                                                              Way(2, QJsonArray{1, 2, 99, 4, 1}, tags),
                                                              QJsonObject{{"type", "way"}, {"id", 3}, {"tags", tags}}}});
    for (const SZKLGZkgComp& comp : Parse(Document(elements))) EXPECT_TRUE(comp.geos.empty()) << comp.name.size();
}

TEST(OsmBuildings, MultipolygonOuterRingsAreExtrudedAroundTheirHoles) {
    // The ring ways carry no tags; height and name come from the relation. Ring 51 lies inside
    // ring 50, and ring 52 stands apart, 100 m to the east.
    const QJsonArray elements = Joined({
        Square(1, 0, 0, 20), Square(11, 5, 5, 10), Square(21, 100, 0, 10),
        {Way(50, Ring(1), {}), Way(51, Ring(11), {}), Way(52, Ring(21), {}),
         Relation(5, {Member(50, "outer"), Member(51, "inner"), Member(52, "outer")},
                  {{"type", "multipolygon"}, {"building", "yes"}, {"building:levels", "2"}, {"name", "院子"}})},
    });
    const std::vector<SZKLGZkgComp> comps = Parse(Document(elements));
    ASSERT_EQ(comps.size(), 1u) << "the rings are the relation's";
    EXPECT_EQ(comps[0].name, L"院子");
    // One geometry for each outer ring; the inner ring adds none of its own.
    ASSERT_EQ(comps[0].geos.size(), 2u);
    EXPECT_EQ(Heights(comps[0]), std::make_pair(0.0, 7000.0));
    SZKLGZkgComp courtyard = comps[0];
    // Leaves the first outer ring, the one with the hole, so that the 10 m square's caps stay out
    // of the sum. Expected are 2 × (400 − 100) m², or 6e8 mm².
    courtyard.geos.resize(1);
    EXPECT_NEAR(CapArea(courtyard), 2 * (400.0 - 100.0) * 1e6, 1e3) << "the hole is cut out of both caps";
}

TEST(OsmBuildings, DamagedDocumentsAreRefusedWithTheirReason) {
    struct Case {
        const char* json;
        const char* reason;
    };
    // The checks go from outside in: text that does not parse (empty, cut off or XML), then a root
    // that is no object, then "elements" of the wrong type.
    const Case cases[] = {
        {"", "OSM 数据不是有效的 JSON"},
        {R"({"elements": [{"type": "node", "id": 1)", "OSM 数据不是有效的 JSON"},
        {"<osm version=\"0.6\"/>", "OSM 数据不是有效的 JSON"},
        {"[1, 2]", "OSM 数据不是 JSON 对象"},
        {R"({"elements": {"type": "node"}})", "OSM 数据的 \"elements\" 不是数组"},
    };
    for (const Case& c : cases) {
        COsmBuildingParser parser(ToLocal);
        EXPECT_FALSE(parser.parse(QString::fromUtf8(c.json))) << c.json;
        // Compares the beginning, which leaves room for details after the reason.
        EXPECT_TRUE(parser.error().startsWith(QString::fromUtf8(c.reason))) << c.json << ": " << parser.error().toStdString();
        EXPECT_TRUE(parser.compList().empty());
    }
    // Readable documents without buildings are no damage.
    for (const char* json : {"{}", R"({"elements": []})", R"({"elements": [5, "x", {"type": "node"}]})"}) {
        // A missing "elements" counts as an empty list, and entries that are no objects or lack an
        // id are passed over without an error.
        COsmBuildingParser parser(ToLocal);
        EXPECT_TRUE(parser.parse(QString::fromUtf8(json))) << json;
        EXPECT_TRUE(parser.compList().empty()) << json;
    }
}

TEST(OsmBuildings, ProgressOnlyRisesAndEndsAtTheTotal) {
    // The total of 4 is the three ways and the relation; the eight nodes are not counted. Way 2 is
    // also the relation's member, which must not make the count repeat or overshoot.
    const QJsonArray elements = Joined({Square(1, 0, 0, 10), Square(11, 20, 0, 10),
                                        {Way(1, Ring(1), {}), Way(2, Ring(11), {}), Way(3, Ring(1), {}),
                                         Relation(4, {Member(2, "part")}, {})}});
    std::vector<std::pair<int, int>> told;
    COsmBuildingParser parser(ToLocal, [&](int handled, int total) { told.emplace_back(handled, total); });
    ASSERT_TRUE(parser.parse(Document(elements)));
    ASSERT_FALSE(told.empty());
    // Strictly greater, so telling the same count twice fails as well.
    for (std::size_t i = 1; i < told.size(); ++i) EXPECT_GT(told[i].first, told[i - 1].first);
    EXPECT_EQ(told.back(), std::make_pair(4, 4));
}

TEST(OsmBuildings, ThePageGetsLatitudeFirstWithEightDecimalsTheCentreLongitudeFirstWithSixDigits) {
    const CZKIMPosition centre(10.123456, 50.987654, 0);
    const QUrl page = Terrix::COSMController::regionPageUrl(centre);
    EXPECT_TRUE(page.isLocalFile());
    EXPECT_TRUE(page.toLocalFile().endsWith("/web/osmWeb/index.html")) << page.toString().toStdString();
    // The centre holds longitude in x and latitude in y, so the address swaps them and pads to
    // eight decimals. The text keeps the order and rounds to six significant digits: 10.123456
    // becomes 10.1235.
    EXPECT_EQ(page.query(), "map=15/50.98765400/10.12345600");
    EXPECT_EQ(Terrix::COSMController::centreText(centre), "10.1235,50.9877");
}

}  // namespace
