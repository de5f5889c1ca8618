/*
 * Turns maps of triangle batches into engine mesh, material and node files. Cvt checks its input,
 * opens the export folder, builds a temporary node tree object by object and lets the folder save,
 * delete and move the result. CvtObject fills one mesh per object and draws its materials from a
 * cache shared by all objects of the export. A material that cannot be saved does not stop the
 * loop; its message is kept and makes the final step fail.
 */
#include "core/engine/scene/export/CZKUNGeoModelCvt.h"

#include "core/engine/api/IZKUNEngineMgr.h"
#include "core/engine/scene/object/SZKUNSceneRecords.h"
#include "core/engine/wrap/mesh/CZKUNMesh.h"
#include "core/engine/wrap/util/MaterialUtils.h"
#include "core/engine/wrap/util/NodeUtils.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/engine/Objects.h"

namespace ZKSmartUnigine {

using Unigine::Ptr;
using ZKSmartPyramid::SZKTLMat;

namespace {

const char* const SurfaceProperty = "surface_base";

std::string cvtUtf8(const std::wstring& text) { return CZKTLStrTool::CvtWStrToUtf8(text); }

// An empty path means no texture and must stay empty, or it would turn into the bare folder.
// "tex/brick.png" with "Models/House/" becomes "Models/House/tex/brick.png".
void PrefixTexture(std::wstring& path, const std::wstring& folder) {
    if (!path.empty()) path = folder + path;
}

bool Refuse(const std::string& reason) {
    Unigine::Log::error("CZKUNGeoModelCvt::Cvt(): %s\n", reason.c_str());
    return false;
}

}  // namespace

CZKUNGeoModelCvt::CZKUNGeoModelCvt(IZKUNContext* context) : m_context(context) {}

bool CZKUNGeoModelCvt::Cvt(const std::vector<SurfaceMap>& objects, const std::vector<std::wstring>& names,
                           const std::wstring& target, const std::wstring& folder) {
    if (objects.empty()) return Refuse("no objects");
    // Surplus names are ignored; a missing one would be read past the end in the loop below.
    if (names.size() < objects.size()) return Refuse("fewer names than objects");
    if (!m_context) return Refuse("no engine context");
    const ZKSmartTool::Status opened = m_folder.Open(m_context->GetEngineMgr()->GetDataPath(), target, folder);
    if (!opened) return Refuse(opened.reason());

    // Relative to the data path, like every path handed to the engine here.
    m_nodeFile = m_folder.GetFolder() + CZKTLStrTool::GetNewWGuid() + L".node";
    m_root = CreateExportRoot();
    for (size_t i = 0; i < objects.size(); ++i) CvtObject(objects[i], names[i]);
    // Clearing the member ends the running export, so a later CvtObject returns at once instead of
    // adding to a tree that Finish deletes.
    const Ptr<Unigine::Node> root = m_root;
    m_root = Ptr<Unigine::Node>();
    const ZKSmartTool::Status finished = m_folder.Finish(root, m_nodeFile, m_materialFailure);
    if (!finished) return Refuse(finished.reason());
    return true;
}

void CZKUNGeoModelCvt::CvtObject(const SurfaceMap& object, const std::wstring& name) {
    if (!m_root) return;
    CZKUNMesh mesh(Unigine::Mesh::create());
    std::vector<SZKUNSurfaceInfo> surfaces;
    for (const auto& [key, batch] : object) {
        const CZKUNMat material = MaterialOf(key.mat);
        // Skips the whole batch: no triangles are added, so no surface record may be added either.
        if (!material.IsValid()) continue;
        SZKUNSurfaceInfo record;
        record.material.SetText(material.GetName());
        record.minVisibleDistance = key.minVisibleDistance;
        record.maxVisibleDistance = key.maxVisibleDistance;
        record.displayFlagA = key.code1 != 0;
        record.displayFlagB = key.code2 != 0;
        // One record per accepted set, pushed in the order the mesh receives them, so that
        // surfaces[i] describes surface i of the mesh. A refused set leaves no record and thus no
        // gap.
        for (const auto& [flags, set] : batch.trangleMap)
            if (mesh.AddTrangle(set, m_engineNormals)) surfaces.push_back(record);
    }
    if (surfaces.empty()) return;
    mesh.CreateTangents();
    mesh.CreateBounds();

    const std::string meshFile = cvtUtf8(m_folder.GetFolder() + CZKTLStrTool::GetNewWGuid() + L".mesh");
    // Saved before the node is created, because the node loads its mesh from this file.
    if (!mesh.GetMeshPtr()->save(meshFile.c_str())) return;
    const Ptr<Unigine::ObjectMeshStatic> node = Unigine::ObjectMeshStatic::create(meshFile.c_str(), 0);
    HandOverNode(node);
    // Display flag B reaches the engine through the scene object, not the file.
    for (int i = 0; i < int(surfaces.size()) && i < node->getNumSurfaces(); ++i) {
        const SZKUNSurfaceInfo& surface = surfaces[size_t(i)];
        node->setCollision(surface.displayFlagA ? 1 : 0, i);
        node->setMaterial(cvtUtf8(surface.material.GetText()).c_str(), i);
        node->setMinVisibleDistance(float(surface.minVisibleDistance), i);
        node->setMaxVisibleDistance(float(surface.maxVisibleDistance), i);
        node->setProperty(SurfaceProperty, i);
    }
    // Without a usable name the node keeps the engine's default.
    if (!name.empty() && name != L"none") node->setName(cvtUtf8(name).c_str());
    m_root->addChild(node);
}

CZKUNMat CZKUNGeoModelCvt::MaterialOf(const SZKTLMat& record) {
    const auto cached = m_materials.find(record);
    if (cached != m_materials.end()) return cached->second;
    // The same GUID serves for creating the material and for naming its file.
    const std::string guid = CZKTLStrTool::GetNewGuid();
    CZKUNMat material(CreateMaterialByKind(guid, MaterialKindMesh));
    if (!material.IsValid()) return material;
    const std::wstring& folder = m_folder.GetFolder();
    // Works on a copy, since the untouched record is the cache key; prefixed paths in the key
    // would make the next lookup miss.
    SZKTLMat applied = record;
    PrefixTexture(applied.albedoTexture, folder);
    PrefixTexture(applied.normalTexture, folder);
    PrefixTexture(applied.aoMapTexture, folder);
    PrefixTexture(applied.emissionTexture, folder);
    PrefixTexture(applied.lightmapTexture, folder);
    material.SetMat(applied);
    const std::string file = cvtUtf8(folder) + guid + ".mat";
    material.SetPath(file);
    // Keeps the first failure only; Cvt passes it to Finish, which then reports it instead of
    // saving the node file.
    if (!material.Save() && m_materialFailure.empty()) m_materialFailure = "can't save the material file \"" + file + "\"";
    // Cached even after a failed save, so the same record is not made a second time.
    m_materials.emplace(record, material);
    return material;
}

}  // namespace ZKSmartUnigine
