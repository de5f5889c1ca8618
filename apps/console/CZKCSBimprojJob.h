#pragma once

// One BIM-project upload job described by a JSON job file: a project-data
// package converted into a project attached to a new or an existing BIM
// project, the BIM project uploaded, and the outcome written as
// "<key>.output" beside the job file.
#include <cstdint>
#include <string>

#include "core/db/base/SZKDBImptZkgOpt.h"

namespace ZKSmartDB {
class IZKDBProjMgr;
}

class CZKCSBimprojJob
{
public:
    CZKCSBimprojJob();

    // The job-file path in the ANSI code page. The result file is written
    // whatever happens, unless the path is empty; false, with the error text
    // kept, on any failure.
    bool RunBimprojJob(const std::string& jobFile);
    const std::wstring& GetError() const { return m_error; }

private:
    bool UploadBimproj(const std::wstring& jobFile);
    bool ReadBimprojJobFile(const std::wstring& jobFile);
    bool fail(const std::wstring& error);
    // The result file; beside the job file, or the folder followed by
    // ".output" when the key is empty or would name a file elsewhere.
    std::wstring ResultFile(const std::wstring& jobFile) const;

    ZKSmartDB::SZKDBImptZkgOpt m_options;
    std::int64_t m_history = -1;
    std::wstring m_key;
    std::wstring m_package;
    std::wstring m_guid;
    std::wstring m_typeText;
    std::wstring m_name;
    std::wstring m_error;
    ZKSmartDB::IZKDBProjMgr* m_projMgr = nullptr;
};
