/*
 * Sets up and tears down the project each test works in, and offers helpers that make test
 * geometry, write glTF files and take an object through its display steps. Show stops at the
 * filled record, while Build goes on through the update manager until the assembly counts as
 * built. Both wait for the asynchronous preparation, so a test can check results on the next line.
 */
#include "core/db/model/tests/KindFixture.h"

#include "core/db/project/CZKDBUpdateMgr.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace KindTest {

SZKLGZkgGeoTrangle Triangles(int count, double x)
{
    SZKLGZkgGeoTrangle set;
    for (int i = 0; i < count; ++i) {
        const int first = int(set.positions.size());
        // Triangles share no vertices: count 2 from x 10 gives 6 positions, with corners at (10,
        // 0), (11, 0), (10, 1) and then (11, 0), (12, 0), (11, 1).
        set.positions.emplace_back(x + i, 0, 0);
        set.positions.emplace_back(x + i + 1, 0, 0);
        set.positions.emplace_back(x + i, 1, 0);
        for (int k = 0; k < 3; ++k)
            set.normals.emplace_back(0, 0, 1);
        set.indices.insert(set.indices.end(), {first, first + 1, first + 2});
    }
    return set;
}

MatMap MapOf(const SZKTLMat& mat, const SZKLGZkgGeoTrangle& set)
{
    MatMap map;
    map[mat].AddGeoTrangle(set);
    return map;
}

// Only triangle positions are counted; step line points in the same batches are not.
std::size_t PositionsWhere(const SZKDBShowInfo& info, const std::function<bool(const SZKTLSurfaceIndex&)>& test)
{
    std::size_t count = 0;
    for (const auto& [key, batch] : info.surfaces)
        if (test(key))
            for (const auto& entry : batch.trangleMap)
                count += entry.second.positions.size();
    return count;
}

void KindFixture::SetUp()
{
    mgr = std::make_unique<CZKDBProjMgr>();
    mgr->SetContext(SharedEngine().Get());
    proj = static_cast<CZKDBProj*>(mgr->CreateProj(fake::TestGuid(7000), L"kinds", L"CIM", {}, temp.wide()));
    ASSERT_NE(proj, nullptr) << CZKTLStrTool::CvtWStrToUtf8(mgr->GetLastError());
}

void KindFixture::TearDown()
{
    // Destroying the manager ends the project too, so proj and object pointers must not be used
    // after this. The frame then runs on the engine that the next test shares.
    mgr.reset();
    SharedEngine().Frame();
}

std::wstring KindFixture::ResPath(const std::string& relative) const
{
    return L"/proj_" + proj->GetGuid().GetText() + L"/" + CZKTLStrTool::CvtUtf8ToWStr(relative);
}

std::string KindFixture::Local(const std::wstring& resPath)
{
    const std::string path = CZKTLStrTool::CvtWStrToUtf8(resPath);
    // The leading slash has to go, because joining an absolute path to the test folder with the
    // filesystem operator would discard the folder.
    return path.empty() || path.front() != '/' ? path : path.substr(1);
}

void KindFixture::WriteGltf(const std::wstring& resPath,
                            const std::function<void(ZKSmartTool::CZKTLGltfSence&)>& fill)
{
    ZKSmartTool::CZKTLGltfSence sence;
    sence.SaveInit(L"scene", proj->GetResMgr()->GetRootDir() + resPath, temp.wide(), L"");
    fill(sence);
    ASSERT_TRUE(sence.SaveToFile()) << sence.GetLastError();
}

CZKDBAss* KindFixture::Add(CZKDBMod* mod)
{
    mgr->AddMod(proj, mod);
    return mod->GetAss();
}

std::wstring KindFixture::Show(CZKDBMod& mod, SZKDBShowInfo& info)
{
    // A fresh record for each call keeps results of an earlier Show out of this one.
    auto shared = std::make_shared<SZKDBShowInfo>();
    const std::wstring text = mod.GetShowInfo(shared).get();
    info = *shared;
    return text;
}

void KindFixture::Build(CZKDBAss* ass)
{
    CZKDBUpdateMgr* update = static_cast<CZKDBUpdateMgr*>(mgr->GetUpdateMgr());
    // The order matters: the build is opened, the record prepared, the result handed over, and
    // only then does OnUpdate get to finish the assembly.
    ASSERT_TRUE(update->BeginBuild(ass, false));
    const std::wstring text = ass->PrepareShowInfo().get();
    ASSERT_EQ(text, L"") << CZKTLStrTool::CvtWStrToUtf8(text);
    update->FinishBuild(ass, text);
    update->OnUpdate();
    ASSERT_TRUE(update->IsAssBuilt(ass));
}

}  // namespace KindTest
