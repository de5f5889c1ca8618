/*
 * Keeps the login values and the HTTP clients, and carries out the requests that the other methods
 * of the class are built on. A JSON request takes its address from GetFormatUrl and its cookie
 * from Headers, and finishJsonRequest turns the reply into an error text or a result. File and raw
 * fetches run on the download scheduler, with the service's client or one from GetRestByBaseUrl.
 * AccessUrl has to succeed before requests to the service, as it sets their base address. One
 * mutex guards the login values, another the map of clients.
 */
#include "core/db/store/net/CZKDBNetAccess.h"

#include <exception>

#include "core/db/store/net/NetReplyReaders.h"
#include "core/db/store/net/detail/NetRequestText.h"
#include "core/db/store/net/detail/SZKDBNetAccessData.h"
#include "core/db/store/transfer/FileFetch.h"
#include "core/db/store/transfer/TransferPasses.h"

namespace ZKSmartDB {

using ZKSmartTool::CZKTLCustomScheduler;
using ZKSmartTool::CZKTLJson;
using ZKSmartTool::CZKTLRestServ;

namespace {

const wchar_t* const noRestText = L"rest not exsit";

std::unique_ptr<CZKTLCustomScheduler> makeScheduler(unsigned long threads)
{
    auto scheduler = std::make_unique<CZKTLCustomScheduler>();
    scheduler->Init(threads);
    return scheduler;
}

// Ends a JSON request: the REST layer's failure text passes on; a reply that
// fails the envelope check becomes its own compact text; otherwise a copy of
// its "data", when it has one, replaces the caller's value.
pplx::task<std::wstring> finishJsonRequest(pplx::task<std::wstring> request,
                                           std::shared_ptr<const CZKTLJson> reply,
                                           CZKDBNetAccess::JsonPtr data)
{
    // The step takes the task and not its value, so it runs even when the request ended with an
    // exception; a step taking the value would be skipped. The captured pointers keep both JSON
    // values alive until then.
    return request.then([reply, data](const pplx::task<std::wstring>& finished) {
        const std::wstring text = TaskText(finished);
        if (!text.empty())
            return text;
        if (!IsSuccessReply(*reply))
            return reply->Serialize();
        // A reply without "data" is still a success: {"code": 200} gives empty text and leaves the
        // caller's value alone, while {"code": 200, "data": "x"} also sets it to "x".
        if (data && reply->HasObjKey(L"data"))
            *data = (*reply)[L"data"];
        return std::wstring();
    });
}

}  // namespace

// Uploads and downloads have separate threads, so a long run of one does not use up the threads of
// the other.
SZKDBNetAccessData::SZKDBNetAccessData()
    : zipExtensions{L".b3dm", L".glb", L".gltf", L".zkbin", L".mesh", L".dds", L".node", L".json"},
      uploadScheduler(makeScheduler(uploadThreads)),
      downloadScheduler(makeScheduler(downloadThreads))
{
}

// Hands out a copy made under the lock. A caller thus sees prefix, token and cookie of one moment,
// and holds no lock while it builds a request.
SZKDBLoginValues SZKDBNetAccessData::Values() const
{
    std::lock_guard<std::mutex> lock(loginMutex);
    return login;
}

CZKTLRestServ::HeaderMap SZKDBNetAccessData::Headers() const
{
    CZKTLRestServ::HeaderMap headers;
    const std::wstring cookie = Values().cookie;
    if (!cookie.empty())
        headers[L"Cookie"] = cookie;
    return headers;
}

CZKDBNetAccess::CZKDBNetAccess() : m_data(std::make_unique<SZKDBNetAccessData>()) {}

// Defined here because unique_ptr needs the complete SZKDBNetAccessData to delete it, and the
// header only declares that type.
CZKDBNetAccess::~CZKDBNetAccess() = default;

bool CZKDBNetAccess::AccessUrl(const std::wstring& baseUrl)
{
    try {
        m_data->rest.SetBaseUri(baseUrl, SZKDBNetAccessData::requestTimeoutSeconds);
    } catch (const std::exception&) {
        return false;
    }
    // An address can fail in two ways, by an exception above or by leaving the client invalid;
    // both give false.
    return m_data->rest.IsValid();
}

void CZKDBNetAccess::CancelRequests()
{
    m_data->rest.CancelRequests();
    // The lock keeps GetRestByBaseUrl from adding a client while the map is walked.
    std::lock_guard<std::mutex> lock(m_data->clientMutex);
    for (const auto& client : m_data->clientsByBaseUrl)
        client.second->CancelRequests();
}

void CZKDBNetAccess::SetReqPrex(const std::wstring& prefix)
{
    std::lock_guard<std::mutex> lock(m_data->loginMutex);
    m_data->login.prefix = prefix;
}

void CZKDBNetAccess::SetOssInner(bool inner)
{
    std::lock_guard<std::mutex> lock(m_data->loginMutex);
    m_data->login.ossInner = inner;
}

void CZKDBNetAccess::SetCookie(const std::wstring& cookie)
{
    std::lock_guard<std::mutex> lock(m_data->loginMutex);
    m_data->login.cookie = cookie;
}

void CZKDBNetAccess::LoginByToken(const std::wstring& token)
{
    std::lock_guard<std::mutex> lock(m_data->loginMutex);
    m_data->login.token = token;
}

pplx::task<std::wstring> CZKDBNetAccess::Login(const std::wstring& appId, const std::wstring& secret)
{
    // The old token goes first, as GetFormatUrl would otherwise append it to the login request.
    // After a failed login no token is stored.
    LoginByToken(std::wstring());
    auto data = std::make_shared<CZKTLJson>();
    const auto request =
        GetRequestJson(L"/uc/auth/token?appid=" + EncodedValue(appId) + L"&secret=" + EncodedValue(secret), data);
    // For this request the "data" of the reply is the token itself, a plain string.
    return OnSuccess(request, [this, data] { LoginByToken(data->AsStr()); });
}

std::wstring CZKDBNetAccess::GetCurToken() const { return m_data->Values().token; }

bool CZKDBNetAccess::IsLoggedIn(bool) const
{
    const auto values = m_data->Values();
    return !values.token.empty() || !values.cookie.empty();
}

CZKTLCustomScheduler* CZKDBNetAccess::GetDownloadScheduler() const { return m_data->downloadScheduler.get(); }

pplx::task<std::wstring> CZKDBNetAccess::ProcessFileByUrl(const std::wstring& localFile, const std::wstring& baseUrl,
                                                          const std::wstring& requestPath) const
{
    const CZKTLRestServ* rest = GetRestByBaseUrl(baseUrl);
    if (!rest)
        return pplx::task_from_result(std::wstring(noRestText));
    return pplx::create_task([rest, requestPath, localFile] { return FetchFileInPlace(*rest, requestPath, localFile, {}); },
                             pplx::task_options(*m_data->downloadScheduler));
}

pplx::task<std::wstring> CZKDBNetAccess::ProcessFileByUrl(const std::wstring& localFile, const std::wstring& url) const
{
    // The client of the address's origin, one of those CancelRequests ends.
    std::wstring origin, path;
    try {
        CZKTLRestServ::SplitUrlAndPath(url, origin, path);
    } catch (const std::exception& failure) {
        return pplx::task_from_result(FailureText(failure));
    }
    // An empty path becomes "/", and "a/b" becomes "/a/b".
    if (path.empty() || path.front() != L'/')
        path.insert(0, L"/");
    return ProcessFileByUrl(localFile, origin, path);
}

pplx::task<ZKSmartTool::SZKTLHttpReply> CZKDBNetAccess::GetUrlReply(
    const std::wstring& url, const std::map<std::wstring, std::wstring>& headers) const
{
    // An address relative to the service's root ("/gis/..."), as seeded projects
    // keep their layers, is the service's own; "//" would name another host.
    if (url.size() > 1 && url[0] == L'/' && url[1] != L'/') {
        if (!m_data->rest.IsValid()) {
            ZKSmartTool::SZKTLHttpReply reply;
            reply.error = noRestText;
            return pplx::task_from_result(reply);
        }
        const CZKTLRestServ* service = &m_data->rest;
        // Waiting with get() inside the task is what holds the thread. Returning the inner task
        // instead would free it at once and let more requests run than there are threads.
        return pplx::create_task([service, url, headers] { return service->GetRequestReply(url, headers).get(); },
                                 pplx::task_options(*m_data->downloadScheduler));
    }
    std::wstring origin, path;
    const CZKTLRestServ* rest = nullptr;
    try {
        CZKTLRestServ::SplitUrlAndPath(url, origin, path);
        if (path.empty() || path.front() != L'/')
            path.insert(0, L"/");
        rest = GetRestByBaseUrl(origin);
    } catch (const std::exception&) {
        // An address that is no URL has no client.
    }
    // Reached for an address that could not be split as well as for one without a client. The
    // caller gets a finished task with the reason in reply.error, not an exception.
    if (!rest) {
        ZKSmartTool::SZKTLHttpReply reply;
        reply.error = noRestText;
        return pplx::task_from_result(reply);
    }
    return pplx::create_task([rest, path, headers] { return rest->GetRequestReply(path, headers).get(); },
                             pplx::task_options(*m_data->downloadScheduler));
}

// With the prefix "/api", the path "/uc/x" becomes "/api/uc/x", and a stored token follows as
// access_token. Both come from one copy of the login values, so a change in between cannot mix
// them.
std::wstring CZKDBNetAccess::GetFormatUrl(const std::wstring& path) const
{
    const auto values = m_data->Values();
    const std::wstring url = values.prefix + path;
    if (values.token.empty())
        return url;
    return CZKTLRestServ::AppendAccessToken(url, L"access_token", values.token);
}

// The suffix begins a query, so the address passed in must not have one yet: "/a" becomes
// "/a?inner=1".
std::wstring CZKDBNetAccess::GetOssInnerUrl(const std::wstring& url) const
{
    return m_data->Values().ossInner ? url + L"?inner=1" : url;
}

// Finds or makes the client of a base address. The lock covers search and insertion together, so
// two threads asking for the same new address share one client. The key is the exact text, so two
// spellings of one address get two clients. Null comes back for an empty or refused address;
// nothing is stored then, and a later call tries again.
const CZKTLRestServ* CZKDBNetAccess::GetRestByBaseUrl(const std::wstring& baseUrl) const
{
    if (baseUrl.empty())
        return nullptr;
    std::lock_guard<std::mutex> lock(m_data->clientMutex);
    auto& clients = m_data->clientsByBaseUrl;
    const auto found = clients.find(baseUrl);
    if (found != clients.end())
        return found->second.get();
    auto rest = std::make_unique<CZKTLRestServ>();
    try {
        rest->SetBaseUri(baseUrl, SZKDBNetAccessData::requestTimeoutSeconds);
    } catch (const std::exception&) {
        return nullptr;
    }
    // The map owns the clients through unique_ptr, so adding others does not move this one and the
    // pointer can be kept by running tasks.
    return clients.emplace(baseUrl, std::move(rest)).first->second.get();
}

pplx::task<std::wstring> CZKDBNetAccess::GetRequestJson(const std::wstring& path, const JsonPtr& data) const
{
    auto reply = std::make_shared<CZKTLJson>();
    // Catches what is thrown while the request is being set up, before there is a task; failures
    // of the task itself are dealt with in finishJsonRequest.
    try {
        return finishJsonRequest(m_data->rest.GetRequestJson(GetFormatUrl(path), m_data->Headers(), reply), reply, data);
    } catch (const std::exception& failure) {
        return pplx::task_from_result(FailureText(failure));
    }
}

// Works as GetRequestJson does, with a body. Callers that need no result pass null for data, as
// PostHeartbeat does.
pplx::task<std::wstring> CZKDBNetAccess::PostRequestJson(const std::wstring& path, const CZKTLJson& body,
                                                         const JsonPtr& data) const
{
    auto reply = std::make_shared<CZKTLJson>();
    try {
        return finishJsonRequest(m_data->rest.PostRequestJson(GetFormatUrl(path), m_data->Headers(), body, reply),
                                 reply, data);
    } catch (const std::exception& failure) {
        return pplx::task_from_result(FailureText(failure));
    }
}

}  // namespace ZKSmartDB
