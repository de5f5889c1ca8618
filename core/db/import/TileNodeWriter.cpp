// The writer of one octree node of the tiled import: its level and leaf
// contents as b3dm tiles with one batch per component, its tiles, and the
// nested tilesets of levels 0 and 4.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/db/base/IZKDBComp.h"
#include "core/db/import/CZKDBZkgImportWalker.h"
#include "core/db/import/DensityOctree.h"
#include "core/tool/formats/builder/CZKTLGltfSence.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/gis/CZKTLCesiumTileset.h"
#include "core/tool/util/CZKTLFileTool.h"

namespace ZKSmartDB {

using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;

namespace {

// Triangle budget for the simplified content of nodes coarser than minTileLevel; WriteNodeTile
// stops adding pieces once the running sum passes it.
constexpr std::uint32_t kCoarseTriangles = 65536;
// Near zero because a leaf tile holds the unsimplified geometry, so there is nothing finer to
// refine to.
constexpr double kLeafError = 0.001;
// Names of up to four elements stay whole in the file name; from the fifth on, the first four
// become a folder.
constexpr std::size_t kPathFolderElements = 4;

// Two 64-bit numbers with their signs and a dash need at most 41 characters, so the buffer of 64
// holds the patterns used here.
std::wstring format(const wchar_t* pattern, long long a, long long b)
{
    wchar_t text[64];
    std::swprintf(text, 64, pattern, a, b);
    return text;
}

// Joins the half-open range [begin, end) with underscores; an empty range gives an empty text.
std::wstring join(const std::vector<std::wstring>& parts, std::size_t begin, std::size_t end)
{
    std::wstring text;
    for (std::size_t i = begin; i < end; ++i)
        text += (i > begin ? L"_" : L"") + parts[i];
    return text;
}

// The GUID, then the six box coordinates with three decimals, low corner before high corner,
// enclosed in U+260E as a separator.
std::wstring batchClassText(const SZKDBCompRecord& record)
{
    const auto low = record.box.LowPt();
    const auto high = record.box.HighPt();
    wchar_t numbers[256];
    std::swprintf(numbers, 256, L"[%.3f,%.3f,%.3f,%.3f,%.3f,%.3f]", low.GetX(), low.GetY(), low.GetZ(), high.GetX(),
                  high.GetY(), high.GetZ());
    return record.comp.bimGuid.GetText() + L"\u260E" + numbers + L"\u260E";
}

// A node that wrote nothing leaves its record's tiles at their defaults; this test keeps such
// tiles out of the parent.
bool hasContent(const ZKSmartTool::CZKTLCesiumTile& tile)
{
    return !tile.GetSubTileAry().empty() || !tile.GetContentUri().empty();
}

// Pieces of one component end up under one record, so WriteTileContent makes one batch of them.
// The entry is created even for an empty map, so callers skip pieces without triangles first.
void mergeInto(CZKDBZkgImportWalker::RecordMaps& maps, SZKDBCompRecord* record, const ZKSmartPyramid::MatMap& map)
{
    ZKSmartPyramid::MatMap& target = maps[record];
    for (const auto& [material, gether] : map)
        target[material].Merge(gether);
}

}  // namespace

// Derives the names from the way up to the root. A root has a base name alone, a node below it
// gets its cell as folder, and from five steps down a path folder as well.
void CZKDBZkgImportWalker::GetTileNames(const SZKDBOctDensityNode& node, std::wstring& cellFolder,
                                        std::wstring& pathFolder, std::wstring& baseName) const
{
    std::vector<std::wstring> elements;
    const SZKDBOctDensityNode* root = &node;
    // Elements are gathered from the node upwards: the node's own octant and bucket come first,
    // the root's child last, and the root adds none.
    for (const SZKDBOctDensityNode* n = &node; n; n = n->Parent()) {
        root = n;
        if (n->Parent())
            elements.push_back(format(L"%lld-%lld", n->Octant(), n->BucketIndex()));
    }
    // Both the cast and the integer division truncate towards zero: with a cell size of 256, 512.7
    // gives 2 and -256 gives -1.
    const auto cellIndex = [this](double v) { return static_cast<long long>(v) / static_cast<long long>(m_cellSize); };
    const auto low = root->GetBox().LowPt();
    wchar_t cell[128];
    // Nodes of negative level put the cell size in front, for example 256_1_0_2 where another node
    // has 1_0_2, which keeps the two kinds of names apart.
    if (node.Level() < 0)
        std::swprintf(cell, 128, L"%u_%lld_%lld_%lld", m_cellSize, cellIndex(low.GetX()), cellIndex(low.GetY()),
                      cellIndex(low.GetZ()));
    else
        std::swprintf(cell, 128, L"%lld_%lld_%lld", cellIndex(low.GetX()), cellIndex(low.GetY()),
                      cellIndex(low.GetZ()));
    std::wstring cellName = cell;
    // Overflow buckets of a root share its cell: their files need names of their own.
    if (root->BucketIndex() > 0)
        cellName += L"-" + std::to_wstring(root->BucketIndex());
    cellFolder.clear();
    pathFolder.clear();
    if (elements.empty()) {
        baseName = cellName;
        return;
    }
    cellFolder = cellName;
    // With six elements e0 to e5 the path folder is e0_e1_e2_e3 and the base name e4_e5; with
    // four, all stay in the base name.
    if (elements.size() < kPathFolderElements + 1) {
        baseName = join(elements, 0, elements.size());
    } else {
        pathFolder = join(elements, 0, kPathFolderElements);
        baseName = join(elements, kPathFolderElements, elements.size());
    }
    // Negative levels use no folders: cell, path and name are folded into one base name, such as
    // 256_1_0_2_3-0 for a child with octant 3 and bucket 0.
    if (node.Level() < 0) {
        if (!pathFolder.empty())
            cellFolder += L"_" + pathFolder;
        baseName = cellFolder + L"_" + baseName;
        cellFolder.clear();
        pathFolder.clear();
    }
}

// Works bottom-up: the children are written first, because WriteNodeTile builds the node's tile
// from their records.
void CZKDBZkgImportWalker::WriteNodeTree(const SZKDBOctreeNodeJob& job, SZKDBOctDensityNode& node,
                                         SZKDBNodeTileRec& part, const ZKSmartLzma::CZKFTEncodeOpt& options)
{
    std::vector<SZKDBOctDensityNode*> children;
    for (std::uint32_t k = 0; k < 8; ++k) {
        if (SZKDBOctDensityNode* child = node.Child(k)) {
            children.push_back(child);
            // Overflow buckets of a child are nodes in their own right and hang beside it under
            // the same parent tile.
            for (auto& bucket : child->buckets)
                children.push_back(bucket.get());
        }
    }
    std::vector<SZKDBNodeTileRec> childParts;
    childParts.reserve(children.size());
    for (SZKDBOctDensityNode* child : children) {
        // Children on the bound level were written beforehand, so their stored records are taken
        // over. One without an entry is left out and not written here.
        if (job.lowerMap && child->Level() == static_cast<std::int32_t>(job.levelBound)) {
            const auto written = job.lowerMap->find(child);
            if (written != job.lowerMap->end())
                childParts.push_back(written->second.part);
            continue;
        }
        SZKDBNodeTileRec childPart;
        // The group index is handed down so that the whole subtree lands in the same group folder.
        childPart.groupIndex = part.groupIndex;
        WriteNodeTree(job, *child, childPart, options);
        childParts.push_back(std::move(childPart));
    }
    WriteNodeTile(node, childParts, part, options);
}

// Builds two contents: simplified geometry of pieces coming up from the children, and full
// geometry of pieces whose target level is this node's. Both become tiles in the part, and the
// pieces that may be shown still coarser go up in alivePieces.
void CZKDBZkgImportWalker::WriteNodeTile(SZKDBOctDensityNode& node, const std::vector<SZKDBNodeTileRec>& childParts,
                                         SZKDBNodeTileRec& part, const ZKSmartLzma::CZKFTEncodeOpt& options)
{
    if (childParts.empty() && node.pieces.empty())
        return;
    SZKDBTileWriteCtx context;
    context.options = &options;
    context.walker = this;
    context.groupFolder = part.groupIndex >= 0 ? std::to_wstring(part.groupIndex) : std::wstring();
    GetTileNames(node, context.cellFolder, context.pathFolder, context.baseName);
    const CZKIMBoundingBox box = node.GetBox();
    for (const SZKDBNodeTileRec& child : childParts)
        part.alivePieces.insert(child.alivePieces.begin(), child.alivePieces.end());

    // Coarser geometry of the pieces shown below, sparsest first.
    struct Candidate
    {
        SZKDBTilePiece* piece;
        // Triangles per unit of area; a piece without area counts as infinitely dense and sorts
        // last.
        double density;
        ZKSmartPyramid::MatMap batches;
        std::uint32_t triangles;
    };
    std::vector<Candidate> candidates;
    // Above the root the level is held at 0, so a piece of level 5 keeps using its fifth chain
    // entry at level -2.
    const std::int64_t nodeLevel = std::max<std::int32_t>(node.Level(), 0);
    for (SZKDBTilePiece* piece : part.alivePieces) {
        // The number of levels this node is coarser than the piece: piece level 5 at node level 3
        // gives 2, which reads chain entry 1.
        const std::int64_t i = std::int64_t{piece->level} - nodeLevel;
        const std::vector<SZKDBLodLevel>* levels = &piece->levelList;
        if (piece->IsInstance()) {
            // Placements of one include share its chain, which is stored untransformed;
            // instanceGeometry places it for this piece.
            const auto include = m_tileIncludes.find(piece->include.guid);
            levels = include == m_tileIncludes.end() ? nullptr : &include->second.levelList;
        }
        ZKSmartPyramid::MatMap batches;
        if (levels && i >= 1 && i - 1 < static_cast<std::int64_t>(levels->size())) {
            const ZKSmartPyramid::MatMap& level = (*levels)[i - 1].batches;
            batches = piece->IsInstance() ? instanceGeometry(*piece, level) : level;
            // A piece can reach beyond this node, so only the share inside the node's box is
            // counted and written.
            CZKTLGeoTool::ClipMatMap(batches, box);
        }
        const std::uint32_t triangles = CountTriangles(batches);
        // A piece with no chain entry here or nothing inside the box is no candidate, and so drops
        // out of alivePieces for the nodes above too.
        if (triangles == 0)
            continue;
        const double area = SumArea(batches);
        candidates.push_back(Candidate{piece, area > 0.0 ? triangles / area : HUGE_VAL, std::move(batches), triangles});
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.density < b.density; });
    std::set<SZKDBTilePiece*> kept;
    RecordMaps levelMaps;
    std::uint64_t sum = 0;
    for (const Candidate& candidate : candidates) {
        mergeInto(levelMaps, candidate.piece->record, candidate.batches);
        kept.insert(candidate.piece);
        sum += candidate.triangles;
        // The piece that crosses the budget is still written here but goes no further up, and
        // denser ones are dropped. With 40000, 30000 and 10000 triangles the first two are written
        // and just the first is kept.
        if (node.Level() < static_cast<std::int32_t>(m_options.minTileLevel) && sum > kCoarseTriangles) {
            kept.erase(candidate.piece);
            break;
        }
    }
    // Must come before the leaf loop, which adds the pieces that start their way up at this node.
    part.alivePieces = std::move(kept);

    RecordMaps leafMaps;
    for (const auto& [piece, count] : node.pieces) {
        // The node also lists pieces meant for other levels; full geometry is written just at the
        // target level.
        if (static_cast<std::int32_t>(piece->level) != node.Level())
            continue;
        ZKSmartPyramid::MatMap batches;
        GetPieceGeometry(*piece, batches);
        CZKTLGeoTool::ClipMatMap(batches, box);
        if (CountTriangles(batches) == 0)
            continue;
        part.alivePieces.insert(piece);
        mergeInto(leafMaps, piece->record, batches);
    }

    const double error = NodeGeometricError(box.HighPt().GetX() - box.LowPt().GetX());
    const std::wstring levelFile = WriteTileContent(context, levelMaps, std::wstring());
    part.contentTile.SetBox(box);
    part.contentTile.SetGeometricError(error);
    part.contentTile.EnableReplaceRefine(true);
    const std::wstring leafFile = WriteTileContent(context, leafMaps, L"_leaf");
    if (!leafFile.empty()) {
        // Copied before any URI or child is set, so the leaf tile takes over box and refinement
        // and replaces the error and content.
        part.leafTile = part.contentTile;
        part.leafTile.SetGeometricError(kLeafError);
        part.leafTile.SetContentUri(context.MakeUri(leafFile));
    }

    // Clearing bit 2 leaves zero for levels 0 and 4 alone.
    const bool nested = node.Level() >= 0 && (node.Level() & ~4) == 0;
    if (!nested) {
        if (!levelFile.empty())
            part.contentTile.SetContentUri(context.MakeUri(levelFile));
        // The children's tiles are embedded directly; their URIs are read relative to the JSON
        // that finally holds them.
        for (const SZKDBNodeTileRec& child : childParts) {
            if (hasContent(child.contentTile))
                part.contentTile.AddSubTile(child.contentTile);
            if (!child.leafTile.GetContentUri().empty())
                part.contentTile.AddSubTile(child.leafTile);
        }
        return;
    }
    ZKSmartTool::CZKTLCesiumTileset tileset;
    ZKSmartTool::CZKTLCesiumTile& root = tileset.GetRootTile();
    root = part.contentTile;
    bool added = !levelFile.empty();
    // The bare name suffices while the node has no path folder: the JSON then lies in the same
    // folder as the content.
    if (added)
        root.SetContentUri(levelFile);
    for (const SZKDBNodeTileRec& child : childParts) {
        if (hasContent(child.contentTile)) {
            root.AddSubTile(child.contentTile);
            added = true;
        }
        if (!child.leafTile.GetContentUri().empty()) {
            root.AddSubTile(child.leafTile);
            added = true;
        }
    }
    // The leaf tile, if there is one, is already in the part and still reaches the parent.
    if (!added)
        return;
    std::wstring folder = m_outDir;
    if (!context.groupFolder.empty())
        folder += context.groupFolder + L"/";
    if (!context.cellFolder.empty())
        folder += context.cellFolder + L"/";
    CZKTLFileTool::CreateAbsentDir(folder);
    const std::wstring file = folder + context.baseName + L".json";
    // Without a saved JSON the content tile keeps no URI, so the parent leaves out what was nested
    // below it.
    if (!tileset.SaveFile(file))
        return;
    AddSavedFiles({file});
    // The parent sees one tile pointing to the JSON; the children stay inside that file.
    part.contentTile.SetContentUri(context.MakeUri(context.baseName + L".json"));
}

// Returns the bare file name, or an empty text when there is nothing to write or saving fails.
// Callers add the folders through MakeUri.
std::wstring CZKDBZkgImportWalker::WriteTileContent(const SZKDBTileWriteCtx& context, RecordMaps& maps,
                                                    const std::wstring& suffix)
{
    if (maps.empty())
        return std::wstring();
    const std::wstring name = context.baseName + suffix + L".b3dm";
    std::wstring folder = m_outDir;
    std::wstring prefix;
    // Keeps folder and way back in step: group 3 and cell 1_0_2 give m_outDir plus "3/1_0_2/" and
    // the prefix "../../". m_outDir has to end with a slash.
    const auto descend = [&](const std::wstring& sub) {
        folder += sub + L"/";
        prefix += L"../";
    };
    if (!context.groupFolder.empty())
        descend(context.groupFolder);
    if (!context.cellFolder.empty()) {
        descend(context.cellFolder);
        if (!context.pathFolder.empty())
            descend(context.pathFolder);
    }
    CZKTLFileTool::CreateAbsentDir(folder);
    ZKSmartTool::CZKTLGltfSence scene;
    scene.SetEncodeOpt(context.options);
    scene.SaveInit(context.baseName, folder + name, m_outDir, prefix);
    ZKSmartPyramid::MatMap combined;
    for (auto& [record, batches] : maps) {
        // The component must exist by now; FinishTiles creates the components first and leaves out
        // pieces without one.
        IZKDBComp* comp = record->created;
        // Batches are handled per component before merging, because the combined map is keyed by
        // material and no longer tells components apart.
        scene.DealBatchForMatMap(std::wstring(), comp->GetGuid().GetText(), comp->GetIndex(), comp->GetDir(),
                                 batchClassText(*record), batches);
        for (const auto& [material, gether] : batches)
            combined[material].Merge(gether);
    }
    CZKTLGeoTool::FormMatMapSteplineEdge(combined);
    scene.AddNodeMesh(L"all", std::wstring(), combined, true);
    if (!scene.SaveToFile())
        return std::wstring();
    std::set<std::wstring> files;
    scene.GetAllSaveFileSet(files);
    AddSavedFiles(files);
    return name;
}

}  // namespace ZKSmartDB
