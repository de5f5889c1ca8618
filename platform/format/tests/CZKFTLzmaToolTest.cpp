/*
 * Checks that the LZMA tool restores what it packed, stops at the end of the compressed data,
 * rejects damaged input and suits its dictionary to small data. The sample function makes
 * repeatable, partly compressible bytes, encode packs them through an allocating output stream,
 * and the tests decode the result with the tool or with liblzma itself.
 */
#include "platform/format/CZKFTLzmaTool.h"

#include <gtest/gtest.h>
#include <lzma.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "platform/format/CZKFTAllocBufferOutStream.h"
#include "platform/format/CZKFTLzmaReadBufferInStream.h"
#include "platform/format/CZKFTReadBufferInStream.h"

namespace {

using namespace ZKSmartFormat;
using ZKSmartLzma::CZKFTEncodeOpt;
using ZKSmartLzma::CZKFTLzmaTool;

// Collects a stream's output. The buffer is declared before the stream that receives its address,
// and the destructor frees the block that the stream allocated.
struct Output
{
    SZKFTAllocBuffer buffer;
    CZKFTAllocBufferOutStream stream{&buffer};
    ~Output() { std::free(buffer.data); }
    std::vector<unsigned char> bytes()
    {
        const auto* data = static_cast<const unsigned char*>(buffer.data);
        // The position marks the end of the written bytes; the block itself may be larger.
        return std::vector<unsigned char>(data, data + stream.Tell());
    }
};

std::vector<unsigned char> sample(std::size_t size)
{
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<unsigned char> bytes(size);
    // In each 64 bytes the first 48 repeat the block's index and the last 16 are random. Byte 130
    // is the third of block 2 and has the value 2.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(i % 64 < 48 ? i / 64 : random());
    return bytes;
}

std::vector<unsigned char> encode(const std::vector<unsigned char>& data, const CZKFTEncodeOpt* options)
{
    CZKFTLzmaReadBufferInStream in(data.data(), std::int64_t(data.size()));
    Output out;
    // ASSERT_TRUE cannot be used here: it returns without a value, and this function returns a
    // vector.
    EXPECT_TRUE(CZKFTLzmaTool::Encode(in, out.stream, options));
    return out.bytes();
}

class LzmaRoundTrip : public testing::TestWithParam<std::size_t>
{
};

TEST_P(LzmaRoundTrip, DecodeRestoresTheInput)
{
    const auto data = sample(GetParam());
    CZKFTEncodeOpt fast;
    fast.SetFastMod(true);
    const CZKFTEncodeOpt* const choices[] = {nullptr, &fast};
    for (const CZKFTEncodeOpt* options : choices) {
        const auto packed = encode(data, options);
        CZKFTLzmaReadBufferInStream in(packed.data(), std::int64_t(packed.size()));
        Output out;
        ASSERT_TRUE(CZKFTLzmaTool::Decode(in, out.stream));
        EXPECT_EQ(out.bytes(), data);
    }
}

// Besides empty and one-byte input, 65735 and 65736 lie on either side of the length up to which
// CZKFTLzmaReadBufferInStream copies its data.
INSTANTIATE_TEST_SUITE_P(Sizes, LzmaRoundTrip, testing::Values(0, 1, 65735, 65736, 300000));

TEST(CZKFTLzmaTool, DecodeStopsBehindTheCompressedData)
{
    const auto data = sample(5000);
    auto block = encode(data, nullptr);
    const std::size_t packedSize = block.size();
    block.insert(block.begin(), {'h', 'e', 'a', 'd'});
    block.insert(block.end(), {'t', 'a', 'i', 'l'});
    CZKFTReadBufferInStream in(block.data(), std::int64_t(block.size()));
    // Decoding has to begin at the stream's current position, behind the four bytes of "head".
    in.Seek(4);
    Output out;
    ASSERT_TRUE(CZKFTLzmaTool::Decode(in, out.stream));
    EXPECT_EQ(out.bytes(), data);
    // The four bytes of "tail" must remain unread, so that a caller can go on reading behind the
    // block.
    EXPECT_EQ(in.Tell(), std::int64_t(4 + packedSize));
}

TEST(CZKFTLzmaTool, RejectsDamagedOrTruncatedData)
{
    const auto packed = encode(sample(20000), nullptr);
    auto damaged = packed;
    // XOR with a non-zero value is certain to change the byte.
    damaged[damaged.size() / 2] ^= 0x55;
    const std::vector<unsigned char> truncated(packed.begin(), packed.begin() + std::ptrdiff_t(packed.size() / 2));
    // These bytes begin with 48 zeros and so lack the magic bytes of an .xz stream.
    const std::vector<unsigned char> garbage = sample(300);
    const std::vector<unsigned char>* const inputs[] = {&damaged, &truncated, &garbage};
    for (const auto* input : inputs) {
        CZKFTReadBufferInStream in(input->data(), std::int64_t(input->size()));
        Output out;
        EXPECT_FALSE(CZKFTLzmaTool::Decode(in, out.stream));
    }
}

// A thread's decoder is set up again for each stream: a failed stream, or one
// of another dictionary size, leaves nothing behind for the next.
TEST(CZKFTLzmaTool, StreamsDecodedOneAfterAnotherDoNotDisturbEachOther)
{
    // The sizes fall and rise between rounds, and within a round the damaged stream comes first,
    // so each good stream is decoded right after a failure.
    for (const std::size_t size : {20000u, 300u, 300000u, 5000u}) {
        const auto data = sample(size);
        const auto packed = encode(data, nullptr);
        auto damaged = packed;
        damaged[damaged.size() / 2] ^= 0x55;
        const std::vector<unsigned char>* const inputs[] = {&damaged, &packed};
        for (const auto* input : inputs) {
            CZKFTReadBufferInStream in(input->data(), std::int64_t(input->size()));
            Output out;
            const bool decoded = CZKFTLzmaTool::Decode(in, out.stream);
            EXPECT_EQ(decoded, input == &packed) << size;
            if (decoded)
                EXPECT_EQ(out.bytes(), data) << size;
        }
    }
}

TEST(CZKFTLzmaTool, ASmallInputIsCodedAsTightlyWithADictionaryOfItsOwnSize)
{
    const auto data = sample(6000);
    const auto packed = encode(data, nullptr);
    // Preset 6's dictionary alone would need 8 MiB to decode.
    lzma_stream stream = LZMA_STREAM_INIT;
    // The memory limit is 1 MiB, so a stream that asks for a larger dictionary fails to decode.
    ASSERT_EQ(lzma_stream_decoder(&stream, std::uint64_t(1) << 20, 0), LZMA_OK);
    // One spare byte lets output that is too long show up in total_out instead of stopping at the
    // expected size.
    std::vector<unsigned char> decoded(data.size() + 1);
    stream.next_in = packed.data();
    stream.avail_in = packed.size();
    stream.next_out = decoded.data();
    stream.avail_out = decoded.size();
    // All input and enough room are supplied at once, so a single call must reach the end of the
    // stream.
    EXPECT_EQ(lzma_code(&stream, LZMA_FINISH), LZMA_STREAM_END);
    EXPECT_EQ(stream.total_out, data.size());
    lzma_end(&stream);

    // The bound covers the worst case, so the encoder cannot run out of room.
    std::vector<unsigned char> preset(lzma_stream_buffer_bound(data.size()));
    std::size_t presetSize = 0;
    ASSERT_EQ(lzma_easy_buffer_encode(6, LZMA_CHECK_CRC64, nullptr, data.data(), data.size(), preset.data(),
                                      &presetSize, preset.size()),
              LZMA_OK);
    EXPECT_LE(packed.size(), presetSize);
}

}  // namespace
