// glTF models and level-of-detail cluster folders copied into a project.
#include <filesystem>

#include "core/db/import/tests/ImportFixture.h"
#include "core/db/model/CZKDBMod.h"
#include "core/tool/formats/builder/CZKTLGltfSence.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ImportTest {
namespace {

namespace fs = std::filesystem;

// Fixture for models brought in as files: it writes small source files under the temporary folder
// and maps a model record back to its file on disk.
class ImportModelFiles : public ImportFixture
{
protected:
    // A glTF file with its buffer in "src/", a box of the given edge in metres.
    std::wstring WriteGltf(double edge)
    {
        ZKSmartPyramid::MatMap map;
        // One box under a single default material gives the file just one mesh, so its bounding
        // box is the cube with the given edge.
        map[ZKSmartPyramid::SZKTLMat()].AddGeoTrangle(ZKSmartDB::testing::CutBox(0, 0, 0, edge, edge, edge, 1));
        const std::wstring dir = temp.wide("src") + L"/";
        // The folder is made first because both the glTF file and its buffer are written into it
        // by SaveToFile.
        fs::create_directories(temp.path() / "src");
        ZKSmartTool::CZKTLGltfSence scene;
        scene.SaveInit(L"model", dir + L"model.gltf", dir, L"");
        scene.AddNodeMesh(L"model", L"model.zkbin", map, false);
        EXPECT_TRUE(scene.SaveToFile()) << scene.GetLastError();
        return dir + L"model.gltf";
    }
    fs::path ResourceFile(const CZKDBMod* mod) const
    {
        // A model path starts with a slash. The first character is dropped because joining an
        // absolute path with fs::path would throw the project root away.
        return fs::path(Narrow(Root())) / Narrow(mod->GetPath()).substr(1);
    }
};

TEST_F(ImportModelFiles, GltfModelIsCopiedWithItsBufferAndErrorByItsSize)
{
    // 577.3 on each edge is a diagonal of 999.9, 577.36 one above 1000.
    for (const auto& [edge, error] : std::vector<std::pair<double, double>>{{577.3, 10000.0}, {577.36, 1e9}}) {
        // Both passes write the same source file again, while each import yields its own record.
        // The type text decides the target folder: MESH goes to modgltf, CLUSTER to clustergltf.
        CZKDBMod* mod = proj->ImportGltfFile(WriteGltf(edge), L"MESH");
        ASSERT_NE(mod, nullptr) << LastError();
        EXPECT_EQ(mod->GetType(), L"MESH");
        EXPECT_DOUBLE_EQ(mod->GetGeometricError(), error) << edge;
        const fs::path copied = ResourceFile(mod);
        EXPECT_TRUE(fs::exists(copied)) << copied;
        // The glTF file names its buffer relative to itself, so the copy is usable only if the
        // buffer lands beside it.
        EXPECT_TRUE(fs::exists(copied.parent_path() / "model.zkbin"));
        EXPECT_NE(Narrow(mod->GetPath()).find("/modgltf/"), std::string::npos);
    }
    // The type is compared with its case, so the lower-case form is refused although the file
    // itself is good.
    EXPECT_EQ(proj->ImportGltfFile(WriteGltf(1.0), L"mesh"), nullptr);
    CZKDBMod* cluster = proj->ImportGltfFile(WriteGltf(1.0), L"CLUSTER");
    ASSERT_NE(cluster, nullptr) << LastError();
    EXPECT_NE(Narrow(cluster->GetPath()).find("/clustergltf/"), std::string::npos);
}

TEST_F(ImportModelFiles, GltfReferringOutsideItsFolderIsRefused)
{
    WriteGltf(1.0);
    // The file exists and holds exactly the 12 bytes claimed by byteLength, so a refusal cannot be
    // put down to an absent or short buffer.
    temp.write("secret.bin", std::string(12, '\0'));
    // The third form starts inside the folder and then climbs out: sub/../../secret.bin reduces to
    // ../secret.bin. A check of the leading characters alone would let it pass.
    for (const std::string uri : {"../secret.bin", "/etc/passwd", "sub/../../secret.bin", "file:///etc/passwd"}) {
        const std::string text = R"({"asset":{"version":"2.0"},"buffers":[{"uri":")" + uri + R"(","byteLength":12}]})";
        temp.write("src/evil.gltf", text);
        EXPECT_EQ(proj->ImportGltfFile(temp.wide("src/evil.gltf"), L"MESH"), nullptr) << uri;
    }
    EXPECT_FALSE(fs::exists(fs::path(Narrow(Root())) / Narrow(proj->GetFolderName()) / "secret.bin"));
    EXPECT_TRUE(Mods().empty());
}

TEST_F(ImportModelFiles, LodClusterNeedsABoxOfTwoPoints)
{
    // The value of modbox is itself a string holding a JSON array with the low and high corners.
    // The height read back below is 30 - 0 = 30.
    temp.write("lod/modlod.json", R"({"modbox":"[[0,0,0],[10,20,30]]"})");
    temp.write("lod/level0/a.gltf", "{}");
    CZKDBMod* cluster = proj->ImportLodCluster(temp.wide("lod"));
    ASSERT_NE(cluster, nullptr) << LastError();
    EXPECT_EQ(cluster->GetType(), L"CLUSTER");
    EXPECT_TRUE(fs::exists(ResourceFile(cluster)));
    EXPECT_TRUE(fs::exists(ResourceFile(cluster).parent_path() / "level0" / "a.gltf"));
    ZKSmartPyramid::SZKTLBorderInfo border;
    ASSERT_TRUE(cluster->GetBorderInfo(border));
    EXPECT_DOUBLE_EQ(border.height, 30.0);

    temp.write("three/modlod.json", R"({"modbox":"[[0,0,0],[1,1,1],[2,2,2]]"})");
    EXPECT_EQ(proj->ImportLodCluster(temp.wide("three")), nullptr);
    EXPECT_EQ(proj->ImportLodCluster(temp.wide("missing")), nullptr);
    // The two refused folders left no record behind, so the count is still that of the first
    // import.
    EXPECT_EQ(Mods(L"CLUSTER").size(), 1u);
}

}  // namespace
}  // namespace ImportTest
