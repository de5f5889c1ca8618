/*
 * Checks how a project's visibility manager keeps a visible flag per component type, applies it to
 * the loaded components and tells observers about changes. Each test starts with Load, which opens
 * and loads project 1 and fetches its manager, then changes flags and compares the manager's map,
 * the components' own state or the recorded observer lines. The observer is added only after
 * loading, so the lines cover what the test itself does.
 */
#include "framework/kernel/IFramework.h"
#include "plugins/engine/api/ICompMgr.h"
#include "plugins/engine/api/ICompVisibleMgr.h"
#include "plugins/engine/project/tests/ProjectFixture.h"
#include "testing/db/TestValues.h"

using namespace ProjectTest;
using QORA::UNIGINE::ICompVisibleMgr;

namespace {

class RecordingVisibleObserver : public QORA::UNIGINE::ICompVisibleObserver {
public:
    void OnAllVisibleChanged(bool v) override { lines.append(QString("All(") + (v ? "1" : "0") + ")"); }
    void OnCompVisibleChanged(const QString& t, bool v) override {
        lines.append("Type(" + t + "," + (v ? "1" : "0") + ")");
    }
    QStringList lines;
};

QORA::UNIGINE::IComp* Comp(int n) {
    auto* compMgr = dynamic_cast<QORA::UNIGINE::ICompMgr*>(
        QORA::GetFramework()->GetMgrObject(QString::fromLatin1(QORA::UNIGINE::kCompMgrName)));
    return compMgr->GetComp(QString::fromStdWString(ZKSmartDB::testing::TestGuid(n).GetText()));
}

}  // namespace

class Visibility : public ProjectFixture {
protected:
    // Project 1 with components 10001 (Type_A), 10002 (Type_A) and 10003 (Type_B), loaded.
    void Load(const wchar_t* type = L"CIM") {
        ASSERT_TRUE(AddDbProject(1, type, {"Type_A", "Type_A", "Type_B"}));
        Mgr().OpenProjects({Text(1)}, Root(), true);
        ASSERT_TRUE(Mgr().LoadProjects({Text(1)}));
        ASSERT_TRUE(LoadEnded(1));
        visible = Record(1)->GetCompVisibleMgr();
        // The same observer is added twice with different numbers, yet the tests expect one line
        // per change, so a repeated registration must not double the calls.
        visible->AddObserver(&changes, 5);
        visible->AddObserver(&changes, 9);
    }

    ICompVisibleMgr* visible = nullptr;
    RecordingVisibleObserver changes;
};

TEST_F(Visibility, LoadRecordsEveryTypeVisibleAndBimProjectsTheirImports) {
    Load();
    EXPECT_EQ(visible->GetVisibilityMap(), (QMap<QString, bool>{{"Type_A", true}, {"Type_B", true}}));
    EXPECT_EQ(visible->IsAllVisible(), 1);
    EXPECT_FALSE(visible->IsCompVisible("Type_Unknown"));

    ASSERT_TRUE(AddDbProject(2, L"BIM", {"Type_Wall"}));
    Mgr().OpenProjects({Text(2)}, Root(), true);
    ASSERT_TRUE(Mgr().LoadProjects({Text(2)}));
    ASSERT_TRUE(LoadEnded(2));
    // Only Type_Wall was added; the extra Type_ImportComp entry has to come from loading a BIM
    // project, as the CIM project above shows none.
    EXPECT_EQ(Record(2)->GetCompVisibleMgr()->GetVisibilityMap(),
              (QMap<QString, bool>{{"Type_ImportComp", true}, {"Type_Wall", true}}));
}

TEST_F(Visibility, TypesHideTheirComponentsOnceAndTellOnce) {
    Load();
    visible->SetCompVisible("Type_A", false);
    visible->SetCompVisible("Type_A", false);
    visible->SetCompVisible("", false);
    EXPECT_FALSE(Comp(10001)->IsVisible());
    EXPECT_FALSE(Comp(10002)->IsVisible());
    EXPECT_TRUE(Comp(10003)->IsVisible());
    EXPECT_FALSE(visible->IsCompVisible("Type_A"));
    visible->SetCompVisible("Type_X", false);
    EXPECT_TRUE(visible->GetVisibilityMap().contains("Type_X")) << "an unrecorded type is recorded hidden";
    // A type without a record reads as hidden, as Type_Unknown does in the first test, so showing
    // Type_Y is a change and gives a line.
    visible->SetCompVisible("Type_Y", true);
    EXPECT_TRUE(visible->IsCompVisible("Type_Y"));
    EXPECT_EQ(changes.lines, (QStringList{"Type(Type_A,0)", "Type(Type_X,0)", "Type(Type_Y,1)"}));
}

TEST_F(Visibility, ComponentsOfHiddenTypesStayHiddenWhateverTheCallerAsks) {
    Load();
    visible->SetCompVisible("Type_A", false);
    // 10001 stays hidden because Type_A is recorded hidden; 999 belongs to no component of the
    // project and must not disturb the others.
    visible->SetCompsVisible({Text(10001), Text(10003), Text(999)}, true);
    EXPECT_FALSE(Comp(10001)->IsVisible());
    EXPECT_TRUE(Comp(10003)->IsVisible());
    visible->SetCompsVisible({Text(10003)}, false);
    EXPECT_TRUE(Comp(10003)->IsVisible()) << "its type is recorded visible";
}

TEST_F(Visibility, AllVisibleSwitchShowsOrHidesEveryComponentOnce) {
    Load();
    visible->SetAllVisible(true);
    EXPECT_TRUE(changes.lines.isEmpty());
    visible->SetAllVisible(false);
    visible->SetAllVisible(false);
    EXPECT_EQ(visible->IsAllVisible(), 0);
    for (int n : {10001, 10002, 10003}) EXPECT_FALSE(Comp(n)->IsVisible()) << n;
    EXPECT_EQ(changes.lines, QStringList{"All(0)"});
    EXPECT_TRUE(visible->IsCompVisible("Type_A")) << "the recorded types keep their values";
    // One removal must undo both registrations: the next switch shows the components again but
    // adds no line.
    visible->RemoveObserver(&changes);
    visible->SetAllVisible(true);
    EXPECT_TRUE(Comp(10001)->IsVisible());
    EXPECT_EQ(changes.lines, QStringList{"All(0)"});
}
