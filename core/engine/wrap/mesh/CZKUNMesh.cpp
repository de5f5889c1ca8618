/*
 * Forwards mesh building and reading to one shared engine mesh. Triangle and pipe records go
 * through the surface helpers, which decide what is accepted, while bones and animations are
 * converted here and handed straight to the engine. Reading back produces a record for each
 * surface.
 */
#include "core/engine/wrap/mesh/CZKUNMesh.h"

#include "core/engine/wrap/mesh/MeshSurfaces.h"
#include "core/engine/wrap/value/ValueConversions.h"

using Unigine::Mesh;
using Unigine::Ptr;
using ZKSmartZkg::SZKLGZkgGeoTrangle;

namespace ZKSmartUnigine {

CZKUNMesh::CZKUNMesh(const Ptr<Mesh>& mesh) : mesh_(mesh) {}

bool CZKUNMesh::IsValid() const { return bool(mesh_); }

bool CZKUNMesh::AddTrangle(const SZKLGZkgGeoTrangle& tri, bool engineNormals) {
    return AddTrangleSurface(mesh_, tri, engineNormals);
}

// A rejected record is skipped without notice and the rest are still added; compare GetTrangleNum
// before and after to detect it.
void CZKUNMesh::AddTrangleAry(const std::vector<SZKLGZkgGeoTrangle>& tris, bool engineNormals) {
    for (const SZKLGZkgGeoTrangle& tri : tris) AddTrangle(tri, engineNormals);
}

void CZKUNMesh::AddPipeTrangle(const ZKSmartZkg::SZKLGZkgGeoPipe& pipe) { AddPipeSurfaces(mesh_, pipe); }

int CZKUNMesh::GetTrangleNum() const { return mesh_->getNumSurfaces(); }

int CZKUNMesh::GetCIndicesNum() const {
    int count = 0;
    for (int surface = 0; surface < mesh_->getNumSurfaces(); ++surface) count += mesh_->getNumCIndices(surface);
    return count;
}

bool CZKUNMesh::GetTrangleByIndex(int surface, SZKLGZkgGeoTrangle& tri) const {
    return GetTrangleFromSurface(mesh_, surface, tri);
}

void CZKUNMesh::GetTrangleAry(std::vector<SZKLGZkgGeoTrangle>& tris) const {
    for (int surface = 0; surface < mesh_->getNumSurfaces(); ++surface) {
        // A new record per surface keeps its indices starting at its own first vertex; reusing one
        // would append and shift them.
        tris.emplace_back();
        GetTrangleByIndex(surface, tris.back());
    }
}

void CZKUNMesh::CreateTangents() { mesh_->createTangents(-1, -1); }

void CZKUNMesh::CreateBounds() { mesh_->createBounds(-1); }

void CZKUNMesh::AddBone(const std::string& name, int parent) { mesh_->addBone(name.c_str(), parent); }

void CZKUNMesh::SetBoneTransform(int bone, const CZKIMTransf& transf) {
    mesh_->setBoneTransform(bone, CvtTransfToMat4(transf));
}

int CZKUNMesh::AddAnimation(const std::string& name) { return mesh_->addAnimation(name.c_str()); }

void CZKUNMesh::SetAnimationBones(int animation, const std::vector<int>& bones) {
    Unigine::Vector<short> low;
    low.reserve(bones.size());
    // Keeps the low 16 bits: bone 40000 is stored as the short -25536, the same bits, and 65541
    // becomes 5.
    for (const int bone : bones) low.push_back(static_cast<short>(static_cast<std::uint16_t>(bone & 0xFFFF)));
    mesh_->setAnimationBones(animation, low);
}

void CZKUNMesh::SetNumAnimationFrames(int animation, int count) { mesh_->setNumAnimationFrames(animation, count); }

void CZKUNMesh::SetAnimationFrame(int animation, int frame, const std::vector<CZKIMTransf>& transfs) {
    Unigine::Vector<Unigine::Math::mat4> matrices;
    matrices.reserve(transfs.size());
    // Matrices keep the order of the transforms, which must match the bones given to
    // SetAnimationBones.
    for (const CZKIMTransf& transf : transfs) matrices.push_back(CvtTransfToMat4(transf));
    mesh_->setAnimationFrame(animation, frame, matrices);
}

}  // namespace ZKSmartUnigine
