// The property cards on the editor's page: each card shows the stored values
// of what is selected; typed edits reach the components, the store and the
// scene and are undone and redone; a typed value that is not a number is
// refused. The tool bar sets the selected component down and flies to it.
#include <QJsonDocument>

#include <cmath>

#include "core/db/base/IZKDBComp.h"
#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "core/db/providers/CZKDBModProjProvider.h"
#include "core/engine/api/IZKUNEngineMgr.h"
#include "framework/kernel/IFramework.h"
#include "framework/kernel/IMementoMgr.h"
#include "plugins/biz/BizLookup.h"
#include "plugins/biz/IEditorMementoMgr.h"
#include "plugins/biz/ISceneSelector.h"
#include "plugins/editor/core/CInfoCardController.h"
#include "plugins/editor/core/CompTreeLinks.h"
#include "plugins/editor/core/CardLookups.h"
#include "plugins/editor/core/tests/CardsFixture.h"
#include "plugins/engine/api/IComp.h"
#include "plugins/engine/api/ICompMgr.h"
#include "plugins/engine/api/INWPropertyInfo.h"
#include "plugins/engine/comp/CompGuids.h"
#include "testing/db/TestValues.h"
#include "testing/qt/QtTestApp.h"

namespace {

using QORA::UNIGINE::IComp;
using Terrix::CInfoCardController;

// Drives the editor's property cards through the page's items, typing and clicking as a user
// would, then compares what the items show with the component, its stored record and the undo
// history. Cards adds undo handling to the EditorCards fixture. A test fills the scene, has the
// controller show a card, waits until that card is visible and only then types or clicks. The
// scene project and the undo history are shared state, so the history is emptied on both sides of
// a test.
constexpr int kCardWaitMs = 20000;

// Fetched by its guid on each call instead of being kept. Tests write a parameter through one call
// and read it back through another, so both calls have to reach the same project.
ZKSmartDB::IZKDBProj* Scene() {
    return ZKSmartDB::GetIDBDirector()->GetProjMgr()->OpenProj(ZKSmartDB::testing::TestGuid(7), std::wstring());
}

// Taken from the bounding box, not from the transform, so a turn about the component's own centre
// leaves the value unchanged while a move shows in full.
double CentreX(IComp* comp) {
    ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox box;
    comp->GetBorderBox(box);
    return box.MiddlePt().GetX();
}

class Cards : public EditorCards {
protected:
    void SetUp() override {
        EditorCards::SetUp();
        undo = BIZHUB::FindMgr<BIZHUB::IEditorMementoMgr>(BIZHUB::kUndoRedoMgrName);
        ASSERT_TRUE(undo);
        // Recording is switched on before the history is cleared, so a test starts with undo
        // working and no steps from its setup.
        undo->SetEnable(true);
        undo->Clear();
    }
    void TearDown() override {
        undo->Clear();
        undo->SetEnable(false);
        // Leaves the component cards before the base fixture tears down, so the controller does
        // not end on a component that a test selected.
        Card().showProjCard();
        EditorCards::TearDown();
    }
    // The text a card's row shows.
    static QString Shown(const QString& row) {
        // A missing item yields an empty string, which fails the comparison with the expected text
        // instead of dereferencing null.
        QQuickItem* item = Item(row);
        return item ? item->property("value").toString() : QString();
    }
    static bool Visible(const QString& card) {
        // Only the visibility is waited for: the card's item must already exist, because it is
        // dereferenced on the first poll.
        return waitUntil([&] { return Item(card)->isVisible(); }, kCardWaitMs);
    }
    // Looked up in SetUp and not owned here. TearDown uses it unconditionally.
    BIZHUB::IEditorMementoMgr* undo = nullptr;
};

TEST_F(Cards, TheProjectCardShowsTheStoredProjectAndBindsTheCamera) {
    // Set before OnProjectReady, which brings up the card. The card joins the province and the
    // region, 上海市 and 浦东新区; the city, 上海, does not appear as a part of its own.
    Scene()->SetParam(L"Pa_BelongsRegion",
                      QString(R"({"provinceName":"上海市","cityName":"上海","regionName":"浦东新区"})").toStdWString());
    Card().OnProjectReady();
    EXPECT_EQ(Card().cardType(), CInfoCardController::ProjCard);
    ASSERT_TRUE(Visible("projCard"));
    EXPECT_EQ(Shown("proj_name"), "scene");
    EXPECT_EQ(Shown("proj_type"), "场景工程");
    EXPECT_EQ(Shown("proj_regionName"), "上海市浦东新区");
    // The longitude has twelve fixed decimals, so 121.5 is padded with zeros.
    EXPECT_EQ(Shown("proj_longitude"), "121.500000000000");

    ClickItem("projBindView");
    const QStringList station = QString::fromStdWString(Scene()->GetParam(L"Pa_CSPosition")).split(',');
    // Splitting an empty string gives one element, so a count of five also proves that the click
    // stored something.
    EXPECT_EQ(station.size(), 5);
    EXPECT_EQ(Item("projBindView")->property("text").toString(), "解除视角");
    // The same button binds and releases. The second click has to leave the parameter empty, which
    // is the state read back as unbound.
    ClickItem("projBindView");
    EXPECT_TRUE(Scene()->GetParam(L"Pa_CSPosition").empty());
    EXPECT_FALSE(Card().projCardData().bBindPos());
}

TEST_F(Cards, TheComponentCardRenamesMovesAndRotatesByTypedValuesWithUndoAndRedo) {
    IComp* box = AddBox(1000, 1000);
    ASSERT_TRUE(box);
    Card().showSelectionCard({box->GetGuid()});
    ASSERT_TRUE(Visible("compCard"));
    EXPECT_EQ(Item("comp_posX")->property("text").toString(), "1000.00");

    TypeInto("compName", "Tower");
    EXPECT_EQ(box->GetName(), "Tower");
    // The record is fetched from the project manager on its own, so the rename is proved in the
    // store as well as on the live component.
    ZKSmartDB::IZKDBComp* stored = ZKSmartDB::GetIDBDirector()->GetProjMgr()->GetComp(QORA::UNIGINE::GuidOf(box->GetGuid()));
    ASSERT_TRUE(stored);
    EXPECT_EQ(QString::fromStdWString(stored->GetName()), "Tower");

    // Refused: the field shows the position again and nothing moves.
    TypeInto("comp_posX", "12a");
    EXPECT_EQ(Item("comp_posX")->property("text").toString(), "1000.00");
    EXPECT_NEAR(CentreX(box), 1000, 1e-6);

    // Counted after the rename, so that only the move is measured: one typed position must add
    // exactly one undo step.
    const int steps = undo->GetUndoCount();
    TypeInto("comp_posX", "1010");
    EXPECT_NEAR(CentreX(box), 1010, 1e-6);
    EXPECT_EQ(undo->GetUndoCount(), steps + 1);
    ASSERT_TRUE(QORA::GetMementoMgr()->Undo());
    EXPECT_NEAR(CentreX(box), 1000, 1e-6);
    EXPECT_EQ(Card().compCardData().posX(), 1000.0) << "the card follows the undo";
    ASSERT_TRUE(QORA::GetMementoMgr()->Redo());
    EXPECT_NEAR(CentreX(box), 1010, 1e-6);

    // A typed angle about Z, then the rotation taken out; the centre stays.
    TypeInto("compAngle", "x");
    // "x" is not a number, so the field goes back to 90, the angle it offers before a valid one is
    // typed.
    EXPECT_EQ(Item("compAngle")->property("text").toString(), "90");
    TypeInto("compAngle", "30");
    // Typing sets only the angle; the button applies it. The centre must stay at 1010, which holds
    // for a turn about the box's own centre but not for one about the scene's origin.
    ClickItem("compRotateZ");
    EXPECT_EQ(Card().compCardData().rotationZ(), 30.0);
    EXPECT_NEAR(CentreX(box), 1010, 1e-6);
    ClickItem("compClearRotate");
    EXPECT_NEAR(Card().compCardData().rotationZ(), 0.0, 1e-9);
    // Clearing the rotation is a step of its own, so one undo brings back the 30 degrees and not
    // the state before the turn.
    ASSERT_TRUE(QORA::GetMementoMgr()->Undo());
    Card().showCompCard(box->GetGuid());
    EXPECT_EQ(Card().compCardData().rotationZ(), 30.0);

    ClickItem("compBindView");
    EXPECT_EQ(box->GetParam("Pa_CSPosition").split(',').size(), 5);
    EXPECT_TRUE(Card().compCardData().bBindPos());
    ClickItem("compBindView");
    EXPECT_TRUE(box->GetParam("Pa_CSPosition").isEmpty());
}

TEST_F(Cards, TemplatesMultipleComponentsAndGisResourcesCommitFromTheirCards) {
    Scene()->SetConfig(
        LR"([{"sysName":"Lamp","name":"路灯","paramter":[{"sysName":"height","name":"高度","value":"6"}]}])");
    // The order matters: the configuration is stored, the property information loads it, and
    // OnProjectReady then lets the cards offer the template under its sysName, as template_Lamp.
    Proxy().GetCurProject()->GetPropertyInfo()->Load();
    Card().OnProjectReady();
    IComp* lamp = AddBox(1000, 1000);
    IComp* other = AddBox(1010, 1000);
    Card().showSelectionCard({lamp->GetGuid()});
    ASSERT_TRUE(Visible("compTempCard"));
    // Choosing a template fills the cached parameters with its declared values, here a height of
    // 6. The typed 8 replaces that value, and the commit writes the result to the component.
    ClickItem("template_Lamp");
    EXPECT_EQ(Card().compTempData().cacheParam(),
              (QJsonArray{QJsonObject{{"sysName", "height"}, {"name", "高度"}, {"value", "6"}}}));
    TypeInto("param_height", "8");
    ClickItem("compTempCommit");
    EXPECT_EQ(lamp->GetType(), "Lamp");
    // Only sysName and value are kept as a pair; the display name 高度 is dropped. The type is
    // likewise stored as Lamp, while the card shows 路灯.
    EXPECT_EQ(lamp->GetCimProperties(), R"({"height":"8"})");
    EXPECT_EQ(Card().compTempData().typeName(), "路灯");

    Card().showSelectionCard({lamp->GetGuid(), other->GetGuid()});
    ASSERT_TRUE(Visible("multCompCard"));
    // The parameters cached for the lamp must be gone once two components are selected, or they
    // would show up for a selection they were not chosen for.
    EXPECT_TRUE(Card().compTempData().cacheParam().isEmpty());
    TypeInto("multName", "Pair");
    // Joining both names checks in one comparison that the typed name reached each component.
    EXPECT_EQ(lamp->GetName() + other->GetName(), "PairPair");

    Comps()->SetCompsType("Type_Tile", {other->GetGuid()}, false);
    other->SetParam("terLength", "100", false);
    other->SetParam("terWidth", "50.5", false);
    other->SetParam("sourceUrl", "http://tiles.example/{z}", false);
    Card().showGisCard(other->GetGuid());
    ASSERT_TRUE(Visible("gisCard"));
    EXPECT_EQ(Shown("gisType"), "地形");
    // Length and width appear as stored, 100 and 50.5, without padding to equal decimals.
    EXPECT_EQ(Shown("gisSize"), "100 × 50.5");
    TypeInto("gisName", "Terrain");
    EXPECT_EQ(other->GetName(), "Terrain");
}

TEST_F(Cards, BimReferenceElementAndVxmProjectCardsShowTheirProjects) {
    IComp* reference = BimReference();
    ASSERT_TRUE(reference);
    Card().showSelectionCard({reference->GetGuid()});
    ASSERT_TRUE(Visible("bimRefCard"));
    EXPECT_EQ(Shown("bimRef_projName"), "BIM");
    EXPECT_EQ(Shown("bimRef_projType"), "BIM工程");
    EXPECT_EQ(Card().curBimModeCompGuid(), reference->GetGuid());

    // A typed position moves the reference by the difference from its BIM project's centre.
    const auto origin = [&] { return (ZKIM::GeometryPrimitiveResource::CZKIMPosition(0, 0, 0) * reference->GetTransf()).GetX(); };
    const double before = origin(), shownX = Card().bimRefCompData().posX();
    TypeInto("bimRef_posX", "abc");
    EXPECT_EQ(origin(), before);
    // QString::number keeps six significant digits by default, so the sum has to fit in them:
    // 1005.257 would be typed as 1005.26 and miss the tolerance of 1e-6.
    TypeInto("bimRef_posX", QString::number(shownX + 5));
    EXPECT_NEAR(origin(), before + 5, 1e-6);
    // Puts the identity transform back, so the steps below do not work on a moved reference.
    reference->SetTransf(ZKIM::GeometryPrimitiveResource::CZKIMTransf(), false);

    ClickItem("bimRefBindView");
    EXPECT_TRUE(Card().bimRefCompData().bBindPos());
    EXPECT_EQ(reference->GetParam("Pa_CSPosition").split(',').size(), 5);

    // Decals: the provider drawing the reference switches, with the next draw order.
    Card().updateDWGDecalModel(true);
    ZKSmartDB::CZKDBModProjProvider* provider = nullptr;
    // The reference can have several associated models. The cast gives null for those of another
    // kind, so they are skipped, and the last match is kept.
    for (const QString& model : reference->GetAssGuids())
        if (auto* found = dynamic_cast<ZKSmartDB::CZKDBModProjProvider*>(
                ZKSmartDB::GetIDBDirector()->GetProjMgr()->GetMod(QORA::UNIGINE::GuidOf(model))))
            provider = found;
    ASSERT_TRUE(provider);
    EXPECT_TRUE(provider->GetDecalMode());
    EXPECT_EQ(provider->GetDecalZOrder(), 1);
    Card().updateDWGDecalModel(false);
    EXPECT_FALSE(provider->GetDecalMode());
    // Switching decals off keeps the draw order at 1; only switching them on takes the next one.
    EXPECT_EQ(provider->GetDecalZOrder(), 1);

    IComp* element = AddBox(1000, 1000);
    ZKSmartDB::GetIDBDirector()->GetProjMgr()->GetComp(QORA::UNIGINE::GuidOf(element->GetGuid()))->SetFloor(L"B1");
    Card().showBimCompCard(element->GetGuid());
    ASSERT_TRUE(Visible("bimCompCard"));
    EXPECT_EQ(Shown("bimComp_floor"), "B1");
    // Showing an element clears the current BIM reference, which the reference's card had set
    // above.
    EXPECT_EQ(Card().curBimModeCompGuid(), "");

    Card().showVxmProjCard(ModelGuid(1));
    ASSERT_TRUE(Visible("vxmProjCard"));
    EXPECT_EQ(Shown("vxm_name"), "South");
    EXPECT_EQ(Shown("vxm_type"), "VXM工程");
    EXPECT_EQ(Shown("vxm_convertType"), "效果");
    EXPECT_EQ(Card().curVxmProjGuid(), ModelGuid(1));
}

TEST_F(Cards, TheToolBarSetsTheSelectedComponentDownOnWhatLiesBelowAndFliesToIt) {
    // The selection reaches the moves through the trees' links, as in the editor.
    struct Links {
        Links() { Terrix::SetCompTreeLinks(); }
        // The destructor resets the links even when a fatal assertion returns from the test early.
        ~Links() { Terrix::ResetCompTreeLinks(); }
    } links;
    IComp* base = AddBox(1000, 1000);
    IComp* box = AddBox(1000, 1000, 2);
    ASSERT_TRUE(base && box);
    const auto bounds = [](IComp* comp) {
        ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox box;
        comp->GetBorderBox(box);
        return box;
    };
    Comps()->TransformComps({box->GetGuid()},
                            ZKIM::GeometryPrimitiveResource::translate_transf(
                                ZKIM::GeometryPrimitiveResource::CZKIMVector(0, 0, 20)),
                            false, false);
    const double raised = bounds(box).LowPt().GetZ(), top = bounds(base).HighPt().GetZ();
    // Lifting by 20 must leave a clear gap above the base. Without it, setting the box down would
    // hardly move it and the checks below would prove little.
    ASSERT_GT(raised, top + 10);
    // Nothing chosen: nothing moves.
    ClickItem("tool_落地");
    EXPECT_EQ(bounds(box).LowPt().GetZ(), raised);

    Selector()->SelectComps({box->GetGuid().toStdWString()});
    ClickItem("tool_落地");
    EXPECT_NEAR(bounds(box).LowPt().GetZ(), top, 1e-3) << "set down on the box below it";
    EXPECT_NEAR(bounds(box).MiddlePt().GetX(), 1000, 1e-6);

    // The tool bar flies as the command does to the selected component.
    ZKSmartUnigine::IZKUNEngineMgr* engine = Terrix::FindEngineMgr();
    const CZKIMPosition away(1000, 400, 600);
    // Polls the camera until it has come to rest and returns that position. A timeout is reported
    // as a failure, yet the last position is still returned.
    const auto flightEnd = [&] {
        CZKIMPosition last = engine->GetCameraPosition();
        int steady = 0;
        EXPECT_TRUE(waitUntil(
            [&] {
                const CZKIMPosition now = engine->GetCameraPosition();
                // Five steady polls in a row end the wait. The camera also has to be more than 1
                // from its start, or the still moments before the flight begins would count as its
                // end.
                steady = now.DistToPt(last) < 1e-6 && now.DistToPt(away) > 1.0 ? steady + 1 : 0;
                last = now;
                return steady >= 5;
            },
            kCardWaitMs));
        return last;
    };
    engine->SetCameraPosition(away);
    ASSERT_TRUE(QORA::GetFramework()->GetCommandMgr()->Exec("FLYTOCOMP", box->GetGuid()));
    const CZKIMPosition flown = flightEnd();
    // The second flight starts from the same point as the first, so the two end positions can be
    // compared.
    engine->SetCameraPosition(away);
    ClickItem("tool_飞到");
    EXPECT_LT(flightEnd().DistToPt(flown), 1e-3);
}

}  // namespace
