// The working copy of the custom floors: rows with their selection and
// current row, added, renamed, moved and removed, and the real floors matched
// to them.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStringList>

#include <initializer_list>
#include <string>

#include "framework/bizshared/CFloorTempModel.h"
#include "framework/bizshared/tests/FloorMatchTexts.h"
#include "testing/qt/QtTestApp.h"

namespace {

using namespace BIZSHARED::FLOORINFO;

// One digit for n keeps the text at GUID length and makes that digit the last character, which is
// what ListedFloors prints after "@".
QString GuidText(int n) { return QStringLiteral("00000000-0000-0000-0000-00000000000%1").arg(n); }

// Replaces the whole row list with rows that have no matched floors. The model's current index
// outlives the call, which the end of the third test relies on.
void SetRowNames(CFloorTempModel& model, std::initializer_list<const char*> names) {
    QList<TFloorRow> rows;
    for (const char* name : names) rows.append(TFloorRow{name, {}});
    model.setFloorRows(rows);
}

// The steps run on one model, so each expected text builds on the state the step before it left.
// With six rows, index 6 and index -1 are out of range, and such a click leaves selection and
// current row as they were.
TEST(FloorTempModel, ClicksSelectRowsAndOnlyAPlainClickMakesARowCurrent) {
    qtTestApp();
    struct Step {
        const char* click;  // "plain", "ctrl", "region"
        int first;
        int second;
        const char* rows;
    };
    // A plain click on 2 selects C alone and makes it current. Ctrl on 4 adds E and takes the
    // current mark away, and ctrl on 2 then toggles C off. Region 5 to 2 is given backwards, still
    // covers rows 2 to 5 and replaces the earlier selection.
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
    // The last region click left no current row, so the calls that work on the current row list
    // nothing or refuse.
    EXPECT_TRUE(model.curMatchedFloors().isEmpty());
    EXPECT_FALSE(model.changeFloorName("X")) << "no current row";
    EXPECT_FALSE(model.addCurMatchedFloor(GuidText(2), "m", "1F"));
    // 256 is Qt::UserRole, the role through which RowsText fetches the row objects; the display
    // role yields an invalid QVariant.
    EXPECT_EQ(model.roleNames(), (QHash<int, QByteArray>{{256, "listData"}}));
    EXPECT_FALSE(model.data(model.index(0), Qt::DisplayRole).isValid());
}

TEST(FloorTempModel, RowsAreAddedBelowTheCurrentRowRenamedAndMovedWithTheirSelection) {
    qtTestApp();
    CFloorTempModel model;
    SetRowNames(model, {"A", "B", "C"});
    EXPECT_TRUE(model.addModel("N0"));
    EXPECT_EQ(RowsText(model), "N0,A,B,C") << "without a current row at the top";
    // N0 at the top has shifted the rows, so index 2 is now B, and N1 has to land at index 3.
    model.clearAndSelected(2);
    EXPECT_TRUE(model.addModel("N1"));
    EXPECT_EQ(RowsText(model), "N0,A,B*@,N1,C");
    EXPECT_FALSE(model.addModel("A"));
    // The new "a" goes directly below B and so above N1, giving N0, A, B, a, N1, C, the order the
    // moves below start from.
    EXPECT_TRUE(model.addModel("a")) << "letter case counts";
    EXPECT_EQ(model.rowCount(), 6);

    // The spy watches the row object itself, because a rename is announced by the row and not by
    // the model.
    auto* current = model.data(model.index(2), Qt::UserRole).value<CFloorTempData*>();
    QSignalSpy renamed(current, &CFloorTempData::floorNameChanged);
    EXPECT_TRUE(model.changeFloorName("B"));
    EXPECT_TRUE(renamed.isEmpty()) << "its own name changes nothing";
    EXPECT_FALSE(model.changeFloorName("C"));
    EXPECT_TRUE(model.changeFloorName("B2"));
    EXPECT_EQ(renamed.size(), 1);

    // The plain click on row 0 has to drop both B2 and the C just added by ctrl. The spy comes
    // after the clicks, since a change of the current row can emit the same signal.
    model.ctrlSelected(5);
    model.clearAndSelected(0);
    QSignalSpy moved(&model, &CFloorTempModel::curMatchedFloorsChanged);
    model.moveUpCurrentModel();
    EXPECT_TRUE(moved.isEmpty()) << "the first row goes no higher";
    // N0 goes from index 0 to 2, past A and then B2, with one signal per move. Its selection and
    // the current mark travel with it.
    model.movedownCurrentModel();
    model.movedownCurrentModel();
    EXPECT_EQ(RowsText(model), "A,B2,N0*@,a,N1,C");
    EXPECT_EQ(moved.size(), 2);
    // Ctrl leaves N0 and C selected with no current row; the plain click on the already selected C
    // must keep C, make it current and deselect N0.
    model.ctrlSelected(5);
    model.clearAndSelected(5);
    model.movedownCurrentModel();
    EXPECT_EQ(RowsText(model), "A,B2,N0,a,N1,C*@") << "the last row goes no lower";
    model.moveUpCurrentModel();
    EXPECT_EQ(RowsText(model), "A,B2,N0,a,C*@,N1");

    // The region replaces the selection of C by B2 and N0, so C survives the removal although it
    // was current just before.
    model.regionSelected(1, 2);
    model.removeSelectedModel();
    EXPECT_EQ(RowsText(model), "A,a,C,N1");
    EXPECT_EQ(model.currentIndex(), -1);
}

TEST(FloorTempModel, MatchedFloorsListByModelAndAreRemovedFromTheFirstRowHoldingThem) {
    qtTestApp();
    CFloorTempModel model;
    SetRowNames(model, {"G", "H", "I", "J"});
    // Row 1 gets the model ending in 3 first, yet the one ending in 2 is listed first. Within a
    // model the floors keep the order they were added in, 2F before 1F.
    model.clearAndSelected(1);
    EXPECT_TRUE(model.addCurMatchedFloor(GuidText(3), "乙", "1F"));
    EXPECT_TRUE(model.addCurMatchedFloor(GuidText(2), "甲", "2F"));
    EXPECT_TRUE(model.addCurMatchedFloor(GuidText(2), "甲", "1F"));
    EXPECT_EQ(ListedFloors(model.curMatchedFloors()), "2F@2,1F@2,1F@3") << "models by GUID text";
    EXPECT_EQ(model.curMatchedFloors()[2].toObject(),
              (QJsonObject{{"floorName", "1F"}, {"projGuid", GuidText(3)}, {"projName", "乙"}}));
    // Rows 1 and 3 now both hold floor 1F of the model ending in 2, which sets up the question of
    // which one a removal takes.
    model.clearAndSelected(3);
    EXPECT_TRUE(model.addCurMatchedFloor(GuidText(2), "甲", "1F"));

    QSignalSpy changed(&model, &CFloorTempModel::curMatchedFloorsChanged);
    model.removeMatchedFloor(GuidText(4), "1F");
    EXPECT_TRUE(changed.isEmpty()) << "held by no row";
    // The search runs from the top and not from the current row, so row 1 loses the floor. The
    // signal comes even though the current row's own list stays the same.
    model.removeMatchedFloor(GuidText(2), "1F");
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(ListedFloors(model.curMatchedFloors()), "1F@2") << "the current row 3 keeps its floor";
    QList<TFloorRow> rows = model.getAllFloorRows();
    // The key ending in 2 stays because 2F is still listed under it.
    EXPECT_EQ(rows[1].matchedFloors.keys(), (QStringList{GuidText(2), GuidText(3)}));
    EXPECT_EQ(rows[1].matchedFloors[GuidText(2)].size(), 1);

    EXPECT_TRUE(model.removeCurMatchedFloor(GuidText(2), "1F"));
    EXPECT_TRUE(model.getAllFloorRows()[3].matchedFloors.isEmpty()) << "no key keeps an empty list";

    // Ctrl clicks add rows 1 and 0 to row 3. The result is in row order and not click order, so
    // rows[1] is H although it was clicked before G.
    model.ctrlSelected(1);
    model.ctrlSelected(0);
    rows = model.getSelectedFloorRows();
    ASSERT_EQ(rows.size(), 3) << "with row 3 of the last plain click";
    EXPECT_EQ(rows[1].floorName, "H");
    EXPECT_EQ(rows[1].matchedFloors.size(), 2);
    // Index 3 stays stored while the list shrinks to two rows and grows back to four, so W shows
    // as current without having been clicked.
    model.clearAndSelected(3);
    SetRowNames(model, {"X", "Y"});
    EXPECT_EQ(RowsText(model), "X,Y") << "the old index names no row";
    SetRowNames(model, {"X", "Y", "Z", "W"});
    EXPECT_EQ(RowsText(model), "X,Y,Z,W@") << "with enough rows the index names one again, unselected";
}

// Each test starts with a new model of three floors, none of them current or selected and none
// with matched floors.
class FloorList : public ::testing::Test {
protected:
    void SetUp() override {
        qtTestApp();
        model.setFloorRows({{"1F", {}}, {"2F", {}}, {"3F", {}}});
    }
    QStringList Names() const {
        QStringList names;
        for (const TFloorRow& floor : model.getAllFloorRows()) names << floor.floorName;
        return names;
    }
    CFloorTempModel model;
};

// B1 goes to the top for want of a current floor, which makes index 2 the floor 2F and puts M at
// index 3. Index 5 at the end is one past the last of five rows.
TEST_F(FloorList, AddsAfterTheCurrentFloorRefusesUsedNamesAndRenamesOnlyTheCurrent) {
    EXPECT_EQ(model.roleNames(), (QHash<int, QByteArray>{{256, "listData"}}));
    EXPECT_FALSE(model.changeFloorName("X"));
    EXPECT_TRUE(model.addModel("B1"));
    EXPECT_FALSE(model.addModel("2F"));
    model.clearAndSelected(2);
    EXPECT_TRUE(model.addModel("M"));
    EXPECT_EQ(Names(), (QStringList{"B1", "1F", "2F", "M", "3F"}));
    EXPECT_TRUE(model.changeFloorName("2F")) << "its own name";
    EXPECT_FALSE(model.changeFloorName("3F"));
    EXPECT_TRUE(model.changeFloorName("二层"));
    EXPECT_EQ(model.data(model.index(2), 256).value<CFloorTempData*>()->floorName(), "二层");
    EXPECT_FALSE(model.data(model.index(5), 256).isValid());
}

// Three moves down are asked for but three rows allow two, so the third must leave 1F at index 2.
TEST_F(FloorList, MovesStopAtTheEndsAndSelectionsClearTheCurrentFloor) {
    model.clearAndSelected(0);
    model.moveUpCurrentModel();
    EXPECT_EQ(Names(), (QStringList{"1F", "2F", "3F"}));
    model.movedownCurrentModel();
    model.movedownCurrentModel();
    model.movedownCurrentModel();
    EXPECT_EQ(Names(), (QStringList{"2F", "3F", "1F"}));
    EXPECT_EQ(model.currentIndex(), 2);

    QSignalSpy current(&model, &CFloorTempModel::curMatchedFloorsChanged);
    // Region 2 to 1 selects rows 1 and 2, and ctrl on 0 completes all three. Ctrl on 2 then takes
    // 1F out again, so the removal leaves just that floor.
    model.regionSelected(2, 1);
    EXPECT_EQ(model.currentIndex(), -1);
    EXPECT_EQ(current.count(), 1);
    model.ctrlSelected(0);
    EXPECT_EQ(model.getSelectedFloorRows().size(), 3);
    model.ctrlSelected(2);
    model.removeSelectedModel();
    EXPECT_EQ(Names(), (QStringList{"1F"}));
}

TEST_F(FloorList, MatchedFloorsAreListedByProjectAndRemovedFromTheFirstFloorHoldingThem) {
    EXPECT_FALSE(model.addCurMatchedFloor("m1", "模型", "F1")) << "no current floor";
    model.clearAndSelected(1);
    // The same floor added twice is held twice: two F1 under m2 and one B1 under m1 make the three
    // entries below. One removal takes one F1, which is why the key m2 remains, while m1 loses its
    // only floor and its key.
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(model.addCurMatchedFloor("m2", "模型2", "F1"));
    EXPECT_TRUE(model.addCurMatchedFloor("m1", "模型1", "B1"));
    const QJsonArray shown = model.curMatchedFloors();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown.at(0).toObject(), (QJsonObject{{"floorName", "B1"}, {"projGuid", "m1"}, {"projName", "模型1"}}));
    model.removeMatchedFloor("m2", "F1");
    model.removeCurMatchedFloor("m1", "B1");
    EXPECT_EQ(model.getAllFloorRows().at(1).matchedFloors.keys(), QStringList{"m2"}) << "an emptied project's key goes";
}

}  // namespace
