/*
 * Connects the project's import operations to the importers that carry them out.
 * InstallProjImporters registers one shared Importers object, and a call through it either creates
 * an importer on the stack for the given project or forwards to a free function. Nothing is kept
 * between calls; results reach the caller as a return value, through the `created` set or in the
 * project itself.
 */
#include "core/db/import/ProjImporterHooks.h"

#include <limits>

#include "core/db/import/CZKDB3DFileImport.h"
#include "core/db/import/CZKDBDwgImport.h"
#include "core/db/import/CZKDBModelDescImport.h"
#include "core/db/import/CZKDBVxmImport.h"
#include "core/db/import/CZKDBZkgImport.h"
#include "core/db/import/ModelFileImports.h"
#include "core/db/project/CZKDBProj.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "core/db/project/ProjExtensions.h"
#include "platform/trans/ZKSmartTrans.h"

namespace ZKSmartDB {

namespace {

// Has no data members, so a single object can serve every project; the project comes in with the
// call.
class Importers : public ProjImporters
{
public:
    bool ImportZkgFile(CZKDBProj& proj, const std::wstring& path, std::uint32_t mode,
                       const SZKDBImptZkgOpt& options, IZKDBImptZkgCall* progress) override
    {
        CZKDBZkgImport import(&proj);
        // The number is cast without a range test, so the caller has to pass a value of
        // EZkgImportMode.
        return import.ImportZkgFile(path, static_cast<EZkgImportMode>(mode), options, progress);
    }
    bool ImportVxmFile(CZKDBProj& proj, const std::wstring& path, std::uint32_t mode,
                       const SZKDBImptZkgOpt& options, IZKDBImptZkgCall* progress) override
    {
        CZKDBVxmImport import(&proj);
        // Here the mode is passed on as the plain number, without the cast the ZKG import needs.
        return import.ImportVxmFile(path, mode, options, progress);
    }
    bool ImportZkgData(CZKDBProj& proj, const ZkgCompList& comps, const ZkgTextureMap& textures, std::uint32_t mode,
                       const SZKDBImptZkgOpt& options, const std::wstring& sourceType,
                       std::set<IZKDBComp*>& created) override
    {
        CZKDBZkgImport import(&proj);
        if (!import.ImportZkgData(comps, textures, static_cast<EZkgImportMode>(mode), options, sourceType))
            return false;
        // Adds to the caller's set without clearing it, so several imports can collect into one
        // set; a failed import leaves it untouched. The components have to be fetched before
        // `import` goes out of scope.
        created.insert(import.GetComps().begin(), import.GetComps().end());
        return true;
    }
    bool ConvertZkgToEngineMesh(CZKDBProj& proj, const std::wstring& path, const std::wstring& name,
                                const std::wstring& outputFolder, bool flag,
                                const ZKIM::GeometryPrimitiveResource::CZKIMTransf& transf) override
    {
        CZKDBZkgImport import(&proj);
        return import.ConvertZkgToEngineMesh(path, name, outputFolder, flag, transf);
    }
    bool ImportModelJson(CZKDBProj& proj, const std::wstring& path) override
    {
        CZKDBModelDescImport import(&proj);
        return import.Import(path);
    }
    bool ImportDwg(CZKDBProj& proj, const std::wstring& path, const SZKDBImptZkgOpt& options) override
    {
        CZKDBDwgImport import(&proj, options);
        return import.Import(path);
    }
    bool Import3DFile(CZKDBProj& proj, const std::wstring& path) override
    {
        CZKDB3DFileImport import(&proj);
        // The importer returns a pointer, of which only "null or not" is passed on.
        return import.Import(path) != nullptr;
    }
    bool Import3DFileList(CZKDBProj& proj, const std::wstring& path) override
    {
        // The list starts with one empty component, which the conversion fills in place through
        // front().
        ZkgCompList comps(1);
        ZkgTextureMap textures;
        // The reason is stored here because the import that follows, and could report its own, is
        // never reached.
        if (!ZKSmartTrans::Cvt3DFileToComp(path, comps.front(), textures, std::numeric_limits<int>::max())) {
            proj.GetOwner()->SetLastError(L"cannot read the 3D file " + path);
            return false;
        }
        SZKDBImptZkgOpt options;
        options.setProjInfo = 1;
        CZKDBZkgImport import(&proj);
        // Unlike Import3DFile, this sends the converted model down the ZKG data path in tile mode,
        // so it is handled like ZKG components.
        return import.ImportZkgData(comps, textures, EZkgImportMode::Tiles, options, L"3DModel");
    }
    CZKDBMod* ImportLodCluster(CZKDBProj& proj, const std::wstring& folder) override
    {
        return ImportLodClusterFolder(proj, folder);
    }
    CZKDBMod* ImportGltfFile(CZKDBProj& proj, const std::wstring& file, const std::wstring& modType) override
    {
        // Null means failure, with the reason already stored in the project manager by the import
        // function.
        return ImportGltfModel(proj, file, modType);
    }
};

}  // namespace

void InstallProjImporters()
{
    // Created at the first call and kept until the program ends, so the registered pointer stays
    // valid; a further call registers the same object again.
    static Importers importers;
    SetProjImporters(&importers);
}

}  // namespace ZKSmartDB
