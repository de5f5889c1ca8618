// Reads arbitrary bytes as a downloaded project store file and decides, as a
// download does, whether it may replace the local store.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "core/db/store/datastore/StoreFileCheck.h"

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
