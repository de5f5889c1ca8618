/*
 * Gives the transfer tests their payloads and the two-step upload. A test asks for a slot with the
 * path and digest, then PUTs the bytes to the slot's target with its token; upload() does both.
 * Listing a folder afterwards yields entries from which the download target is built. The byte
 * helpers stand apart from the server and can be used alone.
 */
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "platform/cloud/tests/CloudTestSupport.h"
#include "platform/cloud/testing/Md5Hex.h"

namespace LocalCloud::testing {

// Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
inline std::string gzipBytes(const std::string& data)
{
    z_stream stream{};
    deflateInit2(&stream, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // Room for the worst case up front, so a single deflate call can finish the stream; total_out
    // then trims the rest.
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Returns an empty string for input that is damaged or cut short, and also for a valid stream of
// nothing, so a test cannot tell these apart.
inline std::string gunzipBytes(const std::string& data)
{
    z_stream stream{};
    inflateInit2(&stream, 16 + MAX_WBITS);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    std::string out;
    char buffer[65536];
    int status = Z_OK;
    // Runs until the stream ends or inflate reports an error. Truncated input stops it too: with
    // no input left and no progress possible, inflate returns Z_BUF_ERROR.
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - stream.avail_out);
    }
    inflateEnd(&stream);
    return status == Z_STREAM_END ? out : std::string();
}

// Bytes that do not compress, the same for the same seed.
inline std::string randomBytes(std::size_t size, unsigned seed = 7)
{
    std::mt19937_64 generator(seed);
    std::string bytes(size, '\0');
    // Each step fills eight bytes and the last one only what is left: size 20 takes 8, 8 and 4.
    for (std::size_t at = 0; at < size; at += 8) {
        const std::uint64_t word = generator();
        std::memcpy(bytes.data() + at, &word, std::min<std::size_t>(8, size - at));
    }
    return bytes;
}

// A target below "<pub>/oss" ("/put/…", "/get/…") as a request target.
inline std::string ossTarget(const std::string& path)
{
    return "/oss" + path;
}

// Resource and object-storage calls on top of CloudTest.
class TransferTest : public CloudTest
{
protected:
    // S1 for one path: the PUT target and token.
    struct Slot
    {
        std::string target;
        std::string token;
    };
    // The digest must be that of the bytes as they will be sent, so of the compressed ones when
    // gzip is set. A refused request is recorded as a failure and gives an empty slot, because
    // gtest's ASSERT macros cannot be used in a function that returns a value.
    Slot slotFor(const std::string& path, const std::string& md5, bool gzip = false,
                 const std::string& token = demoToken)
    {
        const std::string type = gzip ? R"(,"type":"gzip")" : "";
        const auto reply = call("POST", "/rf/resource/postForUploadResourceUrlList",
                                R"([{"md5":")" + md5 + R"(","path":")" + path + "\"" + type + "}]", token);
        EXPECT_EQ(codeOf(reply), 200) << reply.serialize();
        if (codeOf(reply) != 200)
            return {};
        const auto& entry = reply.at("data").at(0);
        EXPECT_EQ(entry.at("uploadUrl").as_string(), server_.Url() + "/oss");
        return {ossTarget(entry.at("uploadPath").as_string()), entry.at("headers").at(0).at("value").as_string()};
    }
    HttpResult put(const Slot& slot, const std::string& bytes)
    {
        return server_.Send("PUT", slot.target, bytes,
                            "X-LC-Upload-Token: " + slot.token + "\r\nContent-Type: application/octet-stream\r\n");
    }
    // S1 and the PUT; the PUT's status.
    int upload(const std::string& path, const std::string& content, bool gzip = false)
    {
        // Compressed once and reused, so that the digest and the body come from the same bytes.
        const std::string bytes = gzip ? gzipBytes(content) : content;
        return put(slotFor(path, md5Hex(bytes), gzip), bytes).status;
    }
    // The listing of a folder (S5).
    web::json::value listed(const std::string& folder, const std::string& token = demoToken)
    {
        // The folder goes into the query as it stands; a caller must encode special characters
        // itself.
        return call("GET", "/rf/resource/listByPathDir?path=" + folder, {}, token).at("data");
    }
    // The download target of a listed entry.
    static std::string downloadTarget(const web::json::value& entry)
    {
        return ossTarget(entry.at("downloadPath").as_string());
    }
};

} // namespace LocalCloud::testing
