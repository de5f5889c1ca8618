/*
 * Checks how property libraries, config files, vector datasets and images are read from files that
 * each test puts into its own temporary folder. Properties and Config are singletons, so what one
 * test loads stays until it is removed or replaced, while datasets and images belong to their
 * handles. A LogCapture is created just before the calls that are meant to fail, so its error
 * counts cover those calls alone.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/engine/Config.h"
#include "platform/engine/Dataset.h"
#include "platform/engine/Image.h"
#include "platform/engine/Properties.h"
#include "testing/TempDir.h"
#include "testing/engine/LogCapture.h"

using namespace Unigine;

namespace {

// The stream is a temporary and closes with the statement, so the loader called next finds the
// whole text.
void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

}  // namespace

// The library builds a chain of three: tower under building under surface_base, which the engine
// itself provides. tower sets only its height and takes everything else from above.
TEST(EngineProperties, LibrariesLoadWithInheritanceAndClonesKeepTheParent) {
    TempDir folder;
    const std::string path = folder.file("objects.prop");
    writeText(
        path,
        "<properties version=\"2.5.0.2\">"
        "<property name=\"building\" parent=\"surface_base\" guid=\"11111111-2222-3333-4444-555555555555\">"
        "<parameter name=\"height\">20</parameter><parameter name=\"kind\">house</parameter></property>"
        "<property name=\"tower\" parent=\"building\" guid=\"11111111-2222-3333-4444-666666666666\">"
        "<parameter name=\"height\">80</parameter></property></properties>");
    ASSERT_EQ(Properties::get()->loadProperties(path.c_str()), 1);
    const Ptr<Property> tower = Properties::get()->findProperty("tower");
    ASSERT_TRUE(tower);
    EXPECT_STREQ(tower->getParameter("height"), "80");
    // Not set on tower, so the value is found one level up, in building.
    EXPECT_STREQ(tower->getParameter("kind"), "house");
    EXPECT_STREQ(tower->getParent()->getParent()->getName(), "surface_base");
    EXPECT_EQ(tower->getParent()->getParent()->isEditable(), 0);

    // The clone becomes a sibling of tower, not its child: its parent is building, and it carries
    // tower's own height of 80 with it.
    const Ptr<Property> copy = tower->clone("tower_copy");
    ASSERT_TRUE(copy);
    Ptr<Xml> xml = Xml::create();
    ASSERT_EQ(copy->saveXml(xml, 0), 1);
    EXPECT_STREQ(xml->getArg("name"), "tower_copy");
    EXPECT_STREQ(xml->getArg("parent"), "building");
    EXPECT_STREQ(xml->getChild("parameter")->getData(), "80");

    LogCapture log;
    // Of the three refused calls from here on, two log an error.
    EXPECT_EQ(Properties::get()->loadProperties(path.c_str()), 0);  // names taken: nothing added
    EXPECT_FALSE(Properties::get()->findProperty("surface_base")->clone("base_copy"));
    EXPECT_EQ(Properties::get()->removeProperty("surface_base"), 0);
    EXPECT_EQ(log.errors.size(), 2u);
    // Removing a property from the middle of the chain moves its children up to its parent. tower
    // must still answer "house", although only building had set that value.
    ASSERT_EQ(Properties::get()->removeProperty("building"), 1);
    EXPECT_STREQ(tower->getParameter("kind"), "house");
    EXPECT_STREQ(tower->getParent()->getName(), "surface_base");
    // The names would otherwise stay taken for the rest of the process.
    for (const char* name : {"tower_copy", "tower"}) EXPECT_EQ(Properties::get()->removeProperty(name), 1);
}

// A default stands in for an item that is missing and also for one that does not parse:
// video_height holds "tall", so 900 comes back.
TEST(EngineConfig, ItemsReadWithDefaultsForMissingOnes) {
    TempDir folder;
    const std::string path = folder.file("engine.cfg");
    writeText(
        path,
        "<config><item name=\"video_width\">1024</item><item name=\"world\">城市</item>"
        "<item name=\"render_shadow_distance\">250.5</item><item name=\"video_height\">tall</item></config>");
    Config* config = Config::get();
    ASSERT_EQ(config->load(path.c_str()), 1);
    EXPECT_EQ(config->getInt("video_width", 1600), 1024);
    EXPECT_EQ(config->getInt("video_height", 900), 900);
    EXPECT_EQ(config->getInt("video_vsync", 0), 0);
    EXPECT_FLOAT_EQ(config->getFloat("render_shadow_distance", 1), 250.5f);
    EXPECT_STREQ(config->getString("world", "default"), "城市");
    EXPECT_EQ(config->isExist("zk_default_proj"), 0);
    // A missing file counts as an empty config: the load succeeds and the items of the previous
    // file are gone.
    EXPECT_EQ(config->load(folder.file("missing.cfg").c_str()), 1);
    EXPECT_EQ(config->isExist("world"), 0);
}

// The two parts of the MultiPolygon become two geometries of one feature, each of polygon type.
TEST(EngineDataset, FeaturesFieldsAndGeometryParts) {
    TempDir folder;
    const std::string path = folder.file("blocks.geojson");
    writeText(path, R"({"type":"FeatureCollection","features":[
        {"type":"Feature","properties":{"ZK_NAME":"楼","ZK_HEIGHT":20.5,"ZK_FLOORS":6},
         "geometry":{"type":"MultiPolygon","coordinates":[[[[0,0],[10,0],[10,10],[0,0]],[[2,2],[3,2],[3,3],[2,2]]],
                                                          [[[20,0],[30,0],[30,5],[20,0]]]]}},
        {"type":"Feature","properties":{"ZK_NAME":null},"geometry":{"type":"Point","coordinates":[1,2,3]}}]})");
    Ptr<Dataset> dataset = Dataset::create();
    ASSERT_EQ(dataset->load(path.c_str()), 1);
    ASSERT_EQ(dataset->getNumLayers(), 1);
    ASSERT_EQ(dataset->startReading(0), 1);
    // startReading stops before the first feature, so nextFeature must be called before any field
    // or geometry is read. It returns 0 after the last one.
    ASSERT_EQ(dataset->nextFeature(0), 1);
    ASSERT_EQ(dataset->getNumFields(0), 3);
    EXPECT_STREQ(dataset->getFieldName(0, 0), "ZK_NAME");
    EXPECT_STREQ(dataset->getFieldValue(0, 0).getString(), "楼");
    EXPECT_EQ(dataset->getFieldValue(0, 1).getType(), Variable::DOUBLE);
    EXPECT_DOUBLE_EQ(dataset->getFieldValue(0, 1).getDouble(), 20.5);
    EXPECT_EQ(dataset->getFieldValue(0, 2).getInt(), 6);
    ASSERT_EQ(dataset->getNumGeometries(0), 2);
    EXPECT_EQ(dataset->getGeometryType(0, 1), Dataset::GEOMETRY_POLYGON);
    Vector<Math::dvec3> ring;
    ASSERT_EQ(dataset->getGeometryPoints(0, 0, ring), 1);
    EXPECT_EQ(ring.size(), 4u);  // the outer ring only
    // The hole has four points as well, so the count alone would not tell the rings apart; its
    // second point would be (3, 2).
    EXPECT_EQ(ring[1], Math::dvec3(10, 0, 0));

    ASSERT_EQ(dataset->nextFeature(0), 1);
    EXPECT_EQ(dataset->getGeometryType(0, 0), Dataset::GEOMETRY_POINT);
    // A null field reads as an empty string.
    EXPECT_STREQ(dataset->getFieldValue(0, 0).getString(), "");
    EXPECT_EQ(dataset->nextFeature(0), 0);

    LogCapture log;
    EXPECT_EQ(dataset->getGeometryType(0, 5), Dataset::GEOMETRY_NONE);
    EXPECT_EQ(dataset->startReading(3), 0);
    EXPECT_EQ(Dataset::create()->load(folder.file("none.shp").c_str()), 0);
    // One error at least from each of the three failed calls; a call may log more than one.
    EXPECT_GE(log.errors.size(), 3u);
}

TEST(EnginePaths, AFileMissingAsSpelledIsFoundIgnoringCase) {
    TempDir folder;
    Ptr<Image> image = Image::create();
    ASSERT_EQ(image->create2D(2, 2, Image::FORMAT_RGBA8), 1);
    ASSERT_EQ(image->save(folder.file("Textures/Wall.PNG").c_str()), 1);
    // Folder and file name both differ in case from what was saved.
    EXPECT_TRUE(Image::create(folder.file("textures/wall.png").c_str())->isLoaded());
    // Backslashes must work as path separators on a system that does not use them.
    EXPECT_TRUE(Image::create(folder.file("Textures\\Wall.PNG").c_str())->isLoaded());
    LogCapture log;
    // Ignoring case must not lead to some other image of the folder: there is no roof in any
    // spelling.
    EXPECT_FALSE(Image::create(folder.file("textures/roof.png").c_str())->isLoaded());
}
