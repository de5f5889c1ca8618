// The component object over database components: kinds, setters and their
// notifications, the children walk of the display operations.
#include <QColor>

#include <functional>

#include "plugins/engine/comp/CNWComp.h"
#include "plugins/engine/comp/CompGuids.h"
#include "plugins/engine/comp/tests/CompFixture.h"
#include "testing/db/TestValues.h"

namespace CompTest {
namespace {

class CompTest : public CompFixture {
protected:
    // The components must be in the database before this call, because the manager builds its
    // wrappers from what the project holds at that moment. The result is component 1, or null when
    // it was not loaded, so some tests assert on it first.
    IComp* Load()
    {
        mgr->LoadProjectComps(ProjGuid());
        return Comp(1);
    }
};

// One row sets three texts and lists the answers expected for them. The flags are filled by
// position, so a new one must be added at the same place in every row.
struct KindCase {
    const wchar_t* projectType;
    QString type;
    QString inner;
    bool folder, bimMode, simplify, cover, tile, model, dwg;
};

// The wrappers are built straight over database components, without a load. The last two rows pin
// the exact match: lower-case "type_folder" and "Type_Folder " with a trailing space are both no
// folder. The tile kind follows the project type in these rows: it holds for CIM even with an
// empty type, and fails for 3DTILES even with "type_tile".
TEST_F(CompTest, KindsComeFromTheTypeTextsExactly)
{
    const KindCase cases[] = {
        {L"CIM", "Type_Tile", "Type_Folder", true, false, false, false, true, false, false},
        {L"CIM", "Type_Qxsy", "", false, false, false, false, true, false, false},
        {L"CIM", "Type_I3s", "Type_BimMode", false, true, false, false, true, false, false},
        {L"CIM", "", "Type_CoverComp", false, false, false, true, true, false, false},
        {L"CIM", "", "Type_HoleComp", false, false, false, false, true, false, false},
        {L"CIM", "", "Type_FlattenComp", false, false, false, false, true, false, false},
        {L"CIM", "", "Type_WaterMeshComp", false, false, false, false, true, false, false},
        {L"MODEL", "", "Type_SimplifyMode", false, false, true, false, false, true, false},
        {L"3DTILES", "type_tile", "type_folder", false, false, false, false, false, true, false},
        {L"DWG", "", "Type_Folder ", false, false, false, false, false, true, true},
    };
    // Raised before use, so the ten rows take components 101 to 110 and no GUID repeats within the
    // shared project.
    int n = 100;
    for (const KindCase& c : cases) {
        SCOPED_TRACE(QString("%1 %2 %3").arg(QString::fromWCharArray(c.projectType), c.type, c.inner).toStdString());
        // All rows share one project, so its type is overwritten here before the row's wrapper is
        // asked anything.
        project->SetType(c.projectType);
        ZKSmartDB::IZKDBComp* db = AddDbComp(project, ++n, c.type);
        QORA::UNIGINE::CNWComp comp(db, mgr.get());
        comp.SetInnerType(c.inner);
        EXPECT_EQ(comp.IsFolder(), c.folder);
        EXPECT_EQ(comp.IsBimMode(), c.bimMode);
        EXPECT_EQ(comp.IsSimplifyMode(), c.simplify);
        EXPECT_EQ(comp.IsCoverComp(), c.cover);
        EXPECT_EQ(comp.IsTileKind(), c.tile);
        EXPECT_EQ(comp.IsModelProject(), c.model);
        EXPECT_EQ(comp.IsDwgProject(), c.dwg);
    }
}

// The two callables hide which property is meant, so one loop can check every text setter. The
// notification is the prefix that the observer records for it.
struct SetterCase {
    const char* name;
    std::function<void(IComp*, const QString&)> set;
    std::function<QString(IComp*)> get;
    const char* notification;
};

// Each setter has to write the value, notify once, and stay silent when the same value comes
// again.
TEST_F(CompTest, SettersWriteAndNotifyOnlyOnChange)
{
    AddDbComp(project, 1);
    IComp* comp = Load();
    ASSERT_NE(comp, nullptr);
    const QString guid = Text(1);
    // A lower-case GUID text passes unchanged through the setters that normalise GUIDs, so the
    // same value serves the plain text fields and the GUID fields.
    const QString other = Text(77);
    const SetterCase cases[] = {
        {"type", [](IComp* c, const QString& v) { c->SetType(v, true); }, [](IComp* c) { return c->GetType(); },
         "Type"},
        {"name", [](IComp* c, const QString& v) { c->SetName(v, true); }, [](IComp* c) { return c->GetName(); },
         "Name"},
        {"floor", [](IComp* c, const QString& v) { c->SetFloor(v, true); }, [](IComp* c) { return c->GetFloor(); },
         "Floor"},
        {"specialty", [](IComp* c, const QString& v) { c->SetSpecialty(v, true); },
         [](IComp* c) { return c->GetSpecialty(); }, "Specialty"},
        {"group", [](IComp* c, const QString& v) { c->SetGroupId(v, true); },
         [](IComp* c) { return c->GetGroupId(); }, "GroupId"},
        {"dummy parent", [](IComp* c, const QString& v) { c->SetDummyParent(v, true); },
         [](IComp* c) { return c->GetDummyParent(); }, "DummyParent"},
        {"sub-project", [](IComp* c, const QString& v) { c->SetSubProjGuid(v, true); },
         [](IComp* c) { return c->GetSubProjGuid(); }, "SubProj"},
        {"location", [](IComp* c, const QString& v) { c->SetLocationGuid(v, true); },
         [](IComp* c) { return c->GetLocationGuid(); }, "Location"},
    };
    for (const SetterCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(comp, other);
        EXPECT_EQ(c.get(comp), other);
        // Take also empties the record, so the second Take below sees only what the repeated set
        // caused.
        EXPECT_EQ(observer.Take(), QStringList{QString("%1(%2|%3)").arg(c.notification, other, guid)});
        c.set(comp, other);
        EXPECT_TRUE(observer.Take().isEmpty());
    }
    // Of the three calls only the first is recorded: the second changes nothing, and the third
    // writes "w" but was told not to notify.
    comp->SetParam("k", "v", true);
    comp->SetParam("k", "v", true);
    comp->SetParam("k", "w", false);
    EXPECT_EQ(observer.Take(), QStringList{"Param(k=v|" + guid + ")"});
    EXPECT_EQ(comp->GetParam("k"), "w");
    EXPECT_EQ(comp->GetParam("missing"), "");

    const CZKIMTransf moved = ZKSmartDB::testing::Translation(1, 2, 3);
    comp->SetTransf(moved, true);
    comp->SetTransf(moved, true);
    EXPECT_EQ(observer.Take(), QStringList{"Transf(0|" + guid + ")"});
    EXPECT_EQ(comp->GetTransf(), moved);
}

// These fields may hold a GUID or a plain name. An upper-case GUID comes back in lower case, while
// "room-12" and the empty text come back as given.
TEST_F(CompTest, GuidFieldsKeepNamesAndNormaliseGuidText)
{
    AddDbComp(project, 1);
    IComp* comp = Load();
    comp->SetSubProjGuid(Text(5).toUpper(), false);
    EXPECT_EQ(comp->GetSubProjGuid(), Text(5));
    comp->SetLocationGuid("room-12", false);
    EXPECT_EQ(comp->GetLocationGuid(), "room-12");
    comp->SetLocationGuid("", false);
    EXPECT_EQ(comp->GetLocationGuid(), "");

    // The getter appends and does not clear, so two calls on a list of one entry give 1 + 2 + 2 =
    // 5, with repeats kept.
    QStringList ids{"a"};
    comp->SetBimProjectIds({Text(8), "named"});
    comp->GetBimProjectIds(ids);
    comp->GetBimProjectIds(ids);
    EXPECT_EQ(ids, (QStringList{"a", Text(8), "named", Text(8), "named"}));
}

TEST(CompText, WideTextIsWhatQtMakesOfIt)
{
    // Inputs where a hand-written conversion could part from Qt's: an embedded null, a character
    // that may need two UTF-16 units, half a surrogate pair and the unit 0xffff. The length 3 is
    // passed explicitly because a bare literal would end at its null.
    const std::wstring cases[] = {L"", L"0a1b2c3d-0000-4000-8000-000000001005", L"工程 7", std::wstring(L"a\0b", 3),
                                  L"\U0001F600 outside the plane", std::wstring(1, wchar_t(0xd800)) + L"lone half",
                                  std::wstring(1, wchar_t(0xffff))};
    for (const std::wstring& text : cases)
        EXPECT_EQ(QORA::UNIGINE::WideText(text), QString::fromStdWString(text)) << QString::fromStdWString(text).toStdString();
}

TEST_F(CompTest, GroupHeadKeepsTheGroupTransform)
{
    // The group id is the component's own GUID in upper case, so being head must not depend on
    // letter case.
    AddDbComp(project, 1, {}, Text(1).toUpper());
    AddDbComp(project, 2);
    IComp* head = Load();
    IComp* loose = Comp(2);
    EXPECT_TRUE(head->IsGroupHead());
    EXPECT_FALSE(loose->IsGroupHead());
    ZKSmartDB::IZKDBComp* db = static_cast<QORA::UNIGINE::CNWComp*>(head)->GetDbComp();
    const CZKIMTransf own = db->GetTransf();
    const CZKIMTransf moved = ZKSmartDB::testing::Translation(5, 0, 0);
    // On a group head the setter and the getter work on the group transform. The component's own
    // transform has to stay as it was, which is why it is copied beforehand.
    head->SetTransf(moved, true);
    EXPECT_EQ(db->GetGroupTransf(), moved);
    EXPECT_EQ(db->GetTransf(), own);
    EXPECT_EQ(head->GetTransf(), moved);
    EXPECT_EQ(observer.Take(), QStringList{"Transf(0|" + Text(1) + ")"});
}

// 1 -> (2 -> 4), "", removed 3; 5 outside the tree.
class CompTreeTest : public CompTest {
protected:
    void SetUp() override
    {
        CompTest::SetUp();
        AddDbComp(project, 1, {}, {}, Text(2) + ",," + Text(3));
        AddDbComp(project, 2, {}, {}, Text(4));
        AddDbComp(project, 3);
        AddDbComp(project, 4);
        AddDbComp(project, 5);
        // Removed before the load but still named in the children text of 1, so every walk from
        // the root meets an entry that leads to no component.
        dbMgr->RemoveComp(ZKSmartDB::testing::TestGuid(3));
        root = Load();
        ASSERT_NE(root, nullptr);
    }
    IComp* root = nullptr;
};

// Hiding 2 silently takes 4 with it. Hiding the root then reports only 1, since 2 and 4 are hidden
// already, and showing it again reports 1, 2, 4, each parent before its children.
TEST_F(CompTreeTest, VisibilityWalksThePreOrderAndListsOnlyChanges)
{
    for (int n : {1, 2, 4, 5}) ASSERT_TRUE(Comp(n)->IsVisible());
    Comp(2)->SetVisible(false, false);
    EXPECT_TRUE(observer.Take().isEmpty());
    EXPECT_FALSE(Comp(4)->IsVisible());

    root->SetVisible(false, true);
    EXPECT_EQ(observer.Take(), QStringList{"Visible(0|" + Text(1) + ")"});
    root->SetVisible(false, true);
    EXPECT_TRUE(observer.Take().isEmpty());
    root->SetVisible(true, true);
    EXPECT_EQ(observer.Take(), (QStringList{"Visible(1|" + QStringList{Text(1), Text(2), Text(4)}.join(",") + ")"}));
    EXPECT_TRUE(Comp(5)->IsVisible());
}

// Setting from the root reaches 2 and 4 but not 5. Clearing at 2 works downwards only, so 4 loses
// its colour and the root keeps its own.
TEST_F(CompTreeTest, ColourSelectionAndPickFlagReachTheSubtree)
{
    EXPECT_FALSE(root->GetColor().isValid());
    root->SetColor(QColor(1, 2, 3, 4));
    for (int n : {1, 2, 4}) EXPECT_EQ(Comp(n)->GetColor(), QColor(1, 2, 3, 4)) << n;
    EXPECT_FALSE(Comp(5)->GetColor().isValid());
    Comp(2)->ClearColor();
    EXPECT_FALSE(Comp(4)->GetColor().isValid());
    EXPECT_TRUE(root->GetColor().isValid());

    root->SetSelected(true);
    root->SetPickable(false);
    for (int n : {1, 2, 4}) {
        EXPECT_TRUE(Comp(n)->IsSelected()) << n;
        EXPECT_FALSE(Comp(n)->IsPickable()) << n;
    }
    EXPECT_FALSE(Comp(5)->IsSelected());
    EXPECT_TRUE(observer.Take().isEmpty());
}

TEST_F(CompTreeTest, ACycleInStoredChildrenIsWalkedOnce)
{
    // Component 4 now names the root as its child. Without a record of visited components the walk
    // 1, 2, 4 would start over at 1 and not end.
    static_cast<QORA::UNIGINE::CNWComp*>(Comp(4))->GetDbComp()->SetParam(L"PA_Children", Text(1).toStdWString());
    root->SetVisible(false, true);
    EXPECT_EQ(observer.Take(), (QStringList{"Visible(0|" + QStringList{Text(1), Text(2), Text(4)}.join(",") + ")"}));
}

// Asked of 2, the walk begins at its group head 1 and comes down to 4, the only one given an
// associated GUID. What is listed is the GUID of component 4, not the 900 attached to it, and
// earlier entries of the list stay.
TEST_F(CompTreeTest, DrawnGuidsOfAGroupStartAtItsHead)
{
    static_cast<QORA::UNIGINE::CNWComp*>(Comp(4))->GetDbComp()->GetAssGuidSet().insert(
        ZKSmartDB::testing::TestGuid(900));
    static_cast<QORA::UNIGINE::CNWComp*>(Comp(2))->GetDbComp()->SetGroupId(Text(1).toStdWString());
    // The group of 5 names the removed component 3 as its head, so there is nowhere to start and
    // nothing is collected.
    static_cast<QORA::UNIGINE::CNWComp*>(Comp(5))->GetDbComp()->SetGroupId(Text(3).toStdWString());
    QStringList out{"kept"};
    Comp(2)->CollectGroupDrawnGuids(out);
    EXPECT_EQ(out, (QStringList{"kept", Text(4)}));
    QStringList none;
    Comp(5)->CollectGroupDrawnGuids(none);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(Comp(4)->GetAssGuids(), QSet<QString>{Text(900)});
}

}  // namespace
}  // namespace CompTest
