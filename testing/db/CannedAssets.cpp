/*
 * Answers are looked up by URL when a request arrives: first among the single URLs, then in the
 * served folders, with a 404 as the last resort. Get counts the request, builds its answer and
 * either completes at once or parks the answer with a completion event until Release. One mutex
 * guards the maps and lists, and answer relies on its caller holding it.
 */
#include "testing/db/CannedAssets.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartDB::testing {

namespace {

SZKDBAssetResponse Response(int status, const std::string& body)
{
    SZKDBAssetResponse response;
    response.status = status;
    response.body.assign(body.begin(), body.end());
    return response;
}

}  // namespace

CCannedAssets::~CCannedAssets()
{
    Release();
}

void CCannedAssets::Serve(const std::wstring& url, int status, const std::string& body)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_served[url] = Response(status, body);
}

void CCannedAssets::ServeFolder(const std::wstring& baseUrl, const std::filesystem::path& folder)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The added slash makes a base match whole path parts: a base ending in "/a" covers "/a/x" but
    // not "/ab/x".
    m_folders[baseUrl + L"/"] = folder;
}

void CCannedAssets::Refuse(const std::wstring& url, const std::wstring& error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    SZKDBAssetResponse response;
    response.error = error;
    m_served[url] = response;
}

void CCannedAssets::Hold(const std::wstring& url)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_held.push_back(url);
}

void CCannedAssets::Release()
{
    // The waiting list is swapped out under the lock and the events are set after it, since a
    // continuation may call back into this object and the mutex is not recursive.
    decltype(m_waiting) waiting;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_held.clear();
        waiting.swap(m_waiting);
    }
    for (auto& [event, response] : waiting)
        event.set(response);
}

int CCannedAssets::Requests(const std::wstring& url) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_requests.find(url);
    return found == m_requests.end() ? 0 : found->second;
}

int CCannedAssets::HeldCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_waiting.size());
}

SZKDBAssetResponse CCannedAssets::answer(const std::wstring& url) const
{
    const auto served = m_served.find(url);
    if (served != m_served.end())
        return served->second;
    for (const auto& [base, folder] : m_folders) {
        if (url.compare(0, base.size(), base) != 0)
            continue;
        std::wstring relative = url.substr(base.size());
        // "a.json?v=2" becomes "a.json"; without a question mark, find gives npos and the whole
        // text stays.
        relative = relative.substr(0, relative.find(L'?'));
        std::ifstream in(folder / CZKTLStrTool::CvtWStrToUtf8(relative), std::ios::binary);
        // A file that does not open leaves the search to the next matching base.
        if (in)
            return Response(200, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    return Response(404, "not found");
}

pplx::task<SZKDBAssetResponse> CCannedAssets::Get(const std::wstring& url, const HeaderMap& /*headers*/)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_requests[url];
    SZKDBAssetResponse response = answer(url);
    if (std::find(m_held.begin(), m_held.end(), url) == m_held.end())
        return pplx::task_from_result(response);
    pplx::task_completion_event<SZKDBAssetResponse> event;
    // The response was fixed when the request came in, so a later Serve does not alter it.
    m_waiting.emplace_back(event, response);
    return pplx::create_task(event);
}

}  // namespace ZKSmartDB::testing
