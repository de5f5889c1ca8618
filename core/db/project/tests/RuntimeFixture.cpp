/*
 * Supplies the project tests with small geometry and a manager connected to one engine shared by
 * the whole process. Each test gets its own manager and project folder, while the engine and its
 * data folder carry over from test to test. SetUp registers the test mod type, starts the manager
 * and creates the project. Tests then add mods and build them by hand, and TearDown drops the
 * manager before running a last frame.
 */
#include "core/db/project/tests/RuntimeFixture.h"

#include "core/tool/util/CZKTLStrTool.h"

namespace RuntimeTest {

HeadlessContext& Engine()
{
    return SharedEngine();
}

std::string EngineFile(const std::string& relative)
{
    return sharedengine::holder().data.file(relative);
}

void WriteWorld(const std::string& name)
{
    WriteEngineData(name + ".world", "<world version=\"2.5.0.2\"></world>");
}

SZKFTGuid Guid(int n)
{
    return fake::TestGuid(n);
}

CZKIMTransf Translation(double x, double y, double z)
{
    return fake::Translation(x, y, z);
}

ZKSmartZkg::SZKLGZkgGeoTrangle Triangles(int count, double x)
{
    ZKSmartZkg::SZKLGZkgGeoTrangle set;
    for (int i = 0; i < count; ++i) {
        // Triangles fill columns of 100 along y and then step up in z: number 250 lies at y 50, z
        // 2. Both divisions are on integers.
        const double y = i % 100;
        const double z = i / 100;
        // Each triangle brings its own three corners, so its indices start at the count so far.
        const int first = int(set.positions.size());
        set.positions.emplace_back(x, y, z);
        set.positions.emplace_back(x + 1, y, z);
        set.positions.emplace_back(x, y + 1, z);
        set.indices.insert(set.indices.end(), {first, first + 1, first + 2});
    }
    return set;
}

SZKDBShowInfo ShowOf(const ZKSmartZkg::SZKLGZkgGeoTrangle& triangles, const ZKSmartPyramid::SZKTLMat& mat)
{
    SZKDBShowInfo show;
    ZKSmartPyramid::SZKTLSurfaceIndex key;
    key.mat = mat;
    show.FindOrAddItem(key).AddGeoTrangle(triangles);
    return show;
}

ZKSmartPyramid::SZKTLBorderInfo BorderAt(double x, double y)
{
    ZKSmartPyramid::SZKTLBorderInfo border;
    // A square of side 2 centred on the given point.
    border.border = {CZKIMPosition(x - 1, y - 1, 0), CZKIMPosition(x + 1, y - 1, 0), CZKIMPosition(x + 1, y + 1, 0),
                     CZKIMPosition(x - 1, y + 1, 0)};
    border.bottom = 0;
    border.height = 2;
    return border;
}

Float4 PatchTexel(const char* material, const char* texture, std::int32_t id)
{
    const auto m = Unigine::Materials::get()->findMaterial(material);
    const auto image = m->getTextureImage(m->findTexture(texture));
    // Without an image the result is -1 in all four places, so the test fails on a comparison
    // instead of a null access.
    if (!image)
        return {-1, -1, -1, -1};
    const ZKSmartUnigine::SZKUNTexel texel = ZKSmartUnigine::PatchTexel(id);
    const Unigine::Image::Pixel pixel = image->get2D(texel.x, texel.y);
    return {pixel.f[0], pixel.f[1], pixel.f[2], pixel.f[3]};
}

Float4 RowOf(const CZKIMTransf& transf, int row)
{
    return {float(transf.At(row, 0)), float(transf.At(row, 1)), float(transf.At(row, 2)), float(transf.At(row, 3))};
}

void RuntimeFixture::SetUp()
{
    fake::TestMod::Register(L"TESTMOD");
    StartManager();
    proj = static_cast<CZKDBProj*>(
        mgr->CreateProj(Guid(9000), L"runtime", L"CIM", CZKIMPosition(121.5, 31.2, 0), temp.wide()));
    ASSERT_NE(proj, nullptr);
}

void RuntimeFixture::StartManager()
{
    mgr = std::make_unique<CZKDBProjMgr>();
    // Set before any project is opened, so opening doesn't start updates that the tests mean to
    // drive themselves.
    mgr->SetUpdateOnOpen(false);
    mgr->SetContext(Engine().Get());
}

void RuntimeFixture::TearDown()
{
    // The manager goes first. The frame then lets the shared engine drop removed objects before
    // the next test.
    mgr.reset();
    Engine().Frame();
}

CZKDBAss* RuntimeFixture::Add(CZKDBMod* mod)
{
    mgr->AddMod(proj, mod);
    return mod->GetAss();
}

void RuntimeFixture::Build(CZKDBAss* ass)
{
    // Performs by hand the steps of one build, in order: begin, prepare and hand over the show
    // data, then update.
    ASSERT_TRUE(Update()->BeginBuild(ass, false));
    Update()->FinishBuild(ass, ass->PrepareShowInfo().get());
    Update()->OnUpdate();
    ASSERT_TRUE(Update()->IsAssBuilt(ass));
}

void RuntimeFixture::Reopen()
{
    // Saving must come first, as the new manager reads the project back from its folder. Pointers
    // taken from the old manager are not valid afterwards, so proj is set anew.
    ASSERT_TRUE(mgr->SaveChange()) << CZKTLStrTool::CvtWStrToUtf8(mgr->GetLastError());
    mgr.reset();
    StartManager();
    proj = static_cast<CZKDBProj*>(mgr->OpenProj(Guid(9000), temp.wide()));
    ASSERT_NE(proj, nullptr) << CZKTLStrTool::CvtWStrToUtf8(mgr->GetLastError());
    mgr->LoadProjComp(proj);
}

}  // namespace RuntimeTest
