/*
 * Imports one model file into a new project in the "data" folder beside the program and saves it.
 * Each precondition that fails, from the missing file to a project that cannot be created, ends
 * the run quietly. The file name comes from the environment or the built-in default.
 */
#include "apps/console/TestImport.h"

#include <cstdlib>

#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/base/SZKDBImptZkgOpt.h"
#include "core/db/director/CZKDBDirector.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"

std::wstring TestImportFile()
{
    const char* setting = std::getenv(kTestImportFileSetting);
    // A variable that is set but empty counts as not set.
    const std::string file = setting != nullptr && *setting != '\0' ? setting : kTestImportFileDefault;
    return CZKTLStrTool::WithForwardSlashes(CZKTLStrTool::CvtAnsiToWStr(file));
}

void RunTestImport()
{
    const std::wstring file = TestImportFile();
    // Without the file nothing is made: no empty project beside the program.
    if (!CZKTLFileTool::IsFileExist(file))
        return;
    ZKSmartDB::IZKDBDirector* director = ZKSmartDB::GetIDBDirector();
    if (!director->InitProjMgr(L""))
        return;
    ZKSmartDB::IZKDBProjMgr* mgr = director->GetProjMgr();
    ZKSmartFormat::SZKFTGuid guid;
    // A fresh id lets repeated runs make separate projects.
    guid.SetText(CZKTLStrTool::GetNewWGuid());
    ZKSmartDB::IZKDBProj* project =
        mgr->CreateProj(guid, L"bimimport", L"building", ZKIM::GeometryPrimitiveResource::CZKIMPosition(121.0, 31.0, 0.0),
                        CZKTLFileTool::GetModPath() + L"data");
    if (!project)
        return;
    project->SetParam(L"Proj_Param_Pid", L"");
    ZKSmartDB::SZKDBImptZkgOpt options;
    options.setProjInfo = 1;
    project->ImportZkgAsModel(file, options);
    // The change is saved whatever the import answered.
    mgr->SaveChange();
}
