/*
 * Gives each test a newly initialised database manager, one project and a component manager with
 * an observer attached, and takes them down afterwards. The fake project manager is created once
 * and stays registered between tests: SetUp points it at the current database manager, and
 * TearDown empties it again. AddProject and AddDbComp fill the database from small numbers, and
 * the remaining helpers lead from wrappers to GUID texts, scene objects and engine nodes.
 */
#include "plugins/engine/comp/tests/CompFixture.h"

#include "core/db/project/CZKDBUpdateMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "core/db/model/CZKDBAss.h"
#include "core/db/model/CZKDBMod.h"
#include "core/engine/scene/manager/IZKUNSceneManager.h"
#include "core/engine/scene/object/IZKUNSceneObject.h"
#include "framework/kernel/IFramework.h"
#include "plugins/engine/comp/CompGuids.h"
#include "testing/db/TestValues.h"
#include "testing/engine/context/SharedEngine.h"

namespace CompTest {

FakeUnigineProjectMgr* CompFixture::projectMgr = nullptr;

QStringList RecordingObserver::Take()
{
    QStringList lines;
    lines.swap(m_lines);
    return lines;
}

// Add("Removed", "p", {"a", "b"}) records "Removed(p|a,b)".
void RecordingObserver::Add(const char* name, const QString& first, const QStringList& guids)
{
    m_lines.append(QString::fromLatin1(name) + "(" + first + "|" + guids.join(",") + ")");
}

void CompFixture::SetUpTestSuite()
{
    // The pointer is static, so a further suite on this fixture finds the fake already registered
    // and must not register a second one.
    if (projectMgr) return;
    projectMgr = new FakeUnigineProjectMgr;
    ASSERT_EQ(QORA::GetFramework()->RegisterMgrObject(projectMgr), nullptr);
}

void CompFixture::SetUp()
{
    // The order matters: the manager is initialised before it is fetched, and AddProject below
    // needs both dbMgr and the fake's record list.
    ASSERT_TRUE(ZKSmartDB::GetIDBDirector()->InitProjMgr(L""));
    dbMgr = ZKSmartDB::GetIDBDirector()->GetProjMgr();
    dbMgr->SetUpdateOnOpen(false);
    dbMgr->SetContext(SharedEngine().Get());
    projectMgr->dbMgr = dbMgr;
    projectMgr->rootDir = temp.wide();
    project = AddProject(1);
    ASSERT_NE(project, nullptr);
    mgr = std::make_unique<CNWCompMgr>();
    mgr->AddCompObserver(&observer, 5);
}

void CompFixture::TearDown()
{
    // Torn down in reverse: the component manager goes while the records and the database still
    // exist, and the records, which were built on database projects, go before the manager is
    // initialised again.
    mgr.reset();
    projectMgr->records.clear();
    projectMgr->dbMgr = nullptr;
    ZKSmartDB::GetIDBDirector()->InitProjMgr(L"");
    SharedEngine().Frame();
}

ZKSmartDB::IZKDBProj* CompFixture::AddProject(int n, const wchar_t* type)
{
    const ZKSmartFormat::SZKFTGuid guid = ZKSmartDB::testing::TestGuid(n);
    ZKSmartDB::IZKDBProj* made =
        dbMgr->CreateProj(guid, L"project " + std::to_wstring(n), type, CZKIMPosition(121.5, 31.2, 0), temp.wide());
    // Keyed by the same text form that ProjGuid and Text return, so look-ups with those texts find
    // the record.
    if (made) projectMgr->records.insert(QORA::UNIGINE::GuidText(guid), QSharedPointer<FakeProjectModel>::create(made));
    return made;
}

// The children argument is the raw list text, for example Text(2) + "," + Text(3).
ZKSmartDB::IZKDBComp* CompFixture::AddDbComp(ZKSmartDB::IZKDBProj* owner, int n, const QString& type,
                                              const QString& groupId, const QString& children)
{
    ZKSmartDB::IZKDBComp* comp = dbMgr->CreateCompByGuid(ZKSmartDB::testing::TestGuid(n), owner);
    if (!comp) return nullptr;
    if (!type.isEmpty()) comp->SetType(type.toStdWString());
    if (!groupId.isEmpty()) comp->SetGroupId(groupId.toStdWString());
    if (!children.isEmpty()) comp->SetParam(QORA::UNIGINE::kChildrenParam.toStdWString(), children.toStdWString());
    return comp;
}

QString CompFixture::Text(int n) const
{
    return QORA::UNIGINE::GuidText(ZKSmartDB::testing::TestGuid(n));
}

QString CompFixture::ProjGuid() const
{
    return QORA::UNIGINE::GuidText(project->GetGuid());
}

std::vector<ZKSmartDB::CZKDBMod*> CompFixture::ModsOf(IComp* comp)
{
    std::vector<ZKSmartDB::CZKDBMod*> mods;
    // GUIDs for which the database has no scene object are left out, so the result can be shorter
    // than the component's list.
    for (const QString& guid : comp->GetAssGuids())
        if (ZKSmartDB::CZKDBMod* mod = dbMgr->GetMod(QORA::UNIGINE::GuidOf(guid))) mods.push_back(mod);
    return mods;
}

std::size_t CompFixture::ShownNodes(ZKSmartDB::CZKDBMod* mod)
{
    // The cast is unchecked and relies on the database manager's update manager being of this
    // class.
    auto* update = static_cast<ZKSmartDB::CZKDBUpdateMgr*>(dbMgr->GetUpdateMgr());
    ZKSmartDB::CZKDBAss* ass = mod ? mod->GetAss() : nullptr;
    if (!ass || !update) return 0;
    // Built now, whatever the view selects, as a build job and the frame would.
    if (!update->IsAssBuilt(ass) && update->BeginBuild(ass, false)) {
        // The prepared information is a temporary that lives until the end of this statement, long
        // enough for FinishBuild to read it. At most one build and one frame are run; there is no
        // waiting loop.
        update->FinishBuild(ass, ass->PrepareShowInfo().get());
        update->OnUpdate();
        SharedEngine().Frame();
    }
    // A null mod cannot get this far, since it gives a null ass and returns above.
    ZKSmartUnigine::IZKUNSceneObject* object =
        SharedEngine()->GetSceneManager()->GetSceneObject(mod->GetGuid(), false);
    if (!object) return 0;
    std::vector<Unigine::Ptr<Unigine::Node>> nodes;
    object->GetNodes(nodes);
    return nodes.size();
}

QStringList CompFixture::Guids(const QList<IComp*>& comps)
{
    QStringList guids;
    for (IComp* comp : comps) guids.append(comp->GetGuid());
    return guids;
}

}  // namespace CompTest
