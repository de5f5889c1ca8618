/*
 * Writes each job report to the log file first and then posts it as one JSON body to the service,
 * so the log line does not depend on the post. Init sets up the service and the task id,
 * SetLogPath the log file; where either is not set, that half of a report is skipped. The posted
 * status is 0 while the job runs, 1 on success and -1 on failure.
 */
#include "core/db/project/CZKDBTaskServ.h"

#include <ctime>
#include <fstream>

#include "core/db/store/datastore/detail/RequestWait.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLJson.h"
#include "core/tool/util/CZKTLRestServ.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartDB {

namespace {

constexpr unsigned int kTimeoutSeconds = 1800;

}  // namespace

CZKDBTaskServ::CZKDBTaskServ() = default;

CZKDBTaskServ::~CZKDBTaskServ() = default;

bool CZKDBTaskServ::Init(const std::wstring& url, const std::wstring& taskId)
{
    // The old service goes first, so after a failed Init no report can reach the previous task;
    // reports then go to the log alone.
    m_restServ.reset();
    m_taskId.clear();
    if (url.empty() || taskId.empty())
        return false;
    auto rest = std::make_unique<ZKSmartTool::CZKTLRestServ>();
    try {
        rest->SetBaseUri(url, kTimeoutSeconds);
    } catch (const std::exception&) {
        return false;
    }
    if (!rest->IsValid())
        return false;
    m_restServ = std::move(rest);
    m_taskId = taskId;
    return true;
}

bool CZKDBTaskServ::SetLogPath(const std::wstring& path)
{
    m_logPath = path;
    return true;
}

std::wstring CZKDBTaskServ::NowText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::wstring text;
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 print as 2024 and 01.
    CZKTLStrTool::FormatStr(text, L"%d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                            local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

void CZKDBTaskServ::WriteLog(const std::wstring& text) const
{
    if (m_logPath.empty())
        return;
    // Opened in append mode and closed again for each line, so earlier lines stay; a log that
    // cannot be opened drops the line without failing the job.
    std::ofstream log(CZKTLStrTool::CvtWStrToUtf8(m_logPath), std::ios::app);
    if (log)
        log << CZKTLStrTool::CvtWStrToUtf8(NowText() + L"\t" + text) << '\n' << std::flush;
}

bool CZKDBTaskServ::post(int status, const wchar_t* key, const ZKSmartTool::CZKTLJson& value) const
{
    if (!m_restServ)
        return true;
    ZKSmartTool::CZKTLJson body;
    body[L"taskId"] = m_taskId;
    body[L"status"] = status;
    body[key] = value;
    // An empty text from AwaitText counts as the report being taken.
    return detail::AwaitText(m_restServ->PostRequestJson(L"", body, nullptr)).empty();
}

bool CZKDBTaskServ::OnStart()
{
    if (!m_logPath.empty())
        CZKTLFileTool::CreateAbsentDir(m_logPath);
    WriteLog(L"Task Start...");
    return post(0, L"msg", ZKSmartTool::CZKTLJson(L"start"));
}

void CZKDBTaskServ::OnPercent(int percent)
{
    std::wstring text;
    CZKTLStrTool::FormatStr(text, L"%d%%", percent);
    WriteLog(L"Task Percent : " + text);
    post(0, L"percent", ZKSmartTool::CZKTLJson(percent));
}

void CZKDBTaskServ::OnWarning(const std::wstring& warning)
{
    WriteLog(L"Task Warning : " + warning);
    post(0, L"msg", ZKSmartTool::CZKTLJson(warning));
}

void CZKDBTaskServ::OnSuccess()
{
    WriteLog(L"Task Success...");
    post(1, L"msg", ZKSmartTool::CZKTLJson(L"success"));
}

void CZKDBTaskServ::OnFail(const std::wstring& reason)
{
    WriteLog(L"Task Fail : " + reason);
    post(-1, L"msg", ZKSmartTool::CZKTLJson(reason));
}

}  // namespace ZKSmartDB
