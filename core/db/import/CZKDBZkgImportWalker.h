#pragma once

// The visitor that turns a native model file into objects of a project:
// components, scene objects with their files, a folder tree of the
// components and project-level information. One walk in one mode.
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <string>
#include <vector>

#include "core/db/base/IZKDBProj.h"
#include "core/db/base/SZKDBImptZkgOpt.h"
#include "core/db/import/SZKDBCompRecord.h"
#include "core/db/import/TileRecords.h"
#include "core/tool/geometry/GeoToolMaps.h"
#include "core/tool/geometry/IZKTLZkgWalk.h"
#include "core/tool/util/CZKTLJson.h"
#include "platform/geomodel/CZKIMBoundingBox.h"

namespace ZKSmartDB {

class CZKDBComp;
class CZKDBMod;
struct SZKDBModelFile;
struct SZKDBOctDensityNode;
struct SZKDBStaticModelState;
class CZKDBProj;
class IZKDBComp;

enum class EZkgImportMode : std::uint32_t
{
    Components = 0,
    StaticModel = 1,
    EngineMesh = 2,
    Tiles = 3,
};

// A border with a footprint of at least 3 points and a height not below 0.
bool IsValidBorder(const ZKSmartPyramid::SZKTLBorderInfo& border);
// `nearError` when the diagonal of the border's box is below 1000, else 10^9.
double GeometricErrorByBorder(const ZKSmartPyramid::SZKTLBorderInfo& border, double nearError);

// Entry of a node map of the tiled output: the pieces registered for the
// node and what its writing produced.
struct SZKDBNodeMapEntry
{
    std::set<SZKDBTilePiece*> pieces;
    SZKDBNodeTileRec part;
};
using SZKDBNodeMap = std::map<SZKDBOctDensityNode*, SZKDBNodeMapEntry>;

// A node to write with what is below it; nodes at `levelBound` are taken
// from `lowerMap` when there is one.
struct SZKDBOctreeNodeJob
{
    SZKDBOctDensityNode* node = nullptr;
    std::uint32_t levelBound = 8;
    const SZKDBNodeMap* lowerMap = nullptr;
    SZKDBNodeTileRec* part = nullptr;
};

class CZKDBZkgImportWalker : public IZKTLZkgWalk
{
public:
    using MatMap = ZKSmartPyramid::MatMap;
    using RecordMaps = std::map<SZKDBCompRecord*, MatMap>;

    // `outDir` ends with "/"; every file of the walk is written below it.
    CZKDBZkgImportWalker(CZKDBProj* project, const std::wstring& outDir, IZKDBImptZkgCall* callback);
    ~CZKDBZkgImportWalker() override;
    CZKDBZkgImportWalker(const CZKDBZkgImportWalker&) = delete;
    CZKDBZkgImportWalker& operator=(const CZKDBZkgImportWalker&) = delete;

    void SetMode(EZkgImportMode mode) { m_mode = mode; }
    void SetOptions(const SZKDBImptZkgOpt& options) { m_options = options; }
    // The images the records of an in-memory import refer to.
    void SetTextureStreams(const ZkgTextureMap& textures);

    void OnBegin(const ZKSmartZkg::SZKLGZkgBlockHeadInfo& head, ZKSmartZkg::CZKLGBlockReader* reader,
                 std::uint32_t compTotal) override;
    bool OnFloor(const std::wstring& floorName) override;
    bool OnComp(const ZKSmartZkg::SZKLGZkgComp& comp, std::uint32_t index, bool& stop) override;
    bool OnGeo(const ZKSmartZkg::SZKLGZkgComp& comp, const ZKSmartZkg::SZKLGZkgCompGeo& compGeo) override;
    bool IsSplitSubGeo() override;
    void OnDealGeo(const ZKSmartZkg::SZKLGZkgCompGeo& compGeo, const ZKSmartZkg::SZKLGZkgAttr& attr,
                   const ZKSmartZkg::SZKLGZkgGeo& geo, ZKSmartZkg::CZKLGBlockReader* reader) override;
    void OnCompEnd(const ZKSmartZkg::SZKLGZkgComp& comp) override;
    void OnEnd() override;

    // Results of the walk.
    const std::wstring& GetSourceType() const { return m_sourceType; }
    const std::set<IZKDBComp*>& GetCreatedComps() const { return m_createdComps; }
    const std::set<CZKDBMod*>& GetCreatedMods() const { return m_createdMods; }
    const ZKSmartTool::CZKTLJson& GetDirTree() const { return m_dirTree; }
    // True when the progress callback asked to stop.
    bool WasStopped() const { return m_stopped; }
    // Why the walk could not finish its output; empty when it could.
    const std::wstring& GetFailure() const { return m_failure; }

    // Tiled output, used by the octree stages and their jobs.
    void GetPieceGeometry(const SZKDBTilePiece& piece, MatMap& out);
    void BuildLodChain(std::uint32_t triangles, double area, std::uint32_t level, MatMap geometry,
                       std::vector<SZKDBLodLevel>& out) const;
    void GetPieceLodAry(const SZKDBTilePiece& piece, std::vector<MatMap>& out);
    void WriteNodeTree(const SZKDBOctreeNodeJob& job, SZKDBOctDensityNode& node, SZKDBNodeTileRec& part,
                       const ZKSmartLzma::CZKFTEncodeOpt& options);
    void WriteNodeTile(SZKDBOctDensityNode& node, const std::vector<SZKDBNodeTileRec>& childParts,
                       SZKDBNodeTileRec& part, const ZKSmartLzma::CZKFTEncodeOpt& options);
    std::wstring WriteTileContent(const SZKDBTileWriteCtx& context, RecordMaps& maps, const std::wstring& suffix);
    void GetTileNames(const SZKDBOctDensityNode& node, std::wstring& cellFolder, std::wstring& pathFolder,
                      std::wstring& baseName) const;
    const std::wstring& GetOutDir() const { return m_outDir; }
    std::uint32_t GetMinTileLevel() const { return m_options.minTileLevel; }
    std::uint32_t GetThreadCount() const { return m_options.threadCount; }
    std::map<ZKSmartFormat::SZKFTGuid, SZKDBTileInclude>& GetTileIncludes() { return m_tileIncludes; }
    const ZKSmartPyramid::SZKTLSaveIncludeCache& GetIncludeCache() const { return m_includeCache; }
    void SetCellSize(std::uint32_t size) { m_cellSize = size; }
    void AddSavedFiles(const std::set<std::wstring>& files);
    // Engine mesh mode: per component its batches and "main_sub_name", in walk order.
    const std::vector<MatMap>& GetEngineMatMaps() const { return m_engineMatMaps; }
    const std::vector<std::wstring>& GetEngineNames() const { return m_engineNames; }

private:
    bool keepsRecords() const
    {
        return m_mode == EZkgImportMode::StaticModel || m_mode == EZkgImportMode::Tiles;
    }
    bool isSkippedSubType(const ZKSmartZkg::SZKLGZkgComp& comp) const;
    IZKDBComp* createComp(const ZKSmartZkg::SZKLGZkgComp& comp);
    void writeComponentMesh(const ZKSmartZkg::SZKLGZkgComp& comp);
    // Tiled output: pieces of the current geometry, and the tiles at the end.
    void collectTilePieces();
    void collectInstancePieces();
    void FinishTiles();
    void makeTileComponents();
    void writeRootTileset(const SZKDBNodeMap& finalMap);
    void addTileProvider();
    MatMap instanceGeometry(const SZKDBTilePiece& piece, const MatMap& cached) const;
    // Static model mode: point counts during the walk, the files at the end.
    void countStaticGeometry();
    void FinishModel();
    void planRelStatic();
    SZKDBModelFile* openModelFile(bool rel);
    void beginModelPart();
    void endModelPart();
    std::uint64_t resolveCompIncludes(MatMap& batches, ZKSmartPyramid::InstanceMap& references);
    void addCompToModel(SZKDBCompRecord& record, MatMap& batches, ZKSmartPyramid::InstanceMap& references);
    void setStructureArea(IZKDBComp* comp, const SZKDBCompRecord& record);
    void saveModelFile(SZKDBModelFile& file, bool withMesh);
    void setProjectInfo();

    CZKDBProj* const m_project;
    IZKDBImptZkgCall* const m_callback;
    ZKSmartZkg::CZKLGBlockReader* m_reader = nullptr;
    std::wstring m_sourceType;
    bool m_reorient = false;
    ZKSmartPyramid::InstanceMap m_relIncludeMap;
    MatMap m_matMap;
    std::vector<MatMap> m_engineMatMaps;
    std::vector<std::wstring> m_engineNames;
    std::set<std::wstring> m_savedFiles;
    ZKSmartPyramid::SZKTLSaveTextureFileCache m_textureCache;
    const std::wstring m_outDir;
    ZKSmartPyramid::SZKTLSaveIncludeCache m_includeCache;
    ZKSmartPyramid::IncludeGeoMap m_includeGeoMap;
    std::set<IZKDBComp*> m_createdComps;
    std::set<CZKDBMod*> m_createdMods;
    EZkgImportMode m_mode = EZkgImportMode::Components;
    SZKDBImptZkgOpt m_options;
    ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox m_totalBox;
    LevelInfoMap m_floorMap;
    std::set<std::wstring> m_dirKeys;
    ZKSmartTool::CZKTLJson m_dirTree;
    // The component being walked; in the static model and tiles modes an
    // element of m_records, else m_plainRecord.
    std::list<SZKDBCompRecord> m_records;
    SZKDBCompRecord m_plainRecord;
    SZKDBCompRecord* m_currentRecord = nullptr;
    std::int32_t m_geoIndex = -1;
    std::uint32_t m_compCounter = 0;
    bool m_stopped = false;
    std::wstring m_failure;

    // Static model output, named by one GUID text.
    std::wstring m_modelGuid;
    std::unique_ptr<SZKDBStaticModelState> m_static;

    // Tiled output.
    std::map<ZKSmartFormat::SZKFTGuid, SZKDBCompRecord*> m_recordMap;
    // Serialises the block reader.
    std::mutex m_readerMutex;
    // Shared by the conversions that only read the texture cache, held alone by
    // one that may read through the reader into the caches.
    std::shared_mutex m_cacheMutex;
    std::list<SZKDBTilePiece> m_pieces;
    std::map<ZKSmartFormat::SZKFTGuid, SZKDBTileInclude> m_tileIncludes;
    std::uint32_t m_cellSize = 512;
    std::mutex m_savedFilesMutex;
    // Roots of the written octrees, deleted with the walker.
    std::vector<std::unique_ptr<SZKDBOctDensityNode>> m_tileRoots;
};

}  // namespace ZKSmartDB
