/*
 * Checks that ClearDir empties a folder, or removes it when the flag is true, without touching
 * what links inside it point to. Each test starts from the same tree, in which a folder link and a
 * file link lead to a sibling folder whose file must survive.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "framework/utility/ClearDir.h"
#include "testing/TempDir.h"

using namespace NWUTILITY;
namespace fs = std::filesystem;

namespace {

class ClearDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.write("work/a.txt", "a");
        dir.write("work/.hidden", "h");
        dir.write("work/sub/deeper/b.txt", "b");
        dir.write("outside/keep.txt", "keep");
        // This link sits in a subfolder, so it is met during the descent and not just at the top.
        fs::create_directory_symlink(dir.path() / "outside", dir.path() / "work/sub/linkToOutside");
        fs::create_symlink(dir.path() / "outside/keep.txt", dir.path() / "work/fileLink");
    }
    QString work() const { return QString::fromStdString(dir.file("work")); }
    TempDir dir{"cleardir"};
};

TEST_F(ClearDirTest, EmptiesTheFolderAndNeverFollowsLinksOut) {
    ClearDir(work(), false);
    EXPECT_TRUE(fs::is_directory(dir.path() / "work"));
    EXPECT_TRUE(dir.files("work").empty());
    // Counts every kind of entry, so a leftover link, subfolder or hidden file fails here.
    EXPECT_TRUE(fs::is_empty(dir.path() / "work"));
    EXPECT_EQ(dir.read("outside/keep.txt"), "keep");
}

TEST_F(ClearDirTest, RemovesTheFolderAndNeverFollowsLinksOut) {
    ClearDir(work(), true);
    EXPECT_FALSE(fs::exists(dir.path() / "work"));
    EXPECT_EQ(dir.read("outside/keep.txt"), "keep");
}

TEST_F(ClearDirTest, ALinkedFolderGoesAsTheLink) {
    fs::create_directory_symlink(dir.path() / "outside", dir.path() / "linked");
    ClearDir(QString::fromStdString(dir.file("linked")), true);
    // symlink_status looks at the link itself; a plain exists() would follow it.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path() / "linked")));
    EXPECT_EQ(dir.read("outside/keep.txt"), "keep");
}

TEST_F(ClearDirTest, MissingEmptyAndRootPathsDoNothing) {
    ClearDir(QString::fromStdString(dir.file("missing")), true);
    ClearDir(QString::fromStdString(dir.file("work/a.txt")), false);
    ClearDir("", false);
    // A real call: it relies on ClearDir refusing the root before deleting.
    ClearDir("/", false);
    EXPECT_EQ(dir.read("work/a.txt"), "a");
}

}  // namespace
