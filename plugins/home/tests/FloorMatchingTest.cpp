// The floor-matching dialog's controller without a window, over the floor
// information of a BIM project whose attached models were made in the model
// database: fill, match, unmatch, delete, reset and save.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>

#include <initializer_list>
#include <string>

#include "core/db/base/IZKDBBimMgr.h"
#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "framework/bizshared/CFloorTempModel.h"
#include "framework/bizshared/tests/FloorMatchTexts.h"
#include "plugins/home/CFloorInfoMgr.h"
#include "plugins/home/CFloorMatchedCtrl.h"
#include "plugins/home/CHomeApp.h"
#include "testing/TempDir.h"
#include "testing/db/TestValues.h"
#include "testing/qt/QtTestApp.h"

namespace {

using HalvoEditor::CFloorInfoMgr;
using HalvoEditor::CFloorMatchedCtrl;
using BIZSHARED::FLOORINFO::CFloorTempModel;
namespace fake = ZKSmartDB::testing;

// Drives the floor-matching controller over projects kept in temporary folders. The fixture
// creates a host BIM project, copies separately made models into it and has the floor-information
// manager load their floors. Each test then calls refillFloorInfo, which fills the controller's
// rows and model list from that manager. Matching, moving and deleting change only the
// controller's rows until saveMatchedFloorInfo hands them back to the manager. Host must therefore
// come before Attach, and LoadFloorInfo after the last Attach.
QString GuidText(int n) { return QString::fromStdWString(fake::TestGuid(n).GetText()); }

// A BIM project in a temporary folder with attached models made elsewhere,
// its floor information loaded by the registry's floor-information manager.
class FloorMatching : public ::testing::Test {
protected:
    void SetUp() override {
        qtTestApp();
        ASSERT_TRUE(ZKSmartDB::GetIDBDirector()->InitProjMgr(L""));
        mgr = ZKSmartDB::GetIDBDirector()->GetProjMgr();
        mgr->SetUpdateOnOpen(false);
        // The tests never hand this manager to the controller, yet they compare what the
        // controller saved with what this manager holds.
        floorInfo = HalvoEditor::CHomeApp::GetInstance().AddMgr<CFloorInfoMgr>(5);
    }
    void TearDown() override {
        // The registry lets its managers go first, so that none is left working on projects of a
        // director already freed.
        HalvoEditor::CHomeApp::GetInstance().UnInit();
        ZKSmartDB::FreeIDBDirector();
    }
    void Host(int n) {
        host = mgr->CreateProj(fake::TestGuid(n), L"BIM工程", L"BIM", {}, root.wide());
        ASSERT_NE(host, nullptr);
    }
    // Makes the model with a manager of its own in the source folder, then has the current host
    // copy it by GUID from there.
    void Attach(int n, const wchar_t* name, std::initializer_list<const wchar_t*> floors) {
        ZKSmartDB::CZKDBProjMgr other;
        other.SetUpdateOnOpen(false);
        ZKSmartDB::IZKDBProj* model = other.CreateProj(fake::TestGuid(n), name, L"MODEL", {}, source.wide());
        ASSERT_NE(model, nullptr);
        ZKSmartDB::LevelInfoMap levels;
        int order = 0;
        // Braced values are evaluated from left to right, so order is raised only after its use in
        // the first value. Three floors get 0, 3, 0, then 3, 3, 1, then 6, 3, 2.
        for (const wchar_t* floor : floors) levels[floor] = ZKSmartDB::SZKDBLevelInfo{3.0 * order, 3.0, order++};
        if (!levels.empty()) model->SetLevelInfoMap(levels);
        // The copy below is made from the source folder, so the model has to be saved there first.
        ASSERT_TRUE(other.SaveChange());
        ASSERT_NE(host->GetBimMgr()->AddBimProjByCopy(fake::TestGuid(n), source.wide()), nullptr);
    }
    // Two models sharing "1F" and one without floors.
    void ThreeModels() {
        Host(1);
        // Attached as 3, 2, 4, so that the expected GUID order differs from the order of
        // attaching.
        Attach(3, L"乙", {L"1F", L"RF"});
        Attach(2, L"甲", {L"-1F", L"1F", L"2F"});
        Attach(4, L"丙", {});
        floorInfo->LoadFloorInfo(GuidText(1));
        // With an empty stored list, the next refill offers every real floor as a row of its own
        // name, already matched.
        floorInfo->SetMatchedFloorInfo(GuidText(1), {});
    }
    // The custom floors with the real floors matched to them, as stored.
    static std::string Stored(const QList<CFloorInfoMgr::TCustomFloorName>& floors) {
        std::string text;
        for (const auto& floor : floors) {
            text += (text.empty() ? "" : ";") + floor.floorName.toStdString() + ":";
            // Shortens each model to the last digit of its GUID and ends it with a space, so
            // "RF:3=RF|1F " is the row RF holding two floors of model 3.
            for (auto model = floor.mapping.cbegin(); model != floor.mapping.cend(); ++model)
                text += model.key().right(1).toStdString() + "=" + model.value().join('|').toStdString() + " ";
        }
        return text;
    }

    TempDir root{"home-floor-root"};
    TempDir source{"home-floor-source"};
    ZKSmartDB::IZKDBProjMgr* mgr = nullptr;
    ZKSmartDB::IZKDBProj* host = nullptr;
    CFloorInfoMgr* floorInfo = nullptr;
    CFloorMatchedCtrl ctrl;
    // Bound to the controller's own model, so it has to be declared after ctrl, which is
    // constructed first.
    CFloorTempModel& floors = *ctrl.GetFloorModel();
};

TEST_F(FloorMatching, FillsTheModelsWithFloorsInGuidOrderAndMatchesEachModelsFloorsApart) {
    ThreeModels();
    QSignalSpy models(&ctrl, &CFloorMatchedCtrl::allMatchedProjChanged);
    ctrl.refillFloorInfo(GuidText(1));
    EXPECT_EQ(models.size(), 1);
    EXPECT_EQ(ctrl.allMatchedProj(), (QJsonArray{QJsonObject{{"projName", "甲"}}, QJsonObject{{"projName", "乙"}}}))
        << "the model without floors is left out";
    EXPECT_EQ(RowsText(floors), "-1F,1F,2F,RF") << "the full list while nothing is stored";
    // The number after @ follows the model's GUID number, and + marks a real floor that some row
    // holds.
    EXPECT_EQ(ListedFloors(ctrl.seletedProjFloor()), "-1F@2+,1F@2+,2F@2+") << "the first model, every floor matched";

    floors.clearAndSelected(1);
    // Floors of the same name share a row: 1F holds the 1F of both models.
    EXPECT_EQ(ListedFloors(floors.curMatchedFloors()), "1F@2,1F@3");
    // The new floor goes below the current row, which stays current: -1F,1F,地下,2F,RF. Moving 1F up
    // then swaps it with -1F.
    EXPECT_TRUE(ctrl.addModel("地下"));
    ctrl.moveUpCurrentModel();
    EXPECT_EQ(RowsText(floors), "1F*@,-1F,地下,2F,RF");
    floors.clearAndSelected(2);
    // Freed from the row holding it, which is not the current one.
    ctrl.removeFloorMatchedInfo(GuidText(2), "-1F");
    EXPECT_EQ(ListedFloors(ctrl.seletedProjFloor()), "-1F@2,1F@2+,2F@2+");
    EXPECT_TRUE(floors.getAllFloorRows()[1].matchedFloors.isEmpty());
    // Matching goes to the current row, 地下 at index 2, and not to the row of the same name.
    EXPECT_TRUE(ctrl.addMatchedFloor(GuidText(2), "甲", "-1F"));
    EXPECT_EQ(ListedFloors(floors.curMatchedFloors()), "-1F@2");
    EXPECT_EQ(ListedFloors(ctrl.seletedProjFloor()), "-1F@2+,1F@2+,2F@2+");

    // The second model's "1F" is marked apart from the first model's.
    ctrl.setSelectedProjIndex(1);
    EXPECT_EQ(ListedFloors(ctrl.seletedProjFloor()), "1F@3+,RF@3+");
    ctrl.removeFloorMatchedInfo(GuidText(3), "1F");
    EXPECT_EQ(ListedFloors(ctrl.seletedProjFloor()), "1F@3,RF@3+");
    ctrl.setSelectedProjIndex(0);
    EXPECT_EQ(ListedFloors(ctrl.seletedProjFloor()), "-1F@2+,1F@2+,2F@2+");

    floors.ctrlSelected(2);
    ctrl.setSelectedProjIndex(1);
    EXPECT_FALSE(ctrl.addMatchedFloor(GuidText(3), "乙", "1F")) << "no current row after a control-click";
    EXPECT_EQ(ListedFloors(ctrl.seletedProjFloor()), "1F@3,RF@3+");
}

TEST_F(FloorMatching, SavedFloorsAreTheRowsInTheirOrderAndTheNextFillShowsThem) {
    ThreeModels();
    ctrl.refillFloorInfo(GuidText(1));
    ASSERT_EQ(RowsText(floors), "-1F,1F,2F,RF");
    // Selects rows 0 to 2. Deleting them also frees model 3's 1F, which shared a row with model
    // 2's, so it can be matched to RF further down.
    floors.regionSelected(0, 2);
    EXPECT_TRUE(ctrl.removeSelectedModel());
    EXPECT_EQ(RowsText(floors), "RF");
    EXPECT_EQ(ListedFloors(ctrl.seletedProjFloor()), "-1F@2,1F@2,2F@2") << "their real floors freed";
    EXPECT_FALSE(ctrl.removeSelectedModel()) << "nothing selected";
    // With no current row left after the deletion, new floors go to the front: Top,RF and then
    // Empty,Top,RF.
    EXPECT_TRUE(ctrl.addModel("Top"));
    EXPECT_TRUE(ctrl.addModel("Empty"));
    floors.clearAndSelected(0);
    // Stored floors keep the order of matching, so 2F followed by -1F is saved as 2F|-1F.
    EXPECT_TRUE(ctrl.addMatchedFloor(GuidText(2), "甲", "2F"));
    EXPECT_TRUE(ctrl.addMatchedFloor(GuidText(2), "甲", "-1F"));
    floors.clearAndSelected(2);
    EXPECT_TRUE(ctrl.addMatchedFloor(GuidText(3), "乙", "1F"));
    ASSERT_EQ(RowsText(floors), "Empty,Top,RF*@");

    // The flag drops rows without matched floors: Top is stored with false and left out with true.
    ctrl.saveMatchedFloorInfo(false);
    EXPECT_EQ(Stored(floorInfo->GetMatchedFloorInfo(GuidText(1))), "Empty:2=2F|-1F ;Top:;RF:3=RF|1F ");
    ctrl.saveMatchedFloorInfo(true);
    const std::string saved = "Empty:2=2F|-1F ;RF:3=RF|1F ";
    EXPECT_EQ(Stored(floorInfo->GetMatchedFloorInfo(GuidText(1))), saved) << "the empty row left out";
    EXPECT_EQ(RowsText(floors), "Empty,Top,RF*@") << "and kept in the dialog";

    // Reset and cancel: the stored floors stay and show again on the next opening.
    ctrl.resetFloorInfo();
    EXPECT_EQ(RowsText(floors), "-1F,1F,2F@,RF");
    ctrl.refillFloorInfo(GuidText(1));
    EXPECT_EQ(RowsText(floors), "Empty,RF");
    // Model 2's 1F comes back free, as neither stored row holds it.
    EXPECT_EQ(ListedFloors(ctrl.seletedProjFloor()), "-1F@2+,1F@2,2F@2+");
    EXPECT_EQ(Stored(floorInfo->GetMatchedFloorInfo(GuidText(1))), saved);

    // The floor configuration is in the store's saved project.
    ZKSmartDB::CZKDBProjMgr reader;
    reader.SetUpdateOnOpen(false);
    // A second manager has to read the project from its folder, so the comparison covers what was
    // written and not just the host object in memory.
    ZKSmartDB::IZKDBProj* reread = reader.OpenProj(fake::TestGuid(1), root.wide());
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(QString::fromStdWString(reread->GetFloorConfig()), QString::fromStdWString(host->GetFloorConfig()));
}

TEST_F(FloorMatching, TheChosenModelIndexSurvivesARefillAndIsNotRangeChecked) {
    ThreeModels();
    ctrl.refillFloorInfo(GuidText(1));
    QSignalSpy shown(&ctrl, &CFloorMatchedCtrl::seletedProjFloorChanged);
    ctrl.setSelectedProjIndex(1);
    ctrl.setSelectedProjIndex(1);
    EXPECT_EQ(shown.size(), 1) << "the same index again emits nothing";
    // Index 5 is accepted and simply lists no floors.
    ctrl.setSelectedProjIndex(5);
    EXPECT_TRUE(ctrl.seletedProjFloor().isEmpty());
    ctrl.setSelectedProjIndex(1);

    // A project with one model: the kept index names no model there.
    host = nullptr;
    Host(7);
    Attach(8, L"丁", {L"F1"});
    floorInfo->LoadFloorInfo(GuidText(7));
    ctrl.refillFloorInfo(GuidText(7));
    EXPECT_EQ(ctrl.allMatchedProj().size(), 1);
    // Index 1 is kept from the project before, while this one has a model at index 0 only.
    EXPECT_TRUE(ctrl.seletedProjFloor().isEmpty());
    ctrl.refillFloorInfo(GuidText(1));
    // Back in the first project the kept index names its second model again.
    EXPECT_EQ(ListedFloors(ctrl.seletedProjFloor()), "1F@3+,RF@3+");

    // A project without floor information: no rows and no models; saving stores nothing.
    ctrl.refillFloorInfo(GuidText(9));
    EXPECT_EQ(RowsText(floors), "");
    EXPECT_TRUE(ctrl.allMatchedProj().isEmpty());
    ctrl.saveMatchedFloorInfo(true);
    EXPECT_TRUE(floorInfo->GetMatchedFloorInfo(GuidText(9)).isEmpty());
}

}  // namespace
