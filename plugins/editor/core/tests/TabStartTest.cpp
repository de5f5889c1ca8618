// The editor's start on the tab's project and its following of the project
// proxy: the project opened through the proxy as the main project, the scene
// selection on with selection on release, the model database not updating
// projects on open, no organisation without an SDK login; the busy box of a
// reopen opened and closed by the proxy's notifications; the tool bar's save
// writes the cover image of the main project. A model chosen in the BIM tree
// is brought ahead of the camera by the tool bar.
#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>

#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/base/IZKDBBimMgr.h"
#include "core/db/base/SZKDBImptZkgOpt.h"
#include "core/db/director/CZKDBDirector.h"
#include "core/db/import/tests/PackageWriter.h"
#include "core/engine/api/IZKUNEngineMgr.h"
#include "plugins/biz/IProjectProxyMgr.h"
#include "plugins/biz/ISceneSelector.h"
#include "plugins/biz/SceneLookup.h"
#include "plugins/editor/core/CEditorContextMgr.h"
#include "plugins/editor/core/tests/ContentTab.h"
#include "testing/TempDir.h"
#include "testing/db/ZkgCityBlock.h"
#include "testing/qt/QtTestApp.h"

namespace {

class TabStart : public ContentTab {};

}  // namespace

TEST_F(TabStart, TheTabsProjectOpensThroughTheProxyAsTheMainProjectAndTheEditorFollowsIt) {
    Terrix::CEditorContextMgr* context = Terrix::FindEditorContext();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(Proxy()->GetProjectStack(), QStringList{TabProject()});
    EXPECT_TRUE(context->isMainProject());
    EXPECT_EQ(context->selType(), 1) << "the proxy's mode after the open";
    const std::shared_ptr<BIZHUB::ISceneSelector> selector = BIZHUB::FindSceneSelector();
    ASSERT_TRUE(selector);
    EXPECT_EQ(selector->GetSelectMode(), 1) << "click or rectangle, on release";
    EXPECT_FALSE(ZKSmartDB::GetIDBDirector()->GetProjMgr()->GetUpdateOnOpen());
    EXPECT_FALSE(context->isBIMKIT()) << "no SDK login, no organisation";

    // Closed and opened again, the proxy's notifications open and close the busy box.
    QSignalSpy opened(context, &Terrix::CEditorContextMgr::sigOpenBusyDialog);
    QSignalSpy closed(context, &Terrix::CEditorContextMgr::sigCloseBusyDialog);
    ASSERT_TRUE(SaveAndReopen());
    EXPECT_EQ(opened.count(), 1);
    EXPECT_GE(closed.count(), 1);
    EXPECT_EQ(Proxy()->GetProjectStack(), QStringList{TabProject()});
    EXPECT_TRUE(context->isMainProject());

    // The tool bar's save makes the main project's cover image.
    ZKSmartDB::IZKDBProj* project = Proxy()->GetCurProject()->GetProject();
    ASSERT_NE(project, nullptr);
    const auto cover = [project] { return QString::fromStdWString(project->GetImagePath()); };
    if (!cover().isEmpty()) QFile::remove(cover());
    ASSERT_TRUE(Click("tool_保存"));
    EXPECT_TRUE(waitUntil([&] { return !cover().isEmpty() && QFile::exists(cover()); }, 30000))
        << cover().toStdString();
}

TEST_F(TabStart, AModelChosenInTheBimTreeIsBroughtAheadOfTheCamera) {
    // A model of a city block in the tab's project, shown in the BIM tree after a reopen.
    TempDir inputs("tab-start");
    ImportTest::SPackageFiles files;
    files.comps = ZKSmartDB::testing::SZkgCityBlock().Components();
    const std::wstring package = ImportTest::PackFolder(ImportTest::WritePackageFiles(inputs, "block", files));
    ZKSmartDB::IZKDBBimMgr* bims = Proxy()->GetCurProject()->GetProject()->GetBimMgr();
    ZKSmartDB::IZKDBProj* model = bims->CreateBimProj(package, ZKSmartDB::SZKDBImptZkgOpt(), L"MODEL");
    ASSERT_NE(model, nullptr);
    // The resource box the converter gives its models.
    model->SetBimResBox(ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox(
        ZKIM::GeometryPrimitiveResource::CZKIMPosition(-10, -10, 0), ZKIM::GeometryPrimitiveResource::CZKIMPosition(50, 50, 6)));
    const ZKSmartFormat::SZKFTGuid guid = model->GetGuid();
    ASSERT_TRUE(SaveAndReopen());
    bims = Proxy()->GetCurProject()->GetProject()->GetBimMgr();

    ASSERT_TRUE(Click("sideTab1"));
    ASSERT_TRUE(Click("treeRow:" + QString::fromStdWString(guid.GetText())));
    ZKIM::GeometryPrimitiveResource::CZKIMTransf before;
    ASSERT_TRUE(bims->GetBimProjTransf(guid, before));
    ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox box;
    ASSERT_TRUE(ZKSmartDB::GetIDBDirector()->GetProjMgr()->OpenProj(guid, std::wstring())->GetBimResBox(box));
    ZKIM::GeometryPrimitiveResource::CZKIMVector direction, up;
    Engine()->GetCameraDirection(direction, up);
    const ZKIM::GeometryPrimitiveResource::CZKIMVector ahead =
        (Engine()->GetCameraPosition() - box.MiddlePt()) + direction * box.HighPt().DistToPt(box.LowPt());
    ASSERT_GT(ahead.len(), 1.0);

    ASSERT_TRUE(Click("tool_重定位"));
    ZKIM::GeometryPrimitiveResource::CZKIMTransf after;
    ASSERT_TRUE(bims->GetBimProjTransf(guid, after));
    EXPECT_LT((after.translation() - before.translation() - ahead).len(), 1e-6)
        << "moved one box diagonal ahead of the camera";
    bims->SetBimProjTransf(guid, before);
}
