/*
 * Walks to a folder one part at a time, keeping the last one open between calls. `fd_` and
 * `parts_` change together: `parts_` names the folder that `fd_` has open, and Enter compares a
 * new path with it to decide whether to go on, or to reopen a shared parent first. A failed step
 * keeps the two matched, so a later call can carry on.
 */
#include "platform/zipworks/detail/FolderWalk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ZipInterface::detail {
namespace {

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::vector<std::string> partsOf(const std::string& relative)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start < relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        parts.push_back(relative.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

}  // namespace

FolderWalk::~FolderWalk()
{
    if (fd_ >= 0) ::close(fd_);
}

int FolderWalk::Enter(const std::string& relative, std::string& reason)
{
    const std::vector<std::string> parts = partsOf(relative);
    std::size_t common = 0;
    while (common < parts.size() && common < parts_.size() && parts[common] == parts_[common]) ++common;
    // With "a/b/c" open, "a/b/d" shares 2 of 3 parts, so "a/b" is reopened and "d" entered. Going
    // on to "a/b/c/e" needs no reopening. The first call opens the root here, with nothing shared.
    if ((fd_ < 0 || common < parts_.size()) && !reopen(common, reason)) return -1;
    for (std::size_t i = common; i < parts.size(); ++i)
        if (!enterPart(parts[i], reason)) return -1;
    return fd_;
}

// Opens the first `keep` parts of the open folder again, from the root: they
// were checked when first entered.
bool FolderWalk::reopen(std::size_t keep, std::string& reason)
{
    if (fd_ >= 0) ::close(fd_);
    parts_.resize(keep);
    const std::string path = openPath();
    fd_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ >= 0) return true;
    parts_.clear();
    reason = path + ": " + std::strerror(errno);
    return false;
}

bool FolderWalk::enterPart(const std::string& part, std::string& reason)
{
    // An existing name is accepted whatever it is; the open below finds out whether it is a
    // folder.
    if (::mkdirat(fd_, part.c_str(), 0755) != 0 && errno != EEXIST) {
        reason = openPath() + "/" + part + ": " + std::strerror(errno);
        return false;
    }
    const int next = ::openat(fd_, part.c_str(), folderFlags);
    if (next < 0) {
        // Saved because fstatat may overwrite errno.
        const int error = errno;
        struct stat info;
        const bool link = ::fstatat(fd_, part.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
        reason = openPath() + "/" + part + ": " +
                 (link ? "folder is a symbolic link" : error == ENOTDIR ? "not a folder" : std::strerror(error));
        return false;
    }
    ::close(fd_);
    // The parent is given up only once the child is open, so a failure above leaves the walk where
    // it was.
    fd_ = next;
    parts_.push_back(part);
    return true;
}

std::string FolderWalk::openPath() const
{
    std::string path = root_;
    for (const std::string& part : parts_) path += "/" + part;
    return path;
}

}  // namespace ZipInterface::detail
