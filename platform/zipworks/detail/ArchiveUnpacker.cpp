#include "platform/zipworks/detail/ArchiveUnpacker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "platform/zipworks/detail/ArchiveReader.h"
#include "platform/zipworks/detail/FolderWalk.h"

namespace fs = std::filesystem;

namespace ZipInterface::detail {
namespace {

bool systemError(const std::string& what, std::string& reason)
{
    reason = what + ": " + std::strerror(errno);
    return false;
}

bool setTime(int folder, const std::string& name, std::time_t mtime)
{
    const struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
    return ::utimensat(folder, name.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

bool isAllZero(const char* data, std::size_t size)
{
    return size == 0 || (data[0] == 0 && std::memcmp(data, data + 1, size - 1) == 0);
}

// Writes one entry as `name` in the open `folder` (0644), replacing a file or
// link there; `path` names it in reasons. Runs of zeros are skipped over, so
// large zero-filled entries stay sparse.
bool writeEntry(const ArchiveReader& reader, const PlannedEntry& entry, int folder, const std::string& name,
                const std::string& path, std::string& reason)
{
    struct stat info;
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(info.st_mode)) {
            reason = path + ": a folder is in the way";
            return false;
        }
        if (S_ISLNK(info.st_mode) && ::unlinkat(folder, name.c_str(), 0) != 0) return systemError(path, reason);
    }
    const int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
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
    if (ok) setTime(folder, name, entry.mtime);
    return ok;
}

// The bytes the target may take: the settable limit and the free space of the
// file system it is (or will be) made on.
std::uint64_t unpackRoom(const std::string& destFolder, std::uint64_t limit, std::string& what)
{
    what = "the limit of " + std::to_string(limit) + " bytes";
    std::error_code error;
    fs::path existing = fs::absolute(destFolder, error);
    while (!error && !fs::exists(existing, error) && existing.has_relative_path()) existing = existing.parent_path();
    struct statvfs disk{};
    if (error || ::statvfs(existing.c_str(), &disk) != 0) return limit;
    const std::uint64_t free = std::uint64_t(disk.f_bavail) * disk.f_frsize;
    if (free >= limit) return limit;
    what = "the " + std::to_string(free) + " bytes free in " + existing.string();
    return free;
}

// False, with the reason, when the files' recorded sizes exceed the room. The
// reader holds each entry to its recorded size, so this bounds what is written.
bool fitsInRoom(const std::vector<PlannedEntry>& entries, const std::string& destFolder, std::uint64_t limit,
                std::string& reason)
{
    std::string what;
    const std::uint64_t room = unpackRoom(destFolder, limit, what);
    std::uint64_t total = 0;  // never above the room
    for (const PlannedEntry& entry : entries) {
        if (entry.folder) continue;
        if (entry.size > room - total) {
            reason = "the archive unpacks to more than " + what;
            return false;
        }
        total += entry.size;
    }
    return true;
}

// False, with the reason, for an entry whose path below the target is too long for the system.
bool pathsFit(const std::vector<PlannedEntry>& entries, const std::string& destFolder, std::string& reason)
{
    for (const PlannedEntry& entry : entries) {
        if (destFolder.size() + 1 + entry.path.size() < PATH_MAX) continue;
        reason = "entry \"" + entry.path.substr(0, 64) + "...\": its path is longer than " +
                 std::to_string(PATH_MAX - 1) + " bytes";
        return false;
    }
    return true;
}

}  // namespace

bool unpackArchive(const std::string& zipFile, const std::string& destFolder, std::uint64_t limit,
                   std::string& reason)
{
    ArchiveReader reader;
    std::vector<PlannedEntry> entries;
    if (!reader.OpenFile(zipFile, reason) || !reader.Plan(entries, reason)) return false;
    if (!pathsFit(entries, destFolder, reason) || !fitsInRoom(entries, destFolder, limit, reason)) return false;

    std::error_code error;
    fs::create_directories(destFolder, error);
    if (error || !fs::is_directory(destFolder)) {
        reason = destFolder + ": cannot create the folder" + (error ? ": " + error.message() : std::string());
        return false;
    }
    FolderWalk folders(destFolder);
    std::vector<std::pair<std::string, std::time_t>> folderTimes;
    for (const PlannedEntry& entry : entries) {
        const std::string path = destFolder + "/" + entry.path;
        if (entry.folder) {
            if (folders.Enter(entry.path, reason) < 0) return false;
            folderTimes.emplace_back(path, entry.mtime);
            continue;
        }
        const std::size_t slash = entry.path.rfind('/');
        const int folder = folders.Enter(slash == std::string::npos ? std::string() : entry.path.substr(0, slash),
                                         reason);
        if (folder < 0) return false;
        const std::string name = slash == std::string::npos ? entry.path : entry.path.substr(slash + 1);
        if (!writeEntry(reader, entry, folder, name, path, reason)) return false;
    }
    // Writing into a folder changes its time: folder times are set once everything is in place.
    for (const auto& [path, mtime] : folderTimes) setTime(AT_FDCWD, path, mtime);
    return true;
}

}  // namespace ZipInterface::detail
