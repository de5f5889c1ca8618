#pragma once

#include <map>
#include <string>

namespace LocalCloud::testing {

struct HttpResult
{
    // 0 when no reply arrived.
    int status = 0;
    std::map<std::string, std::string> headers; // names lower-case
    std::string body;
    std::string error;
};

// One HTTP/1.1 exchange over a fresh loopback connection, with the request
// target sent byte for byte as given (no normalising, no encoding).
// headers: "Name: value" lines, each ending in "\r\n".
HttpResult HttpExchange(int port, const std::string& method, const std::string& target, const std::string& body = {},
                        const std::string& headers = {}, int timeoutSeconds = 30);

} // namespace LocalCloud::testing
