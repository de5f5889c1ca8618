/*
 * Checks the serial writer and reader, first against fixed bytes and then against each other in
 * both byte orders. Written collects the writer's output, which is copied out and given to the
 * reader through an in-memory stream. Reads must repeat the order of the writes, because the data
 * carries no type marks.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/format/CZKFTAllocBufferOutStream.h"
#include "platform/format/CZKFTReadBufferInStream.h"
#include "platform/format/CZKFTSerialReader.h"
#include "platform/format/CZKFTSerialWriter.h"

namespace {

using namespace ZKSmartFormat;
using ZKSmartSerial::CZKFTSerialReader;
using ZKSmartSerial::CZKFTSerialWriter;

// Owns the block that the stream allocates. The buffer comes first because the stream is given its
// address, and the destructor frees it.
struct Written
{
    SZKFTAllocBuffer buffer;
    CZKFTAllocBufferOutStream stream{&buffer};
    ~Written() { std::free(buffer.data); }
    std::vector<unsigned char> bytes() const
    {
        const auto* data = static_cast<const unsigned char*>(buffer.data);
        // The cast lets this method stay const while calling Tell on the stream. The position, not
        // the capacity, gives the number of bytes written.
        return std::vector<unsigned char>(data, data + const_cast<CZKFTAllocBufferOutStream&>(stream).Tell());
    }
};

TEST(CZKFTSerialWriter, WritesInTheDataByteOrder)
{
    Written little;
    CZKFTSerialWriter writer(&little.stream, true);
    writer.WriteUInt32(std::uint32_t(1));
    writer.WriteUInt16(std::uint16_t(0x0102));
    writer.WriteUInt8(0xAB);
    // The lowest byte comes first: 1 becomes 1, 0, 0, 0 and 0x0102 becomes 2, 1.
    EXPECT_EQ(little.bytes(), (std::vector<unsigned char>{1, 0, 0, 0, 2, 1, 0xAB}));

    Written big;
    CZKFTSerialWriter bigWriter(&big.stream, false);
    bigWriter.WriteUInt32(std::uint32_t(1));
    bigWriter.WriteUInt16(std::uint16_t(0x0102));
    bigWriter.WriteDouble(1.0);
    // The highest byte comes first; the double 1.0 is 3F F0 followed by six zero bytes.
    EXPECT_EQ(big.bytes(), (std::vector<unsigned char>{0, 0, 0, 1, 1, 2, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0}));
}

TEST(CZKFTSerialReader, RoundTripsEveryOperation)
{
    // One of the two orders differs from the machine's, so both the direct and the reversing paths
    // run on any machine.
    for (const bool littleEndian : {true, false}) {
        Written out;
        CZKFTSerialWriter writer(&out.stream, littleEndian);
        const std::vector<std::array<float, 3>> positions = {{1, 2, 3}, {-4.5f, 5, 6}};
        const std::vector<std::array<float, 2>> uvs = {{0.25f, 0.75f}};
        const std::vector<float> ids = {7, 8, 9};
        const std::vector<std::uint8_t> bytes = {1, 2, 250};
        const std::array<std::uint32_t, 3> triangle = {10, 20, 30};
        writer.WriteUInt8(5);
        writer.WriteUInt16(std::uint16_t(65000));
        // The type of the argument picks the template's T, so signed integers and floats share
        // this method as long as they take 4 bytes.
        writer.WriteUInt32(std::int32_t(-7));
        writer.WriteUInt32(3.5f);
        writer.WriteDouble(-0.125);
        writer.WriteUInt3(triangle);
        writer.WriteFloat3Array(positions);
        writer.WriteFloat2Array(uvs);
        writer.WriteFloatArray(ids);
        writer.WriteByteArray(bytes);

        const auto data = out.bytes();
        CZKFTReadBufferInStream in(data.data(), std::int64_t(data.size()));
        CZKFTSerialReader reader(&in, littleEndian);
        std::uint8_t u8 = 0;
        std::uint16_t u16 = 0;
        std::int32_t i32 = 0;
        float f = 0;
        double d = 0;
        std::array<std::uint32_t, 3> readTriangle{};
        // Starts with an element, to show that reading replaces the vector instead of appending to
        // it.
        std::vector<std::array<float, 3>> readPositions{{9, 9, 9}};
        std::vector<std::array<float, 2>> readUvs;
        std::vector<float> readIds;
        std::vector<std::uint8_t> readBytes;
        reader.ReadUInt8(u8);
        reader.ReadUInt16(u16);
        reader.ReadUInt32(i32);
        reader.ReadUInt32(f);
        reader.ReadDouble(d);
        reader.ReadUInt3(readTriangle);
        reader.ReadFloat3Array(readPositions);
        reader.ReadFloat2Array(readUvs);
        reader.ReadFloatArray(readIds);
        reader.ReadByteArray(readBytes);
        EXPECT_EQ(u8, 5);
        EXPECT_EQ(u16, 65000);
        EXPECT_EQ(i32, -7);
        EXPECT_EQ(f, 3.5f);
        EXPECT_EQ(d, -0.125);
        EXPECT_EQ(readTriangle, triangle);
        EXPECT_EQ(readPositions, positions);
        EXPECT_EQ(readUvs, uvs);
        EXPECT_EQ(readIds, ids);
        EXPECT_EQ(readBytes, bytes);
        // Nothing may be left over. The single values take 1 + 2 + 4 + 4 + 8 + 12 = 31 bytes and
        // the arrays, each with its 4-byte count, 28 + 12 + 16 + 7 = 63, so the position ends at
        // 94.
        EXPECT_EQ(in.Tell(), std::int64_t(data.size()));
    }
}

TEST(CZKFTSerialReader, ShortDataLeavesDestinationsAndRejectsHugeCounts)
{
    const unsigned char twoBytes[2] = {1, 2};
    CZKFTReadBufferInStream in(twoBytes, 2);
    CZKFTSerialReader reader(&in);
    // Four bytes are wanted and two exist, so the old value must survive the read.
    std::uint32_t value = 77;
    reader.ReadUInt32(value);
    EXPECT_EQ(value, 77u);

    // Read in little-endian order, the count is 0x7FFFFFFF, or 2147483647, with only two bytes
    // behind it. As three-float elements it would need 25769803764 bytes, which is why the size is
    // worked out in 64 bits.
    const unsigned char hugeCount[6] = {0xFF, 0xFF, 0xFF, 0x7F, 1, 2};
    CZKFTReadBufferInStream counted(hugeCount, 6);
    CZKFTSerialReader countedReader(&counted);
    std::vector<std::uint8_t> bytes{1};
    countedReader.ReadByteArray(bytes);
    EXPECT_TRUE(bytes.empty());
    // Goes back to the same count, to try it with the array reader as well.
    counted.Seek(0);
    std::vector<std::array<float, 3>> points{{1, 1, 1}};
    countedReader.ReadFloat3Array(points);
    EXPECT_TRUE(points.empty());
}

}  // namespace
