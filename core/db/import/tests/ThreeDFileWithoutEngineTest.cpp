/*
 * Runs the 3D file import on the plain fixture, where no engine is there to draw a picture. The
 * cluster must still be complete, with an empty preview path and no placement left over.
 */
#include <gtest/gtest.h>

#include "core/db/import/CZKDB3DFileImport.h"
#include "core/db/import/tests/ImportFixture.h"
#include "core/db/model/CZKDBModCluster.h"

using namespace ImportTest;

using ThreeDFileWithoutEngine = ImportFixture;

TEST_F(ThreeDFileWithoutEngine, GivesAClusterWithoutPreview)
{
    CZKDB3DFileImport import(proj);
    CZKDBModCluster* cluster = import.Import(L"/usr/share/assimp/models/OBJ/box.obj");
    ASSERT_NE(cluster, nullptr) << LastError();
    EXPECT_TRUE(cluster->GetLocalPreviewImagePath().empty());
    std::vector<ZKSmartPyramid::SZKTLRelInclude> placements;
    cluster->GetPlacements(placements);
    EXPECT_TRUE(placements.empty());
    // rfind with position 0 tries the start of the text only, so a result of 0 means that the path
    // begins with the cluster folder of the project.
    for (const std::wstring& file : import.GetSavedFiles())
        EXPECT_EQ(file.rfind(L"/" + proj->GetFolderName() + L"/clustergltf/", 0), 0u) << Narrow(file);
    EXPECT_EQ(import.GetSavedFiles().size(), 2u) << "the glTF file and its buffer";
}
