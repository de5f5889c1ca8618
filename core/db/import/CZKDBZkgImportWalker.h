#pragma once

// The visitor that turns a native model file into objects of a project:
// components, scene objects with their files, a folder tree of the
// components and project-level information. One walk in one mode.
#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/db/base/IZKDBProj.h"
#include "core/db/base/SZKDBImptZkgOpt.h"
#include "core/db/import/SZKDBCompRecord.h"
#include "core/tool/geometry/GeoToolMaps.h"
#include "core/tool/geometry/IZKTLZkgWalk.h"
#include "core/tool/util/CZKTLJson.h"
#include "platform/geomodel/CZKIMBoundingBox.h"

namespace ZKSmartDB {

class CZKDBComp;
class CZKDBMod;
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

class CZKDBZkgImportWalker : public IZKTLZkgWalk
{
public:
    using MatMap = ZKSmartPyramid::MatMap;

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
    void recordSavedFiles();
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
};

}  // namespace ZKSmartDB
