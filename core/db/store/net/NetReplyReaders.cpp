/*
 * Copies the needed members of a reply into plain containers and records. IsSuccessReply judges
 * the reply as a whole, while the other readers work on its data part or on one of its items. The
 * readers with a container argument add to what the caller already has there and do not clear it
 * first.
 */
#include "core/db/store/net/NetReplyReaders.h"

#include "core/db/store/transfer/ResPath.h"

namespace ZKSmartDB {

using ZKSmartTool::CZKTLJson;

bool IsSuccessReply(const CZKTLJson& reply)
{
    if (!reply.IsObject() || !reply.HasObjKey(L"code"))
        return false;
    const CZKTLJson code = reply[L"code"];
    // The type is tested before the cast, so a code sent as the text "200" counts as a failure.
    return code.IsInt() && static_cast<long long>(code) == 200;
}

void ReadProjNames(const CZKTLJson& data, std::map<std::wstring, std::wstring>& namesById)
{
    for (unsigned long long i = 0; i < data.GetArySize(); ++i) {
        const CZKTLJson item = data[i];
        namesById.emplace(item[L"id"].AsStr(), item[L"name"].AsStr());
    }
}

void ReadGuidSet(const CZKTLJson& data, std::set<ZKSmartFormat::SZKFTGuid>& guids)
{
    for (unsigned long long i = 0; i < data.GetArySize(); ++i) {
        const std::wstring text = data[i].AsStr();
        // A set has no positions to keep, so blanks can be dropped here; ReadGuidList keeps them,
        // and three elements give three entries.
        if (text.empty())
            continue;
        ZKSmartFormat::SZKFTGuid guid;
        guid.SetText(text);
        guids.insert(guid);
    }
}

void ReadGuidList(const CZKTLJson& data, std::vector<ZKSmartFormat::SZKFTGuid>& guids)
{
    for (unsigned long long i = 0; i < data.GetArySize(); ++i) {
        ZKSmartFormat::SZKFTGuid guid;
        guid.SetText(data[i].AsStr());
        guids.push_back(guid);
    }
}

ZKSmartTool::CZKTLRestServ::HeaderMap ReadHeaders(const CZKTLJson& items)
{
    ZKSmartTool::CZKTLRestServ::HeaderMap headers;
    for (unsigned long long i = 0; i < items.GetArySize(); ++i) {
        const CZKTLJson item = items[i];
        headers.emplace(item[L"name"].AsStr(), item[L"value"].AsStr());
    }
    return headers;
}

SZKDBPathFile ReadPathFile(const CZKTLJson& item, bool withPath, bool withMd5)
{
    SZKDBPathFile entry;
    if (withPath)
        entry.path = item[L"path"].AsStr();
    if (withMd5)
        entry.md5 = item[L"md5"].AsStr();
    entry.downloadUrl = item[L"downloadUrl"].AsStr();
    entry.downloadPath = item[L"downloadPath"].AsStr();
    return entry;
}

bool ReadPathFiles(const CZKTLJson& data, bool withPath, bool withMd5, std::vector<SZKDBPathFile>& entries,
                   std::wstring& error)
{
    // Collected apart from the caller's list: if the second of three paths is refused, the first
    // has not been added either.
    std::vector<SZKDBPathFile> read;
    for (unsigned long long i = 0; i < data.GetArySize(); ++i) {
        SZKDBPathFile entry = ReadPathFile(data[i], withPath, withMd5);
        if (!IsConfinedResPath(entry.path)) {
            error = L"error resource path: " + entry.path;
            // The first refused path ends the reading, so the error names that one only.
            return false;
        }
        read.push_back(std::move(entry));
    }
    entries.insert(entries.end(), read.begin(), read.end());
    return true;
}

}  // namespace ZKSmartDB
