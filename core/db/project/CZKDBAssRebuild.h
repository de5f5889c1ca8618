#pragma once

// One build job of the update manager's pool: claims the assembly, prepares
// its show data and hands the outcome back.
#include "core/tool/util/CZKTLAsyncParallel.h"

namespace ZKSmartDB {

class CZKDBAss;
class CZKDBUpdateMgr;

class CZKDBAssRebuild : public ZKSmartTool::IZKTLEXENODE
{
public:
    CZKDBAssRebuild(CZKDBAss* ass, CZKDBUpdateMgr* mgr) : m_ass(ass), m_mgr(mgr) {}

    void Run() override;
    // A preparation that fails, is cancelled or throws still ends the build.
    void Finish() override;

private:
    CZKDBAss* m_ass;
    CZKDBUpdateMgr* m_mgr;
    bool m_ok = true;
};

}  // namespace ZKSmartDB
