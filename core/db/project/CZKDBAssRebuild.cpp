/*
 * Run records whether the manager let the build begin, and Finish, which has to come after it,
 * waits for the show data and reports only in that case.
 */
#include "core/db/project/CZKDBAssRebuild.h"

#include "core/db/model/CZKDBAss.h"
#include "core/db/project/CZKDBUpdateMgr.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartDB {

void CZKDBAssRebuild::Run()
{
    m_ok = m_mgr->BeginBuild(m_ass, true);
}

void CZKDBAssRebuild::Finish()
{
    if (!m_ok)
        return;
    std::wstring text;
    try {
        text = m_ass->PrepareShowInfo().get();
    } catch (const pplx::task_canceled&) {
        // This handler must precede the next one, since task_canceled derives from std::exception.
        text = L"show data cancelled";
    } catch (const std::exception& error) {
        text = CZKTLStrTool::CvtUtf8ToWStr(error.what());
        if (text.empty())
            text = L"show data failed";
    }
    m_mgr->FinishBuild(m_ass, text);
}

}  // namespace ZKSmartDB
