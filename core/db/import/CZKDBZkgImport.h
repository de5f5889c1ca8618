#pragma once

// The import context of one native model import into a project: prepares
// the output folder, runs one walker in one mode over a file or over
// records held in memory, and takes over what it made.
#include <cstdint>
#include <set>
#include <string>

#include "core/db/base/IZKDBProj.h"
#include "core/db/base/SZKDBImptZkgOpt.h"
#include "core/db/import/CZKDBZkgImportWalker.h"
#include "core/tool/util/CZKTLJson.h"
#include "platform/geomodel/CZKIMTransf.h"

namespace ZKSmartDB {

class CZKDBProj;
class IZKDBComp;

class CZKDBZkgImport
{
public:
    explicit CZKDBZkgImport(CZKDBProj* project);
    CZKDBZkgImport(const CZKDBZkgImport&) = delete;
    CZKDBZkgImport& operator=(const CZKDBZkgImport&) = delete;

    // False for an empty path, an unreadable file, a file of which no
    // component was imported, and a cancelled walk; the reason goes to the
    // project manager's last error.
    bool ImportZkgFile(const std::wstring& path, EZkgImportMode mode, const SZKDBImptZkgOpt& options,
                       IZKDBImptZkgCall* callback);
    // Records held in memory with the images they refer to.
    bool ImportZkgData(const ZkgCompList& records, const ZkgTextureMap& textures, EZkgImportMode mode,
                       const SZKDBImptZkgOpt& options, const std::wstring& sourceType);

    // The file's components as engine mesh objects moved by `transf`, written
    // by the engine's model export into "<destination>/<subFolder>/"; the
    // textures go below the engine data path + `subFolder`.
    bool ConvertZkgToEngineMesh(const std::wstring& path, const std::wstring& destination,
                                const std::wstring& subFolder, bool flag,
                                const ZKIM::GeometryPrimitiveResource::CZKIMTransf& transf);

    const std::wstring& GetSourceType() const { return m_sourceType; }
    const std::set<IZKDBComp*>& GetComps() const { return m_comps; }
    const ZKSmartTool::CZKTLJson& GetDirTree() const { return m_dirTree; }

private:
    bool fail(const std::wstring& reason);
    bool finish(CZKDBZkgImportWalker& walker, const SZKDBImptZkgOpt& options, bool storeMinLevel);

    CZKDBProj* const m_project;
    std::wstring m_sourceType;
    std::set<IZKDBComp*> m_comps;
    ZKSmartTool::CZKTLJson m_dirTree;
};

}  // namespace ZKSmartDB
