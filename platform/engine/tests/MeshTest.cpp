/*
 * Checks that meshes survive a trip through .mesh and .anim files, that damaged files and
 * inconsistent meshes are refused, and that cylinder building, transforms and ray hits give the
 * expected geometry. The tests other than the cylinder one start from the mesh built by
 * skinnedMesh, so their expected numbers trace back to it. The file tests save into a temporary
 * folder, load the result, and compare raw bytes or getter values. Refusals are checked by the
 * return value and by the number of errors a LogCapture collects.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/engine/Mesh.h"
#include "testing/FuzzSeeds.h"
#include "testing/TempDir.h"
#include "testing/engine/LogCapture.h"

using namespace Unigine;
using namespace Unigine::Math;

namespace {

// A file that cannot be opened reads as an empty vector, so two missing files would compare equal.
// The round-trip tests therefore assert that save succeeded before comparing bytes.
std::vector<uint8_t> readMeshBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void writeMeshBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    // The stream is a temporary, so the file is flushed and closed when the statement ends and can
    // be loaded at once. Opening it also drops any earlier content, which lets one path be reused
    // for many broken files.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A quad surface "wall" with both texture sets and weights, a triangle surface
// "roof", two bones and a two-frame animation.
Ptr<Mesh> skinnedMesh() {
    Ptr<Mesh> mesh = Mesh::create();
    const int wall = mesh->addSurface("wall");
    const vec3 corners[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (const vec3& c : corners) {
        mesh->addVertex(c, wall);
        mesh->addTexCoord0(vec2(c.x, 1 - c.y), wall);
        // A constant pair outside the 0 to 1 range cannot be mistaken for a value of the first
        // set.
        mesh->addTexCoord1(vec2(7, 0.5f), wall);
    }
    for (int i : {0, 1, 2, 0, 2, 3}) mesh->addCIndex(i, wall);
    mesh->createNormals(wall);
    mesh->createTangents(wall);
    // The weight entries must exist before the loop fills them: a setter given an index past the
    // end is refused. The weights used, 0.75 and 0.25, are exact in binary, so the tests can
    // compare them with plain equality.
    mesh->setNumWeights(4, wall);
    for (int v = 0; v < 4; ++v) {
        mesh->setWeightCount(v, 2, wall);
        mesh->setWeightBones(v, ivec4(0, 1, 0, 0), wall);
        mesh->setWeightWeights(v, vec4(0.75f, 0.25f, 0, 0), wall);
    }
    // The roof is given just positions and indices, so the saved file also covers a surface
    // without texture coordinates or weights.
    const int roof = mesh->addSurface("roof");
    for (const vec3& c : {vec3(0, 0, 1), vec3(1, 0, 1), vec3(0.5f, 1, 2)}) mesh->addVertex(c, roof);
    for (int i : {0, 1, 2}) mesh->addCIndex(i, roof);
    mesh->createBounds();

    const int root = mesh->addBone("root", -1);
    const int arm = mesh->addBone("arm", root);
    mesh->setBoneTransform(arm, translate(0, 1, 0));
    const int wave = mesh->addAnimation("wave");
    // The bones come before the frame count, because setNumAnimationFrames refuses an animation
    // that has none. Each frame then needs one matrix per listed bone, in the same order.
    mesh->setAnimationBones(wave, {short(root), short(arm)});
    mesh->setNumAnimationFrames(wave, 2);
    mesh->setAnimationFrame(wave, 0, {mat4(), translate(0, 1, 0)});
    mesh->setAnimationFrame(wave, 1, {mat4(), translate(0, 1, 0) * rotateZ(30)});
    return mesh;
}

}  // namespace

TEST(EngineMesh, SkinnedMeshWithAnimationReadsBackEqual) {
    TempDir folder;
    const Ptr<Mesh> mesh = skinnedMesh();
    const std::string path = folder.file("new/folder/house.mesh");
    ASSERT_EQ(mesh->save(path.c_str()), 1);
    keepAsFuzzSeed(path, "engine_mesh_fuzz", "skinned.mesh");

    const Ptr<Mesh> back = Mesh::create(path.c_str());
    ASSERT_EQ(back->getNumSurfaces(), 2);
    const std::string again = folder.file("again.mesh");
    ASSERT_EQ(back->save(again.c_str()), 1);
    // Equal bytes show that loading lost nothing the file holds. They cannot show a value that
    // save drops both times, so the getters below compare with the numbers set in skinnedMesh.
    EXPECT_EQ(readMeshBytes(again), readMeshBytes(path));

    EXPECT_STREQ(back->getSurfaceName(1), "roof");
    EXPECT_EQ(back->findSurface("wall"), 0);
    EXPECT_EQ(back->getNumCIndices(0), 6);
    EXPECT_EQ(back->getCIndex(5, 0), 3);
    EXPECT_EQ(back->getVertex(2, 0), vec3(1, 1, 0));
    EXPECT_EQ(back->getNormal(1, 0), vec3(0, 0, 1));
    // The first texture coordinate is x, so the tangent is +x. Normal +z cross tangent +x gives
    // +y, while v = 1 - y grows towards -y, hence the sign -1 in w.
    EXPECT_EQ(back->getTangent(0, 0), vec4(1, 0, 0, -1));  // v runs against +y
    EXPECT_EQ(back->getTexCoord1(3, 0), vec2(7, 0.5f));
    EXPECT_EQ(back->getWeightCount(2, 0), 2);
    EXPECT_EQ(back->getWeightBones(2, 0), ivec4(0, 1, 0, 0));
    EXPECT_EQ(back->getWeightWeights(2, 0), vec4(0.75f, 0.25f, 0, 0));
    // The z of 2 comes from the roof's tip at (0.5, 1, 2), so the overall box has to cover both
    // surfaces.
    EXPECT_EQ(back->getBoundBox().getMax(), vec3(1, 1, 2));
    EXPECT_EQ(back->getBoundBox(1).getMin(), vec3(0, 0, 1));
    EXPECT_EQ(back->getBoneParent(1), 0);
    EXPECT_STREQ(back->getBoneName(1), "arm");
    EXPECT_EQ(back->getBoneTransform(1), translate(0, 1, 0));
    EXPECT_EQ(back->findAnimation("wave"), 0);
    Vector<short> bones;
    Vector<mat4> frame;
    ASSERT_EQ(back->getAnimationBones(0, bones), 1);
    EXPECT_EQ(bones, (Vector<short>{0, 1}));
    ASSERT_EQ(back->getAnimationFrame(0, 1, frame), 1);
    // Entry 1 belongs to the arm, because the bone list read above is {0, 1}.
    EXPECT_EQ(frame[1], translate(0, 1, 0) * rotateZ(30));
}

TEST(EngineMesh, AnimationFilesReadBackEqual) {
    TempDir folder;
    const Ptr<Mesh> mesh = skinnedMesh();
    const std::string path = folder.file("wave.anim");
    ASSERT_EQ(mesh->saveAnimation(path.c_str(), 0), 1);
    keepAsFuzzSeed(path, "engine_mesh_fuzz", "wave.anim");
    Ptr<Mesh> other = Mesh::create();
    // The result is the index of the new animation, 0 in an empty mesh, and not a success flag of
    // 1. The receiving mesh has no bones or surfaces, so the file has to load without them.
    ASSERT_EQ(other->loadAnimation(path.c_str()), 0);
    ASSERT_EQ(other->saveAnimation(folder.file("again.anim").c_str(), 0), 1);
    EXPECT_EQ(readMeshBytes(folder.file("again.anim")), readMeshBytes(path));
    EXPECT_EQ(other->getNumAnimationFrames(0), 2);
}

TEST(EngineMesh, BrokenFilesAreRefusedAndLeaveTheMeshEmpty) {
    TempDir folder;
    const std::string good = folder.file("good.mesh");
    ASSERT_EQ(skinnedMesh()->save(good.c_str()), 1);
    const std::vector<uint8_t> bytes = readMeshBytes(good);
    // Header: magic 8, version 4, surfaces 4, bounds 24; the first surface starts
    // with its name "wall" (4 + 4) and 4 vertices (4 + 48), then normals.
    const size_t surfaceCount = 12, firstVertexCount = 40 + 8;
    // Adds up to 296: after the vertex count at 48 come 52 bytes of positions, 52 of normals, 68
    // of tangents, twice 36 of texture coordinates and the 4-byte index count. Any change to the
    // layout before the indices must be repeated here, or the patch lands in another field.
    const size_t firstIndex = firstVertexCount + 4 + 48 + 4 + 48 + 4 + 64 + 4 + 32 + 4 + 32 + 4;

    std::vector<std::vector<uint8_t>> broken;
    // Overwrites bytes in a fresh copy, so each broken file differs from the good one in a single
    // place. Multi-byte values are given lowest byte first.
    auto patched = [&](size_t at, std::vector<uint8_t> value) {
        std::vector<uint8_t> b = bytes;
        std::copy(value.begin(), value.end(), b.begin() + long(at));
        broken.push_back(b);
    };
    patched(0, {'X'});                                     // bad magic
    patched(8, {2});                                       // unknown version
    patched(surfaceCount, {0xff, 0xff, 0xff, 0xff});       // huge surface count
    patched(firstVertexCount, {0xff, 0xff, 0xff, 0x0f});   // huge vertex count
    patched(firstIndex, {4, 0, 0, 0});                     // index 4 of 4 vertices
    // The lengths run 0, 7, 14 and so on, starting with an empty file. As 7 shares no factor with
    // 4, the cuts fall at varying places inside the four-byte fields.
    for (size_t keep = 0; keep < bytes.size(); keep += 7)  // every truncation
        broken.emplace_back(bytes.begin(), bytes.begin() + long(keep));
    {
        // One spare byte at the end must be refused too, so a loader has to check that it used up
        // the whole file.
        std::vector<uint8_t> longer = bytes;
        longer.push_back(0);
        broken.push_back(longer);
    }
    for (size_t i = 0; i < broken.size(); ++i) {
        SCOPED_TRACE(i);
        writeMeshBytes(folder.file("broken.mesh"), broken[i]);
        LogCapture log;
        // Loading into a filled mesh makes the zero counts below meaningful: a failed load must
        // clear what was there before.
        Ptr<Mesh> mesh = skinnedMesh();
        EXPECT_EQ(mesh->load(folder.file("broken.mesh").c_str()), 0);
        EXPECT_EQ(mesh->getNumSurfaces(), 0);
        EXPECT_EQ(mesh->getNumBones(), 0);
        EXPECT_EQ(mesh->getNumAnimations(), 0);
        EXPECT_EQ(log.errors.size(), 1u);
    }
}

TEST(EngineMesh, MeshesAFileCouldNotHoldAreNotSaved) {
    TempDir folder;
    struct Case {
        const char* name;
        void (*spoil)(Mesh&);
    };
    // Surface 1 has 3 vertices and the mesh has 2 bones, so index 9 and bones 5 and 2 each point
    // past the end.
    const Case cases[] = {
        {"index past the vertices", [](Mesh& m) { m.addCIndex(9, 1); }},
        {"weight bone past the bones", [](Mesh& m) { m.setWeightBones(0, ivec4(0, 5, 0, 0), 0); }},
        {"animation bone past the bones",
         [](Mesh& m) {
             m.setAnimationBones(0, {0, 2});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ptr<Mesh> mesh = skinnedMesh();
        c.spoil(*mesh);
        // Capturing starts after the spoiling, so the single expected error has to come from save.
        LogCapture log;
        EXPECT_EQ(mesh->save(folder.file("spoilt.mesh").c_str()), 0);
        EXPECT_EQ(log.errors.size(), 1u);
        EXPECT_FALSE(std::filesystem::exists(folder.file("spoilt.mesh")));
    }
}

TEST(EngineMesh, OutOfRangeWritesAreRefusedAndLogged) {
    Ptr<Mesh> mesh = skinnedMesh();
    LogCapture log;
    // Valid ranges here are surfaces 0 to 1, vertices 0 to 3 of the wall, bones 0 to 1 and frames
    // 0 to 1. Refused setters return 0, while addBone returns -1 because 0 is a valid bone index.
    EXPECT_EQ(mesh->addVertex(vec3(), 2), 0);
    EXPECT_EQ(mesh->addVertex(vec3(), 0, 1), 0);
    EXPECT_EQ(mesh->setWeightCount(0, 5, 0), 0);
    EXPECT_EQ(mesh->setWeightBones(4, ivec4(), 0), 0);
    EXPECT_EQ(mesh->setNumWeights(5, 0), 0);
    EXPECT_EQ(mesh->addBone("loose", 7), -1);
    EXPECT_EQ(mesh->setAnimationFrame(0, 2, {mat4(), mat4()}), 0);
    // One matrix is too few for an animation of two bones.
    EXPECT_EQ(mesh->setAnimationFrame(0, 0, {mat4()}), 0);
    EXPECT_EQ(mesh->setNumAnimationFrames(0, 1 << 30), 0);
    EXPECT_EQ(mesh->getVertex(4, 0), vec3());
    EXPECT_EQ(mesh->setNumAnimationFrames(mesh->addAnimation("still"), 3), 0);  // no bones yet
    // One error for each of the eleven refused calls above, the out-of-range getVertex included.
    // Adding the "still" animation is valid and logs nothing.
    EXPECT_EQ(log.errors.size(), 11u);
    EXPECT_EQ(mesh->getNumVertex(0), 4);
    EXPECT_EQ(mesh->getNumAnimationFrames(0), 2);
}

TEST(EngineMesh, CylindersTransformsAndIntersections) {
    Ptr<Mesh> mesh = Mesh::create();
    const int cylinder = mesh->addCylinderSurface("Cylinder-0", 0.5f, 3.0f, 5, 36);
    ASSERT_EQ(cylinder, 0);
    EXPECT_EQ(mesh->getNumCIndices(0) % 3, 0);
    EXPECT_NEAR(mesh->getBoundBox(0).getMin().z, 0.0f, 1e-6f);
    EXPECT_NEAR(mesh->getBoundBox(0).getMax().z, 3.0f, 1e-6f);

    vec3 point, normal;
    int index = -1;
    // The segment passes through both caps, so the expected z of 3 requires the hit nearest its
    // start.
    ASSERT_EQ(mesh->getIntersection(vec3(0, 0, 10), vec3(0, 0, -10), &point, &normal, &index, 0), 1);
    EXPECT_NEAR(point.z, 3.0f, 1e-5f);  // top cap first
    EXPECT_NEAR(normal.z, 1.0f, 1e-5f);
    // The reported index is the first of a triangle's three, hence a multiple of 3.
    EXPECT_EQ(index % 3, 0);
    EXPECT_EQ(mesh->getIntersection(vec3(2, 0, 1), vec3(2, 0, -1), &point, &normal, &index, 0), 0);

    // The rightmost factor applies first: scaling stretches the height from 3 to 6, the rotation
    // turns +z to -y, and the shift lifts the axis to z = 1. With radius 0.5 the highest point is
    // then z = 1.5.
    ASSERT_EQ(mesh->transformSurface(translate(0, 0, 1) * rotateX(90) * scale(1, 1, 2), 0), 1);
    mesh->createBounds();
    // The axis now runs along -y, six long.
    EXPECT_NEAR(mesh->getBoundBox().getMin().y, -6.0f, 1e-5f);
    EXPECT_NEAR(mesh->getBoundBox().getMax().z, 1.5f, 1e-5f);
    // The last vertex's normal pointed along +z before the transform, so it must turn to -y with
    // the axis.
    const vec3 top = mesh->getNormal(mesh->getNumVertex(0) - 1, 0);
    EXPECT_NEAR(top.y, -1.0f, 1e-5f);
}
