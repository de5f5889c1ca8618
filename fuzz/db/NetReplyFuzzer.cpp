// Reads arbitrary bytes as a reply of the cloud service and takes from it what
// the client takes from each kind of reply.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/db/store/net/NetReplyReaders.h"
#include "core/tool/util/CZKTLStrTool.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using ZKSmartTool::CZKTLJson;
    const std::string text(reinterpret_cast<const char*>(data), size);
    CZKTLJson reply;
    CZKTLJson::Parse(CZKTLStrTool::CvtUtf8ToWStr(text), reply);
    if (!ZKSmartDB::IsSuccessReply(reply))
        return 0;
    // Indexing through a const reference picks the const operator[], not the one used to assign
    // members.
    const CZKTLJson& constReply = reply;
    const CZKTLJson payload = constReply[L"data"];

    // Each reader gets the same payload whatever its shape, so it also meets data laid out for the
    // others.
    std::map<std::wstring, std::wstring> names;
    ZKSmartDB::ReadProjNames(payload, names);
    std::set<ZKSmartFormat::SZKFTGuid> guidSet;
    ZKSmartDB::ReadGuidSet(payload, guidSet);
    std::vector<ZKSmartFormat::SZKFTGuid> guidList;
    ZKSmartDB::ReadGuidList(payload, guidList);
    // Elements are not checked for being objects or having headers, so ReadHeaders also gets what
    // the lookup yields without them.
    for (unsigned long long i = 0; i < payload.GetArySize(); ++i)
        ZKSmartDB::ReadHeaders(payload[i][L"headers"]);
    std::vector<ZKSmartDB::SZKDBPathFile> entries;
    std::wstring error;
    ZKSmartDB::ReadPathFiles(payload, true, true, entries, error);
    // Both flags are flipped, and entries and error still hold what the first call left in them.
    ZKSmartDB::ReadPathFiles(payload, false, false, entries, error);
    ZKSmartDB::ReadPathFile(payload, false, false);
    return 0;
}
