// Arbitrary bytes as a zip archive: every planned entry must stay below the
// target folder, and reading one must stop at its recorded size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/zipworks/detail/ArchiveReader.h"

using ZipInterface::detail::ArchiveReader;
using ZipInterface::detail::PlannedEntry;

namespace {

// Entries that inflate beyond this are not read: a small input may record gigabytes.
constexpr std::uint64_t readLimit = 16u << 20;

bool staysBelow(const std::string& path)
{
    if (path.empty() || path.front() == '/' || path.back() == '/') return false;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == ".." || part.find('\\') != std::string::npos) return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ArchiveReader reader;
    std::string reason;
    std::vector<PlannedEntry> entries;
    if (!reader.OpenBuffer(data, size, reason) || !reader.Plan(entries, reason)) return 0;
    for (const PlannedEntry& entry : entries) {
        if (!staysBelow(entry.path)) std::abort();
        if (entry.folder || entry.size > readLimit) continue;
        std::uint64_t received = 0;
        const auto sink = [&](const char*, std::size_t piece, std::string&) {
            received += piece;
            return true;
        };
        if (reader.Read(entry, sink, reason) && received != entry.size) std::abort();
    }
    return 0;
}
