/*
 * Exercises the import of a JSON description that names one model file and a list of placements.
 * The fixture writes a small mesh and the description into a temporary folder, runs the importer
 * on the test's project, and the tests then look at the resulting components, models and files.
 * Refused input has to leave both the project and its output folder untouched. The grouping test
 * stands apart: it feeds surface maps straight to the importer's static grouping function and
 * needs no project.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/db/base/IZKDBComp.h"
#include "core/db/import/CZKDBModelDescImport.h"
#include "core/db/import/tests/ImportEngineFixture.h"
#include "core/db/model/CZKDBModMesh.h"
#include "core/engine/host/director/IZKUNDirector.h"
#include "core/engine/wrap/mesh/CZKUNMesh.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "testing/engine/LogCapture.h"

using namespace ImportTest;
using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;

namespace {

namespace fs = std::filesystem;

// Two triangles, 2 x 1 in the XY plane from (0, 0, 0) to (2, 1, 0).
void writeMesh(const std::string& path)
{
    ZKSmartUnigine::CZKUNMesh mesh = ZKSmartUnigine::GetIUNDirector()->CreateMesh(L"");
    ZKSmartZkg::SZKLGZkgGeoTrangle tri;
    tri.positions = {CZKIMPosition(0, 0, 0), CZKIMPosition(2, 0, 0), CZKIMPosition(0, 1, 0), CZKIMPosition(2, 1, 0)};
    // The triangles share the edge between corners 1 and 2, and both run counter-clockwise seen
    // from +Z.
    tri.indices = {0, 1, 2, 1, 3, 2};
    // A fatal assertion leaves only this helper; the calling SetUp carries on.
    ASSERT_TRUE(mesh.AddTrangle(tri, true));
    ASSERT_TRUE(mesh.GetMeshPtr()->save(path.c_str()));
}

ZKSmartPyramid::SZKTLTrangleGether batchOf(double x)
{
    ZKSmartPyramid::SZKTLTrangleGether batch;
    ZKSmartZkg::SZKLGZkgGeoTrangle tri;
    tri.positions = {CZKIMPosition(x, 0, 0), CZKIMPosition(x + 1, 0, 0), CZKIMPosition(x, 1, 0)};
    tri.indices = {0, 1, 2};
    batch.AddGeoTrangle(tri);
    return batch;
}

// The material number goes into the name, so two keys with the same range still stay separate
// entries in the map.
ZKSmartPyramid::SZKTLSurfaceIndex keyOf(double maxVisible, int material)
{
    ZKSmartPyramid::SZKTLSurfaceIndex key;
    key.maxVisibleDistance = maxVisible;
    key.mat.name = L"m" + std::to_wstring(material);
    return key;
}

class ModelDescImport : public ImportEngineFixture
{
protected:
    void SetUp() override
    {
        ImportEngineFixture::SetUp();
        // The empty file makes sure that the folder exists before the mesh is saved over it.
        temp.write("desc/models/house.mesh", "");
        writeMesh(temp.file("desc/models/house.mesh"));
    }

    std::wstring Describe(const std::string& json)
    {
        // Each call overwrites the previous description, so the returned path stands for the
        // latest text only. Model paths in the text are relative to this "desc" folder.
        temp.write("desc/house.json", json);
        return temp.wide("desc/house.json");
    }

    bool Import(const std::wstring& path)
    {
        // A new importer for each call keeps state from a failed import out of the next one.
        CZKDBModelDescImport import(proj);
        return import.Import(path);
    }
};

}  // namespace

TEST_F(ModelDescImport, PlacesOneComponentPerPlacementOnSharedGltfFiles)
{
    const std::wstring path = Describe(R"({"modelFile":"models/house.mesh","compType":"Type_House","compAry":[
        {"name":"first","coordinate":[121.5,31.2,0]},{"name":"second","coordinate":[121.501,31.2,5]}]})");
    ASSERT_TRUE(Import(path)) << LastError();

    const std::vector<IZKDBComp*> comps = Comps();
    ASSERT_EQ(comps.size(), 2u);
    const std::vector<CZKDBMod*> mods = Mods(L"MESH");
    ASSERT_EQ(mods.size(), 2u);
    // Two placements give two models but one path, so the geometry is stored once and only the
    // transforms differ.
    EXPECT_EQ(mods[0]->GetPath(), mods[1]->GetPath());
    const std::wstring file = Root() + mods[0]->GetPath();
    EXPECT_TRUE(fs::exists(file)) << Narrow(file);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(mods[0]->GetPath().rfind(L"/" + proj->GetFolderName() + L"/modgltf/", 0), 0u);
    EXPECT_TRUE(fs::exists(fs::path(file).replace_extension(".zkbin")));
    EXPECT_DOUBLE_EQ(mods[0]->GetGeometricError(), 1e9);

    std::set<std::wstring> names;
    for (IZKDBComp* comp : comps) names.insert(comp->GetName());
    EXPECT_EQ(names, (std::set<std::wstring>{L"first", L"second"}));
    std::set<double> heights;
    for (CZKDBMod* mod : mods) {
        heights.insert(mod->GetTransf().translation().GetZ());
        ZKSmartPyramid::SZKTLBorderInfo border;
        ASSERT_TRUE(mod->GetBorderInfo(border));
        CZKIMBoundingBox box;
        ASSERT_TRUE(border.GetBox(box));
        // The mesh starts at x = 0 and ends at x = 2, so the moved box has to start at the
        // translation itself and stay 2 wide.
        EXPECT_NEAR(box.LowPt().GetX(), mod->GetTransf().translation().GetX(), 1e-6)
            << "the border is the model's, moved by the placement";
        EXPECT_NEAR(box.HighPt().GetX() - box.LowPt().GetX(), 2.0, 1e-6);
        EXPECT_EQ(mod->GetCompGuidSet().size(), 1u);
    }
    const CZKIMPosition second = proj->CvtGeoToLocal(CZKIMPosition(121.501, 31.2, 5));
    // The lookup compares doubles exactly, so the import has to arrive at the very height that the
    // project's own conversion gives for the second placement.
    EXPECT_EQ(heights.count(second.GetZ()), 1u);
}

TEST_F(ModelDescImport, WritesFilesWithoutComponentsForAnEmptyPlacementList)
{
    ASSERT_TRUE(Import(Describe(R"({"modelFile":"models/house.mesh","compAry":[]})"))) << LastError();
    EXPECT_TRUE(Comps().empty());
    EXPECT_TRUE(Mods().empty());
    std::size_t gltfFiles = 0;
    // The comparison adds 0 or 1 per entry. One file is expected, since the geometry is written
    // even when nothing is placed.
    for (const auto& entry : fs::recursive_directory_iterator(Narrow(Root())))
        gltfFiles += entry.path().extension() == ".gltf";
    EXPECT_EQ(gltfFiles, 1u);
}

TEST_F(ModelDescImport, RefusesModelFilesOutsideTheDescriptionFolder)
{
    temp.write("outside.mesh", "");
    // A loadable mesh really exists outside the folder, so a refusal comes from the location and
    // not from a missing file.
    writeMesh(temp.file("outside.mesh"));
    const std::string outside = temp.file("outside.mesh");
    // Covers a step to the parent, an absolute path, a path that enters a subfolder and climbs out
    // again, an empty name and the folder itself.
    for (const std::string& model : {std::string("../outside.mesh"), outside, std::string("models/../../outside.mesh"),
                                     std::string(""), std::string(".")}) {
        EXPECT_FALSE(Import(Describe(R"({"modelFile":")" + model + R"(","compAry":[{"name":"a"}]})"))) << model;
        EXPECT_NE(LastError().find("does not lie in the folder"), std::string::npos) << LastError();
    }
    EXPECT_TRUE(Comps().empty());
    // The refusal has to come before the output folder is created.
    EXPECT_FALSE(fs::exists(Narrow(Root() + L"/" + proj->GetFolderName() + L"/modgltf")));
}

TEST_F(ModelDescImport, FailsWithoutWritingForUnreadableInput)
{
    EXPECT_FALSE(Import(temp.wide("desc/none.json")));
    EXPECT_FALSE(Import(Describe("{}")));
    EXPECT_FALSE(Import(Describe("not json")));
    {
        const LogCapture log;
        // This path lies within the description folder, so it passes the location check and fails
        // only when the model is loaded.
        EXPECT_FALSE(Import(Describe(R"({"modelFile":"models/missing.mesh","compAry":[{"name":"a"}]})")));
    }
    EXPECT_NE(LastError().find("cannot load the model"), std::string::npos) << LastError();
    EXPECT_TRUE(Comps().empty());
    EXPECT_FALSE(fs::exists(Narrow(Root() + L"/" + proj->GetFolderName() + L"/modgltf")));
}

TEST(ModelDescGrouping, GroupsByTheLargestRangeOrByEachRangeWhenNoneReachesBeyondZero)
{
    // With 500, 2000 and 0 the largest range is above zero, so all three materials share the group
    // 2000. With 0, -5, -5 and -1 none is above zero, so each distinct range gets a group and -5
    // holds two materials. An empty batch of 9000 still sets the shared key, whereas an empty
    // batch of -7 adds no group.
    const struct
    {
        std::vector<double> ranges;
        // A batch without geometry: no group of its own, but its range counts.
        std::vector<double> emptyRanges;
        std::vector<double> groupKeys;
    } cases[] = {
        {{500, 2000, 0}, {}, {2000}},
        {{0, -5, -5, -1}, {}, {-5, -1, 0}},
        {{100, -3}, {9000}, {9000}},
        {{-2}, {-7}, {-2}},
        {{}, {}, {}},
    };
    for (const auto& test : cases) {
        ZKSmartPyramid::SurfaceMap surfaces;
        int material = 0;
        // The right side of an assignment is evaluated first, so the batch gets the number from
        // before the increment: material m0 goes with the triangle at x = 0.
        for (double range : test.ranges) surfaces[keyOf(range, material++)] = batchOf(material);
        // Indexing alone inserts a default batch without triangles.
        for (double range : test.emptyRanges) surfaces[keyOf(range, material++)];
        const CZKDBModelDescImport::RangeGroups groups = CZKDBModelDescImport::GroupByRange(surfaces);
        std::vector<double> keys;
        std::size_t materials = 0;
        for (const auto& [key, group] : groups) {
            keys.push_back(key);
            ASSERT_EQ(group.size(), 1u);
            EXPECT_EQ(group.begin()->first.GetText(), L"common");
            EXPECT_EQ(group.begin()->second.transfs.size(), 1u);
            materials += group.begin()->second.matMap.size();
        }
        // The vectors are compared in order, so the groups must also come out in ascending range.
        EXPECT_EQ(keys, test.groupKeys);
        // Batches without geometry add no material: the case with 100, -3 and an empty 9000 has to
        // count 2, not 3.
        EXPECT_EQ(materials, test.ranges.size());
    }
}
