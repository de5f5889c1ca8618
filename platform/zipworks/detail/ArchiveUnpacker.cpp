#include "platform/zipworks/detail/ArchiveUnpacker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "platform/zipworks/detail/ArchiveReader.h"

namespace fs = std::filesystem;

namespace ZipInterface::detail {
namespace {

bool systemError(const std::string& what, std::string& reason)
{
    reason = what + ": " + std::strerror(errno);
    return false;
}

// Creates the folders of `relative` below `root` (0755). An existing part that
// is a symbolic link is refused: writing through it would leave the root.
bool makeFolders(const std::string& root, const std::string& relative, std::string& reason)
{
    std::string path = root;
    std::size_t start = 0;
    while (start < relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        path += '/';
        path.append(relative, start, end - start);
        start = end + 1;
        struct stat info;
        if (::lstat(path.c_str(), &info) == 0) {
            if (S_ISLNK(info.st_mode)) {
                reason = path + ": folder is a symbolic link";
                return false;
            }
            if (!S_ISDIR(info.st_mode)) {
                reason = path + ": not a folder";
                return false;
            }
            continue;
        }
        if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) return systemError(path, reason);
    }
    return true;
}

bool setTime(const std::string& path, std::time_t mtime)
{
    const struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
    return ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

bool isAllZero(const char* data, std::size_t size)
{
    return size == 0 || (data[0] == 0 && std::memcmp(data, data + 1, size - 1) == 0);
}

// Writes one entry to `path` (0644), replacing a file or link there. Runs of
// zeros are skipped over, so large zero-filled entries stay sparse.
bool writeEntry(const ArchiveReader& reader, const PlannedEntry& entry, const std::string& path,
                std::string& reason)
{
    struct stat info;
    if (::lstat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) {
            reason = path + ": a folder is in the way";
            return false;
        }
        if (S_ISLNK(info.st_mode) && ::unlink(path.c_str()) != 0) return systemError(path, reason);
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return systemError(path, reason);
    off_t written = 0;
    const auto sink = [&](const char* data, std::size_t size, std::string& why) {
        if (isAllZero(data, size)) {
            if (::lseek(fd, static_cast<off_t>(size), SEEK_CUR) < 0) return systemError(path, why);
            written += static_cast<off_t>(size);
            return true;
        }
        while (size > 0) {
            const ssize_t put = ::write(fd, data, size);
            if (put < 0 && errno == EINTR) continue;
            if (put < 0) return systemError(path, why);
            data += put;
            size -= static_cast<std::size_t>(put);
            written += put;
        }
        return true;
    };
    bool ok = ::fchmod(fd, 0644) == 0 || systemError(path, reason);
    ok = ok && reader.Read(entry, sink, reason);
    ok = ok && (::ftruncate(fd, written) == 0 || systemError(path, reason));
    if (::close(fd) != 0 && ok) ok = systemError(path, reason);
    if (ok) setTime(path, entry.mtime);
    return ok;
}

}  // namespace

bool unpackArchive(const std::string& zipFile, const std::string& destFolder, std::string& reason)
{
    ArchiveReader reader;
    std::vector<PlannedEntry> entries;
    if (!reader.OpenFile(zipFile, reason) || !reader.Plan(entries, reason)) return false;

    std::error_code error;
    fs::create_directories(destFolder, error);
    if (error || !fs::is_directory(destFolder)) {
        reason = destFolder + ": cannot create the folder" + (error ? ": " + error.message() : std::string());
        return false;
    }
    std::vector<std::pair<std::string, std::time_t>> folderTimes;
    for (const PlannedEntry& entry : entries) {
        const std::string path = destFolder + "/" + entry.path;
        if (entry.folder) {
            if (!makeFolders(destFolder, entry.path, reason)) return false;
            folderTimes.emplace_back(path, entry.mtime);
            continue;
        }
        const std::size_t slash = entry.path.rfind('/');
        if (slash != std::string::npos && !makeFolders(destFolder, entry.path.substr(0, slash), reason))
            return false;
        if (!writeEntry(reader, entry, path, reason)) return false;
    }
    // Writing into a folder changes its time: folder times are set once everything is in place.
    for (const auto& [path, mtime] : folderTimes) setTime(path, mtime);
    return true;
}

}  // namespace ZipInterface::detail
