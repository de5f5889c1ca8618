// Placing a model with the job "Create3DModelJob": the preview follows the
// cursor, a click places the model, Escape ends the job and leaves nothing.
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "core/db/model/CZKDBModCluster.h"
#include "framework/kernel/ICommandMgr.h"
#include "framework/kernel/IFramework.h"
#include "plugins/biz/ISceneSelector.h"
#include "plugins/biz/tests/SceneFixture.h"
#include "plugins/engine/api/ICompMgr.h"

using QORA::UNIGINE::IComp;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;

namespace {

// The tests start the job with the guid of a model from AddModel, then tell the preview from the
// placed components: the preview is in the list of pending guids, and Placed leaves that list out.
class Placement : public BizScene {
protected:
    // A cluster model of the project, as an imported model is.
    QString AddModel() {
        ZKSmartDB::IZKDBProjMgr* db = ZKSmartDB::GetIDBDirector()->GetProjMgr();
        auto* cluster = new ZKSmartDB::CZKDBModCluster();
        db->AddMod(Proxy().GetCurProject()->GetProject(), cluster);
        // The guid as text is the parameter with which the job is started, and what Placed looks
        // for among the assets of a component.
        return QString::fromStdWString(cluster->GetGuid().GetText());
    }
    // Pending components are left out because the preview uses the same model and would otherwise
    // count as placed.
    QStringList Placed(const QString& model) {
        QList<IComp*> all;
        Comps()->GetAllComps(ProjGuid(), all, "pa_fbxType");
        QStringList guids;
        for (IComp* comp : all)
            if (comp->GetAssGuids().contains(model) && !Comps()->GetPendingCompGuids().contains(comp->GetGuid()))
                guids.append(comp->GetGuid());
        return guids;
    }
    // The cursor stands on whole pixels, so the point under it is slightly off the one asked for;
    // 0.3 on each axis allows for that.
    static void ExpectAt(const CZKIMTransf& transf, const CZKIMPosition& at) {
        const CZKIMVector t = transf.translation();
        EXPECT_NEAR(t.GetX(), at.GetX(), 0.3);
        EXPECT_NEAR(t.GetY(), at.GetY(), 0.3);
        EXPECT_NEAR(t.GetZ(), at.GetZ(), 0.3);
    }
};

TEST_F(Placement, ThePreviewFollowsTheCursorAClickPlacesAndEscapeLeavesNothing) {
    IComp* ground = AddBox(1000, 1000, 6);
    ASSERT_NE(ground, nullptr);
    const QString model = AddModel();
    // The pointer is put over the ground before the job starts, and the preview must stand there
    // at once, without another move.
    Move(TopOf(ground), Qt::NoButton);
    QORA::GetFramework()->GetCommandMgr()->StartJob("Create3DModelJob", model, true);
    ASSERT_EQ(Comps()->GetPendingCompGuids().size(), 1);
    const QString preview = Comps()->GetPendingCompGuids().first();
    ExpectAt(Comps()->GetComp(preview)->GetTransf(), CZKIMPosition(1000, 1000, 6));

    // Two units from the middle of the box on both axes, which is still on its top at height 6,
    // and far enough from the first point for the 0.3 tolerance to tell them apart.
    const QPoint corner = PixelOf(CZKIMPosition(1002, 1002, 6));
    Move(corner, Qt::NoButton);
    ExpectAt(Comps()->GetComp(preview)->GetTransf(), CZKIMPosition(1002, 1002, 6));
    Click(corner);
    // The job goes on after the click with its preview still pending, so exactly one component is
    // counted as placed.
    const QStringList placed = Placed(model);
    ASSERT_EQ(placed.size(), 1);
    ExpectAt(Comps()->GetComp(placed.first())->GetTransf(), CZKIMPosition(1002, 1002, 6));
    made.append(placed);
    // Selection is off while placing.
    std::set<std::wstring> selected;
    Selector()->GetSelection(selected);
    EXPECT_TRUE(selected.empty());

    Key(Qt::Key_Escape);
    // A job that was still running would answer this move with its preview, so the checks come
    // after it.
    Move(corner + QPoint(5, 5), Qt::NoButton);
    EXPECT_TRUE(Comps()->GetPendingCompGuids().isEmpty());
    EXPECT_EQ(Comps()->GetComp(preview), nullptr);
    // Escape takes away the preview but not the model placed before it.
    EXPECT_EQ(Placed(model), placed);
    // Selection is on again.
    Click(TopOf(ground));
    Selector()->GetSelection(selected);
    EXPECT_EQ(selected, Ids({ground}));
}

TEST_F(Placement, AModelThatIsNotLoadedEndsTheJobAtOnce) {
    QORA::GetFramework()->GetCommandMgr()->StartJob("Create3DModelJob", QString("no-such-model"), true);
    EXPECT_TRUE(Comps()->GetPendingCompGuids().isEmpty());
    IComp* box = AddBox(1000, 1000);
    ASSERT_NE(box, nullptr);
    // Selection is off while the job places, so a click that selects the box shows that no job is
    // running.
    Click(TopOf(box));
    std::set<std::wstring> selected;
    Selector()->GetSelection(selected);
    EXPECT_EQ(selected, Ids({box}));
}

// Closing the project deletes the preview under the running job; the job then
// neither moves nor deletes it, and the next placement takes over.
TEST_F(Placement, APreviewDeletedUnderTheJobIsLeftAlone) {
    IComp* ground = AddBox(1000, 1000, 6);
    ASSERT_NE(ground, nullptr);
    const QString model = AddModel();
    Move(TopOf(ground), Qt::NoButton);
    QORA::ICommandMgr* commands = QORA::GetFramework()->GetCommandMgr();
    commands->StartJob("Create3DModelJob", model, true);
    ASSERT_EQ(Comps()->GetPendingCompGuids().size(), 1);
    // Takes the preview away behind the job's back while the job stays active.
    Comps()->DeletePendingComps(Comps()->GetPendingCompGuids());
    // The running job gets this move although the component it was moving no longer exists.
    Move(TopOf(ground) + QPoint(4, 4), Qt::NoButton);
    // Started without an Escape in between, so the new job has to replace the old one. One pending
    // component means that only the new preview is there.
    commands->StartJob("Create3DModelJob", model, true);
    EXPECT_EQ(Comps()->GetPendingCompGuids().size(), 1);
    Key(Qt::Key_Escape);
    Move(TopOf(ground), Qt::NoButton);
    EXPECT_TRUE(Comps()->GetPendingCompGuids().isEmpty());
}

}  // namespace
