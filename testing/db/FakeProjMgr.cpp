/*
 * Keeps components and assemblies in memory by GUID and tracks what SaveChange has to write.
 * Creating, changing or removing an object leaves a mark in comps_ or asses_; SaveChange sorts the
 * marks into one change set per project, clears them and hands each set to that project's store.
 * Removed objects are hidden from the lookups at once, though their rows stay in the store until
 * the save. Once SetContext has run, assembly changes are also reported to the update manager,
 * which can take over the deletion of an assembly.
 */
#include "testing/db/FakeProjMgr.h"

#include <algorithm>

#include "core/db/base/ModTypeKeys.h"
#include "core/engine/api/IZKUNContext.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartDB::testing {

using Json = ZKSmartTool::CZKTLJson;

template <class T>
void FakeProjMgr::Changes<T>::Mark(const SZKFTGuid& guid, T* object)
{
    // A change to an object not saved yet leaves it marked as created, so the save writes one
    // created row and no changed row.
    if (created.count(guid))
        created[guid] = object;
    else
        changed[guid] = object;
}

template <class T>
void FakeProjMgr::Changes<T>::Remove(const SZKFTGuid& guid, const SZKFTGuid& proj)
{
    // The project's GUID is stored because the object itself may be gone by the time of the save.
    // Callers check for an earlier removal first: a second call would find neither mark and
    // overwrite origin with 0.
    removed[guid] = proj;
    if (created.erase(guid))
        origin[guid] = 1;
    else if (changed.erase(guid))
        origin[guid] = 2;
    else
        origin[guid] = 0;
}

template <class T>
bool FakeProjMgr::Changes<T>::Recover(const SZKFTGuid& guid, T* object)
{
    // False means that the object was not marked as removed, and nothing changes.
    if (!removed.erase(guid))
        return false;
    const auto found = origin.find(guid);
    // Puts back the mark the object had before removal: a created one is created again, while an
    // origin of 0 leaves it without a mark, as nothing needs saving.
    if (found != origin.end()) {
        if (found->second == 1)
            created[guid] = object;
        else if (found->second == 2)
            changed[guid] = object;
        origin.erase(found);
    }
    return true;
}

template <class T>
void FakeProjMgr::Changes<T>::Clear()
{
    created.clear();
    changed.clear();
    removed.clear();
    origin.clear();
}

FakeProjMgr::~FakeProjMgr()
{
    // The observer is taken off while both sides still exist, so the context has to outlive this
    // manager.
    if (context_ && updateMgr_)
        context_->RemoveObserver(updateMgr_.get());
    // The order matters: the update manager goes before the assemblies it may have requests for,
    // and assemblies and components go before the projects they point to.
    updateMgr_.reset();
    assMap_.clear();
    compMap_.clear();
    projects_.clear();
    drawMgr_.reset();
}

FakeProj* FakeProjMgr::AddProj(const SZKFTGuid& guid, const std::wstring& rootDir)
{
    auto& slot = projects_[guid];
    // A second call with the same GUID destroys the earlier project, and pointers to it end there.
    slot = std::make_unique<FakeProj>(this, guid, rootDir);
    return slot.get();
}

void FakeProjMgr::SetContext(ZKSmartUnigine::IZKUNContext* context)
{
    // The first call decides; a later one with another context changes nothing.
    if (drawMgr_ || updateMgr_)
        return;
    context_ = context;
    drawMgr_ = std::make_unique<CZKDBDrawMgr>(context, this);
    updateMgr_ = std::make_unique<CZKDBUpdateMgr>();
    updateMgr_->SetOwner(this);
    // A null context still gets both managers, but nothing will notify the update manager.
    if (context)
        context->AddObserver(updateMgr_.get());
}

IZKDBProj* FakeProjMgr::OpenProj(const SZKFTGuid& guid, const std::wstring&)
{
    const auto found = projects_.find(guid);
    return found == projects_.end() ? nullptr : found->second.get();
}

std::vector<IZKDBProj*> FakeProjMgr::GetProjAry()
{
    std::vector<IZKDBProj*> projects;
    for (auto& entry : projects_)
        projects.push_back(entry.second.get());
    return projects;
}

ProjInternal* FakeProjMgr::projOf(const SZKFTGuid& guid) const
{
    const auto found = projects_.find(guid);
    return found == projects_.end() ? nullptr : found->second.get();
}

CZKDBComp* FakeProjMgr::registerComp(std::unique_ptr<CZKDBComp> comp, bool created)
{
    const SZKFTGuid guid = comp->GetGuid();
    // Taken before the move, which leaves comp empty.
    CZKDBComp* raw = comp.get();
    compMap_.emplace(guid, std::move(comp));
    if (created) {
        // Keeps a GUID out of both maps at once, or the save would write two rows for it.
        comps_.changed.erase(guid);
        comps_.created[guid] = raw;
    }
    return raw;
}

IZKDBComp* FakeProjMgr::GetComp(const SZKFTGuid& guid)
{
    if (IsCompRemoved(guid))
        return nullptr;
    const auto found = compMap_.find(guid);
    return found == compMap_.end() ? nullptr : found->second.get();
}

IZKDBComp* FakeProjMgr::LoadComp(const SZKFTGuid& guid, IZKDBProj* proj)
{
    // Without this check a removed component would be read again from its row, which is still in
    // the store before the save.
    if (IsCompRemoved(guid))
        return nullptr;
    if (IZKDBComp* comp = GetComp(guid))
        return comp;
    auto* owner = static_cast<ProjInternal*>(proj);
    Json row;
    auto comp = std::make_unique<CZKDBComp>(owner);
    // A component found in the store starts without a mark. One with no row is made under the
    // requested GUID and marked as created.
    if (owner->GetDataStore()->ReadRow(KIND_COMP, guid, row)) {
        comp->LoadInfo(row);
        return registerComp(std::move(comp), false);
    }
    comp->SetGuid(guid);
    return registerComp(std::move(comp), true);
}

IZKDBComp* FakeProjMgr::CreateCompByGuid(const SZKFTGuid& guid, IZKDBProj* proj)
{
    auto comp = std::make_unique<CZKDBComp>(static_cast<ProjInternal*>(proj));
    comp->SetGuid(guid);
    return registerComp(std::move(comp), true);
}

IZKDBComp* FakeProjMgr::CreateCompByMod(CZKDBMod* mod, IZKDBProj* proj)
{
    IZKDBComp* comp = CreateComp(proj);
    ZKSmartPyramid::SZKTLBorderInfo border;
    // A null mod, or one without a border, still gives a component, just with no border set.
    if (mod && mod->GetBorderInfo(border))
        comp->SetBorderInfo(border);
    return comp;
}

IZKDBComp* FakeProjMgr::CreateComp(IZKDBProj* proj)
{
    return registerComp(std::make_unique<CZKDBComp>(static_cast<ProjInternal*>(proj)), true);
}

IZKDBComp* FakeProjMgr::CloneComp(IZKDBComp* comp)
{
    auto copy = std::make_unique<CZKDBComp>(*static_cast<CZKDBComp*>(comp));
    SZKFTGuid guid;
    // The clone needs its own GUID, as it is registered in the same map as the original.
    guid.SetText(CZKTLStrTool::GetNewWGuid());
    copy->SetGuid(guid);
    // The assemblies stay with the original; the clone begins with none.
    copy->GetAssGuidSet().clear();
    return registerComp(std::move(copy), true);
}

void FakeProjMgr::RemoveComp(const SZKFTGuid& guid)
{
    const auto found = compMap_.find(guid);
    if (IsCompRemoved(guid) || found == compMap_.end())
        return;
    // The object itself stays in compMap_, which is what lets RecoverComp bring it back until the
    // save.
    comps_.Remove(guid, found->second->GetProj()->GetGuid());
}

void FakeProjMgr::LoadProjComp(IZKDBProj* proj)
{
    std::vector<Json> rows;
    static_cast<ProjInternal*>(proj)->GetDataStore()->ReadRowAry(KIND_COMP, rows);
    for (const Json& row : rows) {
        SZKFTGuid guid;
        guid.SetText(row[L"id"].AsStr());
        // A component in memory wins over its row, so unsaved changes survive. Removed ones are
        // still in the map and are skipped as well.
        if (compMap_.count(guid))
            continue;
        auto comp = std::make_unique<CZKDBComp>(static_cast<ProjInternal*>(proj));
        comp->LoadInfo(row);
        registerComp(std::move(comp), false);
    }
}

void FakeProjMgr::GetCompAry(IZKDBProj* proj, std::vector<IZKDBComp*>& comps, const std::wstring& type)
{
    // Results are appended to what the caller's list already holds, and an empty type matches
    // every component.
    for (auto& [guid, comp] : compMap_)
        if (!IsCompRemoved(guid) && comp->GetProj() == proj && (type.empty() || comp->GetType() == type))
            comps.push_back(comp.get());
}

bool FakeProjMgr::RecoverComp(const SZKFTGuid& guid)
{
    const auto found = compMap_.find(guid);
    return found != compMap_.end() && comps_.Recover(guid, found->second.get());
}

CZKDBMod* FakeProjMgr::GetMod(const SZKFTGuid& guid)
{
    CZKDBAss* ass = FindAss(guid);
    return ass ? ass->GetMod() : nullptr;
}

CZKDBAss* FakeProjMgr::FindAss(const SZKFTGuid& guid)
{
    if (IsModRemoved(guid))
        return nullptr;
    const auto found = assMap_.find(guid);
    return found == assMap_.end() ? nullptr : found->second.get();
}

void FakeProjMgr::AddMod(IZKDBProj* proj, CZKDBMod* mod)
{
    auto ass = std::make_unique<CZKDBAss>(static_cast<ProjInternal*>(proj));
    // The assembly takes ownership of mod here, so the caller must not delete it.
    ass->SetMod(std::unique_ptr<CZKDBMod>(mod));
    CZKDBAss* raw = ass.get();
    const SZKFTGuid guid = mod->GetGuid();
    assMap_[guid] = std::move(ass);
    asses_.changed.erase(guid);
    asses_.created[guid] = raw;
    if (updateMgr_)
        updateMgr_->UpdateAssBorder(raw);
}

void FakeProjMgr::RemoveMod(const SZKFTGuid& guid)
{
    const auto found = assMap_.find(guid);
    if (IsModRemoved(guid) || found == assMap_.end())
        return;
    CZKDBAss* ass = found->second.get();
    asses_.Remove(guid, ass->GetProj()->GetGuid());
    if (!updateMgr_)
        return;
    // A provider assembly leaves the map and passes to the update manager for deletion, so
    // RecoverMod cannot find it afterwards. Any other one stays in the map and can be recovered
    // until the save.
    if (CZKDBUpdateMgr::IsProviderAss(ass)) {
        // Released before the erase, which would otherwise delete the assembly that is about to be
        // queued.
        found->second.release();
        assMap_.erase(found);
        updateMgr_->QueueDelete(ass);
    } else {
        updateMgr_->QueueRemove(ass);
    }
}

void FakeProjMgr::GetModAry(IZKDBProj* proj, std::vector<CZKDBMod*>& mods, const std::wstring& type)
{
    for (auto& [guid, ass] : assMap_)
        if (!IsModRemoved(guid) && ass->GetProj() == proj && ass->GetMod() &&
            (type.empty() || ass->GetMod()->GetType() == type))
            mods.push_back(ass->GetMod());
}

bool FakeProjMgr::RecoverMod(const SZKFTGuid& guid)
{
    const auto found = assMap_.find(guid);
    return found != assMap_.end() && asses_.Recover(guid, found->second.get());
}

void FakeProjMgr::GetProjAssList(IZKDBProj* proj, std::vector<CZKDBAss*>& asses)
{
    // Assemblies in memory come first; the rows below add those not loaded yet.
    for (auto& [guid, ass] : assMap_)
        if (!IsModRemoved(guid) && ass->GetProj() == proj)
            asses.push_back(ass.get());
    std::vector<Json> rows;
    static_cast<ProjInternal*>(proj)->GetDataStore()->ReadRowAry(KIND_ASS, rows);
    for (const Json& row : rows) {
        SZKFTGuid guid;
        guid.SetText(row[L"id"].AsStr());
        if (IsModRemoved(guid) || assMap_.count(guid))
            continue;
        auto ass = std::make_unique<CZKDBAss>(static_cast<ProjInternal*>(proj));
        // A row that does not load is skipped and its error kept, and the remaining rows are still
        // read.
        if (!ass->LoadInfo(row)) {
            SetLastError(ass->GetLastError());
            continue;
        }
        CZKDBAss* raw = ass.get();
        // Filed under the GUID of its mod, the same key that AddMod and FindAss use.
        assMap_.emplace(raw->GetMod()->GetGuid(), std::move(ass));
        asses.push_back(raw);
        if (updateMgr_)
            updateMgr_->UpdateAssBorder(raw);
    }
}

void FakeProjMgr::MarkCompChanged(IZKDBComp* comp)
{
    comps_.Mark(comp->GetGuid(), static_cast<CZKDBComp*>(comp));
}

void FakeProjMgr::MarkAssChanged(CZKDBAss* ass)
{
    if (!ass || !ass->GetMod())
        return;
    // Assemblies are tracked by the GUID of their mod, hence the check for a mod above.
    asses_.Mark(ass->GetMod()->GetGuid(), ass);
    if (updateMgr_)
        updateMgr_->UpdateAssBorder(ass);
}

bool FakeProjMgr::SaveChange()
{
    // One set per project, so that each store is written once with all of its rows.
    std::map<SZKFTGuid, SZKDBChangeSet> sets;
    auto removalRow = [](const SZKFTGuid& guid) {
        Json row;
        row[L"id"] = guid.GetText();
        return row;
    };
    // The casts give both pairs the same type, which the braced list needs, and the pointers avoid
    // copying the maps.
    for (const auto& [oper, group] : {std::make_pair(int(ROW_CREATED), &comps_.created),
                                      std::make_pair(int(ROW_CHANGED), &comps_.changed)}) {
        for (const auto& [guid, comp] : *group) {
            SZKDBChangeSet& set = sets[comp->GetProj()->GetGuid()];
            Json row;
            if (comp->SaveInfo(row))
                set.compRows[oper].push_back(row);
            Json bim;
            // Property rows go out with created components and not with changed ones.
            if (oper == ROW_CREATED && comp->SaveBimProperty(bim))
                set.bimPropRows[oper].push_back(bim);
        }
    }
    for (const auto& [guid, proj] : comps_.removed) {
        sets[proj].compRows[ROW_REMOVED].push_back(removalRow(guid));
        // This destroys the component, so pointers to it and RecoverComp end with the save.
        compMap_.erase(guid);
    }
    comps_.Clear();
    for (const auto& [oper, group] : {std::make_pair(int(ROW_CREATED), &asses_.created),
                                      std::make_pair(int(ROW_CHANGED), &asses_.changed)}) {
        for (const auto& [guid, ass] : *group) {
            Json row;
            // Set before SaveInfo adds the mod's own values to the same row.
            row[L"projectId"] = ass->GetProj()->GetGuid().GetText();
            if (ass->GetMod() && ass->GetMod()->SaveInfo(row))
                sets[ass->GetProj()->GetGuid()].assRows[oper].push_back(row);
        }
    }
    for (const auto& [guid, proj] : asses_.removed) {
        sets[proj].assRows[ROW_REMOVED].push_back(removalRow(guid));
        const auto found = assMap_.find(guid);
        // A provider assembly already left the map in RemoveMod, so its removal row is all that
        // remains to do.
        if (found == assMap_.end())
            continue;
        // The update manager may still hold a request for it: it deletes it after those.
        if (updateMgr_)
            updateMgr_->QueueDelete(found->second.release());
        assMap_.erase(found);
    }
    asses_.Clear();
    bool written = true;
    for (const auto& [guid, set] : sets)
        if (ProjInternal* proj = projOf(guid))
            written = proj->GetDataStore()->WriteChange(set) && written;
    return written;
}

}  // namespace ZKSmartDB::testing
