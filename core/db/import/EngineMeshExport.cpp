// Export of a native model file to engine mesh files, through the engine
// context's model export, without touching the project.
#include "core/db/base/IZKDBDrawMgr.h"
#include "core/db/import/CZKDBZkgImport.h"
#include "core/db/project/CZKDBProj.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "core/engine/api/IZKUNContext.h"
#include "core/engine/api/IZKUNEngineMgr.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartDB {

namespace {

// The far visibility limit put on the exported surfaces.
constexpr double kExportFar = 2000.0;

}  // namespace

// Walks the model file, which collects triangles by material into one map per object, moves them
// by transf and hands them to the engine's model export. A missing context or a failed export is
// reported through fail.
bool CZKDBZkgImport::ConvertZkgToEngineMesh(const std::wstring& path, const std::wstring& destination,
                                            const std::wstring& subFolder, bool flag,
                                            const ZKIM::GeometryPrimitiveResource::CZKIMTransf& transf)
{
    IZKDBDrawMgr* draw = m_project->GetOwner()->GetDrawMgr();
    ZKSmartUnigine::IZKUNContext* context = draw ? draw->GetContext() : nullptr;
    // Checked first, so that no folder is created when there is no engine to export with.
    if (!context)
        return fail(L"no engine context is attached");
    std::wstring folder = CZKTLStrTool::WithForwardSlashes(context->GetEngineMgr()->GetDataPath() + subFolder);
    CZKTLStrTool::AddEndExDir(folder);
    // The walker is given this folder, so it must exist before the file is walked.
    CZKTLFileTool::CreateAbsentDir(folder);

    CZKDBZkgImportWalker walker(m_project, folder, nullptr);
    walker.SetMode(EZkgImportMode::EngineMesh);
    CZKTLGeoTool::IterZkg(path, &walker);

    // One key is reused for all surfaces and only its material changes, so surfaces of an object
    // differ by material alone.
    ZKSmartPyramid::SZKTLSurfaceIndex key;
    key.minVisibleDistance = -1000000000.0;
    key.maxVisibleDistance = kExportFar;
    key.code1 = 1;
    key.code2 = 1;
    std::vector<std::map<ZKSmartPyramid::SZKTLSurfaceIndex, ZKSmartPyramid::SZKTLTrangleGether>> objects;
    for (const ZKSmartPyramid::MatMap& map : walker.GetEngineMatMaps()) {
        // An object is added even for an empty map, so objects keep the number and order of the
        // walker's maps.
        auto& object = objects.emplace_back();
        for (const auto& [material, gether] : map) {
            key.mat = material;
            // The walker's maps are read-only here, so a copy is transformed.
            ZKSmartPyramid::SZKTLTrangleGether moved = gether;
            moved.Transform(transf);
            object[key].Merge(moved);
        }
    }
    if (!context->ExportModel(objects, walker.GetEngineNames(), destination, subFolder, flag))
        return fail(L"the engine could not export the model \"" + path + L"\"");
    return true;
}

}  // namespace ZKSmartDB
