#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace LocalCloud {

// Decodes a chunked request body as it arrives. Chunk sizes are hexadecimal
// (at most 15 digits) with optional extensions, which are ignored; trailer
// fields are read and dropped. Size lines and trailers are bounded.
class ChunkedDecoder
{
public:
    enum class State { NeedMore, Complete, Bad };

    // Consumes what it can of `input`: decoded bytes are appended to `data`,
    // and `consumed` tells how many input bytes were used (with Complete, the
    // rest belongs to the next request).
    State Feed(std::string_view input, std::string& data, std::size_t& consumed);
    // The decoded bytes so far.
    std::uint64_t Decoded() const { return decoded_; }
    // With Bad: why.
    const char* Problem() const { return problem_; }

private:
    enum class Step { Size, Data, DataEnd, Trailer, Done };
    State bad(const char* problem);
    State takeSizeLine();
    State takeTrailerLine();

    Step step_ = Step::Size;
    std::string line_;
    std::uint64_t left_ = 0;
    std::uint64_t decoded_ = 0;
    std::size_t trailerBytes_ = 0;
    const char* problem_ = "";
};

} // namespace LocalCloud
