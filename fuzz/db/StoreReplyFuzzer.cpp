// Reads arbitrary bytes as a row reply of the cloud service and takes from it
// what the project store takes: the stored form of each row and the verdicts
// of a version comparison.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/db/store/datastore/detail/ServerRows.h"
#include "core/tool/util/CZKTLStrTool.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using ZKSmartTool::CZKTLJson;
    CZKTLJson reply;
    CZKTLJson::Parse(CZKTLStrTool::CvtUtf8ToWStr(std::string(reinterpret_cast<const char*>(data), size)), reply);
    const CZKTLJson& rows = reply;
    ZKSmartDB::detail::StoredRowOf(rows);
    for (unsigned long long i = 0; i < rows.GetArySize(); ++i)
        ZKSmartDB::detail::StoredRowOf(rows[i]);
    ZKSmartDB::detail::SplitVerdicts(rows);
    return 0;
}
