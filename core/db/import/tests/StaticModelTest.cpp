// Static model import: part files of neighbouring components, rel files of
// instanced meshes, static files of heavy materials.
#include <filesystem>
#include <set>

#include "core/db/import/tests/ImportFixture.h"
#include "core/db/model/CZKDBMod.h"
#include "core/tool/geometry/ZkgFileWrite.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/geomodel/CZKIMShell.h"

namespace ImportTest {
namespace {

namespace fs = std::filesystem;
using ZKSmartZkg::SZKLGZkgComp;
using ZKSmartZkg::SZKLGZkgGeo;

// `count` separate triangles (three points each) in millimetres around x metres.
ZKSmartZkg::SZKLGZkgGeoTrangle Loose(int count, double x)
{
    ZKSmartZkg::SZKLGZkgGeoTrangle set;
    for (int i = 0; i < count; ++i) {
        // The triangles stand in a grid of 200 to a row at a pitch of 10 mm: number 201 lies at y
        // = 10 and z = 10. With legs of 8 mm, neighbours share no point.
        const double y = (i % 200) * 10.0;
        const double z = (i / 200) * 10.0;
        // Taken before the three points are appended, so it is the index of the first of them.
        const int first = int(set.positions.size());
        set.positions.emplace_back(x * 1000, y, z);
        set.positions.emplace_back(x * 1000 + 8, y, z);
        set.positions.emplace_back(x * 1000, y + 8, z + 3);
        set.indices.insert(set.indices.end(), {first, first + 1, first + 2});
    }
    return set;
}

SZKLGZkgComp LooseComp(const std::wstring& name, double x, int triangles, std::uint8_t red)
{
    SZKLGZkgComp comp = BoxComp(name, x);
    // Replaces the box triangles of BoxComp, so the point counts in the tests depend on the given
    // number alone.
    comp.geos.front().geo.trangles = {Loose(triangles, x)};
    // The caller varies the red value to give components different colours, so that their
    // triangles do not have to count as one material.
    comp.attr.color.r = red;
    return comp;
}

class ImportStaticModel : public ImportFixture
{
protected:
    // Mesh objects by the name of their file.
    std::map<std::string, CZKDBMod*> ModsByFile() const
    {
        std::map<std::string, CZKDBMod*> byFile;
        for (CZKDBMod* mod : Mods(L"MESH")) {
            const std::string name = fs::path(Narrow(mod->GetPath())).stem().string();
            // Drops everything up to the first underscore, so a stem such as abc_static_0 is
            // listed as static_0. Without an underscore find gives npos, npos + 1 wraps to 0 and
            // the whole name is kept.
            byFile[name.substr(name.find('_') + 1)] = mod;
            // Every mesh record must have its file on disk, which each test using this map checks
            // along the way.
            EXPECT_TRUE(fs::exists(fs::path(Narrow(Root())) / Narrow(mod->GetPath()).substr(1)));
        }
        return byFile;
    }
};

TEST_F(ImportStaticModel, CityBlockPacksEveryComponentIntoOnePart)
{
    SZkgCityBlock block;
    block.cuts = 2;
    block.withInclude = true;
    ASSERT_TRUE(proj->ImportZkgAsModel(WriteBlock(block), SZKDBImptZkgOpt())) << LastError();
    const auto files = ModsByFile();
    ASSERT_EQ(files.size(), 1u);
    ASSERT_EQ(files.count("0"), 1u);
    const CZKDBMod* part = files.at("0");
    // The part lists the guid of each component packed into it, so this count shows that none was
    // left out.
    EXPECT_EQ(part->GetCompGuidSet().size(), std::size_t(block.ComponentCount()));
    EXPECT_EQ(Comps().size(), std::size_t(block.ComponentCount()));
    EXPECT_DOUBLE_EQ(part->GetGeometricError(), 4000.0);
    std::set<std::wstring> bimGuids, written;
    for (IZKDBComp* comp : Comps()) {
        ZKSmartPyramid::SZKTLBorderInfo border;
        EXPECT_TRUE(comp->GetBorderInfo(border));
        bimGuids.insert(comp->GetBimGuid().GetText());
    }
    for (const auto& comp : block.Components())
        written.insert(comp.bimGuid.GetText());
    // Equal sets show that the source guids survive the import. The size check after it rules out
    // duplicates, which a set would hide.
    EXPECT_EQ(bimGuids, written);
    EXPECT_EQ(written.size(), Comps().size());
}

TEST_F(ImportStaticModel, PartFileClosesAfterTwoHundredThousandPoints)
{
    std::vector<SZKLGZkgComp> comps;
    // Three positions and six edge-line points a loose triangle: 36000 points a component.
    for (int i = 0; i < 7; ++i)
        comps.push_back(LooseComp(L"c" + std::to_wstring(i), i * 3.0, 4000, std::uint8_t(10 + i)));
    // Five components make 180000 points and the sixth brings 216000, which passes the limit and
    // closes the part with that component still inside. The seventh opens the second part.
    ASSERT_TRUE(proj->ImportZkgAsModel(WriteComps(comps, "parts"), SZKDBImptZkgOpt())) << LastError();
    const auto files = ModsByFile();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files.at("0")->GetCompGuidSet().size(), 6u);
    EXPECT_EQ(files.at("1")->GetCompGuidSet().size(), 1u);
}

TEST_F(ImportStaticModel, HeavyMaterialGoesToAStaticFile)
{
    // 102000 positions in one material.
    std::vector<SZKLGZkgComp> comps = {LooseComp(L"heavy", 0, 34000, 50), LooseComp(L"light", 3, 100, 60)};
    // The heavy component has 34000 * 3 = 102000 positions in its material, the light one only
    // 300, so just one of them gets a static file.
    ASSERT_TRUE(proj->ImportZkgAsModel(WriteComps(comps, "heavy"), SZKDBImptZkgOpt())) << LastError();
    const auto files = ModsByFile();
    ASSERT_EQ(files.count("static_0"), 1u);
    ASSERT_EQ(files.count("0"), 1u);
    // The heavy component's triangles lie in the static file, its edge lines in the part.
    ASSERT_EQ(files.at("static_0")->GetCompGuidSet().size(), 1u);
    const auto heavy = *files.at("static_0")->GetCompGuidSet().begin();
    EXPECT_EQ(mgr->GetComp(heavy)->GetName(), L"heavy");
    // The heavy component is listed here as well as in the static file, because its edge lines
    // stayed in the part. A component can thus belong to more than one mesh.
    EXPECT_EQ(files.at("0")->GetCompGuidSet().size(), 2u);
}

TEST_F(ImportStaticModel, IncludeUsedOftenEnoughIsInstanced)
{
    // 600 points a copy in one material: 17 uses are worth 10200 points, 16 only 9600.
    std::map<std::wstring, SZKLGZkgGeo> identified;
    // The shared shape is stored once under its identification, and the components below refer to
    // it by that name.
    identified[L"part"].trangles.push_back(ZKSmartDB::testing::CutBox(0, 0, 0, 500, 500, 500, 9));
    for (const int uses : {17, 16}) {
        std::vector<SZKLGZkgComp> comps;
        for (int i = 0; i < uses; ++i) {
            SZKLGZkgComp comp = BoxComp(L"u" + std::to_wstring(i), i * 2.0);
            ZKSmartZkg::SZKLGZkgGeoInclude include;
            include.identification = L"part";
            // Each copy is moved by its own 2000 mm step, which matches the 2 m spacing of the
            // boxes, and 3000 mm aside in y.
            include.transf = ZKIM::GeometryPrimitiveResource::translate_transf({i * 2000.0, 3000.0, 0.0});
            comp.geos.front().geo.includes.push_back(include);
            comps.push_back(comp);
        }
        ZKSmartZkg::SZKLGZkgBlockHeadInfo head;
        head.name = L"test";
        const std::string path = temp.file("include" + std::to_string(uses) + ".zkg");
        ASSERT_TRUE(ZKSmartTool::WriteZkgFile(path, head, identified, comps));
        // Both passes import into the same project, so the meshes of the first are still there in
        // the second. Only the difference belongs to the current pass.
        const std::size_t before = Mods(L"MESH").size();
        ASSERT_TRUE(proj->ImportZkgAsModel(CZKTLStrTool::CvtUtf8ToWStr(path), SZKDBImptZkgOpt())) << LastError();
        std::size_t rel = 0;
        for (CZKDBMod* mod : Mods(L"MESH")) {
            if (Narrow(mod->GetPath()).find("_rel_") != std::string::npos) {
                ++rel;
                // Holds in the second pass too, because the rel file found then is still the one
                // from the first.
                EXPECT_EQ(mod->GetCompGuidSet().size(), 17u);
            }
        }
        // The 17 uses made the one rel file; the 16 made none.
        EXPECT_EQ(rel, 1u) << uses;
        // Seventeen uses give a rel file and the part with the boxes, two meshes. With sixteen the
        // copies are packed into the part, so there is one.
        EXPECT_EQ(Mods(L"MESH").size() - before, uses == 17 ? 2u : 1u) << uses;
    }
}

TEST_F(ImportStaticModel, BuildingAreaComesFromTheFirstShell)
{
    SZKLGZkgComp area = BoxComp(L"area", 0, L"建筑面积");
    ZKIM::GeometryModelResource::CZKIMShell shell;
    // The outline is a square of 10 by 10, so the area is 100. It is taken over without a change
    // of unit and stored as text with six decimals.
    shell.GetPoints() = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    area.geos.front().geo.shells.push_back(shell);
    ASSERT_TRUE(proj->ImportZkgAsModel(WriteComps({area}, "area"), SZKDBImptZkgOpt())) << LastError();
    ASSERT_EQ(Comps().size(), 1u);
    EXPECT_EQ(Comps().front()->GetParam(L"Param_StructureArea"), L"100.000000");
}

}  // namespace
}  // namespace ImportTest
