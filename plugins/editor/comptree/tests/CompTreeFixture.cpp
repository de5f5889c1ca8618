#include "plugins/editor/comptree/tests/CompTreeFixture.h"

#include <functional>

#include "core/db/base/IZKDBComp.h"
#include "core/db/director/CZKDBDirector.h"
#include "framework/kernel/ICommand.h"
#include "framework/kernel/IFramework.h"
#include "framework/kernel/IReflectObject.h"
#include "plugins/editor/comptree/BuildTrees.h"
#include "plugins/editor/comptree/CompTreeKeys.h"
#include "plugins/editor/comptree/EditorLinks.h"
#include "plugins/editor/comptree/ItemMap.h"
#include "plugins/engine/comp/CompGuids.h"
#include "testing/db/TestValues.h"

namespace CompTreeTest {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;

namespace {

// Stands for the view-controller manager, which the tree builders ask for by name.
class ViewControllersPresent : public QORA::IMgrObject {
public:
    QString GetName() const override { return QString::fromLatin1(Terrix::kViewControllerMgrName); }
};

// Writes through the database interface and not through a wrapper, so it has to run before the
// wrappers are loaded. Empty inner type, parent or children are left unset instead of being stored
// as empty text.
void DbComp(ZKSmartDB::IZKDBProjMgr* db, ZKSmartDB::IZKDBProj* owner, int n, const std::wstring& name,
            const std::wstring& inner, const std::wstring& parent, int order, const std::wstring& children) {
    ZKSmartDB::IZKDBComp* comp = db->CreateCompByGuid(ZKSmartDB::testing::TestGuid(n), owner);
    // A failed assertion returns from this helper only; SetUp() carries on with the next
    // component.
    ASSERT_NE(comp, nullptr);
    comp->SetName(name);
    if (!inner.empty()) comp->SetInnerType(inner);
    if (!parent.empty()) comp->SetDummyParent(parent);
    comp->SetParam(L"UiOrder", std::to_wstring(order));
    if (!children.empty()) comp->SetParam(L"PA_Children", children);
}

// The command name is a template argument, so each command is a type of its own that its factory
// can create without passing a name.
template <const char* Name>
class TreeCommand : public QORA::CModelCmdBase {
public:
    bool Execute() override {
        TreeCommands().append(QString::fromLatin1(Name) + QLatin1Char(' ') + m_param.toString());
        return true;
    }
};

// Named arrays are needed because a string literal can't be a template argument; an array with
// static storage can.
constexpr char kFlyToComp[] = "FLYTOCOMP";
constexpr char kFlyToVxm[] = "FLYTOVXMPROJCENTER";
constexpr char kMoveToVxm[] = "MOVETOVXMSCREENVIEWPORT";
QORA::CReflectObject<TreeCommand<kFlyToComp>> flyToCompFactory{QString::fromLatin1(kFlyToComp)};
QORA::CReflectObject<TreeCommand<kFlyToVxm>> flyToVxmFactory{QString::fromLatin1(kFlyToVxm)};
QORA::CReflectObject<TreeCommand<kMoveToVxm>> moveToVxmFactory{QString::fromLatin1(kMoveToVxm)};

}  // namespace

// The list is created on first use and shared by all commands and tests, so it keeps its entries
// until RecordTreeCommands() clears it.
QStringList& TreeCommands() {
    static QStringList ran;
    return ran;
}

void RecordTreeCommands(bool on) {
    // Clearing happens when recording is switched off too, so a test must read the list before
    // that.
    TreeCommands().clear();
    // The element type is spelled out because the three factories have different types, from which
    // no common list type could be deduced.
    for (QORA::IReflectObject* factory :
         std::initializer_list<QORA::IReflectObject*>{&flyToCompFactory, &flyToVxmFactory, &moveToVxmFactory}) {
        if (on) QORA::RegisterReflectObject(factory, 1, 0);
        else QORA::UnRegisterReflectObject(factory, 1, 0);
    }
}

CompTest::FakeUnigineProjectMgr* CompTreeFixture::projects = nullptr;
QORA::UNIGINE::CNWCompMgr* CompTreeFixture::comps = nullptr;
Terrix::CCompMgr* CompTreeFixture::editorComps = nullptr;

void CompTreeFixture::SetUpTestSuite() {
    // GoogleTest calls this once for each test suite, and many suites use this fixture or derive
    // from it. The pointer doubles as the flag that the managers are already registered; without
    // the check, each suite would create and register another set.
    if (projects) return;
    projects = new CompTest::FakeUnigineProjectMgr;
    comps = new QORA::UNIGINE::CNWCompMgr;
    editorComps = new Terrix::CCompMgr;
    QORA::IFramework* framework = QORA::GetFramework();
    ASSERT_EQ(framework->RegisterMgrObject(projects), nullptr);
    ASSERT_EQ(framework->RegisterMgrObject(comps), nullptr);
    ASSERT_EQ(framework->RegisterMgrObject(new ViewControllersPresent), nullptr);
    ASSERT_EQ(framework->RegisterMgrObject(editorComps), nullptr);
}

void CompTreeFixture::SetUp() {
    ASSERT_TRUE(ZKSmartDB::GetIDBDirector()->InitProjMgr(L""));
    dbMgr = ZKSmartDB::GetIDBDirector()->GetProjMgr();
    dbMgr->SetUpdateOnOpen(false);
    // The fake manager outlives the test, so it has to be pointed at the new database and folder
    // each time.
    projects->dbMgr = dbMgr;
    projects->rootDir = temp.wide();
    project = dbMgr->CreateProj(ZKSmartDB::testing::TestGuid(1), L"园区", L"CIM", CZKIMPosition(121.5, 31.2, 0),
                                temp.wide());
    bim = dbMgr->CreateProj(ZKSmartDB::testing::TestGuid(2), L"教学楼", L"BIM", CZKIMPosition(121.5, 31.2, 0),
                            temp.wide());
    ASSERT_TRUE(project && bim);
    // Kept as text so that BimGuid() still works after Reopen(), which replaces the project
    // manager and doesn't open the BIM project again.
    bimGuid = QORA::UNIGINE::GuidText(bim->GetGuid());
    // Folders and members are stored in reverse of their order, so only sorting gives the tree's order.
    for (int f = kFolders - 1; f >= 0; --f) {
        // The member list runs upwards although the members are created downwards: folder 2 lists
        // components 2200 to 2213, while 2213 is created first.
        QStringList members;
        for (int m = 0; m < kMembersPerFolder; ++m) members << Text(MemberNo(f, m));
        DbComp(dbMgr, project, FolderNo(f), L"folder " + std::to_wstring(f), L"Type_Folder", L"", f,
               members.join(',').toStdWString());
        for (int m = kMembersPerFolder - 1; m >= 0; --m)
            DbComp(dbMgr, project, MemberNo(f, m), L"part " + std::to_wstring(f) + L"." + std::to_wstring(m), L"",
                   Text(FolderNo(f)).toStdWString(), m, L"");
    }
    auto model = QSharedPointer<CompTest::FakeProjectModel>::create(project);
    // Binding the BIM project to the main project's record is what lets the BIM tree show it as a
    // child.
    model->bimProjects << bim;
    projects->records.insert(ProjGuid(), model);
    projects->records.insert(BimGuid(), QSharedPointer<CompTest::FakeProjectModel>::create(bim));
    // Loading comes after all the writes above, since components created directly in the database
    // later appear only after ReloadComps().
    comps->LoadProjectComps(ProjGuid());

    Terrix::SEditorLinks& links = Terrix::EditorLinks();
    links.currentProjectGuid = [this] { return ProjGuid(); };
    // Each call adds one string with its GUIDs joined by commas, so the size of the list counts
    // calls and not components.
    links.pushAdd = [this](const QStringList& guids) { added << guids.join(','); };
    links.pushDelete = [this](const QStringList& guids) { deleted << guids.join(','); };
    // The answer is read when the question is asked, so a test can change it between two actions.
    // It is false unless set.
    links.question = [this](const QString& title, const QString& text) {
        questions << title + ": " + text;
        return answer;
    };
}

void CompTreeFixture::TearDown() {
    // The links capture this fixture, so they must be replaced before it is destroyed.
    Terrix::EditorLinks() = Terrix::SEditorLinks();
    // The editor manager is static and outlives the test, while the model and selection of
    // ShownTreeFixture are destroyed with the fixture. Detaching them here keeps it from holding
    // dangling pointers.
    editorComps->setCompModel(nullptr);
    editorComps->setCompSelModel(nullptr);
    editorComps->setGisSelModel(nullptr);
    // ProjGuid() reads the project object, so unloading must come before the project manager is
    // replaced at the end. The records go first for the same reason: they were created over these
    // projects.
    comps->UnloadProjectComps(ProjGuid());
    comps->UnloadProjectComps(BimGuid());
    projects->records.clear();
    projects->dbMgr = nullptr;
    ZKSmartDB::GetIDBDirector()->InitProjMgr(L"");
}

QString CompTreeFixture::Text(int n) { return QORA::UNIGINE::GuidText(ZKSmartDB::testing::TestGuid(n)); }

// The reload replaces the wrappers of the whole project, so IComp pointers fetched earlier must
// not be used afterwards. Fetch them again with Comp(). Returns null if the database creates no
// component.
IComp* CompTreeFixture::AddComp(int n, const QString& name, const QString& innerType) {
    ZKSmartDB::IZKDBComp* comp = dbMgr->CreateCompByGuid(ZKSmartDB::testing::TestGuid(n), project);
    if (!comp) return nullptr;
    comp->SetName(name.toStdWString());
    comp->SetInnerType(innerType.toStdWString());
    ReloadComps();
    return Comp(n);
}

ZKSmartDB::IZKDBComp* CompTreeFixture::GisComp(int n, const QString& name, const QString& type, int order,
                                               const QString& index) {
    ZKSmartDB::IZKDBComp* comp = dbMgr->CreateCompByGuid(ZKSmartDB::testing::TestGuid(n), project);
    // An expectation followed by a plain return is used because the fatal assertions only work in
    // functions returning void.
    EXPECT_NE(comp, nullptr);
    if (!comp) return nullptr;
    comp->SetName(name.toStdWString());
    comp->SetType(type.toStdWString());
    // These three kinds are told apart by type alone and keep their inner type unset; for others,
    // such as regions and holes, both fields hold the same text.
    if (type != "Type_Tile" && type != "Type_Qxsy" && type != "Type_I3s") comp->SetInnerType(type.toStdWString());
    comp->SetParam(L"UiOrder", std::to_wstring(order));
    if (!index.isEmpty()) comp->SetParam(L"Pa_GisCompIndex", index.toStdWString());
    return comp;
}

QString CompTreeFixture::ProjGuid() const { return QORA::UNIGINE::GuidText(project->GetGuid()); }
QString CompTreeFixture::BimGuid() const { return bimGuid; }

void CompTreeFixture::ReloadComps() { comps->ReloadProjectComps(ProjGuid()); }

void CompTreeFixture::Reopen() {
    ASSERT_TRUE(dbMgr->SaveChange());
    // The GUID is copied first because the project object belongs to the manager that is about to
    // be replaced.
    const ZKSmartFormat::SZKFTGuid guid = project->GetGuid();
    comps->UnloadProjectComps(ProjGuid());
    projects->records.clear();
    ASSERT_TRUE(ZKSmartDB::GetIDBDirector()->InitProjMgr(L""));
    dbMgr = ZKSmartDB::GetIDBDirector()->GetProjMgr();
    dbMgr->SetUpdateOnOpen(false);
    projects->dbMgr = dbMgr;
    project = dbMgr->OpenProj(guid, temp.wide());
    ASSERT_NE(project, nullptr);
    // The components are read from the reopened project before the wrappers are built over them.
    dbMgr->LoadProjComp(project);
    // Just the main project gets a record again, without its bound BIM project, so after this the
    // BIM project has no record.
    projects->records.insert(ProjGuid(), QSharedPointer<CompTest::FakeProjectModel>::create(project));
    comps->LoadProjectComps(ProjGuid());
}

QList<IComp*> CompTreeFixture::AllComps() {
    QList<IComp*> all;
    comps->GetAllComps(ProjGuid(), all, QString());
    return all;
}

QStringList CompTreeFixture::TreeLines(QStandardItemModel& model) {
    QStringList lines;
    // A std::function is used because the lambda calls itself. The root produces no line, so its
    // children have depth 0 and theirs depth 1.
    std::function<void(QStandardItem*, int)> walk = [&](QStandardItem* parent, int depth) {
        for (int row = 0; row < parent->rowCount(); ++row) {
            lines << QString::number(depth) + "-" + Terrix::GetItemMapValue(parent->child(row), Terrix::ItemKey::kName);
            walk(parent->child(row), depth + 1);
        }
    };
    walk(model.invisibleRootItem(), 0);
    return lines;
}

void ShownTreeFixture::SetUp() {
    // The base must run first, since the tree is built from the components it loads. The base
    // TearDown() also detaches the model and selection handed over here.
    CompTreeFixture::SetUp();
    Terrix::BuildCompTree(&model, AllComps(), true);
    editorComps->setCompModel(&model);
    editorComps->setCompSelModel(&selection);
}

}  // namespace CompTreeTest
