// Selecting components in the engine view with the mouse: clicks, Ctrl-clicks,
// a click on empty ground, groups, filters and a dragged rectangle.
#include <QColor>

#include "plugins/biz/ISceneSelector.h"
#include "plugins/biz/tests/SceneFixture.h"
#include "plugins/engine/api/ICompMgr.h"

using QORA::UNIGINE::IComp;
using IdSet = std::set<std::wstring>;

namespace {

// Every notification as one line.
struct RecordingSelectObserver : BIZHUB::ISelectObserver {
    // Ids sit in an ordered set, so the line is the same whatever order the components were picked
    // in.
    void OnSelecting(const IdSet& requested) override { lines.push_back("selecting " + Text(requested)); }
    void OnSelectionChanged(const IdSet& selection) override { lines.push_back("changed " + Text(selection)); }
    void OnSelectionUnchanged() override { lines.push_back("unchanged"); }
    // Joins the ids with commas in set order. An empty set gives empty text, so a cleared
    // selection is recorded as "changed " with the trailing space. Each wide character is narrowed
    // on its own, which keeps ids intact as long as they are plain ASCII.
    static std::string Text(const IdSet& ids) {
        std::string text;
        for (const std::wstring& id : ids) text += (text.empty() ? "" : ",") + std::string(id.begin(), id.end());
        return text;
    }
    // Hands over the lines and leaves the list empty, so each check sees just the notifications
    // since the previous Take.
    std::vector<std::string> Take() { return std::exchange(lines, {}); }
    std::vector<std::string> lines;
};

class Selection : public BizScene {
protected:
    void SetUp() override {
        BizScene::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // asked for here before the selector is used.
        if (HasFatalFailure()) return;
        Selector()->AddSelectObserver(&observer);
    }
    void TearDown() override {
        // Unregistered before the base TearDown clears the selection, and before the observer dies
        // with the test object. The check covers a SetUp that ended before there was a selector.
        if (Selector()) Selector()->RemoveSelectObserver(&observer);
        BizScene::TearDown();
    }
    static IdSet Selected() {
        IdSet ids;
        Selector()->GetSelection(ids);
        return ids;
    }
    RecordingSelectObserver observer;
};

TEST_F(Selection, AClickSelectsAndHighlightsTheBoxAndAClickOnEmptyGroundClearsIt) {
    IComp* box = AddBox(1000, 1000);
    IComp* other = AddBox(1010, 1000);
    ASSERT_TRUE(box && other);
    const QPoint top = TopOf(box);
    // The colour before any click is the baseline for both the highlight and its disappearance.
    const QColor plain = Pixel(top);

    Click(top);
    EXPECT_EQ(Selected(), IdSet{box->GetGuid().toStdWString()});
    EXPECT_TRUE(box->IsSelected());
    EXPECT_FALSE(other->IsSelected());
    // The highlight reaches the screen with a later frame, so frames must be drawn before the
    // pixel is read again.
    Frames();
    EXPECT_NE(Pixel(top), plain) << Pixel(top).name().toStdString();
    const std::string id = box->GetGuid().toStdString();
    EXPECT_EQ(observer.Take(), (std::vector<std::string>{"selecting " + id, "changed " + id}));

    // Clicking the selected box again still announces the request, but ends in "unchanged" because
    // the resulting set is the same.
    Click(top);
    EXPECT_EQ(observer.Take(), (std::vector<std::string>{"selecting " + id, "unchanged"}));

    // The box covers 998 to 1002 on both axes, so (980, 1020, 0) is bare ground. Clearing reports
    // the change without a "selecting" line before it.
    Click(PixelOf(CZKIMPosition(980, 1020, 0)));
    EXPECT_TRUE(Selected().empty());
    EXPECT_FALSE(box->IsSelected());
    EXPECT_EQ(observer.Take(), (std::vector<std::string>{"changed "}));
    Frames();
    EXPECT_EQ(Pixel(top), plain) << Pixel(top).name().toStdString();
}

TEST_F(Selection, ACtrlClickAddsToTheSelection) {
    IComp* first = AddBox(1000, 1000);
    IComp* second = AddBox(1010, 1000);
    ASSERT_TRUE(first && second);
    // The selector outlives the test, so the mode set here has to be put back to 0 at the end, or
    // later tests would start with it.
    Selector()->SetSelectMode(1);
    Click(TopOf(first));
    Click(TopOf(second), Qt::ControlModifier);
    EXPECT_EQ(Selected(), Ids({first, second}));
    // Ctrl-clicking a selected component keeps it.
    Click(TopOf(first), Qt::ControlModifier);
    EXPECT_EQ(Selected(), Ids({first, second}));
    Selector()->SetSelectMode(0);
}

TEST_F(Selection, ADeletedComponentIsNoLongerSelected) {
    IComp* kept = AddBox(1000, 1000);
    IComp* deleted = AddBox(1010, 1000);
    ASSERT_TRUE(kept && deleted);
    Selector()->SetSelectMode(1);
    Click(TopOf(kept));
    Click(TopOf(deleted), Qt::ControlModifier);
    ASSERT_EQ(Selected(), Ids({kept, deleted}));
    const IdSet keptOnly = Ids({kept});
    // The guid is read from the component before the deletion, and the expected set was built
    // beforehand from the kept one alone.
    Comps()->DeleteComps({deleted->GetGuid()}, true);
    EXPECT_EQ(Selected(), keptOnly);
    IdSet groups, compsAndGroups;
    Selector()->GetSelectedGroups(groups);
    Selector()->GetSelectedCompsAndGroups(compsAndGroups);
    // Neither box was put in a group, yet the group query returns the kept one: a component
    // without a group is reported under its own id.
    EXPECT_EQ(groups, keptOnly);
    EXPECT_EQ(compsAndGroups, keptOnly);
    Selector()->SetSelectMode(0);
}

TEST_F(Selection, AGroupIsSelectedAsItsHeadWithEveryMemberHighlighted) {
    IComp* head = AddBox(1000, 1000);
    IComp* member = AddBox(1010, 1000);
    ASSERT_TRUE(head && member);
    // The group is linked both ways before the click: both boxes carry the head's guid as group
    // id, and the head lists the member in PA_Children.
    head->SetGroupId(head->GetGuid(), false);
    member->SetGroupId(head->GetGuid(), false);
    head->SetParam("PA_Children", member->GetGuid(), false);

    // The click lands on the member, but the selection names just the head, while the highlight
    // covers both.
    Click(TopOf(member));
    QList<QString> ids;
    Selector()->GetSelectedCompIds(ids);
    EXPECT_EQ(ids, QList<QString>{head->GetGuid()});
    EXPECT_TRUE(head->IsSelected());
    EXPECT_TRUE(member->IsSelected());
    IdSet groups;
    Selector()->GetSelectedGroups(groups);
    EXPECT_EQ(groups, Ids({head}));
}

TEST_F(Selection, FiltersKeepTheirComponentsOut) {
    IComp* kept = AddBox(1000, 1000);
    IComp* refused = AddBox(1010, 1000);
    ASSERT_TRUE(kept && refused);
    const QString refusedGuid = refused->GetGuid();
    // A filter that returns true keeps the component out. It is tried below through a click and
    // through a direct SelectComps call.
    Selector()->AddSelectFilter("b", [&](IComp* comp) { return comp->GetGuid() == refusedGuid; });
    // An empty filter is not kept.
    Selector()->AddSelectFilter("a", {});
    EXPECT_FALSE(Selector()->GetSelectFilter("a"));

    Click(TopOf(refused));
    EXPECT_TRUE(Selected().empty());
    Selector()->SelectComps(Ids({kept, refused}));
    EXPECT_EQ(Selected(), Ids({kept}));
    // Ids without a component never enter the selection.
    Selector()->SelectComps({L"no-such-component"});
    QList<QString> ids;
    // The kept box was selected just before, so an empty result also shows that SelectComps
    // replaces the old selection even when no id is usable.
    Selector()->GetSelectedCompIds(ids);
    EXPECT_TRUE(ids.isEmpty());
}

TEST_F(Selection, ARectangleSelectsExactlyTheBoxesInsideIt) {
    // With size 2 the boxes span x 989 to 991, 999 to 1001 and 1011 to 1013. The rectangle runs
    // from 986 to 1005, so it takes in the first two and ends before the third.
    IComp* left = AddBox(990, 1000, 2);
    IComp* middle = AddBox(1000, 1000, 2);
    IComp* right = AddBox(1012, 1000, 2);
    ASSERT_TRUE(left && middle && right);
    Selector()->SetSelectMode(1);
    const QPoint from = PixelOf(CZKIMPosition(986, 996, 0)), to = PixelOf(CZKIMPosition(1005, 1004, 3));
    Press(from);
    // Moves in quarters of the way with the button held; the fourth step lands exactly on the end
    // point, where the button is released.
    for (int step = 1; step <= 4; ++step) Move(from + (to - from) * step / 4, Qt::LeftButton);
    Release(to);
    EXPECT_EQ(Selected(), Ids({left, middle}));
    // A release two pixels off the press is a click.
    Press(TopOf(right));
    Release(TopOf(right) + QPoint(1, 1));
    EXPECT_EQ(Selected(), Ids({right}));
    Selector()->SetSelectMode(0);
}

}  // namespace
