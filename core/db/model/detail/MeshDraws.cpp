/*
 * Turns decoded glTF meshes into triangle and line batches of a show record. A MeshPatchIds built
 * from the scene registers batch classes and PBR materials with the scene manager; AddMeshDraws
 * then takes each mesh, material by material, through addBatch. Triangles go to addSingleInstance
 * or addInstances and lines to addLines, which place the geometry, swap class indices for engine
 * ids and append to the batch of the matching key. Material indices are swapped earlier, in
 * addBatch, so every copy already carries engine ids.
 */
#include "core/db/model/detail/MeshDraws.h"

#include <utility>

#include "core/engine/scene/manager/IZKUNSceneManager.h"

namespace ZKSmartDB::detail {

namespace {

using ZKSmartPyramid::SZKTLMat;
using ZKSmartPyramid::SZKTLMatMapGether;
using ZKSmartPyramid::SZKTLStepLine;
using ZKSmartPyramid::SZKTLSurfaceIndex;
using ZKSmartPyramid::SZKTLTrangleGether;
using ZKSmartZkg::SZKLGZkgGeoTrangle;

// Material kinds the draw manager bases on "terrain_mesh_base",
// "custom_mesh_base" (drawn with the patch tables) and "vir_line".
constexpr std::int32_t kPlainTerrainKind = 3;
constexpr std::int32_t kPatchedKind = 4;
constexpr std::int32_t kLineKind = SZKTLMat::kStepLineType;

bool hasNormals(const SZKLGZkgGeoTrangle& set)
{
    return (set.GetAttrFlag() & SZKLGZkgGeoTrangle::kNormals) != 0;
}

bool hasBatchIds(const SZKLGZkgGeoTrangle& set)
{
    return (set.GetAttrFlag() & SZKLGZkgGeoTrangle::kBatchIds) != 0;
}

SZKTLSurfaceIndex keyOf(const SZKTLSurfaceIndex& keyTemplate, const SZKTLMat& mat)
{
    SZKTLSurfaceIndex key = keyTemplate;
    key.mat = mat;
    return key;
}

SZKTLSurfaceIndex patchedKey(const SZKTLSurfaceIndex& keyTemplate, const SZKTLMat& mat,
                             const SZKLGZkgGeoTrangle& set)
{
    SZKTLSurfaceIndex key = keyOf(keyTemplate, mat);
    key.mat.type = kPatchedKind;
    // Sets without normals ask for flat ones through the material, which is part of the key.
    if (!hasNormals(set))
        key.mat.flatNormal = true;
    return key;
}

// The instance's batch class when each instance names one, else -1.
std::int32_t instanceBatch(const SZKTLMatMapGether& mesh, std::size_t instance)
{
    // The ids count only when there is one per transform: 3 transforms with 2 ids give -1 for each
    // instance.
    return mesh.batchIds.size() == mesh.transfs.size() ? mesh.batchIds[instance] : -1;
}

// A class index turned into its patch id; false when the instance is not drawn.
bool instancePatch(const MeshPatchIds& ids, std::int32_t& batch)
{
    // A negative batch means that the instance names no class, and it is drawn without an id. A
    // class index without an engine id drops the instance. ClassId takes the index by value, so
    // the same variable can receive the result.
    return batch < 0 || ids.ClassId(batch, batch);
}

void remapPbr(std::vector<std::int32_t>& materialIds, MeshPatchIds& ids)
{
    for (std::int32_t& id : materialIds)
        id = ids.PbrId(id);
}

// Owns its set, so the arrays are changed in place and moved into the record without a copy. The
// mesh must have a transform.
void addSingleInstance(const SZKTLMatMapGether& mesh, const SZKTLMat& mat, SZKLGZkgGeoTrangle set,
                       const SZKTLSurfaceIndex& keyTemplate, MeshPatchIds& ids, SZKDBShowInfo& info)
{
    SZKTLSurfaceIndex key;
    if (hasBatchIds(set)) {
        // The ids belong to vertices here, so one without an engine id becomes 0 and the geometry
        // stays, whereas addInstances leaves out a whole instance.
        for (std::int32_t& batch : set.batchIds)
            batch = ids.ClassIdOrZero(batch);
        key = patchedKey(keyTemplate, mat, set);
    } else {
        key = keyOf(keyTemplate, mat);
        // A node named by a plain GUID stands for one component drawn on its own.
        const bool plainGuid = !mesh.guids.empty() && mesh.guids.front().text.empty();
        if (plainGuid && !hasNormals(set)) {
            key.mat.type = kPlainTerrainKind;
            key.mat.flatNormal = true;
        }
    }
    set.Transform(mesh.transfs.front());
    info.FindOrAddItem(key).AddGeoTrangle(std::move(set));
}

void addInstances(const SZKTLMatMapGether& mesh, const SZKTLMat& mat, const SZKLGZkgGeoTrangle& set,
                  const SZKTLSurfaceIndex& keyTemplate, const MeshPatchIds& ids, SZKDBShowInfo& info)
{
    const SZKTLSurfaceIndex key = patchedKey(keyTemplate, mat, set);
    for (std::size_t i = 0; i < mesh.transfs.size(); ++i) {
        std::int32_t batch = instanceBatch(mesh, i);
        if (!instancePatch(ids, batch))
            continue;
        // The set serves all instances, so each one transforms its own copy.
        SZKLGZkgGeoTrangle copy = set;
        copy.Transform(mesh.transfs[i]);
        // Gives every vertex the instance's id: 4 positions with patch id 7 put four 7s at the
        // front of batchIds.
        if (batch >= 0)
            copy.batchIds.insert(copy.batchIds.begin(), copy.positions.size(), batch);
        info.FindOrAddItem(key).AddGeoTrangle(std::move(copy));
    }
}

void movePoints(SZKTLStepLine& line, const ZKIM::GeometryPrimitiveResource::CZKIMTransf& transf)
{
    for (auto& point : line.points)
        point = point * transf;
}

void addLines(const SZKTLMatMapGether& mesh, const SZKTLMat& mat, SZKTLStepLine lines,
              const SZKTLSurfaceIndex& keyTemplate, const MeshPatchIds& ids, SZKDBShowInfo& info)
{
    SZKTLSurfaceIndex key = keyOf(keyTemplate, mat);
    key.mat.type = kLineKind;
    // One id per point means that the lines carry their own classes; these are translated and the
    // lines are added once. In all other cases the instance's class applies, through the loop
    // below.
    if (mesh.transfs.size() == 1 && lines.batchIds.size() == lines.points.size()) {
        for (std::int32_t& batch : lines.batchIds)
            batch = ids.ClassIdOrZero(batch);
        movePoints(lines, mesh.transfs.front());
        info.FindOrAddItem(key).stepLine.Append(lines);
        return;
    }
    for (std::size_t i = 0; i < mesh.transfs.size(); ++i) {
        std::int32_t batch = instanceBatch(mesh, i);
        if (!instancePatch(ids, batch))
            continue;
        SZKTLStepLine copy = lines;
        movePoints(copy, mesh.transfs[i]);
        if (batch >= 0)
            copy.batchIds.insert(copy.batchIds.begin(), copy.points.size(), batch);
        info.FindOrAddItem(key).stepLine.Append(copy);
    }
}

// Takes the batch's arrays: a single instance moves them into the record.
void addBatch(const SZKTLMatMapGether& mesh, const SZKTLMat& mat, SZKTLTrangleGether& batch,
              const SZKTLSurfaceIndex& keyTemplate, MeshPatchIds& ids, SZKDBShowInfo& info)
{
    // Indices are translated only when the ids were built with pbr and this material uses the PBR
    // texture; otherwise they stay as decoded.
    const bool pbr = ids.RemapsPbr() && mat.texturePbrMat;
    for (auto& entry : batch.trangleMap) {
        SZKLGZkgGeoTrangle& set = entry.second;
        if (pbr)
            remapPbr(set.materialIds, ids);
        // Only a lone instance may take the arrays, because addInstances reads the set again for
        // each transform.
        if (mesh.transfs.size() == 1)
            addSingleInstance(mesh, mat, std::move(set), keyTemplate, ids, info);
        else
            addInstances(mesh, mat, set, keyTemplate, ids, info);
    }
    // A batch can hold triangles, lines or both, and the lines are handled once, after all
    // triangle sets.
    if (batch.stepLine.points.empty())
        return;
    SZKTLStepLine lines = std::move(batch.stepLine);
    if (pbr)
        remapPbr(lines.materialIds, ids);
    addLines(mesh, mat, std::move(lines), keyTemplate, ids, info);
}

}  // namespace

MeshPatchIds::MeshPatchIds(const ZKSmartTool::CZKTLGltfSence& scene, ZKSmartUnigine::IZKUNSceneManager* sceneMgr,
                           bool pbr)
    : m_pbr(pbr)
{
    scene.GetBatchClassAry(m_classes);
    // Without a scene manager m_classIds stays empty, so ClassId fails for every index.
    if (sceneMgr && !m_classes.empty())
        sceneMgr->AddPatchIds(m_classes, m_classIds);
    if (!pbr)
        return;
    std::vector<ZKSmartPyramid::SZKTLSimpPbrMat> materials;
    scene.GetBatchPbrMatAry(materials);
    std::vector<std::int32_t> pbrIds;
    if (sceneMgr && !materials.empty())
        sceneMgr->AddPatchPbrMats(materials, pbrIds);
    // The position in the material list is the index that the geometry uses: returned ids 12 and
    // 15 map 0 to 12 and 1 to 15.
    for (std::size_t i = 0; i < pbrIds.size(); ++i)
        m_pbrIds[std::int32_t(i)] = pbrIds[i];
}

bool MeshPatchIds::ClassId(std::int32_t classIndex, std::int32_t& id) const
{
    // The negative test comes first, since the cast would turn -1 into a huge index. Both sizes
    // are checked because the list of ids can be shorter than the list of classes.
    if (classIndex < 0 || std::size_t(classIndex) >= m_classes.size() || std::size_t(classIndex) >= m_classIds.size())
        return false;
    id = m_classIds[std::size_t(classIndex)];
    return true;
}

std::int32_t MeshPatchIds::ClassIdOrZero(std::int32_t classIndex) const
{
    std::int32_t id = 0;
    return ClassId(classIndex, id) ? id : 0;
}

std::int32_t MeshPatchIds::PbrId(std::int32_t materialIndex)
{
    // The lookup inserts a 0 for an unknown index, which is why this method can't be const.
    return m_pbrIds[materialIndex];
}

void AddMeshDraws(std::vector<ZKSmartPyramid::SZKTLMatMapGether>&& meshes,
                  const ZKSmartPyramid::SZKTLSurfaceIndex& keyTemplate, MeshPatchIds& ids, SZKDBShowInfo& info)
{
    for (SZKTLMatMapGether& mesh : meshes) {
        // The functions below take the first transform of a mesh without checking that there is
        // one.
        if (mesh.transfs.empty())
            continue;
        for (auto& [mat, batch] : mesh.matMap)
            addBatch(mesh, mat, batch, keyTemplate, ids, info);
    }
}

}  // namespace ZKSmartDB::detail
