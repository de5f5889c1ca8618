// The floor-matching dialog's working copy without a window: the custom floor
// rows with their selection, moves and matched real floors, and the
// controller over the floor information of a BIM project whose attached
// models were made in the model database: fill, match, unmatch, delete, reset
// and save.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>

#include <initializer_list>
#include <set>
#include <string>

#include "core/db/base/IZKDBBimMgr.h"
#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "plugins/home/CFloorInfoMgr.h"
#include "plugins/home/CFloorMatchedCtrl.h"
#include "plugins/home/CFloorTempModel.h"
#include "plugins/home/CHomeApp.h"
#include "testing/TempDir.h"
#include "testing/db/TestValues.h"
#include "testing/qt/QtTestApp.h"

namespace {

using HalvoEditor::CFloorInfoMgr;
using HalvoEditor::CFloorMatchedCtrl;
using HalvoEditor::CFloorTempModel;
using HalvoEditor::TFloorRow;
using HalvoEditor::TProjFloor;
using Mapping = QMap<QString, QStringList>;
namespace fake = ZKSmartDB::testing;

QString GuidText(int n) { return QString::fromStdWString(fake::TestGuid(n).GetText()); }

// The rows' names, the selected ones marked with "*" and the current one with "@".
std::string RowsText(const CFloorTempModel& model) {
    std::string text;
    for (int row = 0; row < model.rowCount(); ++row) {
        auto* item = model.data(model.index(row), Qt::UserRole).value<HalvoEditor::CFloorTempData*>();
        if (!text.empty()) text += ",";
        text += item->floorName().toStdString() + (item->isSelected() ? "*" : "") +
                (row == model.currentIndex() ? "@" : "");
    }
    return text;
}

void SetRowNames(CFloorTempModel& model, std::initializer_list<const char*> names) {
    QList<TFloorRow> rows;
    for (const char* name : names) rows.append(TFloorRow{name, {}});
    model.setFloorRows(rows);
}

// "floor@model" per matched floor the property lists.
std::string ListedFloors(const QJsonArray& floors) {
    std::string text;
    for (const QJsonValue& floor : floors) {
        if (!text.empty()) text += ",";
        text += floor["floorName"].toString().toStdString() + "@" + floor["projGuid"].toString().right(1).toStdString();
        if (floor.toObject().contains("isMatched") && floor["isMatched"].toBool()) text += "+";
    }
    return text;
}

TEST(FloorTempModel, ClicksSelectRowsAndOnlyAPlainClickMakesARowCurrent) {
    qtTestApp();
    struct Step {
        const char* click;  // "plain", "ctrl", "region"
        int first;
        int second;
        const char* rows;
    };
    const Step steps[] = {{"plain", 2, 0, "A,B,C*@,D,E,F"},  {"plain", 6, 0, "A,B,C*@,D,E,F"},
                          {"ctrl", 4, 0, "A,B,C*,D,E*,F"},    {"ctrl", 2, 0, "A,B,C,D,E*,F"},
                          {"region", 5, 2, "A,B,C*,D*,E*,F*"}, {"region", 1, 6, "A,B,C*,D*,E*,F*"},
                          {"plain", 0, 0, "A*@,B,C,D,E,F"},   {"region", -1, 3, "A*@,B,C,D,E,F"},
                          {"region", 3, 3, "A,B,C,D*,E,F"}};
    CFloorTempModel model;
    SetRowNames(model, {"A", "B", "C", "D", "E", "F"});
    for (const Step& step : steps) {
        const std::string click = step.click;
        if (click == "plain") model.clearAndSelected(step.first);
        else if (click == "ctrl") model.ctrlSelected(step.first);
        else model.regionSelected(step.first, step.second);
        EXPECT_EQ(RowsText(model), step.rows) << click << " " << step.first << " " << step.second;
    }
    EXPECT_TRUE(model.curMatchedFloors().isEmpty());
    EXPECT_FALSE(model.changeFloorName("X")) << "no current row";
    EXPECT_FALSE(model.addCurMatchedFloor(GuidText(2), "m", "1F"));
    EXPECT_EQ(model.roleNames(), (QHash<int, QByteArray>{{256, "listData"}}));
    EXPECT_FALSE(model.data(model.index(0), Qt::DisplayRole).isValid());
}

TEST(FloorTempModel, RowsAreAddedBelowTheCurrentRowRenamedAndMovedWithTheirSelection) {
    qtTestApp();
    CFloorTempModel model;
    SetRowNames(model, {"A", "B", "C"});
    EXPECT_TRUE(model.addModel("N0"));
    EXPECT_EQ(RowsText(model), "N0,A,B,C") << "without a current row at the top";
    model.clearAndSelected(2);
    EXPECT_TRUE(model.addModel("N1"));
    EXPECT_EQ(RowsText(model), "N0,A,B*@,N1,C");
    EXPECT_FALSE(model.addModel("A"));
    EXPECT_TRUE(model.addModel("a")) << "letter case counts";
    EXPECT_EQ(model.rowCount(), 6);

    auto* current = model.data(model.index(2), Qt::UserRole).value<HalvoEditor::CFloorTempData*>();
    QSignalSpy renamed(current, &HalvoEditor::CFloorTempData::floorNameChanged);
    EXPECT_TRUE(model.changeFloorName("B"));
    EXPECT_TRUE(renamed.isEmpty()) << "its own name changes nothing";
    EXPECT_FALSE(model.changeFloorName("C"));
    EXPECT_TRUE(model.changeFloorName("B2"));
    EXPECT_EQ(renamed.size(), 1);

    model.ctrlSelected(5);
    model.clearAndSelected(0);
    QSignalSpy moved(&model, &CFloorTempModel::curMatchedFloorsChanged);
    model.moveUpCurrentModel();
    EXPECT_TRUE(moved.isEmpty()) << "the first row goes no higher";
    model.movedownCurrentModel();
    model.movedownCurrentModel();
    EXPECT_EQ(RowsText(model), "A,B2,N0*@,a,N1,C");
    EXPECT_EQ(moved.size(), 2);
    model.ctrlSelected(5);
    model.clearAndSelected(5);
    model.movedownCurrentModel();
    EXPECT_EQ(RowsText(model), "A,B2,N0,a,N1,C*@") << "the last row goes no lower";
    model.moveUpCurrentModel();
    EXPECT_EQ(RowsText(model), "A,B2,N0,a,C*@,N1");

    model.regionSelected(1, 2);
    model.removeSelectedModel();
    EXPECT_EQ(RowsText(model), "A,a,C,N1");
    EXPECT_EQ(model.currentIndex(), -1);
}

TEST(FloorTempModel, MatchedFloorsListByModelAndAreRemovedFromTheFirstRowHoldingThem) {
    qtTestApp();
    CFloorTempModel model;
    SetRowNames(model, {"G", "H", "I", "J"});
    model.clearAndSelected(1);
    EXPECT_TRUE(model.addCurMatchedFloor(GuidText(3), "乙", "1F"));
    EXPECT_TRUE(model.addCurMatchedFloor(GuidText(2), "甲", "2F"));
    EXPECT_TRUE(model.addCurMatchedFloor(GuidText(2), "甲", "1F"));
    EXPECT_EQ(ListedFloors(model.curMatchedFloors()), "2F@2,1F@2,1F@3") << "models by GUID text";
    EXPECT_EQ(model.curMatchedFloors()[2].toObject(),
              (QJsonObject{{"floorName", "1F"}, {"projGuid", GuidText(3)}, {"projName", "乙"}}));
    model.clearAndSelected(3);
    EXPECT_TRUE(model.addCurMatchedFloor(GuidText(2), "甲", "1F"));

    QSignalSpy changed(&model, &CFloorTempModel::curMatchedFloorsChanged);
    model.removeMatchedFloor(GuidText(4), "1F");
    EXPECT_TRUE(changed.isEmpty()) << "held by no row";
    model.removeMatchedFloor(GuidText(2), "1F");
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(ListedFloors(model.curMatchedFloors()), "1F@2") << "the current row 3 keeps its floor";
    QList<TFloorRow> rows = model.getAllFloorRows();
    EXPECT_EQ(rows[1].matchedFloors.keys(), (QStringList{GuidText(2), GuidText(3)}));
    EXPECT_EQ(rows[1].matchedFloors[GuidText(2)].size(), 1);

    EXPECT_TRUE(model.removeCurMatchedFloor(GuidText(2), "1F"));
    EXPECT_TRUE(model.getAllFloorRows()[3].matchedFloors.isEmpty()) << "no key keeps an empty list";

    model.ctrlSelected(1);
    model.ctrlSelected(0);
    rows = model.getSelectedFloorRows();
    ASSERT_EQ(rows.size(), 3) << "with row 3 of the last plain click";
    EXPECT_EQ(rows[1].floorName, "H");
    EXPECT_EQ(rows[1].matchedFloors.size(), 2);
    model.clearAndSelected(3);
    SetRowNames(model, {"X", "Y"});
    EXPECT_EQ(RowsText(model), "X,Y") << "the old index names no row";
    SetRowNames(model, {"X", "Y", "Z", "W"});
    EXPECT_EQ(RowsText(model), "X,Y,Z,W@") << "with enough rows the index names one again, unselected";
}

// A BIM project in a temporary folder with attached models made elsewhere,
// its floor information loaded by the registry's floor-information manager.
class FloorMatching : public ::testing::Test {
protected:
    void SetUp() override {
        qtTestApp();
        ASSERT_TRUE(ZKSmartDB::GetIDBDirector()->InitProjMgr(L""));
        mgr = ZKSmartDB::GetIDBDirector()->GetProjMgr();
        mgr->SetUpdateOnOpen(false);
        floorInfo = HalvoEditor::CHomeApp::GetInstance().AddMgr<CFloorInfoMgr>(5);
    }
    void TearDown() override {
        HalvoEditor::CHomeApp::GetInstance().UnInit();
        ZKSmartDB::FreeIDBDirector();
    }
    void Host(int n) {
        host = mgr->CreateProj(fake::TestGuid(n), L"BIM工程", L"BIM", {}, root.wide());
        ASSERT_NE(host, nullptr);
    }
    void Attach(int n, const wchar_t* name, std::initializer_list<const wchar_t*> floors) {
        ZKSmartDB::CZKDBProjMgr other;
        other.SetUpdateOnOpen(false);
        ZKSmartDB::IZKDBProj* model = other.CreateProj(fake::TestGuid(n), name, L"MODEL", {}, source.wide());
        ASSERT_NE(model, nullptr);
        ZKSmartDB::LevelInfoMap levels;
        int order = 0;
        for (const wchar_t* floor : floors) levels[floor] = ZKSmartDB::SZKDBLevelInfo{3.0 * order, 3.0, order++};
        if (!levels.empty()) model->SetLevelInfoMap(levels);
        ASSERT_TRUE(other.SaveChange());
        ASSERT_NE(host->GetBimMgr()->AddBimProjByCopy(fake::TestGuid(n), source.wide()), nullptr);
    }
    // Two models sharing "1F" and one without floors.
    void ThreeModels() {
        Host(1);
        Attach(3, L"乙", {L"1F", L"RF"});
        Attach(2, L"甲", {L"-1F", L"1F", L"2F"});
        Attach(4, L"丙", {});
        floorInfo->LoadFloorInfo(GuidText(1));
        floorInfo->SetMatchedFloorInfo(GuidText(1), {});
    }
    // The custom floors with the real floors matched to them, as stored.
    static std::string Stored(const QList<CFloorInfoMgr::TCustomFloorName>& floors) {
        std::string text;
        for (const auto& floor : floors) {
            text += (text.empty() ? "" : ";") + floor.floorName.toStdString() + ":";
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
    EXPECT_EQ(ListedFloors(ctrl.seletedProjFloor()), "-1F@2+,1F@2+,2F@2+") << "the first model, every floor matched";

    floors.clearAndSelected(1);
    EXPECT_EQ(ListedFloors(floors.curMatchedFloors()), "1F@2,1F@3");
    EXPECT_TRUE(ctrl.addModel("地下"));
    ctrl.moveUpCurrentModel();
    EXPECT_EQ(RowsText(floors), "1F*@,-1F,地下,2F,RF");
    floors.clearAndSelected(2);
    // Freed from the row holding it, which is not the current one.
    ctrl.removeFloorMatchedInfo(GuidText(2), "-1F");
    EXPECT_EQ(ListedFloors(ctrl.seletedProjFloor()), "-1F@2,1F@2+,2F@2+");
    EXPECT_TRUE(floors.getAllFloorRows()[1].matchedFloors.isEmpty());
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
    floors.regionSelected(0, 2);
    EXPECT_TRUE(ctrl.removeSelectedModel());
    EXPECT_EQ(RowsText(floors), "RF");
    EXPECT_EQ(ListedFloors(ctrl.seletedProjFloor()), "-1F@2,1F@2,2F@2") << "their real floors freed";
    EXPECT_FALSE(ctrl.removeSelectedModel()) << "nothing selected";
    EXPECT_TRUE(ctrl.addModel("Top"));
    EXPECT_TRUE(ctrl.addModel("Empty"));
    floors.clearAndSelected(0);
    EXPECT_TRUE(ctrl.addMatchedFloor(GuidText(2), "甲", "2F"));
    EXPECT_TRUE(ctrl.addMatchedFloor(GuidText(2), "甲", "-1F"));
    floors.clearAndSelected(2);
    EXPECT_TRUE(ctrl.addMatchedFloor(GuidText(3), "乙", "1F"));
    ASSERT_EQ(RowsText(floors), "Empty,Top,RF*@");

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
    EXPECT_EQ(ListedFloors(ctrl.seletedProjFloor()), "-1F@2+,1F@2,2F@2+");
    EXPECT_EQ(Stored(floorInfo->GetMatchedFloorInfo(GuidText(1))), saved);

    // The floor configuration is in the store's saved project.
    ZKSmartDB::CZKDBProjMgr reader;
    reader.SetUpdateOnOpen(false);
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
    EXPECT_TRUE(ctrl.seletedProjFloor().isEmpty());
    ctrl.refillFloorInfo(GuidText(1));
    EXPECT_EQ(ListedFloors(ctrl.seletedProjFloor()), "1F@3+,RF@3+");

    // A project without floor information: no rows and no models; saving stores nothing.
    ctrl.refillFloorInfo(GuidText(9));
    EXPECT_EQ(RowsText(floors), "");
    EXPECT_TRUE(ctrl.allMatchedProj().isEmpty());
    ctrl.saveMatchedFloorInfo(true);
    EXPECT_TRUE(floorInfo->GetMatchedFloorInfo(GuidText(9)).isEmpty());
}

}  // namespace
