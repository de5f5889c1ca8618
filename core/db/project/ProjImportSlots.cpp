// The project's import and layer operations, forwarded to the bodies the
// importer and provider modules register.
#include <atomic>

#include "core/db/base/SZKDBImptZkgOpt.h"
#include "core/db/project/CZKDBEngineSceneImport.h"
#include "core/db/project/CZKDBProj.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "core/db/project/ProjExtensions.h"

namespace ZKSmartDB {

namespace {

// Null until SetProjImporters runs. The atomic guards only the pointer: an operation that has
// already loaded it goes on using that object after a replacement, so the old object must outlive
// such calls.
std::atomic<ProjImporters*> importers{nullptr};
std::atomic<ProjLayers*> layers{nullptr};

// These must stay equal to the modes listed at ProjImporters, because the implementation receives
// only the number. The value 2 is not among them.
constexpr std::uint32_t kComponents = 0;
constexpr std::uint32_t kStaticModel = 1;
constexpr std::uint32_t kTiles = 3;

// The registered importers, or null with the reason in the last-error text.
ProjImporters* importersFor(CZKDBProjMgr* mgr)
{
    // Loaded once, so the pointer tested is also the one returned, even if another thread replaces
    // the slot in between.
    ProjImporters* found = importers.load();
    // The manager is used only on this path, and it must not be null here.
    if (!found)
        mgr->SetLastError(L"no importer is registered");
    return found;
}

// Works as importersFor does, on a slot of its own: layers can fail for want of a provider while
// imports work, and the other way round.
ProjLayers* layersFor(CZKDBProjMgr* mgr)
{
    ProjLayers* found = layers.load();
    if (!found)
        mgr->SetLastError(L"no layer provider is registered");
    return found;
}

// The options the project's own imports use.
SZKDBImptZkgOpt ownOptions()
{
    SZKDBImptZkgOpt options;
    // The only option that differs from the defaults of SZKDBImptZkgOpt.
    options.setProjInfo = 1;
    return options;
}

}  // namespace

// Null is accepted and empties the slot, after which the forwarded imports fail again. The
// previous pointer is not returned, so a caller that wants to restore it must fetch it with
// GetProjImporters first.
void SetProjImporters(ProjImporters* value)
{
    importers = value;
}

void SetProjLayers(ProjLayers* value)
{
    layers = value;
}

// Gives null for an empty slot without touching the last-error text, unlike importersFor.
ProjImporters* GetProjImporters()
{
    return importers.load();
}

ProjLayers* GetProjLayers()
{
    return layers.load();
}

// Does not go through the importer slot, so it works with no importer registered.
bool CZKDBProj::ImportEngineScene(const std::wstring& folder, int maxImageWidth, int maxImageHeight)
{
    CZKDBEngineSceneImport import(this);
    return import.Import(folder, maxImageWidth, maxImageHeight);
}

// With an empty slot the && stops before the call and the result is false, with the reason already
// set by importersFor. The other bool imports follow the same pattern. The null argument means
// that no progress callback is passed on.
bool CZKDBProj::ImportZkg(const std::wstring& path, const SZKDBImptZkgOpt& options)
{
    ProjImporters* body = importersFor(m_owner);
    return body && body->ImportZkgFile(*this, path, kComponents, options, nullptr);
}

bool CZKDBProj::ImportZkgAsTiles(const std::wstring& path, const SZKDBImptZkgOpt& options)
{
    ProjImporters* body = importersFor(m_owner);
    return body && body->ImportZkgFile(*this, path, kTiles, options, nullptr);
}

bool CZKDBProj::ImportZkgAsModel(const std::wstring& path, const SZKDBImptZkgOpt& options)
{
    ProjImporters* body = importersFor(m_owner);
    return body && body->ImportZkgFile(*this, path, kStaticModel, options, nullptr);
}

// Unlike the Zkg imports above, the Vxm ones hand the caller's progress callback on to the
// importer.
bool CZKDBProj::ImportVxmAsTiles(const std::wstring& path, const SZKDBImptZkgOpt& options, IZKDBImptZkgCall* progress)
{
    ProjImporters* body = importersFor(m_owner);
    return body && body->ImportVxmFile(*this, path, kTiles, options, progress);
}

bool CZKDBProj::ImportVxmAsModel(const std::wstring& path, const SZKDBImptZkgOpt& options, IZKDBImptZkgCall* progress)
{
    ProjImporters* body = importersFor(m_owner);
    return body && body->ImportVxmFile(*this, path, kStaticModel, options, progress);
}

bool CZKDBProj::ExportZkgToEngine(const std::wstring& path, const std::wstring& name, const std::wstring& outputFolder,
                                  bool flag, const CZKIMTransf& transf)
{
    ProjImporters* body = importersFor(m_owner);
    return body && body->ConvertZkgToEngineMesh(*this, path, name, outputFolder, flag, transf);
}

bool CZKDBProj::ImportModelJson(const std::wstring& path)
{
    ProjImporters* body = importersFor(m_owner);
    return body && body->ImportModelJson(*this, path);
}

bool CZKDBProj::ImportDwg(const std::wstring& path, const SZKDBImptZkgOpt& options)
{
    ProjImporters* body = importersFor(m_owner);
    return body && body->ImportDwg(*this, path, options);
}

bool CZKDBProj::Import3DFile(const std::wstring& path)
{
    ProjImporters* body = importersFor(m_owner);
    return body && body->Import3DFile(*this, path);
}

bool CZKDBProj::Import3DFileList(const std::wstring& path)
{
    ProjImporters* body = importersFor(m_owner);
    return body && body->Import3DFileList(*this, path);
}

// The set is passed by reference straight to the importer, so it stays as the caller gave it when
// none is registered. The source type goes in as an empty string.
bool CZKDBProj::ImportZkgData(const ZkgCompList& comps, const ZkgTextureMap& textures, const SZKDBImptZkgOpt& options,
                              std::set<IZKDBComp*>& created)
{
    ProjImporters* body = importersFor(m_owner);
    return body && body->ImportZkgData(*this, comps, textures, kComponents, options, std::wstring(), created);
}

bool CZKDBProj::ImportZkgDataAsTiles(const ZkgCompList& comps, const ZkgTextureMap& textures,
                                     const SZKDBImptZkgOpt& options, std::set<IZKDBComp*>& created)
{
    ProjImporters* body = importersFor(m_owner);
    return body && body->ImportZkgData(*this, comps, textures, kTiles, options, std::wstring(), created);
}

// Null stands both for an empty slot and for a null from the importer itself; only for the first
// does this code set the last-error text.
CZKDBMod* CZKDBProj::ImportLodCluster(const std::wstring& folder)
{
    ProjImporters* body = importersFor(m_owner);
    return body ? body->ImportLodCluster(*this, folder) : nullptr;
}

CZKDBMod* CZKDBProj::ImportGltfFile(const std::wstring& file, const std::wstring& modType)
{
    ProjImporters* body = importersFor(m_owner);
    return body ? body->ImportGltfFile(*this, file, modType) : nullptr;
}

// The type is set first, so the importer already sees a 3DTILES project. Nothing is returned: a
// missing importer shows only in the last-error text, and the type stays changed.
void CZKDBProj::ImportZkgToTilesProj(const std::wstring& path)
{
    SetType(L"3DTILES");
    ImportZkgAsTiles(path, ownOptions());
}

// The layer operations that return a component give null when no provider is registered.
IZKDBComp* CZKDBProj::AddI3sLayer(const std::wstring& url, bool moveCentre, bool localProj)
{
    ProjLayers* body = layersFor(m_owner);
    return body ? body->AddI3sLayer(*this, url, moveCentre, localProj) : nullptr;
}

IZKDBComp* CZKDBProj::AddTileLayer(const std::wstring& terrainUrl, const std::wstring& mapUrl, bool moveCentre)
{
    ProjLayers* body = layersFor(m_owner);
    return body ? body->AddTileLayer(*this, terrainUrl, mapUrl, moveCentre) : nullptr;
}

IZKDBComp* CZKDBProj::Add3DTiles(const std::wstring& url, bool moveCentre)
{
    ProjLayers* body = layersFor(m_owner);
    return body ? body->Add3DTiles(*this, url, moveCentre) : nullptr;
}

// With no provider the call changes nothing but the last-error text.
void CZKDBProj::AddTilesHole(const std::wstring& text)
{
    if (ProjLayers* body = layersFor(m_owner))
        body->AddTilesHole(*this, text);
}

}  // namespace ZKSmartDB
