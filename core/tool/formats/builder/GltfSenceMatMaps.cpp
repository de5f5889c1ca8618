/*
 * Turns the loaded scene into material maps, one entry for each mesh that unskinned nodes of the
 * default scene place. For each mesh, the primitives are sorted by material into triangle sets and
 * step lines, and the placements are then added beside them. It works on the scene that
 * LoadRelData leaves in the state and returns nothing before that. Geometry is stored once per
 * mesh, however often the mesh is placed.
 */
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "core/tool/formats/builder/CZKTLGltfSence.h"
#include "core/tool/formats/builder/detail/GltfSenceState.h"
#include "core/tool/formats/builder/detail/SceneMaterialToMat.h"
#include "core/tool/formats/builder/detail/ScenePrimitiveToTrangle.h"
#include "core/tool/formats/builder/detail/SenceMatrix.h"
#include "core/tool/formats/scene/SceneMaterialReader.h"
#include "core/tool/formats/scene/SceneTransforms.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartTool {

using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKSmartFormat::SZKFTGuid;
using ZKSmartPyramid::SZKTLMat;
using ZKSmartPyramid::SZKTLMatMapGether;

namespace {

// A mesh of the default scene with the unskinned nodes that place it.
struct PlacedMesh
{
    // Borrowed from the scene, like the nodes below, so a PlacedMesh must not outlive it.
    const ygltf::SceneMesh* mesh = nullptr;
    std::vector<const ygltf::SceneNode*> nodes;
};

// Meshes in the order their first node is met, depth first.
std::vector<PlacedMesh> placedMeshes(const ygltf::SceneGroup& scene)
{
    std::vector<ygltf::SceneNode*> nodes;
    if (scene.defaultScene)
        ygltf::CollectNodes(scene.defaultScene->nodes, false, true, nodes);
    std::vector<PlacedMesh> meshes;
    std::map<const ygltf::SceneMesh*, std::size_t> slots;
    for (const ygltf::SceneNode* node : nodes) {
        // Skinned nodes are left out here; GetSketalAnimInfo is the call that reports skinned
        // meshes.
        if (node->skin)
            continue;
        // The map holds positions in the vector, since pointers to its elements would break as it
        // grows. Nodes placing the meshes M, N, M give two entries, the first with two nodes.
        const auto [slot, added] = slots.emplace(node->mesh, meshes.size());
        if (added)
            meshes.push_back({node->mesh, {}});
        meshes[slot->second].nodes.push_back(node);
    }
    return meshes;
}

// The material glTF gives a primitive without one: a document material with
// every default, read like any other.
const ygltf::SceneMaterial& defaultMaterial(SZKTLGltfSenceState& state)
{
    // Built on first use and kept in the state, so the returned reference stays good after this
    // call and later primitives share the same material.
    if (!state.defaultMaterial) {
        ygltf::glTF document;
        document.materials.push_back(std::make_unique<ygltf::glTFMaterial>());
        document.materials[0]->pbrMetallicRoughness = std::make_unique<ygltf::glTFMaterialPbrMetallicRoughness>();
        ygltf::SceneGroup scene;
        ygltf::ReadMaterials(document, scene);
        // Only the material is moved out; the helper document and scene end with this block.
        state.defaultMaterial = std::move(scene.materials.front());
    }
    return *state.defaultMaterial;
}

void addPrimitive(SZKTLGltfSenceState& state, const ygltf::ScenePrimitive& primitive,
                  std::map<SZKTLMat, ZKSmartPyramid::SZKTLTrangleGether>& matMap)
{
    SZKTLMat mat;
    detail::SceneMaterialToMat(state, primitive.material ? *primitive.material : defaultMaterial(state), mat);
    // Mode 1 is the glTF code for separate lines; primitives of other modes go through the
    // triangle conversion below.
    const bool lines = primitive.mode == 1;
    // The type must be set before the lookup, because a key cannot be changed once it is in the
    // map.
    if (lines)
        mat.type = SZKTLMat::kStepLineType;
    // Primitives whose materials compare equal share one entry, and their geometry is added to
    // what is already there.
    ZKSmartPyramid::SZKTLTrangleGether& gether = matMap[mat];
    if (lines) {
        ZKSmartPyramid::SZKTLStepLine stepLine;
        stepLine.points = detail::ToPositions(primitive.positions);
        stepLine.batchIds = detail::ToInts(primitive.batchIds);
        stepLine.materialIds = detail::ToInts(primitive.materialIds);
        gether.stepLine.Append(stepLine);
        return;
    }
    ZKSmartZkg::SZKLGZkgGeoTrangle set = detail::ToTrangle(primitive);
    set.batchIds = detail::ToInts(primitive.batchIds);
    set.materialIds = detail::ToInts(primitive.materialIds);
    set.outlineCoords = primitive.outlineCoords;
    set.edgeFlags = primitive.cornerBytes;
    gether.AddGeoTrangle(std::move(set));
}

// Instances of the mesh's own table whose batch id has a GUID; without a table,
// the nodes that place the mesh.
void addPlacements(const PlacedMesh& placed, const std::vector<SZKFTGuid>& batchGuids, const CZKIMTransf& toNative,
                   SZKTLMatMapGether& gether)
{
    const ygltf::SceneMesh& mesh = *placed.mesh;
    // The table counts only when it has one batch id per transform; with unequal lengths the nodes
    // are used instead.
    if (!mesh.transfs.empty() && mesh.transfs.size() == mesh.transfbatchids.size()) {
        for (std::size_t k = 0; k < mesh.transfs.size(); ++k) {
            const std::int32_t batchId = mesh.transfbatchids[k];
            // An instance whose id has no GUID is dropped from all three lists, which keeps their
            // entries at the same index together.
            if (batchId < 0 || static_cast<std::size_t>(batchId) >= batchGuids.size())
                continue;
            // Transforms apply from left to right: the instance is placed in the glTF frame first
            // and then turned into the native one.
            gether.transfs.push_back(detail::SceneMatrixToTransf(mesh.transfs[k]) * toNative);
            gether.batchIds.push_back(batchId);
            gether.guids.push_back(batchGuids[batchId]);
        }
        return;
    }
    for (const ygltf::SceneNode* node : placed.nodes) {
        gether.transfs.push_back(detail::SceneMatrixToTransf(node->worldMatrix) * toNative);
        SZKFTGuid guid;
        // Here the node's name serves as the GUID text, and batchIds stays empty.
        guid.SetText(CZKTLStrTool::CvtUtf8ToWStr(node->name));
        gether.guids.push_back(guid);
    }
}

}  // namespace

void CZKTLGltfSence::GetMatMapGether(std::vector<SZKTLMatMapGether>& gethers)
{
    SZKTLGltfSenceState& state = *m_state;
    if (!state.scene)
        return;
    const CZKIMTransf toNative = state.axisTransf.inverse();
    std::vector<SZKFTGuid> batchGuids;
    // The result is not needed: when the class list breaks off early, the GUIDs gathered so far
    // are used, and addPlacements skips table instances with higher ids.
    GetBatchClassAry(batchGuids);
    for (const PlacedMesh& placed : placedMeshes(*state.scene)) {
        SZKTLMatMapGether gether;
        for (const auto& primitive : placed.mesh->primitives)
            addPrimitive(state, *primitive, gether.matMap);
        addPlacements(placed, batchGuids, toNative, gether);
        gethers.push_back(std::move(gether));
    }
}

}  // namespace ZKSmartTool
