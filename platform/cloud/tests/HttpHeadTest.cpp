/*
 * Tests the request head scanner, the head parser and the chunked body decoder on plain strings,
 * without a socket. The scanner decides where a head ends or why it is refused, the parser turns a
 * complete head into fields or a refusal status, and the decoder extracts body data and reports
 * how much input it used. Scanner and decoder keep state between calls, so their helpers feed the
 * same input both whole and in single-byte steps and the results must agree.
 */
#include <gtest/gtest.h>

#include "platform/cloud/http/ChunkedDecoder.h"
#include "platform/cloud/http/HttpHead.h"

using namespace LocalCloud;
using namespace std::string_literals;

namespace {

// Scans the text in one piece, then byte by byte: both give the same answer.
HeadScanner::State scanWhole(const std::string& text, HeadScanner& scanner)
{
    // Each call passes the whole text so far, one byte longer than before, not just the new byte.
    // The loop stops at the first final state, as a connection would.
    HeadScanner piecewise(HeadLimits{});
    HeadScanner::State state = HeadScanner::State::NeedMore;
    for (std::size_t end = 1; end <= text.size() && state == HeadScanner::State::NeedMore; ++end)
        state = piecewise.Scan(std::string_view(text).substr(0, end));
    // The caller's scanner sees the text once, in full, so the length or refusal the caller reads
    // afterwards comes from this scan.
    const auto whole = scanner.Scan(text);
    EXPECT_EQ(whole, state) << text.substr(0, 60);
    return whole;
}

TEST(HttpHead, ScannerBoundsTheRequestLineAndTheHeaders)
{
    struct Case
    {
        std::string text;
        HeadScanner::State state;
        int status;
    };
    const std::string longTarget(8 * 1024, 'a');
    std::string manyLines = "GET / HTTP/1.1\r\n";
    // These 101 lines add up to only 900 bytes, so the refusal must come from their number, not
    // their size.
    for (int i = 0; i < 101; ++i)
        manyLines += "X-" + std::to_string(i) + ": 1\r\n";
    // Empty lines before the request line are skipped and a bare line feed ends a line, but
    // endless empty lines are refused with 400. An overlong request line gives 414, while headers
    // too large or too many give 431.
    const Case cases[] = {
        {"GET / HTTP/1.1\r\nHost: x\r\n\r\n", HeadScanner::State::Complete, 0},
        {"\r\n\nGET / HTTP/1.1\n\n", HeadScanner::State::Complete, 0},
        {"GET / HTTP/1.1\r\nHost: x\r\n", HeadScanner::State::NeedMore, 0},
        {"GET /" + longTarget + " HTTP/1.1\r\n\r\n", HeadScanner::State::Refused, 414},
        {"GET / HTTP/1.1\r\nX: " + std::string(64 * 1024, 'v') + "\r\n\r\n", HeadScanner::State::Refused, 431},
        {manyLines + "\r\n", HeadScanner::State::Refused, 431},
        {std::string(9 * 1024, '\n'), HeadScanner::State::Refused, 400},
    };
    for (const auto& c : cases) {
        HeadScanner scanner(HeadLimits{});
        EXPECT_EQ(scanWhole(c.text, scanner), c.state) << c.text.substr(0, 60);
        if (c.state == HeadScanner::State::Refused)
            EXPECT_EQ(scanner.Refusal().status, c.status) << c.text.substr(0, 60);
        // The length includes any empty lines skipped at the start, so it can be used directly to
        // find the first byte after the head.
        if (c.state == HeadScanner::State::Complete)
            EXPECT_EQ(scanner.HeadLength(), c.text.size());
    }
    // The head ends at its empty line; a pipelined request may follow.
    HeadScanner scanner(HeadLimits{});
    ASSERT_EQ(scanner.Scan("GET /a HTTP/1.1\r\n\r\nGET /b HTTP/1.1\r\n\r\n"), HeadScanner::State::Complete);
    // "GET /a HTTP/1.1" is 15 bytes, and its line end and the empty line add 2 each.
    EXPECT_EQ(scanner.HeadLength(), 19u);
}

TEST(HttpHead, ParsesTheRequestLineAndTheFieldsThatMatter)
{
    HttpRefusal refusal;
    const auto head = ParseHttpHead("PUT /oss/put/1?a=b HTTP/1.1\r\nContent-Length: 12\r\nCookie: a=1\r\n"
                                    "cookie: b=2\r\nExpect: 100-Continue\r\nX-Empty:\r\n\r\n",
                                    refusal);
    ASSERT_TRUE(head) << refusal.text;
    EXPECT_EQ(head->method, "PUT");
    EXPECT_EQ(head->target, "/oss/put/1?a=b");
    EXPECT_EQ(head->contentLength, 12u);
    // Names are stored in lower case, and repeated fields are joined with a comma in order of
    // arrival.
    EXPECT_EQ(head->headers.at("cookie"), "a=1, b=2");
    EXPECT_EQ(head->headers.at("x-empty"), "");
    EXPECT_TRUE(head->expectContinue);
    EXPECT_TRUE(head->keepAlive);
    EXPECT_TRUE(head->HasBody());

    struct Connection
    {
        const char* head;
        bool keepAlive;
        bool chunked;
    };
    // HTTP/1.1 stays open unless told to close, HTTP/1.0 the reverse. Header values match in any
    // letter case, and a repeated Content-Length is accepted when the values are equal.
    const Connection connections[] = {
        {"GET / HTTP/1.1\r\nConnection: close\r\n\r\n", false, false},
        {"GET / HTTP/1.0\r\n\r\n", false, false},
        {"GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", true, false},
        {"POST / HTTP/1.1\r\nTransfer-Encoding: Chunked\r\n\r\n", true, true},
        {"POST / HTTP/1.1\r\nContent-Length: 5, 5\r\n\r\n", true, false},
    };
    for (const auto& c : connections) {
        const auto parsed = ParseHttpHead(c.head, refusal);
        ASSERT_TRUE(parsed) << c.head;
        EXPECT_EQ(parsed->keepAlive, c.keepAlive) << c.head;
        EXPECT_EQ(parsed->chunked, c.chunked) << c.head;
    }
}

TEST(HttpHead, RefusesMalformedHeads)
{
    struct Case
    {
        std::string head;
        int status;
    };
    // Cases with an embedded NUL need the s suffix, or the string would end there. A length beyond
    // 64 bits must be refused, not wrapped. Differing lengths, or a length together with chunked
    // coding, leave the end of the body ambiguous. Well-formed requests for something unsupported
    // get their own status: 505 for the version, 501 for the coding, 417 for the expectation.
    const Case cases[] = {
        {"GET /a\0b HTTP/1.1\r\n\r\n"s, 400},
        {"GET /a\tb HTTP/1.1\r\n\r\n", 400},
        {"GET /a b HTTP/1.1\r\n\r\n", 400},
        {"GET / HTTP/1.1 \r\n\r\n", 400},
        {"GET /\r\n\r\n", 400},
        {"G(T / HTTP/1.1\r\n\r\n", 400},
        {"GET / HTTP/2.0\r\n\r\n", 505},
        {"GET / FTP/1.0\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nNo colon\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\n folded: x\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nBad Name: x\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nX: a\0b\r\n\r\n"s, 400},
        {"POST / HTTP/1.1\r\nContent-Length: 12a\r\n\r\n", 400},
        {"POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 400},
        {"POST / HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\n", 400},
        {"POST / HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n", 400},
        {"POST / HTTP/1.1\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n", 400},
        {"POST / HTTP/1.1\r\nTransfer-Encoding: gzip, chunked\r\n\r\n", 501},
        {"POST / HTTP/1.1\r\nExpect: 200-ok\r\n\r\n", 417},
    };
    for (const auto& c : cases) {
        HttpRefusal refusal;
        EXPECT_FALSE(ParseHttpHead(c.head, refusal)) << c.head;
        EXPECT_EQ(refusal.status, c.status) << c.head;
    }
}

// Feeds the body in one piece and byte by byte.
struct Decoded
{
    ChunkedDecoder::State state;
    std::string data;
    std::size_t consumed = 0;
};

// Advances by what the decoder consumed, not by what was offered, so consumed ends at the first
// byte after the body. The decoder appends to the same data string on every call and must consume
// something while it needs more, or the loop would not advance.
Decoded decode(const std::string& body, bool bytewise)
{
    ChunkedDecoder decoder;
    Decoded result{ChunkedDecoder::State::NeedMore, {}, 0};
    for (std::size_t at = 0; at < body.size() && result.state == ChunkedDecoder::State::NeedMore;) {
        const std::size_t piece = bytewise ? 1 : body.size() - at;
        std::size_t consumed = 0;
        result.state = decoder.Feed(std::string_view(body).substr(at, piece), result.data, consumed);
        at += consumed;
        result.consumed = at;
    }
    return result;
}

TEST(ChunkedDecoder, DecodesChunksAndStopsAtTheEnd)
{
    // Sizes are hexadecimal: E is 14, the length of " in", two line ends and "chunks.". The
    // extension after the semicolon, the space after E and the trailer field are dropped, and line
    // ends inside a chunk are data.
    const std::string body = "4;name=value\r\nWiki\r\n5\r\npedia\r\nE \r\n in\r\n\r\nchunks.\r\n0\r\nTrailer: x\r\n\r\nNEXT";
    for (const bool bytewise : {false, true}) {
        const auto decoded = decode(body, bytewise);
        EXPECT_EQ(decoded.state, ChunkedDecoder::State::Complete);
        EXPECT_EQ(decoded.data, "Wikipedia in\r\n\r\nchunks.");
        EXPECT_EQ(body.substr(decoded.consumed), "NEXT");
    }
}

TEST(ChunkedDecoder, RefusesBadChunkSizes)
{
    // Besides signs, prefixes and stray digits, this covers a size too large to accept, data
    // longer than its announced 4 bytes, a carriage return without its line feed, and a size line
    // padded without end.
    const std::string bodies[] = {"zz\r\n", "-1\r\n", "1 2\r\n", "\r\n", "0x10\r\n", "1000000000000000\r\n",
                                  "4\r\nWikiXX\r\n", "1\r2\r\nab\r\n", "3" + std::string(5000, ' ') + "\r\n"};
    for (const auto& body : bodies) {
        for (const bool bytewise : {false, true}) {
            const auto decoded = decode(body, bytewise);
            EXPECT_EQ(decoded.state, ChunkedDecoder::State::Bad) << body.substr(0, 20) << " " << bytewise;
        }
    }
}

} // namespace
