#include "apps/console/CZKCSTerrainJob.h"

#include <memory>

#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/base/IZKDBTaskServ.h"
#include "core/db/director/CZKDBDirector.h"
#include "core/tool/gis/terrain/IZKTLCesiumTerMgr.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"

void CZKCSTerrainJob::Init(const std::string& taskUrl, const std::string& taskId)
{
    m_taskUrl = CZKTLStrTool::CvtAnsiToWStr(taskUrl);
    m_taskId = CZKTLStrTool::CvtAnsiToWStr(taskId);
}

bool CZKCSTerrainJob::RunTerrainJob(const std::string& input, const std::string& outputDir)
{
    if (input.empty() || outputDir.empty())
        return false;
    ZKSmartDB::IZKDBDirector* director = ZKSmartDB::GetIDBDirector();
    if (!director->InitProjMgr(L""))
        return false;
    ZKSmartDB::IZKDBProjMgr* mgr = director->GetProjMgr();
    const std::wstring raster = CZKTLStrTool::WithForwardSlashes(CZKTLStrTool::CvtAnsiToWStr(input));
    std::wstring folder = CZKTLStrTool::WithForwardSlashes(CZKTLStrTool::CvtAnsiToWStr(outputDir));
    CZKTLStrTool::RemoveEndExDir(folder);
    CZKTLFileTool::CreateAbsentDir(folder + L"/");

    ZKSmartDB::IZKDBTaskServ* task = mgr->GetTaskServ();
    task->Init(m_taskUrl, m_taskId);
    task->SetLogPath(folder + L"/Task.log");
    if (!task->OnStart())
        return false;
    const std::unique_ptr<ZKSmartTool::IZKTLCesiumTerMgr> terrain(ZKSmartTool::CreateCesiumTerMgr());
    if (!terrain) {
        task->OnFail(L"CesiumTerMgr Create Fail");
        return false;
    }
    if (!terrain->CvtDemFile(raster, folder, nullptr)) {
        task->OnFail(L"Terrain Create Fail");
        return false;
    }
    mgr->SaveChange();
    task->OnSuccess();
    return true;
}
