#pragma once

#include <map>
#include <string>

namespace LocalCloud {

// One HTTP request as it arrived: the request target unparsed, header names
// lower-case, the body as bytes, or, for uploads, in a file under "tmp/" that
// the handler takes over.
struct CloudRequest
{
    std::string method;
    std::string target;
    std::map<std::string, std::string> headers;
    std::string body;
    std::string bodyFile;

    std::string Header(const std::string& lowerCaseName) const
    {
        const auto found = headers.find(lowerCaseName);
        return found == headers.end() ? std::string() : found->second;
    }
};

} // namespace LocalCloud
