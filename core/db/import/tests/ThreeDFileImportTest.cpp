/*
 * Imports common 3D files as clusters with the engine running, so that a preview picture is made
 * as well. Each import leaves a glTF file and its buffer in the clustergltf folder of the project,
 * named by the guid of the cluster, and a picture named by its content. The tests read the results
 * back from disk, run the glTF validator over them and look for leftovers of failed imports. The
 * last test goes through the project's own operations instead of the importer class.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/db/import/CZKDB3DFileImport.h"
#include "core/db/import/tests/ImportEngineFixture.h"
#include "core/db/model/CZKDBModCluster.h"
#include "core/db/model/ModFactory.h"
#include "core/tool/formats/gltf/tests/glTFExternalTool.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "testing/db/TestMod.h"
#include "testing/engine/LogCapture.h"

using namespace ImportTest;

namespace {

namespace fs = std::filesystem;

// Sample models installed with the assimp library; the tests need them on the machine.
const char* const kModels = "/usr/share/assimp/models/";

class ThreeDFileImport : public ImportEngineFixture
{
protected:
    // The importer ends with this call, while the returned cluster is used afterwards through the
    // project.
    CZKDBModCluster* Import(const std::string& file)
    {
        CZKDB3DFileImport import(proj);
        return import.Import(CZKTLStrTool::CvtUtf8ToWStr(file));
    }
    fs::path Folder() const { return fs::path(Root() + proj->GetFolderName() + L"/clustergltf"); }
    std::vector<fs::path> FilesEndingWith(const std::string& suffix) const
    {
        std::vector<fs::path> files;
        // Iterating over a folder that does not exist would throw, and after a failed import there
        // is none. The list is then empty.
        if (fs::exists(Folder()))
            for (const auto& entry : fs::directory_iterator(Folder())) {
                const std::string name = entry.path().filename().string();
                // The length is compared first, because for a name shorter than the suffix the
                // unsigned subtraction would wrap.
                if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                    files.push_back(entry.path());
            }
        return files;
    }
};

}  // namespace

TEST_F(ThreeDFileImport, ObjFbxAndGltfBecomeOneValidGltfClusterWithAPreview)
{
    // The validator's log goes into a folder of its own, so it cannot be mistaken for output of
    // the import.
    TempDir check;
    const fs::path log = check.path() / "validator.log";
    std::string reason;
    ASSERT_TRUE(ensureGltfValidator(log, reason)) << reason;
    for (const char* model : {"OBJ/box.obj", "FBX/box.fbx", "glTF2/BoxTextured-glTF/BoxTextured.gltf"}) {
        SCOPED_TRACE(model);
        CZKDBModCluster* cluster = Import(kModels + std::string(model));
        ASSERT_NE(cluster, nullptr) << LastError();
        EXPECT_EQ(cluster->GetType(), L"CLUSTER");
        EXPECT_DOUBLE_EQ(cluster->GetGeometricError(), 2000.0);
        const std::wstring guid = cluster->GetGuid().GetText();
        EXPECT_EQ(cluster->GetPath(), L"/" + proj->GetFolderName() + L"/clustergltf/" + guid + L".gltf");
        const fs::path gltf = Folder() / Narrow(guid + L".gltf");
        EXPECT_TRUE(fs::exists(Folder() / Narrow(guid + L".zkbin")));
        // An exit code of 0 means the validator found the file acceptable. Otherwise its log is
        // printed with the failure.
        EXPECT_EQ(runGltfValidator(gltf, log), 0) << fileText(log);

        std::vector<ZKSmartPyramid::SZKTLRelInclude> placements;
        cluster->GetPlacements(placements);
        EXPECT_TRUE(placements.empty()) << "the preview's placement is gone";
        ZKSmartPyramid::SZKTLBorderInfo border;
        EXPECT_TRUE(cluster->GetBorderInfo(border));

        const fs::path picture = cluster->GetLocalPreviewImagePath();
        ASSERT_FALSE(picture.empty());
        EXPECT_TRUE(fs::equivalent(picture.parent_path(), Folder()));
        // The file name is the MD5 sum of the picture itself, so it can be recomputed from the
        // file. Equal pictures therefore get equal names.
        EXPECT_EQ(picture.filename().string(), Narrow(CZKTLStrTool::CalcFileMd5(picture.wstring())) + ".jpg");
    }
    EXPECT_EQ(Mods(L"CLUSTER").size(), 3u);
    // The picture first has a temporary name, as its final one depends on its content. None of
    // these may remain.
    EXPECT_TRUE(FilesEndingWith("_tmp.jpg").empty());
}

TEST_F(ThreeDFileImport, EqualPreviewsShareOneFile)
{
    CZKDBModCluster* first = Import(kModels + std::string("OBJ/box.obj"));
    CZKDBModCluster* second = Import(kModels + std::string("OBJ/box.obj"));
    ASSERT_TRUE(first && second) << LastError();
    // The same source imported twice gives two separate clusters. Only the picture is shared, so
    // removing the file of one would take it from the other too.
    EXPECT_NE(first->GetGuid(), second->GetGuid());
    EXPECT_EQ(first->GetLocalPreviewImagePath(), second->GetLocalPreviewImagePath());
    EXPECT_EQ(FilesEndingWith(".jpg").size(), 1u);
}

TEST_F(ThreeDFileImport, AFileWithoutGeometryGivesNothing)
{
    temp.write("empty.obj", "# no geometry\n");
    temp.write("broken.fbx", "not a model");
    for (const char* file : {"empty.obj", "broken.fbx", "missing.obj"}) {
        const LogCapture log;
        EXPECT_EQ(Import(temp.file(file)), nullptr) << file;
        EXPECT_FALSE(LastError().empty()) << file;
    }
    // The target folder must not even be created when there is nothing to put into it.
    EXPECT_FALSE(fs::exists(Folder()));
    EXPECT_TRUE(Mods().empty());
}

TEST_F(ThreeDFileImport, TheProjectOperationsImportAFileAsClusterOrAsTiles)
{
    SZKDBModKind kind;
    if (!ModFactory::Find(L"ZKTILE_PROVIDER", kind))
        ZKSmartDB::testing::TestMod::Register(L"ZKTILE_PROVIDER");
    EXPECT_TRUE(proj->Import3DFile(CZKTLStrTool::CvtUtf8ToWStr(kModels + std::string("FBX/box.fbx")))) << LastError();
    EXPECT_EQ(Mods(L"CLUSTER").size(), 1u);
    EXPECT_TRUE(proj->Import3DFileList(CZKTLStrTool::CvtUtf8ToWStr(kModels + std::string("OBJ/box.obj"))))
        << LastError();
    // One component after both calls, all of it due to the list form. The cluster form adds a
    // model record only.
    EXPECT_EQ(Comps().size(), 1u) << "the list form imports components";
    EXPECT_FALSE(proj->Import3DFileList(temp.wide("missing.obj")));
}
