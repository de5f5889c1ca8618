/*
 * Checks the scene manager's bookkeeping: one object per GUID, the GUIDs objects stand for and
 * their selection, node ids that lead back to GUIDs, materials named after GUIDs, and boards with
 * their ids. Most tests use SceneFixture, whose TearDown resets the scene and unloads the world.
 * Those that need the scene root, the spatial index or the boards call InitScene first. The last
 * two tests take the boards part and the node registry on their own, without a scene manager's
 * help.
 */
#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/engine/scene/manager/CZKUNNodeRegistry.h"
#include "core/engine/scene/manager/CZKUNSceneBoards.h"
#include "core/engine/scene/manager/tests/SceneFixture.h"
#include "core/engine/wrap/util/NodeUtils.h"
#include "platform/engine/Materials.h"
#include "platform/engine/Objects.h"
#include "platform/engine/Players.h"
#include "platform/engine/World.h"
#include "platform/engine/detail/NodeRegistry.h"
#include "platform/geomodel/CZKIMPosition.h"
#include "testing/engine/LogCapture.h"

using namespace ZKSmartUnigine;
using Unigine::Editor;
using Unigine::Materials;
using Unigine::Node;
using Unigine::Ptr;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKSmartFormat::SZKFTGuid;

using SceneManager = SceneFixture;

namespace {

// The live board objects: the board id their vertices carry, and whether they are enabled.
std::map<int, bool> BoardIds() {
    // Reads the boards from the engine's live nodes and not from the scene manager, so nodes left
    // behind show up too. Nodes with the same board id fall into one entry.
    std::map<int, bool> ids;
    for (const auto& [id, node] : Unigine::detail::NodeRegistry::get().nodes()) {
        if (node->getType() != Node::OBJECT_MESH_STATIC) continue;
        const auto& object = static_cast<const Unigine::ObjectMeshStatic&>(*node);
        // Boards are told apart from other static meshes by the material of their first surface.
        // The surface count is tested first, as a mesh without surfaces has no material 0 to ask
        // for.
        if (object.getNumSurfaces() == 0 || std::string(object.getMaterialName(0)) != "depth_mask_mesh") continue;
        const Ptr<Unigine::Mesh> mesh = Unigine::Mesh::create();
        object.getMesh(mesh);
        // The id is read from the second texture coordinate set of the first vertex, which is
        // enough if all vertices of a board carry the same id.
        ids[int(mesh->getTexCoord1(0, 0).y)] = node->isEnabled();
    }
    return ids;
}

// The outline is given as four points without repeating the first one.
ZKSmartPyramid::SZKTLBorderInfo Square(double size) {
    ZKSmartPyramid::SZKTLBorderInfo border;
    border.border = {CZKIMPosition(0, 0, 0), CZKIMPosition(size, 0, 0), CZKIMPosition(size, size, 0),
                     CZKIMPosition(0, size, 0)};
    border.bottom = 0;
    border.height = 5;
    return border;
}

}  // namespace

TEST_F(SceneManager, KeepsOneSceneObjectPerGuid) {
    // With false as second argument the call only looks the object up and gives null if there is
    // none; with true it creates the object on first use and returns the same one afterwards.
    EXPECT_EQ(scene.GetSceneObject(Guid(2), false), nullptr);
    std::vector<IZKUNSceneObject*> objects;
    scene.GetSceneObjects(objects);
    EXPECT_TRUE(objects.empty());

    IZKUNSceneObject* second = scene.GetSceneObject(Guid(2), true);
    IZKUNSceneObject* first = scene.GetSceneObject(Guid(1), true);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(scene.GetSceneObject(Guid(2), true), second);
    EXPECT_EQ(scene.GetSceneObject(Guid(2), false), second);
    EXPECT_EQ(second->GetGuid(), Guid(2));
    scene.GetSceneObjects(objects);
    // The list is in GUID order: Guid(1) comes first although it was created second.
    EXPECT_EQ(objects, (std::vector<IZKUNSceneObject*>{first, second}));

    scene.RemoveSceneObject(Guid(2), true);
    // Removing a GUID that has no object changes nothing, as the lookups below confirm.
    scene.RemoveSceneObject(Guid(3), true);
    EXPECT_EQ(scene.GetSceneObject(Guid(2), false), nullptr);
    EXPECT_EQ(scene.GetSceneObject(Guid(1), false), first);
    scene.ClearSceneObjects();
    EXPECT_EQ(scene.GetSceneObject(Guid(1), false), nullptr);
}

TEST_F(SceneManager, ObjectsOfAGuidFollowAddsRemovalsAndGuidChanges) {
    // Lists the scene objects that stand for the GUID. One object may stand for several GUIDs, and
    // several objects for the same one.
    const auto of = [&](int n) {
        std::vector<IZKUNSceneObject*> objects;
        scene.FindObjectsOfGuid(Guid(n), objects);
        return objects;
    };
    IZKUNSceneObject* second = scene.GetSceneObject(Guid(2), true);
    IZKUNSceneObject* first = scene.GetSceneObject(Guid(1), true);
    second->SetGuidSet({Guid(10), Guid(12)});
    first->SetGuidSet({Guid(10), Guid(11)});
    EXPECT_EQ(of(10), (std::vector<IZKUNSceneObject*>{first, second}));
    // A new set replaces the old one, so the second object no longer stands for Guid(10), while
    // the first still does.
    second->SetGuidSet({Guid(12)});
    EXPECT_EQ(of(10), std::vector<IZKUNSceneObject*>{first});

    scene.Select({Guid(10), Guid(12)});
    // The removed object was the only one to stand for Guid(12), so that GUID leaves the selection
    // as well. Guid(10) stays because the first object still stands for it.
    scene.RemoveSceneObject(Guid(2), true);
    EXPECT_EQ(scene.GetSelection(), std::set<SZKFTGuid>{Guid(10)});
    EXPECT_TRUE(of(12).empty());
    scene.Select({Guid(12)});
    EXPECT_EQ(scene.GetSelection(), std::set<SZKFTGuid>{Guid(10)}) << "no object stands for it";

    IZKUNSceneObject* again = scene.GetSceneObject(Guid(2), true);
    again->SetGuidSet({Guid(12)});
    EXPECT_EQ(of(12), std::vector<IZKUNSceneObject*>{again});
    // Select adds to what is selected: Guid(10) is still there from before, and Guid(12) is
    // accepted now that an object stands for it again.
    scene.Select({Guid(12)});
    EXPECT_EQ(scene.GetSelection(), (std::set<SZKFTGuid>{Guid(10), Guid(12)}));
    scene.ClearSelection();
    EXPECT_TRUE(scene.GetSelection().empty());

    scene.ClearSceneObjects();
    EXPECT_TRUE(of(10).empty());
    EXPECT_TRUE(of(12).empty());
}

TEST_F(SceneManager, MapsRegisteredNodeIdsBackToTheirGuids) {
    // InitScene comes first because registered own nodes are moved under the scene root, whose
    // name and parent are checked below.
    scene.InitScene();
    const Ptr<Node> own = WorldDummy("own");
    const Ptr<Node> attached = WorldDummy("attached");
    // The last argument tells whether the node is merely attached. An own node, with false,
    // belongs to the scene manager from here on, while an attached one keeps its place and its
    // life.
    scene.RegisterNode(own, Guid(1), false);
    scene.RegisterNode(attached, Guid(2), true);
    // A second registration of an id keeps the first entry.
    scene.RegisterNode(own, Guid(3), false);

    SZKFTGuid found;
    ASSERT_TRUE(scene.FindNodeGuid(own->getID(), found));
    EXPECT_EQ(found, Guid(1));
    ASSERT_TRUE(scene.FindNodeGuid(attached->getID(), found));
    EXPECT_EQ(found, Guid(2));
    EXPECT_FALSE(scene.FindNodeGuid(own->getID() + 1000, found));

    // Own nodes live under the scene root; attached ones stay where they are.
    const Ptr<Node> root = own->getParent();
    ASSERT_TRUE(root);
    EXPECT_STREQ(root->getName(), "zk_un_scenemgr");
    EXPECT_EQ(root->getParent(), GetObjMgrNode());
    EXPECT_FALSE(attached->getParent());
    EXPECT_FALSE(Editor::get()->isNode(own));

    // The ids are saved before unregistering because the own node is deleted by it and can no
    // longer be asked. Its Ptr turns false, while the attached node lives on and only its entry
    // goes.
    const int ownId = own->getID(), attachedId = attached->getID();
    scene.UnregisterNode(attached, true);
    EXPECT_TRUE(attached);
    EXPECT_FALSE(scene.FindNodeGuid(attachedId, found));
    scene.UnregisterNode(own, false);
    EXPECT_FALSE(own);
    EXPECT_FALSE(scene.FindNodeGuid(ownId, found));
}

TEST_F(SceneManager, EditorModeHandsLaterNodesToTheEditor) {
    const Ptr<Node> before = WorldDummy("before");
    scene.RegisterNode(before, Guid(1), false);
    // The mode acts at the moment of registration, so the node registered before it stays unknown
    // to the editor. Both nodes share Guid(1), since a GUID may have more than one node.
    scene.SetEditorMode(true);
    const Ptr<Node> after = WorldDummy("after");
    scene.RegisterNode(after, Guid(1), false);
    EXPECT_FALSE(Editor::get()->isNode(before));
    EXPECT_TRUE(Editor::get()->isNode(after));
    // A node handed to the editor is still deleted when the scene manager unregisters it as its
    // own.
    scene.UnregisterNode(after, false);
    EXPECT_FALSE(after);
}

TEST_F(SceneManager, ClearingObjectsForgetsNodesButKeepsPatchIds) {
    std::vector<std::int32_t> ids;
    scene.AddPatchIds({Guid(7)}, ids);
    scene.GetSceneObject(Guid(1), true);
    const Ptr<Node> node = WorldDummy("node");
    scene.RegisterNode(node, Guid(1), false);
    // Clearing drops the objects and the node entries but not the patch ids, so an id handed out
    // before still leads to its GUID.
    scene.ClearSceneObjects();
    SZKFTGuid found;
    EXPECT_FALSE(scene.FindNodeGuid(node->getID(), found));
    EXPECT_EQ(scene.GetPatchGuid(ids[0]), Guid(7));
}

TEST_F(SceneManager, FindsCreatesAndRemovesMaterialsByGuid) {
    EXPECT_FALSE(scene.FindMaterial(Guid(5)).IsValid());
    // The result tells whether there was a material to remove, so both the call before creation
    // and the second removal at the end give false.
    EXPECT_FALSE(scene.RemoveMaterial(Guid(5)));

    const CZKUNMat made = scene.GetOrCreateMaterial(Guid(5), L"mesh_base");
    ASSERT_TRUE(made.IsValid());
    EXPECT_EQ(made.GetName(), Guid(5).GetText());
    EXPECT_STREQ(made.GetMatPtr()->getParent()->getName(), "mesh_base");
    EXPECT_EQ(scene.FindMaterial(Guid(5)).GetMatPtr(), made.GetMatPtr());
    // The base counts only when the material is created. Asking again with "decal_base" returns
    // the existing one, still under "mesh_base".
    EXPECT_EQ(scene.GetOrCreateMaterial(Guid(5), L"decal_base").GetMatPtr(), made.GetMatPtr());

    EXPECT_TRUE(scene.RemoveMaterial(Guid(5)));
    EXPECT_FALSE(scene.FindMaterial(Guid(5)).IsValid());
    EXPECT_FALSE(scene.RemoveMaterial(Guid(5)));
}

TEST_F(SceneManager, OutlineIsOnOnlyWithBothMaterialStates) {
    scene.SetOutline(true);
    EXPECT_EQ(Materials::get()->findMaterial("custom_mesh_base")->getState("outline"), 1);
    EXPECT_EQ(Materials::get()->findMaterial("vir_base")->getState("show_edge_line"), 1);
    EXPECT_TRUE(scene.IsOutline());
    // The outline is kept as one state in each of two materials. Switching one off by hand leaves
    // the other on, and IsOutline must then answer false.
    Materials::get()->findMaterial("vir_base")->setState("show_edge_line", 0);
    EXPECT_FALSE(scene.IsOutline());
    scene.SetOutline(false);
    EXPECT_EQ(Materials::get()->findMaterial("custom_mesh_base")->getState("outline"), 0);
    EXPECT_FALSE(scene.IsOutline());
}

TEST_F(SceneManager, WorldSetUpKeepsItsIndexUntilTheReset) {
    scene.InitScene();
    ZKSmartTool::CZKTLSpatialMgr* index = scene.GetSpatialMgr();
    ASSERT_NE(index, nullptr);
    // A second InitScene without a reset keeps the existing index, so pointers to it stay valid.
    // Only ResetScene drops it, and a manager that was not set up has none.
    scene.InitScene();
    EXPECT_EQ(scene.GetSpatialMgr(), index);
    scene.ResetScene();
    EXPECT_EQ(scene.GetSpatialMgr(), nullptr);
    CZKUNSceneManager fresh(nullptr);
    EXPECT_EQ(fresh.GetSpatialMgr(), nullptr);
}

TEST_F(SceneManager, BoardsStartAgainInTheNextWorld) {
    scene.InitScene();
    scene.AddBoards({Guid(1), Guid(2)}, {Square(10), Square(20)});
    EXPECT_EQ(BoardIds(), (std::map<int, bool>{{1, true}, {2, true}}));
    // Adding a board again rebuilds it in place.
    scene.AddBoards({Guid(1)}, {Square(30)});
    EXPECT_EQ(BoardIds(), (std::map<int, bool>{{1, true}, {2, true}}));

    // Board numbering restarts with the new world: Guid(2) is added first this time, and the ids
    // are 1 and 2 again. A board of the old world is unknown now, so removing it has no effect and
    // must log no error.
    scene.ResetScene();
    scene.InitScene();
    LogCapture log;
    EXPECT_TRUE(BoardIds().empty());
    scene.RemoveBoards({Guid(2)});
    scene.AddBoards({Guid(2), Guid(1)}, {Square(10), Square(10)});
    // GoogleTest evaluates the streamed message only on failure, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.errors.empty()) << log.errors.front();
    EXPECT_EQ(BoardIds(), (std::map<int, bool>{{1, true}, {2, true}}));
}

TEST_F(SceneManager, AResetClearsTheBoardFlagsWithoutWritingThemOut) {
    scene.InitScene();
    scene.AddBoards({Guid(1)}, {Square(10)});
    scene.ShowBoards({Guid(1)}, true);
    const Ptr<Unigine::Material> terrain = Unigine::Materials::get()->findMaterial("terrain_mesh_base");
    ASSERT_TRUE(terrain);
    const Ptr<Unigine::Image> flags = terrain->getTextureImage(terrain->findTexture("board_id"));
    ASSERT_TRUE(flags);
    unsigned char texel[16] = {};
    // The shown board must leave a mark in the table first. Without this check the all-zero result
    // after the reset could also come from a table that was empty all along.
    EXPECT_FALSE(flags->getUniformTexel(texel));
    scene.ResetScene();
    // The image pointer was taken before the reset, so this proves that the same image was cleared
    // and not just replaced. The 16 bytes have room for a texel of four 32-bit channels.
    ASSERT_TRUE(flags->getUniformTexel(texel)) << "the cleared table is one value";
    EXPECT_TRUE(std::all_of(std::begin(texel), std::end(texel), [](unsigned char b) { return b == 0; }));
}

TEST_F(SceneManager, RemovedBoardsStayDisabledInTheirPlace) {
    scene.InitScene();
    scene.AddBoards({Guid(1), Guid(2), Guid(3)}, {Square(1), Square(2), Square(3)});
    scene.RemoveBoards({Guid(2), Guid(9)});
    scene.AddBoards({Guid(4)}, {Square(4)});
    // A removed board keeps its node, disabled, and its id. The next board therefore gets 4 and
    // not the vacant 2, and the ids of the others do not move. The unknown Guid(9) is passed over.
    EXPECT_EQ(BoardIds(), (std::map<int, bool>{{1, true}, {2, false}, {3, true}, {4, true}}));
}

// The boards part alone, with no engine manager to render through: an attempt
// to render is logged, so a pick that logs nothing rendered nothing.
TEST_F(SceneManager, BoardsAreRenderedForPickingOnlyWhileOneMayBePicked) {
    const Ptr<Unigine::PlayerDummy> player = Unigine::PlayerDummy::create();
    Unigine::Game::get()->setPlayer(player);
    CZKUNSceneBoards boards(nullptr);
    // Each call captures the log afresh, so earlier errors do not count. The pick itself finds
    // nothing in any case, and the logged error alone tells whether rendering was tried.
    const auto pickLogs = [&] {
        LogCapture log;
        EXPECT_EQ(boards.PickAtScreen(10, 10), 0);
        return !log.errors.empty();
    };
    boards.Init();
    EXPECT_FALSE(pickLogs()) << "no board";
    boards.Add({Guid(1), Guid(2)}, {Square(10), Square(20)});
    EXPECT_TRUE(boards.Contains(Guid(2)));
    EXPECT_EQ(boards.FindGuid(2), Guid(2));
    EXPECT_EQ(boards.FindGuid(3), SZKFTGuid());
    EXPECT_TRUE(pickLogs());
    // Boards kept from picking are still registered, but with none left to pick the costly
    // rendering pass is skipped.
    boards.Enable({Guid(1), Guid(2)}, false);
    EXPECT_FALSE(boards.HasPickable());
    EXPECT_FALSE(pickLogs()) << "every board kept from picking";
    boards.Enable({Guid(2)}, true);
    EXPECT_TRUE(boards.HasPickable());
    // Guid(1) is still there but kept from picking, so removing Guid(2) leaves nothing pickable.
    // The removal has to be counted just like a call to Enable.
    boards.Remove({Guid(2)});
    EXPECT_FALSE(boards.HasPickable());
    EXPECT_FALSE(pickLogs()) << "the pickable board removed";
    boards.Drop();
    EXPECT_FALSE(boards.Contains(Guid(1)));
    // Game is a singleton and outlives this test, so the player made here is taken out again.
    Unigine::Game::get()->setPlayer({});
}

TEST(NodeRegistry, FindsTheNearestRegisteredNodeUpTheTreeAndKeepsFirstEntries) {
    const Ptr<Node> root = Unigine::NodeDummy::create(), middle = Unigine::NodeDummy::create(),
                    leaf = Unigine::NodeDummy::create();
    root->addChild(middle);
    middle->addChild(leaf);
    CZKUNNodeRegistry registry;
    EXPECT_TRUE(registry.IsEmpty());
    registry.Add(root->getID(), TestGuid(1), false);
    // The id is already known, so this call changes neither the GUID nor the attached flag of the
    // first entry.
    registry.Add(root->getID(), TestGuid(2), true);
    const CZKUNNodeRegistry::SZKUNNodeEntry* entry = nullptr;
    // The search starts at the given node and goes up through its parents. The leaf and the middle
    // node have no entry yet, so the root is found; once the middle node is registered, it wins as
    // the nearer one.
    EXPECT_EQ(registry.FindRegistered(leaf, entry), root);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->guid, TestGuid(1));
    EXPECT_FALSE(entry->attached);
    registry.Add(middle->getID(), TestGuid(3), true);
    EXPECT_EQ(registry.FindRegistered(leaf, entry), middle);
    EXPECT_TRUE(entry->attached);
    registry.Remove(middle->getID());
    registry.Remove(root->getID());
    EXPECT_FALSE(registry.FindRegistered(leaf, entry));
    // A failed search also sets the entry to null, so the pointer from the previous search does
    // not linger after its entry was removed.
    EXPECT_EQ(entry, nullptr);
    EXPECT_EQ(registry.Find(root->getID()), nullptr);
}
