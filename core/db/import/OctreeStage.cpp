/*
 * Builds the density octrees of a tiled import and writes their nodes with worker threads. For one
 * group, RunOctreeStage registers pieces at top nodes, simplifies them, distributes the simplified
 * levels below those nodes and writes the result; RunUpperTree then hangs the finished roots under
 * larger cells. The order is fixed, since each step reads what the previous one stored. The node
 * maps tie the steps together: they are keyed by raw node pointers and jobs point into their
 * entries, so nodes and entries must stay in place until the jobs are joined.
 */
#include "core/db/import/OctreeStage.h"

#include <algorithm>
#include <cmath>

#include "core/db/import/DensityOctree.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/util/CZKTLAsyncExec.h"

namespace ZKSmartDB {

namespace {

using ZKSmartLzma::CZKFTEncodeOpt;
using ZKSmartTool::CZKTLAsyncExec;

constexpr double kRootCell = 512.0;
constexpr double kUpperCell = 2048.0;
constexpr std::uint32_t kDeepestLevel = 8;
// Caps the walker's minimum tile level: 2 stays 2, 5 becomes 3.
constexpr std::uint32_t kHighestTopLevel = 3;

// Simplifies one piece or one instanced include into its level list.
struct SZKDBOctreeSimplyAsync
{
    // A job carries either a piece, or an include with its GUID; the worker tells them apart by
    // whether `include` is set.
    SZKDBTilePiece* piece = nullptr;
    ZKSmartFormat::SZKFTGuid includeGuid;
    SZKDBTileInclude* include = nullptr;
};

// Distributes the pieces registered for one top node below it.
struct SZKDBOctreeDensityAsync
{
    SZKDBOctDensityNode* top = nullptr;
    // Points into the stage map's entry, which has to stay unchanged while the job runs.
    const std::set<SZKDBTilePiece*>* pieces = nullptr;
};

// Per worker: LZMA in fast mode.
struct FastEncode
{
    FastEncode() { options.SetFastMod(true); }
    CZKFTEncodeOpt options;
};

// Fills the executor's per-worker state parameter for jobs that need none.
struct NoState
{
};

// Used both as the level at which pieces are collected and as the depth of the later root jobs, so
// that the two writes meet at the same nodes.
std::uint32_t topLevel(const CZKDBZkgImportWalker& walker)
{
    return std::min(walker.GetMinTileLevel(), kHighestTopLevel);
}

// Runs on the calling thread, since it changes the tree and the map for all pieces. A piece that
// reaches several top nodes is entered under each of them.
void registerPieces(CZKDBZkgImportWalker& walker, const std::vector<SZKDBTilePiece*>& pieces, std::int32_t group,
                    SZKDBOctDensityTree& tree, SZKDBNodeMap& stageMap)
{
    for (SZKDBTilePiece* piece : pieces) {
        SZKDBOctDensityOper oper;
        oper.collectLevel = static_cast<std::int32_t>(topLevel(walker));
        // Only an area above 512 * 512 = 262144 makes the piece hand over its geometry; a smaller
        // one is applied with its box and an empty geometry.
        if (std::sqrt(piece->area) > kRootCell)
            walker.GetPieceGeometry(*piece, oper.geometry);
        tree.Apply(piece->box, oper);
        for (SZKDBOctDensityNode* node : oper.collected) {
            SZKDBNodeMapEntry& entry = stageMap[node];
            entry.part.groupIndex = group;
            entry.pieces.insert(piece);
        }
    }
}

void simplify(CZKDBZkgImportWalker& walker, const std::vector<SZKDBTilePiece*>& pieces, std::int32_t group)
{
    CZKTLAsyncExec<SZKDBOctreeSimplyAsync, NoState> exec(walker.GetThreadCount());
    for (SZKDBTilePiece* piece : pieces) {
        piece->level = TargetLevel(piece->triangleCount, piece->area);
        // An instance gets a target level but no job of its own, because its geometry is
        // simplified once through the include.
        if (!piece->IsInstance())
            exec.Push(std::make_unique<SZKDBOctreeSimplyAsync>(SZKDBOctreeSimplyAsync{piece, {}, nullptr}));
    }
    // The includes belong to the walker and not to a group, so they are simplified with group 0
    // only instead of again for every group.
    if (group == 0) {
        for (auto& [guid, include] : walker.GetTileIncludes()) {
            include.level = TargetLevel(include.triangleCount, include.area);
            exec.Push(std::make_unique<SZKDBOctreeSimplyAsync>(SZKDBOctreeSimplyAsync{nullptr, guid, &include}));
        }
    }
    exec.Wait([&walker](SZKDBOctreeSimplyAsync& job, NoState&) {
        if (job.include) {
            // A copy: the cache is read by the other jobs meanwhile.
            const auto& meshes = walker.GetIncludeCache().meshes;
            const auto cached = meshes.find(job.includeGuid);
            // An include without cached geometry keeps its level list as it is.
            if (cached == meshes.end())
                return;
            ZKSmartPyramid::MatMap geometry = cached->second;
            CZKTLGeoTool::FormMatMapEdge(geometry, false);
            walker.BuildLodChain(job.include->triangleCount, job.include->area, job.include->level,
                                 std::move(geometry), job.include->levelList);
        } else {
            ZKSmartPyramid::MatMap geometry;
            walker.GetPieceGeometry(*job.piece, geometry);
            walker.BuildLodChain(job.piece->triangleCount, job.piece->area, job.piece->level, std::move(geometry),
                                 job.piece->levelList);
        }
    });
}

// Uses one job per top node, so the nodes below it are changed by a single worker. A piece
// registered at several top nodes is read by several jobs at the same time and must not be altered
// here.
void distribute(CZKDBZkgImportWalker& walker, SZKDBNodeMap& stageMap)
{
    CZKTLAsyncExec<SZKDBOctreeDensityAsync, NoState> exec(walker.GetThreadCount());
    for (auto& [node, entry] : stageMap)
        exec.Push(std::make_unique<SZKDBOctreeDensityAsync>(SZKDBOctreeDensityAsync{node, &entry.pieces}));
    exec.Wait([&walker](SZKDBOctreeDensityAsync& job, NoState&) {
        for (SZKDBTilePiece* piece : *job.pieces) {
            SZKDBOctDensityOper oper;
            oper.piece = piece;
            walker.GetPieceLodAry(*piece, oper.levelMaps);
            // The top node is offered the piece first; Descend is called only when Visit returns
            // false.
            if (!oper.Visit(*job.top))
                job.top->Descend(piece->box, oper);
        }
    });
}

void writeNodes(CZKDBZkgImportWalker& walker, std::vector<SZKDBOctreeNodeJob> jobs)
{
    CZKTLAsyncExec<SZKDBOctreeNodeJob, FastEncode> exec(walker.GetThreadCount());
    for (const SZKDBOctreeNodeJob& job : jobs)
        exec.Push(std::make_unique<SZKDBOctreeNodeJob>(job));
    exec.Wait([&walker](SZKDBOctreeNodeJob& job, FastEncode& encode) {
        // The result goes into the part the job points to, so two jobs must not share one.
        walker.WriteNodeTree(job, *job.node, *job.part, encode.options);
    });
}

}  // namespace

void RunOctreeStage(CZKDBZkgImportWalker& walker, const std::vector<SZKDBTilePiece*>& pieces, std::int32_t group,
                    SZKDBNodeMap& groupMap, std::vector<std::unique_ptr<SZKDBOctDensityNode>>& roots)
{
    // The cell size is state of the walker, and RunUpperTree sets it anew, so the two stages
    // cannot overlap.
    walker.SetCellSize(static_cast<std::uint32_t>(kRootCell));
    SZKDBOctDensityTree tree(kRootCell, 0);
    SZKDBNodeMap stageMap;
    registerPieces(walker, pieces, group, tree, stageMap);
    simplify(walker, pieces, group);
    distribute(walker, stageMap);

    // The buckets are gathered in a list first, because adding entries to stageMap inside this
    // loop would change the map being walked.
    std::vector<SZKDBOctDensityNode*> buckets;
    for (auto& [node, entry] : stageMap) {
        for (auto& bucket : node->buckets)
            buckets.push_back(bucket.get());
    }
    for (SZKDBOctDensityNode* bucket : buckets)
        stageMap[bucket].part.groupIndex = group;

    std::vector<SZKDBOctreeNodeJob> jobs;
    for (auto& [node, entry] : stageMap)
        jobs.push_back(SZKDBOctreeNodeJob{node, kDeepestLevel, nullptr, &entry.part});
    writeNodes(walker, std::move(jobs));

    // The second batch starts only now because its jobs are given stageMap, whose parts the first
    // batch has just filled.
    jobs.clear();
    for (std::unique_ptr<SZKDBOctDensityNode>& root : tree.GetRootNodes()) {
        SZKDBNodeMapEntry& entry = groupMap[root.get()];
        const auto written = stageMap.find(root.get());
        // A root that is itself in stageMap has already been written, so its part is copied
        // instead of writing the node twice.
        if (written != stageMap.end()) {
            entry.part = written->second.part;
        } else {
            entry.part.groupIndex = group;
            jobs.push_back(SZKDBOctreeNodeJob{root.get(), topLevel(walker), &stageMap, &entry.part});
        }
        // Moving the unique_ptr leaves the node at its address, so the key in groupMap and the
        // pointer in the job stay valid, and the node outlives the local tree.
        roots.push_back(std::move(root));
    }
    writeNodes(walker, std::move(jobs));
}

void RunUpperTree(CZKDBZkgImportWalker& walker, SZKDBNodeMap& groupMap,
                  std::vector<std::unique_ptr<SZKDBOctDensityNode>>& roots, SZKDBNodeMap& finalMap)
{
    walker.SetCellSize(static_cast<std::uint32_t>(kUpperCell));
    SZKDBOctDensityTree tree(kUpperCell, -1);
    // Leads from a node to the slot that owns it, so the tree can take the node out of `roots`.
    // The slots lie inside that vector, which must not change size before the loop below is done.
    std::map<SZKDBOctDensityNode*, std::unique_ptr<SZKDBOctDensityNode>*> owners;
    for (auto& root : roots)
        owners[root.get()] = &root;
    for (auto& [node, entry] : groupMap) {
        const auto owner = owners.find(node);
        if (owner == owners.end())
            continue;
        ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox box = node->GetBox();
        // Keeps a root from touching the neighbouring cell along a shared border: an extent of
        // 1536 to 2048 becomes 1536.01 to 2047.99 and stays clear of the cell that starts at 2048.
        box.ExpandByOfst(-0.01);
        SZKDBOctDensityOper oper;
        oper.attachNode = owner->second;
        tree.Apply(box, oper);
    }
    // The attached roots now belong to the upper tree's buckets.
    roots.erase(std::remove(roots.begin(), roots.end(), nullptr), roots.end());
    std::vector<SZKDBOctreeNodeJob> jobs;
    for (std::unique_ptr<SZKDBOctDensityNode>& root : tree.GetRootNodes()) {
        SZKDBNodeMapEntry& entry = finalMap[root.get()];
        // The group roots are already written, so the job has depth 0 and receives their parts
        // through groupMap.
        jobs.push_back(SZKDBOctreeNodeJob{root.get(), 0, &groupMap, &entry.part});
        roots.push_back(std::move(root));
    }
    writeNodes(walker, std::move(jobs));
}

}  // namespace ZKSmartDB
