#include "apps/console/TestImport.h"

#include <cstdlib>

#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"

std::wstring TestImportFile()
{
    const char* setting = std::getenv(kTestImportFileSetting);
    const std::string file = setting != nullptr && *setting != '\0' ? setting : kTestImportFileDefault;
    return CZKTLStrTool::WithForwardSlashes(CZKTLStrTool::CvtAnsiToWStr(file));
}

void RunTestImport()
{
    if (!CZKTLFileTool::IsFileExist(TestImportFile()))
        return;
}
