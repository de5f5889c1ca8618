// A related project shown inside the project: a BIM host whose attached
// model holds one block of the city as a mesh, shown plainly where the
// provider places it and laid on the ground as decal tiles (OpenGL).
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "core/db/base/IZKDBBimMgr.h"
#include "core/db/model/CZKDBModMesh.h"
#include "core/db/model/CZKDBModPrimitives.h"
#include "core/db/providers/CZKDBModProjProvider.h"
#include "core/db/providers/tests/CityFixture.h"
#include "core/engine/api/IZKUNEngineMgr.h"
#include "core/engine/scene/object/IZKUNSceneObject.h"
#include "core/engine/wrap/image/CZKUNImage.h"
#include "core/engine/wrap/util/NodeUtils.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/util/CZKTLJson.h"
#include "platform/engine/Image.h"
#include "platform/engine/Players.h"
#include "platform/engine/Render.h"
#include "testing/db/TestValues.h"

namespace ProviderTest {
namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMTransf;

const SZKFTGuid kModel = fake::TestGuid(9120);
const SZKFTGuid kHost = fake::TestGuid(9121);
const SZKFTGuid kMesh = fake::TestGuid(9122);

class ProjProvider : public CityFixture
{
protected:
    void SetUp() override
    {
        CityFixture::SetUp();
        MakeModel();
        IZKDBProj* host = mgr->CreateProj(kHost, L"related", L"BIM", CZKIMPosition(0, 0, 0), temp.wide());
        ASSERT_NE(host, nullptr);
        ASSERT_NE(host->GetBimMgr()->AddBimProjByCopy(kModel, source.wide()), nullptr)
            << fake::Narrow(mgr->GetLastError());
        ASSERT_TRUE(mgr->SaveChange()) << fake::Narrow(mgr->GetLastError());
    }

    // The model project: the first leaf block of the city as one mesh, its
    // resource box that block.
    void MakeModel()
    {
        CZKDBProjMgr other;
        other.SetUpdateOnOpen(false);
        IZKDBProj* model = other.CreateProj(kModel, L"block", L"MODEL", CZKIMPosition(0, 0, 0), source.wide());
        ASSERT_NE(model, nullptr);
        const std::wstring folder = L"/" + model->GetFolderName() + L"/modgltf/" + kMesh.GetText();
        std::filesystem::create_directories(source.path() / fake::Narrow(folder.substr(1)));
        std::filesystem::copy_file(ServedFolder("city") / "leaf-0.b3dm",
                                   source.path() / fake::Narrow(folder.substr(1)) / "leaf-0.b3dm");
        auto* mesh = new CZKDBModMesh;
        mesh->SetGuid(kMesh);
        mesh->SetPath(folder + L"/leaf-0.b3dm");
        ZKSmartPyramid::SZKTLBorderInfo border;
        CZKTLGeoTool::GetBoxBorderInfo(block, CZKIMTransf(), border);
        mesh->SetBorderInfo(border);
        // As the glTF import gives a model under 1 km across.
        mesh->SetGeometricError(10000.0);
        other.AddMod(model, mesh);
        ZKSmartTool::CZKTLJson corners;
        CZKTLGeoTool::CvtPtAryToJson({block.LowPt(), block.HighPt()}, corners);
        model->SetParam(L"Param_BimResBox", corners.Serialize());
        ASSERT_TRUE(other.SaveChange()) << fake::Narrow(other.GetLastError());
    }

    CZKDBModProjProvider* AddProvider(bool decals, const CZKIMTransf& placement)
    {
        auto* provider = new CZKDBModProjProvider(proj);
        ZKSmartTool::CZKTLJson properties;
        ZKSmartTool::CZKTLJson::Parse(decals ? LR"({"bDecalMode": true})" : L"{}", properties);
        provider->LoadForwardInfo(properties, properties);
        provider->SetRelProjGuid(kHost);
        provider->SetTransf(placement);
        Show(provider);
        return provider;
    }

    // The mesh of the related project as the engine shows it; null when it is not shown.
    bool MeshBox(CZKIMBoundingBox& box) const
    {
        ZKSmartUnigine::IZKUNSceneObject* object = Scene()->GetSceneObject(kMesh, false);
        return object && object->GetWorldBoundBox(box);
    }

    TempDir source{"zkdb-related-source"};
    const CZKIMBoundingBox block = leaves.front();
};

TEST_F(ProjProvider, TheRelatedProjectIsShownWhereTheProviderPlacesIt)
{
    AddProvider(false, fake::Translation(1000, 0, 0));
    // The view selects what is built. It takes in the block where it is
    // stored too: the attached model's border enters the update manager on
    // its first load before the host's placement reaches it.
    LookDownFrom(CZKIMPosition(block.MiddlePt().GetX() + 500, block.MiddlePt().GetY(), 3000));
    CZKIMBoundingBox box;
    ASSERT_TRUE(FramesUntil([&] { return MeshBox(box); }))
        << "the attached model's mesh is built; " << fake::Narrow(mgr->GetLastError());
    EXPECT_NEAR(box.LowPt().GetX(), block.LowPt().GetX() + 1000, 1.0);
    EXPECT_NEAR(box.HighPt().GetY(), block.HighPt().GetY(), 1.0);

    // Taken out of the scene, the related project closes.
    HideAll();
    EXPECT_EQ(mgr->FindProj(kHost), nullptr);
    proj = nullptr;
}

// The object's transform places the related project in the owner project,
// whose transform then places both in the world, as for every other scene
// object of the owner: object first, then project.
TEST_F(ProjProvider, TheRelatedProjectTakesTheObjectTransformThenTheProjects)
{
    using ZKIM::GeometryPrimitiveResource::rotate_transf;
    using ZKIM::GeometryPrimitiveResource::translate_transf;
    using ZKIM::GeometryPrimitiveResource::CZKIMVector;
    const CZKIMPosition middle = block.MiddlePt();
    const CZKIMVector toMiddle(middle.GetX(), middle.GetY(), 0);
    // A quarter turn about the block's middle, then 300 m east; the project 200 m north.
    const CZKIMTransf object = translate_transf(-1 * toMiddle) * rotate_transf(M_PI / 2, CZKIMVector(0, 0, 1)) *
                               translate_transf(toMiddle) * translate_transf(CZKIMVector(300, 0, 0));
    const CZKIMTransf project = translate_transf(CZKIMVector(0, 200, 0));
    proj->SetTransf(project);
    AddProvider(false, object);
    IZKDBProj* related = mgr->FindProj(kHost);
    ASSERT_NE(related, nullptr);
    EXPECT_EQ(related->GetTransf(), object * project);

    LookDownFrom(CZKIMPosition(middle.GetX() + 150, middle.GetY() + 100, 3000));
    CZKIMBoundingBox box;
    ASSERT_TRUE(FramesUntil([&] { return MeshBox(box); })) << fake::Narrow(mgr->GetLastError());
    const CZKIMBoundingBox expected = block * (object * project);
    EXPECT_NEAR(box.LowPt().GetX(), expected.LowPt().GetX(), 1.0);
    EXPECT_NEAR(box.LowPt().GetY(), expected.LowPt().GetY(), 1.0);
    EXPECT_NEAR(box.HighPt().GetX(), expected.HighPt().GetX(), 1.0);
    EXPECT_NEAR(box.HighPt().GetY(), expected.HighPt().GetY(), 1.0);
    HideAll();
    proj = nullptr;
}

// 64 points over the block, 50 m apart from the first building's middle:
// every other one in both directions is a roof, the rest open ground.
struct SSample
{
    CZKIMPosition point;
    bool roof = false;
};

class ProjProviderDecals : public ProjProvider
{
protected:
    void SetUp() override
    {
        ASSERT_STREQ(Unigine::Render::get()->getBackendName(), "opengl")
            << "OpenGL 4.3 through EGL is missing (scripts/setup installs Mesa)";
        ProjProvider::SetUp();
        // Blue ground at z = 0 under the block, for the decals to lie on.
        auto* ground = new CZKDBModPrimitives;
        ground->SetPlaneModel(3000.0f, 3000.0f, 0.0f);
        ground->SetColor(ZKSmartZkg::SZKLGZkgClr(20, 40, 200, 255));
        ground->SetTransf(fake::Translation(block.MiddlePt().GetX(), block.MiddlePt().GetY(), 0));
        Show(ground);
        LookDownFrom(CZKIMPosition(block.MiddlePt().GetX(), block.MiddlePt().GetY(), 700));
        ASSERT_TRUE(Settle());
    }

    std::vector<SSample> Samples() const
    {
        const CZKIMPosition first = city.BuildingBox(0, 0).MiddlePt();
        std::vector<SSample> samples;
        for (int j = 0; j < 8; ++j)
            for (int i = 0; i < 8; ++i)
                samples.push_back({CZKIMPosition(first.GetX() + 50.0 * i, first.GetY() + 50.0 * j, 0),
                                   i % 2 == 0 && j % 2 == 0});
        return samples;
    }

    // The view's colour at each sample.
    std::vector<Unigine::Image::Pixel> Colours(const std::vector<SSample>& samples) const
    {
        double width = 0, height = 0;
        Engine()->GetEngineMgr()->GetViewSize(width, height);
        ZKSmartUnigine::CZKUNImage image;
        EXPECT_TRUE(Engine()->GetEngineMgr()->RenderToImage(int(width), int(height), image));
        std::vector<Unigine::Image::Pixel> colours;
        const auto player = ZKSmartUnigine::GetCurrentPlayer();
        for (const SSample& sample : samples) {
            int x = 0, y = 0;
            player->getScreenPosition(x, y, Unigine::Math::dvec3(sample.point.GetX(), sample.point.GetY(), 0),
                                      int(width), int(height));
            colours.push_back(image.GetImagePtr() ? image.GetImagePtr()->get2D(x, y) : Unigine::Image::Pixel());
        }
        return colours;
    }

    static int Difference(const Unigine::Image::Pixel& a, const Unigine::Image::Pixel& b)
    {
        return std::abs(a.i[0] - b.i[0]) + std::abs(a.i[1] - b.i[1]) + std::abs(a.i[2] - b.i[2]);
    }
};

TEST_F(ProjProviderDecals, TheRelatedProjectLiesOnTheGroundAsDecalTiles)
{
    const std::vector<SSample> samples = Samples();
    const std::vector<Unigine::Image::Pixel> ground = Colours(samples);
    AddProvider(true, CZKIMTransf());
    ASSERT_TRUE(Settle());
    CZKIMBoundingBox box;
    EXPECT_FALSE(MeshBox(box)) << "the mesh was rendered into the decals, not left in the scene";
    ASSERT_NE(mgr->FindProj(kHost), nullptr) << "the related project is open again";

    const std::vector<Unigine::Image::Pixel> seen = Colours(samples);
    int roofs = 0, open = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const int change = Difference(seen[i], ground[i]);
        if (samples[i].roof) {
            EXPECT_GT(change, 60) << "no roof at sample " << i;
            roofs += change > 60;
        } else {
            EXPECT_LT(change, 30) << "the ground changed at sample " << i;
            open += change < 30;
        }
    }
    EXPECT_EQ(roofs, 16);
    EXPECT_EQ(open, 48);
}

TEST_F(ProjProviderDecals, SwitchingTheDecalsOnTwiceMakesThemOnce)
{
    const auto shownGuids = [this] {
        std::vector<ZKSmartUnigine::IZKUNSceneObject*> objects;
        Scene()->GetSceneObjects(objects);
        std::set<std::wstring> guids;
        for (ZKSmartUnigine::IZKUNSceneObject* object : objects)
            guids.insert(object->GetGuid().GetText());
        return guids;
    };
    const std::set<std::wstring> before = shownGuids();
    CZKDBModProjProvider* provider = AddProvider(false, CZKIMTransf());
    ASSERT_TRUE(Settle());
    provider->SetDecalMode(true);
    ASSERT_TRUE(Settle());
    const std::set<std::wstring> decals = shownGuids();
    std::size_t made = 0;
    for (const std::wstring& guid : decals)
        made += !before.count(guid) && guid != kMesh.GetText() && guid != provider->GetGuid().GetText();
    EXPECT_EQ(made, 4u) << "four quadrant decals of the block";
    provider->SetDecalMode(true);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(shownGuids(), decals) << "the same decals, not made anew";
    EXPECT_TRUE(provider->GetDecalMode());
}

}  // namespace
}  // namespace ProviderTest
