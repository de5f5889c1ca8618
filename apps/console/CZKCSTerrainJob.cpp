#include "apps/console/CZKCSTerrainJob.h"

#include <memory>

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
    const std::wstring raster = CZKTLStrTool::WithForwardSlashes(CZKTLStrTool::CvtAnsiToWStr(input));
    std::wstring folder = CZKTLStrTool::WithForwardSlashes(CZKTLStrTool::CvtAnsiToWStr(outputDir));
    CZKTLStrTool::RemoveEndExDir(folder);
    CZKTLFileTool::CreateAbsentDir(folder + L"/");

    const std::unique_ptr<ZKSmartTool::IZKTLCesiumTerMgr> terrain(ZKSmartTool::CreateCesiumTerMgr());
    return terrain && terrain->CvtDemFile(raster, folder, nullptr);
}
