/*
 * Finds where a request head ends in a growing receive buffer, then turns that head into an
 * HttpHead. HeadScanner only locates the empty line and enforces the size limits, keeping its
 * offsets between calls. ParseHttpHead splits the delimited text into lines, checks the request
 * line, gathers the headers into one map and derives body framing, expectation and keep-alive from
 * that map. Both report a bad request through an HttpRefusal.
 */
#include "platform/cloud/http/HttpHead.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "platform/cloud/http/AsciiCase.h"

namespace LocalCloud {

namespace {

bool isTokenChar(unsigned char c)
{
    // strchr also matches the terminating NUL of its string, so without the test for 0 a NUL byte
    // would pass as a token character.
    return std::isalnum(c) || (c != 0 && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr);
}

bool isToken(std::string_view text)
{
    if (text.empty())
        return false;
    for (const unsigned char c : text)
        if (!isTokenChar(c))
            return false;
    return true;
}

bool isControl(unsigned char c)
{
    return c < 0x20 || c == 0x7f;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The comma-separated elements of a header value, trimmed, empty ones skipped.
std::vector<std::string_view> listElements(std::string_view value)
{
    std::vector<std::string_view> elements;
    while (!value.empty()) {
        const auto comma = value.find(',');
        const auto element = trimmed(value.substr(0, comma));
        if (!element.empty())
            elements.push_back(element);
        if (comma == std::string_view::npos)
            break;
        value.remove_prefix(comma + 1);
    }
    return elements;
}

// The lines of the head without their line ends, leading empty lines skipped.
std::vector<std::string_view> headLines(std::string_view head)
{
    std::vector<std::string_view> lines;
    while (!head.empty()) {
        const auto end = head.find('\n');
        auto line = head.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Once a line is kept, later empty ones are kept too. One in the middle of the head
        // therefore reaches ParseHttpHead, which refuses it for having no colon.
        if (!line.empty() || !lines.empty())
            lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        head.remove_prefix(end + 1);
    }
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

bool parseRequestLine(std::string_view line, HttpHead& head, HttpRefusal& refusal)
{
    // Set up front so that each plain return below reports 400; only an unknown version starting
    // with "HTTP/" changes it to 505.
    refusal = {400, "bad request line"};
    for (const unsigned char c : line)
        if (isControl(c))
            return false;
    const auto first = line.find(' ');
    const auto last = line.rfind(' ');
    if (first == std::string_view::npos || first == last)
        return false;
    const auto method = line.substr(0, first);
    // For "GET / HTTP/1.1" the first space is at 3 and the last at 5, so the target is the one
    // character at 4. A further space would land inside the target and is refused below.
    const auto target = line.substr(first + 1, last - first - 1);
    const auto version = line.substr(last + 1);
    if (!isToken(method) || target.empty() || target.find(' ') != std::string_view::npos)
        return false;
    if (version == "HTTP/1.1" || version == "HTTP/1.0") {
        head.minorVersion = version.back() - '0';
    } else {
        if (version.substr(0, 5) == "HTTP/")
            refusal = {505, "HTTP version not supported"};
        return false;
    }
    head.method = method;
    head.target = target;
    return true;
}

// Repeated Content-Length headers arrive joined, so "5, 5" yields 5 while "5, 6" fails. The
// comparison is textual: "5, 05" fails as well.
bool parseContentLength(std::string_view value, std::uint64_t& length)
{
    const auto elements = listElements(value);
    if (elements.empty())
        return false;
    for (const auto element : elements) {
        // Nineteen digits are at most 9999999999999999999, which fits in 64 bits unsigned, so
        // stoull below cannot overflow.
        if (element != elements.front() || element.size() > 19)
            return false;
        for (const char c : element)
            if (c < '0' || c > '9')
                return false;
    }
    length = std::stoull(std::string(elements.front()));
    return true;
}

} // namespace

HeadScanner::State HeadScanner::refuse(int status, const char* text)
{
    refusal_ = {status, text};
    return State::Refused;
}

// The offsets count from the start of the buffer, so each call needs the whole buffer received so
// far, not just the new piece.
HeadScanner::State HeadScanner::Scan(std::string_view received)
{
    for (; scanned_ < received.size(); ++scanned_) {
        const std::size_t at = scanned_;
        if (received[at] != '\n') {
            // Checked on each byte, so an endless line is refused before its LF arrives. A CR
            // counts towards the limit, the LF does not.
            if (lines_ == 0 && at + 1 - headStart_ > limits_.maxRequestLine)
                return refuse(414, "request line too long");
            if (lines_ > 0 && at + 1 - requestLineEnd_ > limits_.maxHeaderBytes)
                return refuse(431, "request header fields too large");
            continue;
        }
        // The test against lineStart_ keeps the look back for a CR inside the current line, and
        // inside the buffer when the first byte is an LF.
        const std::size_t lineEnd = at > lineStart_ && received[at - 1] == '\r' ? at - 1 : at;
        const bool empty = lineEnd == lineStart_;
        lineStart_ = at + 1;
        if (empty && lines_ == 0) {
            headStart_ = lineStart_;
            // Skipped empty lines have a bound of their own, since each one moves headStart_ and
            // so restarts the request line count.
            if (headStart_ > limits_.maxRequestLine)
                return refuse(400, "no request line");
            continue;
        }
        if (empty) {
            headLength_ = at + 1;
            scanned_ = at + 1;
            return State::Complete;
        }
        if (lines_ == 0)
            requestLineEnd_ = lineStart_;
        // lines_ includes the request line, hence the + 1: with a limit of 100 the count may reach
        // 101, and the 101st header line is refused.
        if (++lines_ > limits_.maxHeaderLines + 1)
            return refuse(431, "too many request header fields");
    }
    return State::NeedMore;
}

void HeadScanner::Reset()
{
    *this = HeadScanner(limits_);
}

std::optional<HttpHead> ParseHttpHead(std::string_view text, HttpRefusal& refusal)
{
    const auto lines = headLines(text);
    HttpHead head;
    if (lines.empty() || !parseRequestLine(lines.front(), head, refusal))
        return std::nullopt;
    refusal = {400, "bad header field"};
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto line = lines[i];
        const auto colon = line.find(':');
        // The name is not trimmed, so "Host : x" is refused for the space before the colon, and ":
        // x" for its empty name.
        if (colon == std::string_view::npos || !isToken(line.substr(0, colon)))
            return std::nullopt;
        const auto value = trimmed(line.substr(colon + 1));
        for (const unsigned char c : value)
            if (isControl(c) && c != '\t')
                return std::nullopt;
        auto& stored = head.headers[lowerCase(line.substr(0, colon))];
        stored += stored.empty() ? std::string(value) : ", " + std::string(value);
    }
    const auto header = [&](const char* name) -> const std::string* {
        const auto found = head.headers.find(name);
        return found == head.headers.end() ? nullptr : &found->second;
    };
    if (const auto* coding = header("transfer-encoding")) {
        if (lowerCase(trimmed(*coding)) != "chunked") {
            refusal = {501, "transfer coding not supported"};
            return std::nullopt;
        }
        head.chunked = true;
    }
    if (const auto* length = header("content-length")) {
        std::uint64_t declared = 0;
        // A length next to chunked coding is refused rather than ignored, so a parsed head never
        // carries two ways to delimit its body.
        if (head.chunked || !parseContentLength(*length, declared)) {
            refusal = {400, "bad Content-Length"};
            return std::nullopt;
        }
        head.contentLength = declared;
    }
    if (const auto* expectation = header("expect")) {
        if (lowerCase(trimmed(*expectation)) != "100-continue") {
            refusal = {417, "expectation not supported"};
            return std::nullopt;
        }
        head.expectContinue = head.minorVersion == 1;
    }
    bool close = false;
    bool keepAlive = false;
    if (const auto* connection = header("connection"))
        for (const auto option : listElements(*connection)) {
            close = close || lowerCase(option) == "close";
            keepAlive = keepAlive || lowerCase(option) == "keep-alive";
        }
    // "close" wins over "keep-alive" when both are sent. Without either, HTTP/1.1 stays open and
    // HTTP/1.0 closes.
    head.keepAlive = !close && (head.minorVersion == 1 || keepAlive);
    return head;
}

} // namespace LocalCloud
