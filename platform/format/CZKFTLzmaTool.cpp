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
// A thread's decoder keeps at most this much between streams.
constexpr std::uint64_t kKeptDecoderMemory = std::uint64_t(8) << 20;

class LzmaStream
{
public:
    ~LzmaStream() { lzma_end(&stream); }
    lzma_stream stream = LZMA_STREAM_INIT;
};

// The chunks the coder reads into and writes from; left uninitialised.
struct CoderChunks
{
    std::unique_ptr<std::uint8_t[]> input{new std::uint8_t[kChunkSize]};
    std::unique_ptr<std::uint8_t[]> output{new std::uint8_t[kChunkSize]};
};

// One decoder per thread, set up again for every stream: liblzma keeps its
// probability tables and a dictionary of the same size across set-ups, so
// many small streams do not allocate and clear them each time.
struct ThreadDecoder
{
    LzmaStream coder;
    CoderChunks chunks;

    // Lets go of a dictionary grown beyond what is kept.
    void Trim()
    {
        if (lzma_memusage(&coder.stream) <= kKeptDecoderMemory)
            return;
        lzma_end(&coder.stream);
        coder.stream = LZMA_STREAM_INIT;
    }
};

ThreadDecoder& threadDecoder()
{
    thread_local ThreadDecoder decoder;
    return decoder;
}

bool writeAll(ZKSmartFormat::CZKFTOutStream& out, const std::uint8_t* data, std::size_t size)
{
    return size == 0 || out.Write(data, size) == size;
}

// Runs the coder over the input until the end of the compressed stream. `consumed`
// is the number of input bytes the coder used.
bool runCoder(lzma_stream& stream, const CoderChunks& chunks, ZKSmartFormat::CZKFTInStream& in,
              ZKSmartFormat::CZKFTOutStream& out, std::int64_t& consumed)
{
    std::uint8_t* const input = chunks.input.get();
    std::uint8_t* const output = chunks.output.get();
    const std::int64_t start = in.Tell();
    const std::int64_t size = in.GetSize();
    std::int64_t readPosition = start;
    lzma_action action = LZMA_RUN;
    stream.next_out = output;
    stream.avail_out = kChunkSize;
    for (;;) {
        if (stream.avail_in == 0 && action == LZMA_RUN) {
            std::size_t length = std::size_t(std::clamp<std::int64_t>(size - readPosition, 0, kChunkSize));
            if (length > 0 && !in.Read(input, length))
                return false;
            readPosition += std::int64_t(length);
            stream.next_in = input;
            stream.avail_in = length;
            if (length == 0)
                action = LZMA_FINISH;
        }
        const lzma_ret result = lzma_code(&stream, action);
        if (stream.avail_out == 0 || result == LZMA_STREAM_END) {
            if (!writeAll(out, output, kChunkSize - stream.avail_out))
                return false;
            stream.next_out = output;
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
    const CoderChunks chunks;
    std::int64_t consumed = 0;
    return runCoder(coder.stream, chunks, in, out, consumed);
}

bool CZKFTLzmaTool::Decode(ZKSmartFormat::CZKFTInStream& in, ZKSmartFormat::CZKFTOutStream& out)
{
    ThreadDecoder& decoder = threadDecoder();
    lzma_stream& stream = decoder.coder.stream;
    if (lzma_stream_decoder(&stream, kDecoderMemoryLimit, 0) != LZMA_OK)
        return false;
    stream.next_in = nullptr;
    stream.avail_in = 0;
    const std::int64_t start = in.Tell();
    std::int64_t consumed = 0;
    const bool decoded = runCoder(stream, decoder.chunks, in, out, consumed);
    decoder.Trim();
    if (!decoded)
        return false;
    in.Seek(start + consumed);
    return true;
}

}  // namespace ZKSmartLzma
