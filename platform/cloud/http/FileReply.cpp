/*
 * Describes a file download without opening the file: the range parser picks the bytes, and the
 * reply gets the path, offset and length with the status and headers to match. The content type
 * can be chosen from a file name's extension, in any case of letters.
 */
#include "platform/cloud/http/FileReply.h"

#include <algorithm>
#include <cctype>

#include "platform/cloud/http/ByteRange.h"

namespace LocalCloud {

CloudReply FileReply(const CloudRequest& request, const std::string& path, std::uint64_t size,
                     const std::string& contentType, bool gzip)
{
    CloudReply reply;
    reply.contentType = contentType;
    reply.headers.emplace_back("Accept-Ranges", "bytes");
    // A request without the header yields an empty string, which parses as the whole body.
    const ByteRange range = ParseByteRange(request.Header("range"), size);
    if (range.kind == ByteRange::Kind::Unsatisfiable) {
        reply.status = 416;
        // The "*" form names no range but tells the client the full size, from which it can choose
        // a valid one.
        reply.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
        return reply;
    }
    if (gzip)
        reply.headers.emplace_back("Content-Encoding", "gzip");
    if (range.kind == ByteRange::Kind::Part) {
        reply.status = 206;
        // Content-Range names the last byte itself, hence the - 1: first 100 and length 50 of 1000
        // give "bytes 100-149/1000". A Part has at least one byte, so the subtraction cannot wrap.
        reply.headers.emplace_back("Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                                        std::to_string(range.first + range.length - 1) + "/" +
                                                        std::to_string(size));
        reply.file = FilePart{path, range.first, range.length};
    } else {
        reply.file = FilePart{path, 0, size};
    }
    return reply;
}

std::string ContentTypeOf(const std::string& name)
{
    const auto dot = name.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    // The unsigned char parameter matters: tolower is undefined for the negative values that bytes
    // above 127 can have as char.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    struct Known
    {
        const char* extension;
        const char* type;
    };
    static const Known known[] = {
        {"zip", "application/zip"}, {"png", "image/png"},       {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},     {"json", "application/json"}, {"xml", "application/xml"},
        {"terrain", "application/vnd.quantized-mesh"},
    };
    for (const auto& entry : known)
        if (extension == entry.extension)
            return entry.type;
    return "application/octet-stream";
}

} // namespace LocalCloud
