/*
 * Tests how the scene manager turns a pixel, segment, box or rectangle into GUIDs, along with the
 * selection and the board masking that use the same registrations. Each test registers boards,
 * patch ids, scene objects or indexed triangles, queries the manager and compares the GUIDs that
 * come back. Flags meant for the shaders are checked where they arrive, by reading texels of the
 * images bound to materials or by rendering a ground square and looking at its pixels.
 * Registration has to come before the query, and the board ids a test expects depend on the order
 * in which it adds its boards.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "core/engine/scene/manager/CZKUNSceneManager.h"
#include "core/engine/scene/patch/PatchTexels.h"
#include "core/engine/scene/patch/tests/PickFixture.h"
#include "platform/engine/Materials.h"
#include "platform/engine/Render.h"
#include "platform/geomodel/CZKIMBoundingBox.h"

using namespace ZKSmartUnigine;
using Unigine::Material;
using Unigine::Materials;
using Unigine::Ptr;
using Unigine::Math::dvec3;
using Unigine::Math::vec3;
using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKSmartFormat::SZKFTGuid;
using GuidSet = std::set<SZKFTGuid>;

namespace {

// Equal names give equal GUIDs, so a test may call this again with the same text, as with "indexed
// patch", without keeping the value.
SZKFTGuid Guid(const std::wstring& name) {
    SZKFTGuid guid;
    guid.SetText(name);
    return guid;
}

// A square footprint of side 2 around (x, 0): a wall from z = -1 to 1 whose
// near side faces the player.
ZKSmartPyramid::SZKTLBorderInfo BoardAroundOrigin(double x = 0.0) {
    ZKSmartPyramid::SZKTLBorderInfo border;
    border.border = {CZKIMPosition(x - 1, -1, 0), CZKIMPosition(x + 1, -1, 0), CZKIMPosition(x + 1, 1, 0),
                     CZKIMPosition(x - 1, 1, 0)};
    border.bottom = -1;
    border.height = 2;
    return border;
}

// release() hands the node over to the world, so it lives on when the last local handle is gone.
Ptr<Unigine::Node> WorldDummy() {
    Ptr<Unigine::Node> node = Unigine::NodeDummy::create();
    node->release();
    return node;
}

// A flat square of side 12 at height 0 around the origin, facing up, drawn with
// the material and kept by the world.
void Ground(const Ptr<Material>& material) {
    const Ptr<Unigine::Mesh> mesh = Unigine::Mesh::create();
    const int s = mesh->addSurface("ground");
    for (const vec3& v : {vec3(-6, -6, 0), vec3(6, -6, 0), vec3(6, 6, 0), vec3(-6, 6, 0)}) {
        mesh->addVertex(v, s);
        mesh->addTexCoord0(Unigine::Math::vec2(0, 0), s);
    }
    // The two triangles share the diagonal 0-2 and run counter-clockwise seen from above, which
    // makes the square face up.
    for (int index : {0, 1, 2, 0, 2, 3}) mesh->addCIndex(index, s);
    mesh->createBounds();
    const auto object = Unigine::ObjectMeshStatic::create(mesh);
    object->setMaterial(material, "*");
    object->release();
}

// Whether the ground shows at the points (x, 0, 0), seen from 10 units above the origin.
std::vector<bool> GroundShownAt(const std::vector<double>& xs) {
    // One 64 by 64 image serves all points. From a distance of 10 the 60 degree view reaches about
    // 5.77 units to each side, so the ground, which extends to 6, fills the image. Every x has to
    // stay inside that range, or its column would fall outside the image.
    constexpr int kSize = 64;
    const Ptr<Unigine::Camera> camera = Unigine::Camera::create();
    camera->setProjection(Unigine::Math::perspective(60.0f, 1.0f, 0.1f, 100.0f));
    camera->setModelview(Unigine::Math::lookAt(dvec3(0, 0, 10), dvec3(0, 0, 0), dvec3(0, 1, 0)));
    const Ptr<Unigine::Image> image = Unigine::Image::create();
    EXPECT_TRUE(Unigine::Render::get()->renderImage2D(camera, image, kSize, kSize));
    const Unigine::Math::mat4 viewProjection = camera->getProjection() * Unigine::Math::mat4(camera->getModelview());
    std::vector<bool> shown;
    for (const double x : xs) {
        const Unigine::Math::vec4 clip = viewProjection * Unigine::Math::vec4(float(x), 0, 0, 1);
        // Maps clip space to a column: x = -2 gives -0.346 after the division, which is 0.327 of
        // the width and column 20; x = 4.5 gives column 56.
        const int column = int((clip.x / clip.w * 0.5f + 0.5f) * kSize);
        // The middle row corresponds to y = 0. A full alpha of 255 counts as ground being drawn
        // there.
        shown.push_back(image->get2D(column, kSize / 2).i[3] == 255);
    }
    return shown;
}

// Texel of an id in the image bound to a material slot.
Unigine::Image::Pixel BoundTexel(const char* material, const char* slot, std::int32_t id) {
    const Ptr<Material> m = Materials::get()->findMaterial(material);
    const Ptr<Unigine::Image> image = m->getTextureImage(m->findTexture(slot));
    // A slot without an image yields a default pixel, so the caller's comparison decides and no
    // null image is read.
    if (!image) return {};
    // Board and patch images are both read through this one mapping from id to column and row.
    const SZKUNTexel texel = PatchTexel(id);
    return image->get2D(texel.x, texel.y);
}

}  // namespace

class ScenePicking : public PickTest {
protected:
    // The base set-up runs first because m_context is used right after it. The cast gives the
    // tests the members of the concrete manager. A failed ASSERT here keeps the test body from
    // running without a spatial index.
    void SetUp() override {
        PickTest::SetUp();
        scene = static_cast<CZKUNSceneManager*>(m_context->GetSceneManager());
        ASSERT_TRUE(scene->GetSpatialMgr()) << "the world set-up ran";
    }
    // A scene object standing for the GUIDs, attached to the node.
    CZKUNSceneObject* ObjectOn(const Ptr<Unigine::Node>& node, const SZKFTGuid& guid, const GuidSet& guids) {
        // guid is the key of the scene object, while guids is what a pick reports for it; the two
        // may differ, as with "plain" and "stands-for". AttachNode receives just the node's ID, so
        // the node is added to the editor beforehand.
        auto* object = static_cast<CZKUNSceneObject*>(scene->GetSceneObject(guid, true));
        AddEditorNode(node);
        EXPECT_TRUE(object->AttachNode(node->getID()));
        object->SetGuidSet(guids);
        return object;
    }
    std::int32_t PatchId(const SZKFTGuid& guid) {
        std::vector<std::int32_t> ids;
        EXPECT_TRUE(scene->AddPatchIds({guid}, ids));
        // at() throws on an empty list, so a failed registration ends the test and does not read
        // past the end.
        return ids.at(0);
    }
    // Goes through all pick sources, unlike PickBoardByScreen, which answers with a board id
    // alone.
    SZKFTGuid PickCentre() { return scene->PickByScreen(kWidth / 2, kHeight / 2); }

    CZKUNSceneManager* scene = nullptr;
};

TEST_F(ScenePicking, BoardsArePickedUntilExcludedOrRemoved) {
    const SZKFTGuid board = Guid(L"board");
    scene->AddBoards({board}, {BoardAroundOrigin()});
    // Board ids count from 1 in the order of adding, and 0 means that no board was hit.
    EXPECT_EQ(scene->PickBoardByScreen(kWidth / 2, kHeight / 2), 1);
    EXPECT_EQ(scene->PickBoardByScreen(3, 3), 0);
    EXPECT_EQ(scene->PickBoardByScreen(-1, kHeight), 0) << "outside the window";
    EXPECT_EQ(PickCentre(), board);

    struct Step {
        bool pickable;
        std::int32_t picked;
    };
    // Excluding twice keeps it excluded; making a pickable board pickable leaves it pickable.
    for (const Step& step : {Step{false, 0}, Step{false, 0}, Step{true, 1}, Step{true, 1}}) {
        scene->EnableBoards({board}, step.pickable);
        EXPECT_EQ(scene->PickBoardByScreen(kWidth / 2, kHeight / 2), step.picked) << step.pickable;
    }
    scene->RemoveBoards({board});
    EXPECT_EQ(scene->PickBoardByScreen(kWidth / 2, kHeight / 2), 0);
    EXPECT_EQ(PickCentre(), SZKFTGuid());

    const SZKFTGuid next = Guid(L"next");
    // The id of the removed board is not given out again: this one gets 2 although no other board
    // is registered.
    scene->AddBoards({next}, {BoardAroundOrigin()});
    EXPECT_EQ(scene->PickBoardByScreen(kWidth / 2, kHeight / 2), 2) << "ids above 1 come through the render";
    EXPECT_EQ(PickCentre(), next);
}

TEST_F(ScenePicking, BoardFlagsShowAndSelect) {
    const SZKFTGuid first = Guid(L"first"), second = Guid(L"second");
    // The first GUID gets id 1 and the second id 2, the numbers used for the texels below. The
    // shared footprint does no harm, as nothing is picked here.
    scene->AddBoards({first, second}, {BoardAroundOrigin(), BoardAroundOrigin()});
    scene->ShowBoards({second}, true);
    // Channel 0 of a board's texel carries the shown flag and channel 1 the selected flag, so
    // showing and selecting can change independently.
    EXPECT_EQ(BoundTexel("terrain_mesh_base", "board_id", 2).f[0], 1.0f);
    EXPECT_EQ(BoundTexel("terrain_mesh_base", "board_id", 1).f[0], 0.0f);
    scene->Select({first});
    EXPECT_EQ(scene->GetSelection(), GuidSet{first});
    EXPECT_EQ(BoundTexel("terrain_mesh_base", "board_id", 1).f[1], 1.0f);
    scene->ClearSelection();
    EXPECT_TRUE(scene->GetSelection().empty());
    EXPECT_EQ(BoundTexel("terrain_mesh_base", "board_id", 1).f[1], 0.0f);
    scene->ShowBoards({second}, false);
    EXPECT_EQ(BoundTexel("terrain_mesh_base", "board_id", 2).f[0], 0.0f);
}

TEST_F(ScenePicking, BoardMaskBindsTheDepthSeenFromAboveAndSwitchesOff) {
    const SZKFTGuid board = Guid(L"board");
    scene->AddBoards({board}, {BoardAroundOrigin()});
    // An excluded board still masks.
    scene->EnableBoards({board}, false);
    // The mask states go to an inherited material, which leaves mesh_base itself as it was.
    const Ptr<Material> target = Materials::get()->findMaterial("mesh_base")->inherit("masked_target");
    scene->ApplyBoardMask(CZKUNMat(target), {board});
    EXPECT_EQ(target->getState("boardMask"), 1);
    EXPECT_EQ(target->getState("auxiliary"), 1);
    // The viewport parameter is expected to hold the same size as the depth image checked below,
    // 1420 by 655.
    const Unigine::Math::vec4 viewport = target->getParameterFloat4(target->findParameter("viewport"));
    EXPECT_EQ(viewport.x, 1420.0f);
    EXPECT_EQ(viewport.y, 655.0f);
    const Ptr<Unigine::Image> depth = target->getTextureImage(target->findTexture("board_depth"));
    ASSERT_TRUE(depth);
    EXPECT_EQ(depth->getWidth(), 1420);
    EXPECT_EQ(depth->getHeight(), 655);
    EXPECT_EQ(Materials::get()->findMaterial("depth_mask_mesh")->getState("rendMode"), 1);

    // An empty board list is the way to switch the mask off; both states drop back to 0.
    scene->ApplyBoardMask(CZKUNMat(target), {});
    EXPECT_EQ(target->getState("boardMask"), 0);
    EXPECT_EQ(target->getState("auxiliary"), 0);
    // Materials::get() is global, so the inherited material is removed by its GUID and does not
    // stay registered under its name.
    Materials::get()->removeMaterial(target->getGUID());
}

TEST_F(ScenePicking, BoardMaskHidesWhatLiesBelowTheBoardsOnly) {
    // Boards over x in [-3, -1] and [1, 3]: the top view spans x in [-3, 3].
    const SZKFTGuid west = Guid(L"west"), east = Guid(L"east");
    scene->AddBoards({west, east}, {BoardAroundOrigin(-2), BoardAroundOrigin(2)});
    // The ground is drawn with this very material, so mask states set on it later act on the
    // object already placed.
    const Ptr<Material> target = Materials::get()->findMaterial("terrain_mesh_base")->inherit("masked_ground");
    Ground(target);
    // Under the west board, between the boards, under the east board, outside the top view.
    const std::vector<double> xs = {-2, 0, 2, 4.5};
    EXPECT_EQ(GroundShownAt(xs), std::vector<bool>({true, true, true, true})) << "no mask yet";

    scene->ApplyBoardMask(CZKUNMat(target), {west, east});
    // x = 0 is inside the top view but no board covers it, and x = 4.5 is beyond the view's edge
    // at 3, where no depth exists; both must stay visible. Under a board, whose top is at z = 1,
    // the ground at z = 0 disappears.
    EXPECT_EQ(GroundShownAt(xs), std::vector<bool>({false, true, false, true}));

    scene->ApplyBoardMask(CZKUNMat(target), {});
    EXPECT_EQ(GroundShownAt(xs), std::vector<bool>({true, true, true, true})) << "masking is off again";
    Materials::get()->removeMaterial(target->getGUID());
}

TEST_F(ScenePicking, PickByScreenTriesEachSourceInTurn) {
    // Engine object: a plain object picks to its one GUID, through the nearest registered node.
    const SZKFTGuid plain = Guid(L"plain"), standsFor = Guid(L"stands-for");
    // The sources are added from the last one tried to the first, so each new one takes over the
    // centre pixel while the earlier ones stay in place.
    const Ptr<Unigine::ObjectMeshStatic> box = Box(dvec3(0, 2, 0), vec3(0.5f, 0.5f, 0.5f));
    ObjectOn(box, plain, {standsFor});
    EXPECT_EQ(PickCentre(), standsFor);
    EXPECT_EQ(scene->PickByScreen(3, 3), SZKFTGuid());

    // Boards come before the engine objects.
    const SZKFTGuid board = Guid(L"board");
    scene->AddBoards({board}, {BoardAroundOrigin()});
    EXPECT_EQ(PickCentre(), board);

    // The patch id render comes before the boards; unregistered ids are passed over.
    const SZKFTGuid patch = Guid(L"patch");
    Place(PatchSquare(PatchId(patch), 0, -3), "custom_mesh_base");
    EXPECT_EQ(PickCentre(), patch);
    // This square stands in front of the one at y = -3 and covers it in the id render. Its
    // unregistered id sends the pick on to the boards, not to the registered patch behind it.
    Place(PatchSquare(777, 0, -3.5), "custom_mesh_base");
    EXPECT_EQ(PickCentre(), board) << "id 777 is not registered";

    // The spatial index comes first; a triangle with ids gives the patch GUID of its first id.
    const SZKFTGuid indexed = Guid(L"indexed");
    // Four corners at y = -4 form two triangles. As long as they have no batchIds, a hit reports
    // the GUID under which the triangles are stored.
    ZKSmartZkg::SZKLGZkgGeoTrangle square;
    square.positions = {{-1, -4, -1}, {1, -4, -1}, {1, -4, 1}, {-1, -4, 1}};
    square.indices = {0, 1, 2, 0, 2, 3};
    ZKSmartPyramid::SZKTLTrangleGether gether;
    gether.AddGeoTrangle(square);
    scene->GetSpatialMgr()->SetTriangleGether(indexed, {{ZKSmartPyramid::SZKTLSurfaceIndex(), gether}});
    EXPECT_EQ(PickCentre(), indexed);
    // One id per corner, so the list has as many entries as positions.
    square.batchIds.assign(4, PatchId(Guid(L"indexed patch")));
    // A fresh gether holds just the square with ids; adding to the used one would keep the square
    // without ids beside it.
    gether = ZKSmartPyramid::SZKTLTrangleGether();
    gether.AddGeoTrangle(square);
    // Storing under the same GUID replaces the earlier triangles, so the hit now leads to a patch
    // id.
    scene->GetSpatialMgr()->SetTriangleGether(indexed, {{ZKSmartPyramid::SZKTLSurfaceIndex(), gether}});
    EXPECT_EQ(PickCentre(), Guid(L"indexed patch"));
}

TEST_F(ScenePicking, ObjectsWithSeveralGuidsNeedAnInstanceStep) {
    // A dummy holding the box is registered: the box resolves through it.
    const Ptr<Unigine::Node> holder = WorldDummy();
    const Ptr<Unigine::ObjectMeshStatic> box = Box(dvec3(0, 2, 0), vec3(0.5f, 0.5f, 0.5f));
    // The box itself is not registered, so a hit on it has to climb to its parent to reach a scene
    // object.
    holder->addChild(box);
    // With two GUIDs the hit alone cannot tell which is meant, so the pick returns the default
    // GUID and does not choose one of them.
    ObjectOn(holder, Guid(L"holder"), {Guid(L"a"), Guid(L"b")});
    EXPECT_EQ(PickCentre(), SZKFTGuid()) << "a dummy is neither a cluster nor a patch mesh";
    EXPECT_TRUE(scene->SelectByBox(CZKIMBoundingBox(CZKIMPosition(-1, 1, -1), CZKIMPosition(1, 3, 1))).empty());
    // SetGuidSet replaces the set. With one GUID left there is nothing to tell apart, and the same
    // hit now resolves.
    static_cast<CZKUNSceneObject*>(scene->GetSceneObject(Guid(L"holder"), false))->SetGuidSet({Guid(L"a")});
    EXPECT_EQ(PickCentre(), Guid(L"a"));
}

TEST_F(ScenePicking, SegmentBoxAndRectangleFindObjectsAndPatchInstances) {
    const SZKFTGuid plain = Guid(L"plain");
    ObjectOn(Box(dvec3(0, 2, 0), vec3(0.5f, 0.5f, 0.5f)), plain, {plain});

    // A merged patch mesh: instance "near" around x = 0, instance "far" around x = 6.
    const SZKFTGuid nearPatch = Guid(L"near"), farPatch = Guid(L"far");
    const auto mesh = PatchSquare(PatchId(nearPatch));
    const auto far = PatchSquare(PatchId(farPatch), 6);
    const int s = mesh->addSurface("far");
    // Copies the second square into a new surface of the first mesh. The second texture coordinate
    // goes along because it carries the patch id; without it the two instances could not be told
    // apart.
    for (int v = 0; v < far->getNumVertex(0); ++v) {
        mesh->addVertex(far->getVertex(v, 0), s);
        mesh->addTexCoord1(far->getTexCoord1(v, 0), s);
    }
    // Indices count from the start of their own surface, so they are copied without an offset.
    for (int i = 0; i < far->getNumCIndices(0); ++i) mesh->addCIndex(far->getCIndex(i, 0), s);
    // The bounds are computed again because the new surface stretches the mesh from around x = 0
    // to around x = 6.
    mesh->createBounds();
    const Ptr<Unigine::ObjectMeshStatic> merged = Place(mesh, "custom_mesh_base");
    ObjectOn(merged, Guid(L"merged"), {nearPatch, farPatch});

    // A segment reports what it crosses along its whole length, not just the nearest hit: here
    // both the patch square and the box at y = 2.
    EXPECT_EQ(scene->SelectBySegment(CZKIMPosition(0, -5, 0), CZKIMPosition(0, 5, 0)), (GuidSet{plain, nearPatch}));
    EXPECT_EQ(scene->SelectBySegment(CZKIMPosition(6, -5, 0), CZKIMPosition(6, 5, 0)), GuidSet{farPatch});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A NaN in one end point gives an empty result; the box query below keeps the same rule for
    // its corners.
    EXPECT_TRUE(scene->SelectBySegment(CZKIMPosition(nan, -5, 0), CZKIMPosition(0, 5, 0)).empty());

    EXPECT_EQ(scene->SelectByBox(CZKIMBoundingBox(CZKIMPosition(-2, -1, -2), CZKIMPosition(2, 3, 2))),
              (GuidSet{plain, nearPatch}));
    // This box ends at y = 1, short of the plain object around y = 2, so just the far instance is
    // found.
    EXPECT_EQ(scene->SelectByBox(CZKIMBoundingBox(CZKIMPosition(4, -1, -2), CZKIMPosition(8, 1, 2))),
              GuidSet{farPatch});
    EXPECT_TRUE(scene->SelectByBox(CZKIMBoundingBox(CZKIMPosition(20, 20, 20), CZKIMPosition(21, 21, 21))).empty());
    EXPECT_TRUE(scene->SelectByBox(CZKIMBoundingBox(CZKIMPosition(-2, nan, -2), CZKIMPosition(2, 3, 2))).empty());

    // Patch instances need a vertex inside: the corners of "near", not "far" beside the view.
    EXPECT_EQ(scene->SelectByRect(0, 0, kWidth, kHeight), (GuidSet{plain, nearPatch}));
    // The rectangle of 8 by 8 pixels lies within the near square and contains none of its corners,
    // so that patch drops out and the plain object remains.
    EXPECT_EQ(scene->SelectByRect(kWidth / 2 - 4, kHeight / 2 - 4, kWidth / 2 + 4, kHeight / 2 + 4), GuidSet{plain});
    EXPECT_TRUE(scene->SelectByRect(0, 0, 3, 3).empty());
    EXPECT_TRUE(scene->SelectByRect(0, 0, 0, kHeight).empty()) << "an empty rectangle";
    EXPECT_TRUE(scene->GetSelection().empty()) << "queries select nothing";
}

TEST_F(ScenePicking, SelectAndDeselectKeepTheHighlight) {
    const SZKFTGuid plain = Guid(L"plain"), patch = Guid(L"patch");
    const Ptr<Unigine::ObjectMeshStatic> box = Box(dvec3(0, 2, 0), vec3(0.5f, 0.5f, 0.5f));
    ObjectOn(box, plain, {plain});
    const std::int32_t id = PatchId(patch);
    // Gives the highlight of the box and of the patch as a pair. Update() runs first, so the
    // states are read after a scene update. The patch counts as highlighted only if both materials
    // show its flag in channel 3.
    const auto highlighted = [&] {
        scene->Update();
        return std::pair(box->getMaterialState("auxiliary", 0) == 1,
                         BoundTexel("custom_mesh_base", "patch_visible", id).f[3] == 1.0f &&
                             BoundTexel("vir_base", "patch_visible", id).f[3] == 1.0f);
    };
    // A GUID that nothing is registered under is left out of the selection without affecting the
    // others.
    scene->Select({plain, patch, Guid(L"unknown")});
    EXPECT_EQ(scene->GetSelection(), (GuidSet{plain, patch}));
    EXPECT_EQ(highlighted(), std::pair(true, true));
    // Select adds to the selection, and repeating it does not count up: one Deselect removes
    // plain, while patch stays selected.
    scene->Select({plain});
    scene->Deselect({plain, Guid(L"unknown")});
    EXPECT_EQ(scene->GetSelection(), GuidSet{patch});
    EXPECT_EQ(highlighted(), std::pair(false, true));
    scene->ClearSelection();
    EXPECT_TRUE(scene->GetSelection().empty());
    EXPECT_EQ(highlighted(), std::pair(false, false));
}

TEST_F(ScenePicking, ClusterInstancesAreFoundByTheirOriginOrTheirOwnGeometry) {
    const SZKFTGuid left = Guid(L"left"), right = Guid(L"right");
    auto* object = static_cast<CZKUNSceneObject*>(scene->GetSceneObject(Guid(L"cluster"), true));
    SZKUNMeshInfo info;
    info.mesh = CZKUNMesh(Unigine::Mesh::create());
    info.mesh.GetMeshPtr()->addCylinderSurface("post", 0.5f, 1.0f, 2, 8);
    // The surface refers to its material by GUID, so the material is created before SetClusterMesh
    // receives the reference.
    ASSERT_TRUE(scene->GetOrCreateMaterial(Guid(L"cluster material"), L"mesh_base").IsValid());
    info.surfaces.push_back(SZKUNSurfaceInfo{Guid(L"cluster material")});
    ASSERT_TRUE(object->SetClusterMesh(info));
    ZKIM::GeometryPrimitiveResource::CZKIMTransf atLeft, atRight;
    // The matrices are written row by row with the offset in the fourth column, here (-2, 2, 0)
    // and (2, 2, 0). The temporary array lives until the end of the statement, so its pointer is
    // valid just for the call.
    atLeft.SetCADMatrixData(std::array<double, 16>{1, 0, 0, -2, 0, 1, 0, 2, 0, 0, 1, 0, 0, 0, 0, 1}.data());
    atRight.SetCADMatrixData(std::array<double, 16>{1, 0, 0, 2, 0, 1, 0, 2, 0, 0, 1, 0, 0, 0, 0, 1}.data());
    object->SetClusterRelIncludes({{left, atLeft}, {right, atRight}});
    // The set names the same GUIDs as the instances, so a query can report one of them once it
    // knows which instance was hit.
    object->SetGuidSet({left, right});
    ASSERT_EQ(object->GetClusterInstances().size(), 2u);

    // The box test takes the instance origin, whatever the geometry reaches.
    EXPECT_EQ(scene->SelectByBox(CZKIMBoundingBox(CZKIMPosition(-2.5, 1.5, -1), CZKIMPosition(-1.5, 2.5, 1))),
              GuidSet{left});
    // The post of radius 0.5 around x = -2 reaches x = -1.5 and so enters this box, which starts
    // at -1.6. Its origin stays outside, so nothing is found.
    EXPECT_TRUE(
        scene->SelectByBox(CZKIMBoundingBox(CZKIMPosition(-1.6, 1.5, -1), CZKIMPosition(-1.0, 2.5, 1))).empty());
    // The segment is tested against the geometry where each instance stands; at x = 2 it passes
    // through the right post.
    EXPECT_EQ(scene->SelectBySegment(CZKIMPosition(2, -5, 0), CZKIMPosition(2, 5, 0)), GuidSet{right});
    EXPECT_EQ(scene->SelectByRect(0, 0, kWidth, kHeight), (GuidSet{left, right}));

    int x = 0, y = 0;
    // Projecting the instance's origin gives the pixel to pick, so the test does not depend on the
    // window size.
    ASSERT_TRUE(GetCurrentPlayer()->getScreenPosition(x, y, dvec3(2, 2, 0)));
    EXPECT_EQ(scene->PickByScreen(x, y), right);
    EXPECT_EQ(scene->PickByScreen(kWidth / 2, kHeight / 2), SZKFTGuid()) << "between the instances";
}
