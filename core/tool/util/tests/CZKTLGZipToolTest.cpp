/*
 * Compresses and restores single files and whole folders on disk, then compares the bytes with
 * what was written. Content comes from a generator whose text packs well but changes from block to
 * block. Results are recognised by the gzip signature, and the tests also check what must not be
 * left behind: temporary files, sources that were packed, and output for a missing source.
 */
#include "core/tool/util/CZKTLGZipTool.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include "core/tool/util/CZKTLFileTool.h"
#include "testing/TempDir.h"

namespace {

namespace fs = std::filesystem;
using ZKSmartTool::CZKTLGZipTool;

// Repeats an 11-character phrase, shifted by 0, 1 or 2 per 4096-byte block, so that swapped or
// lost blocks change the text. At i = 4096 the phrase index is 4, a blank, and the shift of 1
// turns it into '!'.
std::string patterned(std::size_t size)
{
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        text[i] = char("city model "[i % 11] + (i / 4096) % 3);
    return text;
}

// A gzip stream starts with the bytes 1F 8B. The casts are needed because char may be signed, and
// 0x8B would then compare as a negative number.
bool isGzip(const std::string& bytes)
{
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1F && static_cast<unsigned char>(bytes[1]) == 0x8B;
}

TEST(CZKTLGZipToolFile, RoundTripsAndCopiesPlainData)
{
    TempDir dir;
    const std::string content = patterned(40000);
    dir.write("a.bin", content);
    ASSERT_TRUE(CZKTLGZipTool::ZipFile(dir.wide("a.bin"), dir.wide("a.bin.gz")));
    EXPECT_TRUE(isGzip(dir.read("a.bin.gz")));
    EXPECT_LT(dir.read("a.bin.gz").size(), content.size());
    ASSERT_TRUE(CZKTLGZipTool::UnZipFile(dir.wide("a.bin.gz"), dir.wide("back.bin")));
    EXPECT_EQ(dir.read("back.bin"), content);

    // Input without a gzip signature is no error for UnZipFile: it is copied unchanged.
    dir.write("plain.txt", "not gzip");
    ASSERT_TRUE(CZKTLGZipTool::UnZipFile(dir.wide("plain.txt"), dir.wide("copy.txt")));
    EXPECT_EQ(dir.read("copy.txt"), "not gzip");

    EXPECT_FALSE(CZKTLGZipTool::ZipFile(dir.wide("missing"), dir.wide("missing.gz")));
    // A missing source must not leave an empty target.
    EXPECT_FALSE(fs::exists(dir.path() / "missing.gz"));
}

TEST(CZKTLGZipToolFile, SameFileGoesThroughATemporaryFile)
{
    TempDir dir;
    dir.write("Same.txt", "in place");
    ASSERT_TRUE(CZKTLGZipTool::ZipFile(dir.wide("Same.txt"), dir.wide("Same.txt")));
    EXPECT_TRUE(isGzip(dir.read("Same.txt")));
    // The temporary file must be gone afterwards, whether its name kept the case of the source or
    // was put in small letters.
    EXPECT_FALSE(fs::exists(dir.path() / "Same.txt.gztmp"));
    EXPECT_FALSE(fs::exists(dir.path() / "same.txt.gztmp"));

    // The two paths differ as text but name one file, so comparing strings would not notice it.
    // The folder "sub" has to exist before the call, or the system could not resolve "sub/..".
    std::wstring otherForm = dir.wide("sub/../Same.txt");
    fs::create_directories(dir.path() / "sub");
    ASSERT_TRUE(CZKTLGZipTool::UnZipFile(dir.wide("Same.txt"), otherForm));
    EXPECT_EQ(dir.read("Same.txt"), "in place");
}

TEST(CZKTLGZipToolDir, GzipsAndRestoresATree)
{
    TempDir dir;
    const std::map<std::string, std::string> files = {
        {"root.txt", "root"}, {"Sub/Inner.json", patterned(5000)}, {"Sub/deep/x.bin", patterned(70000)}};
    for (const auto& [name, content] : files)
        dir.write(name, content);

    // The path is passed without its last character here and in full to UnGZipByDir below.
    CZKTLGZipTool::GZipByDir(dir.wide().substr(0, dir.wide().size() - 1));
    for (const auto& [name, content] : files) {
        EXPECT_FALSE(fs::exists(dir.path() / name)) << name;
        EXPECT_TRUE(isGzip(dir.read(name + ".gz"))) << name;
        // Files packed during the walk must not be picked up and packed a second time.
        EXPECT_FALSE(fs::exists(dir.path() / (name + ".gz.gz"))) << name;
    }

    // A .tgz file must be neither unpacked nor renamed, while the extension .GZ in capitals counts
    // as gzip.
    dir.write("keep.tgz", "tar");
    fs::rename(dir.path() / "root.txt.gz", dir.path() / "root.txt.GZ");
    CZKTLGZipTool::UnGZipByDir(dir.wide());
    for (const auto& [name, content] : files)
        EXPECT_EQ(dir.read(name), content) << name;
    EXPECT_FALSE(fs::exists(dir.path() / "root.txt.GZ"));
    EXPECT_EQ(dir.read("keep.tgz"), "tar");
}

TEST(CZKTLGZipToolDir, RefusesEmptyPathsAndRoots)
{
    TempDir dir;
    dir.write("stay.txt", "x");
    const fs::path previous = fs::current_path();
    // "." means the working folder, so the temporary folder is made current: a failing guard would
    // then pack stay.txt and nothing else. The setting belongs to the whole process and is put
    // back before the check.
    fs::current_path(dir.path());
    CZKTLGZipTool::GZipByDir(L"");
    CZKTLGZipTool::GZipByDir(L".");
    fs::current_path(previous);
    EXPECT_EQ(dir.read("stay.txt"), "x");
}

}  // namespace
