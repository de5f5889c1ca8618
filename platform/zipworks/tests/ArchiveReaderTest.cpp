#include <gtest/gtest.h>

#include <map>

#include "platform/zipworks/detail/ArchiveReader.h"
#include "platform/zipworks/tests/LibzipArchive.h"
#include "platform/zipworks/tests/RawZipWriter.h"
#include "testing/TempDir.h"
#include "testing/WorkGrowth.h"

using ZipInterface::detail::ArchiveReader;
using ZipInterface::detail::PlannedEntry;

namespace {

// Beyond 65535 entries the count lives in the zip64 end record. Planned and
// read in memory: unpacking 70,000 entries costs the file system minutes.
TEST(ArchiveReader, PlansArchivesOfMoreThan65535Entries)
{
    TempDir dir;
    constexpr std::size_t count = 70000;
    {
        LibzipArchive archive(dir.file("many.zip"));
        for (std::size_t i = 0; i < count; ++i) archive.AddFolder("d" + std::to_string(i % 100) + "/" + std::to_string(i) + "/");
        archive.AddFile("last.txt", "after the 65536th entry");
        ASSERT_TRUE(archive.Close());
    }
    const std::string bytes = dir.read("many.zip");
    ArchiveReader reader;
    std::string reason;
    ASSERT_TRUE(reader.OpenBuffer(bytes.data(), bytes.size(), reason)) << reason;
    std::vector<PlannedEntry> entries;
    ASSERT_TRUE(reader.Plan(entries, reason)) << reason;
    ASSERT_EQ(entries.size(), count + 1);
    EXPECT_EQ(entries.back().path, "last.txt");
    std::string data;
    const auto sink = [&](const char* piece, std::size_t size, std::string&) {
        data.append(piece, size);
        return true;
    };
    ASSERT_TRUE(reader.Read(entries.back(), sink, reason)) << reason;
    EXPECT_EQ(data, "after the 65536th entry");
}

// Claiming a path costs its length: a name of many parts must not cost its
// parts times its length.
TEST(ArchiveReader, PlansDeepNamesInLinearTime)
{
    TempDir dir;
    const auto deep = [](int depth) {
        std::string name;
        for (int i = 0; i < depth; ++i) name += "a/";
        return name + "f.txt";
    };
    std::map<int, std::string> archives;
    for (int depth : {1000, 16000}) {
        const std::string file = dir.file(std::to_string(depth) + ".zip");
        writeRawZip(file, {RawZipEntry(deep(depth))});
        archives[depth] = dir.read(std::to_string(depth) + ".zip");
    }
    const double growth = workGrowth(
        [&](int depth) {
            ArchiveReader reader;
            std::string reason;
            std::vector<PlannedEntry> entries;
            ASSERT_TRUE(reader.OpenBuffer(archives[depth].data(), archives[depth].size(), reason)) << reason;
            ASSERT_TRUE(reader.Plan(entries, reason)) << reason;
            ASSERT_EQ(entries.size(), 1u);
        },
        1000, 16000);
    // 16 times the parts: linear work takes about 16 times as long, quadratic 256 times.
    EXPECT_LT(growth, 64.0);
}

}  // namespace
