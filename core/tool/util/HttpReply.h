#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ZKSmartTool {

// A reply as it came: status, header fields and body.
struct SZKTLHttpReply
{
    // 0 when no reply came; the error then says why.
    int status = 0;
    std::map<std::wstring, std::wstring> headers;
    // Unpacked when it came gzip-encoded.
    std::vector<std::uint8_t> body;
    std::wstring error;
};

}  // namespace ZKSmartTool
