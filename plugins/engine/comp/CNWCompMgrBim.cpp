// Components that show a BIM project, and the box of the bound project.
//
// The project-provider scene object is made through the type factory and
// told its related project through its stored form ("relProjId" among its
// "properties"); the box is the provider's own.
#include <memory>
#include <vector>

#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/base/ModTypeKeys.h"
#include "core/db/base/RuntimeInternals.h"
#include "core/db/model/CZKDBMod.h"
#include "core/db/model/ModFactory.h"
#include "core/db/providers/CZKDBModProjProvider.h"
#include "plugins/engine/api/IUnigineProjectMgr.h"
#include "plugins/engine/comp/CNWComp.h"
#include "plugins/engine/comp/CNWCompMgr.h"
#include "plugins/engine/comp/CompGuids.h"
#include "plugins/engine/comp/CompKinds.h"
#include "plugins/engine/comp/CompProjects.h"

namespace QORA {
namespace UNIGINE {

namespace {

// Adds a component to a project that shows a whole BIM project, and later reads that project's box
// back. The creator resolves both projects, builds a provider scene object, makes a database
// component from it, then wraps, names, binds and registers the result before observers hear of
// it. The box query goes the other way, from component GUID to its single scene object to the
// provider. Both work under the registry lock.
const std::wstring kRelProjKey = L"relProjId";

// Returns null, freeing the half-made provider, when the project is not a ProjInternal, the
// factory gives nothing or the edited form does not load back. The caller owns the result.
std::unique_ptr<ZKSmartDB::CZKDBMod> MakeProjProvider(ZKSmartDB::IZKDBProj* project, const QString& relProjGuid)
{
    auto* owner = dynamic_cast<ZKSmartDB::ProjInternal*>(project);
    if (!owner) return nullptr;
    std::unique_ptr<ZKSmartDB::CZKDBMod> provider =
        ZKSmartDB::ModFactory::Create(ZKSmartDB::ModType::kProjProvider, owner);
    if (!provider) return nullptr;
    ZKSmartTool::CZKTLJson stored;
    provider->SaveInfo(stored);
    stored[L"properties"][kRelProjKey] = GuidOf(relProjGuid).GetText();
    if (!provider->LoadInfo(stored)) return nullptr;
    return provider;
}

}  // namespace

IComp* CNWCompMgr::CreateBimModeComp(const QString& projGuid, const QString& bimProjGuid, bool notify)
{
    Lock lock(m_registryMutex);
    const CompProjects::ProjectContext context = CompProjects::ContextOf(projGuid);
    const QSharedPointer<IServerProjectModel> bimRecord = CompProjects::Record(bimProjGuid, true);
    if (!context.record || !context.dbProject || !context.dbMgr) return Refuse(NotLoaded(projGuid));
    if (!bimRecord) return Refuse(QStringLiteral("cannot open BIM project ") + bimProjGuid);
    std::unique_ptr<ZKSmartDB::CZKDBMod> provider = MakeProjProvider(context.dbProject, bimProjGuid);
    if (!provider) return Refuse(QStringLiteral("no project provider"));
    ZKSmartDB::IZKDBComp* dbComp = context.dbMgr->CreateCompByMod(provider.get(), context.dbProject);
    if (!dbComp) return RefuseByDb(context.dbMgr);
    // Ownership is given up only here: an earlier return, such as after a failed CreateCompByMod,
    // still frees the provider through the unique_ptr.
    ZKSmartDB::CZKDBMod* added = provider.release();
    context.dbMgr->AddMod(context.dbProject, added);
    added->AddComp(dbComp);
    dbComp->RebuildAss();

    // Named and bound before it is registered, as the observers of both are told.
    auto comp = std::make_shared<CNWComp>(dbComp, this);
    comp->SetInnerType(CompKinds::kBimMode);
    comp->SetName(bimRecord->GetName(), true);
    comp->SetParam(kBindBimProjParam, bimProjGuid, true);
    // Inserted directly, since Register wraps and registers in one step and would leave no room to
    // name and bind the component first.
    m_registry.Insert(projGuid, comp->GetGuid(), comp);
    NotifyAdded(projGuid, comp.get(), notify);
    const QStringList bound{bimProjGuid};
    // Sent whatever notify says; that flag goes only to NotifyAdded.
    NotifyObservers([&](ICompObserver* o) { o->OnBimProjBound(projGuid, bound); });
    return comp.get();
}

void CNWCompMgr::GetBimProjBox(const QString& compGuid, CZKIMBoundingBox& box)
{
    Lock lock(m_registryMutex);
    IComp* comp = m_registry.SharedComp(compGuid).get();
    ZKSmartDB::IZKDBProjMgr* dbMgr = CompProjects::DbProjMgr();
    if (!comp || !dbMgr) return;
    const QSet<QString> assGuids = comp->GetAssGuids();
    // CreateBimModeComp gives a component one provider. With none or several scene objects there
    // is no single project to ask, and box stays as the caller passed it.
    if (assGuids.size() != 1) return;
    auto* provider = dynamic_cast<ZKSmartDB::CZKDBModProjProvider*>(dbMgr->GetMod(GuidOf(*assGuids.begin())));
    if (provider) provider->GetRelProjBox(box);
}

}  // namespace UNIGINE
}  // namespace QORA
