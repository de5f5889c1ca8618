/*
 * Keeps one record per tile, keyed by the tile's address, that a selection reuses from pass to
 * pass. SetEntry and EraseEntry maintain a count of entries in the ancestors, which
 * EraseEntriesFrom uses to skip empty subtrees. Nested tilesets are joined on through m_nested,
 * from tile to load, and m_owners, from tileset back to tile, so upward walks cross tileset
 * borders. NextPass advances m_pass, the clock by which failed contents and nested loads wait.
 */
#include "core/db/providers/detail/TileTree.h"

#include <algorithm>

#include "core/db/base/RuntimeInternals.h"
#include "core/db/model/CZKDBAss.h"
#include "core/db/providers/detail/ProviderPaths.h"
#include "core/tool/util/TaskJoin.h"

namespace ZKSmartDB::detail {

using ZKIM::GeometryPrimitiveResource::CZKIMTransf;

void CTileTree::Resolve(const Tile& tile, STileRecord& record, const std::wstring& baseDir)
{
    if (record.resolved)
        return;
    // Set before the outcome is known, so a tile with no URI or a refused one keeps an empty file
    // and is not resolved again.
    record.resolved = true;
    std::wstring file;
    if (!tile.GetContentUri().empty() && ResolveContentPath(tile.GetContentUri(), baseDir, file)) {
        record.file = file;
        record.nested = IsTilesetContent(file);
    }
}

const std::vector<STileRecord*>& CTileTree::Children(const Tile& tile, STileRecord& record)
{
    if (!record.linked) {
        record.linked = true;
        // The stored pointers stay valid while more records are inserted, since an unordered_map
        // does not move its elements when it rehashes.
        for (const Tile* child : tile.GetSubTileAry())
            record.children.push_back(&Record(*child));
    }
    return record.children;
}

const CZKIMTransf& CTileTree::Transf(const Tile& tile)
{
    STileRecord& record = Record(tile);
    if (!record.framed) {
        const Tile* parent = tile.GetParentTile();
        // The recursion ends at the tile without a parent in its own tileset; the owner tile of a
        // nested tileset is not included here.
        record.transf = parent ? tile.GetTransf() * Transf(*parent) : tile.GetTransf();
        record.framed = true;
    }
    return record.transf;
}

void CTileTree::SetEntry(const Tile& tile, STileRecord& record, CZKDBAss* ass)
{
    record.ass = ass;
    record.shown = false;
    // A second call only swaps the assembly. Counting again would leave the ancestors above zero
    // after the single decrement in EraseEntry.
    if (record.hasEntry)
        return;
    record.hasEntry = true;
    // For a leaf two levels below the root, its parent and the root each gain one, while the
    // leaf's own count stays.
    for (const Tile* up = GetRealParentTile(tile); up; up = GetRealParentTile(*up))
        ++Record(*up).entriesBelow;
}

void CTileTree::EraseEntry(const Tile& tile, STileRecord& record)
{
    DropAss(record);
    // An unfinished preparation outlives its entry in m_dropped, so that SettledAssemblies can
    // still wait for it.
    if (record.prepare && !record.prepare->is_done())
        m_dropped.push_back(*record.prepare);
    record.prepare.reset();
    if (!record.hasEntry)
        return;
    record.hasEntry = false;
    for (const Tile* up = GetRealParentTile(tile); up; up = GetRealParentTile(*up))
        --Record(*up).entriesBelow;
}

void CTileTree::DropAss(STileRecord& record)
{
    record.ass = nullptr;
    record.shown = false;
}

bool CTileTree::IsShown(UpdateMgrInternal& update, STileRecord& record)
{
    if (!record.shown && record.ass)
        record.shown = update.IsAssBuilt(record.ass);
    return record.shown;
}

void CTileTree::EraseEntriesFrom(const Tile& tile, STileRecord& record, const std::function<void(CZKDBAss*)>& release)
{
    if (!HasEntries(record))
        return;
    if (record.nested) {
        if (const Tile* root = LoadedNestedRoot(tile))
            EraseEntriesFrom(*root, Record(*root), release);
    } else if (record.hasEntry) {
        // The release comes first, as EraseEntry clears the assembly pointer.
        if (record.ass)
            release(record.ass);
        EraseEntry(tile, record);
    }
    // Entries below were made through the linked records.
    const std::vector<Tile*>& subTiles = tile.GetSubTileAry();
    for (std::size_t i = 0; i < record.children.size(); ++i)
        EraseEntriesFrom(*subTiles[i], *record.children[i], release);
}

bool CTileTree::Blocked(const Tile& tile, const STileRecord& record) const
{
    if (record.nested) {
        const auto found = m_nested.find(&tile);
        if (found == m_nested.end())
            return false;
        if (found->second.retry.Waits(m_pass))
            return true;
        const Tile* root = LoadedNestedRoot(tile);
        // Looked up with find because Record would insert; a root without a record has not been
        // visited and blocks nothing.
        const auto rootRecord = root ? m_records.find(root) : m_records.end();
        return rootRecord != m_records.end() && Blocked(*root, rootRecord->second);
    }
    // A tile with content answers for itself; one without is blocked as soon as one linked
    // sub-tile is.
    return record.file.empty() ? ChildBlocked(tile, record) : record.retry.Waits(m_pass);
}

bool CTileTree::ChildBlocked(const Tile& tile, const STileRecord& record) const
{
    const std::vector<Tile*>& subTiles = tile.GetSubTileAry();
    for (std::size_t i = 0; i < record.children.size(); ++i)
        if (Blocked(*subTiles[i], *record.children[i]))
            return true;
    return false;
}

void CTileTree::NextPass()
{
    ++m_pass;
    m_dropped.erase(std::remove_if(m_dropped.begin(), m_dropped.end(),
                                   [](const pplx::task<std::wstring>& task) { return task.is_done(); }),
                    m_dropped.end());
}

std::vector<CZKDBAss*> CTileTree::SettledAssemblies()
{
    for (const pplx::task<std::wstring>& task : m_dropped)
        task.wait();
    m_dropped.clear();
    std::vector<pplx::task<bool>> loads = UnfinishedLoads();
    if (!loads.empty()) {
        try {
            ZKSmartTool::JoinTasks(loads).wait();
        } catch (const std::exception&) {
            // A failed load has ended all the same.
        }
    }
    std::vector<CZKDBAss*> asses;
    ForEachEntry([&asses](const Tile&, STileRecord& record) {
        // An assembly is listed only after its preparation has ended, so the caller gets none that
        // is still being prepared.
        if (record.prepare)
            record.prepare->wait();
        if (record.ass)
            asses.push_back(record.ass);
    });
    return asses;
}

const CTileTree::Tile* CTileTree::GetRealParentTile(const Tile& tile) const
{
    if (const Tile* parent = tile.GetParentTile())
        return parent;
    const auto owner = m_owners.find(tile.GetOwnTileset());
    return owner == m_owners.end() ? nullptr : owner->second;
}

void CTileTree::addNested(const Tile& tile, SNestedLoad& nested, SZKDBSubTilesetLoad load)
{
    // The old tileset's key goes before the load that holds it is replaced; otherwise m_owners
    // could keep the address of a tileset that is gone.
    if (nested.load.tileset)
        m_owners.erase(nested.load.tileset.get());
    nested.load = std::move(load);
    nested.failureSeen = false;
    if (nested.load.tileset)
        m_owners[nested.load.tileset.get()] = &tile;
}

const CTileTree::Tile* CTileTree::NestedRoot(const Tile& tile, const StartLoad& start, const ReportFailure& report)
{
    const auto found = m_nested.find(&tile);
    if (found == m_nested.end()) {
        addNested(tile, m_nested[&tile], start());
        return nullptr;
    }
    SNestedLoad& nested = found->second;
    if (!nested.load.IsFinished())
        return nullptr;
    if (nested.load.IsLoaded()) {
        nested.retry.Succeeded();
        return &nested.load.tileset->GetRootTile();
    }
    // A failed load may be met on many passes while it waits, but counts as one failure; addNested
    // clears the flag for the next attempt.
    if (!nested.failureSeen) {
        nested.failureSeen = true;
        nested.retry.Failed(m_pass);
        report(Record(tile).file);
    }
    if (!nested.retry.Waits(m_pass))
        addNested(tile, nested, start());
    return nullptr;
}

const CTileTree::Tile* CTileTree::LoadedNestedRoot(const Tile& tile) const
{
    const auto found = m_nested.find(&tile);
    if (found == m_nested.end() || !found->second.load.IsLoaded())
        return nullptr;
    return &found->second.load.tileset->GetRootTile();
}

std::vector<pplx::task<bool>> CTileTree::UnfinishedLoads() const
{
    std::vector<pplx::task<bool>> tasks;
    for (const auto& [tile, nested] : m_nested)
        if (!nested.load.IsFinished())
            tasks.push_back(nested.load.task);
    return tasks;
}

bool CTileTree::HasUnfinishedLoads() const
{
    return std::any_of(m_nested.begin(), m_nested.end(),
                       [](const auto& entry) { return !entry.second.load.IsFinished(); });
}

void CTileTree::ResetFrames()
{
    for (auto& [tile, record] : m_records)
        record.framed = record.boxed = false;
}

// Invalidates all record references and child pointers and forgets the assemblies without deleting
// them, so they must be collected before. m_dropped and m_pass stay.
void CTileTree::Clear()
{
    m_records.clear();
    m_nested.clear();
    m_owners.clear();
}

void DeleteAssemblies(ProjInternal* proj, const std::vector<CZKDBAss*>& asses)
{
    UpdateMgrInternal* update = UpdateMgrOf(proj);
    for (CZKDBAss* ass : asses) {
        if (update)
            update->QueueDelete(ass);
        else
            delete ass;
    }
}

CTileTree::ReportFailure NestedFailureReport(ProjInternal* proj)
{
    // Holds the raw project pointer, so the project must outlive the callback; without a project
    // manager the failure goes unreported.
    return [proj](const std::wstring& failed) {
        if (ProjMgrInternal* mgr = ProjMgrOf(proj))
            mgr->SetLastError(L"the nested tileset \"" + failed + L"\" could not be read; it is tried again");
    };
}

}  // namespace ZKSmartDB::detail
