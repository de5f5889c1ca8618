/*
 * Pins down how the memory and file streams behave at their limits: growth, seeking, short reads
 * and closing. The streams differ on short reads: CZKFTReadBufferInStream refuses one entirely,
 * while the LZMA and file input streams deliver what is left and lower the length. Callers pass
 * the length by reference, so the tests set it again before a read and check it afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "platform/format/CZKFTAllocBufferOutStream.h"
#include "platform/format/CZKFTFileInStream.h"
#include "platform/format/CZKFTFileOutStream.h"
#include "platform/format/CZKFTLzmaReadBufferInStream.h"
#include "platform/format/CZKFTReadBufferInStream.h"
#include "platform/format/CZKFTStreamException.h"
#include "testing/TempDir.h"

namespace {

using namespace ZKSmartFormat;

// An allocating stream together with the block it owns on the test's behalf.
struct AllocStream
{
    // Declared before the stream, which is given its address on construction.
    SZKFTAllocBuffer buffer;
    CZKFTAllocBufferOutStream stream{&buffer};
    ~AllocStream() { std::free(buffer.data); }
};

TEST(CZKFTAllocBufferOutStream, GrowsByTheRequestOrByAThird)
{
    AllocStream out;
    const std::vector<char> bytes(500, 'x');
    // The first capacity is 10 + 256 = 266 and the second 266 + 300 + 256 = 822. The third write
    // ends at 810 and fits. The fourth needs 910, and the block grows by a third of 822, which is
    // 274, to 1096.
    const struct
    {
        std::size_t length;
        std::int64_t capacity;
        std::int64_t position;
    } steps[] = {{10, 266, 10}, {300, 822, 310}, {500, 822, 810}, {100, 1096, 910}};
    for (const auto& step : steps) {
        EXPECT_EQ(out.stream.Write(bytes.data(), step.length), step.length);
        EXPECT_EQ(out.buffer.capacity, step.capacity);
        EXPECT_EQ(out.stream.Tell(), step.position);
    }
    // Reserve takes a total capacity, not room behind the position: 500 is below 1096, so nothing
    // changes although 910 bytes are in use.
    EXPECT_TRUE(out.stream.Reserve(500));
    EXPECT_EQ(out.buffer.capacity, 1096);
    EXPECT_TRUE(out.stream.Reserve(5000));
    EXPECT_EQ(out.buffer.capacity, 5000);
    // The last of the 910 written bytes must survive the move to a larger block.
    EXPECT_EQ(static_cast<char*>(out.buffer.data)[909], 'x');

    // Seeking is bounded by the capacity, not by the written length, so 5000 is allowed and 5001
    // is not.
    out.stream.Seek(5000);
    EXPECT_EQ(out.stream.Tell(), 5000);
    try {
        out.stream.Seek(5001);
        FAIL() << "no exception";
    } catch (const CZKFTStreamException& error) {
        EXPECT_STREQ(error.what(), "seek over buffer size");
    }
}

TEST(CZKFTReadBufferInStream, ReadsAllOrNothing)
{
    const char data[4] = {1, 2, 3, 4};
    CZKFTReadBufferInStream in(data, 4);
    char target[5] = {9, 9, 9, 9, 9};
    std::size_t length = 5;
    // A refused read must leave the length, the position and the target as they were.
    EXPECT_FALSE(in.Read(target, length));
    EXPECT_EQ(length, 5u);
    EXPECT_EQ(in.Tell(), 0);
    EXPECT_EQ(target[0], 9);
    length = 3;
    EXPECT_TRUE(in.Read(target, length));
    EXPECT_EQ(in.Tell(), 3);
    EXPECT_EQ(target[2], 3);
    EXPECT_THROW(in.Seek(5), CZKFTStreamException);
    // The end itself is a valid position; only going beyond it throws.
    in.Seek(4);
    EXPECT_EQ(in.GetSize(), 4);
}

TEST(CZKFTLzmaReadBufferInStream, CopiesShortDataAndReadsLongDataInPlace)
{
    // One byte more than the copy limit, so the same data serves the copied and the in-place
    // stream.
    std::vector<char> data(CZKFTLzmaReadBufferInStream::kMaxCopiedLength + 1, 'd');
    CZKFTLzmaReadBufferInStream shortStream(data.data(), CZKFTLzmaReadBufferInStream::kMaxCopiedLength);
    EXPECT_TRUE(shortStream.OwnsCopy());
    EXPECT_EQ(shortStream.GetSize(), 65735);
    std::vector<char> target(70000);
    std::size_t length = target.size();
    EXPECT_TRUE(shortStream.Read(target.data(), length));
    EXPECT_EQ(length, 65735u);
    // At the end a read still succeeds and reports the end through a length of 0.
    length = 10;
    EXPECT_TRUE(shortStream.Read(target.data(), length));
    EXPECT_EQ(length, 0u);
    // The copied stream takes a position one past its size of 65735 without throwing; the in-place
    // stream below refuses that.
    shortStream.Seek(65736);

    CZKFTLzmaReadBufferInStream longStream(data.data(), std::int64_t(data.size()));
    EXPECT_FALSE(longStream.OwnsCopy());
    EXPECT_EQ(longStream.GetSize(), 65736);
    EXPECT_THROW(longStream.Seek(65737), CZKFTStreamException);
}

TEST(CZKFTFileStreams, WriteReadSeekAndSize)
{
    const TempDir dir("zk-format-file-stream");
    const std::string path = dir.file("stream.bin");
    {
        // The inner scope destroys the writer before the file is read back, as the reader expects
        // all 11 bytes to be there.
        CZKFTFileOutStream out;
        EXPECT_FALSE(out.Open(""));
        EXPECT_FALSE(out.Open("/nonexistent-dir/x.bin"));
        // The failed attempts above must not stop the same object from opening a file.
        ASSERT_TRUE(out.Open(path));
        EXPECT_EQ(out.Write("hello world", 11), 11u);
        EXPECT_EQ(out.Tell(), 11);
        EXPECT_TRUE(out.Reserve(100));
    }
    CZKFTFileInStream in;
    EXPECT_FALSE(in.Open(""));
    ASSERT_TRUE(in.Open(path));
    in.Seek(6);
    EXPECT_EQ(in.GetSize(), 11);
    EXPECT_EQ(in.Tell(), 6);
    // Zero-filled, so that the five bytes read end in a terminator for the string comparison.
    char buffer[16] = {};
    std::size_t length = 16;
    // From position 6 of 11 only 5 bytes remain, so the requested 16 is lowered to 5.
    EXPECT_TRUE(in.Read(buffer, length));
    EXPECT_EQ(length, 5u);
    EXPECT_STREQ(buffer, "world");
    length = 0;
    EXPECT_TRUE(in.Read(buffer, length));
}

TEST(CZKFTFileStreams, CloseReportsAWriteTheDeviceRefused)
{
    const TempDir dir("zk-format-file-close");
    CZKFTFileOutStream out;
    // Closing reports false when no file is open, both before the first Open and after a Close.
    EXPECT_FALSE(out.Close());
    ASSERT_TRUE(out.Open(dir.file("closed.bin")));
    EXPECT_EQ(out.Write("abc", 3), 3u);
    EXPECT_TRUE(out.Close());
    EXPECT_FALSE(out.Close());
    EXPECT_EQ(dir.read("closed.bin"), "abc");

    // A full device takes the buffered bytes and refuses them when they are written out.
    ASSERT_TRUE(out.Open("/dev/full"));
    // Write still reports all 3 bytes, so only the result of Close reveals the loss.
    EXPECT_EQ(out.Write("abc", 3), 3u);
    EXPECT_FALSE(out.Close());
}

}  // namespace
