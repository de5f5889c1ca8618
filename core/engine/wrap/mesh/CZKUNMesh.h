#pragma once

// One engine mesh filled from native triangle and pipe records and read back
// as triangle records, with a skeleton and its animations. Copies share the
// mesh; every member but construction, assignment, GetMeshPtr and IsValid
// needs one.
#include <string>
#include <vector>

#include "platform/engine/Mesh.h"
#include "platform/geomodel/CZKIMTransf.h"
#include "platform/zkg/SZKLGZkgGeo.h"

namespace ZKSmartUnigine {

class CZKUNMesh {
public:
    CZKUNMesh() = default;
    explicit CZKUNMesh(const Unigine::Ptr<Unigine::Mesh>& mesh);

    Unigine::Ptr<Unigine::Mesh> GetMeshPtr() const { return mesh_; }
    bool IsValid() const;

    // One surface per record (see AddTrangleSurface); false when it is rejected.
    bool AddTrangle(const ZKSmartZkg::SZKLGZkgGeoTrangle& tri, bool engineNormals);
    void AddTrangleAry(const std::vector<ZKSmartZkg::SZKLGZkgGeoTrangle>& tris, bool engineNormals);
    void AddPipeTrangle(const ZKSmartZkg::SZKLGZkgGeoPipe& pipe);
    // The number of surfaces.
    int GetTrangleNum() const;
    int GetCIndicesNum() const;
    // Appends the surface to the record; false for a surface outside the mesh.
    bool GetTrangleByIndex(int surface, ZKSmartZkg::SZKLGZkgGeoTrangle& tri) const;
    // Appends one record per surface.
    void GetTrangleAry(std::vector<ZKSmartZkg::SZKLGZkgGeoTrangle>& tris) const;
    void CreateTangents();
    void CreateBounds();

    void AddBone(const std::string& name, int parent);
    void SetBoneTransform(int bone, const ZKIM::GeometryPrimitiveResource::CZKIMTransf& transf);
    int AddAnimation(const std::string& name);
    // Bone numbers travel as 16-bit values.
    void SetAnimationBones(int animation, const std::vector<int>& bones);
    void SetNumAnimationFrames(int animation, int count);
    // One transform per animation bone.
    void SetAnimationFrame(int animation, int frame,
                           const std::vector<ZKIM::GeometryPrimitiveResource::CZKIMTransf>& transfs);

private:
    Unigine::Ptr<Unigine::Mesh> mesh_;
};

}  // namespace ZKSmartUnigine
