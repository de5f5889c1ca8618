/*
 * Finds out whether an output can be written by really creating a file and removing it, and turns
 * a failure into a text with the system's reason. The answer holds for the moment of the check.
 */
#include "apps/console/OutputCheck.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/tool/util/CZKTLStrTool.h"

namespace {

std::wstring fault(const char* what, const std::string& path, int error)
{
    return CZKTLStrTool::CvtAnsiToWStr(std::string(what) + " " + path + ": " + std::strerror(error));
}

}  // namespace

std::wstring NewFileFault(const std::string& path)
{
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        return CZKTLStrTool::CvtAnsiToWStr(path + " is a folder");
    // O_EXCL makes the call fail on an existing name, so the unlink below removes only a file made
    // here.
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (file < 0)
        return errno == EEXIST ? kOutputFileExists : fault("cannot create", path, errno);
    ::close(file);
    ::unlink(path.c_str());
    return {};
}

std::wstring FolderWriteFault(const std::string& folder)
{
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        return CZKTLStrTool::CvtAnsiToWStr("cannot make the folder " + folder);
    std::string probe = folder + "/.write-probe-XXXXXX";
    // mkostemp writes the unique name into the probe itself, which the unlink then uses.
    const int file = ::mkostemp(probe.data(), O_CLOEXEC);
    if (file < 0)
        return fault("cannot write into", folder, errno);
    ::close(file);
    ::unlink(probe.c_str());
    return {};
}
