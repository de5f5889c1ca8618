#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/db/readers/IZKDBAssetAccessor.h"

namespace ZKSmartDB::testing {

// An asset accessor that answers from what the test put in: a status with a
// body by URL, the files of a folder below a base URL, no response at all, or
// a response held back until the test releases it. Anything else is a 404.
// Counts the requests per URL. Held responses end, empty, when it goes.
class CCannedAssets : public IZKDBAssetAccessor
{
public:
    ~CCannedAssets() override;

    void Serve(const std::wstring& url, int status, const std::string& body);
    // Every file below the folder at base URL + "/" + its relative path; the
    // file is read when asked for, so a test may change or delete it.
    void ServeFolder(const std::wstring& baseUrl, const std::filesystem::path& folder);
    // The fetch ends with no response and this error.
    void Refuse(const std::wstring& url, const std::wstring& error);
    // The response to the URL waits until Release.
    void Hold(const std::wstring& url);
    void Release();

    int Requests(const std::wstring& url) const;
    // Requests that waited and were not released yet.
    int HeldCount() const;

    pplx::task<SZKDBAssetResponse> Get(const std::wstring& url, const HeaderMap& headers) override;

private:
    SZKDBAssetResponse answer(const std::wstring& url) const;

    mutable std::mutex m_mutex;
    std::map<std::wstring, SZKDBAssetResponse> m_served;
    std::map<std::wstring, std::filesystem::path> m_folders;
    std::map<std::wstring, int> m_requests;
    std::vector<std::wstring> m_held;
    std::vector<std::pair<pplx::task_completion_event<SZKDBAssetResponse>, SZKDBAssetResponse>> m_waiting;
};

}  // namespace ZKSmartDB::testing
