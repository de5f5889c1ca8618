#include "core/db/providers/detail/TileTree.h"

#include <algorithm>

#include "core/db/base/RuntimeInternals.h"
#include "core/db/model/CZKDBAss.h"
#include "core/db/providers/ProviderPaths.h"

namespace ZKSmartDB::detail {

using ZKIM::GeometryPrimitiveResource::CZKIMTransf;

STileRecord* CTileTree::Find(const Tile& tile)
{
    const auto found = m_records.find(&tile);
    return found == m_records.end() ? nullptr : &found->second;
}

STileRecord& CTileTree::Resolved(const Tile& tile, const std::wstring& baseDir)
{
    STileRecord& record = Record(tile);
    if (record.resolved)
        return record;
    record.resolved = true;
    std::wstring file;
    if (!tile.GetContentUri().empty() && ResolveContentPath(tile.GetContentUri(), baseDir, file)) {
        record.file = file;
        record.nested = IsTilesetContent(file);
    }
    return record;
}

const CZKIMTransf& CTileTree::Transf(const Tile& tile)
{
    STileRecord& record = Record(tile);
    if (!record.framed) {
        const Tile* parent = tile.GetParentTile();
        record.transf = parent ? tile.GetTransf() * Transf(*parent) : tile.GetTransf();
        record.framed = true;
    }
    return record.transf;
}

void CTileTree::SetEntry(const Tile& tile, STileRecord& record, CZKDBAss* ass)
{
    record.ass = ass;
    if (record.hasEntry)
        return;
    record.hasEntry = true;
    for (const Tile* up = GetRealParentTile(tile); up; up = GetRealParentTile(*up))
        ++Record(*up).entriesBelow;
}

void CTileTree::EraseEntry(const Tile& tile, STileRecord& record)
{
    record.ass = nullptr;
    record.prepare.reset();
    if (!record.hasEntry)
        return;
    record.hasEntry = false;
    for (const Tile* up = GetRealParentTile(tile); up; up = GetRealParentTile(*up))
        --Record(*up).entriesBelow;
}

void CTileTree::EraseEntriesFrom(const Tile& tile, const std::function<void(CZKDBAss*)>& release)
{
    STileRecord* record = Find(tile);
    if (!record || !HasEntries(*record))
        return;
    if (record->nested) {
        if (const Tile* root = LoadedNestedRoot(tile))
            EraseEntriesFrom(*root, release);
    } else if (record->hasEntry) {
        if (record->ass)
            release(record->ass);
        EraseEntry(tile, *record);
    }
    for (const Tile* child : tile.GetSubTileAry())
        EraseEntriesFrom(*child, release);
}

std::vector<CZKDBAss*> CTileTree::SettledAssemblies()
{
    std::vector<pplx::task<bool>> loads = UnfinishedLoads();
    if (!loads.empty()) {
        try {
            pplx::when_all(loads.begin(), loads.end()).wait();
        } catch (const std::exception&) {
            // A failed load has ended all the same.
        }
    }
    std::vector<CZKDBAss*> asses;
    ForEachEntry([&asses](const Tile&, STileRecord& record) {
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
    if (nested.load.IsLoaded())
        return &nested.load.tileset->GetRootTile();
    if (!nested.failureSeen) {
        nested.failureSeen = true;
        ++nested.failures;
        nested.retryPass = m_pass + (std::uint64_t(1) << std::min<std::uint32_t>(nested.failures, kRetryDoublings));
        report(Record(tile).file);
    }
    if (m_pass >= nested.retryPass)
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
    return [proj](const std::wstring& failed) {
        if (ProjMgrInternal* mgr = ProjMgrOf(proj))
            mgr->SetLastError(L"the nested tileset \"" + failed + L"\" could not be read; it is tried again");
    };
}

}  // namespace ZKSmartDB::detail
