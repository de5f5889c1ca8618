/*
 * Tests packing a folder with CZipWorks and reads the result back through libzip, the unzip
 * program, QuaZip and the class's own UnZip. Most tests fill a source folder in a TempDir, pack it
 * with the zip helper, and compare names, contents or times. Failed packing must give an error
 * text and leave no archive behind.
 */
#include <gtest/gtest.h>
#include <quazip5/quazip.h>
#include <sys/stat.h>
#include <zip.h>

#include <QTextCodec>
#include <filesystem>
#include <fstream>

#include "platform/zipworks/ZipWorks.h"
#include "testing/ExternalProgram.h"
#include "testing/TempDir.h"

using ZipInterface::CZipWorks;
namespace fs = std::filesystem;

namespace {

bool zip(const std::string& folder, const std::string& archive)
{
    CZipWorks* works = CZipWorks::CreateInstance();
    const bool ok = works->Zip(folder, archive);
    CZipWorks::ReleaseInstance();
    return ok;
}

// Entry names in archive order, as libzip reads them by the zip rules.
std::vector<std::string> entryNames(const std::string& archive)
{
    std::vector<std::string> names;
    int code = 0;
    // ZIP_CHECKCONS adds consistency checks on opening, so an archive whose headers disagree is
    // not accepted.
    zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    // The failure is returned as if it were a name, so the comparison in the test fails and prints
    // the error code.
    if (!za) return {"cannot open: " + std::to_string(code)};
    // With strict encoding, a name not marked as UTF-8 is taken for CP437. The Chinese names match
    // only if the archive marks them properly.
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) names.push_back(zip_get_name(za, i, ZIP_FL_ENC_STRICT));
    zip_discard(za);
    return names;
}

const std::string wall = "\xE5\xA2\x99";  // 墙

// Covers a large file, non-ASCII names, an empty file, an empty folder and a symbolic link, which
// the packed list must not contain.
void fillSource(const TempDir& dir)
{
    dir.write("src/EngExp.zkg", std::string(20000, 'g'));
    dir.write("src/Project.zkim", "database");
    dir.write("src/" + wall + "/" + wall + ".txt", "chinese");
    dir.write("src/b/deep/empty.bin", "");
    fs::create_directories(dir.path() / "src/b/hollow");
    fs::create_symlink("/etc/passwd", dir.path() / "src/link");
    // Two days back, so that the round trip cannot pass by giving the unpacked file the current
    // time.
    fs::last_write_time(dir.path() / "src/Project.zkim", fs::file_time_type::clock::now() - std::chrono::hours(48));
}

TEST(Zip, PacksFilesAndFoldersSortedFromTheTop)
{
    TempDir dir;
    fillSource(dir);
    ASSERT_TRUE(zip(dir.file("src"), dir.file("out.zip"))) << CZipWorks::GetLastErrorText();
    // The order is by bytes: capitals come before small letters, and the Chinese name, starting
    // with E5, comes after ASCII. A folder ends in a slash and precedes what is in it.
    const std::vector<std::string> expected = {
        "EngExp.zkg", "Project.zkim", "b/", "b/deep/", "b/deep/empty.bin", "b/hollow/", wall + "/", wall + "/" + wall + ".txt"};
    EXPECT_EQ(entryNames(dir.file("out.zip")), expected);
}

TEST(Zip, OutputPassesUnzipTestAndQuaZip)
{
    TempDir dir;
    fillSource(dir);
    ASSERT_TRUE(zip(dir.file("src"), dir.file("out.zip"))) << CZipWorks::GetLastErrorText();
    ASSERT_TRUE(isOnPath("unzip")) << "unzip is not installed (scripts/setup installs it)";
    // unzip -t unpacks every entry in memory and checks its CRC; exit code 0 means it found
    // nothing wrong.
    EXPECT_EQ(runProgram({"unzip", "-t", dir.file("out.zip")}, dir.path() / "unzip.log"), 0)
        << fileText(dir.path() / "unzip.log");

    // The system's QuaZip users read with the "gb2312" codec, which honours the UTF-8 flag.
    QuaZip reader(QString::fromStdString(dir.file("out.zip")));
    reader.setFileNameCodec("gb2312");
    ASSERT_TRUE(reader.open(QuaZip::mdUnzip));
    QStringList names = reader.getFileNameList();
    reader.close();
    EXPECT_TRUE(names.contains(QString::fromUtf8((wall + "/" + wall + ".txt").c_str())))
        << names.join(",").toStdString();
}

TEST(Zip, RoundTripsThroughUnZipWithTimes)
{
    TempDir dir;
    fillSource(dir);
    ASSERT_TRUE(zip(dir.file("src"), dir.file("out.zip")));
    CZipWorks* works = CZipWorks::CreateInstance();
    ASSERT_TRUE(works->UnZip(dir.file("out.zip"), dir.file("back"))) << CZipWorks::GetLastErrorText();
    CZipWorks::ReleaseInstance();
    EXPECT_EQ(dir.files("back"), (std::vector<std::string>{"EngExp.zkg", "Project.zkim", "b/deep/empty.bin",
                                                           wall + "/" + wall + ".txt"}));
    EXPECT_EQ(dir.read("back/EngExp.zkg"), dir.read("src/EngExp.zkg"));
    // The list of files above leaves folders out, so the empty one needs a check of its own.
    EXPECT_TRUE(fs::is_directory(dir.path() / "back/b/hollow"));
    struct stat original, unpacked;
    ASSERT_EQ(::stat(dir.file("src/Project.zkim").c_str(), &original), 0);
    ASSERT_EQ(::stat(dir.file("back/Project.zkim").c_str(), &unpacked), 0);
    // Zip's DOS times have a two-second step, so an odd second may not come back exactly.
    EXPECT_NEAR(static_cast<double>(unpacked.st_mtime), static_cast<double>(original.st_mtime), 2.0);
}

TEST(Zip, LeavesTheArchiveItselfOutAndReplacesIt)
{
    TempDir dir;
    dir.write("src/a.txt", "a");
    // The old archive lies in the folder being packed. It must not become an entry of its
    // successor, and its content, which is no zip, must not get in the way.
    dir.write("src/pack.zip", "an older archive");
    ASSERT_TRUE(zip(dir.file("src"), dir.file("src/pack.zip"))) << CZipWorks::GetLastErrorText();
    EXPECT_EQ(entryNames(dir.file("src/pack.zip")), std::vector<std::string>{"a.txt"});
    // Also shows that no temporary file stays in the source folder.
    EXPECT_EQ(dir.files("src"), (std::vector<std::string>{"a.txt", "pack.zip"}));
}

TEST(Zip, EmptyFolderGivesAnEmptyArchive)
{
    TempDir dir;
    fs::create_directories(dir.path() / "src");
    ASSERT_TRUE(zip(dir.file("src"), dir.file("empty.zip"))) << CZipWorks::GetLastErrorText();
    // An end record without a comment is 22 bytes, and an archive without entries holds nothing
    // else.
    EXPECT_EQ(fs::file_size(dir.path() / "empty.zip"), 22u);
    EXPECT_TRUE(entryNames(dir.file("empty.zip")).empty());
    CZipWorks* works = CZipWorks::CreateInstance();
    // Having no entries is no error as long as the end record is sound.
    EXPECT_TRUE(works->UnZip(dir.file("empty.zip"), dir.file("back"))) << CZipWorks::GetLastErrorText();
    CZipWorks::ReleaseInstance();
}

TEST(Zip, FailsWithoutPartialArchive)
{
    TempDir dir;
    dir.write("src/a.txt", "a");
    dir.write("plain.txt", "no folder");
    // The first two cases fail on the source, the last on the place for the archive, with a source
    // that is fine.
    const struct
    {
        const char* label;
        std::string folder;
        std::string archive;
    } cases[] = {
        {"missing folder", dir.file("absent"), dir.file("a.zip")},
        {"a file, no folder", dir.file("plain.txt"), dir.file("b.zip")},
        {"archive folder missing", dir.file("src"), dir.file("nowhere/c.zip")},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.label);
        EXPECT_FALSE(zip(test.folder, test.archive));
        EXPECT_FALSE(CZipWorks::GetLastErrorText().empty());
        EXPECT_FALSE(fs::exists(test.archive));
    }
    // The whole tree is as before: the sources are untouched, and neither a temporary file nor the
    // folder's missing parent was made.
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"plain.txt", "src/a.txt"}));
}

}  // namespace
