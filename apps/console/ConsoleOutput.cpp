/*
 * Writes a line's bytes by their length, so that an embedded zero byte does not cut it, then a
 * newline and a flush.
 */
#include "apps/console/ConsoleOutput.h"

#include <cstdio>

#include "core/tool/util/CZKTLStrTool.h"

void PrintLine(const std::string& line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void PrintReason(const std::wstring& reason)
{
    if (reason.empty())
        return;
    const std::string line = CZKTLStrTool::CvtWStrToAnsi(reason);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}
