/*
 * Runs one walker over a native model and then judges what it made. ImportZkgFile lets the
 * geometry tool drive the walker through a file, while ImportZkgData makes the same callbacks
 * itself for records in memory. Both end in finish, which takes over the results, turns a stopped,
 * failed or empty walk into an error and otherwise has the update manager process the new scene
 * objects.
 */
#include "core/db/import/CZKDBZkgImport.h"

#include "core/db/base/IZKDBUpdateMgr.h"
#include "core/db/import/ImportPaths.h"
#include "core/db/model/CZKDBMod.h"
#include "core/db/project/CZKDBProj.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartDB {

namespace {

constexpr const wchar_t* kModelFolder = L"/modgltf/";

// Tiles go into a folder of their own per import, so that a later tiled
// import into the project does not replace this one's tileset.
std::wstring outputFolder(CZKDBProj& proj, EZkgImportMode mode)
{
    // The other modes can share one folder between imports; component files, for instance, are
    // named by the component's GUID.
    if (mode != EZkgImportMode::Tiles)
        return MakeImportFolder(proj, kModelFolder);
    return MakeImportFolder(proj, kModelFolder + CZKTLStrTool::GetNewWGuid() + L"/");
}

}  // namespace

CZKDBZkgImport::CZKDBZkgImport(CZKDBProj* project) : m_project(project) {}

bool CZKDBZkgImport::fail(const std::wstring& reason)
{
    m_project->GetOwner()->SetLastError(reason);
    return false;
}

bool CZKDBZkgImport::ImportZkgFile(const std::wstring& path, EZkgImportMode mode, const SZKDBImptZkgOpt& options,
                                   IZKDBImptZkgCall* callback)
{
    if (path.empty())
        return fail(L"no native model file was given");
    CZKDBZkgImportWalker walker(m_project, outputFolder(*m_project, mode), callback);
    walker.SetMode(mode);
    walker.SetOptions(options);
    // No result is checked here: a file that yields nothing leaves the walker without components,
    // and finish reports that.
    CZKTLGeoTool::IterZkg(path, &walker);
    m_dirTree = walker.GetDirTree();
    return finish(walker, options, mode == EZkgImportMode::Tiles);
}

bool CZKDBZkgImport::ImportZkgData(const ZkgCompList& records, const ZkgTextureMap& textures, EZkgImportMode mode,
                                   const SZKDBImptZkgOpt& options, const std::wstring& sourceType)
{
    if (records.empty())
        return fail(L"no component records were given");
    CZKDBZkgImportWalker walker(m_project, outputFolder(*m_project, mode), nullptr);
    walker.SetMode(mode);
    walker.SetOptions(options);
    walker.SetTextureStreams(textures);
    // There is no file to read a head from, so one is made with only the source type. The reader
    // passed along is null because the geometry is already in the records.
    ZKSmartZkg::SZKLGZkgBlockHeadInfo head;
    head.name = sourceType;
    walker.OnBegin(head, nullptr, static_cast<std::uint32_t>(records.size()));
    std::uint32_t index = 0;
    for (const ZKSmartZkg::SZKLGZkgComp& record : records) {
        bool stop = false;
        const bool accepted = walker.OnComp(record, index++, stop);
        if (!accepted)
            continue;
        if (stop)
            break;
        // A copy, because the merge writes into it and the record is const. It is merged once and
        // serves all geometries of the component.
        ZKSmartZkg::SZKLGZkgAttr attr = record.attr;
        CZKTLGeoTool::MergeZkgAttr(attr, record.overrideAttr);
        for (const ZKSmartZkg::SZKLGZkgCompGeo& entry : record.geos) {
            if (!walker.OnGeo(record, entry))
                continue;
            walker.OnDealGeo(entry, attr, entry.geo, nullptr);
            walker.OnGeoEnd(record, entry);
        }
        walker.OnCompEnd(record);
    }
    // Also reached after a stop: OnEnd then leaves out the model or tile output but still records
    // the files already written.
    walker.OnEnd();
    return finish(walker, options, true);
}

bool CZKDBZkgImport::finish(CZKDBZkgImportWalker& walker, const SZKDBImptZkgOpt& options, bool storeMinLevel)
{
    m_sourceType = walker.GetSourceType();
    m_comps = walker.GetCreatedComps();
    // Tested before the empty case, since a walk cancelled early may have made no component and
    // would otherwise be reported as an empty model.
    if (walker.WasStopped())
        return fail(L"the import was cancelled");
    if (!walker.GetFailure().empty())
        return fail(walker.GetFailure());
    if (m_comps.empty())
        return fail(L"the native model holds no component that could be imported");
    if (storeMinLevel)
        m_project->Set3DTileMinLvl(static_cast<int>(options.minTileLevel));
    if (IZKDBUpdateMgr* update = m_project->GetOwner()->GetUpdateMgr()) {
        for (CZKDBMod* mod : walker.GetCreatedMods())
            update->RebuildAss(mod);
    }
    return true;
}

}  // namespace ZKSmartDB
