#pragma once

// Imports a DWG drawing into a project: the drawing's elements are grouped
// into pseudo components (one per handle and layer), triangulated, batched
// into b3dm files with one MESH scene object each, and the project gets the
// drawing's box, its layers as floor configuration and the written files.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "core/db/base/SZKDBImptZkgOpt.h"
#include "core/tool/geometry/GeoToolMaps.h"
#include "core/tool/geometry/PyramidRecords.h"
#include "core/tool/geometry/text/CZKTLTextDeal.h"
#include "platform/dwgworks/DwgWorks.h"
#include "platform/geomodel/CZKIMPolyline.h"
#include "platform/zkg/SZKLGZkgComp.h"

namespace ZKSmartDB {

class CZKDBMod;
class CZKDBProj;

// One drawing object on one layer: a batch of its own in the b3dm output.
struct DwgComp
{
    ZKSmartZkg::SZKLGZkgComp record;
    ZKSmartPyramid::MatMap matMap;
};

// Vertex widening of a 2D polyline: mode 0 no width, 1 constant, 2 tapered.
struct DwgWidthRun
{
    int mode = 0;
    std::uint32_t first = 0;
    const ZKIM::GeometryPrimitiveResource::CZKIMPolyline* polyline = nullptr;
    double startWidth = 0.0;
    double endWidth = 0.0;
    ZKIM::GeometryPrimitiveResource::CZKIMTransf transf;
    ZKSmartZkg::SZKLGZkgGeo* target = nullptr;
};

// Emits the part of the run's polyline from its first vertex up to `end` and
// moves the run's first vertex there.
void EmitWidthRun(DwgWidthRun& run, std::uint32_t end);

class CZKDBDwgImport
{
public:
    // (handle, layer), ordered by layer first.
    struct CompKey
    {
        std::wstring handle;
        std::wstring layer;
        bool operator<(const CompKey& other) const
        {
            return std::tie(layer, handle) < std::tie(other.layer, other.handle);
        }
    };
    using CompTable = std::map<CompKey, DwgComp>;

    CZKDBDwgImport(CZKDBProj* project, const SZKDBImptZkgOpt& options);
    ~CZKDBDwgImport();
    CZKDBDwgImport(const CZKDBDwgImport&) = delete;
    CZKDBDwgImport& operator=(const CZKDBDwgImport&) = delete;

    // False, with the reason in the project manager's last error, when the
    // drawing cannot be read (the project is then unchanged) or a b3dm file
    // cannot be written (the files written before stay in the project).
    bool Import(const std::wstring& path);
    // The import of elements already read; they stay the caller's.
    bool ImportElements(const SElementArray& elements);

    void ConvertElement(CDwgElement* element, DwgComp& comp);
    void TriangulateComp(DwgComp& comp, ZKSmartPyramid::MatMap& out);
    static void ClipBySpatialFilter(CDwgElement* element, ZKSmartPyramid::MatMap& matMap);

    const std::set<std::wstring>& GetSavedFiles() const { return m_savedFiles; }

private:
    struct FileState;

    void loadFonts();
    void convertText(CDwgElement* element, ZKSmartZkg::SZKLGZkgGeo& geo,
                     const ZKIM::GeometryPrimitiveResource::CZKIMTransf& elementTransf);
    void writeComps(CompTable& comps, FileState& file);
    void flush(FileState& file);
    bool fail(const std::wstring& reason);

    CZKDBProj* const m_project;
    const SZKDBImptZkgOpt m_options;
    std::map<std::wstring, ZKSmartZkg::SZKLGZkgAttr> m_attrCache;
    ZKSmartPyramid::SZKTLSaveTextureFileCache m_textureCache;
    std::set<std::wstring> m_savedFiles;
    std::set<CZKDBMod*> m_createdMods;
    ZKSmartTool::CZKTLTextDeal m_textDeal;
    std::int32_t m_batchCounter = 0;
    std::wstring m_outputFolder;
    std::wstring m_saveError;
};

}  // namespace ZKSmartDB
