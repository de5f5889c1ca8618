#include <gtest/gtest.h>

#include "platform/zipworks/detail/ArchiveReader.h"
#include "platform/zipworks/tests/LibzipArchive.h"
#include "testing/TempDir.h"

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

}  // namespace
