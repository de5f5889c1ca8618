/*
 * Forwards packing and unpacking to the detail functions, after turning the paths to forward
 * slashes, and records the outcome of each call through finish. The error text is kept per thread,
 * while the unpack limit and the user count are atomics shared by all threads.
 */
#include "platform/zipworks/ZipWorks.h"

#include <algorithm>
#include <atomic>
#include <cassert>

#include "platform/zipworks/detail/ArchivePacker.h"
#include "platform/zipworks/detail/ArchiveUnpacker.h"

namespace ZipInterface {
namespace {

thread_local std::string lastError;
// Create and release come in pairs; the count only checks that in debug builds.
std::atomic<int> instanceUsers{0};
std::atomic<std::uint64_t> unpackLimit{16ull << 30};

std::string slashed(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// Success clears the text, so it describes the thread's latest call and not an older failure.
bool finish(bool ok, std::string reason)
{
    lastError = ok ? std::string() : std::move(reason);
    return ok;
}

}  // namespace

CZipWorks* CZipWorks::CreateInstance()
{
    // Built once, on first use, and kept until the process ends; ReleaseInstance only lowers the
    // count.
    static CZipWorks instance;
    ++instanceUsers;
    return &instance;
}

void CZipWorks::ReleaseInstance()
{
    [[maybe_unused]] const int before = instanceUsers--;
    assert(before > 0 && "ReleaseInstance without CreateInstance");
}

bool CZipWorks::UnZip(const std::string& zipFile, const std::string& destFolder)
{
    std::string reason;
    const bool ok = detail::unpackArchive(slashed(zipFile), slashed(destFolder), unpackLimit, reason);
    return finish(ok, std::move(reason));
}

void CZipWorks::SetUnpackLimit(std::uint64_t bytes)
{
    unpackLimit = bytes;
}

std::uint64_t CZipWorks::GetUnpackLimit()
{
    return unpackLimit;
}

bool CZipWorks::Zip(const std::string& srcFolder, const std::string& zipFile)
{
    std::string reason;
    const bool ok = detail::packFolder(slashed(srcFolder), slashed(zipFile), reason);
    return finish(ok, std::move(reason));
}

const std::string& CZipWorks::GetLastErrorText()
{
    return lastError;
}

}  // namespace ZipInterface
