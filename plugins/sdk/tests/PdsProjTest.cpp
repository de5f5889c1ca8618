// The project-data models of a local BIM project as the dialog manager lists
// them from the project store: DWG models and imported files are left out.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>

#include "core/db/base/IZKDBBimMgr.h"
#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "plugins/sdk/CVxmMgr.h"
#include "testing/TempDir.h"
#include "testing/db/TestValues.h"
#include "testing/engine/context/SharedEngine.h"
#include "testing/qt/QtTestApp.h"

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKSmartDB::testing::TestGuid;

namespace {

// Prepares three source projects in the project store, copies them into a BIM project and asks a
// CVxmMgr which of them it lists. The store is reached through the director and is not owned by
// the test, which initialises it again at the end. Projects are told apart by numbered guids, and
// this helper gives the text form of the same number that the dialog manager takes.
QString guidText(int n) {
    return QString::fromStdWString(TestGuid(n).GetText());
}

TEST(PdsProjects, TheBimProjectsModelsAreListedWithoutDwgAndImportedOnesAndTheCheckListEmptied) {
    qtTestApp();
    ASSERT_TRUE(ZKSmartDB::GetIDBDirector()->InitProjMgr(L""));
    ZKSmartDB::IZKDBProjMgr* store = ZKSmartDB::GetIDBDirector()->GetProjMgr();
    store->SetUpdateOnOpen(false);
    store->SetContext(SharedEngine().Get());
    TempDir source("pds_source");
    const CZKIMPosition centre(121.5, 31.2, 0);
    ASSERT_TRUE(store->CreateProj(TestGuid(1), L"Tower model", L"MODEL", centre, source.wide()));
    ASSERT_TRUE(store->CreateProj(TestGuid(2), L"Plan", L"DWG", centre, source.wide()));
    ZKSmartDB::IZKDBProj* imported =
        store->CreateProj(TestGuid(3), L"Imported", L"MODEL", centre, source.wide());
    ASSERT_TRUE(imported);
    // The type is MODEL, as for the tower, so this parameter alone marks the project as imported.
    imported->SetParam(L"editor_import_source_type", L"fbx");
    ASSERT_TRUE(store->SaveChange());
    for (int n : {1, 2, 3}) ASSERT_TRUE(store->CloseProj(TestGuid(n)));

    ZKSmartDB::IZKDBProj* bim = store->CreateProj(TestGuid(10), L"Hospital", L"BIM", centre, L"");
    ASSERT_TRUE(bim && bim->GetBimMgr());
    // All three are copied in, so leaving two out must be the work of the listing.
    for (int n : {1, 2, 3}) ASSERT_TRUE(bim->GetBimMgr()->AddBimProjByCopy(TestGuid(n), source.wide())) << n;
    ASSERT_TRUE(store->SaveChange());

    HalvoPlugin::CVxmMgr dialog;
    // An entry from before, which the new listing has to clear.
    dialog.checkPdsProj("stale");
    // Set up after the stale check, so it counts only what the listings emit.
    QSignalSpy listed(&dialog, &HalvoPlugin::CVxmMgr::pdsProjListChanged);
    dialog.getPdsProj(guidText(10));
    ASSERT_EQ(listed.size(), 1);
    // The copy is listed under the guid of its source, TestGuid(1).
    EXPECT_EQ(dialog.pdsProjList(),
              (QJsonArray{QJsonObject{{"name", "Tower model"}, {"guid", guidText(1)}}}));
    EXPECT_TRUE(dialog.checkList().isEmpty());
    EXPECT_FALSE(dialog.bCheckedPds());

    // A project the store does not have changes nothing.
    dialog.getPdsProj(guidText(99));
    // Still the one signal from before, and the earlier list stays.
    EXPECT_EQ(listed.size(), 1);
    EXPECT_EQ(dialog.pdsProjList().size(), 1);
    ZKSmartDB::GetIDBDirector()->InitProjMgr(L"");
}

}  // namespace
