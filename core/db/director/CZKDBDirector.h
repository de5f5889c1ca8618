#pragma once

// The one entry of the model database library: the director hands out the
// project manager and owns it.
#include <memory>
#include <string>

#include "core/db/base/IZKDBDirector.h"

namespace ZKSmartDB {

class CZKDBProjMgr;

class CZKDBDirector : public IZKDBDirector
{
public:
    CZKDBDirector();
    ~CZKDBDirector() override;
    CZKDBDirector(const CZKDBDirector&) = delete;
    CZKDBDirector& operator=(const CZKDBDirector&) = delete;

    bool InitProjMgr(const std::wstring& baseUri) override;
    IZKDBProjMgr* GetProjMgr() override;
    // Why the last InitProjMgr failed; empty after a success.
    std::wstring GetLastError() const;

private:
    std::unique_ptr<CZKDBProjMgr> m_projMgr;
    std::wstring m_lastError;
};

// The process-wide director, made on the first call; call both from the
// thread that works with the projects, before and after that work.
IZKDBDirector* GetIDBDirector();
void FreeIDBDirector();

}  // namespace ZKSmartDB
