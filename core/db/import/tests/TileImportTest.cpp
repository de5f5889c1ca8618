// Tiled import of native model files: the tile set on disk read back with
// the tileset and b3dm readers, its scene object, and cancellation.
#include <filesystem>
#include <map>
#include <set>

#include "core/db/import/CZKDBZkgImport.h"
#include "core/db/import/tests/ImportFixture.h"
#include "core/db/model/CZKDBMod.h"
#include "core/tool/formats/builder/CZKTLGltfSence.h"
#include "core/tool/gis/CZKTLCesiumTileset.h"

namespace ImportTest {
namespace {

namespace fs = std::filesystem;

// What the tile files of one set hold.
struct TileScan
{
    // Components found in files whose stem ends in _leaf. Together these must cover the whole
    // model.
    std::set<std::wstring> leafComps;
    // Components found in the coarser tiles, which may hold fewer.
    std::set<std::wstring> coarseComps;
    // Counted over leaf tiles only, since coarser tiles show the same parts again and would
    // inflate the sum.
    std::size_t leafTriangles = 0;
    std::size_t files = 0;
    // Collected instead of failing at once, so one scan can go on past a bad file.
    std::vector<std::string> problems;
};

std::size_t Triangles(const std::vector<ZKSmartPyramid::SZKTLMatMapGether>& gethers)
{
    std::size_t count = 0;
    for (const auto& gether : gethers) {
        for (const auto& [mat, batch] : gether.matMap) {
            // Three indices make a triangle. The sets are split by material and then by flag, and
            // both levels have to be summed.
            for (const auto& [flag, set] : batch.trangleMap)
                count += set.indices.size() / 3;
        }
    }
    return count;
}

bool Inside(const fs::path& folder, const fs::path& file)
{
    // Both paths are resolved first, so that dots and links cannot hide the real place. For the
    // folder /a/b, the file /a/c/x.b3dm becomes ../c/x.b3dm and is outside. weakly_canonical also
    // accepts a file that does not exist.
    const auto rel = fs::weakly_canonical(file).lexically_relative(fs::weakly_canonical(folder));
    return !rel.empty() && *rel.begin() != "..";
}

// Declared ahead because the two functions call each other: a tile names a file, and that file may
// be a tile set with tiles of its own.
void ScanTile(const ZKSmartTool::CZKTLCesiumTile& tile, const fs::path& base, const fs::path& top, TileScan& scan);

void ScanFile(const fs::path& file, const fs::path& top, TileScan& scan)
{
    // Checked before anything is opened, so a reference leading out of the set is recorded and not
    // followed.
    if (!Inside(top, file) || !fs::exists(file)) {
        scan.problems.push_back("missing or outside: " + file.string());
        return;
    }
    ++scan.files;
    if (file.extension() == ".json") {
        ZKSmartTool::CZKTLCesiumTileset nested;
        if (!nested.LoadFile(file.wstring()))
            scan.problems.push_back("unreadable tileset " + file.string());
        else
            ScanTile(nested.GetRootTile(), file.parent_path(), top, scan);
        return;
    }
    ZKSmartTool::CZKTLGltfSence scene;
    std::vector<ZKSmartFormat::SZKFTGuid> guids;
    std::vector<ZKSmartPyramid::SZKTLMatMapGether> gethers;
    // The calls run in this order and stop at the first failure, whose text is then read from the
    // scene.
    if (!scene.LoadInit(file.wstring(), top.wstring()) || !scene.LoadRelData() || !scene.GetBatchClassAry(guids)) {
        scan.problems.push_back("unreadable tile " + file.string() + ": " + scene.GetLastError());
        return;
    }
    scene.GetMatMapGether(gethers);
    // The length test keeps the subtraction from wrapping and also asks for at least one character
    // before the 5 of _leaf.
    const bool leaf = file.stem().string().size() > 5 &&
                      file.stem().string().compare(file.stem().string().size() - 5, 5, "_leaf") == 0;
    for (const auto& guid : guids)
        (leaf ? scan.leafComps : scan.coarseComps).insert(guid.GetText());
    if (leaf)
        scan.leafTriangles += Triangles(gethers);
}

void ScanTile(const ZKSmartTool::CZKTLCesiumTile& tile, const fs::path& base, const fs::path& top, TileScan& scan)
{
    // A tile without content is a plain grouping node. Its children are visited all the same.
    if (!tile.GetContentUri().empty())
        ScanFile(base / Narrow(tile.GetContentUri()), top, scan);
    for (const auto* child : tile.GetSubTileAry())
        ScanTile(*child, base, top, scan);
}

class ImportTiles : public ImportFixture
{
protected:
    // The folder of the one tile set written into the project.
    fs::path TileFolder() const
    {
        // Gives the folder of the first tileset.json met, or an empty path when there is none.
        // With more than one set in the project the choice depends on the directory order.
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(ModelFolder())))
            if (entry.path().filename() == "tileset.json")
                return entry.path().parent_path();
        return {};
    }
};

TEST_F(ImportTiles, CityBlockTilesHoldEveryComponentAndStayInTheirFolder)
{
    SZkgCityBlock block;
    block.cuts = 3;
    block.withInclude = true;
    const std::wstring path = WriteBlock(block);
    SZKDBImptZkgOpt options;
    // Several threads write the tiles, so the checks below compare sets and sums and do not rely
    // on any order.
    options.threadCount = 3;
    ASSERT_TRUE(proj->ImportZkgAsTiles(path, options)) << LastError();
    EXPECT_EQ(proj->Get3DTileMinLvl(), 1);

    const std::vector<IZKDBComp*> comps = Comps();
    ASSERT_EQ(comps.size(), std::size_t(block.ComponentCount()));
    const std::vector<CZKDBMod*> providers = Mods(L"ZKTILE_PROVIDER");
    ASSERT_EQ(providers.size(), 1u);
    const fs::path folder = TileFolder();
    ASSERT_FALSE(folder.empty());
    // The record must point at the very file found on disk. Its leading slash is cut off before
    // joining, or the root would be dropped.
    EXPECT_EQ(fs::path(Narrow(Root())) / Narrow(providers[0]->GetPath()).substr(1), folder / "tileset.json");
    EXPECT_EQ(providers[0]->GetValue(L"Param_ImportSrcType"), block.sourceType);

    ZKSmartTool::CZKTLCesiumTileset tileset;
    ASSERT_TRUE(tileset.LoadFile((folder / "tileset.json").wstring()));
    EXPECT_FALSE(tileset.GetRootTile().GetSubTileAry().empty());
    TileScan scan;
    ScanTile(tileset.GetRootTile(), folder, folder, scan);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(scan.problems.empty()) << scan.problems.front();
    std::set<std::wstring> all;
    for (IZKDBComp* comp : comps)
        all.insert(comp->GetGuid().GetText());
    // Equality works both ways: no component is absent from the leaves, and no leaf names an
    // object unknown to the project.
    EXPECT_EQ(scan.leafComps, all);
    std::set<std::wstring> bimGuids, written;
    for (IZKDBComp* comp : comps)
        bimGuids.insert(comp->GetBimGuid().GetText());
    for (const auto& comp : block.Components())
        written.insert(comp.bimGuid.GetText());
    EXPECT_EQ(bimGuids, written);
    // Makes sure the source guids are distinct. Two equal ones would collapse in both sets and the
    // comparison above would still pass.
    EXPECT_EQ(written.size(), comps.size());
    // A lower bound, not an exact count: the leaves may hold more triangles than the source but
    // must not lose any.
    EXPECT_GE(scan.leafTriangles, std::size_t(block.TriangleCount()));
    // Coarser tiles may leave components out, so they are only checked for unknown guids.
    for (const std::wstring& guid : scan.coarseComps)
        EXPECT_EQ(all.count(guid), 1u);
}

TEST_F(ImportTiles, ReopeningRemovesTheFoldersOfImportsThatNeverReachedASave)
{
    const std::wstring path = WriteBlock(SZkgCityBlock());
    ASSERT_TRUE(proj->ImportZkgAsTiles(path, SZKDBImptZkgOpt())) << LastError();
    ASSERT_TRUE(mgr->SaveChange()) << LastError();
    // Remembered while there is a single set in the project, as TileFolder could pick either one
    // after the next import.
    const std::string saved = TileFolder().filename().string();
    ASSERT_FALSE(saved.empty());
    // One import ends without a save, one is cut short half-way; a folder of the user's own stays.
    ASSERT_TRUE(proj->ImportZkgAsTiles(path, SZKDBImptZkgOpt())) << LastError();
    const fs::path models(Narrow(ModelFolder()));
    // Imitates an import that was cut short: the folder is named like a guid and has a tiles
    // folder but no tileset.json.
    fs::create_directories(models / "0f8fad5b-d9cb-469f-a165-70867728950e" / "tiles");
    fs::create_directories(models / "notes");
    // The four folders are the saved set, the unsaved one, the half-finished one and the user's
    // own. This shows that all exist before the project is reopened.
    ASSERT_EQ(std::distance(fs::directory_iterator(models), fs::directory_iterator()), 4);

    // Copied now, because replacing the manager below destroys the old one and the project pointer
    // must not be used after that.
    const ZKSmartFormat::SZKFTGuid guid = proj->GetGuid();
    mgr = std::make_unique<CZKDBProjMgr>();
    // Has to be set before OpenProj, since it governs what happens while opening.
    mgr->SetUpdateOnOpen(false);
    proj = static_cast<CZKDBProj*>(mgr->OpenProj(guid, Root()));
    ASSERT_NE(proj, nullptr) << LastError();
    std::set<std::string> folders;
    for (const auto& entry : fs::directory_iterator(models))
        folders.insert(entry.path().filename().string());
    // Comparing the whole set checks both sides at once: two leftovers are gone, and neither the
    // saved set nor the user's folder was touched.
    EXPECT_EQ(folders, (std::set<std::string>{saved, "notes"}));
    EXPECT_TRUE(fs::exists(models / saved / "tileset.json"));
}

TEST_F(ImportTiles, CancelledTiledImportWritesNoTilesAndASecondImportSucceeds)
{
    SZkgCityBlock block;
    const std::wstring path = WriteBlock(block);
    ProgressLog log;
    // Asks for the stop while components are still being reported, before any tiles have been
    // written.
    log.stopAt = 7;
    CZKDBZkgImport cancelled(proj);
    EXPECT_FALSE(cancelled.ImportZkgFile(path, EZkgImportMode::Tiles, SZKDBImptZkgOpt(), &log));
    EXPECT_NE(LastError().find("cancelled"), std::string::npos) << LastError();
    // A cancelled import leaves neither files nor records: no tile folder, no provider and no
    // components that were already read.
    EXPECT_TRUE(TileFolder().empty());
    EXPECT_TRUE(Mods(L"ZKTILE_PROVIDER").empty());
    EXPECT_TRUE(Comps().empty());

    // A new importer on the same project shows that the cancelled run left nothing behind that
    // blocks the next one.
    CZKDBZkgImport second(proj);
    ProgressLog again;
    ASSERT_TRUE(second.ImportZkgFile(path, EZkgImportMode::Tiles, SZKDBImptZkgOpt(), &again)) << LastError();
    // Progress was reported once for each component, so the second run went through the whole
    // file.
    EXPECT_EQ(again.indexes.size(), std::size_t(block.ComponentCount()));
    EXPECT_FALSE(TileFolder().empty());
    EXPECT_EQ(Mods(L"ZKTILE_PROVIDER").size(), 1u);
}

TEST_F(ImportTiles, InMemoryRecordsKeepTheirBatches)
{
    SZkgCityBlock block;
    // A block of one column and one row keeps this test small, as only the source of the records
    // differs from the file import.
    block.columns = 1;
    block.rows = 1;
    SZKDBImptZkgOpt options;
    std::set<IZKDBComp*> created;
    // The records are handed over directly, without a file. The empty argument stands for no
    // shared shapes, and the new components come back in the set.
    ASSERT_TRUE(proj->ImportZkgDataAsTiles(block.Components(), {}, options, created)) << LastError();
    EXPECT_EQ(created.size(), std::size_t(block.ComponentCount()));
    TileScan scan;
    const fs::path folder = TileFolder();
    ZKSmartTool::CZKTLCesiumTileset tileset;
    ASSERT_TRUE(tileset.LoadFile((folder / "tileset.json").wstring()));
    ScanTile(tileset.GetRootTile(), folder, folder, scan);
    EXPECT_TRUE(scan.problems.empty()) << scan.problems.front();
    // Each created component must be found again in the leaf tiles under a guid of its own, so the
    // two counts agree.
    EXPECT_EQ(scan.leafComps.size(), created.size());
}

}  // namespace
}  // namespace ImportTest
