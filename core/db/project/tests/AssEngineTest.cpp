// Assemblies in the engine: the pushes of component state, the build of show
// data, shared materials, and the primitives and virtual-object kinds.
#include "core/db/project/tests/RuntimeFixture.h"

#include "core/tool/util/CZKTLStrTool.h"

#include "core/db/model/CZKDBComp.h"
#include "core/db/model/CZKDBModPrimitives.h"
#include "core/db/model/CZKDBModVirObj.h"
#include "core/db/project/CZKDBDrawMgr.h"
#include "core/engine/api/IZKUNEngineMgr.h"
#include "core/engine/interaction/virtual/IZKUNVirAnimation.h"
#include "core/engine/interaction/virtual/IZKUNVirVisulizer.h"
#include "platform/engine/Objects.h"

using namespace RuntimeTest;
using ZKSmartZkg::SZKLGZkgClr;

namespace {

using AssEngine = RuntimeFixture;

// The engine objects of the scene object of a GUID, by node type.
std::vector<Unigine::Ptr<Unigine::Node>> NodesOf(ZKSmartUnigine::IZKUNSceneManager* scene, const SZKFTGuid& guid,
                                                 int type)
{
    std::vector<Unigine::Ptr<Unigine::Node>> all, typed;
    // A GUID without a scene object gives an empty list, so callers check the size before they use
    // an element.
    if (ZKSmartUnigine::IZKUNSceneObject* object = scene->GetSceneObject(guid, false))
        object->GetNodes(all);
    for (const auto& node : all)
        if (node->getType() == type)
            typed.push_back(node);
    return typed;
}

// Reads surface 0 of the first static mesh. The result is empty when the object has no such mesh
// or the surface has no material name.
std::string MaterialOfFirstSurface(ZKSmartUnigine::IZKUNSceneManager* scene, const SZKFTGuid& guid)
{
    const auto nodes = NodesOf(scene, guid, Unigine::Node::OBJECT_MESH_STATIC);
    if (nodes.empty())
        return std::string();
    const char* name = Unigine::Object::cast(nodes.front())->getMaterialName(0);
    return name ? name : "";
}

}  // namespace

// With three components in one object their state cannot be applied to the object as a whole, so
// each one goes to its own texel of the patch tables. The second half saves and reopens the
// database and expects the move to come back through the build alone, without a new SetTransf on
// the component.
TEST_F(AssEngine, BatchedComponentsLandInThePatchTablesAndKeepTheirMoveAcrossAReload)
{
    proj->SetTransf(Translation(0, 0, 100));
    auto* mod = new fake::TestMod;
    mod->SetTransf(Translation(1, 0, 0));
    mod->show = ShowOf(Triangles(3));
    CZKDBAss* ass = Add(mod);
    IZKDBComp* moved = mgr->CreateComp(proj);
    IZKDBComp* coloured = mgr->CreateComp(proj);
    IZKDBComp* hidden = mgr->CreateComp(proj);
    for (IZKDBComp* comp : {moved, coloured, hidden})
        mod->AddComp(comp);
    std::vector<std::int32_t> ids;
    // The ids are used in the order of the GUIDs: ids[0] is the moved component, ids[1] the
    // coloured one and ids[2] the hidden one.
    ASSERT_TRUE(Scene()->AddPatchIds({moved->GetGuid(), coloured->GetGuid(), hidden->GetGuid()}, ids));
    Build(ass);

    const CZKIMTransf world = Translation(5, 6, 7) * Translation(0, 0, 0.5);
    moved->SetTransf(world);
    coloured->SetColor(SZKLGZkgClr(255, 0, 0, 255));
    hidden->SetVisible(false);
    // The texels are read only after a frame has run on the pushes above.
    Engine().Frame();
    // The patch moves the vertices in the object's own frame.
    const CZKIMTransf patch = world * (mod->GetTransf() * proj->GetTransf()).inverse();
    // The object stands at (1, 0, 0) + (0, 0, 100) and the component goes to (5, 6, 7.5), so the
    // patch is a translation by (4, 6, -92.5). Each of its three rows has a texture of its own.
    for (int row = 0; row < 3; ++row) {
        const std::string texture = "patch_transf_row" + std::to_string(row);
        EXPECT_EQ(PatchTexel("custom_mesh_base", texture.c_str(), ids[0]), RowOf(patch, row)) << row;
    }
    EXPECT_EQ(PatchTexel("custom_mesh_base", "patch_color", ids[1]), (Float4{1, 0, 0, 1}));
    // In spite of the texture's name, a value above 0 marks a hidden component.
    EXPECT_GT(PatchTexel("custom_mesh_base", "patch_visible", ids[2])[0], 0.0f);
    coloured->ClearColor();
    Engine().Frame();
    EXPECT_EQ(PatchTexel("custom_mesh_base", "patch_color", ids[1]), (Float4{0, 0, 0, 0}))
        << "a cleared colour shows no override any more";
    EXPECT_EQ(moved->GetTransf(), world);

    const SZKFTGuid movedGuid = moved->GetGuid();
    ASSERT_TRUE(mgr->SaveChange());
    Reopen();
    // The expected patch was computed with this project transform, so the same one must be in
    // place before the build.
    proj->SetTransf(Translation(0, 0, 100));
    // The id from before the reload is given up and a new one taken; the checks below read through
    // the new id.
    Scene()->RemovePatchIds({movedGuid});
    std::vector<std::int32_t> fresh;
    Scene()->AddPatchIds({movedGuid}, fresh);
    std::vector<CZKDBAss*> asses;
    mgr->GetProjAssList(proj, asses);
    ASSERT_EQ(asses.size(), 1u);
    // The reloaded object is a new instance, so it needs its show data again before it can be
    // built.
    static_cast<fake::TestMod*>(asses[0]->GetMod())->show = ShowOf(Triangles(3));
    Build(asses[0]);
    Engine().Frame();
    // The move is kept as a world transform, and the patch is derived from it again during the
    // build.
    EXPECT_EQ(mgr->GetComp(movedGuid)->GetTransf(), world);
    for (int row = 0; row < 3; ++row) {
        const std::string texture = "patch_transf_row" + std::to_string(row);
        EXPECT_EQ(PatchTexel("custom_mesh_base", texture.c_str(), fresh[0]), RowOf(patch, row)) << row;
    }
}

// Checks which assemblies a push reaches and which transforms it is computed from. The object is
// never built here: the patch texels can be read as soon as the component has an id.
TEST_F(AssEngine, PushesFollowTheAssembliesOfTheComponentAndTheirTransforms)
{
    proj->SetTransf(Translation(0, 0, 100));
    auto* mod = new fake::TestMod;
    mod->SetTransf(Translation(1, 0, 0));
    Add(mod);
    IZKDBComp* comp = mgr->CreateComp(proj);
    // The second component matters: the only component of an object would move and colour the
    // whole object instead of writing to the patch tables.
    for (IZKDBComp* member : {comp, mgr->CreateComp(proj)})
        mod->AddComp(member);
    std::vector<std::int32_t> ids;
    ASSERT_TRUE(Scene()->AddPatchIds({comp->GetGuid()}, ids));
    // Runs a frame before each read, so the value includes the pushes made just before.
    const auto texel = [&](const char* texture) {
        Engine().Frame();
        return PatchTexel("custom_mesh_base", texture, ids[0]);
    };

    comp->SetColor(SZKLGZkgClr(255, 0, 0, 255));
    EXPECT_EQ(texel("patch_color"), (Float4{1, 0, 0, 1}));
    // The green push that follows finds no live assembly, so the texel stays red.
    mgr->RemoveMod(mod->GetGuid());
    comp->SetColor(SZKLGZkgClr(0, 255, 0, 255));
    EXPECT_EQ(texel("patch_color"), (Float4{1, 0, 0, 1})) << "a removed assembly takes no pushes";
    // After the recovery the same component reaches the table again, with blue.
    ASSERT_TRUE(mgr->RecoverMod(mod->GetGuid()));
    comp->SetColor(SZKLGZkgClr(0, 0, 255, 255));
    EXPECT_EQ(texel("patch_color"), (Float4{0, 0, 1, 1}));

    // The same world transform again after the object and then the project moved.
    const CZKIMTransf world = Translation(5, 6, 7);
    // The rounds start from the first placement, then move the object from x 1 to 2, then the
    // project from y 0 to 3. The patch translations are (4, 6, -93), (3, 6, -93) and (3, 3, -93).
    for (const auto& [object, project] : {std::pair(Translation(1, 0, 0), Translation(0, 0, 100)),
                                          std::pair(Translation(2, 0, 0), Translation(0, 0, 100)),
                                          std::pair(Translation(2, 0, 0), Translation(0, 3, 100))}) {
        mod->SetTransf(object);
        proj->SetTransf(project);
        // The world transform is the same in every round, so a setter that returned early on an
        // equal value would leave the patch of the round before.
        comp->SetTransf(world);
        const CZKIMTransf patch = world * (object * project).inverse();
        EXPECT_EQ(texel("patch_transf_row0"), RowOf(patch, 0));
        EXPECT_EQ(texel("patch_transf_row1"), RowOf(patch, 1));
        // The component's own copy of the patch must agree with what was pushed.
        EXPECT_EQ(static_cast<CZKDBComp*>(comp)->GetPatchTransf(), patch);
    }

    // Assembly GUIDs changed in place, naming one registered only afterwards.
    auto* later = new fake::TestMod;
    // The set is edited through the returned reference, without any call that tells the component.
    // The push must therefore look the GUIDs up anew, and at this point the named assembly is not
    // registered.
    comp->GetAssGuidSet() = {later->GetGuid()};
    comp->SetColor(SZKLGZkgClr(255, 255, 0, 255));
    EXPECT_EQ(texel("patch_color"), (Float4{0, 0, 1, 1})) << "no live assembly, no push";
    // Registering the assembly is enough: the next push finds it through the GUID already in the
    // set.
    Add(later);
    comp->SetColor(SZKLGZkgClr(0, 255, 255, 255));
    EXPECT_EQ(texel("patch_color"), (Float4{0, 1, 1, 1}));
}

// The counterpart of the batched case: with a single component, move, visibility and colour go to
// the scene object and its material, not to patch texels.
TEST_F(AssEngine, TheOnlyComponentOfAnObjectMovesHidesAndColoursTheWholeObject)
{
    proj->SetTransf(Translation(0, 0, 50));
    auto* mod = new fake::TestMod;
    mod->show = ShowOf(Triangles(2));
    CZKDBAss* ass = Add(mod);
    IZKDBComp* comp = mgr->CreateComp(proj);
    mod->AddComp(comp);
    Build(ass);
    ZKSmartUnigine::IZKUNSceneObject* object = Scene()->GetSceneObject(mod->GetGuid(), false);
    ASSERT_NE(object, nullptr);
    const std::string own = MaterialOfFirstSurface(Scene(), mod->GetGuid());
    // Makes sure there is a real name to compare with, since the helper returns an empty string
    // when it finds nothing.
    ASSERT_FALSE(own.empty());

    // The component is given a world transform. With the project at z 50 the object's own
    // transform becomes (3, 0, 0), while the scene object holds the full (3, 0, 50).
    comp->SetTransf(Translation(3, 0, 50));
    EXPECT_EQ(mod->GetTransf(), Translation(3, 0, 0));
    EXPECT_EQ(object->GetTransform(), Translation(3, 0, 50));
    comp->SetVisible(false);
    EXPECT_FALSE(object->IsVisible());
    comp->SetVisible(true);
    // The alpha of 128 is chosen to be below 255, so that the override material has to blend.
    comp->SetColor(SZKLGZkgClr(0, 255, 0, 128));
    const std::string coloured = MaterialOfFirstSurface(Scene(), mod->GetGuid());
    EXPECT_NE(coloured, own);
    const auto material = Unigine::Materials::get()->findMaterial(coloured.c_str());
    ASSERT_TRUE(material);
    EXPECT_EQ(material->getTransparent(), 2) << "a colour with alpha below 255 blends";
    // Clearing must bring back the very material from before the override, not an equal copy under
    // another name.
    comp->ClearColor();
    EXPECT_EQ(MaterialOfFirstSurface(Scene(), mod->GetGuid()), own);
}

// Two objects with an equal description end up with the same material, while an object that brings
// its own image gets one that no other object is given and that is deleted together with it.
TEST_F(AssEngine, EqualDescriptionsShareOneMaterialAndOwnImagesMakePrivateOnes)
{
    ZKSmartPyramid::SZKTLMat blue;
    blue.albedoColor = SZKLGZkgClr(0, 0, 255, 255);
    auto* first = new fake::TestMod;
    auto* second = new fake::TestMod;
    first->show = ShowOf(Triangles(1), blue);
    // The geometry calls differ and the description is the same, so the sharing can only come from
    // the description.
    second->show = ShowOf(Triangles(1, 5), blue);
    Build(Add(first));
    Build(Add(second));
    EXPECT_EQ(MaterialOfFirstSurface(Scene(), first->GetGuid()), MaterialOfFirstSurface(Scene(), second->GetGuid()));

    ZKSmartPyramid::SZKTLMat imaged = blue;
    imaged.name = L"decoded tile image";
    auto* own = new fake::TestMod;
    // The image is added under the name the description carries. The build then puts it into the
    // pretrans_image texture of this object's material.
    own->AddImage(imaged.name, 8, 4);
    own->show = ShowOf(Triangles(1), imaged);
    CZKDBAss* ownAss = Add(own);
    Build(ownAss);
    const std::string privateName = MaterialOfFirstSurface(Scene(), own->GetGuid());
    const auto material = Unigine::Materials::get()->findMaterial(privateName.c_str());
    ASSERT_TRUE(material);
    EXPECT_TRUE(material->getTextureImage(material->findTexture("pretrans_image")));
    // Asking for the same description again must give another GUID; otherwise a second object
    // would show this one's image.
    IZKDBDrawMgr* draw = mgr->GetDrawMgr();
    EXPECT_NE(CZKTLStrTool::CvtWStrToUtf8(draw->GetMatGuid(imaged).GetText()), privateName)
        << "the customised material is no longer handed out";
    // A removal can still be undone with RecoverMod, so the test saves and runs an update before
    // it expects the material to be gone.
    mgr->RemoveMod(own->GetGuid());
    ASSERT_TRUE(mgr->SaveChange());
    Update()->OnUpdate();
    EXPECT_FALSE(Unigine::Materials::get()->findMaterial(privateName.c_str()))
        << "the object's own material goes with it";
}

// Pairs each material type number with the name of its parent material. Types 0 and 9 share
// mesh_base.
TEST_F(AssEngine, MaterialsDeriveFromTheBaseOfTheirKind)
{
    const std::pair<int, const char*> kinds[] = {{0, "mesh_base"},         {1, "decal_base"},
                                                 {2, "gui_base"},          {3, "terrain_mesh_base"},
                                                 {4, "custom_mesh_base"},  {5, "vir_line"},
                                                 {6, "water_mesh_base"},   {9, "mesh_base"}};
    IZKDBDrawMgr* draw = mgr->GetDrawMgr();
    for (const auto& [kind, base] : kinds) {
        ZKSmartPyramid::SZKTLMat description;
        description.type = kind;
        // Gives each kind its own order, 1004 for kind 4 for example, so the check below shows
        // that the order reaches the material.
        description.order = 1000 + kind;
        const SZKFTGuid guid = draw->GetMatGuid(description);
        // Asking twice with an equal description must give the same GUID.
        EXPECT_EQ(draw->GetMatGuid(description), guid);
        ASSERT_TRUE(draw->LoadMat(guid, nullptr)) << kind;
        const auto material = Scene()->FindMaterial(guid);
        ASSERT_TRUE(material.IsValid()) << kind;
        EXPECT_STREQ(material.GetMatPtr()->getParent()->getName(), base) << kind;
        EXPECT_EQ(material.GetOrder(), 1000 + kind);
    }
    // LoadMat returns true for an unknown GUID too, so its result alone does not show that a
    // material exists; FindMaterial does.
    EXPECT_TRUE(draw->LoadMat(Guid(77), nullptr)) << "a GUID never handed out makes nothing";
    EXPECT_FALSE(Scene()->FindMaterial(Guid(77)).IsValid());
}

// Pins the limit from both sides: 25000 triangles stay in one mesh, and one more gives several.
TEST_F(AssEngine, LargeStaticGeometryIsSplitIntoSeveralMeshes)
{
    const std::pair<int, bool> cases[] = {{25000, false}, {25001, true}};
    for (const auto& [triangles, split] : cases) {
        auto* mod = new fake::TestMod;
        mod->show = ShowOf(Triangles(triangles));
        Build(Add(mod));
        const auto meshes = NodesOf(Scene(), mod->GetGuid(), Unigine::Node::OBJECT_MESH_STATIC);
        EXPECT_EQ(meshes.size() > 1, split) << triangles;
    }
}

TEST_F(AssEngine, DecalsWithVerticesAndSkinnedMeshesAreBuilt)
{
    auto* mod = new fake::TestMod;
    SZKDBShowItem decal;
    decal.geometry = Triangles(2);
    decal.radius = 25;
    // The second decal is left empty on purpose, so two go in and one node is expected.
    mod->show.decals = {decal, SZKDBShowItem()};
    ZKSmartPyramid::SZKTLSkeletalMeshInfo skin;
    ZKSmartPyramid::SZKTLSurfaceIndex key;
    skin.surfaces[key].AddGeoTrangle(Triangles(1));
    skin.bones = {{L"root", 0, -1, CZKIMTransf()}, {L"arm", 1, 0, Translation(1, 0, 0)}};
    ZKSmartPyramid::SZKTLAnimInfo wave;
    wave.name = L"wave";
    // The one animated joint is number 1, the arm. Its single list holds three transforms, which
    // move it in y from 0 to 2.
    wave.joints = {1};
    wave.frames = {{Translation(1, 0, 0), Translation(1, 1, 0), Translation(1, 2, 0)}};
    skin.animations = {wave};
    mod->show.skinned = {skin};
    Build(Add(mod));
    const auto decals = NodesOf(Scene(), mod->GetGuid(), Unigine::Node::DECAL_MESH);
    ASSERT_EQ(decals.size(), 1u) << "a decal without vertices is skipped";
    const auto skinned = NodesOf(Scene(), mod->GetGuid(), Unigine::Node::OBJECT_MESH_SKINNED);
    ASSERT_EQ(skinned.size(), 1u);
    EXPECT_EQ(Unigine::ObjectMeshSkinned::cast(skinned.front())->getNumAnimations(), 1);
}

// Goes through the primitive shapes and checks the border, the triangles and the placement each
// one gives. Only the box is also built in the engine; the others are read directly from the
// object.
TEST_F(AssEngine, PrimitivesBuildTheirShapeWithOneMaterial)
{
    auto* box = new CZKDBModPrimitives;
    box->SetBoxModel(ZKIM::GeometryPrimitiveResource::CZKIMVector(2, 4, 3));
    ZKSmartPyramid::SZKTLBorderInfo border;
    ASSERT_TRUE(box->GetBorderInfo(border));
    // The outline is closed: four corners and the first one again. A 2 by 4 box is centred in x
    // and y, so it starts at (-1, -2), and it stands on z 0 with its height of 3.
    EXPECT_EQ(border.border.size(), 5u);
    EXPECT_EQ(border.border.front(), CZKIMPosition(-1, -2, 0));
    EXPECT_EQ(border.border.back(), CZKIMPosition(-1, -2, 0));
    EXPECT_EQ(border.height, 3);
    auto info = std::make_shared<SZKDBShowInfo>();
    // Waiting on the result comes first, because the show data may be read only once it has been
    // filled in.
    ASSERT_EQ(box->GetShowInfo(info).get(), L"");
    ASSERT_EQ(info->surfaces.size(), 1u);
    const ZKSmartPyramid::SZKTLSurfaceIndex& key = info->surfaces.begin()->first;
    EXPECT_EQ(key.code1, 0) << "no collision";
    EXPECT_EQ(key.mat.albedoColor, SZKLGZkgClr(255, 0, 0, 255));
    EXPECT_EQ(key.mat.materialMask, 1);
    EXPECT_TRUE(key.mat.comTransparent);
    EXPECT_FALSE(key.mat.twoSidedFace);
    Build(Add(box));
    EXPECT_EQ(NodesOf(Scene(), box->GetGuid(), Unigine::Node::OBJECT_MESH_STATIC).size(), 1u);

    CZKDBModPrimitives plane;
    // Sides of 2 and 6 put the corners at x 1 and y 3 from the centre. The third argument does not
    // show up as a height, which stays 0.
    plane.SetPlaneModel(2, 6, 9);
    info = std::make_shared<SZKDBShowInfo>();
    plane.GetShowInfo(info).get();
    const auto& set = info->surfaces.begin()->second.trangleMap.begin()->second;
    // Two triangles that share the diagonal from corner 0 to corner 2.
    EXPECT_EQ(set.indices, (std::vector<std::int32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(set.positions[2], CZKIMPosition(1, 3, 0));
    ASSERT_TRUE(plane.GetBorderInfo(border));
    EXPECT_EQ(border.height, 0);

    CZKDBModPrimitives sphere;
    // The sphere is centred on the origin, so radius 5 gives a bottom of -5 and a height of 10.
    sphere.SetSphereModel(5, 16, 8);
    ASSERT_TRUE(sphere.GetBorderInfo(border));
    EXPECT_EQ(border.bottom, -5);
    EXPECT_EQ(border.height, 10);

    CZKDBModPrimitives capsule;
    capsule.SetCapsuleModel(1, 2, 8, 8);
    info = std::make_shared<SZKDBShowInfo>();
    capsule.GetShowInfo(info).get();
    // The surface entry itself must exist, since it is read through begin(); only its triangle map
    // is empty.
    EXPECT_TRUE(info->surfaces.begin()->second.trangleMap.empty()) << "the batch is there, empty";

    // The square's XY plane goes onto the plane through the centre with the normal.
    using ZKIM::GeometryPrimitiveResource::CZKIMVector;
    // Covers the untilted case, a quarter turn, a negative axis and a slanted normal that is not
    // of unit length.
    const CZKIMVector normals[] = {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}, {1, 1, 1}};
    for (CZKIMVector normal : normals) {
        SCOPED_TRACE(std::to_string(normal.GetX()) + "," + std::to_string(normal.GetY()) + "," +
                     std::to_string(normal.GetZ()));
        CZKDBModPrimitives tilted;
        const CZKIMPosition centre(5, -2, 10);
        // The polygon gets the normal as listed, so (1, 1, 1) arrives with a length of about 1.73.
        // The loop's copy is normalised only afterwards, for the comparisons.
        tilted.SetPolygon(centre, normal, 4);
        normal.Normalise();
        const CZKIMTransf transf = tilted.GetTransf();
        EXPECT_TRUE((CZKIMVector(0, 0, 1) * transf).IsEqual(normal, 1e-9)) << "the square faces along the normal";
        EXPECT_EQ(CZKIMPosition(0, 0, 0) * transf, centre);
        // A side of 4 puts the corners at 2 on both axes, so each lies sqrt(4 + 4) = sqrt(8) from
        // the centre.
        for (const CZKIMPosition corner : {CZKIMPosition(2, 2, 0), CZKIMPosition(-2, 2, 0), CZKIMPosition(2, -2, 0)}) {
            const CZKIMPosition placed = corner * transf;
            const CZKIMVector offset(placed.GetX() - centre.GetX(), placed.GetY() - centre.GetY(),
                                     placed.GetZ() - centre.GetZ());
            // The dot product with the unit normal is the corner's distance from the plane.
            EXPECT_NEAR(offset.GetX() * normal.GetX() + offset.GetY() * normal.GetY() + offset.GetZ() * normal.GetZ(),
                        0.0, 1e-9)
                << "a corner lies in the plane";
            EXPECT_NEAR(offset.len(), std::sqrt(8.0), 1e-9) << "at its distance from the centre";
        }
    }

    CZKDBModPrimitives square;
    square.SetPolygon(CZKIMPosition(0, 0, 10), ZKIM::GeometryPrimitiveResource::CZKIMVector(0, 0, 1), 4);
    EXPECT_EQ(square.GetTransf().translation(), ZKIM::GeometryPrimitiveResource::CZKIMVector(0, 0, 10));
    ASSERT_TRUE(square.GetBorderInfo(border));
    ZKSmartZkg::SZKLGZkgGeoPipe pipe;
    pipe.points = {CZKIMPosition(0, 0, 0), CZKIMPosition(0, 0, 5)};
    pipe.radius = 1;
    // The border was read while the object was a polygon, and is compared with the one it gives
    // after becoming a pipe.
    square.SetPipeModel(pipe);
    ZKSmartPyramid::SZKTLBorderInfo after;
    ASSERT_TRUE(square.GetBorderInfo(after));
    EXPECT_EQ(after.border, border.border) << "a pipe leaves the border as it was";
    EXPECT_EQ(after.height, border.height);
}

// The wrapper deletes its engine object when it is destroyed, unless a world load has deleted that
// object already. Then it must give null and leave the new world's objects alone.
TEST_F(AssEngine, VirtualObjectWrapperOwnsItsObjectUntilAWorldLoadTakesIt)
{
    ZKSmartUnigine::IZKUNEngineMgr* engine = Engine()->GetEngineMgr();
    auto gizmo = std::make_unique<CZKDBModVirObj>(Engine().Get(), ZKSmartUnigine::IZKUNVirObj::RotateGizmo);
    EXPECT_NE(gizmo->GetEditorManipulator(), nullptr);
    // An accessor for another kind than the wrapper's own gives null.
    EXPECT_EQ(gizmo->GetVirVisulizer(), nullptr);
    auto animation = std::make_unique<CZKDBModVirObj>(Engine().Get(), ZKSmartUnigine::IZKUNVirObj::Animation);
    // The animation accessor gives null even for this kind, although the type is reported
    // correctly.
    EXPECT_EQ(animation->GetUNVirAnimation(), nullptr);
    EXPECT_EQ(animation->GetVirObjType(), ZKSmartUnigine::IZKUNVirObj::Animation);
    auto shapes = std::make_unique<CZKDBModVirObj>(Engine().Get(), ZKSmartUnigine::IZKUNVirObj::Visualizer);
    ASSERT_NE(shapes->GetVirVisulizer(), nullptr);
    EXPECT_EQ(shapes->GetVirVisulizer()->ownerGuid, shapes->GetGuid());
    // Counted just before the reset, so the check holds however many other visualizers exist.
    const std::size_t visualizers = engine->GetVirObjsOfType(ZKSmartUnigine::IZKUNVirObj::Visualizer).size();
    shapes.reset();
    EXPECT_EQ(engine->GetVirObjsOfType(ZKSmartUnigine::IZKUNVirObj::Visualizer).size(), visualizers - 1);
    // For type value 8 the wrapper can still be constructed, but it has no primitive behind it.
    CZKDBModVirObj none(Engine().Get(), ZKSmartUnigine::IZKUNVirObj::EZKUNVirObjType(8));
    EXPECT_EQ(none.GetVirPrimitive(), nullptr);

    // A world load deletes every virtual object behind the wrappers' backs.
    WriteWorld("virobj_reload");
    Engine()->LoadWorld(L"virobj_reload");
    Engine().Frame();
    // Made after the load and of the same kind as the stale wrapper, so it would be the one to
    // suffer if the old wrapper still acted on its former object.
    auto fresh = std::make_unique<CZKDBModVirObj>(Engine().Get(), ZKSmartUnigine::IZKUNVirObj::RotateGizmo);
    EXPECT_EQ(gizmo->GetEditorManipulator(), nullptr);
    EXPECT_NE(fresh->GetEditorManipulator(), nullptr);
    // Destroying the stale wrapper must skip the deletion, because its object went with the old
    // world.
    gizmo.reset();
    EXPECT_NE(fresh->GetEditorManipulator(), nullptr) << "the stale wrapper deleted nothing of the new world";
}
