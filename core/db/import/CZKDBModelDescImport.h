#pragma once

// Places copies of one engine-format model, given by a model-description
// JSON file, as components of a project: the model's triangles are written
// once as glTF files (one per visible-range group) with a MESH scene object
// each, and every placement gets its own scene objects on those files.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/tool/geometry/GeoToolMaps.h"
#include "core/tool/geometry/PyramidRecords.h"

namespace ZKSmartDB {

class CZKDBMod;
class CZKDBProj;

class CZKDBModelDescImport
{
public:
    using RangeGroups = std::map<double, std::map<ZKSmartFormat::SZKFTGuid, ZKSmartPyramid::SZKTLMatMapGether>>;
    using ModList = std::vector<std::unique_ptr<CZKDBMod>>;

    explicit CZKDBModelDescImport(CZKDBProj* project);
    ~CZKDBModelDescImport();
    CZKDBModelDescImport(const CZKDBModelDescImport&) = delete;
    CZKDBModelDescImport& operator=(const CZKDBModelDescImport&) = delete;

    // False, with the reason in the project manager's last error, for an
    // unreadable description, a "modelFile" outside the description's
    // folder, a model that gives nothing and a project without an engine.
    bool Import(const std::wstring& path);
    // The engine batches by visible range, each group with one "common" entry.
    static RangeGroups GroupByRange(const ZKSmartPyramid::SurfaceMap& surfaces);
    bool LoadModelFile(const std::wstring& modelFile, ModList& mods, ZKSmartPyramid::SZKTLBorderInfo& border);
    bool WriteGroups(const std::wstring& dataPath, const std::wstring& pathBase, RangeGroups& groups, ModList& mods,
                     ZKSmartPyramid::SZKTLBorderInfo& border);

private:
    bool fail(const std::wstring& reason);

    CZKDBProj* const m_project;
    std::map<std::wstring, std::wstring> m_texFileMap;
    std::set<std::wstring> m_savedFiles;
};

}  // namespace ZKSmartDB
