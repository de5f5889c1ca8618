#include "platform/format/CZKFTLzmaTool.h"

#include <lzma.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace ZKSmartLzma {

namespace {

constexpr std::size_t kChunkSize = 1 << 16;
constexpr std::uint32_t kNormalPreset = 6;
constexpr std::uint32_t kFastPreset = 1;
// Decoding of untrusted data must not reserve unbounded dictionary memory.
constexpr std::uint64_t kDecoderMemoryLimit = std::uint64_t(256) << 20;

class LzmaStream
{
public:
    ~LzmaStream() { lzma_end(&stream); }
    lzma_stream stream = LZMA_STREAM_INIT;
};

bool writeAll(ZKSmartFormat::CZKFTOutStream& out, const std::uint8_t* data, std::size_t size)
{
    return size == 0 || out.Write(data, size) == size;
}

// Runs the coder over the input until the end of the compressed stream. `consumed`
// is the number of input bytes the coder used.
bool runCoder(lzma_stream& stream, ZKSmartFormat::CZKFTInStream& in, ZKSmartFormat::CZKFTOutStream& out,
              std::int64_t& consumed)
{
    const std::int64_t start = in.Tell();
    const std::int64_t size = in.GetSize();
    // Left uninitialised: most streams are small, and clearing both chunks
    // cost more than coding them.
    const std::size_t inputSize = std::size_t(std::clamp<std::int64_t>(size - start, 1, kChunkSize));
    const std::unique_ptr<std::uint8_t[]> input(new std::uint8_t[inputSize]);
    const std::unique_ptr<std::uint8_t[]> output(new std::uint8_t[kChunkSize]);
    std::int64_t readPosition = start;
    lzma_action action = LZMA_RUN;
    stream.next_out = output.get();
    stream.avail_out = kChunkSize;
    for (;;) {
        if (stream.avail_in == 0 && action == LZMA_RUN) {
            std::size_t length = std::size_t(std::clamp<std::int64_t>(size - readPosition, 0, std::int64_t(inputSize)));
            if (length > 0 && !in.Read(input.get(), length))
                return false;
            readPosition += std::int64_t(length);
            stream.next_in = input.get();
            stream.avail_in = length;
            if (length == 0)
                action = LZMA_FINISH;
        }
        const lzma_ret result = lzma_code(&stream, action);
        if (stream.avail_out == 0 || result == LZMA_STREAM_END) {
            if (!writeAll(out, output.get(), kChunkSize - stream.avail_out))
                return false;
            stream.next_out = output.get();
            stream.avail_out = kChunkSize;
        }
        if (result == LZMA_STREAM_END) {
            consumed = std::int64_t(stream.total_in);
            return true;
        }
        if (result != LZMA_OK)
            return false;
    }
}

}  // namespace

bool CZKFTLzmaTool::Encode(ZKSmartFormat::CZKFTInStream& in, ZKSmartFormat::CZKFTOutStream& out,
                           const CZKFTEncodeOpt* options)
{
    const bool fast = options != nullptr && options->IsFastMod();
    lzma_options_lzma settings;
    if (lzma_lzma_preset(&settings, fast ? kFastPreset : kNormalPreset))
        return false;
    // A dictionary larger than the input finds no more matches, yet the
    // encoder clears a match finder sized by it on every set-up: 8 MiB of
    // preset 6 cost far more than coding a small primitive.
    const std::int64_t remaining = in.GetSize() - in.Tell();
    settings.dict_size = std::uint32_t(
        std::clamp<std::int64_t>(remaining, LZMA_DICT_SIZE_MIN, std::int64_t(settings.dict_size)));
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA2, &settings}, {LZMA_VLI_UNKNOWN, nullptr}};
    LzmaStream coder;
    if (lzma_stream_encoder(&coder.stream, filters, LZMA_CHECK_CRC64) != LZMA_OK)
        return false;
    std::int64_t consumed = 0;
    return runCoder(coder.stream, in, out, consumed);
}

bool CZKFTLzmaTool::Decode(ZKSmartFormat::CZKFTInStream& in, ZKSmartFormat::CZKFTOutStream& out)
{
    LzmaStream coder;
    if (lzma_stream_decoder(&coder.stream, kDecoderMemoryLimit, 0) != LZMA_OK)
        return false;
    const std::int64_t start = in.Tell();
    std::int64_t consumed = 0;
    if (!runCoder(coder.stream, in, out, consumed))
        return false;
    in.Seek(start + consumed);
    return true;
}

}  // namespace ZKSmartLzma
