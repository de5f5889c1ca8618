/*
 * Checks three kinds of scene object from their data up to the engine: skinned meshes with their
 * animation, engine nodes attached by id, and water surfaces. Each test sets up an object, asks it
 * for its show record through Show and compares the content; the skeletal and water tests also
 * call Build and look at the nodes that result. The animation is made on request, after the build,
 * and has to be replaced when a world load has removed it. The engine is shared, so animations are
 * counted over the whole engine.
 */
#include <filesystem>

#include "core/db/model/CZKDBModRes.h"
#include "core/db/model/CZKDBModSkeletalMesh.h"
#include "core/db/model/CZKDBModWaterMesh.h"
#include "core/db/model/tests/KindFixture.h"
#include "core/engine/api/IZKUNEngineMgr.h"
#include "core/engine/interaction/virobj/IZKUNVirObj.h"
#include "core/engine/scene/object/IZKUNSceneObject.h"
#include "core/tool/formats/gltf/glTFFile.h"
#include "core/tool/formats/scene/SceneWriter.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/engine/detail/ObjectMeshSkinned.h"

namespace KindTest {
namespace {

using ZKSmartTool::CZKTLJson;
using ZKSmartUnigine::IZKUNVirObj;

// A triangle skinned to one joint that walks along x in 10 frames.
void writeSkinnedGlb(const std::filesystem::path& file)
{
    using namespace ygltf;
    // The group owns scenes, meshes, nodes and skins through unique pointers, while they refer to
    // each other by plain pointers. These stay valid when a vector grows, because only the owning
    // pointers move, but the group must live until the conversion is done.
    SceneGroup group;
    group.scenes.push_back(std::make_unique<Scene>());
    group.defaultScene = group.scenes.back().get();
    group.materials.push_back(std::make_unique<SceneMaterial>());
    group.meshes.push_back(std::make_unique<SceneMesh>());
    SceneMesh& body = *group.meshes.back();
    body.primitives.push_back(std::make_unique<ScenePrimitive>());
    ScenePrimitive& triangle = *body.primitives.back();
    triangle.material = group.materials.back().get();
    triangle.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    triangle.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    triangle.triangles = {{0, 1, 2}};
    // Each of the three vertices has four joint slots. Only the first has weight, and it names
    // joint 0, so the whole triangle follows the hip.
    triangle.skinJoints.assign(3, {0, 0, 0, 0});
    triangle.skinWeights.assign(3, {1, 0, 0, 0});
    // Both nodes become roots of the default scene, so the body is not a child of the joint that
    // moves it.
    auto node = [&group](const std::string& name, SceneMesh* mesh) -> SceneNode& {
        group.nodes.push_back(std::make_unique<SceneNode>());
        group.nodes.back()->name = name;
        group.nodes.back()->mesh = mesh;
        group.defaultScene->nodes.push_back(group.nodes.back().get());
        return *group.nodes.back();
    };
    SceneNode& hip = node("hip", nullptr);
    SceneNode& skinned = node("body", &body);
    group.skins.push_back(std::make_unique<SceneSkin>());
    // Joints and poses run in parallel, one matrix for each joint. Identity fits because the hip
    // has no offset of its own.
    group.skins.back()->joints = {&hip};
    group.skins.back()->poses = {kSceneIdentityMatrix};
    skinned.skin = group.skins.back().get();
    group.animations.push_back(std::make_unique<SceneAnimationGroup>());
    group.animations.back()->name = "walk";
    group.animations.back()->animations.push_back(std::make_unique<SceneAnimation>());
    SceneAnimation& walk = *group.animations.back()->animations.back();
    walk.interpolation = kSceneInterpolationLinear;
    walk.targets = {&hip};
    // Times and translations are parallel as well: the keys run from 0 to 0.9 seconds and x from 0
    // to 9.
    for (int k = 0; k < 10; ++k) {
        walk.times.push_back(k / 10.0f);
        walk.translation.push_back({k * 1.0f, 0, 0});
    }
    auto converted = SceneToGltf(group, nullptr);
    // A failed assertion leaves only this function, not the test that called it, so the test would
    // go on without the file.
    ASSERT_TRUE(converted) << converted.reason();
    std::filesystem::create_directories(file.parent_path());
    ASSERT_TRUE(WriteGltfBinary(file.string(), *converted.value(), false));
}

std::size_t animationsHeld()
{
    return SharedEngine()->GetEngineMgr()->GetVirObjsOfType(IZKUNVirObj::Animation).size();
}

Unigine::Ptr<Unigine::ObjectMeshSkinned> skinnedOf(ZKSmartUnigine::IZKUNSceneObject* object)
{
    std::vector<Unigine::Ptr<Unigine::Node>> nodes;
    object->GetNodes(nodes);
    // Takes the first skinned node and gives an empty pointer when the object has none, which the
    // callers assert on.
    for (const auto& node : nodes)
        if (const auto skinned = Unigine::ObjectMeshSkinned::cast(node))
            return skinned;
    return {};
}

class SkinResWaterKind : public KindFixture
{
protected:
    CZKDBModSkeletalMesh* NewSkeletal()
    {
        // The file is written before the object gets its path, and the object is registered with
        // Add so that it has an assembly to build through.
        const std::wstring path = ResPath("skeletalgltf/walker.glb");
        writeSkinnedGlb(temp.path() / Local(path));
        auto* mesh = new CZKDBModSkeletalMesh;
        mesh->SetPath(path);
        Add(mesh);
        return mesh;
    }
};

}  // namespace

TEST_F(SkinResWaterKind, SkeletalMeshHandsItsSkinsToTheBuild)
{
    CZKDBModSkeletalMesh* mesh = NewSkeletal();
    // These three values differ from what the surface keys hold below, so any influence on the
    // keys would show.
    mesh->SetGeometricError(0);
    mesh->SetMinVisible(5);
    mesh->SetMaxVisible(50);
    SZKDBShowInfo info;
    ASSERT_EQ(Show(*mesh, info), L"");
    ASSERT_EQ(info.skinned.size(), 1u);
    const ZKSmartPyramid::SZKTLSkeletalMeshInfo& skin = info.skinned[0];
    ASSERT_EQ(skin.bones.size(), 1u);
    EXPECT_EQ(skin.bones[0].name, L"hip");
    ASSERT_EQ(skin.animations.size(), 1u);
    // One entry for each of the ten keys that writeSkinnedGlb stored.
    EXPECT_EQ(skin.animations[0].frames.front().size(), 10u);
    for (const auto& [key, batch] : skin.surfaces) {
        EXPECT_EQ(key.minVisibleDistance, -1e9) << "the skeletal mesh ignores the visible distances";
        EXPECT_EQ(key.maxVisibleDistance, 1e9);
    }
}

TEST_F(SkinResWaterKind, AnimationPlaysLoopsAndSurvivesAWorldLoad)
{
    // The engine may hold animations from elsewhere, so the counts up to the world load are
    // relative to this one.
    const std::size_t before = animationsHeld();
    auto loose = std::make_unique<CZKDBModSkeletalMesh>();
    EXPECT_EQ(loose->GetUNVirAnimation(), nullptr) << "without an assembly there is no engine";
    CZKDBModSkeletalMesh* mesh = NewSkeletal();
    mesh->PlayAnimation(L"walk");
    mesh->SetLoop(false);
    EXPECT_EQ(animationsHeld(), before) << "nothing is made before GetUNVirAnimation";

    Build(mesh->GetAss());
    ZKSmartUnigine::IZKUNVirAnimation* animation = mesh->GetUNVirAnimation();
    ASSERT_NE(animation, nullptr);
    // Asking again gives the same animation instead of making a second one, as the count confirms.
    EXPECT_EQ(mesh->GetUNVirAnimation(), animation);
    EXPECT_EQ(animationsHeld(), before + 1);
    ZKSmartUnigine::IZKUNSceneObject* object = Scene()->GetSceneObject(mesh->GetGuid(), false);
    ASSERT_NE(object, nullptr);
    const auto skinned = skinnedOf(object);
    ASSERT_TRUE(skinned);
    EXPECT_TRUE(skinned->isPlaying()) << "the build starts the first animation";
    // The SetLoop(false) made before the build has not reached the node. Only the call after the
    // animation was made turns looping off.
    EXPECT_EQ(skinned->getLoop(), 1);
    mesh->SetLoop(false);
    mesh->SetSpeed(2.0f);
    mesh->PlayAnimation(L"walk");
    EXPECT_EQ(skinned->getLoop(), 0);
    EXPECT_EQ(skinned->getSpeed(), 2.0f * 25.0f) << "speed 1 plays 25 frames a second";
    EXPECT_TRUE(skinned->isPlaying());

    // A world load deletes the animation behind the object's back.
    WriteEngineData("skeletal_reload.world", "<world version=\"2.5.0.2\"></world>");
    // From here on, the pointers to the animation, the object and its node belong to the old world
    // and must not be used. The test fetches each of them again.
    SharedEngine()->LoadWorld(L"skeletal_reload");
    SharedEngine().Frame();
    mesh->SetLoop(true);
    mesh->PlayAnimation(L"walk");
    ZKSmartUnigine::IZKUNVirAnimation* fresh = mesh->GetUNVirAnimation();
    ASSERT_NE(fresh, nullptr) << "a new one is made for the new world";
    // An absolute count this time: the load removed the earlier animations, so only the new one is
    // left.
    EXPECT_EQ(animationsHeld(), 1u);
    Build(mesh->GetAss());
    object = Scene()->GetSceneObject(mesh->GetGuid(), false);
    ASSERT_NE(object, nullptr);
    ASSERT_TRUE(skinnedOf(object));
    EXPECT_TRUE(skinnedOf(object)->isPlaying());

    // The object is removed and the manager released before counting, so nothing can still hold
    // the animation. The mesh pointer is dead afterwards.
    mgr->RemoveMod(mesh->GetGuid());
    mgr.reset();
    EXPECT_EQ(animationsHeld(), 0u) << "the object deletes its animation when it goes";
}

TEST_F(SkinResWaterKind, ResourceObjectAttachesItsNode)
{
    CZKDBAss ass(proj);
    CZKTLJson row;
    CZKTLJson::Parse(L"{\"type\":\"RES\",\"properties\":{}}", row);
    ASSERT_TRUE(ass.LoadInfo(row));
    // The dynamic cast proves that the factory made the right kind for "RES", which a static cast
    // would not.
    auto* res = dynamic_cast<CZKDBModRes*>(ass.GetMod());
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(res->GetResId(), 0) << "a row without \"resId\"";
    SZKDBShowInfo info;
    ASSERT_EQ(Show(*res, info), L"");
    EXPECT_TRUE(info.IsEmpty()) << "id 0 attaches nothing";

    res->SetResId(42);
    CZKTLJson saved;
    ASSERT_TRUE(res->SaveInfo(saved));
    EXPECT_EQ(saved[L"properties"][L"resId"].AsInt(), 42);
    // Stands alone without an assembly: neither loading the id nor filling the record needs one
    // here.
    CZKDBModRes loaded;
    ASSERT_TRUE(loaded.LoadInfo(saved));
    EXPECT_EQ(loaded.GetResId(), 42);
    ASSERT_EQ(Show(loaded, info), L"");
    EXPECT_EQ(info.engineNode, 42);
}

TEST_F(SkinResWaterKind, WaterFromItsOutlineOrItsFile)
{
    using ZKIM::GeometryPrimitiveResource::CZKIMPolyline;
    const std::wstring path = ResPath("modgltf/lake.gltf");
    WriteGltf(path, [](ZKSmartTool::CZKTLGltfSence& sence) {
        ASSERT_TRUE(sence.AddRelMesh(L"pond", L"pond.bin", MapOf(SZKTLMat(), Triangles(1))));
        sence.AddNodeRel(L"ponds", {L"pond", CZKIMTransf()});
        // One triangle placed twice, at x 0 and 50, so that the file yields 2 times 3 positions.
        // The second copy's last index is 2 + 3 = 5.
        sence.DealBatchRel(L"pond", L"pond", 0, L"", L"", {{L"pond", {fake::Translation(0, 0, 0), fake::Translation(50, 0, 0)}}});
    });
    auto* water = new CZKDBModWaterMesh;
    water->SetPath(path);
    water->SetGeometricError(500);
    Add(water);
    // Two points are no outline: the file is drawn.
    water->SetPolygon(CZKIMPolyline({CZKIMPosition(0, 0, 1), CZKIMPosition(5, 0, 1)}, true));
    SZKDBShowInfo info;
    ASSERT_EQ(Show(*water, info), L"");
    ASSERT_EQ(info.surfaces.size(), 1u);
    const auto& [fileKey, fileBatch] = *info.surfaces.begin();
    EXPECT_EQ(fileKey.mat.type, 6);
    EXPECT_EQ(fileKey.minVisibleDistance, -1e9);
    // The upper distance is the geometric error of 500 set above.
    EXPECT_EQ(fileKey.maxVisibleDistance, 500);
    const SZKLGZkgGeoTrangle& both = fileBatch.trangleMap.begin()->second;
    ASSERT_EQ(both.positions.size(), 6u) << "both placements in one set";
    EXPECT_EQ(both.indices.back(), 5) << "the second copy's indices are offset";

    water->SetPolygon(CZKIMPolyline(
        {CZKIMPosition(0, 0, 1), CZKIMPosition(10, 0, 2), CZKIMPosition(10, 10, 4), CZKIMPosition(0, 10, 1)}, true));
    ZKSmartPyramid::SZKTLBorderInfo border;
    ASSERT_TRUE(water->GetBorderInfo(border));
    // The outline's z values are 1, 2, 4 and 1: the lowest is the bottom, and 4 - 1 gives the
    // height.
    EXPECT_EQ(border.bottom, 1);
    EXPECT_EQ(border.height, 3);
    ASSERT_EQ(Show(*water, info), L"");
    // Still one surface, now with the outline's four corners: a usable outline takes the place of
    // the file instead of adding to it.
    ASSERT_EQ(info.surfaces.size(), 1u);
    EXPECT_EQ(info.surfaces.begin()->first.mat.type, 6);
    EXPECT_EQ(info.surfaces.begin()->second.trangleMap.begin()->second.positions.size(), 4u);

    // The outline travels as "polygonInfo"; the factory builds water from rows.
    CZKTLJson json;
    ASSERT_TRUE(water->SaveInfo(json));
    ASSERT_EQ(json[L"properties"][L"polygonInfo"].GetArySize(), 4u);
    CZKDBAss ass(proj);
    ASSERT_TRUE(ass.LoadInfo(json));
    auto* loaded = dynamic_cast<CZKDBModWaterMesh*>(ass.GetMod());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetPolygon().CountOfPoint(), 4);
    // The saved array has just the four points, with no repeated first one, and the loaded outline
    // is closed all the same.
    EXPECT_TRUE(loaded->GetPolygon().GetClosedFlag());

    CZKDBModWaterMesh bare;
    CZKTLJson none;
    ASSERT_TRUE(bare.SaveInfo(none));
    EXPECT_FALSE(none.HasObjKey(L"properties")) << "no outline, no \"polygonInfo\"";
    ASSERT_TRUE(bare.LoadInfo(none));
    // With neither outline nor path there is nothing to draw, and the object reports that as a
    // text.
    EXPECT_EQ(Show(bare, info), L"path empty");

    Build(water->GetAss());
    ZKSmartUnigine::IZKUNSceneObject* object = Scene()->GetSceneObject(water->GetGuid(), false);
    ASSERT_NE(object, nullptr);
    std::vector<Unigine::Ptr<Unigine::Node>> nodes;
    object->GetNodes(nodes);
    // The outline becomes a single node of the engine's water type, not an ordinary mesh.
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0]->getType(), Unigine::Node::OBJECT_WATER_MESH);
}

}  // namespace KindTest
