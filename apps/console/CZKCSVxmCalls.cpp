/*
 * Turns the callbacks of the import and the upload into percentages and prints them as running
 * status lines of the job. Each class remembers the last percentage printed, which holds back
 * repeats and steps backwards. SetTotal has to come first, since without a total the share stays
 * 0.
 */
#include "apps/console/CZKCSVxmCalls.h"

#include "apps/console/CZKCSVxmJob.h"
#include "apps/console/ConsoleOutput.h"

namespace {

constexpr std::int32_t kUploadStart = 60;

// A percentage of the share, truncated toward zero; 0 before a total is known.
std::int32_t Share(int done, int total, double share)
{
    if (total <= 0)
        return 0;
    return static_cast<std::int32_t>(static_cast<double>(done) / total * share * 100.0);
}

}  // namespace

void CZKCSVxmCvtCall::SetTotal(int total)
{
    m_total = total;
}

bool CZKCSVxmCvtCall::OnProgress(int index)
{
    // Item 30 of 120 gives 0.25 * 0.5 * 100 = 12.5, printed as 12.
    const std::int32_t percent = Share(index, m_total, 0.5);
    // Never back, never past the conversion's half.
    if (percent <= m_last || percent > 50)
        return true;
    m_last = percent;
    PrintLine(m_job->PrintStatusLine(CZKCSVxmJob::kRunning, percent));
    return true;
}

void CZKCSVxmUploadCall::SetTotal(int total)
{
    m_total = total;
    m_last = kUploadStart;
    PrintLine(m_job->PrintStatusLine(CZKCSVxmJob::kRunning, kUploadStart));
}

void CZKCSVxmUploadCall::OnProgress(int done)
{
    // The final step would give 100, which is left to the job's closing line.
    if (done >= m_total)
        return;
    // 50 of 200 gives 60 + 10 = 70.
    const std::int32_t percent = kUploadStart + Share(done, m_total, 0.4);
    if (percent <= m_last)
        return;
    m_last = percent;
    PrintLine(m_job->PrintStatusLine(CZKCSVxmJob::kRunning, percent));
}
