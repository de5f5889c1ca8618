#pragma once

// One project-data package job: log in to the cloud service with the
// application's id and secret, convert the package into a new local project
// beside the program, upload it and remove it again. Progress goes out as
// "[trans]" status lines, one JSON object per line.
#include <cstdint>
#include <string>

namespace ZKSmartDB {
class IZKDBProj;
class IZKDBProjMgr;
}  // namespace ZKSmartDB

class CZKCSVxmJob
{
public:
    // Status values of a status line.
    static constexpr std::int32_t kRunning = 0;
    static constexpr std::int32_t kSucceeded = 1;
    static constexpr std::int32_t kFailed = -1;

    // Texts in the ANSI code page; only inner 1 switches to the inner upload route.
    void Init(const std::string& id, const std::string& appid, const std::string& secret, const std::string& url,
              std::int32_t inner);
    // Conversion types: 1 tiles, 2 static model, 3 DWG; others convert nothing.
    bool RunVxmJob(const std::string& file, std::int32_t cvtType, std::int32_t cvtOption);
    // "[trans]" and the compact JSON of the job's id, project, status, progress
    // and message; progress only with status 0 and 1.
    std::string PrintStatusLine(std::int32_t status, std::int32_t progress) const;

private:
    bool LoginVxmServer();
    bool ConvertVxmFile(const std::wstring& file, std::int32_t cvtType, std::int32_t cvtOption);
    bool UploadVxmProject();
    // The error text with the secret, should a service echo it, left out.
    std::wstring ShownError() const;

    std::int32_t m_inner = 0;
    std::wstring m_id;
    std::wstring m_appid;
    std::wstring m_secret;
    std::wstring m_url;
    std::wstring m_projectId;
    std::wstring m_error;
    ZKSmartDB::IZKDBProjMgr* m_projMgr = nullptr;
    ZKSmartDB::IZKDBProj* m_project = nullptr;
};
