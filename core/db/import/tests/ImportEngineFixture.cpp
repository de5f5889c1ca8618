#include "core/db/import/tests/ImportEngineFixture.h"

#include "core/tool/util/CZKTLStrTool.h"
#include "testing/db/TestValues.h"
#include "testing/engine/context/SharedEngine.h"

namespace ImportTest {

std::string Narrow(const std::wstring& text)
{
    return CZKTLStrTool::CvtWStrToUtf8(text);
}

void ImportEngineFixture::SetUp()
{
    mgr = std::make_unique<CZKDBProjMgr>();
    mgr->SetUpdateOnOpen(false);
    mgr->SetContext(SharedEngine().Get());
    proj = static_cast<CZKDBProj*>(mgr->CreateProj(ZKSmartDB::testing::TestGuid(7001), L"import", L"CIM",
                                                   ZKIM::GeometryPrimitiveResource::CZKIMPosition(121.5, 31.2, 0),
                                                   temp.wide("root")));
    ASSERT_NE(proj, nullptr) << LastError();
}

void ImportEngineFixture::TearDown()
{
    mgr.reset();
    SharedEngine().Frame();
}

std::vector<IZKDBComp*> ImportEngineFixture::Comps(const std::wstring& type) const
{
    std::vector<IZKDBComp*> comps;
    mgr->GetCompAry(proj, comps, type);
    return comps;
}

std::vector<CZKDBMod*> ImportEngineFixture::Mods(const std::wstring& type) const
{
    std::vector<CZKDBMod*> mods;
    mgr->GetModAry(proj, mods, type);
    return mods;
}

std::wstring ImportEngineFixture::Root() const
{
    return CZKTLStrTool::WithForwardSlashes(proj->GetResMgr()->GetRootDir());
}

}  // namespace ImportTest
