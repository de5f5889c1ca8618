/*
 * Tests unpacking through CZipWorks against archives made on the spot, well-formed ones mostly by
 * LibzipArchive and odd ones by writeRawZip. A test builds its archive in a TempDir, unpacks it
 * with the unzip helper, then looks at the files on disk and at the last error text. Refusals
 * found before unpacking must leave no target folder, while damage found in the data keeps the
 * files already written. The unpack limit is shared by the whole class, so the test that changes
 * it puts it back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/zipworks/ZipWorks.h"
#include "platform/zipworks/tests/LibzipArchive.h"
#include "platform/zipworks/tests/RawZipWriter.h"
#include "testing/FuzzSeeds.h"
#include "testing/TempDir.h"

using ZipInterface::CZipWorks;
namespace fs = std::filesystem;

namespace {

// One use of the instance, as the callers make it.
bool unzip(const std::string& archive, const std::string& folder)
{
    // The instance is released before the tests ask for the error text, so that text has to
    // outlive the instance.
    CZipWorks* zip = CZipWorks::CreateInstance();
    const bool ok = zip->UnZip(archive, folder);
    CZipWorks::ReleaseInstance();
    return ok;
}

const std::string gbkWall = "\xC7\xBD";  // 墙 in GBK
const std::string utf8Wall = "\xE5\xA2\x99";

TEST(UnZip, UnpacksStoredDeflatedNestedAndEmptyEntries)
{
    TempDir dir;
    // An even number of seconds, which suits the two-second step of DOS times.
    const std::time_t stamp = 1700000000;
    {
        LibzipArchive archive(dir.file("p.zip"));
        archive.AddFile("EngExp.zkg", std::string(5000, 'z'), true, stamp);
        archive.AddFile("Project.zkim", "sqlite bytes", false, stamp);
        archive.AddFolder("docs/");
        archive.AddFolder("docs/empty/");
        // The folder docs/deep/er/ has no entry of its own, so unpacking has to create it from the
        // file's path.
        archive.AddFile("docs/deep/er/note.txt", "deep");
        archive.AddFile("empty.bin", "");
        ASSERT_TRUE(archive.Close());
    }
    keepAsFuzzSeed(dir.file("p.zip"), "zip_reader_fuzz", "package.zip");
    // Neither out nor out/sub exists yet; the target folder is created along with its parent.
    ASSERT_TRUE(unzip(dir.file("p.zip"), dir.file("out/sub"))) << CZipWorks::GetLastErrorText();
    EXPECT_EQ(dir.read("out/sub/EngExp.zkg"), std::string(5000, 'z'));
    EXPECT_EQ(dir.read("out/sub/Project.zkim"), "sqlite bytes");
    EXPECT_EQ(dir.read("out/sub/docs/deep/er/note.txt"), "deep");
    EXPECT_TRUE(dir.exists("out/sub/empty.bin"));
    EXPECT_TRUE(dir.read("out/sub/empty.bin").empty());
    EXPECT_TRUE(fs::is_directory(dir.path() / "out/sub/docs/empty"));
    // Success leaves the error text empty, which is how the thread test below tells the two
    // outcomes apart.
    EXPECT_TRUE(CZipWorks::GetLastErrorText().empty());

    struct stat info;
    ASSERT_EQ(::stat(dir.file("out/sub/EngExp.zkg").c_str(), &info), 0);
    // The mask keeps the permission bits and drops the file type that st_mode also holds.
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    // DOS times have a two-second step.
    EXPECT_NEAR(static_cast<double>(info.st_mtime), static_cast<double>(stamp), 2.0);
    ASSERT_EQ(::stat(dir.file("out/sub/docs/empty").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);
}

TEST(UnZip, OverwritesFilesAndKeepsOthersInTheFolder)
{
    TempDir dir;
    // The old text is longer on purpose: writing "new" over it without cutting the file would
    // leave "new, and longer than the new one".
    dir.write("out/EngExp.zkg", "old, and longer than the new one");
    dir.write("out/other.txt", "kept");
    // The link dangles, since outside.txt does not exist. Writing through it would create that
    // file, which the last check would see.
    fs::create_symlink(dir.file("outside.txt"), dir.file("out/linked.txt"));
    writeRawZip(dir.file("p.zip"), {RawZipEntry("EngExp.zkg", "new"), RawZipEntry("linked.txt", "own")});
    ASSERT_TRUE(unzip(dir.file("p.zip"), dir.file("out"))) << CZipWorks::GetLastErrorText();
    EXPECT_EQ(dir.read("out/EngExp.zkg"), "new");
    EXPECT_EQ(dir.read("out/other.txt"), "kept");
    // A link in the way is replaced, never written through.
    EXPECT_FALSE(fs::is_symlink(dir.path() / "out/linked.txt"));
    EXPECT_EQ(dir.read("out/linked.txt"), "own");
    EXPECT_FALSE(dir.exists("outside.txt"));
}

TEST(UnZip, DecodesNamesByFlagUnicodeFieldOrCodePage)
{
    // In CP437 the byte 80 is U+00C7 and FF is U+00A0, which gives the expected UTF-8 bytes C3 87
    // C2 A0.
    const std::string cp437Only = "\x80\xFF";  // neither GB18030 nor UTF-8
    // The bytes E4 B8 AD fail as GB18030 because E4 B8 forms a pair and AD is left as a lead byte
    // with nothing after it. The Unicode-path case uses different letters, x and y, to show which
    // of the two names was taken.
    const struct
    {
        const char* label;
        RawZipEntry entry;
        // The path below the target folder, in UTF-8 and with forward slashes.
        std::string expected;
    } cases[] = {
        {"flagged UTF-8", RawZipEntry(utf8Wall + ".txt").Flags(0x800), utf8Wall + ".txt"},
        {"unflagged GBK", RawZipEntry(gbkWall + "/" + gbkWall + ".txt"), utf8Wall + "/" + utf8Wall + ".txt"},
        {"Unicode-path field",
         RawZipEntry("x" + gbkWall).Extra(unicodePathField("x" + gbkWall, "y" + utf8Wall)),
         "y" + utf8Wall},
        {"ASCII", RawZipEntry("plain/name.txt"), "plain/name.txt"},
        {"unflagged UTF-8 that is no GB18030", RawZipEntry("\xE4\xB8\xAD"), "\xE4\xB8\xAD"},
        {"CP437 otherwise", RawZipEntry(cp437Only), "\xC3\x87\xC2\xA0"},
        {"backslash folders", RawZipEntry("a\\b\\c.txt"), "a/b/c.txt"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.label);
        TempDir dir;
        writeRawZip(dir.file("n.zip"), {test.entry});
        // test is a reference into the array, so the pointer difference is the index of the case:
        // name-0.zip for the first, name-6.zip for the last.
        keepAsFuzzSeed(dir.file("n.zip"), "zip_reader_fuzz", "name-" + std::to_string(&test - cases) + ".zip");
        ASSERT_TRUE(unzip(dir.file("n.zip"), dir.file("out"))) << CZipWorks::GetLastErrorText();
        // Comparing the whole list also catches a second file written under a wrongly decoded
        // name.
        EXPECT_EQ(dir.files("out"), std::vector<std::string>{test.expected});
    }
}

TEST(UnZip, RefusesUnsafeOrAmbiguousArchivesWritingNothing)
{
    // The first case puts a good entry ahead of the bad one, so names have to be checked before
    // the first file is written. In the shared-data case the three records would unpack 300000
    // bytes from one stream of 100000 zeros. The link case relies on UnixMode, which moves the
    // mode into the high half of the external attributes, where the file type is read.
    const struct
    {
        const char* label;
        std::vector<RawZipEntry> entries;
        // A fragment to look for in the error text, so that an archive refused for some other
        // reason fails the test.
        const char* reason;
    } cases[] = {
        {"parent part", {RawZipEntry("ok.txt"), RawZipEntry("../evil.txt")}, "\"..\""},
        {"deep parent part", {RawZipEntry("a/b/../../../evil.txt")}, "\"..\""},
        {"backslash parent part", {RawZipEntry("..\\evil.txt")}, "\"..\""},
        {"absolute", {RawZipEntry("/tmp/evil.txt")}, "absolute"},
        {"backslash absolute", {RawZipEntry("\\evil.txt")}, "absolute"},
        {"drive letter", {RawZipEntry("C:/evil.txt")}, "drive letter"},
        {"drive-relative", {RawZipEntry("c:evil.txt")}, "drive letter"},
        {"symbolic link", {RawZipEntry("link", "/etc").UnixMode(S_IFLNK | 0777)}, "symbolic link"},
        {"encrypted", {RawZipEntry("secret.txt").Flags(0x1)}, "encrypted"},
        {"unknown method", {RawZipEntry("odd.bin").Method(98)}, "compression method 98"},
        {"duplicate", {RawZipEntry("a.txt"), RawZipEntry("a.txt")}, "duplicate"},
        {"duplicate by separator", {RawZipEntry("d/a.txt"), RawZipEntry("d\\a.txt")}, "duplicate"},
        {"file under a file", {RawZipEntry("a"), RawZipEntry("a/b.txt")}, "both a file and a folder"},
        {"file over a folder", {RawZipEntry("a/", ""), RawZipEntry("a")}, "both a file and a folder"},
        {"empty name", {RawZipEntry("./", ""), RawZipEntry(".")}, "empty name"},
        // Many records over one stream would unpack it many times over.
        {"shared data",
         {RawZipEntry("a.bin", std::string(100000, '\0')).Deflated(), RawZipEntry("b.bin").SharesDataOf(0),
          RawZipEntry("c.bin").SharesDataOf(0)},
         "entry \"b.bin\": its data overlaps that of entry \"a.bin\""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.label);
        TempDir dir;
        writeRawZip(dir.file("bad.zip"), test.entries);
        keepAsFuzzSeed(dir.file("bad.zip"), "zip_reader_fuzz", "refused-" + std::to_string(&test - cases) + ".zip");
        // The target lies one level below a folder that does not exist, so even creating the
        // parent too early would show.
        EXPECT_FALSE(unzip(dir.file("bad.zip"), dir.file("out/target")));
        EXPECT_NE(CZipWorks::GetLastErrorText().find(test.reason), std::string::npos)
            << CZipWorks::GetLastErrorText();
        EXPECT_EQ(dir.files(), std::vector<std::string>{"bad.zip"});
        // The list above holds files only; an empty folder left behind shows up here.
        EXPECT_FALSE(dir.exists("out"));
    }
}

// The end record's fields from the entry count on, changed in place.
void rewriteEndRecord(const TempDir& dir, const std::string& name, std::size_t field, const std::string& bytes)
{
    std::string archive = dir.read(name);
    // Searched from the back, because the end record comes last and the same four bytes could
    // occur in the data before it.
    const std::size_t end = archive.rfind("PK\x05\x06");
    // In a helper, ASSERT returns from the helper only; the calling test goes on, with the failure
    // recorded.
    ASSERT_NE(end, std::string::npos);
    // As many bytes are replaced as are put in, so the archive keeps its length and the other
    // fields stay where they are.
    dir.write(name, archive.replace(end + field, bytes.size(), bytes));
}

// An end record that does not lead to the central directory leaves the entries
// unlisted: the archive is damaged, not empty.
TEST(UnZip, RefusesAnArchiveWhoseCentralDirectoryCannotBeFound)
{
    // The end record is 22 bytes. Eighteen zeros from offset 4 wipe everything after the
    // signature. Eight zeros from offset 8 wipe the two entry counts and the directory size, but
    // leave the directory offset at 16 pointing to the real directory.
    const struct
    {
        const char* label;
        std::size_t field;  // offset in the end record
        std::string bytes;
    } cases[] = {
        {"end record zeroed", 4, std::string(18, '\0')},
        {"no entries and no directory", 8, std::string(8, '\0')},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.label);
        TempDir dir;
        writeRawZip(dir.file("p.zip"), {RawZipEntry("a.txt", "first"), RawZipEntry("b/c.txt", "second")});
        rewriteEndRecord(dir, "p.zip", test.field, test.bytes);
        keepAsFuzzSeed(dir.file("p.zip"), "zip_reader_fuzz", "no-directory-" + std::to_string(&test - cases) + ".zip");
        EXPECT_FALSE(unzip(dir.file("p.zip"), dir.file("out")));
        EXPECT_NE(CZipWorks::GetLastErrorText().find("damaged archive"), std::string::npos)
            << CZipWorks::GetLastErrorText();
        // An archive taken for an empty one would unpack with success, so both the result and the
        // missing folder matter here.
        EXPECT_FALSE(dir.exists("out"));
    }
}

// The recorded sizes of all files against the limit, before anything is written;
// the reader holds each entry to its recorded size.
TEST(UnZip, RefusesAnArchiveThatUnpacksBeyondTheLimit)
{
    // The limit is static and would carry over into later tests in the same process.
    const std::uint64_t saved = CZipWorks::GetUnpackLimit();
    CZipWorks::SetUnpackLimit(1000);
    TempDir dir;
    {
        LibzipArchive archive(dir.file("p.zip"));
        // Either file fits under 1000 bytes; only the sum of 1200 goes over it. A check made file
        // by file would let the first one through.
        archive.AddFile("a.bin", std::string(600, 'a'));
        archive.AddFolder("docs/");
        archive.AddFile("docs/b.bin", std::string(600, 'b'));
        ASSERT_TRUE(archive.Close());
    }
    EXPECT_FALSE(unzip(dir.file("p.zip"), dir.file("out")));
    EXPECT_EQ(CZipWorks::GetLastErrorText(), "the archive unpacks to more than the limit of 1000 bytes");
    EXPECT_FALSE(dir.exists("out"));
    // Exactly the sum of both files: the limit itself is still allowed.
    CZipWorks::SetUnpackLimit(1200);
    EXPECT_TRUE(unzip(dir.file("p.zip"), dir.file("out"))) << CZipWorks::GetLastErrorText();
    CZipWorks::SetUnpackLimit(saved);
}

// A path longer than the system takes is refused before anything is written.
TEST(UnZip, RefusesAPathTooLongForTheSystem)
{
    TempDir dir;
    std::string name;
    // 2100 times two bytes plus "f.txt" makes 4205 bytes, before the target folder is added.
    // One-letter parts keep clear of the limit on a single name, so only the whole path is too
    // long.
    for (int i = 0; i < 2100; ++i) name += "a/";
    writeRawZip(dir.file("p.zip"), {RawZipEntry("first.txt"), RawZipEntry(name + "f.txt")});
    EXPECT_FALSE(unzip(dir.file("p.zip"), dir.file("out")));
    EXPECT_NE(CZipWorks::GetLastErrorText().find("its path is longer than 4095 bytes"), std::string::npos)
        << CZipWorks::GetLastErrorText();
    // first.txt would have been fine and comes first, yet it must not be written either.
    EXPECT_FALSE(dir.exists("out"));
}

TEST(UnZip, RefusesAFolderThatIsALinkOutOfTheTarget)
{
    TempDir dir;
    fs::create_directories(dir.path() / "out");
    fs::create_directories(dir.path() / "elsewhere");
    // The link is already on disk and not in the archive. A link in the place of a file is
    // replaced, as tested above, but one in the place of a folder makes the unpacking fail.
    fs::create_directory_symlink(dir.path() / "elsewhere", dir.path() / "out/docs");
    writeRawZip(dir.file("p.zip"), {RawZipEntry("docs/a.txt")});
    EXPECT_FALSE(unzip(dir.file("p.zip"), dir.file("out")));
    EXPECT_NE(CZipWorks::GetLastErrorText().find("symbolic link"), std::string::npos);
    // Looks behind the link, where a.txt would have landed had the link been followed.
    EXPECT_TRUE(fs::is_empty(dir.path() / "elsewhere"));
}

TEST(UnZip, StopsAtDataThatDoesNotMatchItsRecordKeepingWhatWasWritten)
{
    // The two deflated cases put 100 bytes against a recorded 5, and 2 against 5000. The last case
    // is stored, where both sizes must be equal, but the header records 2 and 5000.
    const struct
    {
        const char* label;
        RawZipEntry broken;
        const char* reason;
    } cases[] = {
        {"CRC", RawZipEntry("b.txt").RecordedCrc(1234), "CRC"},
        {"longer than recorded", RawZipEntry("b.txt", std::string(100, 'x')).Deflated().RecordedSize(5), "longer"},
        {"shorter than recorded", RawZipEntry("b.txt", "xy").Deflated().RecordedSize(5000), "shorter"},
        {"stored sizes that disagree", RawZipEntry("b.txt", "xy").RecordedSize(5000), "inconsistent"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.label);
        TempDir dir;
        writeRawZip(dir.file("p.zip"), {RawZipEntry("a.txt", "first"), test.broken});
        keepAsFuzzSeed(dir.file("p.zip"), "zip_reader_fuzz", "broken-" + std::to_string(&test - cases) + ".zip");
        EXPECT_FALSE(unzip(dir.file("p.zip"), dir.file("out")));
        EXPECT_NE(CZipWorks::GetLastErrorText().find(test.reason), std::string::npos)
            << CZipWorks::GetLastErrorText();
        // Holds because a.txt comes first in the archive and its own record is right.
        EXPECT_EQ(dir.read("out/a.txt"), "first");
    }
}

TEST(UnZip, RefusesWhatIsNoArchive)
{
    TempDir dir;
    dir.write("text.zip", "this is not a zip archive at all");
    dir.write("empty.zip", "");
    // missing.zip is not created at all, so failing to open a file is covered along with content
    // that is no zip.
    for (const char* name : {"text.zip", "empty.zip", "missing.zip"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(unzip(dir.file(name), dir.file("out")));
        // The error text has to name the archive, whatever the reason.
        EXPECT_NE(CZipWorks::GetLastErrorText().find(name), std::string::npos) << CZipWorks::GetLastErrorText();
        EXPECT_FALSE(dir.exists("out"));
    }
}

TEST(UnZip, ThreadsUnpackAtTheSameTime)
{
    TempDir dir;
    {
        LibzipArchive archive(dir.file("p.zip"));
        for (int i = 0; i < 20; ++i) archive.AddFile("f" + std::to_string(i), std::string(10000 + i, 'a' + i % 26));
        ASSERT_TRUE(archive.Close());
    }
    writeRawZip(dir.file("bad.zip"), {RawZipEntry("../x")});
    std::vector<std::thread> threads;
    // One slot for each thread, so no lock is needed; a vector<bool> packs its values and would
    // not allow that. The -1 marks a thread that stored nothing.
    std::vector<int> results(8, -1);
    for (int t = 0; t < 8; ++t) {
        // t is captured by value because the loop goes on changing it while the thread runs.
        threads.emplace_back([&, t] {
            // Odd threads fail, even ones succeed: the reasons stay apart.
            const bool bad = t % 2;
            const bool ok = unzip(dir.file(bad ? "bad.zip" : "p.zip"), dir.file("out" + std::to_string(t)));
            // Read in the thread that made the call: the text has to be that thread's own, or a
            // failure next door would show up in a success.
            const bool reasonFits = bad ? !CZipWorks::GetLastErrorText().empty() : CZipWorks::GetLastErrorText().empty();
            // ok != bad is true when a good archive unpacked or a bad one was refused. It is
            // stored as 1, and the main thread does the checking.
            results[t] = ok != bad && reasonFits;
        });
    }
    // Joining comes before the results are read, and before the locals that the threads refer to
    // go away.
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < 8; ++t) {
        EXPECT_EQ(results[t], 1) << "thread " << t;
        if (t % 2 == 0) {
            // f19 is the last file packed: 10019 times the letter t.
            EXPECT_EQ(dir.read("out" + std::to_string(t) + "/f19"), std::string(10019, 'a' + 19));
        }
    }
}

// About 20 MB of archive and a sparse 4.3 GiB file: run by hand with ZK_ZIP_LARGE=1.
TEST(UnZip, LargeEntryBeyondFourGibibytes)
{
    // Only the presence of the variable counts, so even ZK_ZIP_LARGE=0 runs the test.
    if (!std::getenv("ZK_ZIP_LARGE")) GTEST_SKIP() << "set ZK_ZIP_LARGE=1 to run";
    TempDir dir;
    // 4300 MiB is 4508876800 bytes, above the 4294967295 that a 32-bit size field can hold.
    const unsigned long long size = 4300ull << 20;
    {
        LibzipArchive archive(dir.file("large.zip"));
        archive.AddZeros("zeros.bin", size);
        ASSERT_TRUE(archive.Close());
    }
    ASSERT_TRUE(unzip(dir.file("large.zip"), dir.file("out"))) << CZipWorks::GetLastErrorText();
    struct stat info;
    ASSERT_EQ(::stat(dir.file("out/zeros.bin").c_str(), &info), 0);
    EXPECT_EQ(static_cast<unsigned long long>(info.st_size), size);
    // st_blocks counts units of 512 bytes whatever the file system's block size. Less than 1 MiB
    // may really be taken up by the 4300 MiB of zeros.
    EXPECT_LT(static_cast<unsigned long long>(info.st_blocks) * 512, 1ull << 20) << "written sparse";
}

}  // namespace
