#pragma once

#include <string>

namespace ZKSmartDB {

// Progress of a batch job, to a task log file and to the job's task service.
class IZKDBTaskServ
{
public:
    // False, and reports only logged, for an empty address or task id.
    virtual bool Init(const std::wstring& url, const std::wstring& taskId) = 0;
    virtual bool SetLogPath(const std::wstring& path) = 0;
    // False when the service refused the report; the job then stops.
    virtual bool OnStart() = 0;
    virtual void OnPercent(int percent) = 0;
    virtual void OnWarning(const std::wstring& warning) = 0;
    virtual void OnSuccess() = 0;
    virtual void OnFail(const std::wstring& reason) = 0;
    virtual ~IZKDBTaskServ() = default;
};

}  // namespace ZKSmartDB
