// The project document: what the accessors keep, the data-version gate on
// opening, and the conversions between the project's frame, geographic and
// earth-centred coordinates, checked against PROJ.
#include <gtest/gtest.h>

#include <proj.h>

#include <cmath>

#include "core/db/project/CZKDBProj.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "testing/db/StoreFixture.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "testing/TempDir.h"
#include "testing/db/CloudClientFixture.h"
#include "testing/db/TestValues.h"

namespace {

using namespace ZKSmartDB;
namespace fake = ZKSmartDB::testing;
using StoreFixture::Json;
using StoreFixture::Parsed;
using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using fake::Narrow;

class ProjDocument : public ::testing::Test
{
protected:
    // Opening then works from the store in the temporary folder and makes no version check with a
    // service.
    ProjDocument() { mgr.SetUpdateOnOpen(false); }

    // The centre is geographic: longitude and latitude in degrees, then height in metres. A
    // creation that fails comes back as null, since the cast keeps null.
    CZKDBProj* Create(int n, const CZKIMPosition& centre, const std::wstring& type = L"CIM")
    {
        return static_cast<CZKDBProj*>(mgr.CreateProj(fake::TestGuid(n), L"doc", type, centre, root.wide()));
    }

    // Declared before the manager and so destroyed after it: the folder object is still there
    // while the manager goes.
    TempDir root{"zkdb-document"};
    CZKDBProjMgr mgr;
};

// A coordinate operation of PROJ from geographic degrees (longitude first) to the target.
class ProjOperation
{
public:
    explicit ProjOperation(const std::string& target)
    {
        // EPSG:4326 has latitude as its first axis. The normalised copy made from this operation
        // takes longitude first, as the project's positions do. The copy is an object of its own,
        // so the raw one is destroyed at once.
        PJ* raw = proj_create_crs_to_crs(PJ_DEFAULT_CTX, "EPSG:4326", target.c_str(), nullptr);
        op_ = proj_normalize_for_visualization(PJ_DEFAULT_CTX, raw);
        proj_destroy(raw);
    }
    ~ProjOperation() { proj_destroy(op_); }
    // The class owns its PJ; a copy would hold the same pointer and destroy it a second time.
    ProjOperation(const ProjOperation&) = delete;
    ProjOperation& operator=(const ProjOperation&) = delete;

    CZKIMPosition Forward(const CZKIMPosition& geo) const { return run(geo, PJ_FWD); }
    CZKIMPosition Inverse(const CZKIMPosition& plane) const { return run(plane, PJ_INV); }

private:
    CZKIMPosition run(const CZKIMPosition& p, PJ_DIRECTION direction) const
    {
        // The fourth value is the time, which plays no part here. Forward takes degrees and gives
        // metres, Inverse the other way round; height travels along as z in the projected planes.
        const PJ_COORD out = proj_trans(op_, direction, proj_coord(p.GetX(), p.GetY(), p.GetZ(), 0));
        return CZKIMPosition(out.xyz.x, out.xyz.y, out.xyz.z);
    }
    PJ* op_ = nullptr;
};

CZKIMPosition Minus(const CZKIMPosition& a, const CZKIMPosition& b)
{
    return CZKIMPosition(a.GetX() - b.GetX(), a.GetY() - b.GetY(), a.GetZ() - b.GetZ());
}

CZKIMPosition Plus(const CZKIMPosition& a, const CZKIMPosition& b)
{
    return CZKIMPosition(a.GetX() + b.GetX(), a.GetY() + b.GetY(), a.GetZ() + b.GetZ());
}

// Compares each coordinate by itself, so the one tolerance serves degrees or metres for x and y
// and also applies to z.
void ExpectNear(const CZKIMPosition& actual, const CZKIMPosition& expected, double tolerance)
{
    EXPECT_NEAR(actual.GetX(), expected.GetX(), tolerance);
    EXPECT_NEAR(actual.GetY(), expected.GetY(), tolerance);
    EXPECT_NEAR(actual.GetZ(), expected.GetZ(), tolerance);
}

CZKIMPosition Apply(const CZKIMTransf& transf, const CZKIMPosition& p)
{
    return p * transf;
}

// Subtracting the image of the origin removes the translation, and dividing by the length removes
// any scale. The transform must not collapse the axis, or the length is 0. Near the earth's
// surface the two images are millions of metres from the origin, where neighbouring doubles lie
// about 1e-9 apart, so a direction carries rounding of that order.
CZKIMPosition Direction(const CZKIMTransf& transf, const CZKIMPosition& axis)
{
    const CZKIMPosition d = Minus(Apply(transf, axis), Apply(transf, CZKIMPosition(0, 0, 0)));
    const double length = std::sqrt(d.GetX() * d.GetX() + d.GetY() * d.GetY() + d.GetZ() * d.GetZ());
    return CZKIMPosition(d.GetX() / length, d.GetY() / length, d.GetZ() / length);
}

}  // namespace

TEST_F(ProjDocument, OpeningChecksTheDataVersionOfCityProjectsOnly)
{
    struct Case
    {
        const wchar_t* type;
        int version;
        const wchar_t* refusal;  // null: it opens
    };
    // Version 3 is the one that opens for CIM and SUBCIM; 2 and 4 are refused with different
    // messages, for too old and too new. MODEL and BIM open with 1 and 0 because their version is
    // not compared.
    const Case cases[] = {
        {L"CIM", 3, nullptr},
        {L"CIM", 2, L"工程为低版本工程，请先升级"},
        {L"CIM", 4, L"低版本不能打开高版本工程"},
        {L"SUBCIM", 2, L"工程为低版本工程，请先升级"},
        {L"SUBCIM", 4, L"低版本不能打开高版本工程"},
        {L"MODEL", 1, nullptr},
        {L"BIM", 0, nullptr},
    };
    int n = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.type) + " " + std::to_string(c.version));
        // Each case gets a GUID of its own, 101 to 107, so no case meets the store or the open
        // project of another.
        const auto guid = fake::TestGuid(++n);
        Json row = Parsed(L"{\"type\":\"" + std::wstring(c.type) + L"\",\"name\":\"gate\"}");
        row[L"id"] = guid.GetText();
        row[L"dataVersion"] = c.version;
        // The row goes straight into the store because a project saved through the manager carries
        // the current version, which would leave the other versions untested.
        ASSERT_TRUE(StoreFixture::WriteStore(root.wide(), guid, row));
        // Cleared so that the message checked below comes from this open and not from the case
        // before.
        mgr.SetLastError(L"");
        IZKDBProj* proj = mgr.OpenProj(guid, root.wide());
        if (c.refusal) {
            EXPECT_EQ(proj, nullptr);
            EXPECT_EQ(mgr.GetLastError(), c.refusal);
            EXPECT_EQ(mgr.FindProj(guid), nullptr) << "a refused project is not kept";
        } else {
            ASSERT_NE(proj, nullptr) << Narrow(mgr.GetLastError());
            EXPECT_EQ(proj->GetName(), L"gate");
            // The BIM manager exists for the type BIM alone, so both sides of the comparison must
            // be true or false together.
            EXPECT_EQ(proj->GetBimMgr() != nullptr, std::wstring(c.type) == L"BIM");
        }
    }
}

TEST_F(ProjDocument, AccessorsKeepTheirValuesInTheDocumentAcrossASave)
{
    CZKDBProj* proj = Create(1, CZKIMPosition(121.5, 31.2, 4.5));
    proj->SetOfficeId(L"office-7");
    proj->SetWidth(120.5);
    proj->SetHeight(80.25);
    proj->SetFloorConfig(L"{\"floors\":3}");
    proj->SetCode(L"C-01");
    proj->SetProj4(L"local proj");
    proj->SetConfig(L"[{\"sysName\":\"Wall\"}]");
    proj->SetDirTree(Parsed(L"{\"children\":[]}"));
    proj->Set3DTileMinLvl(-3);
    proj->SetLevelInfoMap({{L"F1", {0.0, 3.5, 1}}, {L"F2", {3.5, 3.0, 2}}});
    proj->SetBimResBox(CZKIMBoundingBox(CZKIMPosition(0, 0, 0), CZKIMPosition(10, 20, 30)));
    // Saving comes before closing, as the values have to reach the store for the second open to
    // find them.
    ASSERT_TRUE(mgr.SaveChange()) << Narrow(mgr.GetLastError());

    const Json centre = proj->GetDocument()[L"center"];
    EXPECT_EQ(centre[L"type"].AsStr(), L"Point");
    EXPECT_EQ(centre[L"srid"].AsInt(), 4326);
    // Coordinates are stored longitude first, so index 1 is the latitude 31.2.
    EXPECT_DOUBLE_EQ(centre[L"coordinates"][1].AsDouble(), 31.2);

    // Without the close, OpenProj would hand back the object that is still open, and the checks
    // would read memory instead of the store.
    ASSERT_TRUE(mgr.CloseProj(fake::TestGuid(1)));
    auto* again = static_cast<CZKDBProj*>(mgr.OpenProj(fake::TestGuid(1), root.wide()));
    ASSERT_NE(again, nullptr) << Narrow(mgr.GetLastError());
    EXPECT_EQ(again->GetGeoCenter(), CZKIMPosition(121.5, 31.2, 4.5));
    EXPECT_EQ(again->GetOfficeId(), L"office-7");
    EXPECT_DOUBLE_EQ(again->GetWidth(), 120.5);
    EXPECT_DOUBLE_EQ(again->GetHeight(), 80.25);
    EXPECT_EQ(again->GetFloorConfig(), L"{\"floors\":3}");
    EXPECT_EQ(again->GetCode(), L"C-01");
    EXPECT_EQ(again->GetProj4(), L"local proj");
    // Read through the parser, so that a change of spacing or key order in the stored text does
    // not matter.
    EXPECT_EQ(Parsed(again->GetConfig())[0][L"sysName"].AsStr(), L"Wall");
    Json tree;
    again->GetDirTree(tree);
    EXPECT_TRUE(tree.HasObjKey(L"children"));
    EXPECT_EQ(again->Get3DTileMinLvl(), -3);
    ASSERT_TRUE(again->HasLevelInfoMap());
    LevelInfoMap levels;
    again->GetLevelInfoMap(levels);
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_DOUBLE_EQ(levels[L"F2"].level, 3.5);
    EXPECT_EQ(levels[L"F2"].order, 2);

    // The BIM box follows the project's transform.
    again->SetTransf(fake::Translation(100, 0, 0));
    CZKIMBoundingBox box;
    ASSERT_TRUE(again->GetBimResBox(box));
    // The stored box runs from x = 0 to 10; the translation by 100 gives 100 to 110 and leaves y
    // and z as they were.
    EXPECT_EQ(box, CZKIMBoundingBox(CZKIMPosition(100, 0, 0), CZKIMPosition(110, 20, 30)));
    again->SetParam(L"Param_3DTileMinLvl", L"12 levels");
    EXPECT_EQ(again->Get3DTileMinLvl(), 12);
    again->SetParam(L"Param_3DTileMinLvl", L"none");
    EXPECT_EQ(again->Get3DTileMinLvl(), 0);
}

TEST_F(ProjDocument, FramesConvertAsPROJDoes)
{
    // A transverse Mercator plane with its central meridian at 120 degrees and x shifted by 500000
    // metres, in contrast to the UTM zones of the other cases.
    const std::string tmerc = "+proj=tmerc +lat_0=0 +lon_0=120 +k=1 +x_0=500000 +y_0=0 +ellps=GRS80 +units=m +no_defs";
    struct Case
    {
        const char* name;
        CZKIMPosition centre;
        std::wstring proj4;
        std::string planeOfProj;  // the plane PROJ projects into
        CZKIMPosition point;
    };
    // A UTM zone is 6 degrees wide and zone 51 covers 120 to 126, so the point at 126.03 lies in
    // zone 52. It must still be projected in the zone of the centre at 125.95, or the local frame
    // would jump at the border. The centre at -47.9 falls in zone 23, on the southern side.
    const Case cases[] = {
        {"UTM around the centre", {121.5, 31.2, 4}, L"", "+proj=utm +zone=51 +datum=WGS84", {121.52, 31.23, 17}},
        {"UTM, a point in the next zone", {125.95, 31.0, 0}, L"", "+proj=utm +zone=51 +datum=WGS84", {126.03, 30.98, 0}},
        {"UTM south of the equator", {-47.9, -15.8, 1100}, L"", "+proj=utm +zone=23 +south +datum=WGS84",
         {-47.88, -15.81, 1050}},
        {"a PROJ definition", {120.3, 30.1, 0}, CZKTLStrTool::CvtUtf8ToWStr(tmerc), tmerc, {120.31, 30.12, 8}},
    };
    const ProjOperation earth("+proj=geocent +datum=WGS84 +units=m");
    int n = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CZKDBProj* proj = Create(++n, c.centre);
        // An empty definition selects the UTM zone around the centre.
        proj->SetProj4(c.proj4);
        const ProjOperation plane(c.planeOfProj);
        // Local coordinates are offsets from the projected centre, heights included: in the first
        // case z is 17 - 4 = 13.
        const CZKIMPosition expected = Minus(plane.Forward(c.point), plane.Forward(c.centre));

        // The UTM series of the ellipsoid are decimetre-exact in absolute terms and
        // their inverse is not exact either; offsets from the centre agree closely.
        const bool series = c.proj4.empty();
        // On the ground 5e-6 degrees is about half a metre and 1e-8 about a millimetre, in line
        // with the absolute tolerances in metres.
        const double absolute = series ? 0.3 : 0.01, degrees = series ? 5e-6 : 1e-8, axes = series ? 1e-7 : 1e-9;
        const CZKIMPosition local = proj->CvtGeoToLocal(c.point);
        ExpectNear(local, expected, 0.01);
        ExpectNear(proj->GetCenterPlanePt(), plane.Forward(c.centre), absolute);
        ExpectNear(proj->CvtLocalToGeo(local), c.point, degrees);
        // The local origin has to give back the centre itself, without the error of a projection
        // and its inverse.
        EXPECT_EQ(proj->CvtLocalToGeo(CZKIMPosition(0, 0, 0)), c.centre);

        // Earth-centred: the placement lands where PROJ puts the point, in an east-north-up frame.
        const CZKIMPosition offset(35, -20, 6);
        const CZKIMTransf placed = fake::Translation(offset.GetX(), offset.GetY(), offset.GetZ());
        // The expected place is found without the project: the offset is added in PROJ's plane and
        // the sum is turned back into degrees.
        const CZKIMPosition geo = plane.Inverse(Plus(plane.Forward(c.centre), offset));
        const CZKIMTransf world = proj->GetLocalToWorldTransf(placed);
        const CZKIMPosition cartesian = earth.Forward(geo);
        ExpectNear(Apply(world, CZKIMPosition(0, 0, 0)), cartesian, absolute);
        const double lon = geo.GetX() * M_PI / 180, length = std::sqrt(cartesian.GetX() * cartesian.GetX() +
                                                                      cartesian.GetY() * cartesian.GetY() +
                                                                      cartesian.GetZ() * cartesian.GetZ());
        // East at longitude lon is (-sin, cos, 0). It is taken at the placed point, not at the
        // centre.
        ExpectNear(Direction(world, CZKIMPosition(1, 0, 0)), CZKIMPosition(-std::sin(lon), std::cos(lon), 0), axes);
        // Up here is the line from the earth's centre through the point, not the normal of the
        // ellipsoid. At middle latitudes the two differ by up to about 0.2 degrees, far more than
        // the tolerance, so exchanging them fails here.
        ExpectNear(Direction(world, CZKIMPosition(0, 0, 1)),
                   CZKIMPosition(cartesian.GetX() / length, cartesian.GetY() / length, cartesian.GetZ() / length),
                   axes);
        // Going to the world and back must give the placement again. Columns 0 to 2 hold the axes,
        // which have no unit, and column 3 the translation in metres, hence the two tolerances.
        const CZKIMTransf back = proj->GetWorldToLocalTransf(world);
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column)
                EXPECT_NEAR(back.At(row, column), placed.At(row, column), column == 3 ? absolute : 1e-9);

        // Boxes through radians and back keep their corners.
        const CZKIMBoundingBox box(CZKIMPosition(-10, -10, 0), CZKIMPosition(10, 10, 5));
        const CZKIMBoundingBox radians = proj->CvtLocalBoxToRadianBox(box);
        // The tolerance of 1e-5 radians is some 60 metres at the equator, so this checks the place
        // and the unit rather than the exact middle: 121.5 degrees must appear as about 2.1206.
        EXPECT_NEAR(radians.MiddlePt().GetX(), c.centre.GetX() * M_PI / 180, 1e-5);
        const CZKIMBoundingBox round = proj->CvtRadianBoxToLocalBox(radians);
        EXPECT_TRUE(round.IsOverlap(box, 0.0));
        EXPECT_LT(round.HighPt().GetX() - box.HighPt().GetX(), 1.0) << "grown only by the frame's curvature";
    }
}

TEST_F(ProjDocument, ADefinitionPROJRefusesPlacesNoPointAndSaysWhy)
{
    CZKDBProj* proj = Create(301, CZKIMPosition(120, 30, 0));
    proj->SetProj4(L"+proj=nosuchprojection +units=m");
    // NaN cannot be taken for a place, whereas a zero or the unchanged input could be.
    EXPECT_TRUE(std::isnan(proj->CvtGeoToLocal(CZKIMPosition(120.1, 30.1, 0)).GetX()));
    // The message has to carry the refused name, so that the user can tell which definition is
    // meant.
    EXPECT_NE(proj->GetOwner()->GetLastError().find(L"nosuchprojection"), std::wstring::npos)
        << CZKTLStrTool::CvtWStrToUtf8(proj->GetOwner()->GetLastError());
    EXPECT_TRUE(std::isnan(proj->CvtLocalToGeo(CZKIMPosition(5, 6, 7)).GetX()));
    EXPECT_TRUE(std::isnan(proj->GetCenterPlanePt().GetX()));
}

TEST_F(ProjDocument, TheLocalFrameIsTheIdentityAndTheFrameAtTheEquatorIsDefined)
{
    CZKDBProj* proj = Create(300, CZKIMPosition(10, 0, 0));
    proj->SetProj4(L"local proj");
    EXPECT_EQ(proj->CvtGeoToLocal(CZKIMPosition(5, 6, 7)), CZKIMPosition(5, 6, 7));
    EXPECT_EQ(proj->CvtLocalToGeo(CZKIMPosition(5, 6, 7)), CZKIMPosition(5, 6, 7));
    EXPECT_EQ(proj->GetCenterPlanePt(), CZKIMPosition(0, 0, 0));

    // The same project changes its definition, so nothing of the identity may remain: the
    // conversions below must use the frame of the centre.
    proj->SetProj4(L"");
    const CZKIMTransf world = proj->GetLocalToWorldTransf(CZKIMTransf());
    const CZKIMPosition up = Direction(world, CZKIMPosition(0, 0, 1));
    // At latitude 0 and longitude 10, up lies in the plane of the equator at (cos 10°, sin 10°,
    // 0), about (0.985, 0.174, 0), and north is the earth's axis.
    ExpectNear(up, CZKIMPosition(std::cos(10 * M_PI / 180), std::sin(10 * M_PI / 180), 0), 1e-9);
    const CZKIMPosition north = Direction(world, CZKIMPosition(0, 1, 0));
    ExpectNear(north, CZKIMPosition(0, 0, 1), 1e-9);
    const CZKIMTransf back = proj->GetWorldToLocalTransf(world);
    // The placement was the identity, so the way back must leave the point where it is. The
    // coarser tolerance allows for the detour over coordinates of some 6.4 million metres.
    ExpectNear(Apply(back, CZKIMPosition(1, 2, 3)), CZKIMPosition(1, 2, 3), 1e-6);
}
