/*
 * Checks how node and world files are written and read: round trips, recoverable mistakes, refused
 * documents, nested files and loading cost. Tests save a live tree or write XML text into the
 * fixture's folder, load it through World or WorldLoader, then inspect the nodes, the node
 * registry and the captured log. Faulty values are expected to warn and keep a default, while
 * unusable documents are expected to log an error. Node IDs are shared by the whole registry, so a
 * test that expects saved IDs back must first remove the nodes that hold them.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "platform/engine/Players.h"
#include "platform/engine/detail/NodeFile.h"
#include "platform/engine/detail/NodeRegistry.h"
#include "platform/engine/detail/SceneDump.h"
#include "platform/engine/tests/SceneFixture.h"
#include "testing/FuzzSeeds.h"
#include "testing/WorkGrowth.h"

using namespace Unigine;
using Math::dvec3;

namespace {

std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

}  // namespace

class EngineNodeFiles : public SceneTest {
protected:
    // root (dummy, with conversion data) > building (mesh of two surfaces) > label (disabled dummy).
    Ptr<Node> buildTree() {
        squareMesh({"roof", "walls"})->save(folder.file("meshes/building.mesh").c_str());
        const Ptr<Material> brick = Materials::get()->findMaterial("mesh_base")->inherit("brick_for_files");
        const auto root = NodeDummy::create();
        root->setName("root");
        // Data that is itself markup must come back character for character, with &amp; still
        // written as an entity.
        root->setData("<convert_id>17</convert_id><source>a &amp; b</source>");
        const auto building = ObjectMeshStatic::create("meshes/building.mesh");
        building->setName("building");
        // Near 1e7 a float can hold whole numbers but no eighths, so the 0.125 survives only if
        // the position stays double and is written with enough digits.
        building->setPosition(dvec3(1.25, -2.5, 1e7 + 0.125));
        building->setMaterial(brick, "walls");
        // The top bit is set, so the mask is negative as an int. Just surface 0 is changed;
        // surface 1 keeps the default of 1, which the round trip checks separately.
        building->setIntersectionMask(int(0xFFFFFFF7), 0);
        building->setIntersection(0, 1);
        building->setMaxVisibleDistance(250.5f, 1);
        // The bare < would break the document if it were written without escaping.
        building->setData("plain text < not xml");
        const auto label = NodeDummy::create();
        label->setName("label");
        label->setEnabled(0);
        root->addChild(building);
        building->addChild(label);
        // Released nodes belong to the world, so they outlive these local handles and stay until
        // it unloads.
        building->release();
        label->release();
        return root;
    }
};

TEST_F(EngineNodeFiles, RoundTripKeepsIdsSettingsDataAndMaterials) {
    Ptr<Node> root = buildTree();
    const std::string before = detail::dumpScene();
    const Ptr<Object> building = Object::cast(root->getChild(0));
    const int rootId = root->getID(), buildingId = building->getID();
    ASSERT_EQ(World::get()->saveNode("scene/tree.node", root), 1);
    keepAsFuzzSeed(folder.file("scene/tree.node"), "engine_node_fuzz", "tree.node");
    EXPECT_NE(readText(folder.file("scene/tree.node")).find("<nodes version=\"2.5.0.2\">"),
              std::string::npos);

    // Destroying the root leaves its children alive as roots, and they were released to the world,
    // so the unload is needed to empty the registry. With the IDs free again, the load can restore
    // the saved ones.
    root.destroy();
    detail::WorldLoader::unload();
    ASSERT_EQ(detail::NodeRegistry::get().nodes().size(), 0u);
    const Ptr<Node> loaded = World::get()->loadNode("scene/tree.node");
    ASSERT_TRUE(loaded);
    // The handle stays usable after the release; the world now keeps the node until it unloads.
    loaded->release();
    // Compares the whole scene as text, which covers settings that the getters below do not ask
    // for.
    EXPECT_EQ(detail::dumpScene(), before);
    EXPECT_EQ(loaded->getID(), rootId);
    EXPECT_STREQ(loaded->getData(), "<convert_id>17</convert_id><source>a &amp; b</source>");
    const Ptr<ObjectMeshStatic> read = ObjectMeshStatic::cast(loaded->getChild(0));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->getID(), buildingId);
    EXPECT_STREQ(read->getData(), "plain text < not xml");
    EXPECT_STREQ(read->getMeshName(), "meshes/building.mesh");
    EXPECT_EQ(read->getIntersectionMask(0), int(0xFFFFFFF7));
    EXPECT_EQ(read->getIntersectionMask(1), 1);
    EXPECT_EQ(read->getIntersection(1), 0);
    EXPECT_FLOAT_EQ(read->getMaxVisibleDistance(1), 250.5f);
    EXPECT_STREQ(read->getMaterialName(1), "brick_for_files");
    EXPECT_EQ(read->getWorldPosition(), dvec3(1.25, -2.5, 1e7 + 0.125));
    EXPECT_TRUE(log.errors.empty());
}

TEST_F(EngineNodeFiles, TakenIdsAndUnknownMaterialsWarnAndStillLoad) {
    const auto holder = NodeDummy::create();
    // Node a claims an ID that holder still has, b has an ID that is not a number and names a
    // surface it lacks, and the last node has an unknown type. The first two load under other IDs
    // and the third is dropped, giving two nodes and four warnings.
    writeText(folder.file("taken.node"), "<nodes version=\"2.5.0.2\"><node type=\"NodeDummy\" id=\"" +
                                             std::to_string(holder->getID()) +
                                             "\" name=\"a\"/><node type=\"ObjectMeshStatic\" id=\"x\" "
                                             "name=\"b\"><surface name=\"none\"/></node>"
                                             "<node type=\"Unknown\" id=\"900\"/></nodes>");
    Vector<Ptr<Node>> nodes;
    ASSERT_EQ(World::get()->loadNodes("taken.node", nodes), 1);
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_NE(nodes[0]->getID(), holder->getID());
    EXPECT_EQ(log.warnings.size(), 4u);  // taken id, bad id, missing surface, unknown type

    squareMesh()->save(folder.file("square.mesh").c_str());
    const std::string missing =
        "<nodes version=\"2.5.0.2\"><node type=\"ObjectMeshStatic\"><mesh_name>square.mesh</mesh_name>"
        "<surface name=\"square\" material=\"no_such_material_anywhere\"/></node></nodes>";
    writeText(folder.file("missing.node"), missing);
    // Cleared so that the count below covers the two loads of missing.node alone.
    log.warnings.clear();
    const Ptr<Node> first = World::get()->loadNode("missing.node");
    const Ptr<Node> second = World::get()->loadNode("missing.node");
    ASSERT_TRUE(first && second);
    EXPECT_STREQ(Object::cast(first)->getMaterialName(0), "mesh_base");
    // Two loads of the same file give one warning, so a missing material is not reported again for
    // each use. The surface falls back to mesh_base.
    EXPECT_EQ(log.warnings.size(), 1u);
}

TEST_F(EngineNodeFiles, NumbersBeyondTheFloatRangeKeepTheDefaultAndWarn) {
    squareMesh()->save(folder.file("square.mesh").c_str());
    // The largest float is about 3.4e38, so 1e39 and -3.5e38 are valid doubles that do not fit.
    // The valid fov beside the bad zfar shows that one bad attribute does not discard its
    // neighbours.
    writeText(folder.file("far.node"),
              "<nodes version=\"2.5.0.2\">"
              "<node type=\"PlayerSpectator\"><player fov=\"45\" zfar=\"1e39\"/></node>"
              "<node type=\"PlayerPersecutor\"><player anchor=\"0 0 -3.5e38\"/></node>"
              "<node type=\"LightWorld\"><light intensity=\"1e39\"/></node>"
              "<node type=\"ObjectMeshStatic\"><mesh_name>square.mesh</mesh_name>"
              "<surface name=\"square\" max_visible_distance=\"1e39\"/></node></nodes>");
    Vector<Ptr<Node>> nodes;
    ASSERT_EQ(World::get()->loadNodes("far.node", nodes), 1);
    ASSERT_EQ(nodes.size(), 4u);
    const auto spectator = PlayerSpectator::cast(nodes[0]);
    const auto persecutor = PlayerPersecutor::cast(nodes[1]);
    const auto light = LightWorld::cast(nodes[2]);
    const auto mesh = ObjectMeshStatic::cast(nodes[3]);
    ASSERT_TRUE(spectator && persecutor && light && mesh);
    EXPECT_EQ(spectator->getFov(), 45.0f);
    // Defaults are taken from freshly created nodes, so the test holds if a default changes.
    EXPECT_EQ(spectator->getZFar(), PlayerSpectator::create()->getZFar());
    EXPECT_EQ(persecutor->getAnchor(), PlayerPersecutor::create()->getAnchor());
    EXPECT_EQ(light->getIntensity(), LightWorld::create()->getIntensity());
    EXPECT_EQ(mesh->getMaxVisibleDistance(0), ObjectMeshStatic::create(squareMesh())->getMaxVisibleDistance(0));
    int beyond = 0, partial = 0;
    for (const std::string& warning : log.warnings) {
        beyond += warning.find("is beyond the float range") != std::string::npos;
        partial += warning.find("is read only in part") != std::string::npos;
    }
    // The light's value is reported with the other wording, so the two kinds of warning are
    // counted apart.
    EXPECT_EQ(beyond, 3);  // zfar, anchor, surface distance
    EXPECT_EQ(partial, 1);  // the light
}

TEST_F(EngineNodeFiles, RefusedDocumentsGiveNoNodes) {
    // Text that is not XML, a wrong root element, and a layer that names the very file it is
    // written to. The third works because each document is saved as self.node.
    const char* documents[] = {"not xml", "<world/>",
                               "<nodes><node type=\"NodeLayer\"><layer>self.node</layer></node></nodes>"};
    for (const char* text : documents) {
        SCOPED_TRACE(text);
        writeText(folder.file("self.node"), text);
        const Ptr<Node> node = World::get()->loadNode("self.node");
        // For the layer that names itself, an error is required but the test leaves open whether a
        // node comes back.
        if (std::string(text).find("layer") == std::string::npos) {
            EXPECT_FALSE(node);
        }
        EXPECT_FALSE(log.errors.empty());
        // Emptied for each document, otherwise an earlier error would satisfy the next check.
        log.errors.clear();
    }
}

TEST_F(EngineNodeFiles, LayersKeepChildrenInTheirOwnFileAndReferencesPlaceTheirNodes) {
    const auto layer = NodeLayer::create("layers/objmgr.node");
    EXPECT_STREQ(layer->getName(), "layers/objmgr.node");
    const auto inside = NodeDummy::create();
    inside->setName("inside");
    layer->addChild(inside);
    ASSERT_EQ(World::get()->saveNode("main.node", layer), 1);
    // Saving one node writes two files: main.node holds the layer, and the layer's own file holds
    // its children.
    EXPECT_EQ(readText(folder.file("main.node")).find("inside"), std::string::npos);
    EXPECT_NE(readText(folder.file("layers/objmgr.node")).find("inside"), std::string::npos);
    const int insideId = inside->getID();
    // Detaching and renaming the live node proves that the name read below comes from the file.
    // The node still holds its ID, so the loaded copy must get another.
    layer->removeChild(inside);
    inside->setName("moved away");

    const Ptr<Node> read = World::get()->loadNode("main.node");
    ASSERT_TRUE(NodeLayer::cast(read));
    ASSERT_EQ(read->getNumChildren(), 1);
    EXPECT_STREQ(read->getChild(0)->getName(), "inside");
    EXPECT_NE(read->getChild(0)->getID(), insideId);

    squareMesh()->save(folder.file("square.mesh").c_str());
    auto square = ObjectMeshStatic::create("square.mesh");
    square->setPosition(dvec3(0, 0, 1));
    World::get()->saveNode("square.node", square);
    square.destroy();
    const auto reference = NodeReference::create("square.node");
    reference->setPosition(dvec3(100, 0, 0));
    const Ptr<Node> shown = reference->getReference();
    ASSERT_TRUE(shown);
    // The shown node is not a child of the reference, yet it follows its placement: (0, 0, 1) from
    // the file plus (100, 0, 0) gives (100, 0, 1).
    EXPECT_FALSE(shown->getParent());
    EXPECT_EQ(shown->getWorldPosition(), dvec3(100, 0, 1));
    const Ptr<Object> hit = World::get()->getIntersection(dvec3(100, 0, 5), dvec3(100, 0, -5), 1, {});
    EXPECT_EQ(hit, shown);
    // Disabling the reference must also take the node it shows out of ray tests, although no
    // parent link joins them.
    reference->setEnabled(0);
    EXPECT_FALSE(World::get()->getIntersection(dvec3(100, 0, 5), dvec3(100, 0, -5), 1, {}));
}

// Files that name themselves (or the next one) twice would open 2^depth files:
// each shape is refused within the bound of one load and leaves no node behind.
TEST_F(EngineNodeFiles, FilesNamingThemselvesManyTimesAreRefusedWithinTheBoundOfOneLoad) {
    // Naming a file twice doubles the work at each level, so the count of opened files explodes
    // even at a modest depth.
    const auto twice = [](const std::string& node) { return "<nodes>" + node + node + "</nodes>"; };
    const auto reference = [](const std::string& file) {
        return "<node type=\"NodeReference\"><reference>" + file + "</reference></node>";
    };
    const auto layer = [](const std::string& file) {
        return "<node type=\"NodeLayer\"><layer>" + file + "</layer></node>";
    };
    // A cluster can name several files itself, so the doubling happens inside one node and the
    // helper above is not needed.
    const auto cluster = [](const std::string& file) {
        return "<node type=\"WorldCluster\"><reference>" + file + "</reference><reference>" + file +
               "</reference></node>";
    };
    struct Shape {
        const char* name;
        std::string first;
    };
    const Shape shapes[] = {{"references", "self_reference.node"}, {"layers", "self_layer.node"},
                            {"cluster", "self_cluster.node"}, {"chain", "chain_0.node"}};
    writeText(folder.file("self_reference.node"), twice(reference("self_reference.node")));
    writeText(folder.file("self_layer.node"), twice(layer("self_layer.node")));
    writeText(folder.file("self_cluster.node"), "<nodes>" + cluster("self_cluster.node") + "</nodes>");
    // A chain of files each naming the next twice: 2^17 files in all.
    constexpr int kChain = 17;
    // The files run from chain_0 to chain_16, and the last holds a plain node. No file leads back
    // to itself, so a check for cycles would not stop this shape; the total work has to be
    // bounded.
    for (int d = 0; d < kChain; ++d)
        writeText(folder.file("chain_" + std::to_string(d) + ".node"),
                  d + 1 < kChain ? twice(reference("chain_" + std::to_string(d + 1) + ".node"))
                                 : "<nodes><node type=\"NodeDummy\"/></nodes>");
    const std::size_t nodesBefore = detail::NodeRegistry::get().nodes().size();
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        log.errors.clear();
        std::vector<Ptr<Node>> nodes;
        EXPECT_EQ(World::get()->loadNodes(shape.first.c_str(), nodes), 0);
        EXPECT_TRUE(nodes.empty());
        // Stops the test here if nothing was logged, because the next line reads the first error.
        ASSERT_FALSE(log.errors.empty());
        EXPECT_NE(log.errors.front().find("is refused"), std::string::npos) << log.errors.front();
        // One error in total: the refusal must not be reported again by each file on the way back
        // out.
        EXPECT_EQ(log.errors.size(), 1u) << log.errors.back();
        // Nodes made before the bound was reached must be gone as well, not merely left out of the
        // result.
        EXPECT_EQ(detail::NodeRegistry::get().nodes().size(), nodesBefore);
    }
    keepAsFuzzSeed(folder.file("self_reference.node"), "engine_node_fuzz", "self_reference.node");
}

TEST_F(EngineNodeFiles, AWorldOfManyReferencesToOneFileLoadsWhole) {
    squareMesh()->save(folder.file("square.mesh").c_str());
    writeText(folder.file("house.node"),
              "<nodes><node type=\"ObjectMeshStatic\"><mesh_name>square.mesh</mesh_name></node></nodes>");
    std::string nodes;
    // The counterpart of the refusal test: using one file 2000 times side by side is legitimate,
    // so the bound must not reject mere repetition.
    for (int i = 0; i < 2000; ++i) nodes += "<node type=\"NodeReference\"><reference>house.node</reference></node>";
    writeText(folder.file("city.world"), "<world version=\"2.5.0.2\">" + nodes + "</world>");
    EXPECT_TRUE(detail::WorldLoader::load("city"));
    // The count covers the references and not the meshes they show.
    EXPECT_EQ(Editor::get()->getNumNodes(), 2000);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.errors.empty()) << log.errors.front();
}

// A real city hands tens of thousands of nodes to the world, side by side or
// under one parent: loading and unloading them grows with their number.
TEST_F(EngineNodeFiles, LoadingAndUnloadingManyNodesGrowsLinearly) {
    const auto dummies = [](int count) {
        std::string text;
        for (int i = 0; i < count; ++i) text += "<node type=\"NodeDummy\"/>";
        return text;
    };
    struct Shape {
        const char* name;
        std::function<std::string(int)> world;
    };
    const Shape shapes[] = {
        {"top-level nodes", [&](int count) { return dummies(count); }},
        {"children of one node", [&](int count) { return "<node type=\"NodeDummy\">" + dummies(count) + "</node>"; }},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        // The callback is run for sizes between 2000 and 16000. It unloads at the end, so
        // unloading is part of the measured work and the next run does not start with leftover
        // nodes.
        const double growth = workGrowth(
            [&](int count) {
                writeText(folder.file("many.world"), "<world version=\"2.5.0.2\">" + shape.world(count) + "</world>");
                ASSERT_TRUE(detail::WorldLoader::load("many"));
                // At least count, because the second shape adds the parent node on top.
                ASSERT_GE(Editor::get()->getNumNodes(), count);
                detail::WorldLoader::unload();
            },
            2000, 16000);
        // 8 times the nodes: linear work takes about 8 times as long (more once it
        // outgrows the caches), quadratic 64 times.
        EXPECT_LT(growth, 32.0);
    }
}
