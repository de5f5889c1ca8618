/*
 * Decodes a chunked body with a state machine that can pause after any byte. Feed copies chunk
 * data in blocks and gathers all other bytes in line_ until a line feed, then gives the line to
 * the current step: a size, the empty line after data, or a trailer. A size of zero leads to the
 * trailer, where an empty line completes the body.
 */
#include "platform/cloud/http/ChunkedDecoder.h"

#include <algorithm>

#include "platform/cloud/http/QueryParams.h"

namespace LocalCloud {

namespace {

// A size line holds the size and its extensions; a trailer its fields.
constexpr std::size_t maxLineBytes = 4096;
constexpr std::size_t maxTrailerBytes = 16 * 1024;
constexpr std::size_t maxSizeDigits = 15;

} // namespace

// Done together with a non-empty problem_ keeps the failure: later calls to Feed return Bad again
// and use no input.
ChunkedDecoder::State ChunkedDecoder::bad(const char* problem)
{
    problem_ = problem;
    step_ = Step::Done;
    return State::Bad;
}

ChunkedDecoder::State ChunkedDecoder::takeSizeLine()
{
    std::size_t digits = 0;
    std::uint64_t size = 0;
    for (; digits < line_.size(); ++digits) {
        const int value = HexDigitValue(line_[digits]);
        if (value < 0)
            break;
        // Fifteen hexadecimal digits are 60 bits, so size cannot overflow; leading zeros count as
        // digits too.
        if (digits == maxSizeDigits)
            return bad("chunk size too large");
        size = size * 16 + static_cast<std::uint64_t>(value);
    }
    std::size_t rest = digits;
    while (rest < line_.size() && (line_[rest] == ' ' || line_[rest] == '\t'))
        ++rest;
    // Only blanks may stand between the digits and the end or a ';': "1a ;x" gives 26, while "1a
    // x" is refused.
    if (digits == 0 || (rest < line_.size() && line_[rest] != ';'))
        return bad("bad chunk size");
    line_.clear();
    left_ = size;
    step_ = size == 0 ? Step::Trailer : Step::Data;
    return State::NeedMore;
}

ChunkedDecoder::State ChunkedDecoder::takeTrailerLine()
{
    const bool last = line_.empty();
    // The 2 stands for the line ending, so that many tiny fields also reach the limit.
    trailerBytes_ += line_.size() + 2;
    line_.clear();
    if (last) {
        step_ = Step::Done;
        return State::Complete;
    }
    return trailerBytes_ > maxTrailerBytes ? bad("trailer too large") : State::NeedMore;
}

ChunkedDecoder::State ChunkedDecoder::Feed(std::string_view input, std::string& data, std::size_t& consumed)
{
    consumed = 0;
    if (step_ == Step::Done)
        return *problem_ ? State::Bad : State::Complete;
    while (consumed < input.size()) {
        if (step_ == Step::Data) {
            // Compared in 64 bits, as left_ may be larger than a size_t can hold on some
            // platforms.
            const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(left_, input.size() - consumed));
            data.append(input.data() + consumed, take);
            consumed += take;
            decoded_ += take;
            left_ -= take;
            if (left_ == 0)
                step_ = Step::DataEnd;
            continue;
        }
        const char c = input[consumed++];
        if (c != '\n') {
            line_.push_back(c);
            if (line_.size() > maxLineBytes)
                return bad("chunk line too long");
            continue;
        }
        if (!line_.empty() && line_.back() == '\r')
            line_.pop_back();
        State state = State::NeedMore;
        switch (step_) {
        case Step::Size:
            state = takeSizeLine();
            break;
        case Step::DataEnd:
            // Once left_ bytes are taken only a line ending may follow: a size of 3 followed by
            // "abcd" leaves "d" here.
            if (!line_.empty())
                return bad("chunk longer than its size");
            step_ = Step::Size;
            break;
        case Step::Trailer:
            state = takeTrailerLine();
            break;
        case Step::Data:
        case Step::Done:
            break;
        }
        if (state != State::NeedMore)
            return state;
    }
    return State::NeedMore;
}

} // namespace LocalCloud
