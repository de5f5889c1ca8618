#pragma once

// The bodies of the project's import and layer operations (CZKDBProj::ImportDwg,
// ImportZkgFile, AddI3sLayer, ...; forwarded in ProjImportSlots.cpp) live in
// the modules above this one: ProjImporters in core/db/import
// (ProjImporterHooks.cpp, InstallProjImporters) and ProjLayers in
// core/db/providers (detail/ProjLayerOps.cpp, installed by RegisterProviderKinds).
// The director installs both when it starts (GetIDBDirector). Without them
// the operations fail, with a reason in the last-error text.
#include <cstdint>
#include <set>
#include <string>

#include "core/db/base/IZKDBProj.h"

namespace ZKSmartDB {

class CZKDBProj;

class ProjImporters
{
public:
    // Modes of the native-model import: 0 components, 1 static model, 3 tiles.
    virtual bool ImportZkgFile(CZKDBProj& proj, const std::wstring& path, std::uint32_t mode,
                               const SZKDBImptZkgOpt& options, IZKDBImptZkgCall* progress) = 0;
    virtual bool ImportVxmFile(CZKDBProj& proj, const std::wstring& path, std::uint32_t mode,
                               const SZKDBImptZkgOpt& options, IZKDBImptZkgCall* progress) = 0;
    virtual bool ImportZkgData(CZKDBProj& proj, const ZkgCompList& comps, const ZkgTextureMap& textures,
                               std::uint32_t mode, const SZKDBImptZkgOpt& options, const std::wstring& sourceType,
                               std::set<IZKDBComp*>& created) = 0;
    virtual bool ConvertZkgToEngineMesh(CZKDBProj& proj, const std::wstring& path, const std::wstring& name,
                                        const std::wstring& outputFolder, bool flag,
                                        const ZKIM::GeometryPrimitiveResource::CZKIMTransf& transf) = 0;
    virtual bool ImportModelJson(CZKDBProj& proj, const std::wstring& path) = 0;
    virtual bool ImportDwg(CZKDBProj& proj, const std::wstring& path, const SZKDBImptZkgOpt& options) = 0;
    virtual bool Import3DFile(CZKDBProj& proj, const std::wstring& path) = 0;
    virtual bool Import3DFileList(CZKDBProj& proj, const std::wstring& path) = 0;
    virtual CZKDBMod* ImportLodCluster(CZKDBProj& proj, const std::wstring& folder) = 0;
    virtual CZKDBMod* ImportGltfFile(CZKDBProj& proj, const std::wstring& file, const std::wstring& modType) = 0;

protected:
    ~ProjImporters() = default;
};

class ProjLayers
{
public:
    virtual IZKDBComp* AddI3sLayer(CZKDBProj& proj, const std::wstring& url, bool moveCentre, bool localProj) = 0;
    virtual IZKDBComp* AddTileLayer(CZKDBProj& proj, const std::wstring& terrainUrl, const std::wstring& mapUrl,
                                    bool moveCentre) = 0;
    virtual IZKDBComp* Add3DTiles(CZKDBProj& proj, const std::wstring& url, bool moveCentre) = 0;
    virtual void AddTilesHole(CZKDBProj& proj, const std::wstring& text) = 0;

protected:
    ~ProjLayers() = default;
};

// Process-wide; the objects are not owned and stay until replaced.
void SetProjImporters(ProjImporters* importers);
void SetProjLayers(ProjLayers* layers);
ProjImporters* GetProjImporters();
ProjLayers* GetProjLayers();

}  // namespace ZKSmartDB
