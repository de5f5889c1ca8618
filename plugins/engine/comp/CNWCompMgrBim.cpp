// Components that show a BIM project, and the box of the bound project.
//
// The project-provider scene object is made through the type factory and
// told its related project through its stored form ("relProjId" among its
// "properties"), so that this module needs no more of it than its type key.
#include <memory>
#include <vector>

#include "core/db/base/IZKDBBimMgr.h"
#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/base/ModTypeKeys.h"
#include "core/db/base/RuntimeInternals.h"
#include "core/db/model/CZKDBMod.h"
#include "core/db/model/ModFactory.h"
#include "plugins/engine/api/IUnigineProjectMgr.h"
#include "plugins/engine/comp/CNWComp.h"
#include "plugins/engine/comp/CNWCompMgr.h"
#include "plugins/engine/comp/CompGuids.h"
#include "plugins/engine/comp/CompKinds.h"

namespace QORA {
namespace UNIGINE {

namespace {

const std::wstring kRelProjKey = L"relProjId";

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

QString RelProjGuid(ZKSmartDB::CZKDBMod* provider)
{
    ZKSmartTool::CZKTLJson stored;
    provider->SaveInfo(stored);
    const ZKSmartTool::CZKTLJson& read = stored;
    return QString::fromStdWString(read[L"properties"][kRelProjKey].AsStr());
}

}  // namespace

IComp* CNWCompMgr::CreateBimModeComp(const QString& projGuid, const QString& bimProjGuid, bool notify)
{
    Lock lock(m_registryMutex);
    const ProjectContext context = Context(projGuid);
    const QSharedPointer<IServerProjectModel> bimRecord = ProjectRecord(bimProjGuid, true);
    if (!context.record || !bimRecord || !context.dbProject || !context.dbMgr) return nullptr;
    std::unique_ptr<ZKSmartDB::CZKDBMod> provider = MakeProjProvider(context.dbProject, bimProjGuid);
    if (!provider) return nullptr;
    ZKSmartDB::IZKDBComp* dbComp = context.dbMgr->CreateCompByMod(provider.get(), context.dbProject);
    if (!dbComp) return nullptr;
    ZKSmartDB::CZKDBMod* added = provider.release();
    context.dbMgr->AddMod(context.dbProject, added);
    added->AddComp(dbComp);
    dbComp->RebuildAss();

    // Named and bound before it is registered, as the observers of both are told.
    auto comp = std::make_shared<CNWComp>(dbComp, this);
    comp->SetInnerType(CompKinds::kBimMode);
    comp->SetName(bimRecord->GetName(), true);
    comp->SetParam(kBindBimProjParam, bimProjGuid, true);
    m_projComps[projGuid].insert(comp->GetGuid(), comp);
    NotifyAdded(projGuid, comp.get(), notify);
    const QStringList bound{bimProjGuid};
    NotifyObservers([&](ICompObserver* o) { o->OnBimProjBound(projGuid, bound); });
    return comp.get();
}

void CNWCompMgr::GetBimProjBox(const QString& compGuid, CZKIMBoundingBox& box)
{
    Lock lock(m_registryMutex);
    IComp* comp = SharedComp(compGuid).get();
    ZKSmartDB::IZKDBProjMgr* dbMgr = DbProjMgr();
    if (!comp || !dbMgr) return;
    const QSet<QString> assGuids = comp->GetAssGuids();
    if (assGuids.size() != 1) return;
    ZKSmartDB::CZKDBMod* provider = dbMgr->GetMod(GuidOf(*assGuids.begin()));
    if (!provider || provider->GetType() != ZKSmartDB::ModType::kProjProvider) return;
    // The resource boxes of the projects attached to the related project.
    ZKSmartDB::IZKDBProj* related = dbMgr->OpenProj(GuidOf(RelProjGuid(provider)), std::wstring());
    ZKSmartDB::IZKDBBimMgr* bimMgr = related ? related->GetBimMgr() : nullptr;
    if (!bimMgr) return;
    std::vector<ZKSmartFormat::SZKFTGuid> attached;
    bimMgr->GetBimProjGuidAry(attached);
    for (const ZKSmartFormat::SZKFTGuid& guid : attached) {
        ZKSmartDB::IZKDBProj* bim = bimMgr->LoadBimProj(guid);
        CZKIMBoundingBox bimBox;
        if (bim && bim->GetBimResBox(bimBox)) box.AddBox(bimBox);
    }
}

}  // namespace UNIGINE
}  // namespace QORA
