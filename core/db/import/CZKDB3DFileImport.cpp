/*
 * Turns a model file into a single registered cluster. The file is converted to a component, its
 * geometries are folded into one map of batches by material, and that map is written as glTF under
 * a name taken from the new cluster. Import sets the output folder and the texture cache first,
 * because BuildMatMap passes the cache on and BuildCluster builds its file names from the folder.
 * Written files gather in m_savedFiles and are recorded with the resource manager last. A failed
 * import step returns null with its reason, while a preview that cannot be made leaves the result
 * as it is.
 */
#include "core/db/import/CZKDB3DFileImport.h"

#include <memory>

#include "core/db/base/IZKDBDrawMgr.h"
#include "core/db/import/ImportPaths.h"
#include "core/db/import/SavedFiles.h"
#include "core/db/model/CZKDBAss.h"
#include "core/db/model/CZKDBModCluster.h"
#include "core/db/project/CZKDBProj.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "core/engine/api/IZKUNContext.h"
#include "core/engine/scene/manager/IZKUNSceneManager.h"
#include "core/engine/scene/object/IZKUNSceneObject.h"
#include "core/engine/wrap/image/CZKUNImage.h"
#include "core/tool/formats/builder/CZKTLGltfSence.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/util/CZKTLComImage.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/trans/ZKSmartTrans.h"

namespace ZKSmartDB {

namespace {

constexpr int kMaxTriangles = 0x7fffffff;
constexpr double kClusterGeometricError = 2000.0;
constexpr int kPreviewSize = 256;

}  // namespace

CZKDB3DFileImport::CZKDB3DFileImport(CZKDBProj* project) : m_project(project) {}

// Returns null so that a caller can store the reason and leave in one statement.
CZKDBModCluster* CZKDB3DFileImport::fail(const std::wstring& reason)
{
    m_project->GetOwner()->SetLastError(reason);
    return nullptr;
}

CZKDBModCluster* CZKDB3DFileImport::Import(const std::wstring& path)
{
    ZKSmartZkg::SZKLGZkgComp comp;
    // The streams go into the member cache rather than a local, because BuildMatMap hands the same
    // cache to CvtAttrMapToMatMap.
    if (!ZKSmartTrans::Cvt3DFileToComp(path, comp, m_textureCache.streams, kMaxTriangles))
        return fail(L"cannot read the 3D file " + path);
    if (comp.geos.empty())
        return fail(L"the 3D file " + path + L" holds no geometry");

    std::wstring root = CZKTLStrTool::WithForwardSlashes(m_project->GetResMgr()->GetRootDir());
    CZKTLStrTool::RemoveEndExDir(root);
    // The folder ends in a slash so that file names can be appended directly: root D:/res and
    // project folder p1 give D:/res/p1/clustergltf/.
    m_folder = root + L"/" + m_project->GetFolderName() + L"/clustergltf/";
    m_textureCache.dir = m_folder;
    m_textureCache.powerOfTwo = true;
    // Created only after the file was read and found to hold geometry, so those two failures leave
    // no new folder.
    CZKTLFileTool::CreateAbsentDir(m_folder);

    ZKSmartPyramid::MatMap matMap;
    BuildMatMap(comp, matMap);
    if (matMap.empty())
        return fail(L"the 3D file " + path + L" gives no triangles");
    // Runs once on the finished map, after all geometries are merged and before BuildCluster
    // writes it.
    CZKTLGeoTool::FormMatMapEdge(matMap, true);
    CZKDBModCluster* cluster = BuildCluster(matMap);
    if (!cluster)
        return nullptr;
    // Must follow BuildCluster, which adds the glTF files and then the preview picture to the set.
    RecordSavedFiles(*m_project->GetResMgr(), m_savedFiles);
    return cluster;
}

void CZKDB3DFileImport::BuildMatMap(const ZKSmartZkg::SZKLGZkgComp& comp, ZKSmartPyramid::MatMap& matMap)
{
    for (const ZKSmartZkg::SZKLGZkgCompGeo& entry : comp.geos) {
        // Declared inside the loop so that each round converts only its own geometry; matMap alone
        // carries results from one round to the next.
        ZKSmartPyramid::AttrGeoMap attrGeo;
        CZKTLGeoTool::HandleGeoExtract(comp.attr, entry.geo, attrGeo, ZKIM::GeometryPrimitiveResource::CZKIMTransf());
        ZKSmartPyramid::InstanceMap instances;
        ZKSmartPyramid::SZKTLSaveIncludeCache includeCache;
        ZKSmartPyramid::IncludeGeoMap includeGeos;
        CZKTLGeoTool::CvtAttrMapToMatMap(ZKSmartZkg::SZKLGZkgAttr(), attrGeo, matMap, instances, nullptr,
                                         m_textureCache, includeCache, includeGeos, false);
    }
}

CZKDBModCluster* CZKDB3DFileImport::BuildCluster(ZKSmartPyramid::MatMap& matMap)
{
    // Held by a unique_ptr until registration, so a failed save also deletes the cluster. Its GUID
    // names the files: a GUID abc gives abc.gltf with the buffer abc.zkbin.
    auto cluster = std::make_unique<CZKDBModCluster>();
    const std::wstring guid = cluster->GetGuid().GetText();
    const std::wstring file = m_folder + guid + L".gltf";
    ZKSmartTool::CZKTLGltfSence scene;
    scene.SaveInit(guid, file, m_folder, std::wstring());
    scene.AddNodeMesh(L"all", guid + L".zkbin", matMap, false);
    if (!scene.SaveToFile())
        return fail(L"cannot write " + file + L": " + CZKTLStrTool::CvtUtf8ToWStr(scene.GetLastError()));
    scene.GetAllSaveFileSet(m_savedFiles);

    ZKSmartPyramid::SZKTLBorderInfo border;
    CZKTLGeoTool::GetMatMapBorderInfo(matMap, border);
    cluster->SetGeometricError(kClusterGeometricError);
    cluster->SetPath(RelativeToRoot(m_project->GetResMgr()->GetRootDir(), file));
    cluster->SetBorderInfo(border);
    // Path, geometric error and border are set by now, so the cluster is complete when it is
    // registered. After release() nothing in this method deletes it.
    CZKDBModCluster* registered = cluster.release();
    m_project->GetProjMgr()->AddMod(m_project, registered);
    makePreview(*registered);
    return registered;
}

void CZKDB3DFileImport::makePreview(CZKDBModCluster& cluster)
{
    IZKDBDrawMgr* drawMgr = m_project->GetProjMgr()->GetDrawMgr();
    ZKSmartUnigine::IZKUNContext* context = drawMgr ? drawMgr->GetContext() : nullptr;
    CZKDBAss* ass = cluster.GetAss();
    // Tested before the placement is added, so this return has nothing to undo.
    if (!context || !ass)
        return;
    // A placement of its own for the picture, removed whatever the rendering gives.
    ZKSmartFormat::SZKFTGuid placement;
    placement.SetText(CZKTLStrTool::GetNewWGuid());
    cluster.SetGuidTransf(placement, ZKIM::GeometryPrimitiveResource::CZKIMTransf());
    std::wstring prepared;
    try {
        prepared = ass->PrepareShowInfo().get();
    } catch (...) {
        // Any non-empty text skips the drawing below, and catching the exception here lets the
        // cleanup at the end still run.
        prepared = L"the preview preparation was cancelled";
    }
    std::uint32_t imageCost = 0;
    if (prepared.empty() && ass->BuildDraw(imageCost)) {
        ZKSmartUnigine::IZKUNSceneObject* object = context->GetSceneManager()->GetSceneObject(cluster.GetGuid(), false);
        ZKSmartUnigine::CZKUNImage image;
        ZKSmartZkg::SZKLGZkgGeoImage picture;
        if (object && object->RenderPreview(kPreviewSize, kPreviewSize, image) && image.IsValid() &&
            image.GetGeoImage(picture))
            savePreview(cluster, picture);
    }
    ass->RemoveFromScene();
    cluster.RemoveGuid(placement);
}

void CZKDB3DFileImport::savePreview(CZKDBModCluster& cluster, const ZKSmartZkg::SZKLGZkgGeoImage& picture)
{
    ZKSmartTool::CZKTLComImage image;
    if (!image.LoadByZkgGeoImage(picture))
        return;
    // The final name is the MD5 of the file's content, so the picture has to be on disk under a
    // temporary name first.
    const std::wstring temporary = m_folder + CZKTLStrTool::GetNewWGuid() + L"_tmp.jpg";
    if (!image.SaveFile(temporary))
        return;
    const std::wstring final = m_folder + CZKTLStrTool::CalcFileMd5(temporary) + L".jpg";
    if (CZKTLFileTool::IsFileExist(final)) {
        // The same picture already exists under its MD5 name, so the new copy is dropped. It is
        // not added to m_savedFiles, as this import did not create that file.
        CZKTLFileTool::Delete(temporary);
    } else {
        if (!CZKTLFileTool::RenameFile(temporary, final))
            return;
        m_savedFiles.insert(final);
    }
    cluster.SetPreviewImagePath(RelativeToRoot(m_project->GetResMgr()->GetRootDir(), final));
}

}  // namespace ZKSmartDB
