/*
 * Turns a raster into terrain tiles and keeps a task service informed. Init only stores the
 * service's address and task id, which RunTerrainJob passes on, so it comes first. Failures before
 * OnStart reach only the error text; once the start is accepted, each return reports OnFail or
 * OnSuccess.
 */
#include "apps/console/CZKCSTerrainJob.h"

#include <memory>
#include <utility>

#include "apps/console/OutputCheck.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/base/IZKDBTaskServ.h"
#include "core/db/director/CZKDBDirector.h"
#include "core/tool/gis/terrain/CZKTLCesiumTerMgr.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"

void CZKCSTerrainJob::Init(const std::string& taskUrl, const std::string& taskId)
{
    m_taskUrl = CZKTLStrTool::CvtAnsiToWStr(taskUrl);
    m_taskId = CZKTLStrTool::CvtAnsiToWStr(taskId);
}

bool CZKCSTerrainJob::RunTerrainJob(const std::string& input, const std::string& outputDir)
{
    if (input.empty())
        return fail(L"no input raster given");
    if (outputDir.empty())
        return fail(L"no output folder given");
    ZKSmartDB::IZKDBDirector* director = ZKSmartDB::GetIDBDirector();
    if (!director->InitProjMgr(L""))
        return fail(L"the model database did not start");
    ZKSmartDB::IZKDBProjMgr* mgr = director->GetProjMgr();
    const std::wstring raster = CZKTLStrTool::WithForwardSlashes(CZKTLStrTool::CvtAnsiToWStr(input));
    std::wstring folder = CZKTLStrTool::WithForwardSlashes(CZKTLStrTool::CvtAnsiToWStr(outputDir));
    // Removed so that the joins below do not double the separator: `out/` becomes `out`, and the
    // log `out/Task.log`.
    CZKTLStrTool::RemoveEndExDir(folder);
    CZKTLFileTool::CreateAbsentDir(folder + L"/");
    if (std::wstring fault = FolderWriteFault(CZKTLStrTool::CvtWStrToAnsi(folder)); !fault.empty())
        return fail(std::move(fault));

    ZKSmartDB::IZKDBTaskServ* task = mgr->GetTaskServ();
    task->Init(m_taskUrl, m_taskId);
    // Set before OnStart so that the start is logged too; the folder has been created and checked
    // by now.
    task->SetLogPath(folder + L"/Task.log");
    if (!task->OnStart())
        return fail(L"the task service refused the start");
    const std::unique_ptr<ZKSmartTool::IZKTLCesiumTerMgr> terrain(ZKSmartTool::CreateCesiumTerMgr());
    if (!terrain) {
        task->OnFail(L"CesiumTerMgr Create Fail");
        return fail(L"CesiumTerMgr Create Fail");
    }
    if (!terrain->CvtDemFile(raster, folder, nullptr)) {
        task->OnFail(L"Terrain Create Fail");
        // The reason is read through the concrete class. Another implementation makes the cast
        // null, and the fixed text is used.
        const auto* manager = dynamic_cast<const ZKSmartTool::CZKTLCesiumTerMgr*>(terrain.get());
        const std::string reason = manager != nullptr ? manager->GetLastError() : std::string();
        return fail(reason.empty() ? L"Terrain Create Fail" : CZKTLStrTool::CvtUtf8ToWStr(reason));
    }
    // Saved before success is reported, so the report comes last.
    mgr->SaveChange();
    task->OnSuccess();
    return true;
}

bool CZKCSTerrainJob::fail(std::wstring reason)
{
    m_lastError = std::move(reason);
    return false;
}
