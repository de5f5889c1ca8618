// Plain import of native model files: one glTF file and one mesh object per
// component, the component records, progress, cancellation and the folder tree.
#include <filesystem>
#include <map>

#include "core/db/import/tests/ImportFixture.h"
#include "core/db/import/CZKDBZkgImport.h"
#include "core/db/model/CZKDBMod.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ImportTest {
namespace {

using ImportComponents = ImportFixture;

// The grid record sits between the two walls, so an import that stops at a skipped record, or
// counts it as a component, gives a wrong result in the tests below.
std::vector<ZKSmartZkg::SZKLGZkgComp> ThreeWithGrid()
{
    return {BoxComp(L"wall-a", 0), BoxComp(L"grid", 5, L"轴网"), BoxComp(L"wall-b", 2)};
}

TEST_F(ImportComponents, EmptyPathFailsWithoutMakingTheFolder)
{
    // An empty path is refused before anything touches the disk, unlike a readable file without
    // usable components, which leaves the folder behind.
    EXPECT_FALSE(proj->ImportZkg(L"", SZKDBImptZkgOpt()));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(ModelFolder())));
    EXPECT_TRUE(Comps().empty());
}

TEST_F(ImportComponents, WritesOneFileAndObjectPerComponentBelowTheCaseKeptFolder)
{
    // The list is built once here and once more for the file, so the guid check below holds only
    // while BoxComp gives the same name the same guid.
    std::map<std::wstring, std::wstring> bimGuids;
    for (const auto& comp : ThreeWithGrid())
        bimGuids[comp.name] = comp.bimGuid.GetText();
    const std::wstring path = WriteComps(ThreeWithGrid(), "plain", L"Revit");
    ASSERT_TRUE(proj->ImportZkg(path, SZKDBImptZkgOpt())) << LastError();

    const std::vector<IZKDBComp*> comps = Comps();
    ASSERT_EQ(comps.size(), 2u);
    const std::vector<CZKDBMod*> mods = Mods();
    ASSERT_EQ(mods.size(), 2u);
    for (CZKDBMod* mod : mods) {
        EXPECT_EQ(mod->GetType(), L"MESH");
        const std::wstring relPath = mod->GetPath();
        // rfind with position 0 is a test for a prefix. The stored path starts with a slash and
        // Root() ends with one, so the first character is dropped before the two are joined.
        EXPECT_EQ(relPath.rfind(L"/" + proj->GetFolderName() + L"/modgltf/", 0), 0u) << Narrow(relPath);
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(Root() + relPath.substr(1))))
            << Narrow(relPath);
        EXPECT_EQ(mod->GetValue(L"Param_ImportSrcType"), L"Revit");
        EXPECT_DOUBLE_EQ(mod->GetGeometricError(), 10000.0);
        ASSERT_EQ(mod->GetCompGuidSet().size(), 1u);
    }
    for (IZKDBComp* comp : comps) {
        EXPECT_EQ(comp->GetType(), L"Type_ImportComp");
        EXPECT_EQ(comp->GetParam(L"Param_AttrName"), comp->GetName());
        EXPECT_EQ(comp->GetBimGuid().GetText().size(), 36u);
        EXPECT_EQ(comp->GetBimGuid().GetText(), bimGuids[comp->GetName()]);
        // Every level ends with the separator, the last one included: wall-a gives
        // F1☎土建☎墙☎外墙☎wall-a☎.
        EXPECT_EQ(comp->GetDir(), L"F1☎土建☎墙☎外墙☎" + comp->GetName() + L"☎");
        ZKSmartPyramid::SZKTLBorderInfo border;
        EXPECT_TRUE(comp->GetBorderInfo(border));
        EXPECT_NEAR(border.height, 1.0, 1e-9);
    }
    EXPECT_EQ(proj->GetParam(L"serialId"), L"1");
    EXPECT_NE(proj->Get3DTileMinLvl(), 5);
}

// Both records are of skipped types. The file itself reads well, so the import fails only after
// the model folder has been made.
TEST_F(ImportComponents, FileOfSkippedComponentsOnlyFailsButKeepsTheFolder)
{
    const std::wstring path = WriteComps({BoxComp(L"grid", 0, L"轴网"), BoxComp(L"stage", 1, L"施工段")}, "skipped");
    EXPECT_FALSE(proj->ImportZkg(path, SZKDBImptZkgOpt()));
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(ModelFolder())));
    EXPECT_NE(LastError().find("no component"), std::string::npos) << LastError();
}

TEST_F(ImportComponents, UnreadableFileFails)
{
    temp.write("broken.zkg", "not a native model");
    EXPECT_FALSE(proj->ImportZkg(temp.wide("broken.zkg"), SZKDBImptZkgOpt()));
    EXPECT_TRUE(Comps().empty());
}

TEST_F(ImportComponents, ProgressRunsInOrderFromZeroToTheTotal)
{
    const std::wstring path = WriteComps(ThreeWithGrid(), "progress");
    ProgressLog log;
    CZKDBZkgImport import(proj);
    ASSERT_TRUE(import.ImportZkgFile(path, EZkgImportMode::Components, SZKDBImptZkgOpt(), &log)) << LastError();
    // The total and the indexes count all three records, the grid at index 1 too, while only the
    // two walls are reported as ended.
    EXPECT_EQ(log.total, 3);
    EXPECT_EQ(log.indexes, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(log.ended, (std::vector<std::wstring>{L"wall-a", L"wall-b"}));
    // The source name WriteComps puts into the file when the caller gives none.
    EXPECT_EQ(import.GetSourceType(), L"test");
    EXPECT_EQ(import.GetComps().size(), 2u);
}

TEST_F(ImportComponents, CancelledImportReportsCancelledAndASecondImportSucceeds)
{
    const std::wstring path = WriteComps({BoxComp(L"a", 0), BoxComp(L"b", 2), BoxComp(L"c", 4)}, "cancel");
    ProgressLog log;
    // The stop takes effect once a and b have ended; c is never reported.
    log.stopAt = 2;
    CZKDBZkgImport cancelled(proj);
    EXPECT_FALSE(cancelled.ImportZkgFile(path, EZkgImportMode::Components, SZKDBImptZkgOpt(), &log));
    EXPECT_NE(LastError().find("cancelled"), std::string::npos) << LastError();
    EXPECT_EQ(log.ended, (std::vector<std::wstring>{L"a", L"b"}));
    // The serial number has moved on even though the import was cancelled and returned false.
    EXPECT_EQ(proj->GetParam(L"serialId"), L"1");

    ProgressLog again;
    // A new importer on the same project, which shows that the cancelled run leaves nothing behind
    // that blocks the next one.
    CZKDBZkgImport second(proj);
    EXPECT_TRUE(second.ImportZkgFile(path, EZkgImportMode::Components, SZKDBImptZkgOpt(), &again)) << LastError();
    EXPECT_EQ(second.GetComps().size(), 3u);
}

TEST_F(ImportComponents, ProjectInformationKeepsTheFirstFloorRecord)
{
    // Both components lie on floor F1 but give different levels, 1.5 and 9.0; the record met first
    // wins and the later one does not overwrite it.
    auto first = BoxComp(L"a", 0);
    first.floorLevel = 1.5;
    auto second = BoxComp(L"b", 2);
    second.floorLevel = 9.0;
    const std::wstring path = WriteComps({first, second}, "floors", L"土建");
    SZKDBImptZkgOpt options;
    options.setProjInfo = 1;
    ASSERT_TRUE(proj->ImportZkg(path, options)) << LastError();
    LevelInfoMap levels;
    proj->GetLevelInfoMap(levels);
    // The count is asserted before levels is indexed, since operator[] would add a missing F1 with
    // a default record.
    ASSERT_EQ(levels.count(L"F1"), 1u);
    EXPECT_DOUBLE_EQ(levels[L"F1"].level, 1.5);
    EXPECT_EQ(proj->GetParam(L"Param_ProjZhuanYeType"), L"土建");
}

TEST_F(ImportComponents, InMemoryRecordsStoreTheMinimumLevelAndFillTheCallersSet)
{
    SZKDBImptZkgOpt options;
    options.minTileLevel = 2;
    std::set<IZKDBComp*> created;
    ASSERT_TRUE(proj->ImportZkgData({BoxComp(L"a", 0), BoxComp(L"b", 2)}, {}, options, created)) << LastError();
    EXPECT_EQ(created.size(), 2u);
    EXPECT_EQ(proj->Get3DTileMinLvl(), 2);

    // A separate set is used, so that the two components created above cannot hide one wrongly
    // added by the failing call.
    std::set<IZKDBComp*> none;
    EXPECT_FALSE(proj->ImportZkgData({BoxComp(L"grid", 0, L"轴网")}, {}, options, none));
    EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace ImportTest
