#pragma once

// The per-tile state of a tileset selection shared by the 3D Tiles and the
// own tiled-model providers: each visited tile's resolved content and cached
// frame, the tile assemblies with a count of them below every tile (so that a
// subtree without any is never walked), and the nested tileset loads; a
// failed content or nested load is tried again after a growing number of
// camera passes (CRetryBackoff). Used by one thread at a time.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <pplx/pplxtasks.h>

#include "core/db/providers/TilesetSelect.h"
#include "core/db/providers/detail/RetryBackoff.h"

namespace ZKSmartDB {

class CZKDBAss;
class ProjInternal;
class UpdateMgrInternal;

namespace detail {

struct STileRecord
{
    bool resolved = false;
    // Content path relative to the provider folder; empty without content or
    // when the content URI would leave the folder.
    std::wstring file;
    bool nested = false;
    // The accumulated tile transform and the box the provider selects by.
    bool framed = false;
    ZKIM::GeometryPrimitiveResource::CZKIMTransf transf;
    bool boxed = false;
    ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox box;
    // An entry is made when the content was first requested; its assembly is
    // null while the tile is replaced by its children.
    bool hasEntry = false;
    CZKDBAss* ass = nullptr;
    // The update manager has shown the assembly. Kept once true: only the
    // provider takes its assemblies out of the scene again.
    bool shown = false;
    // The content transform given to the tile's object.
    ZKIM::GeometryPrimitiveResource::CZKIMTransf contentTransf;
    std::optional<pplx::task<std::wstring>> prepare;
    // The content was fetched ahead of the tile's build.
    bool prefetched = false;
    // Failures of the content in a row; kept when the entry goes.
    CRetryBackoff retry;
    // Entries of the tiles below, nested tilesets included.
    std::uint32_t entriesBelow = 0;
    // The records of the sub-tiles in their order, once linked, so that a
    // camera pass walks the records without looking them up.
    bool linked = false;
    std::vector<STileRecord*> children;
};

struct SNestedLoad
{
    SZKDBSubTilesetLoad load;
    CRetryBackoff retry;
    bool failureSeen = false;
};

class CTileTree
{
public:
    using Tile = ZKSmartTool::CZKTLCesiumTile;
    using StartLoad = std::function<SZKDBSubTilesetLoad()>;
    using ReportFailure = std::function<void(const std::wstring& file)>;

    // Records stay where they are until Clear.
    STileRecord& Record(const Tile& tile) { return m_records[&tile]; }
    // Resolves the content once, against the folder (relative to the provider
    // folder) of the tileset that holds the tile.
    void Resolve(const Tile& tile, STileRecord& record, const std::wstring& baseDir);
    // The records of the tile's sub-tiles, in the order of GetSubTileAry.
    const std::vector<STileRecord*>& Children(const Tile& tile, STileRecord& record);
    // The accumulated transform of the tile, cached from its parent's.
    const ZKIM::GeometryPrimitiveResource::CZKIMTransf& Transf(const Tile& tile);

    void SetEntry(const Tile& tile, STileRecord& record, CZKDBAss* ass);
    void EraseEntry(const Tile& tile, STileRecord& record);
    // The entry stays while its children replace the tile's own assembly.
    static void DropAss(STileRecord& record);
    // The content failed in this pass, or waits for its next try.
    void Failed(STileRecord& record) const { record.retry.Failed(m_pass); }
    bool Waits(const STileRecord& record) const { return record.retry.Waits(m_pass); }
    // The tile's content or nested tileset, or one of a tile without content
    // below it, failed and waits for its next try.
    bool Blocked(const Tile& tile, const STileRecord& record) const;
    // The same for one of the tile's sub-tiles.
    bool ChildBlocked(const Tile& tile, const STileRecord& record) const;
    // Whether the update manager has shown the record's assembly; asks it
    // only until it has.
    static bool IsShown(UpdateMgrInternal& update, STileRecord& record);
    static bool HasEntries(const STileRecord& record) { return record.hasEntry || record.entriesBelow != 0; }
    template <class Visit>
    void ForEachEntry(Visit visit)
    {
        for (auto& [tile, record] : m_records)
            if (record.hasEntry)
                visit(*tile, record);
    }

    // Erases the entries of the tile and of every tile below it, nested
    // tilesets included, handing each assembly to release; a subtree without
    // entries is not walked.
    void EraseEntriesFrom(const Tile& tile, STileRecord& record, const std::function<void(CZKDBAss*)>& release);
    // Waits for the unfinished nested loads and for the preparations of the
    // tile assemblies (those of erased entries too), and returns the
    // assemblies, which the tree still holds.
    std::vector<CZKDBAss*> SettledAssemblies();

    // The parent, or for the root of a nested tileset the tile that refers to it.
    const Tile* GetRealParentTile(const Tile& tile) const;

    // The root to descend into once the nested tileset of the tile is read;
    // null while it loads or after a failure, which is reported once per
    // attempt and tried again later.
    const Tile* NestedRoot(const Tile& tile, const StartLoad& start, const ReportFailure& report);
    // The root of a read nested tileset of the tile, null otherwise.
    const Tile* LoadedNestedRoot(const Tile& tile) const;
    std::vector<pplx::task<bool>> UnfinishedLoads() const;
    bool HasUnfinishedLoads() const;

    // Drops the preparations of erased entries that have ended.
    void NextPass();
    // Frames are recomputed, entries and loads stay.
    void ResetFrames();
    void Clear();

private:
    void addNested(const Tile& tile, SNestedLoad& nested, SZKDBSubTilesetLoad load);

    std::unordered_map<const Tile*, STileRecord> m_records;
    std::map<const Tile*, SNestedLoad> m_nested;
    std::map<const ZKSmartTool::CZKTLCesiumTileset*, const Tile*> m_owners;
    // Preparations of erased entries that had not ended.
    std::vector<pplx::task<std::wstring>> m_dropped;
    std::uint64_t m_pass = 0;
};

// Hands the assemblies to the project's update manager for deletion, or
// deletes them at once when the project has none.
void DeleteAssemblies(ProjInternal* proj, const std::vector<CZKDBAss*>& asses);

// Reports a failed nested tileset read as the project manager's last error.
CTileTree::ReportFailure NestedFailureReport(ProjInternal* proj);

}  // namespace detail
}  // namespace ZKSmartDB
