/*
 * Checks how a shapefile becomes a list of components: footprints turn into prisms or outlines,
 * coordinates are scaled by 1000, and colours and projections are read. Each test writes its input
 * through GDAL with writeShp, sets field names or a target projection on a CZKTLShpDeal and then
 * calls LoadShp, so a setter has to come before the load it affects. Results are read from
 * GetCompList, which grows over successive loads on one object and keeps its content when a load
 * fails.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include "core/tool/gis/CZKTLGdalTool.h"
#include "core/tool/gis/CZKTLShpDeal.h"
#include "testing/TempDir.h"

namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKSmartTool::CZKTLShpDeal;
using ZKSmartZkg::SZKLGZkgComp;

struct ShpFeature
{
    std::string wkt;
    std::vector<std::pair<std::string, std::string>> fields;  // only the fields set
};

// Writes a shapefile with the string fields HEIGHT, BASE, FLOORS, COLOR and NAME;
// with `wgs84` its ".prj" names EPSG:4326.
std::wstring writeShp(const TempDir& dir, const std::string& name, OGRwkbGeometryType type,
                      const std::vector<ShpFeature>& features, bool wgs84)
{
    // Driver lookup gives null until GDAL's drivers are registered, so this call comes before it.
    ZKSmartTool::CZKTLGdalTool::GetInstance()->InitGDAL();
    const std::string path = (dir.path() / (name + ".shp")).string();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("ESRI Shapefile");
    // Zero width, height and band count ask for a vector dataset rather than a raster.
    GDALDataset* dataset = driver->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
    OGRSpatialReference reference;
    reference.importFromEPSG(4326);
    // With a null reference no ".prj" is written, which is how the tests get a file of unknown
    // projection.
    OGRLayer* layer = dataset->CreateLayer(name.c_str(), wgs84 ? &reference : nullptr, type, nullptr);
    // The fields are all strings, so a number such as "12.5" reaches the loader as text that it
    // has to parse.
    for (const char* field : {"HEIGHT", "BASE", "FLOORS", "COLOR", "NAME"}) {
        OGRFieldDefn definition(field, OFTString);
        layer->CreateField(&definition);
    }
    for (const ShpFeature& f : features) {
        OGRFeature* feature = OGRFeature::CreateFeature(layer->GetLayerDefn());
        // A field left out stays unset, so a test can supply both a missing HEIGHT and a HEIGHT of
        // "0".
        for (const auto& [field, value] : f.fields)
            feature->SetField(field.c_str(), value.c_str());
        OGRGeometry* geometry = nullptr;
        OGRGeometryFactory::createFromWkt(f.wkt.c_str(), nullptr, &geometry);
        // The feature takes ownership of the geometry here, and DestroyFeature below frees both.
        feature->SetGeometryDirectly(geometry);
        EXPECT_EQ(layer->CreateFeature(feature), OGRERR_NONE);
        OGRFeature::DestroyFeature(feature);
    }
    // Closing flushes the layer to disk; the returned path must not be loaded before this.
    GDALClose(dataset);
    return dir.wide(name + ".shp");
}

// A closed ring: four corners plus the first one repeated, which is why its outline has five
// points.
const char* kSquare = "POLYGON ((0 0,10 0,10 10,0 10,0 0))";

struct Extent
{
    // The limits start inverted so that the first point replaces them all. Without triangles they
    // stay inverted and an equality check on them fails.
    double minX = 1e300, maxX = -1e300, minZ = 1e300, maxZ = -1e300;
};

// Folds the triangle vertices of a component into its X and Z range; Y is left out, since the
// square footprint has the same range there.
Extent prismExtent(const SZKLGZkgComp& comp)
{
    Extent e;
    for (const auto& geo : comp.geos)
        for (const auto& set : geo.geo.trangles)
            for (const CZKIMPosition& p : set.positions) {
                e.minX = std::min(e.minX, p.GetX());
                e.maxX = std::max(e.maxX, p.GetX());
                e.minZ = std::min(e.minZ, p.GetZ());
                e.maxZ = std::max(e.maxZ, p.GetZ());
            }
    return e;
}

TEST(ShpDeal, ExtrudesFootprintsByHeightOrFloors)
{
    TempDir dir;
    const std::wstring path = writeShp(dir, "blocks", wkbPolygon,
                                       {{kSquare, {{"HEIGHT", "12.5"}, {"BASE", "2"}, {"NAME", "tall"}}},
                                        {kSquare, {{"HEIGHT", "0"}}},
                                        {kSquare, {{"NAME", "no height"}}},
                                        {kSquare, {{"FLOORS", "6"}}},
                                        {kSquare, {{"FLOORS", "6"}, {"HEIGHT", "4"}}}},
                                       false);
    // Of the five features, those at index 1 (height 0), 2 and 3 (no HEIGHT) give no component,
    // which leaves 0 and 4.
    CZKTLShpDeal byHeight;
    byHeight.SetHeightFeatureName(L"HEIGHT");
    byHeight.SetUnderFeatureName(L"BASE");
    ASSERT_TRUE(byHeight.LoadShp(path));
    ASSERT_EQ(byHeight.GetCompList().size(), 2u);
    const SZKLGZkgComp& tall = byHeight.GetCompList()[0];
    // The identifier is the feature's index in the file, not its place in the list: the second
    // component below is "4".
    EXPECT_EQ(tall.attrGuid.GetText(), L"0");
    EXPECT_EQ(tall.properties, (std::map<std::wstring, std::wstring>{
                                   {L"BASE", L"2"}, {L"HEIGHT", L"12.5"}, {L"NAME", L"tall"}}));
    ASSERT_EQ(tall.geos.size(), 1u);
    ASSERT_EQ(tall.geos[0].geo.trangles.size(), 1u);
    EXPECT_TRUE(tall.geos[0].geo.polylines.empty());
    const Extent e = prismExtent(tall);
    EXPECT_EQ(e.minX, 0.0);
    EXPECT_EQ(e.maxX, 10000.0);
    EXPECT_EQ(e.minZ, 2000.0);
    // The top is base plus height, scaled: (2 + 12.5) * 1000 = 14500.
    EXPECT_EQ(e.maxZ, 14500.0);
    EXPECT_EQ(byHeight.GetCompList()[1].attrGuid.GetText(), L"4");

    CZKTLShpDeal byFloors;
    // The second argument is the height of one floor: 6 floors * 3.0 * 1000 = 18000. HEIGHT is not
    // configured here, so feature 4 is extruded by its floors as well.
    byFloors.SetFloorFeatureName(L"FLOORS", 3.0);
    ASSERT_TRUE(byFloors.LoadShp(path));
    ASSERT_EQ(byFloors.GetCompList().size(), 2u);
    EXPECT_EQ(byFloors.GetCompList()[0].attrGuid.GetText(), L"3");
    EXPECT_EQ(prismExtent(byFloors.GetCompList()[0]).maxZ, 18000.0);
}

TEST(ShpDeal, WithoutHeightFieldsFootprintsBecomeOutlines)
{
    TempDir dir;
    CZKTLShpDeal deal;
    deal.SetUnderFeatureName(L"BASE");
    ASSERT_TRUE(deal.LoadShp(writeShp(dir, "outlines", wkbPolygon,
                                      {{kSquare, {{"BASE", "2.5"}}},
                                       {"MULTIPOLYGON (((0 0,1 0,1 1,0 0)),((5 5,6 5,6 6,5 5)))", {}}},
                                      false)));
    // This second load on the same object appends to the two outlines from the first, so the line
    // lands at index 2. The line with a single point adds nothing, hence three components.
    ASSERT_TRUE(deal.LoadShp(writeShp(dir, "lines", wkbLineString,
                                      {{"LINESTRING (0 0,3 4)", {}}, {"LINESTRING (1 1)", {}}}, false)));
    const auto& comps = deal.GetCompList();
    ASSERT_EQ(comps.size(), 3u);
    const auto& outline = comps[0].geos[0].geo.polylines;
    ASSERT_EQ(outline.size(), 1u);
    const auto& points = outline[0].GetPoints();
    ASSERT_EQ(points.size(), 5u);
    // BASE lifts the outline even without a height: 2.5 * 1000 = 2500.
    EXPECT_EQ(points[2], CZKIMPosition(10000, 10000, 2500));
    EXPECT_EQ(points.front(), points.back());
    EXPECT_TRUE(comps[0].geos[0].geo.trangles.empty());
    // Both parts of the multipolygon stay in one component, with one polyline each.
    EXPECT_EQ(comps[1].geos[0].geo.polylines.size(), 2u);
    ASSERT_EQ(comps[2].geos[0].geo.polylines.size(), 1u);
    EXPECT_EQ(comps[2].geos[0].geo.polylines[0].GetPoints()[1], CZKIMPosition(3000, 4000, 0));
}

TEST(ShpDeal, ReadsColours)
{
    TempDir dir;
    CZKTLShpDeal deal;
    deal.SetClrFeatureName(L"COLOR");
    ASSERT_TRUE(deal.LoadShp(writeShp(
        dir, "colours", wkbPolygon,
        {{kSquare, {{"COLOR", "255,0,0"}}}, {kSquare, {{"COLOR", "10,20"}}}, {kSquare, {{"COLOR", "1,2,3,4"}}}},
        false)));
    const auto& comps = deal.GetCompList();
    ASSERT_EQ(comps.size(), 3u);
    // Three numbers are red, green and blue with alpha set to 255; a fourth number replaces that
    // alpha. Two numbers are no colour, so the component loads with its colour flag unset.
    EXPECT_EQ(comps[0].attr.color, ZKSmartZkg::SZKLGZkgClr(255, 0, 0, 255));
    EXPECT_TRUE(comps[0].attr.flags & ZKSmartZkg::SZKLGZkgAttr::kColor);
    EXPECT_FALSE(comps[1].attr.flags & ZKSmartZkg::SZKLGZkgAttr::kColor);
    EXPECT_EQ(comps[2].attr.color, ZKSmartZkg::SZKLGZkgClr(1, 2, 3, 4));
}

TEST(ShpDeal, ReprojectsIntoTheTargetAroundTheCentre)
{
    TempDir dir;
    const std::wstring path = writeShp(dir, "geo", wkbLineString, {{"LINESTRING (15 0,15.001 0.001)", {}}}, true);
    CZKTLShpDeal deal;
    deal.SetToProj(L"+proj=utm +zone=33 +datum=WGS84 +units=m +no_defs");
    // The centre is in target units and is subtracted before scaling: (500000 - 500000) * 1000 = 0
    // for the first point.
    deal.SetToProjCenterPt(CZKIMPosition(500000.0, 0.0, 0.0));
    ASSERT_TRUE(deal.LoadShp(path));
    EXPECT_NE(deal.GetFromProj().find(L"+proj=longlat"), std::wstring::npos);
    ASSERT_EQ(deal.GetCompList().size(), 1u);
    const auto& points = deal.GetCompList()[0].geos[0].geo.polylines[0].GetPoints();
    // Longitude 15 is the zone's central meridian, at false easting 500000.
    EXPECT_NEAR(points[0].GetX(), 0.0, 1e-3);
    EXPECT_NEAR(points[0].GetY(), 0.0, 1e-3);
    // 0.001 degrees of longitude is about 111.3195 m, or 111319.5 after scaling; 0.9996 is the UTM
    // scale factor on the central meridian. The tolerance of 200 covers the approximate degree
    // lengths.
    EXPECT_NEAR(points[1].GetX(), 111319.5 * 0.9996, 200.0);
    EXPECT_NEAR(points[1].GetY(), 110574.0 * 0.9996, 200.0);
}

TEST(ShpDeal, IdenticalProjectionsOnlyScale)
{
    TempDir dir;
    const std::wstring path = writeShp(dir, "geo", wkbLineString, {{"LINESTRING (15 0,15.5 1)", {}}}, true);
    // This load serves to obtain the source projection exactly as the loader words it, so that the
    // second object gets an identical text as its target.
    CZKTLShpDeal probe;
    probe.SetToProj(L"+proj=utm +zone=33 +datum=WGS84 +units=m +no_defs");
    ASSERT_TRUE(probe.LoadShp(path));

    CZKTLShpDeal deal;
    deal.SetToProj(probe.GetFromProj());
    // With equal projections the centre is not applied: x stays 15.5 * 1000 = 15500, where
    // subtracting 1 first would give 14500.
    deal.SetToProjCenterPt(CZKIMPosition(1, 1, 0));
    ASSERT_TRUE(deal.LoadShp(path));
    EXPECT_EQ(deal.GetCompList()[0].geos[0].geo.polylines[0].GetPoints()[1], CZKIMPosition(15500, 1000, 0));
}

TEST(ShpDeal, FailsWithoutTheFileOrItsPrj)
{
    TempDir dir;
    const std::wstring bare = writeShp(dir, "bare", wkbPolygon, {{kSquare, {}}}, false);
    CZKTLShpDeal deal;
    EXPECT_FALSE(deal.LoadShp(dir.wide("missing.shp")));
    ASSERT_TRUE(deal.LoadShp(bare));
    // A target makes the source projection necessary: the file that loaded a moment ago now fails,
    // and the component from that load stays in the list.
    deal.SetToProj(L"+proj=utm +zone=33 +datum=WGS84 +units=m +no_defs");
    EXPECT_FALSE(deal.LoadShp(bare));
    EXPECT_EQ(deal.GetCompList().size(), 1u);

    dir.write("bad.prj", "not a spatial reference");
    std::filesystem::copy_file(dir.path() / "bare.shp", dir.path() / "bad.shp");
    EXPECT_FALSE(deal.LoadShp(dir.wide("bad.shp")));
}

}  // namespace
