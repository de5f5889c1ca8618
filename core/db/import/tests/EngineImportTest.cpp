// Native model imports on the headless engine: the tiles of a tiled import
// streamed back by the project's tiled-model provider, and the engine-mesh
// export loaded by the engine.
#include <chrono>
#include <cmath>
#include <filesystem>
#include <set>
#include <thread>

#include "core/db/import/tests/ImportEngineFixture.h"
#include "core/db/model/CZKDBMod.h"
#include "core/db/project/CZKDBUpdateMgr.h"
#include "core/engine/api/IZKUNEngineMgr.h"
#include "core/engine/scene/manager/IZKUNSceneManager.h"
#include "core/engine/scene/object/IZKUNSceneObject.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/engine/Materials.h"
#include "platform/engine/World.h"
#include "testing/engine/context/SharedEngine.h"

namespace ImportTest {
namespace {

namespace fs = std::filesystem;
using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;

// The tests aim the camera with LookDownFrom, let Settle run frames until streaming calms down,
// and judge the result by world boxes alone. The camera has to be placed before Settle is called,
// since Settle only waits and never moves it.
class EngineImport : public ImportEngineFixture
{
protected:
    // An object that reports no world box is skipped, so the count can be lower than the number of
    // scene objects and an empty result does not prove an empty scene.
    std::vector<CZKIMBoundingBox> Shown() const
    {
        std::vector<ZKSmartUnigine::IZKUNSceneObject*> objects;
        SharedEngine()->GetSceneManager()->GetSceneObjects(objects);
        std::vector<CZKIMBoundingBox> boxes;
        for (auto* object : objects) {
            CZKIMBoundingBox box;
            if (object->GetWorldBoundBox(box))
                boxes.push_back(box);
        }
        return boxes;
    }
    // The view runs straight down -Z, so the up vector must be something other than Z; +Y keeps
    // the orientation well defined.
    void LookDownFrom(const CZKIMPosition& eye) const
    {
        ZKSmartUnigine::IZKUNEngineMgr* engine = SharedEngine()->GetEngineMgr();
        engine->SetCameraProjection(60.0f, 1.0f, 50000.0f);
        engine->SetCameraPosition(eye);
        engine->SetCameraDirection(CZKIMVector(0, 0, -1), CZKIMVector(0, 1, 0));
    }
    // Frames until nothing is queued and the shown set kept its size for a while.
    std::vector<CZKIMBoundingBox> Settle() const
    {
        auto* update = static_cast<CZKDBUpdateMgr*>(mgr->GetUpdateMgr());
        // The deadline bounds the wait. Running into it is not reported: the caller gets whatever
        // is shown by then and has to assert on it.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::size_t last = 0;
        int quiet = 0;
        while (std::chrono::steady_clock::now() < end && quiet < 40) {
            SharedEngine().Frame();
            const std::size_t shown = Shown().size();
            // Counts calm frames in a row, and one busy frame starts again at zero: sizes 0, 3, 3,
            // 3, 5 with no queued operations give 0, 0, 1, 2, 0. An empty scene never counts as
            // calm, so it uses up the whole time limit instead of returning before the first tile
            // arrives.
            quiet = update->GetOpCount() == 0 && shown == last && shown > 0 ? quiet + 1 : 0;
            last = shown;
            // Spaces the frames out, so the 40 calm ones span at least 40 milliseconds rather than
            // passing in an instant.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return Shown();
    }
};

bool Covers(const std::vector<CZKIMBoundingBox>& boxes, double x, double y)
{
    for (const CZKIMBoundingBox& box : boxes) {
        // Only X and Y are compared, with one unit of tolerance on each side: a box from 0 to 10
        // covers -1 to 11. Height plays no part.
        if (x >= box.LowPt().GetX() - 1 && x <= box.HighPt().GetX() + 1 && y >= box.LowPt().GetY() - 1 &&
            y <= box.HighPt().GetY() + 1)
            return true;
    }
    return false;
}

// The root node of an export below the engine data path, its materials loaded.
Unigine::Ptr<Unigine::Node> LoadExport(const std::wstring& target, const std::string& sub)
{
    // The folder is listed by its full path, but the engine is handed names relative to its data
    // path, such as "Exports/Block/a.mat".
    const fs::path folder = fs::path(Narrow(target)) / sub;
    std::string node;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string file = sub + "/" + entry.path().filename().string();
        if (entry.path().extension() == ".mat")
            Unigine::Materials::get()->loadMaterial(file.c_str());
        // The node is only remembered here and loaded after the loop, because directory order is
        // unspecified and the materials have to be loaded first. With several node files the last
        // one visited wins.
        if (entry.path().extension() == ".node")
            node = file;
    }
    // A folder without a node file gives a null pointer, which the caller has to check.
    return node.empty() ? Unigine::Ptr<Unigine::Node>() : Unigine::World::get()->loadNode(node.c_str());
}

// Every normal of the object's mesh, surface after surface.
std::vector<Unigine::Math::vec3> NormalsOf(const Unigine::Ptr<Unigine::Node>& node)
{
    std::vector<Unigine::Math::vec3> normals;
    const auto object = node.dynamicAs<Unigine::ObjectMesh>();
    const auto mesh = Unigine::Mesh::create();
    // A node that is no mesh object, or whose mesh cannot be read, gives an empty list, so callers
    // must assert that there are normals before comparing.
    if (!object || !object->getMesh(mesh))
        return normals;
    for (int surface = 0; surface < mesh->getNumSurfaces(); ++surface)
        for (int i = 0; i < mesh->getNumNormals(surface); ++i)
            normals.push_back(mesh->getNormal(i, surface));
    return normals;
}

// Measures along X only; an empty list gives 0.
double Widest(const std::vector<CZKIMBoundingBox>& boxes)
{
    double widest = 0.0;
    for (const CZKIMBoundingBox& box : boxes)
        widest = std::max(widest, box.HighPt().GetX() - box.LowPt().GetX());
    return widest;
}

TEST_F(EngineImport, TiledImportIsStreamedBackByTheProvider)
{
    SZkgCityBlock block;
    block.cuts = 2;
    ASSERT_TRUE(proj->ImportZkgAsTiles(WriteBlock(block), SZKDBImptZkgOpt())) << LastError();
    // The whole import is represented by a single provider model, not by one model per component
    // or tile.
    ASSERT_EQ(Mods(L"ZKTILE_PROVIDER").size(), 1u);

    LookDownFrom(CZKIMPosition(20, 20, 4000));
    const std::vector<CZKIMBoundingBox> far = Settle();
    ASSERT_FALSE(far.empty());
    // The second view comes down from 4000 to 25 above the origin in the same scene, so the
    // provider has to adapt what is already loaded.
    LookDownFrom(CZKIMPosition(0, 0, 25));
    const std::vector<CZKIMBoundingBox> near = Settle();
    ASSERT_FALSE(near.empty());
    EXPECT_TRUE(Covers(near, 0, 0));
    // From far away each grid position has to be covered: column 1, row 2 is looked up at
    // (spacing, 2 * spacing).
    for (int c = 0; c < block.columns; ++c) {
        for (int r = 0; r < block.rows; ++r)
            EXPECT_TRUE(Covers(far, c * block.spacing, r * block.spacing)) << c << "," << r;
    }
    // Equal widths pass too; the near view just must not show anything wider than the far view
    // did.
    EXPECT_LE(Widest(near), Widest(far));
}

// The same file is exported twice with different transforms, and the two results are compared
// child by child and normal by normal. This relies on both exports keeping the same order of
// components, surfaces and normals.
TEST_F(EngineImport, EngineMeshExportLoadsAsOneObjectPerComponent)
{
    SZkgCityBlock block;
    block.columns = 1;
    block.rows = 1;
    block.floors = 1;
    const std::wstring path = WriteBlock(block);
    const std::wstring target = SharedEngine()->GetEngineMgr()->GetDataPath();
    using ZKIM::GeometryPrimitiveResource::rotate_transf;
    using ZKIM::GeometryPrimitiveResource::translate_transf;
    const auto shift = translate_transf(CZKIMVector(100, 0, 0));
    // A quarter turn about z first: normals turn with the positions.
    const auto turn = rotate_transf(M_PI / 2, CZKIMVector(0, 0, 1)) * shift;
    ASSERT_TRUE(proj->ExportZkgToEngine(path, target, L"Exports/Block", false, shift)) << LastError();
    ASSERT_TRUE(proj->ExportZkgToEngine(path, target, L"Exports/Turned", false, turn)) << LastError();
    EXPECT_TRUE(Comps().empty()) << "the export leaves the project as it was";

    const Unigine::Ptr<Unigine::Node> root = LoadExport(target, "Exports/Block");
    const Unigine::Ptr<Unigine::Node> turned = LoadExport(target, "Exports/Turned");
    ASSERT_TRUE(root);
    ASSERT_TRUE(turned);
    ASSERT_EQ(root->getNumChildren(), block.ComponentCount());
    ASSERT_EQ(turned->getNumChildren(), block.ComponentCount());
    EXPECT_EQ(std::string(root->getChild(0)->getName()), "墙_外墙_B0_0南墙");
    std::set<std::string> names;
    for (int i = 0; i < root->getNumChildren(); ++i) {
        const auto object = Unigine::Object::cast(root->getChild(i));
        ASSERT_TRUE(object) << i;
        SCOPED_TRACE(object->getName());
        // The insert reports false for a name already in the set, so a component split into two
        // objects of the same name fails here.
        EXPECT_TRUE(names.insert(object->getName()).second) << "one object per component";
        EXPECT_FLOAT_EQ(object->getMaxVisibleDistance(0), 2000.0f);
        // The shift is 100 along X; the limit of 80 leaves room for geometry reaching up to 20
        // below its origin, while an unmoved object near zero fails.
        EXPECT_GT(object->getBoundBox().getMin().x, 80.0f) << "moved by the transform";
        EXPECT_EQ(std::string(turned->getChild(i)->getName()), object->getName());
        const std::vector<Unigine::Math::vec3> normals = NormalsOf(object);
        const std::vector<Unigine::Math::vec3> turnedNormals = NormalsOf(turned->getChild(i));
        ASSERT_FALSE(normals.empty());
        // Equal sizes keep the index into the turned normals in range below.
        ASSERT_EQ(turnedNormals.size(), normals.size());
        for (std::size_t k = 0; k < normals.size(); ++k) {
            const Unigine::Math::vec3& n = normals[k];
            // Normals must take the rotation but not the translation: adding the shift to (1, 0,
            // 0) would give a length of 101.
            EXPECT_NEAR(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z), 1.0, 1e-4) << k;
            // A quarter turn about z maps (x, y, z) to (-y, x, z), so (1, 0, 0) becomes (0, 1, 0)
            // and (0, 1, 0) becomes (-1, 0, 0).
            EXPECT_NEAR(turnedNormals[k].x, -n.y, 1e-4) << k;
            EXPECT_NEAR(turnedNormals[k].y, n.x, 1e-4) << k;
            EXPECT_NEAR(turnedNormals[k].z, n.z, 1e-4) << k;
        }
    }
}

}  // namespace
}  // namespace ImportTest
