/*
 * Checks how holes are cut into a terrain: footprints become clipping planes in images of the
 * terrain material, a list on an inherited material names the holes that apply to it, and a mesh
 * of walls and floor lines the opening. The SceneHoles tests drive a CZKUNSceneHoles of their own
 * and read its images and geometry directly. The SceneHolesTest tests go through the scene
 * manager, where a mesh is queued first and exists only after the next frame. Both share one
 * fixture with a flat terrain at height 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/engine/wrap/intersect/WorldIntersect.h"
#include "core/engine/wrap/intersect/tests/IntersectFixture.h"
#include "core/engine/scene/manager/CZKUNSceneHoles.h"
#include "core/engine/scene/manager/CZKUNSceneManager.h"
#include "core/engine/scene/manager/tests/TestGuid.h"
#include "core/engine/wrap/mat/CZKUNMat.h"
#include "core/engine/wrap/util/MaterialUtils.h"
#include "platform/engine/Materials.h"
#include "platform/engine/Render.h"
#include "testing/engine/LogCapture.h"

using namespace ZKSmartUnigine;
using Unigine::Ptr;
using Unigine::Math::dvec3;
using Unigine::Math::vec3;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKSmartFormat::SZKFTGuid;
using ZKSmartPyramid::SZKTLHoleInfo;

namespace {

// Narrows the text character by character, which is right only for ASCII. Material and node names
// are compared with the result, so it must match the names the scene code gives them.
std::string Name(const SZKFTGuid& guid) {
    const std::wstring text = guid.GetText();
    return std::string(text.begin(), text.end());
}

// A closed ring from (x, y) going size east, then north, west and south.
SZKTLHoleInfo Square(double x, double y, double size, double bottom = -3.0, double height = 6.0) {
    // The first point is repeated at the end, so five points describe four sides. With the default
    // bottom of -3 and height of 6 the prism reaches from -3 to 3, and the terrain at height 0
    // passes through it.
    SZKTLHoleInfo hole;
    hole.border = {CZKIMPosition(x, y, 0), CZKIMPosition(x + size, y, 0), CZKIMPosition(x + size, y + size, 0),
                   CZKIMPosition(x, y + size, 0), CZKIMPosition(x, y, 0)};
    hole.bottom = bottom;
    hole.height = height;
    return hole;
}

// A missing image is recorded as a failure, and a default pixel is returned so that the test can
// go on without a null dereference.
Unigine::Image::Pixel Texel(const Ptr<Unigine::Material>& material, const char* texture, int x, int y) {
    const Ptr<Unigine::Image> image = material->getTextureImage(material->findTexture(texture));
    EXPECT_TRUE(image);
    return image ? image->get2D(x, y) : Unigine::Image::Pixel();
}

// A flat 20 x 20 terrain at height 0 under the context's scene manager, and
// holes of the test's own.
class SceneHolesTest : public IntersectTest {
protected:
    // The base class must run first because it provides m_context, from which both the scene
    // manager and the test's own holes are made. If an assertion fails here, GoogleTest skips the
    // test body but still runs TearDown.
    void SetUp() override {
        IntersectTest::SetUp();
        m_scene = dynamic_cast<CZKUNSceneManager*>(m_context->GetSceneManager());
        ASSERT_TRUE(m_scene);
        m_holes = std::make_unique<CZKUNSceneHoles>(m_context.get());
        m_holes->Init();
        m_terrain = FlatTerrain("ground", 5, 5.0f);
        m_terrainMaterial = Unigine::Materials::get()->findMaterial("terrain_mesh_base");
        ASSERT_TRUE(m_terrainMaterial);
    }
    // Everything that hangs on the context goes before the base class tears down. After a failed
    // SetUp m_added is empty, so a null m_scene is not touched.
    void TearDown() override {
        m_holes.reset();
        for (const SZKFTGuid& guid : m_added) m_scene->RemoveHole(guid);
        IntersectTest::TearDown();
    }
    void Add(const SZKFTGuid& guid, const SZKTLHoleInfo& hole, bool walls) { m_holes->Add(guid, hole, walls); }
    // Notes the GUID so that TearDown can take the hole out of the scene again. A test may have
    // removed it already, in which case RemoveHole is called for it a second time.
    void AddToScene(const SZKFTGuid& guid, const SZKTLHoleInfo& hole, bool walls) {
        m_scene->AddHole(guid, hole, walls);
        m_added.push_back(guid);
    }
    // The object below the terrain surface at (x, y) when it is the hole's mesh.
    static Ptr<Unigine::Object> HoleMesh(const SZKFTGuid& guid, double x, double y) {
        // The segment starts at -0.5, just under the terrain at height 0, so the terrain itself is
        // not hit, and it runs far below the floor at -3. Whatever else it meets counts only if it
        // bears the hole's GUID as its name.
        const Ptr<Unigine::Object> hit = IntersectWorldBySegment(dvec3(x, y, -0.5), dvec3(x, y, -50), nullptr, -1);
        return hit && Name(guid) == hit->getName() ? hit : Ptr<Unigine::Object>();
    }

    // Points into the scene manager of m_context and is not owned here, unlike m_holes, which the
    // fixture owns and frees.
    CZKUNSceneManager* m_scene = nullptr;
    std::unique_ptr<CZKUNSceneHoles> m_holes;
    Ptr<Unigine::ObjectTerrain> m_terrain;
    Ptr<Unigine::Material> m_terrainMaterial;
    // Holds just the holes added through AddToScene; those added through Add go away with m_holes.
    std::vector<SZKFTGuid> m_added;
};

// The holes part on its own.
using SceneHoles = SceneHolesTest;

TEST_F(SceneHoles, HoleImagesFollowGuidOrder) {
    Add(TestGuid(5), Square(2, 2, 2), false);
    EXPECT_EQ(m_holes->GetIndex(TestGuid(5)), 0);
    Unigine::Image::Pixel index = Texel(m_terrainMaterial, "hole_index", 0, 0);
    // The first channel is where the hole's planes start in hole_plane and the second is how many
    // there are: four sides plus bottom and top make 6.
    EXPECT_EQ(index.f[0], 0.0f);
    EXPECT_EQ(index.f[1], 6.0f) << "four sides, bottom and top";
    EXPECT_EQ(index.f[2], 1.0f);
    EXPECT_EQ(index.f[3], 0.0f);

    // Inside the prism every plane is negative; (3, 3, 0) lies inside.
    for (int p = 0; p < 6; ++p) {
        SCOPED_TRACE(p);
        const Unigine::Image::Pixel plane = Texel(m_terrainMaterial, "hole_plane", p, 0);
        // A plane is stored as a, b, c, d, and a * x + b * y + c * z + d is negative on its inner
        // side. A point is inside the prism only if this holds for all six planes.
        EXPECT_LT(plane.f[0] * 3 + plane.f[1] * 3 + plane.f[2] * 0 + plane.f[3], 0.0f);
    }

    // Indices follow GUID order and not the order of adding, so an index may change whenever a
    // hole is added or removed. Guid 2 takes index 0 with planes 0 to 5, and guid 5 moves to index
    // 1 with its planes from 6 on.
    Add(TestGuid(2), Square(10, 10, 3), false);
    EXPECT_EQ(m_holes->GetIndex(TestGuid(2)), 0);
    EXPECT_EQ(m_holes->GetIndex(TestGuid(5)), 1) << "a GUID that orders first shifts the others";
    index = Texel(m_terrainMaterial, "hole_index", 1, 0);
    EXPECT_EQ(index.f[0], 6.0f);
    EXPECT_EQ(index.f[1], 6.0f);

    // A registered GUID keeps its first footprint.
    m_holes->Add(TestGuid(2), Square(0, 0, 1), false);
    // The refused second footprint would show only once the images are built again. Adding and
    // removing guid 9 forces that, and the first plane of guid 2 must come out with the same
    // distance as before.
    const Unigine::Image::Pixel plane = Texel(m_terrainMaterial, "hole_plane", 0, 0);
    Add(TestGuid(9), Square(0, 0, 1), false);
    m_holes->Remove(TestGuid(9));
    EXPECT_EQ(Texel(m_terrainMaterial, "hole_plane", 0, 0).f[3], plane.f[3]);
    EXPECT_EQ(m_holes->GetIndex(TestGuid(9)), -1);

    m_holes->Remove(TestGuid(2));
    EXPECT_EQ(m_holes->GetIndex(TestGuid(5)), 0);
    EXPECT_EQ(m_holes->GetIndex(TestGuid(2)), -1);
}

TEST_F(SceneHoles, MaterialListNamesTheHoleIndices) {
    // SetMaterialHoles finds the material by the text of its GUID, so it is created under that
    // name.
    const Ptr<Unigine::Material> material = FindOrInheritMaterial(Name(TestGuid(100)), "terrain_mesh_base");
    Add(TestGuid(3), Square(2, 2, 2), false);
    Add(TestGuid(4), Square(8, 8, 2), false);
    // The first texel of hole_id starts with the number of holes, and the texels after it hold
    // their indices. Guid 3 has index 0 and guid 4 index 1, and they appear in that order although
    // the call names guid 4 first.
    m_holes->SetMaterialHoles(TestGuid(100), {TestGuid(4), TestGuid(3), TestGuid(77)});
    EXPECT_EQ(material->getState("hole"), 1);
    const Unigine::Image::Pixel count = Texel(material, "hole_id", 0, 0);
    EXPECT_EQ(count.f[0], 2.0f) << "an unregistered hole is left out";
    EXPECT_EQ(count.f[1], 1.0f);
    EXPECT_EQ(count.f[2], 1.0f);
    EXPECT_EQ(count.f[3], 0.0f);
    EXPECT_EQ(Texel(material, "hole_id", 1, 0).f[0], 0.0f);
    EXPECT_EQ(Texel(material, "hole_id", 2, 0).f[0], 1.0f);

    // Turning the cutting off keeps the list.
    const Ptr<Unigine::Image> list = material->getTextureImage(material->findTexture("hole_id"));
    // An empty list only switches the "hole" state off. The material keeps the very same image,
    // which the pointer comparison shows.
    m_holes->SetMaterialHoles(TestGuid(100), {});
    EXPECT_EQ(material->getState("hole"), 0);
    EXPECT_EQ(material->getTextureImage(material->findTexture("hole_id")), list);

    m_holes->SetMaterialHoles(TestGuid(101), {TestGuid(3)});  // no such material: nothing happens
    EXPECT_FALSE(Unigine::Materials::get()->findMaterial(Name(TestGuid(101)).c_str()));
    // Materials is a singleton that outlives the test, so the material is removed here and cannot
    // turn up in a later one.
    Unigine::Materials::get()->removeMaterial(material->getGUID(), 0);
}

TEST_F(SceneHoles, PlanesBeyondTheImageLeaveTheHoleOut) {
    SZKTLHoleInfo huge;
    const int points = 256 * 256;  // as many sides as the plane image holds, plus bottom and top
    for (int i = 0; i <= points; ++i) {
        // The modulo makes the last point use angle 0 exactly, so the ring closes without a
        // rounding gap. The sides alone number 65536, and bottom and top bring the planes to
        // 65538, two more than the image holds.
        const double angle = 2.0 * M_PI * (i % points) / points;
        huge.border.push_back(CZKIMPosition(10 + 5 * std::cos(angle), 10 + 5 * std::sin(angle), 0));
    }
    huge.bottom = -1;
    huge.height = 2;
    const LogCapture log;
    Add(TestGuid(1), huge, false);
    Add(TestGuid(2), Square(2, 2, 2), false);
    ASSERT_EQ(log.warnings.size(), 2u) << "once for each rebuild of the images";
    EXPECT_NE(log.warnings[0].find("cuts nothing"), std::string::npos) << log.warnings[0];
    // The oversized hole stays registered but has no index, and it takes none from the others:
    // guid 2 gets index 0 and its usual 6 planes.
    EXPECT_EQ(m_holes->GetIndex(TestGuid(1)), -1);
    EXPECT_EQ(m_holes->GetIndex(TestGuid(2)), 0);
    EXPECT_EQ(Texel(m_terrainMaterial, "hole_index", 0, 0).f[1], 6.0f);
}

TEST_F(SceneHoles, WallsStandOnColumnsOneUnitApart) {
    SZKTLHoleInfo hole;
    hole.border = {CZKIMPosition(2, 2, 0), CZKIMPosition(4.5, 2, 0), CZKIMPosition(4.5, 2.5, 0),
                   CZKIMPosition(2, 2, 0)};
    hole.bottom = -3;
    hole.height = 6;
    const CZKUNSceneHoles::SZKUNHoleRecord record{hole, true};
    ZKSmartZkg::SZKLGZkgGeoTrangle walls;
    ASSERT_TRUE(m_holes->BuildWalls(record, walls));

    // First edge, 2.5 long: columns at 0, 1 and the end at 2.5; four triangles.
    const double expectedU[] = {0.0, 1.0 / 25.6, 2.5 / 25.6};
    // Each column adds two vertices, the surface point first and the foot second. No column stands
    // at 2, where only 0.5 would be left to the end. Textures repeat every 25.6 units: u is the
    // distance along the footprint, and v the height above the bottom, here 3 / 25.6 at the
    // surface and 0 at the foot.
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        const CZKIMPosition& surface = walls.positions[2 * c];
        const CZKIMPosition& foot = walls.positions[2 * c + 1];
        EXPECT_NEAR(surface.GetX(), 2.0 + (c == 2 ? 2.5 : c), 1e-9);
        EXPECT_NEAR(surface.GetZ(), 0.0, 1e-5);
        EXPECT_EQ(foot.GetZ(), -3.0);
        EXPECT_NEAR(walls.uvs[2 * c].u, expectedU[c], 1e-12);
        EXPECT_NEAR(walls.uvs[2 * c].v, 3.0 / 25.6, 1e-6);
        EXPECT_EQ(walls.uvs[2 * c + 1].v, 0.0);
    }
    const std::vector<std::int32_t> first = {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5};
    ASSERT_GE(walls.indices.size(), first.size());
    // Each gap between two columns is filled by two triangles. Columns 0 and 1 give 0, 1, 2 and 2,
    // 1, 3; the next gap repeats this with every index raised by 2.
    EXPECT_EQ(std::vector<std::int32_t>(walls.indices.begin(), walls.indices.begin() + 12), first);

    // The second edge, 0.5 long, has its end column only and no triangles; the
    // third, about 2.55 long, starts at vertex 8.
    EXPECT_EQ(walls.positions.size(), 6u + 2u + 6u);
    EXPECT_EQ(walls.indices.size(), 12u + 0u + 12u);
    EXPECT_EQ(walls.indices[12], 8);
    // Vertex 6 is the end column of the second edge, at 2.5 + 0.5 = 3 units along the footprint.
    EXPECT_NEAR(walls.uvs[6].u, 3.0 / 25.6, 1e-12) << "u runs on along the footprint";

    // A column outside the terrain meets no surface.
    const CZKUNSceneHoles::SZKUNHoleRecord outside{Square(-5, -5, 2), true};
    ZKSmartZkg::SZKLGZkgGeoTrangle none;
    // The terrain covers 0 to 20, so the corner at (-5, -5) finds no surface height, and the build
    // fails as a whole.
    EXPECT_FALSE(m_holes->BuildWalls(outside, none));
}

TEST_F(SceneHoles, FloorLiesAtTheBottomWithTexturesFromTheLowerCorner) {
    const CZKUNSceneHoles::SZKUNHoleRecord record{Square(2, 3, 4, -2.5), true};
    ZKSmartZkg::SZKLGZkgGeoTrangle floor;
    ASSERT_TRUE(m_holes->BuildFloor(record, floor));
    ASSERT_EQ(floor.positions.size(), 4u) << "the closing point is not used";
    EXPECT_EQ(floor.indices.size(), 6u);
    for (const CZKIMPosition& p : floor.positions) EXPECT_EQ(p.GetZ(), -2.5);
    EXPECT_EQ(floor.uvs[0].u, 0.0);
    // Texture coordinates count from the footprint's lower corner (2, 3). The opposite corner (6,
    // 7) therefore gets 4 / 25.6 in both directions, whatever the hole's place in the world.
    EXPECT_EQ(floor.uvs[2].u, 4.0 / 25.6);
    EXPECT_EQ(floor.uvs[2].v, 4.0 / 25.6);
}

TEST_F(SceneHolesTest, QueuedMeshesAreBuiltOnTheNextFrame) {
    AddToScene(TestGuid(1), Square(4, 4, 3), true);
    AddToScene(TestGuid(2), Square(12, 12, 2), false);
    m_scene->BuildHoleMesh(TestGuid(1));
    m_scene->BuildHoleMesh(TestGuid(2));
    m_scene->BuildHoleMesh(TestGuid(3));  // not registered
    // BuildHoleMesh only queues the GUID, so there is nothing to hit until Frame has run. Guid 2
    // has no walls and guid 3 is unknown, and neither leads to a mesh.
    EXPECT_FALSE(HoleMesh(TestGuid(1), 5.5, 5.5));
    Frame();
    const auto mesh = Unigine::ObjectMeshStatic::cast(HoleMesh(TestGuid(1), 5.5, 5.5));
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->getNumSurfaces(), 2) << "walls, then floor";
    EXPECT_FALSE(HoleMesh(TestGuid(2), 13, 13)) << "a hole without walls";
    const CZKUNMat material(mesh->getMaterial(0));
    const ZKSmartZkg::SZKLGZkgClr colour = material.GetAlbedoColor();
    EXPECT_EQ(colour.r, 237);
    EXPECT_EQ(colour.g, 189);
    EXPECT_EQ(colour.b, 101);
    EXPECT_EQ(colour.a, 255);
    EXPECT_TRUE(material.IsTwoSidedFace());

    m_scene->SetHoleMaskImage(TestGuid(1), L"holes/wall.png");
    // The image reaches the existing mesh at once, with no frame in between. It is also
    // remembered, since the mesh built anew below carries it too.
    EXPECT_EQ(CZKUNMat(mesh->getMaterial(0)).GetAlbedoTexture(), "holes/wall.png");
    m_scene->BuildHoleMesh(TestGuid(1));
    Frame();
    const auto rebuilt = Unigine::ObjectMeshStatic::cast(HoleMesh(TestGuid(1), 5.5, 5.5));
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(CZKUNMat(rebuilt->getMaterial(0)).GetAlbedoTexture(), "holes/wall.png");

    // Removal takes the mesh away immediately and does not wait for a frame.
    m_scene->RemoveHole(TestGuid(1));
    EXPECT_FALSE(HoleMesh(TestGuid(1), 5.5, 5.5));
}

TEST_F(SceneHolesTest, HoleCutsItsPrismOutOfTheTerrainAndShowsWallsAndFloor) {
    constexpr int kSize = 64;
    // The cut goes into an inherited material, set on all surfaces of the terrain, so the list of
    // holes does not end up in the shared base.
    const Ptr<Unigine::Material> cut = FindOrInheritMaterial(Name(TestGuid(100)), "terrain_mesh_base");
    m_terrain->setMaterial(cut, "*");
    AddToScene(TestGuid(1), Square(6, 6, 8), true);
    m_scene->SetMaterialHoles(TestGuid(100), {TestGuid(1)});
    const Ptr<Unigine::Camera> camera = Unigine::Camera::create();
    camera->setProjection(Unigine::Math::perspective(60.0f, 1.0f, 0.1f, 1000.0f));
    camera->setModelview(Unigine::Math::lookAt(dvec3(10, 10, 20), dvec3(10, 10, 0), dvec3(0, 1, 0)));
    // Every call renders into a new image, and the pixels are copied out as values, so ground can
    // still be compared after image has been replaced.
    const auto render = [&] {
        const Ptr<Unigine::Image> image = Unigine::Image::create();
        EXPECT_TRUE(Unigine::Render::get()->renderImage2D(camera, image, kSize, kSize));
        return image;
    };
    // 20 units above, the view spans about 23 units (2.8 pixels a unit): the
    // terrain (0-20) covers pixels 5-59, the hole (6-14) pixels 21-43.
    Ptr<Unigine::Image> image = render();
    const Unigine::Image::Pixel hole = image->get2D(kSize / 2, kSize / 2);
    // Pixel 10 lies about 21.5 pixels left of the centre, or 7.8 units, which is x = 2.2: on the
    // terrain but outside the hole, which starts at 6.
    const Unigine::Image::Pixel ground = image->get2D(10, kSize / 2);
    EXPECT_EQ(ground.i[3], 255) << "terrain outside the hole";
    EXPECT_EQ(hole.i[3], 0) << "the prism is cut out";
    // Eight pixels off the centre are about 2.9 units, still within the hole's half width of 4, so
    // the opening is more than a single point.
    EXPECT_EQ(image->get2D(kSize / 2 + 8, kSize / 2 - 8).i[3], 0);

    m_scene->BuildHoleMesh(TestGuid(1));
    Frame();
    image = render();
    const Unigine::Image::Pixel floor = image->get2D(kSize / 2, kSize / 2);
    EXPECT_EQ(floor.i[3], 255) << "the floor closes the hole";
    // The default wall and floor colour has red 237 and blue 101, so red must stay clearly ahead
    // of blue even after lighting.
    EXPECT_GT(floor.i[0], floor.i[2] + 20) << "earth colour";
    EXPECT_EQ(image->get2D(10, kSize / 2).i[0], ground.i[0]) << "the terrain outside is unchanged";
    Unigine::Materials::get()->removeMaterial(cut->getGUID(), 0);
}

}  // namespace
