// The project manager's registry, change tracking and save.
#include "core/db/project/CZKDBProjMgr.h"

#include <algorithm>
#include <deque>

#include <pplx/pplxtasks.h>

#include "core/db/base/ModTypeKeys.h"
#include "core/db/base/SZKDBImptZkgOpt.h"
#include "core/db/model/CZKDBAss.h"
#include "core/db/model/CZKDBComp.h"
#include "core/db/project/CZKDBDrawMgr.h"
#include "core/db/project/CZKDBProj.h"
#include "core/db/project/CZKDBUpdateMgr.h"
#include "core/engine/api/IZKUNContext.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "core/tool/util/TaskJoin.h"

namespace ZKSmartDB {

namespace {

using Json = ZKSmartTool::CZKTLJson;

constexpr int kProjDataVersion = 3;

ZKSmartFormat::SZKFTGuid guidOf(const Json& text)
{
    ZKSmartFormat::SZKFTGuid guid;
    guid.SetText(text.AsStr());
    return guid;
}

// Every live row of a kind, the kind downloaded from the server first when the
// local read fails; nothing when the read after the download fails too.
template <class Row>
void readKindRows(CZKDBDataStore& store, int kind, std::vector<Row>& rows,
                  bool (CZKDBDataStore::*read)(int, std::vector<Row>&) const)
{
    if ((store.*read)(kind, rows))
        return;
    // A failed read may have left rows behind, and the second read could add them again.
    rows.clear();
    if (store.DownloadKind(kind))
        (store.*read)(kind, rows);
}

ZKSmartFormat::SZKFTGuid newGuid()
{
    ZKSmartFormat::SZKFTGuid guid;
    guid.SetText(CZKTLStrTool::GetNewWGuid());
    return guid;
}

// The id is enough for a removal, so it can be written even when the object itself is gone.
Json removalRow(const ZKSmartFormat::SZKFTGuid& guid)
{
    Json row;
    row[L"id"] = guid.GetText();
    return row;
}

}  // namespace

CZKDBProjMgr::CZKDBProjMgr()
{
    m_upgradeMgr.SetOwner(this);
}

// The update manager goes first, as it may still hold requests for assemblies. Assemblies and
// components refer to their project, so both maps are emptied before m_projects; the draw manager
// goes after them all. No lock is taken: other threads must be done with the manager by now.
CZKDBProjMgr::~CZKDBProjMgr()
{
    m_engine.ReleaseUpdateMgr();
    m_asses.clear();
    m_comps.clear();
    m_projects.clear();
    m_engine.ReleaseDrawMgr();
}

void CZKDBProjMgr::SetUpdateOnOpen(bool on)
{
    m_updateOnOpen = on;
}

bool CZKDBProjMgr::GetUpdateOnOpen()
{
    return m_updateOnOpen;
}

void CZKDBProjMgr::SetContext(ZKSmartUnigine::IZKUNContext* context)
{
    m_engine.SetContext(context, this);
}

// Lets one thread at a time load a GUID. When A and B ask for the same one, A enters it in
// m_loading and loads; B waits, then finds the project in m_projects and gets the same pointer,
// its own rootDir unused. If A's load fails, nothing is registered, A gets null, and B tries the
// load itself.
IZKDBProj* CZKDBProjMgr::OpenProj(const SZKFTGuid& guid, const std::wstring& rootDir)
{
    {
        // A project is registered once loaded; a second caller for the same
        // GUID waits for that load and takes its project.
        std::unique_lock<std::mutex> lock(m_registryMutex);
        m_loadEnded.wait(lock, [&] { return !m_loading.count(guid); });
        const auto open = m_projects.find(guid);
        if (open != m_projects.end())
            return open->second.get();
        m_loading.insert(guid);
    }
    auto proj = std::make_unique<CZKDBProj>(this);
    const bool loaded = proj->Load(guid, rootDir);
    CZKDBProj* raw = loaded ? proj.get() : nullptr;
    {
        RegistryLock lock(m_registryMutex);
        // Leaving m_loading and entering m_projects happen under one lock; a waiter let in between
        // would see neither and load the project again.
        m_loading.erase(guid);
        if (loaded)
            m_projects.emplace(guid, std::move(proj));
    }
    // notify_one could wake a caller waiting for a different GUID and leave the right one asleep.
    m_loadEnded.notify_all();
    return raw;
}

// Prepares the object with Init and reads no row, unlike OpenProj. Null comes back for an empty
// GUID text, a project already open or a failed Init.
IZKDBProj* CZKDBProjMgr::CreateProj(const SZKFTGuid& guid, const std::wstring& name, const std::wstring& type,
                                    const CZKIMPosition& centre, const std::wstring& rootDir)
{
    if (guid.GetText().empty())
        return nullptr;
    // A second object for an open GUID would be neither registered nor freed.
    if (FindProj(guid)) {
        SetLastError(L"the project " + guid.GetText() + L" is open already");
        return nullptr;
    }
    auto proj = std::make_unique<CZKDBProj>(this);
    if (!proj->Init(guid, rootDir))
        return nullptr;
    CZKDBProj* raw = proj.get();
    {
        RegistryLock lock(m_registryMutex);
        m_projects.emplace(guid, std::move(proj));
    }
    raw->SetName(name);
    raw->SetType(type);
    raw->SetGeoCenter(centre);
    m_projChanges.Create(guid, raw);
    return raw;
}

std::vector<IZKDBProj*> CZKDBProjMgr::GetProjAry()
{
    RegistryLock lock(m_registryMutex);
    std::vector<IZKDBProj*> projects;
    for (auto& entry : m_projects)
        projects.push_back(entry.second.get());
    return projects;
}

// The import runs on a project that is already registered, so a failed one is taken out again with
// RemoveProj; the caller gets either the imported project or null.
IZKDBProj* CZKDBProjMgr::CreateProjByFile(const std::wstring& path, const CZKIMPosition& centre)
{
    const SZKFTGuid guid = newGuid();
    auto* proj = static_cast<CZKDBProj*>(CreateProj(guid, L"默认", L"common", centre, std::wstring()));
    if (!proj)
        return nullptr;
    SZKDBImptZkgOpt options;
    options.createNorm = 0;
    options.setProjInfo = 1;
    options.minTileLevel = 1;
    options.threadCount = 7;
    options.reservedValue = 1;
    options.flattenZ = 1;
    if (proj->ImportZkgAsModel(path, options))
        return proj;
    RemoveProj(guid);
    return nullptr;
}

void CZKDBProjMgr::SetStoreTimings(const SZKDBStoreTimings& timings)
{
    m_storeTimings = timings;
    RegistryLock lock(m_registryMutex);
    for (auto& entry : m_projects)
        entry.second->GetDataStore()->SetTimings(timings);
}

// Takes m_registryMutex itself, which is a std::mutex and not recursive: calling this with the
// lock held would deadlock.
CZKDBProj* CZKDBProjMgr::FindProj(const SZKFTGuid& guid) const
{
    RegistryLock lock(m_registryMutex);
    const auto found = m_projects.find(guid);
    return found == m_projects.end() ? nullptr : found->second.get();
}

// A removed component stays in m_comps until the save so that it can be recovered, which is why
// the removed marks are asked first.
IZKDBComp* CZKDBProjMgr::FindComp(const SZKFTGuid& guid)
{
    RegistryLock lock(m_registryMutex);
    if (m_compChanges.removed.count(guid))
        return nullptr;
    const auto found = m_comps.find(guid);
    return found == m_comps.end() ? nullptr : found->second.get();
}

IZKDBComp* CZKDBProjMgr::GetComp(const SZKFTGuid& guid)
{
    return FindComp(guid);
}

// Takes ownership and answers the component to go on with. If the GUID is taken, the first one
// stays, the new object is freed and no mark is made, so callers must use the returned pointer.
// This also settles the case of two threads loading the same row.
CZKDBComp* CZKDBProjMgr::registerComp(std::unique_ptr<CZKDBComp> comp, bool created)
{
    const SZKFTGuid guid = comp->GetGuid();
    CZKDBComp* raw = comp.get();
    RegistryLock lock(m_registryMutex);
    const auto placed = m_comps.emplace(guid, std::move(comp));
    if (!placed.second)
        return placed.first->second.get();
    if (created)
        m_compChanges.Create(guid, raw);
    return raw;
}

// One lock serves the whole batch, and no created marks are made, because these components come
// from rows the store already has.
void CZKDBProjMgr::registerLoaded(std::vector<std::unique_ptr<CZKDBComp>>& comps)
{
    // One registered before (or meanwhile) stays.
    RegistryLock lock(m_registryMutex);
    for (std::unique_ptr<CZKDBComp>& comp : comps) {
        const SZKFTGuid guid = comp->GetGuid();
        m_comps.emplace(guid, std::move(comp));
    }
}

// Ownership passes to the manager. If the GUID is already registered the object is freed at once,
// so the caller's pointer stays good only for a new GUID.
void CZKDBProjMgr::AddComp(CZKDBComp* comp)
{
    registerComp(std::unique_ptr<CZKDBComp>(comp), true);
}

// After a fetch the row is read from the store again, so both ways end in the same local read.
bool CZKDBProjMgr::readRow(CZKDBProj& proj, int kind, const SZKFTGuid& guid, Json& row)
{
    CZKDBDataStore* store = proj.GetDataStore();
    if (store->ReadRow(kind, guid, row))
        return true;
    return store->FetchRow(kind, guid) && store->ReadRow(kind, guid, row);
}

void CZKDBProjMgr::readRows(CZKDBProj& proj, int kind, std::vector<Json>& rows)
{
    readKindRows(*proj.GetDataStore(), kind, rows, &CZKDBDataStore::ReadRowAry);
}

void CZKDBProjMgr::readRowTexts(CZKDBProj& proj, int kind, std::vector<std::string>& texts)
{
    readKindRows(*proj.GetDataStore(), kind, texts, &CZKDBDataStore::ReadRowTextAry);
}

// Tries the registry, then the row, and only then makes a new component under the GUID. The
// removed test comes first because FindComp answers null for removed and unknown alike; without it
// a removed component would be looked up again from its row.
IZKDBComp* CZKDBProjMgr::LoadComp(const SZKFTGuid& guid, IZKDBProj* proj)
{
    if (IsCompRemoved(guid) || !proj)
        return nullptr;
    if (IZKDBComp* comp = FindComp(guid))
        return comp;
    auto* owner = static_cast<CZKDBProj*>(proj);
    auto comp = std::make_unique<CZKDBComp>(owner);
    Json row;
    if (readRow(*owner, KIND_COMP, guid, row)) {
        comp->LoadInfo(row);
        return registerComp(std::move(comp), false);
    }
    // Offline the server may well have the row: a new one would be inserted twice.
    if (!m_net.IsLoggedIn(false))
        return nullptr;
    comp->SetGuid(guid);
    return registerComp(std::move(comp), true);
}

IZKDBComp* CZKDBProjMgr::CreateCompByGuid(const SZKFTGuid& guid, IZKDBProj* proj)
{
    auto comp = std::make_unique<CZKDBComp>(static_cast<CZKDBProj*>(proj));
    comp->SetGuid(guid);
    return registerComp(std::move(comp), true);
}

// Only the mod's border is taken over; a null mod, or one without border information, still gives
// a registered component.
IZKDBComp* CZKDBProjMgr::CreateCompByMod(CZKDBMod* mod, IZKDBProj* proj)
{
    IZKDBComp* comp = CreateComp(proj);
    ZKSmartPyramid::SZKTLBorderInfo border;
    if (mod && mod->GetBorderInfo(border))
        comp->SetBorderInfo(border);
    return comp;
}

IZKDBComp* CZKDBProjMgr::CreateComp(IZKDBProj* proj)
{
    return registerComp(std::make_unique<CZKDBComp>(static_cast<CZKDBProj*>(proj)), true);
}

// The new GUID must be set before registration: under the source's GUID registerComp would answer
// the source itself. Emptying the set leaves the copy without the source's assemblies.
IZKDBComp* CZKDBProjMgr::CloneComp(IZKDBComp* comp)
{
    if (!comp)
        return nullptr;
    auto copy = std::make_unique<CZKDBComp>(*static_cast<CZKDBComp*>(comp));
    copy->SetGuid(newGuid());
    copy->GetAssGuidSet().clear();
    return registerComp(std::move(copy), true);
}

// Only marks the removal: the object stays registered so that RecoverComp can bring it back, and
// the save frees it. The project's GUID goes into the mark, since the save sorts removals by
// project.
void CZKDBProjMgr::RemoveComp(const SZKFTGuid& guid)
{
    RegistryLock lock(m_registryMutex);
    const auto found = m_comps.find(guid);
    if (m_compChanges.removed.count(guid) || found == m_comps.end())
        return;
    m_compChanges.Remove(guid, found->second->GetProj()->GetGuid());
}

void CZKDBProjMgr::LoadProjComp(IZKDBProj* proj)
{
    LoadProjCompUntil(proj, [] { return false; });
}

namespace {

// A batch of components being read from their rows on the task threads; its
// reads are awaited before it is dropped, whichever way.
class CompRowBatch
{
public:
    static constexpr std::size_t kPart = 256;

    // The components are made here: the heap of a task's thread grows a page
    // at a time. Each reads only its own row: the batch is read in parallel parts.
    CompRowBatch(ProjInternal* owner, const std::string* rows, std::size_t count) : m_comps(count)
    {
        for (std::unique_ptr<CZKDBComp>& comp : m_comps)
            comp = std::make_unique<CZKDBComp>(owner, CZKDBComp::RowToRead());
        std::unique_ptr<CZKDBComp>* comps = m_comps.data();
        // The ranges do not overlap, so the tasks need no lock. For 600 rows they are 0 to 255,
        // 256 to 511 and 512 to 599.
        for (std::size_t part = 0; part < count; part += kPart)
            m_parts.push_back(pplx::create_task([comps, rows, part, end = std::min(count, part + kPart)] {
                // When LoadStoredText cannot take the text and answers false, the row is parsed
                // into JSON and loaded with LoadInfo.
                for (std::size_t i = part; i < end; ++i)
                    if (!comps[i]->LoadStoredText(rows[i]))
                        comps[i]->LoadInfo(CZKDBDataStore::ParseRowText(rows[i]));
            }));
    }
    CompRowBatch(const CompRowBatch&) = delete;
    CompRowBatch& operator=(const CompRowBatch&) = delete;
    // The wait keeps tasks from writing into m_comps after it is freed, for instance when a stop
    // drops batches read ahead.
    ~CompRowBatch()
    {
        // A part's failure reaches the caller of Wait; here it is only awaited.
        for (pplx::task<void>& part : m_parts) {
            // wait rethrows a task's exception, and one leaving a destructor would end the
            // program.
            try {
                part.wait();
            } catch (...) {
            }
        }
    }

    // The components once every part has read its rows.
    std::vector<std::unique_ptr<CZKDBComp>>& Wait()
    {
        ZKSmartTool::JoinTasks(m_parts).wait();
        return m_comps;
    }

private:
    std::vector<std::unique_ptr<CZKDBComp>> m_comps;
    std::vector<pplx::task<void>> m_parts;
};

}  // namespace

// True when all rows were gone through, also for a null project or one without rows; false when
// stop ended the load. Components registered before a stop stay, and a later call reads the rows
// again, with the registered ones winning over their duplicates.
bool CZKDBProjMgr::LoadProjCompUntil(IZKDBProj* proj, const std::function<bool()>& stop)
{
    // Rows are turned into components outside the lock, a batch at a time;
    // the next batches are read while this one is registered. Those read
    // ahead of a stop are dropped unregistered.
    constexpr std::size_t kBatch = 1024;
    // Batches queued behind the one being awaited, so at most five, or 5120 rows, are in work at a
    // time.
    constexpr std::size_t kAhead = 4;
    if (!proj)
        return true;
    auto* owner = static_cast<CZKDBProj*>(proj);
    // Declared before reading and so destroyed after it: the tasks of the batches read these texts
    // by pointer.
    std::vector<std::string> rows;
    readRowTexts(*owner, KIND_COMP, rows);
    if (rows.empty())
        return true;
    if (stop())
        return false;
    std::deque<std::unique_ptr<CompRowBatch>> reading;
    // For 3000 rows the first pass queues batches of 1024, 1024 and 952, and next ends at 3072.
    // Each pass registers the oldest batch, and the loop ends once the queue is empty as well.
    for (std::size_t next = 0; next < rows.size() || !reading.empty();) {
        for (; next < rows.size() && reading.size() <= kAhead; next += kBatch)
            reading.push_back(
                std::make_unique<CompRowBatch>(owner, rows.data() + next, std::min(kBatch, rows.size() - next)));
        registerLoaded(reading.front()->Wait());
        reading.pop_front();
        if (!reading.empty() && stop())
            return false;
    }
    return true;
}

// Appends to comps and leaves removed ones out. A given type then filters the whole vector,
// including entries it held before the call.
void CZKDBProjMgr::GetCompAry(IZKDBProj* proj, std::vector<IZKDBComp*>& comps, const std::wstring& type)
{
    RegistryLock lock(m_registryMutex);
    for (auto& [guid, comp] : m_comps)
        if (comp->GetProj() == proj && !m_compChanges.removed.count(guid))
            comps.push_back(comp.get());
    if (type.empty())
        return;
    comps.erase(std::remove_if(comps.begin(), comps.end(), [&](IZKDBComp* comp) { return comp->GetType() != type; }),
                comps.end());
}

void CZKDBProjMgr::GetCompTypeMap(IZKDBProj* proj, std::map<std::wstring, std::vector<IZKDBComp*>>& types)
{
    std::vector<IZKDBComp*> comps;
    GetCompAry(proj, comps, std::wstring());
    for (IZKDBComp* comp : comps)
        types[comp->GetType()].push_back(comp);
}

void CZKDBProjMgr::FilterCompByLocation(IZKDBProj* proj, const std::set<SZKFTGuid>& locations,
                                        std::vector<IZKDBComp*>& comps)
{
    GetCompAry(proj, comps, std::wstring());
    comps.erase(std::remove_if(comps.begin(), comps.end(),
                               [&](IZKDBComp* comp) { return !locations.count(comp->GetLocationGuid()); }),
                comps.end());
}

bool CZKDBProjMgr::IsCompRemoved(const SZKFTGuid& guid)
{
    RegistryLock lock(m_registryMutex);
    return m_compChanges.removed.count(guid) != 0;
}

// Works while the object is still in m_comps, that is until a save has written the removal.
bool CZKDBProjMgr::RecoverComp(const SZKFTGuid& guid)
{
    RegistryLock lock(m_registryMutex);
    const auto found = m_comps.find(guid);
    return found != m_comps.end() && m_compChanges.Recover(guid, found->second.get());
}

CZKDBAss* CZKDBProjMgr::FindAss(const SZKFTGuid& guid)
{
    RegistryLock lock(m_assMutex);
    if (m_assChanges.removed.count(guid))
        return nullptr;
    const auto found = m_asses.find(guid);
    return found == m_asses.end() ? nullptr : found->second.get();
}

CZKDBMod* CZKDBProjMgr::GetMod(const SZKFTGuid& guid)
{
    CZKDBAss* ass = FindAss(guid);
    return ass ? ass->GetMod() : nullptr;
}

// The mod's GUID is the key, so the assembly must have its mod by now. As in registerComp, the
// first one under a GUID stays and is answered, and the new one is freed.
CZKDBAss* CZKDBProjMgr::registerAss(std::unique_ptr<CZKDBAss> ass, bool created)
{
    const SZKFTGuid guid = ass->GetMod()->GetGuid();
    CZKDBAss* raw = ass.get();
    {
        RegistryLock lock(m_assMutex);
        // A GUID keeps its first assembly; the update manager may know it.
        const auto placed = m_asses.emplace(guid, std::move(ass));
        if (!placed.second)
            return placed.first->second.get();
        assesChanged();
        if (created)
            m_assChanges.Create(guid, raw);
    }
    if (CZKDBUpdateMgr* update = m_engine.GetUpdateMgr())
        update->UpdateAssBorder(raw);
    return raw;
}

void CZKDBProjMgr::AddMod(IZKDBProj* proj, CZKDBMod* mod)
{
    if (!proj || !mod)
        return;
    auto ass = std::make_unique<CZKDBAss>(static_cast<CZKDBProj*>(proj));
    ass->SetMod(std::unique_ptr<CZKDBMod>(mod));
    registerAss(std::move(ass), true);
}

void CZKDBProjMgr::AddAss(CZKDBAss* ass)
{
    if (ass && ass->GetMod())
        registerAss(std::unique_ptr<CZKDBAss>(ass), true);
}

// Marks the removal, then treats two kinds of assembly differently. A provider assembly leaves the
// registry at once and passes to the update manager for deletion, so RecoverMod cannot bring it
// back. Another one stays registered until the save and is only queued for removal. Without an
// update manager the mark is all that happens.
void CZKDBProjMgr::RemoveMod(const SZKFTGuid& guid)
{
    CZKDBUpdateMgr* update = m_engine.GetUpdateMgr();
    CZKDBAss* ass = nullptr;
    bool provider = false;
    {
        RegistryLock lock(m_assMutex);
        const auto found = m_asses.find(guid);
        if (m_assChanges.removed.count(guid) || found == m_asses.end())
            return;
        ass = found->second.get();
        m_assChanges.Remove(guid, ass->GetProj()->GetGuid());
        assesChanged();
        if (!update)
            return;
        provider = CZKDBUpdateMgr::IsProviderAss(ass);
        if (provider) {
            // release comes before erase, or erasing the entry would delete the assembly that
            // QueueDelete is about to get.
            found->second.release();
            m_asses.erase(found);
        }
    }
    if (provider)
        update->QueueDelete(ass);
    else
        update->QueueRemove(ass);
}

void CZKDBProjMgr::GetModAry(IZKDBProj* proj, std::vector<CZKDBMod*>& mods, const std::wstring& type)
{
    RegistryLock lock(m_assMutex);
    for (auto& [guid, ass] : m_asses)
        if (ass->GetProj() == proj && !m_assChanges.removed.count(guid) && ass->GetMod() &&
            (type.empty() || ass->GetMod()->GetType() == type))
            mods.push_back(ass->GetMod());
}

bool CZKDBProjMgr::IsModRemoved(const SZKFTGuid& guid)
{
    RegistryLock lock(m_assMutex);
    return m_assChanges.removed.count(guid) != 0;
}

bool CZKDBProjMgr::RecoverMod(const SZKFTGuid& guid)
{
    RegistryLock lock(m_assMutex);
    const auto found = m_asses.find(guid);
    if (found == m_asses.end() || !m_assChanges.Recover(guid, found->second.get()))
        return false;
    assesChanged();
    return true;
}

// Lists the registered assemblies first, then loads the others from their rows. The rows can
// include assemblies already registered and ones whose removal is not saved yet; known filters out
// both, so nothing is listed twice and no removal is undone.
void CZKDBProjMgr::GetProjAssList(IZKDBProj* proj, std::vector<CZKDBAss*>& asses)
{
    if (!proj)
        return;
    {
        RegistryLock lock(m_assMutex);
        for (auto& [guid, ass] : m_asses)
            if (ass->GetProj() == proj && !m_assChanges.removed.count(guid))
                asses.push_back(ass.get());
    }
    auto* owner = static_cast<CZKDBProj*>(proj);
    std::vector<Json> rows;
    readRows(*owner, KIND_ASS, rows);
    // Locks for one row at a time, because registerAss takes the same mutex later in the loop.
    auto known = [this](const SZKFTGuid& guid) {
        RegistryLock lock(m_assMutex);
        return m_assChanges.removed.count(guid) || m_asses.count(guid);
    };
    for (const Json& row : rows) {
        const SZKFTGuid guid = guidOf(row[L"id"]);
        if (known(guid))
            continue;
        auto ass = std::make_unique<CZKDBAss>(owner);
        if (!ass->LoadInfo(row)) {
            SetLastError(ass->GetLastError());
            continue;
        }
        asses.push_back(registerAss(std::move(ass), false));
    }
}

void CZKDBProjMgr::MarkCompChanged(IZKDBComp* comp)
{
    // Only registered objects keep marks: others (a converter's cache, a
    // caller's own) may be gone before the save.
    if (!comp)
        return;
    auto* own = static_cast<CZKDBComp*>(comp);
    RegistryLock lock(m_registryMutex);
    // Marked in this epoch: registered then and its entry kept since.
    if (own->GetMarkEpoch() == m_compChanges.epoch)
        return;
    // The GUID alone is not enough: an unregistered object may carry the GUID of a registered one,
    // and a mark on it could outlive it.
    const auto found = m_comps.find(comp->GetGuid());
    if (found == m_comps.end() || found->second.get() != comp)
        return;
    m_compChanges.Mark(comp->GetGuid(), own);
    // Lets the next change in this epoch return without a lookup, which relies on the epoch moving
    // on when marks are dropped.
    own->SetMarkEpoch(m_compChanges.epoch);
}

void CZKDBProjMgr::MarkAssChanged(CZKDBAss* ass)
{
    if (!ass || !ass->GetMod())
        return;
    {
        RegistryLock lock(m_assMutex);
        const auto found = m_asses.find(ass->GetMod()->GetGuid());
        if (found == m_asses.end() || found->second.get() != ass)
            return;
        m_assChanges.Mark(ass->GetMod()->GetGuid(), ass);
    }
    if (CZKDBUpdateMgr* update = m_engine.GetUpdateMgr())
        update->UpdateAssBorder(ass);
}

void CZKDBProjMgr::MarkProjChanged(CZKDBProj* proj)
{
    // Temporary projects are not registered and keep no marks.
    if (proj && FindProj(proj->GetGuid()) == proj)
        m_projChanges.Mark(proj->GetGuid(), proj);
}

// Joins again what the document keeps apart: the id, and the parameters if there are any. Rows are
// grouped by project, as each project has its own store, and then by operation.
void CZKDBProjMgr::collectProjRows(std::map<SZKFTGuid, SZKDBChangeSet>& sets) const
{
    for (const auto& [oper, group] :
         {std::make_pair(int(ROW_CREATED), &m_projChanges.created), std::make_pair(int(ROW_CHANGED), &m_projChanges.changed)})
        for (const auto& [guid, proj] : *group) {
            Json row = proj->GetDocument();
            row[L"id"] = guid.GetText();
            row[L"dataVersion"] = kProjDataVersion;
            const Json properties = proj->GetParamDocument();
            if (!properties.IsEmpty())
                row[L"properties"] = properties;
            sets[guid].projRows[oper].push_back(row);
        }
}

void CZKDBProjMgr::collectCompRows(std::map<SZKFTGuid, SZKDBChangeSet>& sets) const
{
    RegistryLock lock(m_registryMutex);
    for (const auto& [oper, group] :
         {std::make_pair(int(ROW_CREATED), &m_compChanges.created), std::make_pair(int(ROW_CHANGED), &m_compChanges.changed)})
        for (const auto& [guid, comp] : *group) {
            SZKDBChangeSet& set = sets[comp->GetProj()->GetGuid()];
            Json row;
            if (comp->SaveInfo(row))
                set.compRows[oper].push_back(row);
            // BIM property rows are written for created components only; a changed one sends just
            // its own row.
            Json bim;
            if (oper == ROW_CREATED && comp->SaveBimProperty(bim))
                set.bimPropRows[oper].push_back(bim);
        }
    for (const auto& [guid, proj] : m_compChanges.removed)
        sets[proj].compRows[ROW_REMOVED].push_back(removalRow(guid));
}

void CZKDBProjMgr::collectAssRows(std::map<SZKFTGuid, SZKDBChangeSet>& sets) const
{
    RegistryLock lock(m_assMutex);
    for (const auto& [oper, group] :
         {std::make_pair(int(ROW_CREATED), &m_assChanges.created), std::make_pair(int(ROW_CHANGED), &m_assChanges.changed)})
        for (const auto& [guid, ass] : *group) {
            Json row;
            row[L"projectId"] = ass->GetProj()->GetGuid().GetText();
            if (ass->GetMod() && ass->GetMod()->SaveInfo(row))
                sets[ass->GetProj()->GetGuid()].assRows[oper].push_back(row);
        }
    // The mark itself holds the project's GUID, so this also works for a provider assembly that
    // RemoveMod has already given away.
    for (const auto& [guid, proj] : m_assChanges.removed)
        sets[proj].assRows[ROW_REMOVED].push_back(removalRow(guid));
}

namespace {

// Moves the objects whose removal was saved (their project's store took it)
// out of the registry into gone, and forgets their marks.
template <class Changes, class T>
void takeSavedRemovals(Changes& changes, std::map<ZKSmartFormat::SZKFTGuid, std::unique_ptr<T>>& registry,
                       const std::set<ZKSmartFormat::SZKFTGuid>& failed, std::vector<std::unique_ptr<T>>& gone)
{
    // Removals of a failed project keep their marks and objects for the next try. erase answers
    // the next entry, so the loop steps on by itself only where a mark stays.
    for (auto it = changes.removed.begin(); it != changes.removed.end();) {
        if (failed.count(it->second)) {
            ++it;
            continue;
        }
        const auto found = registry.find(it->first);
        // A provider assembly left the registry in RemoveMod, so only its mark is cleared here.
        if (found != registry.end()) {
            gone.push_back(std::move(found->second));
            registry.erase(found);
        }
        changes.origin.erase(it->first);
        it = changes.removed.erase(it);
    }
}

}  // namespace

// Collects all rows first, writes each project's set into its own store, then clears marks by
// outcome. If A is written and B refused, A's marks go and its removed objects are freed, while B
// keeps both; the answer is false, and the next save sends B again.
bool CZKDBProjMgr::SaveChange()
{
    std::map<SZKFTGuid, SZKDBChangeSet> sets;
    collectProjRows(sets);
    collectCompRows(sets);
    collectAssRows(sets);
    // A snapshot: a background load may open an attached project meanwhile.
    std::vector<IZKDBProj*> projects = GetProjAry();
    for (IZKDBProj* proj : projects)
        static_cast<CZKDBProj*>(proj)->GetResManager().CollectResChange(sets);
    // The marks of a project whose store refused its rows stay for the next save.
    std::set<SZKFTGuid> failed;
    for (const auto& [guid, set] : sets) {
        CZKDBProj* proj = FindProj(guid);
        if (proj && !proj->GetDataStore()->WriteChange(set))
            failed.insert(guid);
    }
    for (IZKDBProj* proj : projects)
        if (!failed.count(proj->GetGuid()))
            static_cast<CZKDBProj*>(proj)->GetResManager().ClearResChange();
    // The test is true for objects of failed projects, whose marks stay. projectOf supplies the
    // GUID, as projects, components and assemblies reach it differently.
    auto keepFailed = [&failed](auto& changes, auto projectOf) {
        changes.KeepMarks([&](auto* object) { return failed.count(projectOf(object)) != 0; });
    };
    keepFailed(m_projChanges, [](CZKDBProj* proj) { return proj->GetGuid(); });
    std::vector<std::unique_ptr<CZKDBComp>> dropped;
    {
        RegistryLock lock(m_registryMutex);
        keepFailed(m_compChanges, [](CZKDBComp* comp) { return comp->GetProj()->GetGuid(); });
        takeSavedRemovals(m_compChanges, m_comps, failed, dropped);
    }
    // A component may wait for its server fetch as it goes: not under the lock.
    dropped.clear();
    std::vector<std::unique_ptr<CZKDBAss>> droppedAsses;
    {
        RegistryLock lock(m_assMutex);
        keepFailed(m_assChanges, [](CZKDBAss* ass) { return ass->GetProj()->GetGuid(); });
        takeSavedRemovals(m_assChanges, m_asses, failed, droppedAsses);
        assesChanged();
    }
    for (std::unique_ptr<CZKDBAss>& ass : droppedAsses)
        destroyAss(std::move(ass));
    // GetLastError finishes before SetLastError starts, so the earlier reason ends up in the new
    // text and m_lastErrorMutex is not locked twice at once.
    if (!failed.empty())
        SetLastError(L"the changes of " + std::to_wstring(failed.size()) +
                     L" project(s) could not be written into their stores: " + GetLastError());
    return failed.empty();
}

// release hands ownership to the update manager; without one the parameter still owns the assembly
// and frees it on return.
void CZKDBProjMgr::destroyAss(std::unique_ptr<CZKDBAss> ass)
{
    // The update manager may still hold requests for it; it deletes it after them.
    if (CZKDBUpdateMgr* update = m_engine.GetUpdateMgr())
        update->QueueDelete(ass.release());
}

CZKDBNetAccess* CZKDBProjMgr::GetNetAccess()
{
    return &m_net;
}

IZKDBDrawMgr* CZKDBProjMgr::GetDrawMgr()
{
    return m_engine.GetDrawMgr();
}

IZKDBUpdateMgr* CZKDBProjMgr::GetUpdateMgr()
{
    return m_engine.GetUpdateMgr();
}

IZKDBTaskServ* CZKDBProjMgr::GetTaskServ()
{
    return &m_taskServ;
}

IZKDBUpgradeMgr* CZKDBProjMgr::GetUpgradeMgr()
{
    return &m_upgradeMgr;
}

// Answers a copy made under the mutex, as another thread may set a new text meanwhile. The manager
// has a single text, so a later error replaces an earlier one.
std::wstring CZKDBProjMgr::GetLastError()
{
    std::lock_guard<std::mutex> lock(m_lastErrorMutex);
    return m_lastError;
}

void CZKDBProjMgr::SetLastError(const std::wstring& text)
{
    std::lock_guard<std::mutex> lock(m_lastErrorMutex);
    m_lastError = text;
}

bool CZKDBProjMgr::IsServerRefresh()
{
    return m_serverRefresh;
}

void CZKDBProjMgr::SetServerRefresh(bool on)
{
    m_serverRefresh = on;
}

void CZKDBProjMgr::Reserved() {}

}  // namespace ZKSmartDB
