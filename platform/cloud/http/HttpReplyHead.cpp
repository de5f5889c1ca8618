/*
 * Builds the text that precedes a reply's body. ReplyHead puts the status line first, with the
 * phrase looked up by ReasonPhrase, then the header lines and the closing empty line; it takes the
 * body's length from the caller and never adds the body itself.
 */
#include "platform/cloud/http/HttpReplyHead.h"

namespace LocalCloud {

namespace {

struct Phrase
{
    int status;
    const char* text;
};

constexpr Phrase phrases[] = {
    {200, "OK"},
    {201, "Created"},
    {204, "No Content"},
    {206, "Partial Content"},
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {408, "Request Timeout"},
    {409, "Conflict"},
    {410, "Gone"},
    {413, "Content Too Large"},
    {414, "URI Too Long"},
    {416, "Range Not Satisfiable"},
    {417, "Expectation Failed"},
    {431, "Request Header Fields Too Large"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {503, "Service Unavailable"},
    {505, "HTTP Version Not Supported"},
    {507, "Insufficient Storage"},
};

// A line break left in a name or value would start a new header line or end the head early. Each
// character is replaced on its own, so CR LF becomes two spaces and the length stays the same.
std::string oneLine(std::string text)
{
    for (auto& c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    return text;
}

} // namespace

const char* ReasonPhrase(int status)
{
    for (const auto& phrase : phrases)
        if (phrase.status == status)
            return phrase.text;
    return "Status";
}

std::string ReplyHead(const CloudReply& reply, std::uint64_t bodyLength, bool closing)
{
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + ReasonPhrase(reply.status) + "\r\n";
    if (!reply.contentType.empty())
        head += "Content-Type: " + oneLine(reply.contentType) + "\r\n";
    head += "Content-Length: " + std::to_string(bodyLength) + "\r\n";
    for (const auto& [name, value] : reply.headers)
        head += oneLine(name) + ": " + oneLine(value) + "\r\n";
    if (closing)
        head += "Connection: close\r\n";
    return head + "\r\n";
}

} // namespace LocalCloud
