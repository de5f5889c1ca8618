// Reads arbitrary bytes as a downloaded project store file and decides, as a
// download does, whether it may replace the local store. The seeds are valid
// stores; most mutations keep their database header and change bytes inside
// one page, so that the checks behind the header (integrity, tables, rows)
// see damaged b-trees rather than a file sqlite refuses at once.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <random>
#include <string>

#include "core/db/store/datastore/StoreFileCheck.h"

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace {

constexpr std::size_t headerBytes = 100;

// The page size the header names (bytes 16 and 17, big-endian; 1 means 65536).
std::size_t pageSizeOf(const std::uint8_t* data)
{
    const std::size_t named = (std::size_t(data[16]) << 8) | data[17];
    return named == 1 ? 65536 : std::max<std::size_t>(named, 512);
}

} // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed)
{
    std::minstd_rand random(seed);
    if (size <= headerBytes || random() % 8 == 0)
        return LLVMFuzzerMutate(data, size, maxSize);
    const std::size_t pageSize = pageSizeOf(data);
    const std::size_t pages = std::max<std::size_t>(1, size / pageSize);
    const std::size_t page = random() % pages;
    const std::size_t start = page == 0 ? headerBytes : page * pageSize;
    const std::size_t end = std::min(size, (page + 1) * pageSize);
    if (start >= end)
        return LLVMFuzzerMutate(data, size, maxSize);
    // A slice of the page changes in place; the file keeps its length.
    const std::size_t at = start + random() % (end - start);
    const std::size_t length = std::min<std::size_t>(end - at, 1 + random() % 64);
    LLVMFuzzerMutate(data + at, length, length);
    return size;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = "/tmp/zk_store_file_fuzz." + std::to_string(getpid()) + ".db3";
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::wstring reason;
    ZKSmartDB::IsUsableStoreFile(path, "0f8fad5b-d9cb-469f-a165-70867728950e", reason);
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        unlink((path + suffix).c_str());
    return 0;
}
