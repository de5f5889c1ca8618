/*
 * Builds scenes of engine objects, such as clusters, skinned meshes, terrain, particles, texts and
 * raw vertex objects, and checks them through ray queries, box queries, scene dumps and files
 * written and read back. Meshes, node files and worlds are first written into the fixture's
 * temporary folder and then loaded by names relative to it. World, Game and Materials are reached
 * through global accessors, so a test works on engine-wide state and not on objects it passes
 * around. Where wrong input is tried, the messages collected in the log are counted too, so one
 * extra or missing error fails the test.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "platform/engine/Image.h"
#include "platform/engine/Players.h"
#include "platform/engine/SceneRevision.h"
#include "platform/engine/detail/MeshData.h"
#include "platform/engine/detail/NodeFile.h"
#include "platform/engine/detail/NodeRegistry.h"
#include "platform/engine/detail/RenderSettings.h"
#include "platform/engine/detail/SceneDump.h"
#include "platform/engine/tests/SceneFixture.h"
#include "testing/FuzzSeeds.h"

using namespace Unigine;
using Math::dvec3;
using Math::vec3;
using Math::vec4;

namespace {

// The stream is a temporary, so it is flushed and closed at the end of the statement and the file
// is complete before the caller loads it.
void writeKindsText(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

// "<n>.ter" with a 3 x 2 grid, step 2 and height scale 10, and its 8-bit height image.
void writeTerrain(const TempDir& folder, const std::string& name, int imageWidth = 3) {
    // The size counts grid points, not cells: 3 x 2 points with step 2 span 4 by 2 units.
    writeKindsText(folder.file(name), "<terrain><size>3 2</size><step>2</step><height_scale>10</height_scale></terrain>");
    const Ptr<Image> heights = Image::create();
    // The row count is fixed at 2 to fit the size above, so an imageWidth other than 3 is what
    // makes the image disagree with the grid.
    heights->create2D(imageWidth, 2, Image::FORMAT_R8);
    for (int x = 0; x < imageWidth; ++x)
        for (int row = 0; row < 2; ++row) {
            Image::Pixel value;
            value.i[0] = 51;  // 0.2 of full scale: height 2
            heights->set2D(x, row, value);
        }
    // The image name is the full terrain name plus a suffix, as in "land.ter.height.png". A failed
    // ASSERT leaves only this helper; the calling test runs on.
    ASSERT_EQ(heights->save(folder.file(name + ".height.png").c_str()), 1);
}

}  // namespace

using EngineObjectKinds = SceneTest;

// Each case builds a new parent and cluster, changes one thing through its arrange function and
// shoots the same ray, so a differing result comes from that change or from the mask.
TEST_F(EngineObjectKinds, ClusterInstancesAreHitOneByOneUnderTheSceneRules) {
    struct Case {
        const char* name;
        // Runs after the instances are placed and just before the ray, so it can also take them
        // away again.
        std::function<void(ObjectMeshCluster&, NodeDummy&)> arrange;
        int mask;
        int instance;  // -1: no hit
    };
    // A surface is hit when its intersection mask shares a bit with the ray's mask. 0xFFFFFFF7
    // holds all bits but 8 and still hits, while 8 alone misses until the surface mask is set to
    // 8.
    const Case cases[] = {
        {"the nearer of two stacked instances", [](ObjectMeshCluster&, NodeDummy&) {}, 1, 2},
        {"mask 0xFFFFFFF7", [](ObjectMeshCluster&, NodeDummy&) {}, int(0xFFFFFFF7), 2},
        {"mask 8 misses ordinary surfaces", [](ObjectMeshCluster&, NodeDummy&) {}, 8, -1},
        {"mask 8 hits a billboard surface", [](ObjectMeshCluster& c, NodeDummy&) { c.setIntersectionMask(8, 0); },
         8, 2},
        {"Intersection switch off", [](ObjectMeshCluster& c, NodeDummy&) { c.setIntersection(0, 0); }, 1, -1},
        {"disabled ancestor", [](ObjectMeshCluster&, NodeDummy& parent) { parent.setEnabled(0); }, 1, -1},
        {"no instances", [](ObjectMeshCluster& c, NodeDummy&) { c.clearMeshes(); }, 1, -1},
    };
    squareMesh()->save(folder.file("meshes/square.mesh").c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parent = NodeDummy::create();
        const auto cluster = ObjectMeshCluster::create("meshes/square.mesh");
        // The parent link is what carries the disabled state down to the cluster in the "disabled
        // ancestor" case.
        parent->addChild(cluster);
        // Moves the cluster away from the origin, so a query that forgets to turn the world ray
        // into cluster space would miss. The ray at x 100.5 is at x 0.5 for the instances.
        cluster->setWorldPosition(dvec3(100, 0, 0));
        // Instance 0 lies off the ray; 1 and 2 are stacked under it, 2 on top.
        cluster->createMeshes({Math::translate(vec3(10, 0, 0)), Math::translate(vec3(0, 0, 1)),
                               Math::translate(vec3(0, 0, 3)) * Math::rotateX(180.0f)});
        c.arrange(*cluster, *parent);
        const auto hit = WorldIntersection::create();
        // The ray runs down from z 10 to -10 and meets instance 2 at z 3 before instance 1 at z 1.
        // Instance 0 covers x 109 to 111 and is never touched.
        const Ptr<Object> found = World::get()->getIntersection(dvec3(100.5, 0.25, 10), dvec3(100.5, 0.25, -10),
                                                                c.mask, hit);
        if (c.instance < 0) {
            EXPECT_FALSE(found);
            continue;
        }
        // ASSERT and not EXPECT, because the checks below read values which a missed ray would not
        // have filled in.
        ASSERT_EQ(found, cluster);
        EXPECT_EQ(hit->getInstance(), c.instance);
        EXPECT_NEAR(Math::length(hit->getPoint() - dvec3(100.5, 0.25, 3)), 0.0, 1e-5);
        // Instance 2 is turned by 180 degrees about X, so its normal may point down; the check
        // accepts either sign.
        EXPECT_NEAR(std::abs(hit->getNormal().z), 1.0f, 1e-5f);
        // The index names the first of a triangle's three indices, so it is a multiple of 3: 0 or
        // 3 for a square of two triangles.
        EXPECT_EQ(hit->getIndex() % 3, 0);
    }
}

TEST_F(EngineObjectKinds, ClusterBoxCoversItsInstancesForBoxQueries) {
    const auto cluster = ObjectMeshCluster::create("");
    // Nothing is placed in this cluster, so its box is invalid rather than a point at the origin,
    // which a box query could find.
    EXPECT_FALSE(cluster->getBoundBox().isValid());
    squareMesh()->save(folder.file("square.mesh").c_str());
    const auto placed = ObjectMeshCluster::create("square.mesh");
    placed->createMeshes({Math::translate(vec3(10, 0, 0)), Math::translate(vec3(20, 0, 0))});
    const Math::BoundBox box = placed->getBoundBox();
    // The square reaches from -1 to 1, so instances at x 10 and 20 give 10 - 1 = 9 and 20 + 1 =
    // 21. The box is flat in z.
    EXPECT_EQ(box.minimum, vec3(9, -1, 0));
    EXPECT_EQ(box.maximum, vec3(21, 1, 0));
    EXPECT_EQ(placed->getMeshTransform(1), Math::translate(vec3(20, 0, 0)));
    Vector<Ptr<Node>> nodes;
    // The second square starts at x 19, so this box touches that instance alone. The cluster is
    // listed as one node, not once per instance.
    World::get()->getIntersection(Math::WorldBoundBox(dvec3(19, -0.5, -1), dvec3(19.5, 0.5, 1)), nodes);
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0], placed);
    // Only indices 0 and 1 exist. Index 2 yields a default matrix and logs the single error
    // counted below.
    EXPECT_EQ(placed->getMeshTransform(2), Math::mat4());
    EXPECT_EQ(log.errors.size(), 1u);
}

// Compares a text dump of the scene taken before writing with one taken after reading, then looks
// at single settings. The dump catches differences the single checks don't name.
TEST_F(EngineObjectKinds, EveryWrittenKindReadsBackWithItsIdsAndSettings) {
    squareMesh()->save(folder.file("meshes/square.mesh").c_str());
    // This mesh exists to produce walk.anim; the skinned object itself is created from
    // square.mesh, and the animation is added to it as a separate file.
    const Ptr<Mesh> animated = squareMesh();
    animated->addBone("root");
    animated->addAnimation("walk");
    // The bone list comes before the frames: each frame then supplies one transform per listed
    // bone, here just one.
    animated->setAnimationBones(0, {0});
    animated->setNumAnimationFrames(0, 2);
    animated->setAnimationFrame(0, 0, {Math::mat4()});
    animated->setAnimationFrame(0, 1, {Math::translate(vec3(2, 0, 0))});
    ASSERT_EQ(animated->saveAnimation(folder.file("anims/walk.anim").c_str(), 0), 1);
    writeTerrain(folder, "land.ter");
    // The decal below is given this material by its GUID string, so reading the decal back also
    // tests the lookup from GUID to material.
    const Ptr<Material> brick = Materials::get()->findMaterial("decal_base")->inherit("brick_for_kinds");

    const auto cluster = ObjectMeshCluster::create("meshes/square.mesh");
    cluster->createMeshes({Math::translate(vec3(5, 0, 0)), Math::translate(vec3(0, 5, 0)) * Math::rotateZ(90.0f)});
    const auto skinned = ObjectMeshSkinned::create("meshes/square.mesh");
    ASSERT_EQ(skinned->addAnimation("anims/walk.anim"), 0);
    const auto water = ObjectWaterMesh::create(squareMesh());
    // The geometry came from memory. The name ties the object to a file, which the node file can
    // refer to.
    water->setMeshName("meshes/square.mesh");
    const auto dynamicFromFile = ObjectMeshDynamic::create(squareMesh());
    // The mesh name decides whether a dynamic mesh is written: this one is, while the nameless one
    // at the end of the list is skipped.
    dynamicFromFile->setMeshName("meshes/square.mesh");
    const auto terrain = ObjectTerrain::create("land.ter");
    const auto text = ObjectText::create();
    text->setText("Hall\nNorth wing");
    text->setFontName("font.ttf");
    text->setFontResolution(2000);
    text->setFontSize(3.5f);
    text->setTextColor(vec4(0, 0, 0, 1));
    const auto particles = ObjectParticles::create();
    particles->setEmitterContinuous(1);
    particles->setLife(0.5f, 0.0f);
    particles->setRadius(0.2f, 0.0f);
    const auto light = LightWorld::create(vec4(1, 0.5f, 0.25f, 1));
    light->setIntensity(2.0f);
    const auto decal = DecalMesh::create(squareMesh(), 12.5f, brick->getGUID().getString());
    decal->setMaxVisibleDistance(300.0f);
    // The order matters. The checks below address the nodes as read[0] to read[9], and the two
    // kinds that are not written stand last so that the positions of the others don't shift.
    const std::vector<Ptr<Node>> written = {cluster, skinned, water, dynamicFromFile, terrain, text, particles,
                                            light, ObjectSky::create(), decal, ObjectMeshDynamic::create(squareMesh()),
                                            ObjectDynamic::create(6)};
    // Taken while the two unwritten objects are still in the scene; their lines are cut out of the
    // expected text below.
    const std::string before = detail::dumpScene();
    ASSERT_TRUE(detail::writeNodesFile("kinds.node", written));
    keepAsFuzzSeed(folder.file("kinds.node"), "engine_node_fuzz", "kinds.node");

    // The ids are collected now because the nodes are destroyed before the file is read.
    std::vector<int> ids;
    std::string expected = before;
    for (const Ptr<Node>& node : written) {
        ids.push_back(node->getID());
        const auto dynamicMesh = ObjectMeshDynamic::cast(node);
        // True for a raw dynamic object and for a dynamic mesh with an empty mesh name, the two
        // kinds the writer leaves out.
        const bool unwritten = ObjectDynamic::cast(node) || (dynamicMesh && !*dynamicMesh->getMeshName());
        if (!unwritten) continue;
        // The space after the id keeps id 12 from matching the start of id 123.
        const size_t at = expected.find(std::string(node->getTypeName()) + " " + std::to_string(node->getID()) + " ");
        ASSERT_NE(at, std::string::npos);
        // Removes the whole line including its newline: with the line at 40 and the newline at 75,
        // the count is 75 + 1 - 40 = 36.
        expected.erase(at, expected.find('\n', at) + 1 - at);
    }
    // Iterates over copies because the list is const and destroy is called on the pointer itself.
    // The list keeps its size, which is used below.
    for (Ptr<Node> node : written) node.destroy();
    // With the old nodes gone, the second dump can show nothing but what came from the file.
    ASSERT_TRUE(detail::NodeRegistry::get().nodes().empty());
    Vector<Ptr<Node>> read;
    ASSERT_EQ(World::get()->loadNodes("kinds.node", read), 1);
    ASSERT_EQ(read.size(), written.size() - 2);  // neither file-less dynamic kind is written
    // Ids must come back in written order, since other data may name a node by its id. The two
    // extra ids at the end of the list are not reached.
    for (size_t i = 0; i < read.size(); ++i) EXPECT_EQ(read[i]->getID(), ids[i]);
    EXPECT_EQ(detail::dumpScene(), expected);

    const auto readCluster = ObjectMeshCluster::cast(read[0]);
    ASSERT_TRUE(readCluster);
    ASSERT_EQ(readCluster->getNumMeshes(), 2);
    // The second instance is the one with a rotation, so it shows that the full matrix survives
    // and not just the shift.
    EXPECT_EQ(readCluster->getMeshTransform(1), Math::translate(vec3(0, 5, 0)) * Math::rotateZ(90.0f));
    EXPECT_EQ(ObjectMeshSkinned::cast(read[1])->findAnimation("anims/walk.anim"), 0);
    // Clones keep what the kinds hold beyond their surfaces.
    EXPECT_EQ(ObjectMeshCluster::cast(readCluster->clone())->getNumMeshes(), 2);
    EXPECT_EQ(ObjectMeshSkinned::cast(read[1]->clone())->getNumAnimations(), 1);
    EXPECT_STREQ(ObjectWaterMesh::cast(read[2])->getMaterialName(0), "water_mesh_base");
    EXPECT_STREQ(ObjectMeshDynamic::cast(read[3])->getMeshName(), "meshes/square.mesh");
    EXPECT_STREQ(ObjectTerrain::cast(read[4])->getTerrainName(), "land.ter");
    const auto readText = ObjectText::cast(read[5]);
    EXPECT_STREQ(readText->getText(), "Hall\nNorth wing");
    EXPECT_STREQ(readText->getFontName(), "font.ttf");
    EXPECT_EQ(readText->getFontResolution(), 2000);
    EXPECT_FLOAT_EQ(readText->getFontSize(), 3.5f);
    EXPECT_EQ(readText->getTextColor(), vec4(0, 0, 0, 1));
    const auto readParticles = ObjectParticles::cast(read[6]);
    EXPECT_EQ(readParticles->isEmitterContinuous(), 1);
    EXPECT_FLOAT_EQ(readParticles->getLifeMean(), 0.5f);
    EXPECT_FLOAT_EQ(readParticles->getRadiusMean(), 0.2f);
    const auto readLight = LightWorld::cast(read[7]);
    EXPECT_EQ(readLight->getColor(), vec4(1, 0.5f, 0.25f, 1));
    EXPECT_FLOAT_EQ(readLight->getIntensity(), 2.0f);
    EXPECT_TRUE(ObjectSky::cast(read[8]));
    const auto readDecal = DecalMesh::cast(read[9]);
    // The nodes were destroyed but the material was not, so the decal must find the very same
    // material object again.
    EXPECT_EQ(readDecal->getMaterial(), brick);
    EXPECT_FLOAT_EQ(readDecal->getRadius(), 12.5f);
    EXPECT_FLOAT_EQ(readDecal->getMaxVisibleDistance(), 300.0f);
    // Reading good data must be silent: a warning here would mean that the writer produced
    // something the reader doesn't fully accept.
    EXPECT_TRUE(log.errors.empty());
    EXPECT_TRUE(log.warnings.empty());
}

// Loads a hand-written cluster with one good and one bad instance, checks how it hangs together in
// the scene, and then saves and loads it again.
TEST_F(EngineObjectKinds, WorldClustersListTheirReferencesAndWriteThemBack) {
    writeKindsText(folder.file("tree.node"),
              "<nodes version=\"2.5.0.2\"><node type=\"NodeDummy\" id=\"300\" name=\"tree\"/></nodes>");
    // An instance holds three rows of four numbers, the fourth of each row being the shift: the
    // first instance is moved by 4 along x. Its ref counts from 0, so ref 7 points past the single
    // reference.
    const std::string cluster =
        "<node type=\"WorldCluster\" id=\"301\" name=\"forest\"><reference>tree.node</reference>"
        "<instance ref=\"0\">1 0 0 4 0 1 0 0 0 0 1 0</instance><instance ref=\"7\">1 0 0 0 0 1 0 0 0 0 1 0</instance>"
        "</node>";
    writeKindsText(folder.file("forest.node"), "<nodes version=\"2.5.0.2\">" + cluster + "</nodes>");
    keepAsFuzzSeed(folder.file("forest.node"), "engine_node_fuzz", "forest.node");
    const auto forest = WorldCluster::cast(World::get()->loadNode("forest.node"));
    ASSERT_TRUE(forest);
    ASSERT_EQ(forest->getNumReferences(), 1);
    EXPECT_EQ(forest->getNumInstances(), 1);  // the instance naming reference 7 is dropped
    EXPECT_EQ(log.warnings.size(), 1u);
    EXPECT_STREQ(forest->getReference(0)->getFilePath(), "tree.node");
    forest->setWorldPosition(dvec3(0, 0, 5));
    // The referenced node follows the cluster's own position. The instance's shift of 4 along x
    // does not appear here.
    EXPECT_EQ(forest->getReference(0)->getReference()->getWorldPosition(), dvec3(0, 0, 5));
    const std::string dump = detail::dumpScene();
    // Position 0 means the cluster is the first line and has no indent. Its reference follows two
    // spaces in, and the referenced content four spaces in.
    EXPECT_EQ(dump.find("WorldCluster 301"), 0u);
    EXPECT_NE(dump.find("\n  NodeReference"), std::string::npos);
    EXPECT_NE(dump.find("\n    NodeDummy 300 \"tree\""), std::string::npos);

    ASSERT_EQ(World::get()->saveNode("again.node", forest), 1);
    const Ptr<Node> again = World::get()->loadNode("again.node");
    // Both casts are checked so that the node comes back as a cluster and is not taken for the
    // similarly named clutter kind.
    ASSERT_TRUE(WorldClutter::cast(again) == nullptr && WorldCluster::cast(again));
    // The dropped instance was not carried into the saved file in a way that would bring it back.
    EXPECT_EQ(WorldCluster::cast(again)->getNumInstances(), 1);
}

TEST_F(EngineObjectKinds, TerrainIsHitOnItsHeightsAndRefusesAMismatchedImage) {
    writeTerrain(folder, "good.ter");
    const auto terrain = ObjectTerrain::create("good.ter");
    ASSERT_EQ(terrain->getNumSurfaces(), 1);
    EXPECT_STREQ(terrain->getMaterialName(0), "terrain_mesh_base");
    // Three points at step 2 give (3 - 1) * 2 = 4 along x, two give 2 along y, and a texel of 51 /
    // 255 * 10 gives height 2.
    EXPECT_EQ(terrain->getBoundBox().maximum, vec3(4, 2, 2));
    const auto hit = WorldIntersection::create();
    // The point (3, 1) lies between grid points, so the hit is on a triangle and not on a corner.
    // With equal heights all over, the result is 2 wherever the cell is split.
    ASSERT_EQ(World::get()->getIntersection(dvec3(3, 1, 50), dvec3(3, 1, -50), 1, hit), terrain);
    EXPECT_NEAR(hit->getPoint().z, 2.0, 1e-5);

    // Four columns against a size of 3 must not be cropped or stretched: the terrain object is
    // created but has no surfaces.
    writeTerrain(folder, "bad.ter", 4);
    EXPECT_EQ(ObjectTerrain::create("bad.ter")->getNumSurfaces(), 0);
    EXPECT_EQ(ObjectTerrain::create("missing.ter")->getNumSurfaces(), 0);
    EXPECT_EQ(log.errors.size(), 3u);  // the mismatch; the missing file and its image
}

// Follows one object through looping, stopping, blending and running out. The steps build on each
// other, so each block starts from the frame and layers the block before left.
TEST_F(EngineObjectKinds, SkinnedLayersPlayWithTheGameClockAndBlendBones) {
    const Ptr<Mesh> mesh = squareMesh();
    mesh->addBone("root");
    mesh->addAnimation("slide");
    mesh->setAnimationBones(0, {0});
    mesh->setNumAnimationFrames(0, 3);
    // Frame n moves the bone by n along x, so the m03 entry of the bone's matrix reads directly as
    // the frame number.
    for (int frame = 0; frame < 3; ++frame) mesh->setAnimationFrame(0, frame, {Math::translate(vec3(float(frame), 0, 0))});
    const auto skinned = ObjectMeshSkinned::create(mesh);
    EXPECT_EQ(skinned->findAnimation("slide"), 0);
    EXPECT_EQ(skinned->findAnimation("none"), -1);
    EXPECT_EQ(skinned->setAnimation(0, "slide"), skinned->getAnimationID(0));
    // The speed an object has before one is set, in frames per second.
    EXPECT_FLOAT_EQ(skinned->getSpeed(), 25.0f);

    // Fixes the time step, so the results don't depend on how fast the test runs: 0.02 s at 50
    // frames per second is one frame.
    Game::get()->setIFps(0.02f);
    skinned->setSpeed(50.0f);
    skinned->play();
    Game::get()->advance(0);  // one step: one frame at 50 frames/s
    EXPECT_NEAR(skinned->getFrame(0), 1.0f, 1e-3f);
    EXPECT_NEAR(skinned->getBoneTransform(0).m03, 1.0f, 1e-3f);
    // The steps go to frames 2, 3 and 4; with three frames in the loop, 4 - 3 = 1.
    for (int step = 0; step < 3; ++step) Game::get()->advance(0);  // frame 4 wraps to 1 while looping
    EXPECT_NEAR(skinned->getFrame(0), 1.0f, 1e-3f);
    // Stopping holds the current frame and doesn't rewind to 0, as the next step shows.
    skinned->stop();
    Game::get()->advance(0);
    EXPECT_NEAR(skinned->getFrame(0), 1.0f, 1e-3f);

    // A second layer at frame 2 with equal weight blends the bone half way.
    skinned->setNumLayers(2);
    skinned->setAnimation(1, 0);
    // The arguments are the layer, its on switch and its weight. With equal weights the bone lies
    // at (0 + 2) / 2 = 1.
    skinned->setLayer(1, 1, 1.0f);
    skinned->setFrame(0, 0.0f);
    skinned->setFrame(1, 2.0f);
    EXPECT_NEAR(skinned->getBoneTransform(0).m03, 1.0f, 1e-3f);
    // A layer switched off must not count even with weight 1, so the bone goes back to layer 0 at
    // frame 0.
    skinned->setLayer(1, 0, 1.0f);
    EXPECT_NEAR(skinned->getBoneTransform(0).m03, 0.0f, 1e-3f);

    // Without the loop, play from frame 1 ends at the last frame, 2, after one step. The other
    // steps must neither pass it nor wrap, and playing switches itself off.
    skinned->setLoop(0);
    skinned->setFrame(0, 1.0f);
    skinned->play();
    for (int step = 0; step < 5; ++step) Game::get()->advance(0);
    EXPECT_FLOAT_EQ(skinned->getFrame(0), 2.0f);
    EXPECT_EQ(skinned->isPlaying(), 0);
    // The fixed time step belongs to the shared Game object, so it is set back for whatever runs
    // next.
    Game::get()->setIFps(0.0f);
}

TEST_F(EngineObjectKinds, SkinnedVerticesFollowTheirWeightedBones) {
    const Ptr<Mesh> mesh = squareMesh();
    mesh->addBone("still");
    // The arm hangs below bone 0, which stays at the origin, so the arm's own transform is also
    // its place in the object.
    mesh->addBone("arm", 0);
    // This is the rest position that skinning measures from; the animation turns the arm about
    // this point and not about the origin.
    mesh->setBoneTransform(1, Math::translate(vec3(1, 0, 0)));
    mesh->addAnimation("turn");
    // The animation drives bone 1 alone; bone 0 has no track and keeps its rest pose.
    mesh->setAnimationBones(0, {1});
    mesh->setNumAnimationFrames(0, 1);
    mesh->setAnimationFrame(0, 0, {Math::translate(vec3(1, 0, 0)) * Math::rotateZ(90.0f)});
    mesh->setNumWeights(4, 0);
    // Vertex 1 is shared half and half by the two bones, and vertex 2 belongs fully to the arm.
    // Vertices 0 and 3 are given no influences and must stay where the mesh has them.
    mesh->setWeightCount(1, 2, 0);
    mesh->setWeightBones(1, Math::ivec4(0, 1, 0, 0), 0);
    mesh->setWeightWeights(1, vec4(0.5f, 0.5f, 0, 0), 0);
    mesh->setWeightCount(2, 1, 0);
    mesh->setWeightBones(2, Math::ivec4(1, 0, 0, 0), 0);
    mesh->setWeightWeights(2, vec4(1, 0, 0, 0), 0);
    const auto skinned = ObjectMeshSkinned::create(mesh);
    EXPECT_EQ(skinned->getSkinnedVertex(2, 0), vec3(1, 1, 0));  // bind pose before an animation is set
    skinned->setAnimation(0, "turn");
    skinned->setFrame(0, 0.0f);
    // Seen from the arm at (1, 0), (1, 1) is (0, 1): turned it lands on the origin; (1, -1) is half
    // still, half turned to (2, 0).
    EXPECT_NEAR(Math::length(skinned->getSkinnedVertex(2, 0) - vec3(0, 0, 0)), 0.0f, 1e-5f);
    // The still half keeps (1, -1) and the turned half gives (2, 0); their mean is (1.5, -0.5).
    EXPECT_NEAR(Math::length(skinned->getSkinnedVertex(1, 0) - vec3(1.5f, -0.5f, 0)), 0.0f, 1e-5f);
    EXPECT_EQ(skinned->getSkinnedVertex(0, 0), vec3(-1, -1, 0));  // no influences
    // What is drawn is the skinned mesh; an unchanged pose keeps its revision.
    const detail::DrawGeometry drawn = skinned->getDrawGeometry();
    ASSERT_EQ(drawn.mesh->surfaces[0].vertices.size(), 4u);
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ(drawn.mesh->surfaces[0].vertices[size_t(v)], skinned->getSkinnedVertex(v, 0));
    // Asking twice without changing the pose must give the same number, so that a user of the
    // geometry can tell that nothing has to be uploaded again.
    EXPECT_EQ(skinned->getDrawGeometry().revision, drawn.revision);
}

TEST_F(EngineObjectKinds, ParticlesLiveTheirLifeAndAContinuousEmitterFillsItsPath) {
    const auto particles = ObjectParticles::create();
    particles->setLife(0.5f, 0.0f);
    particles->setRadius(0.2f, 0.0f);
    // One second in 50 steps gives 50 particles, of which those older than 0.5 s are gone. The
    // tolerance of 1 allows for a particle right at the end of its life.
    for (int step = 0; step < 50; ++step) ObjectParticles::updateParticles(0.02f);
    // 50 a second, each living half a second.
    EXPECT_NEAR(particles->getNumParticles(), 25, 1);
    EXPECT_EQ(particles->getParticlePosition(0), dvec3(0, 0, 0));

    const detail::DrawGeometry drawn = particles->getDrawGeometry();
    ASSERT_TRUE(drawn.instances);
    EXPECT_EQ(drawn.instances->size(), size_t(particles->getNumParticles()));
    EXPECT_TRUE(drawn.faceCamera);
    // The square drawn for a particle is scaled by twice its radius: 2 * 0.2 = 0.4.
    EXPECT_NEAR((*drawn.instances)[0].m00, 0.4f, 1e-6f);  // the diameter

    // Moved by 10 in one 0.1 s step: an ordinary emitter emits where it is,
    // a continuous one along the way it came.
    particles->clearParticles();
    particles->setWorldPosition(dvec3(10, 0, 0));
    ObjectParticles::updateParticles(0.1f);
    // 50 particles a second over 0.1 s make 5.
    ASSERT_EQ(particles->getNumParticles(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(particles->getParticlePosition(i), dvec3(10, 0, 0));
    particles->clearParticles();
    particles->setEmitterContinuous(1);
    particles->setWorldPosition(dvec3(20, 0, 0));
    ObjectParticles::updateParticles(0.1f);
    ASSERT_EQ(particles->getNumParticles(), 5);
    // The way from 10 to 20 is shared among 5 particles, 2 apart: 12, 14, 16, 18 and 20. The last
    // one sits at the emitter, and none repeats the old place at 10.
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(particles->getParticlePosition(i).x, 12.0 + 2.0 * i, 1e-9);

    // Particles move with their speed; a stopped emitter lets them die out.
    particles->setVelocity(2.0f, 0.0f);
    particles->setEmitterEnabled(0);
    particles->clearParticles();
    particles->setEmitterEnabled(1);
    // A step of 0.02 s emits exactly one particle, which the switched-off emitter then leaves
    // alone to be followed.
    ObjectParticles::updateParticles(0.02f);
    particles->setEmitterEnabled(0);
    ObjectParticles::updateParticles(0.25f);
    ASSERT_EQ(particles->getNumParticles(), 1);
    // Speed 2 for 0.25 s covers 0.5. Only the distance is compared, so the test doesn't depend on
    // the direction of emission.
    EXPECT_NEAR(Math::length(particles->getParticlePosition(0) - dvec3(20, 0, 0)), 0.5, 1e-5);
    // The second quarter second brings the age to the full life of 0.5 s, which already ends the
    // particle.
    ObjectParticles::updateParticles(0.25f);
    EXPECT_EQ(particles->getNumParticles(), 0);
}

// A change that moves nothing but alters the picture changes the revision;
// setting what is already set does not.
TEST_F(EngineObjectKinds, LookChangesAndLiveParticlesChangeTheSceneRevision) {
    const auto object = ObjectMeshDynamic::create(squareMesh());
    // Inherited materials take the changes, so the shared mesh_base stays as it is for other
    // users.
    const Ptr<Material> own = Materials::get()->findMaterial("mesh_base")->inherit("look_for_revision");
    const Ptr<Material> other = Materials::get()->findMaterial("mesh_base")->inherit("other_for_revision");
    const auto particles = ObjectParticles::create();
    // The emitter starts off so that the case without particles really has none.
    particles->setEmitterEnabled(0);
    struct Case {
        const char* what;
        std::function<void()> change;
        bool changes;
    };
    // The cases run in order and lean on earlier ones: the second puts the other material on the
    // surface before its values are changed, and the "same" and "again" cases repeat the change
    // just before them.
    const Case cases[] = {
        {"material on the surface", [&] { object->setMaterial(own, 0); }, true},
        {"material by pattern", [&] { object->setMaterial(other, "*"); }, true},
        {"material colour", [&] { other->setParameterFloat4(other->findParameter("albedo_color"), vec4(1, 0, 0, 1)); }, true},
        {"the same colour", [&] { other->setParameterFloat4(other->findParameter("albedo_color"), vec4(1, 0, 0, 1)); }, false},
        {"material number", [&] { other->setParameterFloat(other->findParameter("roughness"), 0.25f); }, true},
        {"material state", [&] { other->setState("textureColor", 1); }, true},
        {"material option", [&] { other->setTransparent(Material::TRANSPARENT_BLEND); }, true},
        {"material texture", [&] { other->setTextureFilePath(0, "textures/brick.png"); }, true},
        {"surface state", [&] { object->setMaterialState("emission", 1, 0); }, true},
        {"surface colour", [&] { object->setMaterialParameterFloat4("albedo_color", vec4(0, 1, 0, 1), 0); }, true},
        {"surface switched off", [&] { object->setEnabled(0, 0); }, true},
        {"surface off again", [&] { object->setEnabled(0, 0); }, false},
        {"surface viewport mask", [&] { object->setViewportMask(2, 0); }, true},
        {"a frame without particles", [&] { ObjectParticles::updateParticles(0.02f); }, false},
        {"particles emitted", [&] { particles->setEmitterEnabled(1); ObjectParticles::updateParticles(0.1f); }, true},
        {"particles moving on", [&] { particles->setEmitterEnabled(0); ObjectParticles::updateParticles(0.02f); }, true},
    };
    for (const Case& c : cases) {
        const unsigned long long before = getSceneRevision();
        c.change();
        // Tests for a different number, not for a step of 1, since one change may raise the
        // revision more than once.
        EXPECT_EQ(getSceneRevision() != before, c.changes) << c.what;
    }
}

TEST_F(EngineObjectKinds, SpheresHaveUnitDirectionsAndTheirTextureCoordinates) {
    const auto sphere = Primitives::createSphere(2.0f, 4, 8);
    const Ptr<Mesh> mesh = Mesh::create();
    ASSERT_EQ(sphere->getMesh(mesh), 1);
    // 4 stacks have 5 rings and 8 slices have 9 columns: the first column is doubled at the seam,
    // so the texture coordinate can end at 1 and needn't jump back to 0.
    ASSERT_EQ(mesh->getNumVertex(0), 5 * 9);
    ASSERT_EQ(mesh->getNumTexCoords0(0), 5 * 9);
    for (int v = 0; v < mesh->getNumVertex(0); ++v) {
        EXPECT_NEAR(Math::length(mesh->getVertex(v, 0)), 2.0f, 1e-5f);
        const Math::vec2 uv = mesh->getTexCoord0(v, 0);
        EXPECT_TRUE(uv.x >= 0 && uv.x <= 1 && uv.y >= 0 && uv.y <= 1);
    }
    EXPECT_EQ(mesh->getVertex(0, 0), vec3(0, 0, 2));
    const auto hit = WorldIntersection::create();
    // The ray runs slightly beside the pole to avoid the vertex itself. The flat triangles lie a
    // little inside the true sphere, hence the loose bound of 1.8 below the radius of 2.
    ASSERT_EQ(World::get()->getIntersection(dvec3(0.1, 0.1, 10), dvec3(0.1, 0.1, 0), 1, hit), sphere);
    EXPECT_GT(hit->getPoint().z, 1.8);
    // A single stack is refused with one error, but an object without surfaces still comes back
    // instead of null.
    EXPECT_EQ(Primitives::createSphere(1.0f, 1, 8)->getNumSurfaces(), 0);
    EXPECT_EQ(log.errors.size(), 1u);
}

TEST_F(EngineObjectKinds, SurfaceMaterialValuesOverrideTheSharedMaterialOnly) {
    // Two surfaces on one object and a second object give the places where an override could leak
    // to: the neighbouring surface, another object and the material itself.
    const auto object = ObjectMeshStatic::create(squareMesh({"a", "b"}));
    const auto other = ObjectMeshStatic::create(squareMesh({"a"}));
    const vec4 green(0.25f, 0.5f, 0.75f, 1);
    EXPECT_EQ(object->getMaterialState("auxiliary", 0), 0);
    ASSERT_EQ(object->setMaterialState("auxiliary", 1, 0), 1);
    ASSERT_EQ(object->setMaterialParameterFloat4("auxiliary_color", green, 0), 1);
    EXPECT_EQ(object->getMaterialState("auxiliary", 0), 1);
    EXPECT_EQ(object->getMaterialParameterFloat4("auxiliary_color", 0), green);
    EXPECT_EQ(object->getMaterialState("auxiliary", 1), 0);
    EXPECT_EQ(other->getMaterialState("auxiliary", 0), 0);
    // The material still holds its own value, so the override lives with the surface.
    EXPECT_EQ(object->getMaterial(0)->getState("auxiliary"), 0);
    EXPECT_NE(object->getMaterialParameterFloat4("auxiliary_color", 1), green);

    // Three refusals, each with its own error: an unknown state, a parameter of another type and a
    // surface number past the end.
    EXPECT_EQ(object->setMaterialState("no_such_state", 1, 0), 0);
    EXPECT_EQ(object->setMaterialParameterFloat4("metalness", green, 0), 0);  // a float, not a float4
    EXPECT_EQ(object->setMaterialState("auxiliary", 1, 5), 0);
    EXPECT_EQ(log.errors.size(), 3u);
}

TEST_F(EngineObjectKinds, DynamicObjectsKeepTheirVertexFormatAndHitTriangles) {
    // Each entry gives a byte offset, a type and a number of components. Three floats take 12
    // bytes, so the next entry starts at 12, then 16 and 28, for 32 bytes per vertex.
    const ObjectDynamic::Attribute format[] = {{0, ObjectDynamic::TYPE_FLOAT, 3},
                                               {12, ObjectDynamic::TYPE_FLOAT, 1},
                                               {16, ObjectDynamic::TYPE_FLOAT, 3},
                                               {28, ObjectDynamic::TYPE_FLOAT, 1}};
    const auto object = ObjectDynamic::create(6);
    ASSERT_EQ(object->setVertexFormat(format, 4), 1);
    // Writing attribute 0 adds a vertex each time, so the loop leaves four. The three floats are
    // read from x onwards.
    for (const vec3& p : {vec3(-1, -1, 0), vec3(1, -1, 0), vec3(1, 1, 0), vec3(-1, 1, 0)})
        object->addVertexFloat(0, &p.x, 3);
    const float id = 70000.0f;
    // The arguments are the vertex, the attribute and then the values: this is attribute 3 of
    // vertex 2. A float holds 70000 exactly, so the value is compared without a tolerance.
    EXPECT_EQ(object->setVertexFloat(2, 3, &id, 1), 1);
    float back[3] = {};
    ASSERT_EQ(object->getVertexFloat(2, 3, back, 1), 1);
    EXPECT_EQ(back[0], id);
    ASSERT_EQ(object->getVertexFloat(2, 0, back, 3), 1);
    EXPECT_EQ(vec3(back[0], back[1], back[2]), vec3(1, 1, 0));
    const int quad[] = {0, 1, 2, 0, 2, 3};
    object->addIndicesArray(quad, 6);
    object->setBoundBox(Math::BoundBox(vec3(-1, -1, 0), vec3(1, 1, 0)));
    EXPECT_EQ(object->getNumVertex(), 4);
    EXPECT_EQ(object->getNumIndices(), 6);

    const auto hit = WorldIntersection::create();
    // The point (-0.5, 0.5) is on the upper left side of the diagonal, in triangle 0, 2, 3, whose
    // indices start at 3.
    ASSERT_EQ(World::get()->getIntersection(dvec3(-0.5, 0.5, 5), dvec3(-0.5, 0.5, -5), 1, hit), object);
    EXPECT_EQ(hit->getIndex(), 3);
    object->setSurfaceMode(ObjectDynamic::MODE_LINES, 0);
    // The same ray misses once the same indices are drawn as lines, since there are no triangles
    // left to hit.
    EXPECT_FALSE(World::get()->getIntersection(dvec3(-0.5, 0.5, 5), dvec3(-0.5, 0.5, -5), 1, hit));

    // One fault each: an offset of 2 that is not on a float boundary, a type 7 and 5 components. A
    // refused format must leave the four vertices in place.
    const ObjectDynamic::Attribute refused[] = {{2, ObjectDynamic::TYPE_FLOAT, 3}, {0, 7, 1}, {0, 1, 5}};
    for (const ObjectDynamic::Attribute& attribute : refused) EXPECT_EQ(object->setVertexFormat(&attribute, 1), 0);
    EXPECT_EQ(object->getNumVertex(), 4);
    EXPECT_EQ(object->addVertexFloat(1, back, 3), -1);  // attribute 1 holds one float
    EXPECT_EQ(log.errors.size(), 4u);
}

TEST_F(EngineObjectKinds, TextsAreHitOnlyUnderMask8) {
    const auto text = ObjectText::create();
    text->setText("ab\ncd");
    text->setFontSize(2.0f);
    // Two lines of 2 units; "ab" is as wide as the font draws it at that height.
    const Math::BoundBox box = text->getBoundBox();
    // Two lines of 2 units are 4 high, and the text is centred on its origin, so it reaches from
    // -2 to 2.
    EXPECT_FLOAT_EQ(box.maximum.y, 2.0f);
    EXPECT_GT(box.maximum.x, 0.5f);
    // This limit also ensures that the last ray, at x 1.5, passes outside the text.
    EXPECT_LT(box.maximum.x, 1.5f);
    EXPECT_EQ(box.minimum, -box.maximum);
    const auto hit = WorldIntersection::create();
    EXPECT_FALSE(World::get()->getIntersection(dvec3(0.5, 1.5, 5), dvec3(0.5, 1.5, -5), 1, hit));
    EXPECT_EQ(World::get()->getIntersection(dvec3(0.5, 1.5, 5), dvec3(0.5, 1.5, -5), 8, hit), text);
    EXPECT_FALSE(World::get()->getIntersection(dvec3(1.5, 1.5, 5), dvec3(1.5, 1.5, -5), 8, hit));
}

// Loads three worlds one after another: one with settings, one with an unreadable value and one
// with none. This shows both what a world sets and that it doesn't reach into the next.
TEST_F(EngineObjectKinds, WorldRenderSettingsLoadWithTheWorldAndWriteBack) {
    writeKindsText(folder.file("lit.world"),
              "<world version=\"2.5.0.2\"><render shadows=\"0\" shadow_distance=\"50\" preset0_color=\"0 0 0 1\" "
              "preset1_intensity=\"0\"/></world>");
    // "many" is not a number, so that setting falls back to its default with one warning, while
    // the distance in the same element is still taken.
    writeKindsText(folder.file("bad.world"),
              "<world version=\"2.5.0.2\"><render shadows=\"many\" shadow_distance=\"75\"/></world>");
    writeKindsText(folder.file("plain.world"), "<world version=\"2.5.0.2\"/>");
    const detail::RenderSettings defaults;

    ASSERT_TRUE(detail::WorldLoader::load("lit"));
    // A copy, because the current settings change when the next world is loaded.
    const detail::RenderSettings lit = detail::renderSettings();
    EXPECT_EQ(lit.shadows, 0);
    EXPECT_FLOAT_EQ(lit.shadowDistance, 50.0f);
    EXPECT_EQ(lit.presetColor[0], vec4(0, 0, 0, 1));
    EXPECT_FLOAT_EQ(lit.presetIntensity[1], 0.0f);

    // Sends the settings through an XML element alone, with no world file, so the writer and
    // reader are tested against each other.
    const Ptr<Xml> element = Xml::create();
    detail::writeRenderSettings(lit, element);
    detail::RenderSettings again;
    ASSERT_TRUE(detail::readRenderSettings(*element, again));
    EXPECT_EQ(again.shadows, lit.shadows);
    EXPECT_EQ(again.shadowDistance, lit.shadowDistance);
    EXPECT_EQ(again.presetColor[0], lit.presetColor[0]);
    EXPECT_EQ(again.presetIntensity[1], lit.presetIntensity[1]);

    detail::WorldLoader::unload();
    ASSERT_TRUE(detail::WorldLoader::load("bad"));
    EXPECT_EQ(detail::renderSettings().shadows, defaults.shadows);
    EXPECT_FLOAT_EQ(detail::renderSettings().shadowDistance, 75.0f);
    EXPECT_EQ(log.warnings.size(), 1u);
    detail::WorldLoader::unload();
    ASSERT_TRUE(detail::WorldLoader::load("plain"));
    // The black of the first world must not linger: a world without a render element gets the
    // defaults back.
    EXPECT_EQ(detail::renderSettings().presetColor[0], defaults.presetColor[0]);
}
