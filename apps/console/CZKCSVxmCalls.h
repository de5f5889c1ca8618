#pragma once

// The progress of a package job as status lines: the conversion covers 0 to
// 50 percent, the upload 60 to 99; a percentage is printed once, when it changes.
#include <cstdint>

#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/base/SZKDBImptZkgOpt.h"

class CZKCSVxmJob;

class CZKCSVxmCvtCall : public ZKSmartDB::IZKDBImptZkgCall
{
public:
    explicit CZKCSVxmCvtCall(const CZKCSVxmJob* job) : m_job(job) {}
    void SetTotal(int total) override;
    // Always true: the console never stops an import.
    bool OnProgress(int index) override;
    void OnCompEnd(const ZKSmartDB::SZKDBCompRecord& /*component*/) override {}

private:
    std::int32_t m_total = 0;
    std::int32_t m_last = -1;
    const CZKCSVxmJob* m_job;
};

class CZKCSVxmUploadCall : public ZKSmartDB::IZKDBProgressCall
{
public:
    explicit CZKCSVxmUploadCall(const CZKCSVxmJob* job) : m_job(job) {}
    // Prints the upload's first line, 60.
    void SetTotal(int total) override;
    void OnProgress(int done) override;

private:
    std::int32_t m_total = 0;
    std::int32_t m_last = -1;
    const CZKCSVxmJob* m_job;
};
