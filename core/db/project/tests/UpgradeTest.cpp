// Stores of older data versions, written as older programs left them,
// brought up to the current version; versions this program does not know
// are refused and left as they are.
#include <gtest/gtest.h>

#include <proj.h>

#include <cmath>

#include "core/db/base/IZKDBUpgradeMgr.h"
#include "core/db/project/CZKDBProj.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "testing/db/StoreFixture.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "platform/geomodel/CZKIMMatrix4.h"
#include "testing/TempDir.h"
#include "testing/db/CloudClientFixture.h"
#include "testing/db/TestValues.h"

namespace {

using namespace ZKSmartDB;
namespace fake = ZKSmartDB::testing;
using StoreFixture::Json;
using StoreFixture::Parsed;
using ZKSmartFormat::SZKFTGuid;
using fake::Narrow;

// Rows refer to one another by this text, so the same small number names the same row or project
// wherever a test uses it.
std::wstring Id(int n)
{
    return fake::TestGuid(n).GetText();
}

// The least a project row needs here. Its centre, 121.5 east and 31.2 north, is the point the
// expected local coordinates are measured from; a test adds properties or config itself.
Json ProjRow(int n, const wchar_t* type, int version)
{
    Json row = Parsed(L"{\"name\":\"旧工程\",\"center\":{\"type\":\"Point\",\"coordinates\":[121.5,31.2,0]}}");
    row[L"id"] = Id(n);
    row[L"type"] = type;
    row[L"dataVersion"] = version;
    return row;
}

// A closed square footprint of side 10 m (about 0.0001 degrees) at the geographic point, as GeoJSON.
Json SquareAt(double lon, double lat)
{
    // Half the side, in degrees. At latitude 31.2 that is about 4.8 m east and 5.5 m north,
    // figures the border checks use again.
    const double d = 0.00005;
    std::wstring text = L"{\"type\":\"Polygon\",\"coordinates\":[[";
    // The first corner is repeated as the fifth, since a GeoJSON ring has to end where it starts.
    const double corners[][2] = {{-d, -d}, {d, -d}, {d, d}, {-d, d}, {-d, -d}};
    for (int i = 0; i < 5; ++i)
        text += (i ? L"," : L"") + std::wstring(L"[") + std::to_wstring(lon + corners[i][0]) + L"," +
                std::to_wstring(lat + corners[i][1]) + L",0]";
    return Parsed(text + L"]]}");
}

// The placement of an old assembly: upright at the earth-centred point, its
// axes east, north and up there.
Json EarthMatrixAt(double lon, double lat)
{
    // EPSG:4979 takes latitude first. The normalized operation takes longitude first, as the call
    // below passes them. It is an object of its own, so both are destroyed.
    PJ* op = proj_create_crs_to_crs(PJ_DEFAULT_CTX, "EPSG:4979", "+proj=geocent +datum=WGS84", nullptr);
    PJ* ordered = proj_normalize_for_visualization(PJ_DEFAULT_CTX, op);
    const PJ_COORD p = proj_trans(ordered, PJ_FWD, proj_coord(lon, lat, 0, 0));
    proj_destroy(ordered);
    proj_destroy(op);
    // PROJ was given degrees, but the sines and cosines need radians.
    const double l = lon * M_PI / 180, f = lat * M_PI / 180;
    const double axes[3][3] = {{-std::sin(l), std::cos(l), 0},
                               {-std::sin(f) * std::cos(l), -std::sin(f) * std::sin(l), std::cos(f)},
                               {std::cos(f) * std::cos(l), std::cos(f) * std::sin(l), std::sin(f)}};
    const double origin[3] = {p.xyz.x, p.xyz.y, p.xyz.z};
    // Starting from the data of a default transform keeps its last row; the loop sets the upper
    // three.
    ZKIM::GeometryPrimitiveResource::TSMatrixData data = ZKIM::GeometryPrimitiveResource::CZKIMTransf().GetCADMatrixData();
    for (int row = 0; row < 3; ++row) {
        // The axes are listed as rows above and go into the matrix as columns, with the origin in
        // the fourth column.
        for (int axis = 0; axis < 3; ++axis)
            data[row][axis] = axes[axis][row];
        data[row][3] = origin[row];
    }
    ZKIM::GeometryPrimitiveResource::CZKIMTransf placement;
    placement.SetCADMatrixData(data);
    Json matrix;
    // Stored transposed, the layout that Placement undoes when it reads a matrix back.
    CZKTLGeoTool::CvtMatrixToJson(ZKIM::GeometryPrimitiveResource::CZKIMMatrix4::Cast(placement).Transpose(), matrix);
    return matrix;
}

// Flattens a JSON array of numbers, so that borders can be indexed and whole matrices compared
// with ==.
std::vector<double> Numbers(const Json& array)
{
    std::vector<double> numbers;
    for (unsigned long long i = 0; i < array.GetArySize(); ++i)
        numbers.push_back(array[i].AsDouble());
    return numbers;
}

// Gives each test an empty folder and a project manager of its own. The tests write old stores
// into the folder, upgrade them through the manager and read the rows back from the store.
class Upgrade : public ::testing::Test
{
protected:
    // With this off, opening an old store is refused instead of upgrading it on the way, so a test
    // can see the refusal first and then start the upgrade itself.
    Upgrade() { mgr.SetUpdateOnOpen(false); }

    // Reads through a temporary project, not through OpenProj, so rows of stores that are still
    // too old to open can be checked as well. A row that cannot be read fails the test and gives
    // an empty document.
    Json Row(int proj, int kind, int row)
    {
        Json doc;
        EXPECT_TRUE(mgr.MakeTempProj(fake::TestGuid(proj), root.wide())->GetDataStore()->ReadRow(kind, fake::TestGuid(row), doc))
            << row;
        return doc;
    }
    IZKDBUpgradeMgr* Upgrader() { return mgr.GetUpgradeMgr(); }
    // The one assembly of the project, a provider of the BIM project.
    Json Provider(int proj, const std::wstring& bimProj)
    {
        std::vector<Json> asses;
        mgr.MakeTempProj(fake::TestGuid(proj), root.wide())->GetDataStore()->ReadRowAry(KIND_ASS, asses);
        EXPECT_EQ(asses.size(), 1u);
        // Indexing below needs an element, and the expectation above does not end the function
        // when it fails.
        if (asses.empty())
            return Json();
        EXPECT_EQ(asses[0][L"type"].AsStr(), L"PROJ_PROVIDER");
        EXPECT_EQ(asses[0][L"properties"][L"relProjId"].AsStr(), bimProj);
        return asses[0];
    }
    // A placement as the scene objects read it.
    static ZKIM::GeometryPrimitiveResource::CZKIMTransf Placement(const Json& matrix)
    {
        // The stored matrix is transposed, so it is turned back before it becomes a transform;
        // without that the translation would sit in the wrong row.
        ZKIM::GeometryPrimitiveResource::CZKIMMatrix4 read;
        EXPECT_TRUE(CZKTLGeoTool::CvtJsonToMatrix(matrix, read));
        return read.Transpose().ToTransf();
    }
    // Closes the project again at once, so that a later upgrade or row check does not meet an open
    // project. False means that opening or closing failed.
    bool Opens(int n)
    {
        IZKDBProj* proj = mgr.OpenProj(fake::TestGuid(n), root.wide());
        return proj && mgr.CloseProj(fake::TestGuid(n));
    }

    // Declared before the manager, so the manager is destroyed first, while the folder it worked
    // in is still there.
    TempDir root{"zkdb-upgrade"};
    CZKDBProjMgr mgr;
};

}  // namespace

TEST_F(Upgrade, VersionZeroBecomesLocalWithItsPropertiesParsedAndItsRowsKept)
{
    // Version 0 keeps properties as JSON text within the row. The upgrade has to pass through all
    // steps from 0 to 3 in one call.
    Json proj = ProjRow(1, L"CIM", 0);
    proj[L"properties"] = L"{\"Param_Owner\":\"demo\"}";
    // Names Param_Fire as a parameter of the type Wall. That is what makes the last step move it
    // out of the wall's properties. The key "paramter" is spelled as the stored data has it.
    proj[L"config"] = Parsed(L"[{\"sysName\":\"Wall\",\"paramter\":[{\"sysName\":\"Param_Fire\"}]}]");
    Json wall = Parsed(L"{\"name\":\"墙\",\"type\":\"Wall\",\"height\":12}");
    wall[L"id"] = Id(2);
    wall[L"projectId"] = Id(1);
    // Three of these become fields of the row: Param_DaLeiName goes to mainType, Param_FloorName
    // to floor and Param_GroupRoot to groupId. Param_Fire goes to cimProperties, and Other stays
    // where it is.
    wall[L"properties"] =
        L"{\"Param_DaLeiName\":\"建筑\",\"Param_FloorName\":\"F1\",\"Param_GroupRoot\":\"g\",\"Param_Fire\":\"A\","
        L"\"Other\":\"x\"}";
    wall[L"geometry"] = SquareAt(121.501, 31.201);
    wall[L"vectorGeo"] = L"old";
    // Properties that do not parse and a geometry that is no shape. One such row must not fail the
    // upgrade of the whole project.
    Json broken = Parsed(L"{\"name\":\"no shape\",\"properties\":\"not json\",\"geometry\":7}");
    broken[L"id"] = Id(3);
    Json ass = Parsed(L"{\"type\":\"TESTMOD\",\"properties\":\"{\\\"k\\\":\\\"v\\\"}\",\"height\":5}");
    ass[L"id"] = Id(4);
    ass[L"projectId"] = Id(1);
    // The assembly and its footprint share one point, so the footprint must come out around the
    // origin of the assembly's own frame.
    ass[L"matrix"] = EarthMatrixAt(121.502, 31.202);
    ass[L"geometry"] = SquareAt(121.502, 31.202);
    ASSERT_TRUE(StoreFixture::WriteStore(root.wide(), fake::TestGuid(1), proj, {wall, broken}, {ass}));

    // The order matters: refused before the upgrade, reported as needing it, and after it neither.
    EXPECT_FALSE(Opens(1));
    EXPECT_TRUE(Upgrader()->NeedUpgrade(fake::TestGuid(1), root.wide()));
    ASSERT_TRUE(Upgrader()->UpgradeProj(fake::TestGuid(1), root.wide())) << Narrow(mgr.GetLastError());
    EXPECT_FALSE(Upgrader()->NeedUpgrade(fake::TestGuid(1), root.wide()));
    EXPECT_TRUE(Opens(1)) << Narrow(mgr.GetLastError());

    const Json projRow = Row(1, KIND_PROJ, 1);
    // The project row ends at 3, while the component and assembly rows end at 2: the last step
    // does not raise their number.
    EXPECT_EQ(projRow[L"dataVersion"].AsInt(), 3);
    EXPECT_EQ(projRow[L"name"].AsStr(), L"旧工程");
    EXPECT_EQ(projRow[L"properties"][L"Param_Owner"].AsStr(), L"demo");

    const Json wallRow = Row(1, KIND_COMP, 2);
    EXPECT_EQ(wallRow[L"dataVersion"].AsInt(), 2);
    EXPECT_EQ(wallRow[L"name"].AsStr(), L"墙");
    EXPECT_EQ(wallRow[L"mainType"].AsStr(), L"建筑");
    EXPECT_EQ(wallRow[L"floor"].AsStr(), L"F1");
    EXPECT_EQ(wallRow[L"groupId"].AsStr(), L"g");
    // The old properties held no value for it, so the field has none either.
    EXPECT_TRUE(wallRow[L"subType"].IsNull());
    EXPECT_EQ(wallRow[L"properties"][L"Other"].AsStr(), L"x");
    EXPECT_FALSE(wallRow[L"properties"].HasObjKey(L"Param_DaLeiName"));
    EXPECT_FALSE(wallRow[L"properties"].HasObjKey(L"Param_Fire")) << "moved by the last step";
    EXPECT_EQ(wallRow[L"cimProperties"][L"Param_Fire"].AsStr(), L"A");
    EXPECT_FALSE(wallRow.HasObjKey(L"geometry"));
    EXPECT_FALSE(wallRow.HasObjKey(L"vectorGeo"));
    EXPECT_DOUBLE_EQ(wallRow[L"height"].AsDouble(), 12);
    // The footprint, 0.001 degrees north-east of the centre: about 95 m east and 111 m north, flat.
    const std::vector<double> border = Numbers(wallRow[L"border"]);
    // Height is dropped and the closing point kept: five points of two numbers.
    ASSERT_EQ(border.size(), 10u) << "x and y of five points";
    // The first corner is the south-west one. 0.001 degrees is about 95.2 m east and 110.9 m north
    // at this latitude, less the half sides of 4.8 and 5.5 m. The tolerance of 3 m leaves room for
    // the projection.
    EXPECT_NEAR(border[0], 95.2 - 4.8, 3.0);
    EXPECT_NEAR(border[1], 110.9 - 5.5, 3.0);

    const Json brokenRow = Row(1, KIND_COMP, 3);
    EXPECT_EQ(brokenRow[L"name"].AsStr(), L"no shape");
    EXPECT_FALSE(brokenRow.HasObjKey(L"border")) << "no footprint where none read";
    // Text that does not parse is replaced by an object, so later steps can look up keys without
    // checking the kind first.
    EXPECT_TRUE(brokenRow[L"properties"].IsObject());

    const Json assRow = Row(1, KIND_ASS, 4);
    EXPECT_EQ(assRow[L"dataVersion"].AsInt(), 2);
    EXPECT_EQ(assRow[L"properties"][L"k"].AsStr(), L"v");
    EXPECT_EQ(Numbers(assRow[L"matrix"]), Numbers(ass[L"matrix"])) << "the placement row stays";
    // The footprint around the placement, in the placement's own frame (the outline of the moved prism): around its origin.
    const std::vector<double> assBorder = Numbers(assRow[L"border"]);
    ASSERT_GE(assBorder.size(), 6u);
    // The corners lie about 7.3 m from the middle, the root of 4.8² + 5.5². A bound of 8 therefore
    // holds however the frame's axes are turned.
    for (std::size_t i = 0; i < assBorder.size(); i += 2) {
        EXPECT_LT(std::abs(assBorder[i]), 8.0);
        EXPECT_LT(std::abs(assBorder[i + 1]), 8.0);
    }
}

TEST_F(Upgrade, VersionOneBindsTheBimProjectToItsSubProject)
{
    // The empty groupId marks a component that is no member of a group, so it may bind. Its list
    // holds the BIM project first, 30, and the sub-project second, 20.
    Json comp = Parsed(L"{\"name\":\"楼\",\"groupId\":\"\",\"dataVersion\":2}");
    comp[L"id"] = Id(12);
    comp[L"subProjectIds"] = Parsed(L"[\"" + Id(30) + L"\",\"" + Id(20) + L"\"]");
    // Sixteen numbers in rows of four. The fourth of each of the first three rows is the
    // translation, here 5, 6, 7, which the provider's placement is checked against.
    comp[L"properties"] = Parsed(L"{\"PA_BimTransf\":\"1,0,0,5,0,1,0,6,0,0,1,7,0,0,0,1\",\"Other\":\"x\"}");
    // One number short of a matrix. The pair 32 and 22 is still bound, but with the default
    // placement.
    Json fifteen = Parsed(L"{\"name\":\"fifteen\",\"properties\":{\"PA_BimTransf\":\"1,0,0,5,0,1,0,6,0,0,1,7,0,0,0\"}}");
    fifteen[L"id"] = Id(15);
    fifteen[L"subProjectIds"] = Parsed(L"[\"" + Id(32) + L"\",\"" + Id(22) + L"\"]");
    Json grouped = Parsed(L"{\"name\":\"member\",\"dataVersion\":2}");
    grouped[L"id"] = Id(13);
    // Belongs to the group of component 12, so its own pair, 31 and 21, is not bound.
    grouped[L"groupId"] = Id(12);
    grouped[L"subProjectIds"] = Parsed(L"[\"" + Id(31) + L"\",\"" + Id(21) + L"\"]");
    // A list of one id is no pair; the upgrade removes the key.
    Json single = Parsed(L"{\"name\":\"single\",\"subProjectIds\":[\"only one\"]}");
    single[L"id"] = Id(14);
    ASSERT_TRUE(StoreFixture::WriteStore(root.wide(), fake::TestGuid(10), ProjRow(10, L"CIM", 1), {comp, grouped, single, fifteen}));
    Json sub = ProjRow(20, L"SUBCIM", 1);
    // Not the default name of ProjRow, so the check further down shows that the new component is
    // named after the sub-project.
    sub[L"name"] = L"子项目";
    ASSERT_TRUE(StoreFixture::WriteStore(root.wide(), fake::TestGuid(20), sub));
    // This store exists so that its version can be seen to stay at 1; without it the check on the
    // grouped member would prove nothing.
    ASSERT_TRUE(StoreFixture::WriteStore(root.wide(), fake::TestGuid(21), ProjRow(21, L"SUBCIM", 1)));
    ASSERT_TRUE(StoreFixture::WriteStore(root.wide(), fake::TestGuid(22), ProjRow(22, L"SUBCIM", 1)));

    // The sub-project needs the upgrade but cannot do it by itself, because the pair that binds it
    // stands in the parent's component. The parent has to go first.
    EXPECT_TRUE(Upgrader()->NeedUpgrade(fake::TestGuid(20), root.wide()));
    EXPECT_FALSE(Upgrader()->UpgradeProj(fake::TestGuid(20), root.wide())) << "a sub-project is bound by its parent";
    ASSERT_TRUE(Upgrader()->UpgradeProj(fake::TestGuid(10), root.wide())) << Narrow(mgr.GetLastError());

    const Json bound = Row(10, KIND_COMP, 12);
    // The BIM id moves to bimProjectIds and leaves an empty text in its old place, so the
    // sub-project's id keeps index 1.
    EXPECT_EQ(bound[L"bimProjectIds"][0].AsStr(), Id(30));
    EXPECT_EQ(bound[L"subProjectIds"][0].AsStr(), L"");
    EXPECT_EQ(bound[L"subProjectIds"][1].AsStr(), Id(20));
    EXPECT_FALSE(bound[L"properties"].HasObjKey(L"PA_BimTransf"));
    EXPECT_EQ(bound[L"properties"][L"Other"].AsStr(), L"x");
    EXPECT_FALSE(Row(10, KIND_COMP, 14).HasObjKey(L"subProjectIds"));

    // The sub-project got a provider of the BIM project and the component that shows it.
    const Json provider = Provider(20, Id(30));
    EXPECT_EQ(Placement(provider[L"matrix"]).translation(), ZKIM::GeometryPrimitiveResource::CZKIMVector(5, 6, 7));
    EXPECT_EQ(Placement(Provider(22, Id(32))[L"matrix"]), ZKIM::GeometryPrimitiveResource::CZKIMTransf())
        << "a transform text of fifteen numbers places nothing";
    std::vector<Json> comps;
    mgr.MakeTempProj(fake::TestGuid(20), root.wide())->GetDataStore()->ReadRowAry(KIND_COMP, comps);
    // The sub-project was written without components, so this one was made by the binding.
    ASSERT_EQ(comps.size(), 1u);
    // Provider and component must point at the same pair: the provider lists the component's id,
    // and the component names the BIM project.
    EXPECT_EQ(provider[L"componentIds"][0].AsStr(), comps[0][L"id"].AsStr());
    EXPECT_EQ(comps[0][L"innerType"].AsStr(), L"Type_BimMode");
    EXPECT_EQ(comps[0][L"name"].AsStr(), L"子项目");
    EXPECT_EQ(comps[0][L"properties"][L"PA_BindBimProj"].AsStr(), Id(30));
    // The parent's upgrade takes the bound sub-project to 2 and no further; the sub-project's own
    // call below, now allowed, takes it to 3.
    EXPECT_EQ(Row(20, KIND_PROJ, 20)[L"dataVersion"].AsInt(), 2);
    EXPECT_EQ(Row(21, KIND_PROJ, 21)[L"dataVersion"].AsInt(), 1) << "a grouped member binds nothing";

    EXPECT_TRUE(Upgrader()->UpgradeProj(fake::TestGuid(20), root.wide()));
    EXPECT_EQ(Row(20, KIND_PROJ, 20)[L"dataVersion"].AsInt(), 3);
    EXPECT_TRUE(Opens(10));
    EXPECT_TRUE(Opens(20));
}

TEST_F(Upgrade, VersionTwoMovesConfiguredParametersAndLeavesOtherRows)
{
    Json proj = ProjRow(40, L"CIM", 2);
    // Three cases in one config: a subtype with parameters of its own, a second node for a type
    // already seen, and a subtype below a node that has no sysName.
    proj[L"config"] = Parsed(
        L"[{\"sysName\":\"Pipe\",\"paramter\":[{\"sysName\":\"Diameter\"}],"
        L"\"subType\":[{\"sysName\":\"Valve\",\"paramter\":[{\"sysName\":\"Pressure\"}]}]},"
        L"{\"sysName\":\"Pipe\",\"paramter\":[{\"sysName\":\"Other\"}]},"
        L"{\"paramter\":[],\"subType\":[{\"sysName\":\"Hidden\",\"paramter\":[{\"sysName\":\"H\"}]}]}]");
    // Rows already at version 2, with properties as an object, so the last step alone has work to
    // do.
    auto comp = [](int n, const wchar_t* type, const std::wstring& properties) {
        Json row = Parsed(L"{\"dataVersion\":2}");
        row[L"id"] = Id(n);
        row[L"type"] = type;
        row[L"properties"] = Parsed(properties);
        return row;
    };
    ASSERT_TRUE(StoreFixture::WriteStore(root.wide(), fake::TestGuid(40), proj,
                                         {comp(41, L"Pipe", L"{\"Diameter\":\"300\",\"Other\":\"o\"}"),
                                          comp(42, L"Valve", L"{\"Pressure\":1.6}"),
                                          comp(43, L"Pipe", L"{\"Colour\":\"red\"}"),
                                          comp(44, L"Hidden", L"{\"H\":\"h\"}")}));
    ASSERT_TRUE(Upgrader()->UpgradeProj(fake::TestGuid(40), root.wide())) << Narrow(mgr.GetLastError());

    const Json pipe = Row(40, KIND_COMP, 41);
    // Diameter stands in the first Pipe node and moves; Other stands in the second one and
    // therefore stays in properties.
    EXPECT_EQ(pipe[L"cimProperties"][L"Diameter"].AsStr(), L"300");
    EXPECT_FALSE(pipe[L"cimProperties"].HasObjKey(L"Other")) << "the first node of a type wins";
    EXPECT_EQ(pipe[L"properties"][L"Other"].AsStr(), L"o");
    EXPECT_FALSE(pipe[L"properties"].HasObjKey(L"Diameter"));
    EXPECT_EQ(pipe[L"dataVersion"].AsInt(), 2);
    // The parameter 1.6 is a number in the row, and the moved value is read as text, so the key
    // arrives with an empty one.
    EXPECT_EQ(Row(40, KIND_COMP, 42)[L"cimProperties"][L"Pressure"].AsStr(), L"") << "a number is no text";
    // Component 43 has no property that the config names, and the type of 44 is listed only below
    // the unnamed node. Neither gets an empty cimProperties.
    for (const int untouched : {43, 44}) {
        EXPECT_FALSE(Row(40, KIND_COMP, untouched).HasObjKey(L"cimProperties")) << untouched;
    }
    EXPECT_EQ(Row(40, KIND_PROJ, 40)[L"dataVersion"].AsInt(), 3);
}

TEST_F(Upgrade, UnknownVersionsAndOtherTypesAreLeftAsTheyAre)
{
    // One above 3, the version the upgrades in the other tests end at.
    ASSERT_TRUE(StoreFixture::WriteStore(root.wide(), fake::TestGuid(50), ProjRow(50, L"CIM", 4)));
    const std::string store = mgr.MakeTempProj(fake::TestGuid(50), root.wide())->GetDataStore()->StorePath(KIND_PROJ);
    const std::string relative = std::filesystem::relative(store, root.path()).string();
    // The bytes are taken before any call, so that even a rewrite with the same rows would show.
    const std::string before = root.read(relative);
    EXPECT_FALSE(Upgrader()->NeedUpgrade(fake::TestGuid(50), root.wide()));
    EXPECT_FALSE(Upgrader()->UpgradeProj(fake::TestGuid(50), root.wide()));
    EXPECT_NE(Narrow(mgr.GetLastError()).find("4"), std::string::npos) << Narrow(mgr.GetLastError());
    EXPECT_EQ(root.read(relative), before) << "untouched";

    // For a type other than the CIM ones, version 0 is no reason to upgrade: the call succeeds and
    // leaves the number as it is.
    ASSERT_TRUE(StoreFixture::WriteStore(root.wide(), fake::TestGuid(51), ProjRow(51, L"MODEL", 0)));
    EXPECT_FALSE(Upgrader()->NeedUpgrade(fake::TestGuid(51), root.wide()));
    EXPECT_TRUE(Upgrader()->UpgradeProj(fake::TestGuid(51), root.wide()));
    EXPECT_EQ(Row(51, KIND_PROJ, 51)[L"dataVersion"].AsInt(), 0);
    EXPECT_FALSE(Upgrader()->UpgradeProj(fake::TestGuid(52), root.wide())) << "no store";

    // A sub-project id that would leave the root binds nothing and fails the step.
    TempDir outer{"zkdb-upgrade-outer"};
    Json comp = Parsed(L"{\"groupId\":\"\"}");
    comp[L"id"] = Id(61);
    // The ids become part of a store's path, so one with ".." in it has to be refused before a
    // store is opened or made there.
    comp[L"subProjectIds"] = Parsed(L"[\"" + Id(62) + L"\",\"../../escape\"]");
    ASSERT_TRUE(StoreFixture::WriteStore(root.wide(), fake::TestGuid(60), ProjRow(60, L"CIM", 1), {comp}));
    EXPECT_FALSE(Upgrader()->UpgradeProj(fake::TestGuid(60), root.wide()));
    EXPECT_FALSE(std::filesystem::exists(root.path().parent_path() / "escape"));
    EXPECT_FALSE(std::filesystem::exists(root.path() / "proj_../../escape"));
}
