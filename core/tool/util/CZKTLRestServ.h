#pragma once

#include <map>
#include <memory>
#include <string>

#include <cpprest/http_client.h>
#include <pplx/pplxtasks.h>

#include "core/tool/util/CZKTLJson.h"
#include "core/tool/util/HttpReply.h"

namespace ZKSmartTool {

// HTTP client of the REST services, bound to one base URI.
//
// Every request returns at once a task that yields "" on success (status 200
// only) and an error text otherwise; a JSON reply goes into the caller's holder
// and a download into the caller's file. Paths are URI references resolved
// against the base URI. Requests may be issued from several threads at once;
// SetBaseUri must not run concurrently with anything else on the object.
// CancelRequests ends the requests under way at once, each with the text
// "cancelled", instead of letting them run into the time-out.
class CZKTLRestServ
{
public:
    using HeaderMap = std::map<std::wstring, std::wstring>;
    using JsonHolder = std::shared_ptr<CZKTLJson>;

    CZKTLRestServ();
    ~CZKTLRestServ();
    CZKTLRestServ(const CZKTLRestServ&) = delete;
    CZKTLRestServ& operator=(const CZKTLRestServ&) = delete;

    bool IsValid() const;
    // Replaces the client; a text that is no usable base URI throws and leaves no client.
    void SetBaseUri(const std::wstring& baseUri, unsigned int timeoutSeconds);
    // Requests issued afterwards run as usual. Safe from any thread.
    void CancelRequests();
    // The text of a cancelled request.
    static constexpr const wchar_t* kCancelledText = L"cancelled";

    // GET; the JSON reply goes into the holder (when there is one).
    pplx::task<std::wstring> GetRequestJson(const std::wstring& path, const JsonHolder& result) const;
    pplx::task<std::wstring> GetRequestJson(const std::wstring& path, const HeaderMap& headers,
                                            const JsonHolder& result) const;
    // GET; the body is stored in the file, unpacked when it comes gzip-encoded.
    pplx::task<std::wstring> GetRequestFile(const std::wstring& path, const std::wstring& filePath) const;
    pplx::task<std::wstring> GetRequestFile(const std::wstring& path, const HeaderMap& headers,
                                            const std::wstring& filePath) const;
    // GET of the reply whatever its status; never throws.
    pplx::task<SZKTLHttpReply> GetRequestReply(const std::wstring& path, const HeaderMap& headers) const;
    // POST of the JSON body; the JSON reply goes into the holder (the reply must be JSON).
    pplx::task<std::wstring> PostRequestJson(const std::wstring& path, const CZKTLJson& body,
                                             const JsonHolder& result) const;
    pplx::task<std::wstring> PostRequestJson(const std::wstring& path, const HeaderMap& headers,
                                             const CZKTLJson& body, const JsonHolder& result) const;
    // POST of the file's bytes; the reply body is not read.
    pplx::task<std::wstring> PostRequestFile(const std::wstring& path, const std::wstring& filePath) const;
    pplx::task<std::wstring> PostRequestFile(const std::wstring& path, const HeaderMap& headers,
                                             const std::wstring& filePath) const;
    // PUT of the file's bytes; the JSON reply goes into the holder (when there is one).
    pplx::task<std::wstring> PutRequestFile(const std::wstring& path, const HeaderMap& headers,
                                            const std::wstring& filePath, const JsonHolder& result) const;

    // The URL with the query parameter name=token appended, both percent-encoded.
    static std::wstring AppendAccessToken(const std::wstring& url, const std::wstring& name,
                                          const std::wstring& token);
    // The text percent-encoded for use inside a URL query.
    static std::wstring FormatPath(const std::wstring& text);
    // Scheme, host and port without a final "/", and the rest of the URL as written.
    static void SplitUrlAndPath(const std::wstring& url, std::wstring& base, std::wstring& path);
    // Adds the query parameters, still percent-encoded, to the map; the first
    // occurrence of a key wins and entries already there stay.
    static void GetUrlQuryMap(const std::wstring& url, std::map<std::wstring, std::wstring>& query, bool lowerKeys);

private:
    // The cancellation of the requests issued since the last CancelRequests.
    class Cancellation;

    std::unique_ptr<web::http::client::http_client> m_client;
    std::unique_ptr<Cancellation> m_cancellation;
};

}  // namespace ZKSmartTool
