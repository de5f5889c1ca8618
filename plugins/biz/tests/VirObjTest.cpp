// Billboards, primitives, regions and sky domes made, shown and removed.
#include <QImage>

#include <cmath>

#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "core/engine/interaction/billboard/IZKUNBillboard.h"
#include "framework/kernel/IFramework.h"
#include "plugins/biz/IBizVirObjMgr.h"
#include "plugins/biz/ISceneSelector.h"
#include "plugins/biz/tests/SceneFixture.h"
#include "testing/TempDir.h"
#include "testing/qt/QtTestApp.h"

namespace {

// Uses margins instead of exact equality, so a green that was slightly altered in drawing still
// counts.
bool Green(const QColor& colour) {
    return colour.green() > 100 && colour.red() < 40 && colour.blue() < 40;
}

class VirObjs : public BizScene {
protected:
    static BIZHUB::IBizVirObjMgr* VirObjMgr() {
        // Gives null both when no manager is registered under that name and when the object found
        // has another interface.
        return dynamic_cast<BIZHUB::IBizVirObjMgr*>(QORA::GetFramework()->GetMgrObject("BizVirObjMgr"));
    }
    void TearDown() override {
        // The engine stays up between tests, so objects left behind would turn up in the next
        // test's GetAll. They go before the base cleans up, while the temporary folder with their
        // image still exists.
        if (VirObjMgr()) VirObjMgr()->RemoveAll();
        BizScene::TearDown();
    }
    // A billboard of a green image of that height standing on the position.
    QPointer<BIZHUB::IBizVirDelegate> GreenBillboard(const CZKIMPosition& at, float height) {
        const QString image = QString::fromStdString((temp.path() / "green.png").string());
        QImage green(20, 10, QImage::Format_RGB32);
        green.fill(QColor(0, 255, 0));
        // EXPECT is used because a fatal gtest assertion cannot stand in a function that returns a
        // value.
        EXPECT_TRUE(green.save(image));
        QPointer<BIZHUB::IBizVirDelegate> made = VirObjMgr()->CreateBillboard();
        // The null pointer goes back to the caller, whose own assertion then stops the test.
        if (!made) return made;
        made->ToBillboard()->SetImage(image, height);
        made->ToBillboard()->SetPosition(at);
        return made;
    }
    TempDir temp{"biz-virobj"};
};

struct PickedVirObjs : BIZHUB::ISelectObserver {
    void OnVirObjPicked(const std::wstring& id) override { ids.push_back(QString::fromStdWString(id)); }
    QStringList ids;
};

TEST_F(VirObjs, ABillboardShowsItsImageOnItsPositionAndGoesWhenRemoved) {
    const QString image = QString::fromStdString((temp.path() / "green.png").string());
    QImage green(20, 10, QImage::Format_RGB32);
    green.fill(QColor(0, 255, 0));
    ASSERT_TRUE(green.save(image));
    QPointer<BIZHUB::IBizVirDelegate> made = VirObjMgr()->CreateBillboard();
    ASSERT_TRUE(made);
    // The delegate is one handle for several kinds of object: the conversion to its own kind
    // succeeds and the one to another kind gives null.
    BIZHUB::IBizBillboard* billboard = made->ToBillboard();
    ASSERT_NE(billboard, nullptr);
    EXPECT_EQ(made->ToPrimitive(), nullptr);
    EXPECT_EQ(VirObjMgr()->Get(made->GetId()), made);
    const CZKIMPosition at(1000, 1000, 0);
    billboard->SetImage(image, 4);
    billboard->SetPosition(at);
    billboard->SetCompId("comp-1");
    EXPECT_EQ(billboard->GetCompId(), "comp-1");
    Frames();
    // The image stands on the position.
    const QPoint onImage = PixelOf(CZKIMPosition(1000, 1000, 0)) - QPoint(0, 3);
    EXPECT_TRUE(Green(Pixel(onImage))) << Pixel(onImage).name().toStdString();

    // The unknown id in the list must not keep the known one from being removed. The QPointer
    // turns null once its object is destroyed, which the next check relies on.
    VirObjMgr()->Remove({made->GetId(), "absent"});
    EXPECT_FALSE(made);
    Frames();
    EXPECT_FALSE(Green(Pixel(onImage)));
}

TEST_F(VirObjs, AClickOnABillboardsImagePicksItInsteadOfTheComponentBelow) {
    QORA::UNIGINE::IComp* box = AddBox(1000, 1000);
    ASSERT_NE(box, nullptr);
    // The panel faces the camera, whose up is (0, 0.866, 0.5); the image fills its upper half.
    QPointer<BIZHUB::IBizVirDelegate> made = GreenBillboard(CZKIMPosition(1000, 1000, 4), 4);
    ASSERT_TRUE(made);
    Frames();
    PickedVirObjs heard;
    Selector()->AddSelectObserver(&heard);
    struct Case {
        const char* where;
        double up;  // along the camera's up from the panel's centre
        bool picked;
    };
    // The offset runs along the camera's up, so 2 gives the point (1000, 1001.73, 5) on the image.
    // With -1.5 it is (1000, 998.7, 3.25), which lies within the box's 998 to 1002 and below its
    // top at 4, so that click has to fall through to the box.
    const Case cases[] = {{"the image's middle", 2, true}, {"just above the panel's centre", 0.3, true},
                          {"the panel's empty lower half, over the box", -1.5, false}};
    for (const Case& c : cases) {
        // Both the recorded picks and the selection are cleared, so that each case is judged by
        // its own click.
        heard.ids.clear();
        Selector()->SelectComps({});
        // The square root of 0.75 is the 0.866 of the camera's up vector, and 0.5 is its height
        // part.
        const QPoint at = PixelOf(CZKIMPosition(1000, 1000 + c.up * std::sqrt(0.75), 4 + c.up * 0.5));
        Click(at);
        // Joining the ids also catches a double pick, which would show up as a comma in the text.
        EXPECT_EQ(heard.ids.join(","), c.picked ? made->GetId() : QString()) << c.where;
        std::set<std::wstring> selection;
        Selector()->GetSelection(selection);
        // The click has one receiver: a picked billboard leaves the component selection empty, and
        // a miss selects the box.
        EXPECT_EQ(selection, c.picked ? std::set<std::wstring>{} : Ids({box})) << c.where;
    }
    // The observer is a local object, so it has to be unregistered before the test returns.
    Selector()->RemoveSelectObserver(&heard);
}

// The world's red box (-1 to 1 about the origin) is drawn opaque; primitive
// boxes are blended, and decals paint only what is drawn opaque.
TEST_F(VirObjs, ARegionFillsWhatLiesUnderItsOutlineWithItsColourUntilRemoved) {
    // Needs a name: an unnamed temporary would be destroyed at the end of the statement, and the
    // view with it.
    const LookingDownAt worldBox(CZKIMPosition(0, 0, 1));
    Frames();
    const QPoint inside = PixelOf(CZKIMPosition(0, 0, 1));
    // 0.8 is still on the box's top, which reaches to 1, but outside the outline, which ends at
    // 0.4.
    const QPoint beside = PixelOf(CZKIMPosition(0.8, 0, 1));  // on the box's top, off the outline
    const QColor top = Pixel(inside);
    // Fixes the starting colour exactly, since the blue fill and the return to red are both judged
    // against this pixel.
    ASSERT_EQ(top, QColor(255, 0, 0));
    ASSERT_EQ(Pixel(beside), top);

    QPointer<BIZHUB::IBizVirDelegate> region = VirObjMgr()->CreateRegion();
    ASSERT_TRUE(region);
    region->ToRegion()->SetColor(QColor(0, 0, 255));
    // On the ground; the fill reaches up to the box's top.
    region->ToRegion()->SetWorldPolygon(
        BIZHUB::CZKIMPolyline({CZKIMPosition(-0.4, -0.4, 0), CZKIMPosition(0.4, -0.4, 0),
                               CZKIMPosition(0.4, 0.4, 0), CZKIMPosition(-0.4, 0.4, 0)},
                              true));
    // The fill may take a varying number of frames to appear, so the pixel is polled up to a limit
    // instead of being read after a fixed count.
    EXPECT_TRUE(waitUntil([&] { return Pixel(inside) == QColor(0, 0, 255); }, 30000))
        << Pixel(inside).name().toStdString();
    // Checked once the fill is visible, otherwise an unchanged pixel beside it would prove nothing
    // about where the fill ends.
    EXPECT_EQ(Pixel(beside), top);

    VirObjMgr()->Remove({region->GetId()});
    EXPECT_TRUE(waitUntil([&] { return Pixel(inside) == top; }, 30000)) << Pixel(inside).name().toStdString();
}

TEST_F(VirObjs, APrimitiveIsHiddenUntilShownAndKeepsItsPoints) {
    QPointer<BIZHUB::IBizVirDelegate> made = VirObjMgr()->CreatePrimitive();
    ASSERT_TRUE(made);
    BIZHUB::IBizVirPrimitive* primitive = made->ToPrimitive();
    ASSERT_NE(primitive, nullptr);
    EXPECT_FALSE(primitive->IsVisible());
    const QList<CZKIMPosition> points{CZKIMPosition(1, 2, 3), CZKIMPosition(4, 5, 6)};
    // Set while the primitive is still hidden: the points can be stored and read back without it
    // being shown.
    primitive->SetPoints(points);
    QList<CZKIMPosition> read;
    primitive->GetPoints(read);
    EXPECT_EQ(read, points);
    primitive->SetVisible(true);
    EXPECT_TRUE(primitive->IsVisible());
    QList<QPointer<BIZHUB::IBizVirDelegate>> all;
    VirObjMgr()->GetAll(all);
    // A count of exactly one depends on TearDown having removed the objects of earlier tests.
    EXPECT_EQ(all.size(), 1);
    VirObjMgr()->RemoveAll();
    // The list still holds the entry from the call before, so finding it empty shows that GetAll
    // replaces its content and does not append.
    VirObjMgr()->GetAll(all);
    EXPECT_TRUE(all.isEmpty());
    EXPECT_FALSE(made);
}

TEST_F(VirObjs, RegionsAndSkyDomesBelongToTheCurrentProjectAndNeedOne) {
    QPointer<BIZHUB::IBizVirDelegate> region = VirObjMgr()->CreateRegion();
    ASSERT_TRUE(region);
    ASSERT_NE(region->ToRegion(), nullptr);
    EXPECT_FALSE(region->GetId().isEmpty());
    const BIZHUB::CZKIMPolyline outline({CZKIMPosition(990, 990, 0), CZKIMPosition(1010, 990, 0),
                                         CZKIMPosition(1010, 1010, 0), CZKIMPosition(990, 1010, 0)},
                                        true);
    region->ToRegion()->SetColor(QColor(0, 0, 255));
    region->ToRegion()->SetWorldPolygon(outline);
    EXPECT_FALSE(region->ToRegion()->GetRegionBorder().GetPoints().empty());
    ZKSmartDB::IZKDBProjMgr* db = ZKSmartDB::GetIDBDirector()->GetProjMgr();
    ZKSmartFormat::SZKFTGuid regionComp;
    // The region's id doubles as the guid of a component in the model database, so the same text
    // finds it there.
    regionComp.SetText(region->GetId().toStdWString());
    EXPECT_NE(db->GetComp(regionComp), nullptr);
    VirObjMgr()->Remove({region->GetId()});
    EXPECT_FALSE(region);
    // Removing the region also has to reach the database, where its component is then reported as
    // removed.
    EXPECT_TRUE(db->IsCompRemoved(regionComp));

    QPointer<BIZHUB::IBizVirDelegate> dome = VirObjMgr()->CreateSkyDome();
    ASSERT_TRUE(dome);
    BIZHUB::IBizVirSkyDome* sky = dome->ToSkyDome();
    ASSERT_NE(sky, nullptr);
    // Like a primitive, a dome starts hidden and has to be shown explicitly.
    EXPECT_FALSE(sky->IsVisible());
    sky->SetVisible(true);
    EXPECT_TRUE(sky->IsVisible());
    VirObjMgr()->Remove({dome->GetId()});
    EXPECT_FALSE(dome);

    // The proxy is shared by the tests, so the current project is remembered before it is blanked
    // to act as if none were open.
    const QString current = Proxy().current;
    Proxy().current.clear();
    // Without a current project both calls return null. The checks are not fatal, so the project
    // is put back below even when one of them fails.
    EXPECT_FALSE(VirObjMgr()->CreateRegion());
    EXPECT_FALSE(VirObjMgr()->CreateSkyDome());
    Proxy().current = current;
    QList<QPointer<BIZHUB::IBizVirDelegate>> all;
    VirObjMgr()->GetAll(all);
    // The region and the dome were removed above, so an empty list also shows that the two refused
    // calls left nothing half made.
    EXPECT_TRUE(all.isEmpty());
}

}  // namespace
