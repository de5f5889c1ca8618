/*
 * Exercises the mesh wrapper on live engine meshes. The first test adds good and broken records,
 * reads them back and appends a pipe, so its later checks depend on the surfaces added before. The
 * second builds a skinned mesh with two bones and an animation, saves it to a temporary folder and
 * checks the copy loaded from disk.
 */
#include <gtest/gtest.h>

#include "core/engine/wrap/mesh/CZKUNMesh.h"
#include "core/engine/wrap/mesh/tests/MeshRecords.h"
#include "testing/TempDir.h"

using namespace ZKSmartUnigine;
using Unigine::Mesh;
using Unigine::Ptr;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKIM::GeometryPrimitiveResource::TSMatrixData;
using ZKSmartZkg::SZKLGZkgGeoTrangle;

namespace {

// The offsets go into the fourth column of the first three rows, the translation part of the
// matrix.
CZKIMTransf translation(double x, double y, double z) {
    TSMatrixData data;
    data[0][3] = x, data[1][3] = y, data[2][3] = z;
    CZKIMTransf transf;
    transf.SetCADMatrixData(data);
    return transf;
}

}  // namespace

TEST(CZKUNMesh, SurfacesAndCounts) {
    EXPECT_FALSE(CZKUNMesh().IsValid());
    CZKUNMesh mesh(Mesh::create());
    EXPECT_EQ(mesh.GetCIndicesNum(), 0);
    SZKLGZkgGeoTrangle broken = squareRecord();
    // Growing the six indices to eight appends zeros, which are valid positions, so only the count
    // is wrong.
    broken.indices.resize(8);
    EXPECT_FALSE(mesh.AddTrangle(broken, false));
    mesh.AddTrangleAry({squareRecord(), broken, squareRecord(), squareRecord()}, false);
    EXPECT_EQ(mesh.GetTrangleNum(), 3);
    EXPECT_STREQ(mesh.GetMeshPtr()->getSurfaceName(2), "Trangle-2");
    // Three accepted squares of 6 indices each make 18; the broken record adds nothing.
    EXPECT_EQ(mesh.GetCIndicesNum(), 18);

    // The vector starts with one empty record and ends with four, so reading appends: tris[3] is
    // the mesh's third surface.
    std::vector<SZKLGZkgGeoTrangle> tris(1);
    mesh.GetTrangleAry(tris);
    ASSERT_EQ(tris.size(), 4u);
    EXPECT_EQ(tris[3].positions.size(), 4u);
    EXPECT_NEAR(tris[3].uvs[0].v, 0.1, 1e-7);

    const SZKLGZkgGeoTrangle before = tris[3];
    // An index equal to the count is one past the last surface.
    EXPECT_FALSE(mesh.GetTrangleByIndex(mesh.GetTrangleNum(), tris[3]));
    EXPECT_EQ(tris[3].indices, before.indices);

    ZKSmartZkg::SZKLGZkgGeoPipe pipe;
    pipe.radius = 1;
    // The squares hold surfaces 0 to 2, so the two segments become surfaces 3 and 4. Names count
    // segments within the pipe, hence "Cylinder-1" on surface 4.
    pipe.points = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}};
    mesh.AddPipeTrangle(pipe);
    EXPECT_STREQ(mesh.GetMeshPtr()->getSurfaceName(4), "Cylinder-1");
}

TEST(CZKUNMesh, SkeletonSavedAndReloaded) {
    CZKUNMesh mesh(Mesh::create());
    SZKLGZkgGeoTrangle skinned = squareRecord();
    skinned.skinning.resize(4);
    for (auto& skin : skinned.skinning) skin.joints[0] = 1, skin.weights[0] = 1.0f;
    ASSERT_TRUE(mesh.AddTrangle(skinned, false));
    mesh.AddBone("root", -1);
    mesh.AddBone("arm", 0);
    mesh.SetBoneTransform(0, CZKIMTransf());
    mesh.SetBoneTransform(1, translation(0, 2, 0));
    const int animation = mesh.AddAnimation("wave");
    // Bone numbers are stored as short: 65537 is 65536 + 1 and comes back as 1.
    mesh.SetAnimationBones(animation, {0, 65537});
    mesh.SetNumAnimationFrames(animation, 2);
    // Each frame gives one transform per animated bone, in the order of the bone list.
    mesh.SetAnimationFrame(animation, 0, {CZKIMTransf(), translation(0, 2, 0)});
    mesh.SetAnimationFrame(animation, 1, {CZKIMTransf(), translation(0, 3, 0)});
    mesh.CreateBounds();
    mesh.CreateTangents();

    TempDir folder;
    const std::string path = (folder.path() / "skinned.mesh").string();
    ASSERT_TRUE(mesh.GetMeshPtr()->save(path.c_str()));
    const Ptr<Mesh> reloaded = Mesh::create(path.c_str());
    ASSERT_TRUE(reloaded);
    ASSERT_EQ(reloaded->getNumBones(), 2);
    EXPECT_STREQ(reloaded->getBoneName(1), "arm");
    EXPECT_EQ(reloaded->getBoneParent(1), 0);
    EXPECT_EQ(reloaded->getBoneTransform(1).getTranslate(), Unigine::Math::vec3(0, 2, 0));
    ASSERT_EQ(reloaded->getNumAnimations(), 1);
    Unigine::Vector<short> bones;
    reloaded->getAnimationBones(0, bones);
    EXPECT_EQ(bones, (Unigine::Vector<short>{0, 1}));
    Unigine::Vector<Unigine::Math::mat4> frame;
    ASSERT_TRUE(reloaded->getAnimationFrame(0, 1, frame));
    ASSERT_EQ(frame.size(), 2u);
    EXPECT_EQ(frame[1].getTranslate(), Unigine::Math::vec3(0, 3, 0));
    EXPECT_EQ(reloaded->getWeightBones(2, 0).x, 1);
    EXPECT_EQ(reloaded->getNumTangents(0), 4);
}
