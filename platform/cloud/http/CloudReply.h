#pragma once

#include <cpprest/json.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace LocalCloud {

// A part of a file sent from disk as the reply body.
struct FilePart
{
    std::string path;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

// What a request is answered with. envelopeCode is the "code" of a JSON
// envelope (0 for replies without one), kept for the log and the journal.
struct CloudReply
{
    int status = 200;
    std::string contentType = "application/json; charset=utf-8";
    std::string body;
    int envelopeCode = 0;
    // Further headers (Content-Encoding, Content-Range, Accept-Ranges).
    std::vector<std::pair<std::string, std::string>> headers;
    // When set, the body is this part of a file instead of `body`.
    std::optional<FilePart> file;
};

// {"code":200,"msg":"ok","data":data}
CloudReply Ok(const web::json::value& data);
// {"code":200,"msg":"ok"}: success without data (also a find of something absent).
CloudReply OkWithoutData();
// {"code":code,"msg":message}, HTTP 200, never with "data".
CloudReply Fail(int code, const std::string& message);
CloudReply BadRequest(const std::string& detail);
CloudReply NotLoggedIn();
CloudReply NoPermission();
CloudReply NotFound(const std::string& thing, const std::string& id);
// HTTP 404 {"code":404,"msg":"no such endpoint"}
CloudReply NoSuchEndpoint();
// A JSON reply outside the envelope, with the given HTTP status.
CloudReply JsonReply(int status, const web::json::value& body);
// A plain-text reply with the given HTTP status (object storage errors).
CloudReply TextReply(int status, const std::string& text);

constexpr int codeOk = 200;
constexpr int codeTokenInvalid = 40014;

} // namespace LocalCloud
