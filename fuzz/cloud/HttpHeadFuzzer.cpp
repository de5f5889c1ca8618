// Bytes as they arrive on a connection of the local cloud service: the head
// scanner delimits a request head within its limits, the head parser takes
// it apart, and a chunked body after it goes through the chunk decoder.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cloud/http/ChunkedDecoder.h"
#include "platform/cloud/http/HttpHead.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    LocalCloud::HeadScanner scanner(LocalCloud::HeadLimits{});
    // Two pieces, as two reads would give them.
    const std::size_t split = size == 0 ? 0 : data[0] % (size + 1);
    auto state = scanner.Scan(input.substr(0, split));
    if (state == LocalCloud::HeadScanner::State::NeedMore)
        state = scanner.Scan(input);
    if (state != LocalCloud::HeadScanner::State::Complete)
        return 0;
    LocalCloud::HttpRefusal refusal;
    const auto head = LocalCloud::ParseHttpHead(input.substr(0, scanner.HeadLength()), refusal);
    if (!head || !head->chunked)
        return 0;
    LocalCloud::ChunkedDecoder decoder;
    std::string body;
    std::string_view rest = input.substr(scanner.HeadLength());
    while (!rest.empty()) {
        std::size_t consumed = 0;
        const auto piece = rest.substr(0, 1 + rest.size() / 2);
        if (decoder.Feed(piece, body, consumed) != LocalCloud::ChunkedDecoder::State::NeedMore)
            break;
        rest.remove_prefix(consumed);
    }
    return 0;
}
