/*
 * Exercises the node helpers against a live world and editor: player lookup, the objmgr node and
 * its layers, child lookup, tree deletion and loading a node file. Most tests build small trees
 * through the fixture's dummy(), call one helper and then inspect parents, child counts and
 * handles. World, editor and game are shared by all tests in the process, so the fixture unloads
 * the world after each one.
 */
#include <gtest/gtest.h>

#include "core/engine/wrap/util/NodeUtils.h"
#include "platform/engine/World.h"
#include "platform/engine/detail/WorldLoader.h"
#include "testing/TempDir.h"
#include "testing/engine/LogCapture.h"

using namespace ZKSmartUnigine;
using Unigine::Editor;
using Unigine::Node;
using Unigine::NodeDummy;
using Unigine::Ptr;

namespace {

// Every test starts without world nodes, editor nodes or a game player.
class NodeUtils : public ::testing::Test {
protected:
    // Tests leave their nodes behind on purpose; the counts checked below rely on this cleanup
    // between them.
    void TearDown() override { Unigine::detail::WorldLoader::unload(); }

    // The node gets its name and goes through HandOverNode before it is attached. An empty parent
    // skips addChild.
    static Ptr<Node> dummy(const char* name, const Ptr<Node>& parent = Ptr<Node>()) {
        Ptr<Node> node = NodeDummy::create();
        node->setName(name);
        HandOverNode(node);
        if (parent) parent->addChild(node);
        return node;
    }
};

}  // namespace

TEST_F(NodeUtils, CurrentPlayerIsTheGamePlayerWithoutAnEditor) {
    EXPECT_FALSE(GetCurrentPlayer());
    const Ptr<Unigine::Player> player = Unigine::PlayerDummy::create();
    Unigine::Game::get()->setPlayer(player);
    EXPECT_EQ(GetCurrentPlayer(), player);
}

TEST_F(NodeUtils, ObjMgrLayersAreDirectChildrenMadeOnce) {
    const Ptr<Node> root = GetObjMgrNode();
    ASSERT_TRUE(root);
    EXPECT_STREQ(root->getName(), "objmgr");
    EXPECT_EQ(GetObjMgrNode(), root);
    EXPECT_TRUE(Editor::get()->isNode(root));

    const Ptr<Node> layer = GetObjMgrLayer("boards");
    EXPECT_EQ(layer->getParent(), root);
    EXPECT_TRUE(Editor::get()->isNode(layer));
    // A second request must give back the same layer, not another child called boards.
    EXPECT_EQ(GetObjMgrLayer("boards"), layer);

    // A node of the name deeper down is not a layer.
    dummy("holes", layer);
    const Ptr<Node> holes = GetObjMgrLayer("holes");
    EXPECT_EQ(holes->getParent(), root);
    // Two children are boards and the new holes; the dummy holes sits under boards and does not
    // count here.
    EXPECT_EQ(root->getNumChildren(), 2);
}

TEST_F(NodeUtils, FindChildIsExactAndDirect) {
    const Ptr<Node> parent = dummy("parent");
    const Ptr<Node> child = dummy("Layer", parent);
    dummy("deep", child);
    EXPECT_EQ(FindChildNode("Layer", parent), child);
    // The lookup is case-sensitive, looks one level down only, and gives an empty pointer for an
    // empty parent.
    EXPECT_FALSE(FindChildNode("layer", parent));
    EXPECT_FALSE(FindChildNode("deep", parent));
    EXPECT_FALSE(FindChildNode("Layer", Ptr<Node>()));
}

TEST_F(NodeUtils, DeletingATreeDestroysEveryNode) {
    // The same tree is built twice, once registered with the editor and once not, and both ways of
    // deleting must leave the same state.
    for (bool editor : {true, false}) {
        SCOPED_TRACE(editor ? "editor" : "plain");
        const Ptr<Node> holder = dummy("holder");
        const Ptr<Node> top = dummy("top", holder);
        // Three siblings catch a loop that deletes by rising index: after a is gone, index 1 is c,
        // and b would be missed.
        const Ptr<Node> children[] = {dummy("a", top), dummy("b", top), dummy("c", top)};
        const Ptr<Node> grandChild = dummy("d", children[1]);
        if (editor) Editor::get()->addNode(top, 1);

        if (editor) DeleteEditorNodeTree(top);
        else DeleteNodeTree(top);

        // The local handles still exist here, but they test false once their node is destroyed.
        EXPECT_FALSE(top);
        EXPECT_FALSE(grandChild);
        for (const Ptr<Node>& child : children) EXPECT_FALSE(child);
        // The holder is outside the deleted tree, so it must survive and merely lose its child.
        EXPECT_EQ(holder->getNumChildren(), 0);
        EXPECT_EQ(Editor::get()->getNumNodes(), 0);
    }
}

TEST_F(NodeUtils, NodeLayerHoldsTheFileNodesOnce) {
    TempDir folder;
    const std::string path = (folder.path() / "layer.node").string();
    const Ptr<Node> saved = dummy("top");
    dummy("child", saved);
    ASSERT_TRUE(Unigine::World::get()->saveNode(path.c_str(), saved));

    // Capturing starts after the save, so the counts below cover the two loads only.
    LogCapture log;
    const Ptr<Unigine::NodeLayer> layer = LoadNodeLayer(path);
    ASSERT_TRUE(layer);
    // One warning belongs to top and one to child, since both originals are still alive during the
    // load.
    EXPECT_EQ(log.warnings.size(), 2u) << "the saved nodes still hold their ids";
    EXPECT_EQ(std::string(layer->getName()), path);
    ASSERT_EQ(layer->getNumChildren(), 1);
    EXPECT_STREQ(layer->getChild(0)->getName(), "top");
    EXPECT_EQ(layer->getChild(0)->getNumChildren(), 1);

    EXPECT_FALSE(LoadNodeLayer((folder.path() / "missing.node").string()));
    // The log spans both loads, so the single error also shows that the first load reported none.
    EXPECT_EQ(log.errors.size(), 1u);
}
