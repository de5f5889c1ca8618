/*
 * Runs HTTP exchanges through one cpprest client and turns their outcome into text: "" for
 * success, otherwise what went wrong. A request is built from path, body and headers, sent with
 * the current cancellation token, and followed by continuations that check the status and store
 * the reply in a shared holder or a file. The last continuation takes the task itself rather than
 * its value, so a failure in an earlier step ends there as text. Requests share the client and the
 * cancellation source. Until SetBaseUri has succeeded there is no client, and requests yield the
 * invalid-client text.
 */
#include "core/tool/util/CZKTLRestServ.h"

#include <cctype>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include <cpprest/filestream.h>
#include <cpprest/uri.h>

#include "core/tool/util/CZKTLGZipTool.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "core/tool/util/InlineContinuation.h"
#include "core/tool/util/detail/NativePath.h"

namespace ZKSmartTool {

namespace {

namespace http = web::http;
namespace streams = Concurrency::streams;

// These texts are the results callers receive, so changing one changes what they can compare
// against.
const wchar_t* const invalidClientText = L"invalid http client";
const wchar_t* const fileNotExistText = L"file not exist";
const wchar_t* const ungzipFailText = L"ungzip fail";
const wchar_t* const unknownErrorText = L"error";
const char* const jsonContentType = "application/json";
const char* const fileContentType = "application/octet-stream";
const char* const gzipEncoding = "gzip";

// The HTTP library takes narrow strings here while the class interface is wide. Both conversions
// end the text at its first NUL, and wide gives "" for malformed UTF-8.
std::string utf8(const std::wstring& text) { return CZKTLStrTool::CvtWStrToUtf8(text); }

std::wstring wide(const std::string& text) { return CZKTLStrTool::CvtUtf8ToWStr(text); }

utility::string_t fileName(const std::wstring& path) { return detail::toNativePath(path).string(); }

// A task that is already complete, for requests refused before anything is sent.
pplx::task<std::wstring> resultNow(const wchar_t* text) { return pplx::task_from_result(std::wstring(text)); }

// The path is parsed here, so an invalid URI throws where the request is built.
http::http_request makeRequest(const http::method& method, const std::wstring& path)
{
    http::http_request request(method);
    request.set_request_uri(web::uri(utf8(path)));
    return request;
}

// After the body, so that a "Content-Type" entry replaces the body's type.
void applyHeaders(http::http_request& request, const CZKTLRestServ::HeaderMap& headers)
{
    // Assignment replaces a header of the same name. Header names ignore case in the HTTP library
    // but not in HeaderMap, so of two keys differing only in case the later one in map order wins.
    for (const auto& [name, value] : headers)
        request.headers()[utf8(name)] = utf8(value);
}

// Ends the exchange with the status text followed by the reply body.
pplx::task<void> failWithStatus(http::http_response response, bool spaceBeforeBody)
{
    std::string prefix;
    if (spaceBeforeBody)
        CZKTLStrTool::FormatStr(prefix, "error response errorcode=%d ", static_cast<int>(response.status_code()));
    else
        CZKTLStrTool::FormatStr(prefix, "error response errorcode=%d", static_cast<int>(response.status_code()));
    // Throwing inside the continuation makes the exchange fail, so resultOf later returns this
    // message as the result. With status 404 and body "gone" the text is "error response
    // errorcode=404 gone" with the space and "errorcode=404gone" at its end without it.
    return response.extract_string().then(
        [prefix](const utility::string_t& body) { throw std::runtime_error(prefix + body); });
}

// A null holder means the caller does not want the reply.
void storeJson(const CZKTLRestServ::JsonHolder& result, const web::json::value& value)
{
    if (result)
        *result = value;
}

// "" for a completed exchange, otherwise the text of what ended it.
std::wstring resultOf(const pplx::task<void>& exchange)
{
    // Callers pass a task that has already finished, so get() does not block here; it only
    // rethrows what ended the exchange.
    try {
        exchange.get();
        return std::wstring();
    } catch (const pplx::task_canceled&) {
        // Must come before the std::exception handler, because task_canceled derives from it and
        // would otherwise yield its own message.
        return CZKTLRestServ::kCancelledText;
    } catch (const std::exception& failure) {
        const std::wstring text = wide(failure.what());
        // An empty text would read as success. It arises from an empty message and also from one
        // that is not valid UTF-8, which wide turns into "".
        return text.empty() ? unknownErrorText : text;
    } catch (...) {
        return unknownErrorText;
    }
}

// A stream that was never opened, or is closed already, gets a completed task, so callers need not
// know how far the exchange came.
template <typename Stream>
pplx::task<void> closeIfOpen(Stream stream)
{
    return stream.is_open() ? stream.close() : pplx::task_from_result();
}

// Closes a file stream a failed exchange left open, then yields the result text.
template <typename Stream>
pplx::task<std::wstring> closeAndFinish(Stream stream, const pplx::task<void>& exchange)
{
    // The continuation takes the task, not its value, so it also runs when closing fails. The
    // exchange is read only after the close, so the file is released before the caller sees a
    // result.
    return closeIfOpen(stream).then([exchange](const pplx::task<void>& closed) {
        try {
            closed.get();
        } catch (...) {
            // The exchange had already failed; its failure is the one reported.
        }
        return resultOf(exchange);
    });
}

// Sends the request and stores the JSON reply before the returned task completes, so a caller that
// sees "" can read the holder at once. The reply is parsed even with a null holder, so a 200 reply
// that is not JSON still ends with an error text.
pplx::task<std::wstring> requestJson(http::client::http_client& client, http::http_request request,
                                     const pplx::cancellation_token& token, const CZKTLRestServ::JsonHolder& result)
{
    return client.request(std::move(request), token)
        .then([result](http::http_response response) {
            if (response.status_code() != http::status_codes::OK)
                return failWithStatus(response, false);
            return response.extract_json().then([result](const web::json::value& value) { storeJson(result, value); });
        })
        .then([](const pplx::task<void>& exchange) { return resultOf(exchange); });
}

// A request its token ended says so, whatever text the HTTP layer gave for it.
pplx::task<std::wstring> markCancelled(const pplx::task<std::wstring>& request, const pplx::cancellation_token& token)
{
    // Expects a request task that reports failures as text, since a value continuation is skipped
    // when its predecessor throws. An empty text stays empty: a request that succeeded just before
    // the cancellation still counts as a success.
    return request.then([token](const std::wstring& text) {
        return !text.empty() && token.is_canceled() ? std::wstring(CZKTLRestServ::kCancelledText) : text;
    });
}

bool isUploadableFile(const std::wstring& filePath)
{
    // Anything that exists and is not a directory passes. The error_code overload makes an
    // unreadable path count as missing instead of throwing.
    if (filePath.empty())
        return false;
    std::error_code error;
    const auto status = std::filesystem::status(detail::toNativePath(filePath), error);
    return !error && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

// Unpacks a gzip-encoded download into its target and removes the packed file,
// whether the exchange succeeded or not.
void finishGzipDownload(const std::wstring& target, std::wstring& result)
{
    // Must be the same name the download was stored under, target plus ".gz".
    const std::wstring packed = target + L".gz";
    // An empty result means the whole body arrived. After a failed exchange the packed file may be
    // incomplete, so it is removed without being unpacked and the earlier error text stays.
    if (result.empty() && !CZKTLGZipTool::UnZipFile(packed, target))
        result = ungzipFailText;
    std::error_code error;
    const auto packedPath = detail::toNativePath(packed);
    // The directory check matters because remove also deletes an empty directory, and one of that
    // name may be the very reason the download could not be opened. Errors here are ignored and
    // leave the result unchanged.
    if (std::filesystem::exists(packedPath, error) && !std::filesystem::is_directory(packedPath, error))
        std::filesystem::remove(packedPath, error);
}

// Shared by POST and PUT. Both checks come before any file or network work and answer with a
// finished task.
pplx::task<std::wstring> uploadFile(const std::unique_ptr<http::client::http_client>& client,
                                    const pplx::cancellation_token& token, const http::method& method,
                                    const std::wstring& path, const CZKTLRestServ::HeaderMap& headers,
                                    const std::wstring& filePath, const CZKTLRestServ::JsonHolder& result)
{
    if (!client)
        return resultNow(invalidClientText);
    if (!isUploadableFile(filePath))
        return resultNow(fileNotExistText);

    // PUT differs from POST in two ways: its error text has a space before the body, and its JSON
    // reply is stored when there is a holder.
    const bool isPut = method == http::methods::PUT;
    // Shared by the continuations so that the last one can close the file however the exchange
    // ended.
    auto upload = std::make_shared<streams::istream>();
    // The client is copied into the continuation because the file opens asynchronously, and
    // SetBaseUri may have replaced the member by the time the request is sent.
    return streams::fstream::open_istream(fileName(filePath))
        .then([upload, client = *client, token, method, path, headers](streams::istream file) mutable {
            *upload = file;
            // Built inside the continuation, so an invalid path ends as an error text of the task
            // instead of an exception to the caller.
            auto request = makeRequest(method, path);
            request.set_body(file, fileContentType);
            applyHeaders(request, headers);
            return client.request(std::move(request), token);
        })
        .then([isPut, result](http::http_response response) {
            if (response.status_code() != http::status_codes::OK)
                return failWithStatus(response, isPut);
            // The reply body is left unread, so a reply that is not JSON is a success here.
            if (!isPut || !result)
                return pplx::task_from_result();
            return response.extract_json().then([result](const web::json::value& value) { storeJson(result, value); });
        })
        .then([upload](const pplx::task<void>& exchange) { return closeAndFinish(*upload, exchange); });
}

}  // namespace

// Hands out tokens of the current source and replaces that source on cancellation. The mutex keeps
// a token from being taken while another thread swaps the source.
class CZKTLRestServ::Cancellation
{
public:
    pplx::cancellation_token Token()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_source.get_token();
    }

    void Cancel()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_source.cancel();
        // A cancelled source stays cancelled, so without a new one each later request would start
        // out cancelled. Tokens handed out earlier keep referring to the old source, which is how
        // markCancelled can still recognise them.
        m_source = pplx::cancellation_token_source();
    }

private:
    std::mutex m_mutex;
    pplx::cancellation_token_source m_source;
};

CZKTLRestServ::CZKTLRestServ() : m_cancellation(std::make_unique<Cancellation>()) {}

// Defined here because the header only declares Cancellation, and unique_ptr needs the complete
// type to delete it.
CZKTLRestServ::~CZKTLRestServ() = default;

void CZKTLRestServ::CancelRequests()
{
    m_cancellation->Cancel();
}

bool CZKTLRestServ::IsValid() const { return m_client != nullptr; }

// The HTTP layer here has no request buffering; bodies are sent as it sends them.
void CZKTLRestServ::SetBaseUri(const std::wstring& baseUri, unsigned int timeoutSeconds)
{
    // Dropped before the new URI is parsed: if parsing throws, IsValid returns false instead of
    // the old client staying in use.
    m_client.reset();
    http::client::http_client_config config;
    config.set_timeout(std::chrono::seconds(timeoutSeconds));
    m_client = std::make_unique<http::client::http_client>(web::uri(utf8(baseUri)), config);
}

pplx::task<std::wstring> CZKTLRestServ::GetRequestJson(const std::wstring& path, const JsonHolder& result) const
{
    return GetRequestJson(path, HeaderMap(), result);
}

pplx::task<std::wstring> CZKTLRestServ::GetRequestJson(const std::wstring& path, const HeaderMap& headers,
                                                       const JsonHolder& result) const
{
    if (!m_client)
        return resultNow(invalidClientText);
    auto request = makeRequest(http::methods::GET, path);
    applyHeaders(request, headers);
    // The same token goes to the request and to markCancelled. Fetching it twice could give tokens
    // of two different sources if CancelRequests ran in between.
    const pplx::cancellation_token token = m_cancellation->Token();
    return markCancelled(requestJson(*m_client, std::move(request), token, result), token);
}

pplx::task<std::wstring> CZKTLRestServ::PostRequestJson(const std::wstring& path, const CZKTLJson& body,
                                                        const JsonHolder& result) const
{
    return PostRequestJson(path, HeaderMap(), body, result);
}

pplx::task<std::wstring> CZKTLRestServ::PostRequestJson(const std::wstring& path, const HeaderMap& headers,
                                                        const CZKTLJson& body, const JsonHolder& result) const
{
    if (!m_client)
        return resultNow(invalidClientText);
    auto request = makeRequest(http::methods::POST, path);
    // set_body also sets the content type, so the headers are applied after it.
    request.set_body(body.GetInnerJsonVal().serialize(), jsonContentType);
    applyHeaders(request, headers);
    const pplx::cancellation_token token = m_cancellation->Token();
    return markCancelled(requestJson(*m_client, std::move(request), token, result), token);
}

pplx::task<std::wstring> CZKTLRestServ::GetRequestFile(const std::wstring& path, const std::wstring& filePath) const
{
    return GetRequestFile(path, HeaderMap(), filePath);
}

pplx::task<std::wstring> CZKTLRestServ::GetRequestFile(const std::wstring& path, const HeaderMap& headers,
                                                       const std::wstring& filePath) const
{
    if (!m_client)
        return resultNow(invalidClientText);
    auto request = makeRequest(http::methods::GET, path);
    applyHeaders(request, headers);

    // State the continuations share. It lives on the heap because they run after this method has
    // returned.
    struct SDownload
    {
        std::wstring target;
        bool gzip = false;
        streams::ostream file;
    };
    auto download = std::make_shared<SDownload>();
    download->target = filePath;
    const pplx::cancellation_token token = m_cancellation->Token();
    const pplx::task<std::wstring> fetched = m_client->request(std::move(request), token)
        .then([download](http::http_response response) {
            // Checked before the file is opened, so an error reply neither creates nor truncates
            // the target.
            if (response.status_code() != http::status_codes::OK)
                return failWithStatus(response, false);
            const auto& replyHeaders = response.headers();
            const auto encoding = replyHeaders.find(http::header_names::content_encoding);
            // Set before the file opens, so the last step knows about the packed file even if
            // opening it fails. The value must be exactly "gzip"; with another encoding the body
            // is stored as received.
            download->gzip = encoding != replyHeaders.end() && encoding->second == gzipEncoding;
            // A packed body goes to its own file first, so the target is left alone until the
            // whole body has arrived.
            const std::wstring stored = download->gzip ? download->target + L".gz" : download->target;
            // Truncated, so that a shorter body never leaves bytes of an older file behind.
            return streams::fstream::open_ostream(fileName(stored), std::ios::out | std::ios::trunc)
                .then([download, response](streams::ostream file) {
                    // Kept for the last step, which closes the file if reading the body fails.
                    download->file = file;
                    return response.body().read_to_end(file.streambuf());
                })
                .then([download](std::size_t) { return download->file.close(); });
        })
        .then([download](const pplx::task<void>& exchange) {
            // On success the file was closed by the step before, so a failed close already counts
            // as a failed download and unpacking starts on a complete file. On failure the stream
            // is closed here, before the packed file is removed.
            return closeAndFinish(download->file, exchange).then([download](std::wstring result) {
                if (download->gzip)
                    finishGzipDownload(download->target, result);
                return result;
            });
        });
    return markCancelled(fetched, token);
}

pplx::task<SZKTLHttpReply> CZKTLRestServ::GetRequestReply(const std::wstring& path, const HeaderMap& headers) const
{
    // Filled step by step by the continuations and copied out at the end. Unlike the other
    // requests this one treats a 404 as a reply: status is 404, error is "" and the body is kept.
    auto reply = std::make_shared<SZKTLHttpReply>();
    if (!m_client) {
        reply->error = invalidClientText;
        return pplx::task_from_result(*reply);
    }
    pplx::task<void> exchange;
    const pplx::cancellation_token token = m_cancellation->Token();
    // Building the request can throw on an invalid path; the catch turns that into a finished
    // reply with the error text.
    try {
        auto request = makeRequest(http::methods::GET, path);
        applyHeaders(request, headers);
        exchange = m_client->request(std::move(request), token).then([reply](http::http_response response) {
            reply->status = static_cast<int>(response.status_code());
            for (const auto& [name, value] : response.headers())
                reply->headers[wide(name)] = wide(value);
            const auto encoding = response.headers().find(http::header_names::content_encoding);
            const bool gzip = encoding != response.headers().end() && encoding->second == gzipEncoding;
            return response.extract_vector().then([reply, gzip](std::vector<unsigned char> body) {
                // Throwing makes the exchange fail, so the final continuation reports the text
                // like any other failure.
                if (gzip && !CZKTLGZipTool::UnZipBytes(body, reply->body))
                    throw std::runtime_error(utf8(ungzipFailText));
                if (!gzip)
                    reply->body = std::move(body);
            }, InlineContinuation());
        }, InlineContinuation());
    } catch (const std::exception& failure) {
        reply->error = wide(failure.what());
        return pplx::task_from_result(*reply);
    }
    return exchange.then([reply, token](const pplx::task<void>& done) {
        reply->error = resultOf(done);
        // Same rule as in markCancelled: a finished exchange is not turned into a cancelled one.
        if (!reply->error.empty() && token.is_canceled())
            reply->error = kCancelledText;
        // The status may have been stored before the body failed. Zero marks a reply that did not
        // complete, though headers gathered by then remain.
        if (!reply->error.empty())
            reply->status = 0;
        return *reply;
    }, InlineContinuation());
}

pplx::task<std::wstring> CZKTLRestServ::PostRequestFile(const std::wstring& path, const std::wstring& filePath) const
{
    return PostRequestFile(path, HeaderMap(), filePath);
}

pplx::task<std::wstring> CZKTLRestServ::PostRequestFile(const std::wstring& path, const HeaderMap& headers,
                                                        const std::wstring& filePath) const
{
    // Taken before the file opens, so a CancelRequests made during the opening also reaches this
    // request. The check for a missing client is in uploadFile.
    const pplx::cancellation_token token = m_cancellation->Token();
    return markCancelled(uploadFile(m_client, token, http::methods::POST, path, headers, filePath, nullptr), token);
}

pplx::task<std::wstring> CZKTLRestServ::PutRequestFile(const std::wstring& path, const HeaderMap& headers,
                                                       const std::wstring& filePath, const JsonHolder& result) const
{
    const pplx::cancellation_token token = m_cancellation->Token();
    return markCancelled(uploadFile(m_client, token, http::methods::PUT, path, headers, filePath, result), token);
}

namespace {

// Non-ASCII characters percent-encoded, ASCII kept, so that the URL parses.
web::uri parseUrl(const std::wstring& url)
{
    return web::uri(web::uri::encode_uri(utf8(url), web::uri::components::host));
}

}  // namespace

std::wstring CZKTLRestServ::AppendAccessToken(const std::wstring& url, const std::wstring& name,
                                              const std::wstring& token)
{
    web::uri_builder builder{web::uri(utf8(url))};
    builder.append_query(utf8(name), utf8(token), true);
    return wide(builder.to_string());
}

std::wstring CZKTLRestServ::FormatPath(const std::wstring& text)
{
    // Characters that are legal in a query, such as "&" and "=", stay as they are; a space becomes
    // "%20".
    return wide(web::uri::encode_uri(utf8(text), web::uri::components::query));
}

// The path keeps the case of the URL: servers and their file systems tell
// "/Dir" from "/dir".
void CZKTLRestServ::SplitUrlAndPath(const std::wstring& url, std::wstring& base, std::wstring& path)
{
    const web::uri parsed = parseUrl(url);
    web::uri_builder origin;
    origin.set_scheme(parsed.scheme()).set_host(parsed.host()).set_port(parsed.port());
    base = wide(origin.to_string());
    // The builder ends the origin with "/". Removing it leaves that slash at the start of the
    // path.
    CZKTLStrTool::RemoveEndExDir(base);
    const std::wstring normalizedRest = CZKTLStrTool::GetDataRelPath(base, url);
    path = url.substr(url.size() - normalizedRest.size());
    for (auto& ch : path) {
        if (ch == L'\\')
            ch = L'/';
    }
}

void CZKTLRestServ::GetUrlQuryMap(const std::wstring& url, std::map<std::wstring, std::wstring>& query,
                                  bool lowerKeys)
{
    std::vector<std::wstring> parts;
    // A URL without a query adds no parts, so the map stays as it was.
    CZKTLStrTool::SplitStrToStrAry(wide(parseUrl(url).query()), parts, L"&");
    for (const auto& part : parts) {
        const auto separator = part.find(L'=');
        // Splits at the first "=": "x=1=2" gives key "x" and value "1=2". Without "=" the whole
        // part is the key and the value is empty.
        std::wstring key = part.substr(0, separator);
        std::wstring value = separator == std::wstring::npos ? std::wstring() : part.substr(separator + 1);
        if (lowerKeys) {
            for (auto& ch : key) {
                // Only ASCII letters change. Hex digits of percent escapes may change case too,
                // which does not alter the byte they stand for.
                if (ch < 0x80)
                    ch = static_cast<wchar_t>(std::tolower(static_cast<int>(ch)));
            }
        }
        // emplace leaves an existing key alone: "a=1&a=2" stores "1". With lowerKeys, "A=1&a=2"
        // collides in the same way.
        query.emplace(std::move(key), std::move(value));
    }
}

}  // namespace ZKSmartTool
