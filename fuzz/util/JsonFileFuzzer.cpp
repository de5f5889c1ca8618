// Reads arbitrary bytes as a JSON file and walks what was parsed through const reads.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/tool/util/CZKTLJson.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace {

// Keeps the reads from being optimised away.
volatile double readSink = 0;

void walk(const ZKSmartTool::CZKTLJson& value, int depth)
{
    // The root is depth 0, so levels 0 to 64 are read and deeper ones skipped, which bounds the
    // recursion.
    if (depth > 64)
        return;
    // Each value is read as number, integer and string whatever its kind, so mismatched
    // conversions run too.
    readSink = readSink + value.AsDouble() + double(static_cast<long long>(value)) + double(value.AsStr().size());
    for (unsigned long long i = 0; i < value.GetArySize(); ++i)
        walk(value[i], depth + 1);
    std::vector<std::wstring> keys;
    value.GetObjKeyAry(keys);
    for (const auto& key : keys)
        walk(value[key], depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Built once per process; the process id keeps parallel fuzzers from overwriting each other's
    // file.
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("json-file-fuzzer-" + std::to_string(::getpid()) + ".json")).string();
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // FileParse opens it.
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));

    ZKSmartTool::CZKTLJson target;
    ZKSmartTool::CZKTLJson::FileParse(CZKTLStrTool::CvtUtf8ToWStr(path), target);
    // The parse result is not tested, so the target of a failed parse is walked and serialised as
    // well.
    walk(target, 0);
    const std::wstring text = target.Serialize();
    ZKSmartTool::CZKTLJson again;
    ZKSmartTool::CZKTLJson::Parse(text, again);
    return 0;
}
