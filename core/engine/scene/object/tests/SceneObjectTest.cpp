/*
 * Tests scene objects by filling them through a scene manager and reading the effects back from
 * the engine's nodes, the scene dump, the node registry and temporary files. Most tests work on
 * the object of Guid(1) in a manager without a context. Highlight boxes need an engine manager, so
 * their tests use a fixture with a running context. Helpers build numbered GUIDs, a one-surface
 * square mesh and pure translations, which lets the expected counts and places be worked out by
 * hand.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "core/engine/api/IZKUNEngineMgr.h"
#include "core/engine/host/director/tests/HostFixture.h"
#include "core/engine/interaction/virtual/CZKUNVirAniamtion.h"
#include "core/engine/scene/manager/CZKUNSceneManager.h"
#include "core/engine/scene/object/CZKUNSceneObject.h"
#include "core/engine/wrap/mesh/tests/MeshRecords.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Players.h"
#include "platform/engine/Render.h"
#include "platform/engine/detail/SceneDump.h"
#include "platform/engine/detail/WorldLoader.h"
#include "testing/engine/LogCapture.h"

using namespace ZKSmartUnigine;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKSmartFormat::SZKFTGuid;

namespace {

// Zero padding to twelve digits keeps the text at 36 characters, so Guid(7) ends in 000000000007.
// The buffer of 40 also holds the terminating null.
SZKFTGuid Guid(int n) {
    char text[40];
    std::snprintf(text, sizeof text, "6f1c2a00-0000-4000-8000-%012d", n);
    SZKFTGuid guid;
    guid.SetText(std::wstring(text, text + 36));
    return guid;
}

// AddTrangle makes one mesh surface and one surface record goes with it, keeping the two lists in
// step as SZKUNMeshInfo requires.
SZKUNMeshInfo SquareMesh(const SZKFTGuid& material) {
    SZKUNMeshInfo info;
    info.mesh = CZKUNMesh(Unigine::Mesh::create());
    info.mesh.AddTrangle(squareRecord(), false);
    info.surfaces.push_back(SZKUNSurfaceInfo{material});
    return info;
}

// The matrix is written row by row with the translation at indices 3, 7 and 11. The temporary
// array lives until the call returns, so the pointer from data() is valid throughout it.
CZKIMTransf Moved(double x, double y, double z) {
    CZKIMTransf transf;
    transf.SetCADMatrixData(std::array<double, 16>{1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z, 0, 0, 0, 1}.data());
    return transf;
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
int Count(const std::string& text, const std::string& what) {
    int count = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

class SceneObjectTest : public ::testing::Test {
protected:
    // The manager lets go of its nodes while the world still exists; the scene member itself is
    // destroyed only after TearDown.
    void TearDown() override {
        scene.ResetScene();
        Unigine::detail::WorldLoader::unload();
    }
    // The downcast gives access to Highlight and GetClusterInstances, which the IZKUNSceneObject
    // interface does not offer.
    CZKUNSceneObject& Object() { return *static_cast<CZKUNSceneObject*>(scene.GetSceneObject(Guid(1), true)); }

    CZKUNSceneManager scene{nullptr};
};

TEST_F(SceneObjectTest, EveryMeshKindEntersTheSceneWithItsMaterial) {
    scene.GetOrCreateMaterial(Guid(7), L"mesh_base");
    scene.GetOrCreateMaterial(Guid(9), L"mesh_base");
    CZKUNSceneObject& object = Object();
    const std::string material = "6f1c2a00-0000-4000-8000-000000000007";
    // A mesh without surface records is refused and leaves no node behind, otherwise the count of
    // five nodes below would be six.
    EXPECT_FALSE(object.AddStaticMesh(SZKUNMeshInfo{SquareMesh(Guid(7)).mesh, {}}));
    ASSERT_TRUE(object.AddStaticMesh(SquareMesh(Guid(7))));
    ASSERT_TRUE(object.AddSkinnedMesh(SquareMesh(Guid(7))));
    ASSERT_TRUE(object.AddWaterMesh(SquareMesh(Guid(7))));
    SZKUNDecalInfo decal;
    decal.mesh = SquareMesh(Guid(7)).mesh;
    decal.material = Guid(7);
    ASSERT_TRUE(object.AddDecalMesh(decal));
    // Two positions make one line segment. Its material is Guid(8), so this node adds nothing to
    // the counts of Guid(7).
    object.AddDynamicMesh(SZKUNDynamicInfo{{CZKIMPosition(0, 0, 0), CZKIMPosition(1, 0, 0)}, {1, 1}, {2, 2}, Guid(8)});
    object.SetName(L"house");
    object.SetTransform(Moved(5, 0, 0));

    const std::string dump = Unigine::detail::dumpScene();
    for (const char* kind : {"ObjectMeshStatic", "ObjectMeshSkinned", "ObjectWaterMesh", "DecalMesh", "ObjectDynamic"})
        EXPECT_NE(dump.find(kind), std::string::npos) << kind << "\n" << dump;
    // Static, skinned and water surfaces and the decal; the override leaves the decal alone.
    EXPECT_EQ(Count(dump, ":" + material), 4) << dump;
    // Five nodes but four names: SetName reaches the static, skinned and water meshes and the
    // decal, not the dynamic mesh.
    EXPECT_EQ(Count(dump, "house"), 4) << dump;
    std::vector<Unigine::Ptr<Unigine::Node>> nodes;
    object.GetNodes(nodes);
    ASSERT_EQ(nodes.size(), 5u);
    // Each node, the dynamic one included, must have taken the object's transform and be
    // registered under the object's GUID.
    for (const auto& node : nodes) {
        EXPECT_DOUBLE_EQ(node->getWorldTransform().getTranslate().x, 5.0);
        SZKFTGuid owner;
        EXPECT_TRUE(scene.FindNodeGuid(node->getID(), owner));
        EXPECT_EQ(owner, Guid(1));
    }

    object.SetMaterialGuid(Guid(9));
    EXPECT_EQ(Count(Unigine::detail::dumpScene(), ":" + material), 1);
    // An empty GUID ends the override, and the three meshes show their own material again, taking
    // the count from 1 back to 4.
    object.SetMaterialGuid(SZKFTGuid());
    EXPECT_EQ(Count(Unigine::detail::dumpScene(), ":" + material), 4);

    object.SetVisible(false);
    EXPECT_FALSE(object.IsVisible());
    object.SetSelectable(false);
    EXPECT_FALSE(object.IsSelectable());

    // The id is read before ClearNodes, since the node must not be used once it has been removed.
    const int firstId = nodes[0]->getID();
    object.ClearNodes();
    EXPECT_EQ(Unigine::detail::dumpScene().find("ObjectMeshStatic"), std::string::npos);
    SZKFTGuid owner;
    EXPECT_FALSE(scene.FindNodeGuid(firstId, owner));
}

TEST_F(SceneObjectTest, AnimationDrivesTheSkinnedMeshesAddedWhileLinked) {
    CZKUNSceneObject& object = Object();
    CZKUNVirAniamtion animation;
    // The link counts at the moment a skinned mesh is added, so it is set before the first one and
    // cleared before the second.
    object.SetVirAnimation(&animation);
    ASSERT_TRUE(object.AddSkinnedMesh(SquareMesh(Guid(7))));
    ASSERT_TRUE(object.AddStaticMesh(SquareMesh(Guid(7))));
    object.SetVirAnimation(nullptr);
    ASSERT_TRUE(object.AddSkinnedMesh(SquareMesh(Guid(7))));

    std::vector<Unigine::Ptr<Unigine::ObjectMeshSkinned>> skinned;
    std::vector<Unigine::Ptr<Unigine::Node>> nodes;
    object.GetNodes(nodes);
    // The cast drops the static mesh. What remains is in the order of adding, so index 0 is the
    // linked mesh and index 1 the unlinked one.
    for (const auto& node : nodes)
        if (auto mesh = Unigine::ObjectMeshSkinned::cast(node)) skinned.push_back(mesh);
    ASSERT_EQ(skinned.size(), 2u);
    // Read before the animation changes speed, to show afterwards that the unlinked mesh was left
    // alone.
    const float unlinkedSpeed = skinned[1]->getSpeed();

    animation.SetSpeed(2.0f);
    EXPECT_FLOAT_EQ(skinned[0]->getSpeed(), 50.0f);
    EXPECT_FLOAT_EQ(skinned[1]->getSpeed(), unlinkedSpeed);
}

TEST_F(SceneObjectTest, AttachingAnotherNodeForgetsTheFirst) {
    Unigine::Ptr<Unigine::Node> first = Unigine::NodeDummy::create();
    Unigine::Ptr<Unigine::Node> second = Unigine::NodeDummy::create();
    // The pointers give up ownership, so the nodes do not die with these local handles.
    first->release();
    second->release();
    Unigine::Editor::get()->addNode(first);
    Unigine::Editor::get()->addNode(second);
    CZKUNSceneObject& object = Object();
    // No node has this id, so the call fails and the object stays without an attached node.
    EXPECT_FALSE(object.AttachNode(99999));
    ASSERT_TRUE(object.AttachNode(first->getID()));
    object.SetTransform(Moved(0, 3, 0));
    // No SetTransform follows, so the y of 3 checked on the second node shows that attaching
    // applies the transform the object already has.
    ASSERT_TRUE(object.AttachNode(second->getID()));
    SZKFTGuid owner;
    EXPECT_FALSE(scene.FindNodeGuid(first->getID(), owner));
    EXPECT_TRUE(scene.FindNodeGuid(second->getID(), owner));
    EXPECT_EQ(object.GetNodeId(), second->getID());
    EXPECT_DOUBLE_EQ(second->getWorldTransform().getTranslate().y, 3.0);
}

TEST_F(SceneObjectTest, ClusterOfThousandInstances) {
    CZKUNSceneObject& object = Object();
    std::vector<ZKSmartPyramid::SZKTLRelInclude> includes;
    // Instance i has Guid(100 + i) and lies at (i, 2i, 0), so the last one, i = 999, is Guid(1099)
    // at y = 1998.
    for (int i = 0; i < 1000; ++i) includes.push_back({Guid(100 + i), Moved(i, 2 * i, 0)});
    // Without a cluster the instances are dropped rather than kept for later, which is why they
    // are set again after SetClusterMesh.
    object.SetClusterRelIncludes(includes);
    EXPECT_TRUE(object.GetClusterInstances().empty());

    ASSERT_TRUE(object.SetClusterMesh(SquareMesh(Guid(7))));
    object.SetClusterRelIncludes(includes);
    ASSERT_EQ(object.GetClusterInstances().size(), 1000u);
    EXPECT_EQ(object.GetClusterInstances()[999].second, Guid(1099));
    EXPECT_DOUBLE_EQ(object.GetClusterInstances()[999].first.getTranslate().y, 1998.0);
    EXPECT_NE(Unigine::detail::dumpScene().find("1000"), std::string::npos);

    std::vector<Unigine::Ptr<Unigine::Node>> nodes;
    object.GetNodes(nodes);
    const auto cluster = Unigine::ObjectMeshCluster::cast(nodes.at(0));
    ASSERT_TRUE(cluster);
    // A fatal check, because the next line reads instance 500 and needs it to exist.
    ASSERT_EQ(cluster->getNumMeshes(), 1000);
    EXPECT_FLOAT_EQ(cluster->getMeshTransform(500).getTranslate().x, 500.0f);
}

TEST_F(SceneObjectTest, ClusterFileReplacedAndRemoved) {
    CZKUNSceneObject& object = Object();
    const std::wstring tmp =
        CZKTLStrTool::CvtUtf8ToWStr(Unigine::Engine::get()->getDataPath()) + L"tmp/";
    ASSERT_TRUE(object.SetClusterMesh(SquareMesh(Guid(7))));
    // The second call replaces the cluster and must take the first one's mesh file with it,
    // leaving one file instead of two.
    ASSERT_TRUE(object.SetClusterMesh(SquareMesh(Guid(7))));
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(tmp)))
        files += entry.path().filename().string().rfind("tmp_cluster_", 0) == 0;
    EXPECT_EQ(files, 1);
    // Removing the nodes also removes the file the cluster was loaded from.
    object.ClearNodes();
    files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(tmp)))
        files += entry.path().filename().string().rfind("tmp_cluster_", 0) == 0;
    EXPECT_EQ(files, 0);
}

TEST_F(SceneObjectTest, ClusterFailsWhenItsMeshCannotBeWritten) {
    CZKUNSceneObject& object = Object();
    ASSERT_TRUE(object.SetClusterMesh(SquareMesh(Guid(7))));
    SZKUNMeshInfo broken = SquareMesh(Guid(7));
    broken.mesh.GetMeshPtr()->addCIndex(99, 0);  // past the vertices: the engine refuses to save it
    // Capturing starts after the good cluster is built, so the single error expected below belongs
    // to the failed call.
    const LogCapture log;
    EXPECT_FALSE(object.SetClusterMesh(broken));
    EXPECT_EQ(log.errors.size(), 1u);
    std::vector<Unigine::Ptr<Unigine::Node>> nodes;
    object.GetNodes(nodes);
    // The failed replacement leaves the earlier cluster in place, still with its one surface.
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(Unigine::ObjectMeshCluster::cast(nodes[0])->getNumSurfaces(), 1);
}

TEST_F(SceneObjectTest, HighlightTintsAllButTheInstanceCluster) {
    scene.GetOrCreateMaterial(Guid(7), L"mesh_base");
    CZKUNSceneObject& object = Object();
    ASSERT_TRUE(object.AddStaticMesh(SquareMesh(Guid(7))));
    ASSERT_TRUE(object.SetClusterMesh(SquareMesh(Guid(7))));
    object.SetClusterRelIncludes({{Guid(50), Moved(1, 0, 0)}});
    std::vector<Unigine::Ptr<Unigine::Node>> nodes;
    object.GetNodes(nodes);
    // GetNodes lists static meshes ahead of the cluster, so index 0 is the mesh and index 1 the
    // cluster.
    const auto mesh = Unigine::Object::cast(nodes.at(0));
    const auto cluster = Unigine::Object::cast(nodes.at(1));

    // Guid(50) names an instance inside the cluster. Tinting the cluster would colour all its
    // instances, so only the static mesh changes.
    object.Highlight(Guid(50));
    EXPECT_EQ(mesh->getMaterialState("auxiliary", 0), 1);
    EXPECT_EQ(cluster->getMaterialState("auxiliary", 0), 0);
    // The object's own GUID stands for the whole object, so now the cluster is tinted as well.
    object.Highlight(Guid(1));
    EXPECT_EQ(cluster->getMaterialState("auxiliary", 0), 1);
    EXPECT_FLOAT_EQ(cluster->getMaterialParameterFloat4("auxiliary_color", 0).y, 1.0f);
    object.Unhighlight(Guid(1));
    EXPECT_EQ(mesh->getMaterialState("auxiliary", 0), 0);
    EXPECT_EQ(cluster->getMaterialState("auxiliary", 0), 0);
}

namespace {

// A scene object of a running context, whose engine manager owns the
// highlight boxes of cluster instances.
class SceneObjectHighlightBoxes : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        StartAndSettle();
        IZKUNSceneManager* scene = m_context->GetSceneManager();
        scene->GetOrCreateMaterial(Guid(7), L"mesh_base");
        object = static_cast<CZKUNSceneObject*>(scene->GetSceneObject(Guid(1), true));
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // without a cluster.
        ASSERT_TRUE(object->SetClusterMesh(SquareMesh(Guid(7))));
    }
    size_t Boxes() const { return m_context->GetEngineMgr()->GetVirObjsOfType(IZKUNVirObj::Visualizer).size(); }
    // The places of the boxes drawn in the next frame.
    std::vector<Unigine::Math::dvec3> DrawnBoxes() {
        // The queue is read after update and before swap, while it holds the items of this frame.
        Unigine::App::get()->update();
        std::vector<Unigine::Math::dvec3> places;
        for (const auto& item : Unigine::Visualizer::get()->getQueue())
            if (item.kind == Unigine::Visualizer::Item::BOUND_BOX) places.push_back(item.transform.getTranslate());
        Unigine::App::get()->swap();
        return places;
    }

    CZKUNSceneObject* object = nullptr;
};

}  // namespace

TEST_F(SceneObjectHighlightBoxes, AnInstanceGetsOneBoxUntilItIsUnhighlighted) {
    object->SetClusterRelIncludes({{Guid(50), Moved(1, 0, 0)}, {Guid(51), Moved(2, 0, 0)}});
    object->Highlight(Guid(50));
    // Highlighting the same instance again must not add a second box.
    object->Highlight(Guid(50));
    EXPECT_EQ(Boxes(), 1u);
    EXPECT_EQ(DrawnBoxes(), std::vector<Unigine::Math::dvec3>{Unigine::Math::dvec3(1, 0, 0)});
    // Guid(51) was never highlighted, so this call must leave the box of Guid(50) alone.
    object->Unhighlight(Guid(51));
    EXPECT_EQ(Boxes(), 1u);
    object->Unhighlight(Guid(50));
    EXPECT_EQ(Boxes(), 0u);
    EXPECT_TRUE(DrawnBoxes().empty());
}

TEST_F(SceneObjectHighlightBoxes, BoxesFollowTheirInstanceAcrossNewIncludes) {
    object->SetClusterRelIncludes({{Guid(50), Moved(1, 0, 0)}});
    object->Highlight(Guid(50));
    // Guid(50) moves from index 0 to index 1 and from x = 1 to x = 5. The box must follow the
    // GUID; following the index would put it at x = 2.
    object->SetClusterRelIncludes({{Guid(51), Moved(2, 0, 0)}, {Guid(50), Moved(5, 0, 0)}});
    EXPECT_EQ(Boxes(), 1u);
    EXPECT_EQ(DrawnBoxes(), std::vector<Unigine::Math::dvec3>{Unigine::Math::dvec3(5, 0, 0)});
    // The highlighted instance is no longer among the includes, so its box goes without a call to
    // Unhighlight.
    object->SetClusterRelIncludes({{Guid(51), Moved(2, 0, 0)}});
    EXPECT_EQ(Boxes(), 0u);
}

TEST_F(SceneObjectHighlightBoxes, RemovingTheObjectTakesItsBoxes) {
    object->SetClusterRelIncludes({{Guid(50), Moved(1, 0, 0)}});
    object->Highlight(Guid(50));
    ASSERT_EQ(Boxes(), 1u);
    // The object pointer is not used past this call; the check asks the engine manager, which
    // outlives the object.
    m_context->GetSceneManager()->RemoveSceneObject(Guid(1), true);
    EXPECT_EQ(Boxes(), 0u);
}

TEST_F(SceneObjectTest, GeometryReadBackEqualsWhatWasAdded) {
    CZKUNSceneObject& object = Object();
    // The shift by 10 must not show in the result, because GetMesh gives positions in the object's
    // own frame.
    object.SetTransform(Moved(10, 0, 0));
    ASSERT_TRUE(object.AddStaticMesh(SquareMesh(Guid(7))));
    ASSERT_TRUE(object.AddWaterMesh(SquareMesh(Guid(7))));
    std::map<ZKSmartPyramid::SZKTLSurfaceIndex, ZKSmartPyramid::SZKTLTrangleGether> mesh;
    object.GetMesh(mesh);
    // Both meshes have the same material and visible distances, so they fall under one surface key
    // and their triangles are joined.
    ASSERT_EQ(mesh.size(), 1u);
    const auto& sets = mesh.begin()->second.trangleMap;
    ASSERT_EQ(sets.size(), 1u);
    const ZKSmartZkg::SZKLGZkgGeoTrangle& read = sets.begin()->second;
    const ZKSmartZkg::SZKLGZkgGeoTrangle added = squareRecord();
    ASSERT_EQ(read.positions.size(), 2 * added.positions.size());
    // Compares the first of the two joined squares; the doubled sizes account for the second.
    for (std::size_t i = 0; i < added.positions.size(); ++i) {
        EXPECT_NEAR(read.positions[i].GetX(), added.positions[i].GetX(), 1e-6);
        EXPECT_NEAR(read.positions[i].GetY(), added.positions[i].GetY(), 1e-6);
        EXPECT_NEAR(read.positions[i].GetZ(), added.positions[i].GetZ(), 1e-6);
    }
    EXPECT_EQ(read.indices.size(), 2 * added.indices.size());
}

TEST_F(SceneObjectTest, PreviewLeavesTheSceneAsItWas) {
    scene.GetOrCreateMaterial(Guid(7), L"mesh_base");
    CZKUNSceneObject& object = Object();
    ASSERT_TRUE(object.AddStaticMesh(SquareMesh(Guid(7))));
    ASSERT_TRUE(object.AddStaticMesh(SquareMesh(Guid(7))));
    ASSERT_TRUE(object.SetClusterMesh(SquareMesh(Guid(7))));
    object.SetClusterRelIncludes({{Guid(50), Moved(1, 0, 0)}});
    // The dump is compared as a whole, so a node left under another parent or a leftover copy of
    // the cluster would show up as a difference.
    const std::string before = Unigine::detail::dumpScene();
    CZKUNImage image;
    EXPECT_TRUE(object.RenderPreview(40, 24, image));
    EXPECT_EQ(Unigine::detail::dumpScene(), before);
    ASSERT_TRUE(image.IsValid());
    EXPECT_EQ(image.GetWidth(), 40);
    EXPECT_EQ(image.GetHeight(), 24);
}

TEST_F(SceneObjectTest, PreviewOfWhatIsNotRendered) {
    CZKUNSceneObject& object = Object();
    ASSERT_TRUE(object.AddWaterMesh(SquareMesh(Guid(7))));
    CZKUNImage image;
    // Water meshes take no part in previews, so there is nothing to render: the call succeeds and
    // the image stays invalid.
    EXPECT_TRUE(object.RenderPreview(16, 16, image));
    EXPECT_FALSE(image.IsValid());

    Unigine::Ptr<Unigine::Node> dummy = Unigine::NodeDummy::create();
    dummy->release();
    Unigine::Editor::get()->addNode(dummy);
    ASSERT_TRUE(object.AttachNode(dummy->getID()));
    // A dummy is a node but not an Object, so its rendering fails, and with it the whole preview.
    EXPECT_FALSE(object.RenderPreview(16, 16, image));
}

TEST(SceneObjectNodeTree, OnlyMeshesWaterClustersDummiesAndLayersAreSupported) {
    using Unigine::Node;
    using Unigine::Ptr;
    const auto square = [] { return SquareMesh(Guid(7)).mesh.GetMeshPtr(); };
    std::vector<Ptr<Node>> children;  // parents do not own their children
    // Links the kids under the root and also stores their handles in children, which keeps them
    // alive until the cases have been checked.
    const auto tree = [&](const Ptr<Node>& root, std::initializer_list<Ptr<Node>> kids) {
        for (const Ptr<Node>& kid : kids) {
            root->addChild(kid);
            children.push_back(kid);
        }
        return root;
    };
    const auto layerOfDummyOf = [&](std::initializer_list<Ptr<Node>> kids) {
        return tree(Unigine::NodeLayer::create("layer"), {tree(Unigine::NodeDummy::create(), kids)});
    };
    // The lights sit one and two levels below their roots, so a check of the root or of its direct
    // children alone would not pass every case.
    const struct {
        const char* name;
        Ptr<Node> node;
        bool supported;
    } cases[] = {
        {"layer of dummies of static meshes",
         layerOfDummyOf({Unigine::ObjectMeshStatic::create(square()), Unigine::ObjectMeshStatic::create(square())}),
         true},
        {"water", Unigine::ObjectWaterMesh::create(square()), true},
        {"dynamic", Unigine::ObjectMeshDynamic::create(square()), true},
        {"cluster", Unigine::ObjectMeshCluster::create(""), true},
        {"player", Unigine::PlayerDummy::create(), false},
        {"light under a dummy", tree(Unigine::NodeDummy::create(), {Unigine::LightWorld::create()}), false},
        {"light deep in a layer",
         layerOfDummyOf({Unigine::ObjectMeshStatic::create(square()), Unigine::LightWorld::create()}), false},
        {"empty", Ptr<Node>(), false},
    };
    for (const auto& c : cases) EXPECT_EQ(CZKUNSceneObject::IsSupportedNodeTree(c.node), c.supported) << c.name;
}

TEST_F(SceneObjectTest, GraphIsTheFirstNodeTheEditorKnows) {
    CZKUNSceneObject& object = Object();
    EXPECT_FALSE(object.GetGraph().IsValid());
    ASSERT_TRUE(object.AddStaticMesh(SquareMesh(Guid(7))));
    // A mesh added to the object is registered with the scene but not with the editor, so it
    // yields no graph.
    EXPECT_FALSE(object.GetGraph().IsValid());

    Unigine::Ptr<Unigine::Node> dummy = Unigine::NodeDummy::create();
    dummy->release();
    Unigine::Editor::get()->addNode(dummy);
    ASSERT_TRUE(object.AttachNode(dummy->getID()));
    // The attached node comes after the mesh in the walk, yet it is the first one the editor
    // knows.
    EXPECT_EQ(object.GetGraph().GetId(), dummy->getID());

    std::vector<Unigine::Ptr<Unigine::Node>> nodes;
    object.GetNodes(nodes);
    Unigine::Editor::get()->addNode(nodes.at(0));
    // Once the editor knows the mesh too, the earlier place in the walk decides and the mesh
    // replaces the attached node.
    EXPECT_EQ(object.GetGraph().GetId(), nodes[0]->getID());
}

}  // namespace
