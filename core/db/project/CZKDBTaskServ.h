#pragma once

// Progress of a batch job: one line per report in the task log file, and one
// JSON report per call posted to the task service the job names.
#include <memory>
#include <string>

#include "core/db/base/IZKDBTaskServ.h"

namespace ZKSmartTool {
class CZKTLRestServ;
class CZKTLJson;
}  // namespace ZKSmartTool

namespace ZKSmartDB {

// Reports block until the service answered; one job reports from one thread.
class CZKDBTaskServ : public IZKDBTaskServ
{
public:
    CZKDBTaskServ();
    ~CZKDBTaskServ() override;
    CZKDBTaskServ(const CZKDBTaskServ&) = delete;
    CZKDBTaskServ& operator=(const CZKDBTaskServ&) = delete;

    bool Init(const std::wstring& url, const std::wstring& taskId) override;
    bool SetLogPath(const std::wstring& path) override;
    bool OnStart() override;
    void OnPercent(int percent) override;
    void OnWarning(const std::wstring& warning) override;
    void OnSuccess() override;
    void OnFail(const std::wstring& reason) override;

    // The local time as "YYYY-M-D HH:MM:SS" with two-digit month and day.
    static std::wstring NowText();

private:
    void WriteLog(const std::wstring& text) const;
    // True when there is no service or it took the report.
    bool post(int status, const wchar_t* key, const ZKSmartTool::CZKTLJson& value) const;

    std::unique_ptr<ZKSmartTool::CZKTLRestServ> m_restServ;
    std::wstring m_taskId;
    std::wstring m_logPath;
};

}  // namespace ZKSmartDB
