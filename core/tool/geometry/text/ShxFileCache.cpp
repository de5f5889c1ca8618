/*
 * Keeps one counted, read-only mapping per file name in a process-wide list. Open and Release hold
 * the same mutex from lookup to the end, so two threads opening a new name cannot both map it. The
 * mapping and its descriptor last until the count returns to zero.
 */
#include "core/tool/geometry/text/ShxFileCache.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <list>
#include <mutex>

namespace ZKSmartTool {
namespace {

std::mutex& cacheMutex()
{
    static std::mutex mutex;
    return mutex;
}

// A list keeps entries in place, so handed-out pointers stay valid.
std::list<ShxMappedFile>& entries()
{
    static std::list<ShxMappedFile> list;
    return list;
}

std::list<ShxMappedFile>::iterator findEntry(const std::string& name)
{
    auto& list = entries();
    return std::find_if(list.begin(), list.end(), [&](const ShxMappedFile& e) { return e.name == name; });
}

bool mapFile(const std::string& name, ShxMappedFile& file)
{
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Only regular files with content pass; mmap rejects a length of zero.
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0)
    {
        ::close(fd);
        return false;
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    void* view = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (view == MAP_FAILED)
    {
        ::close(fd);
        return false;
    }
    file.fd = fd;
    file.begin = static_cast<const std::uint8_t*>(view);
    file.end = file.begin + size;
    // The name is kept as given, not with its slashes converted, because lookups compare the
    // caller's spelling. "a\b.shx" and "a/b.shx" therefore get separate mappings.
    file.name = name;
    file.refCount = 1;
    return true;
}

}  // namespace

const ShxMappedFile* ShxFileCache::Open(const std::string& name)
{
    std::lock_guard<std::mutex> lock(cacheMutex());
    auto it = findEntry(name);
    if (it != entries().end())
    {
        ++it->refCount;
        return &*it;
    }
    ShxMappedFile file;
    if (!mapFile(name, file))
        return nullptr;
    entries().push_back(std::move(file));
    return &entries().back();
}

void ShxFileCache::Release(const std::string& name)
{
    std::lock_guard<std::mutex> lock(cacheMutex());
    auto it = findEntry(name);
    // An unknown name is ignored. After two opens, the first release lowers the count to 1 and
    // returns; the second reaches 0 and unmaps, which invalidates the entry pointers handed out.
    if (it == entries().end() || --it->refCount > 0)
        return;
    ::munmap(const_cast<std::uint8_t*>(it->begin), static_cast<std::size_t>(it->end - it->begin));
    ::close(it->fd);
    entries().erase(it);
}

}  // namespace ZKSmartTool
