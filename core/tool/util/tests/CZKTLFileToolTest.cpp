/*
 * Runs the file helpers against real files in temporary folders and checks both the returned
 * values and what is left on disk. Path splitting is tested on plain strings, with no file access.
 * The tree tests build on their own earlier steps: a copy is moved, files in it are replaced, and
 * then the tree is deleted, so their order matters. Walks are checked through a recorder that
 * turns each callback into an event string, and the listing tests compare the collected names. The
 * guard against roots is tested on the path helper, not through a deletion.
 */
#include "core/tool/util/CZKTLFileTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "core/tool/util/CZKTLStrTool.h"
#include "core/tool/util/CZKTLWalkGetFile.h"
#include "core/tool/util/detail/NativePath.h"
#include "testing/TempDir.h"

namespace {

namespace fs = std::filesystem;

// The folder keeps its trailing separator and the extension keeps its dot, so folder plus pure
// name plus extension gives the whole path again. Only the last dot after the last separator
// starts an extension: "c:\a.b\c" has none, and "x.tar.gz" splits into "x.tar" and ".gz". A name
// that begins with its only dot, such as ".txt", is all extension with an empty pure name.
TEST(CZKTLFileToolSplit, SplitsLikeTheCLibrary)
{
    const struct
    {
        std::wstring path, name, dir, pure, ext, drive;
    } cases[] = {
        {L"c:\\a\\b.txt", L"b.txt", L"c:\\a\\", L"b", L".txt", L"c:"},
        {L"c:\\a.b\\c", L"c", L"c:\\a.b\\", L"c", L"", L"c:"},
        {L"c:\\a\\.txt", L".txt", L"c:\\a\\", L"", L".txt", L"c:"},
        {L"/home/u/x.tar.gz", L"x.tar.gz", L"/home/u/", L"x.tar", L".gz", L""},
        {L"c:name.ext", L"name.ext", L"c:", L"name", L".ext", L"c:"},
        {L"plain", L"plain", L"", L"plain", L"", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CZKTLFileTool::GetRealFileName(c.path), c.name);
        EXPECT_EQ(CZKTLFileTool::GetFileDir(c.path), c.dir);
        EXPECT_EQ(CZKTLFileTool::GetPureName(c.path), c.pure);
        EXPECT_EQ(CZKTLFileTool::GetExtName(c.path), c.ext);
        EXPECT_EQ(CZKTLFileTool::GetDrvName(c.path), c.drive);
        // StartWithDrive has no column of its own; it must be true exactly where a drive such as
        // "c:" is expected.
        EXPECT_EQ(CZKTLFileTool::StartWithDrive(c.path), !c.drive.empty());
    }
}

TEST(CZKTLFileToolExistence, TellsFilesFromDirectories)
{
    TempDir dir;
    dir.write("f.txt", "x");
    EXPECT_TRUE(CZKTLFileTool::IsFileExist(dir.wide("f.txt")));
    EXPECT_FALSE(CZKTLFileTool::IsFileExist(dir.wide()));
    EXPECT_FALSE(CZKTLFileTool::IsFileExist(L""));
    EXPECT_TRUE(CZKTLFileTool::IsDirExist(dir.wide()));
    // The same folder spelled with backslashes must still be found, as callers may pass
    // Windows-style paths.
    std::wstring backslashed = dir.wide();
    std::replace(backslashed.begin(), backslashed.end(), L'/', L'\\');
    EXPECT_TRUE(CZKTLFileTool::IsDirExist(backslashed));
    EXPECT_FALSE(CZKTLFileTool::IsDirExist(dir.wide("f.txt")));
    EXPECT_FALSE(CZKTLFileTool::IsDirExist(L""));

    // The folder still holds f.txt here. DeleteIfExsit must leave a folder and its content alone
    // and remove plain files only.
    CZKTLFileTool::DeleteIfExsit(dir.wide());
    EXPECT_TRUE(fs::exists(dir.path()));
    CZKTLFileTool::DeleteIfExsit(dir.wide("f.txt"));
    EXPECT_FALSE(fs::exists(dir.path() / "f.txt"));
}

TEST(CZKTLFileToolDirs, CreatesOnlyPrefixesEndingBeforeASeparator)
{
    TempDir dir;
    // No separator follows "b", so it could be a file name and only "a" is created. In the next
    // call the separator after "c" makes a, b and c folders, while "file.txt" is left out.
    CZKTLFileTool::CreateAbsentDir(dir.wide("a/b"));
    EXPECT_TRUE(fs::is_directory(dir.path() / "a"));
    EXPECT_FALSE(fs::exists(dir.path() / "a/b"));
    CZKTLFileTool::CreateAbsentDir(dir.wide("a/b/c/file.txt"));
    EXPECT_TRUE(fs::is_directory(dir.path() / "a/b/c"));
    EXPECT_FALSE(fs::exists(dir.path() / "a/b/c/file.txt"));
    // A backslash counts as a separator too, even mixed with slashes. The one at the end makes "y"
    // a folder to create.
    CZKTLFileTool::CreateAbsentDir(dir.wide("x") + L"\\y\\");
    EXPECT_TRUE(fs::is_directory(dir.path() / "x/y"));
}

TEST(CZKTLFileToolTrees, CopiesMovesAndDeletesTrees)
{
    TempDir dir;
    dir.write("src/a.txt", "a");
    dir.write("src/Sub/B.txt", "b");
    // The target may end in a separator and need not exist yet.
    ASSERT_TRUE(CZKTLFileTool::CopyDir(dir.wide("src"), dir.wide("copy/")));
    EXPECT_EQ(dir.read("copy/Sub/B.txt"), "b");
    // "deep" does not exist at this point, so MoveDir has to create the missing parent before it
    // moves the tree.
    ASSERT_TRUE(CZKTLFileTool::MoveDir(dir.wide("copy"), dir.wide("deep/moved")));
    EXPECT_FALSE(fs::exists(dir.path() / "copy"));
    EXPECT_EQ(dir.read("deep/moved/a.txt"), "a");

    dir.write("other.txt", "new");
    // The target already exists with the text "a". MoveFileW must replace it, and Copy below must
    // overwrite it again, which the changing content proves: "a", "new", "a".
    ASSERT_TRUE(CZKTLFileTool::MoveFileW(dir.wide("other.txt"), dir.wide("deep/moved/a.txt")));
    EXPECT_EQ(dir.read("deep/moved/a.txt"), "new");
    ASSERT_TRUE(CZKTLFileTool::Copy(dir.wide("src/a.txt"), dir.wide("deep/moved/a.txt")));
    EXPECT_EQ(dir.read("deep/moved/a.txt"), "a");

    ASSERT_TRUE(CZKTLFileTool::RenameFile(dir.wide("src/a.txt"), dir.wide("src/r.txt")));
    EXPECT_EQ(dir.read("src/r.txt"), "a");

    // The first call removes a filled tree despite the trailing separator. The second finds
    // nothing to delete and must report false.
    EXPECT_TRUE(CZKTLFileTool::DeleteDir(dir.wide("deep/")));
    EXPECT_FALSE(fs::exists(dir.path() / "deep"));
    EXPECT_FALSE(CZKTLFileTool::DeleteDir(dir.wide("deep")));
}

TEST(CZKTLFileToolTrees, RefusesEmptyPathsAndRoots)
{
    // Checked on the path helper itself: a broken guard must not get a root to work on.
    for (const wchar_t* path : {L"", L"/", L"\\", L"//", L".", L"./", L"..", L"a/.."})
        EXPECT_TRUE(ZKSmartTool::detail::treeOperand(path).empty()) << path;
    // An ordinary absolute path passes the guard and only loses its trailing separator. The inputs
    // above, including "a/..", which leads back to the current folder, all end as an empty path.
    EXPECT_EQ(ZKSmartTool::detail::treeOperand(L"/tmp/x/"), fs::path("/tmp/x"));
    EXPECT_FALSE(CZKTLFileTool::DeleteDir(L""));
    EXPECT_FALSE(CZKTLFileTool::MoveDir(L"", L"/tmp/never"));
    EXPECT_FALSE(CZKTLFileTool::CopyDir(L"", L"/tmp/never"));
    EXPECT_FALSE(fs::exists("/tmp/never"));
}

// Writes each callback of a walk into one list, so that the order of files, folders and leavings
// can be compared afterwards.
class RecordingWalker : public ZKSmartTool::IZKTLFoundFileCall
{
public:
    bool FoundDir(const std::wstring&, const std::wstring& name) override
    {
        events.push_back(L"dir " + name);
        // Returning false keeps the walk out of that folder; the folder itself has been recorded
        // by then.
        return name != L"skip";
    }
    void FoundFile(const std::wstring&, const std::wstring& name) override { events.push_back(L"file " + name); }
    // The folder arrives with a trailing separator. It is cut off first, since the file name of a
    // path ending in a separator would be empty.
    void LeaveDir(const std::wstring& dir) override { events.push_back(L"leave " + CZKTLFileTool::GetRealFileName(dir.substr(0, dir.size() - 1))); }
    std::vector<std::wstring> events;
};

TEST(CZKTLFileToolWalk, WalksDepthFirstAndLeavesAfterTheSubtree)
{
    TempDir dir;
    dir.write("top.txt", "");
    dir.write("sub/inner.txt", "");
    dir.write("sub/deeper/last.txt", "");
    dir.write("skip/hidden.txt", "");
    RecordingWalker walker;
    CZKTLFileTool::WalkDfsDir(dir.wide(), L"*.*", &walker);
    // Gives the index of the first matching event, or the number of events if there is none.
    // Below, a position less than count therefore means "happened" and one equal to count means
    // "did not happen".
    auto position = [&walker](const std::wstring& event) {
        return std::find(walker.events.begin(), walker.events.end(), event) - walker.events.begin();
    };
    const auto count = std::ptrdiff_t(walker.events.size());
    EXPECT_LT(position(L"file last.txt"), position(L"leave deeper"));
    EXPECT_LT(position(L"leave deeper"), position(L"leave sub"));
    EXPECT_LT(position(L"file inner.txt"), position(L"leave sub"));
    EXPECT_LT(position(L"dir skip"), count);
    EXPECT_EQ(position(L"file hidden.txt"), count);
    // A folder that was refused is not left either, so code that pairs FoundDir with LeaveDir must
    // look at its own return value.
    EXPECT_EQ(position(L"leave skip"), count);
}

TEST(CZKTLFileToolWalk, ListsFilesWithTheirRealCase)
{
    TempDir dir;
    dir.write("Top.JSON", "");
    dir.write("b.txt", "");
    dir.write("Sub/Inner.json", "");
    std::vector<std::wstring> flat;
    CZKTLFileTool::GetFileAryByDir(dir.wide(), L"*.*", flat, false);
    // Directory order is not fixed, so the list is sorted first. Capitals sort before small
    // letters, which puts Top.JSON ahead of b.txt.
    std::sort(flat.begin(), flat.end());
    EXPECT_EQ(flat, (std::vector<std::wstring>{dir.wide("Top.JSON"), dir.wide("b.txt")}));

    std::vector<std::wstring> json;
    // "*.json" matches Top.JSON whatever its case, and the result keeps the spelling on disk.
    // Sub/Inner.json is not listed although the last argument is true; the "*.*" listing below
    // does reach it.
    CZKTLFileTool::GetFileAryByDir(dir.wide(), L"*.json", json, true);
    EXPECT_EQ(json, std::vector<std::wstring>{dir.wide("Top.JSON")});

    std::vector<std::wstring> all;
    CZKTLFileTool::GetFileAryByDir(dir.wide(), L"*.*", all, true);
    EXPECT_EQ(all.size(), 3u);
    for (const auto& path : all)
        EXPECT_TRUE(CZKTLFileTool::IsFileExist(path)) << CZKTLStrTool::CvtWStrToUtf8(path);

    // The list starts with an entry to show that found folders are appended and nothing is
    // cleared. Folders come as bare names, not as full paths.
    std::vector<std::wstring> folders{L"kept"};
    CZKTLFileTool::GetFolderAryByDir(dir.wide(), folders);
    EXPECT_EQ(folders, (std::vector<std::wstring>{L"kept", L"Sub"}));
}

TEST(CZKTLFileToolPaths, ModulePathIsTheProgramFolder)
{
    const std::wstring path = CZKTLFileTool::GetModPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.back(), L'/');
    // The returned path ends in a slash, so the name is simply appended. This check needs the test
    // program to be called util_tests.
    EXPECT_TRUE(CZKTLFileTool::IsFileExist(path + L"util_tests"));
}

}  // namespace
