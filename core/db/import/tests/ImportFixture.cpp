/*
 * Gives each test its own project manager and project in a temporary folder, writes model files
 * there and reads back what an import left in the project. SetUp creates the manager first and the
 * project through it, and the query helpers use both, so they work only between SetUp and
 * TearDown. The write helpers return the wide path that an import call takes.
 */
#include "core/db/import/tests/ImportFixture.h"

#include "core/db/import/ProjImporterHooks.h"
#include "core/tool/geometry/ZkgFileWrite.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/geomodel/CZKIMPosition.h"
#include "testing/db/TestValues.h"

namespace ImportTest {

std::string Narrow(const std::wstring& text)
{
    return CZKTLStrTool::CvtWStrToUtf8(text);
}

void ImportFixture::SetUp()
{
    InstallProjImporters();
    mgr = std::make_unique<CZKDBProjMgr>();
    mgr->SetUpdateOnOpen(false);
    proj = static_cast<CZKDBProj*>(mgr->CreateProj(ZKSmartDB::testing::TestGuid(7100), L"import", L"CIM",
                                                   ZKIM::GeometryPrimitiveResource::CZKIMPosition(121.5, 31.2, 0),
                                                   Root()));
    // A fatal failure in SetUp makes the test framework skip the test body, so tests can use the
    // project without checking it.
    ASSERT_NE(proj, nullptr) << LastError();
}

void ImportFixture::TearDown()
{
    // The manager is released here rather than with the fixture's members, so a derived TearDown
    // can still act after it is gone.
    mgr.reset();
}

std::wstring ImportFixture::WriteBlock(const SZkgCityBlock& block, const std::string& name)
{
    const std::string path = temp.file(name + ".zkg");
    const ZKSmartTool::Status written = block.Write(path);
    // A fatal assertion cannot be used in a function that returns a value, so the path is returned
    // even when writing failed.
    EXPECT_TRUE(written) << written.reason();
    return CZKTLStrTool::CvtUtf8ToWStr(path);
}

std::wstring ImportFixture::WriteComps(const std::vector<ZKSmartZkg::SZKLGZkgComp>& comps, const std::string& name,
                                       const std::wstring& type)
{
    ZKSmartZkg::SZKLGZkgBlockHeadInfo head;
    head.name = type;
    head.modelName = L"hand-built";
    const std::string path = temp.file(name + ".zkg");
    const ZKSmartTool::Status written = ZKSmartTool::WriteZkgFile(path, head, {}, comps);
    EXPECT_TRUE(written) << written.reason();
    return CZKTLStrTool::CvtUtf8ToWStr(path);
}

std::wstring ImportFixture::ModelFolder() const
{
    return Root() + proj->GetFolderName() + L"/modgltf/";
}

std::vector<IZKDBComp*> ImportFixture::Comps() const
{
    std::vector<IZKDBComp*> comps;
    mgr->GetCompAry(proj, comps, std::wstring());
    return comps;
}

std::vector<CZKDBMod*> ImportFixture::Mods(const std::wstring& type) const
{
    std::vector<CZKDBMod*> mods;
    mgr->GetModAry(proj, mods, type);
    return mods;
}

ZKSmartZkg::SZKLGZkgComp BoxComp(const std::wstring& name, double x, const std::wstring& subType,
                                 const std::wstring& floor, int cuts)
{
    ZKSmartZkg::SZKLGZkgComp comp;
    comp.floorName = floor;
    comp.floorOrder = 0;
    comp.specialty = {L"土建", 0};
    comp.mainType = {L"墙", 0};
    comp.subType = {subType, 0};
    comp.name = name;
    // The id follows from the position: x = 0 gives 1 and x = 2 gives 21. Boxes less than 0.1
    // apart can share an id, and x must not be negative because the result is unsigned.
    comp.bimGuid.Data1 = static_cast<std::uint32_t>(x * 10 + 1);
    comp.bimGuid.Data2 = 0xb1b;
    // A binary GUID has no name.
    comp.bimGuid.text.clear();
    comp.attr.flags = ZKSmartZkg::SZKLGZkgAttr::kColor;
    comp.attr.color.r = 200;
    ZKSmartZkg::SZKLGZkgCompGeo entry;
    // Metres become millimetres: x = 2 gives a box from 2000 to 3000 along X.
    entry.geo.trangles.push_back(
        ZKSmartDB::testing::CutBox(x * 1000, 0, 0, (x + 1) * 1000, 1000, 1000, cuts));
    comp.geos.push_back(std::move(entry));
    return comp;
}

}  // namespace ImportTest
