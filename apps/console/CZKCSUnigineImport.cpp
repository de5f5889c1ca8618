/*
 * Imports a scene into a project in three stages: pack, convert, register. PackObjmgrNode fills
 * m_exportedObjects, which decides in ConvertUnigineNode whether an object stays an engine node,
 * and m_pathMap, which ResolveTexturePath reads, so packing has to come before the object loop.
 * Files are registered with the resource manager after that loop, and SaveChange closes the run.
 */
#include "apps/console/CZKCSUnigineImport.h"

#include "core/db/base/IZKDBComp.h"
#include "core/db/base/IZKDBDrawMgr.h"
#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/base/IZKDBResMgr.h"
#include "core/db/model/CZKDBModRes.h"
#include "core/engine/api/IZKUNContext.h"
#include "core/engine/api/IZKUNEngineMgr.h"
#include "core/engine/scene/manager/IZKUNSceneManager.h"
#include "core/engine/scene/object/IZKUNSceneObject.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace {

using ZKSmartPyramid::SZKTLBorderInfo;

constexpr const wchar_t* kCvtId = L"Param_CvtId";

}  // namespace

// The project is held by plain pointer and not deleted here, so it must outlive the import.
CZKCSUnigineImport::CZKCSUnigineImport(ZKSmartDB::IZKDBProj* project) : m_project(project) {}

void CZKCSUnigineImport::SetImageLimit(std::uint32_t width, std::uint32_t height)
{
    m_imageWidth = width;
    m_imageHeight = height;
}

bool CZKCSUnigineImport::RunUnigineImport()
{
    ZKSmartDB::IZKDBProjMgr* mgr = m_project->GetProjMgr();
    m_root = m_project->GetResMgr()->GetRootDir();
    // Removed before anything is written, so files of an earlier import do not stay beside the new
    // ones.
    CZKTLFileTool::DeleteDirIfExsit(m_root + L"/" + m_project->GetFolderName());

    ZKSmartDB::IZKDBDrawMgr* draw = mgr->GetDrawMgr();
    ZKSmartUnigine::IZKUNContext* context = draw ? draw->GetContext() : nullptr;
    if (!context || !context->GetSceneManager() || !context->GetEngineMgr())
        return false;
    ZKSmartUnigine::IZKUNSceneManager* scene = context->GetSceneManager();
    m_dataPath = context->GetEngineMgr()->GetDataPath();

    std::set<std::wstring> packed;
    if (!scene->PackObjmgrNode(m_project->GetUnresDir(), m_root, m_project->GetName(), m_exportedObjects, m_pathMap,
                               packed))
        return false;

    std::vector<SceneObject*> objects;
    scene->GetSceneObjects(objects);
    for (SceneObject* object : objects)
        ImportSceneObject(object);

    // Packed names come without the leading slash that registered paths begin with.
    for (const std::wstring& file : packed)
        RegisterFile(L"/" + file);
    for (const std::wstring& file : m_writtenFiles) {
        // The case of the path is kept: the resource is found by it.
        const std::wstring normalised = CZKTLStrTool::GetDataRelPath(m_root, file);
        // Only the length of the normalised path is used, to cut the same tail from the original.
        // For `C:/Data/P/A.glb` and a result of `/p/a.glb`, 15 - 8 = 7, so `/P/A.glb` is
        // registered. An empty result is skipped.
        if (!normalised.empty())
            RegisterFile(CZKTLStrTool::WithForwardSlashes(file).substr(file.size() - normalised.size()));
    }
    mgr->SaveChange();
    return true;
}

void CZKCSUnigineImport::RegisterFile(const std::wstring& relPath)
{
    m_project->GetResMgr()->MarkResChanged(relPath);
}

bool CZKCSUnigineImport::ImportSceneObject(SceneObject* object)
{
    Mods mods;
    // Converted before the component is created, so an object without records leaves no empty
    // component behind.
    if (!ConvertUnigineNode(object, mods))
        return false;
    ZKSmartDB::IZKDBProjMgr* mgr = m_project->GetProjMgr();
    ZKSmartDB::IZKDBComp* comp = mgr->CreateComp(m_project);
    comp->SetParam(kCvtId, object->GetGuid().GetText());
    comp->SetName(object->GetGraph().GetName());
    SZKTLBorderInfo merged;
    for (ZKSmartDB::CZKDBMod* mod : mods) {
        SZKTLBorderInfo border;
        mod->GetBorderInfo(border);
        // Takes the record's own placement out before merging: if the record is shifted by 10
        // along x, its border moves by -10.
        CZKTLGeoTool::TransfBorderInfo(mod->GetTransf().inverse(), border);
        CZKTLGeoTool::AddBorderInfo(merged, border);
        mod->AddComp(comp);
        mgr->AddMod(m_project, mod);
    }
    comp->SetBorderInfo(merged);
    return true;
}

bool CZKCSUnigineImport::ConvertUnigineNode(SceneObject* object, Mods& mods)
{
    // A packed object is referred to by its node id and no mesh is written for it. Id 0 is
    // refused, as is an object without a usable box.
    if (m_exportedObjects.count(object->GetGuid())) {
        if (object->GetNodeId() == 0)
            return false;
        SZKTLBorderInfo border;
        if (!GetObjectBorder(object, border))
            return false;
        // Created after the checks, so no early return strands it; the caller receives it through
        // `mods`.
        auto* res = new ZKSmartDB::CZKDBModRes;
        res->SetResId(object->GetNodeId());
        res->SetBorderInfo(border);
        res->SetTransf(object->GetTransform());
        mods.push_back(res);
        return true;
    }
    ZKSmartPyramid::SurfaceMap surfaces;
    CollectSurfaces(object, surfaces);
    if (surfaces.empty())
        return false;
    return object->IsCluster() ? WriteCluster(object, surfaces, mods) : WriteMeshBands(object, surfaces, mods);
}

bool CZKCSUnigineImport::GetObjectBorder(SceneObject* object, SZKTLBorderInfo& border)
{
    ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox box;
    // On failure `border` is left untouched, so callers must test the result.
    if (!object->GetWorldBoundBox(box) || box.IsEmpty())
        return false;
    CZKTLGeoTool::GetBoxBorderInfo(box, object->GetTransform().inverse(), border);
    return true;
}

void CZKCSUnigineImport::CollectSurfaces(SceneObject* object, ZKSmartPyramid::SurfaceMap& surfaces)
{
    // Map keys cannot be changed in place, so each key is copied, rewritten and entered in
    // `surfaces`. Surfaces whose keys become equal are merged there instead of one replacing the
    // other.
    ZKSmartPyramid::SurfaceMap found;
    object->GetMesh(found);
    for (const auto& entry : found) {
        ZKSmartPyramid::SZKTLSurfaceIndex key = entry.first;
        for (std::wstring* texture :
             {&key.mat.albedoTexture, &key.mat.normalTexture, &key.mat.emissionTexture, &key.mat.diffuseTexture})
            ResolveTexturePath(*texture);
        ConvertSpecGloss(key.mat);
        surfaces[key].Merge(entry.second);
    }
}

void CZKCSUnigineImport::ResolveTexturePath(std::wstring& path) const
{
    const auto mapped = m_pathMap.find(path);
    // A path the packer did not map stays as it is.
    if (mapped != m_pathMap.end())
        path = m_root + L"/" + mapped->second;
}

void CZKCSUnigineImport::ConvertSpecGloss(ZKSmartPyramid::SZKTLMat& mat)
{
    // Only materials with this flag set are converted. It is cleared at the end, so a second call
    // changes nothing.
    if (!mat.wokeflow)
        return;
    using ZKIM::GeometryPrimitiveResource::CZKIMVector;
    mat.albedoColor = mat.diffuseColor;
    mat.albedoTexture = mat.diffuseTexture;
    const CZKIMVector diffuse(mat.diffuseColor.r, mat.diffuseColor.g, mat.diffuseColor.b);
    const CZKIMVector specular(mat.specularColor.r, mat.specularColor.g, mat.specularColor.b);
    CZKTLGeoTool::ConvertToMetallicRoughness(diffuse, specular, mat.gloss, mat.metalness, mat.roughness);
    // Reset only after the values were read above. Fixed values keep leftovers from holding
    // otherwise equal keys apart in CollectSurfaces.
    mat.diffuseTexture.clear();
    mat.diffuseColor = {255, 255, 255, 255};
    mat.specularColor = {0, 0, 0, 255};
    mat.gloss = 0.0;
    mat.wokeflow = false;
}

std::wstring CZKCSUnigineImport::ObjectFolder(SceneObject* object, const wchar_t* kind) const
{
    // Relative to the project root: folder name `P` and kind `mesh` give `/P/mesh/` followed by
    // the object's GUID, so objects do not share a folder.
    return L"/" + m_project->GetFolderName() + L"/" + kind + L"/" + object->GetGuid().GetText();
}
