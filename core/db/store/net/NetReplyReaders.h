#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/db/store/net/SZKDBPathFile.h"
#include "core/tool/util/CZKTLJson.h"
#include "core/tool/util/CZKTLRestServ.h"
#include "platform/format/SZKFTGuid.h"

// Readers of the cloud service's replies: each takes what it needs from a
// reply or its "data" and ignores what has another shape.
namespace ZKSmartDB {

// True when the reply is an object whose "code" is the integer 200.
bool IsSuccessReply(const ZKSmartTool::CZKTLJson& reply);

// The "id" and "name" texts of each element; keys already in the map keep their name.
void ReadProjNames(const ZKSmartTool::CZKTLJson& data, std::map<std::wstring, std::wstring>& namesById);
// Each non-empty text element as a GUID record.
void ReadGuidSet(const ZKSmartTool::CZKTLJson& data, std::set<ZKSmartFormat::SZKFTGuid>& guids);
// Each element's text (empty when it is no text) as a GUID record, nothing skipped.
void ReadGuidList(const ZKSmartTool::CZKTLJson& data, std::vector<ZKSmartFormat::SZKFTGuid>& guids);
// {"name","value"} items as headers; the first value of a repeated name wins.
ZKSmartTool::CZKTLRestServ::HeaderMap ReadHeaders(const ZKSmartTool::CZKTLJson& items);

// One listed resource; md5 and path only when asked for.
SZKDBPathFile ReadPathFile(const ZKSmartTool::CZKTLJson& item, bool withPath, bool withMd5);
// Every element of a listing appended to `entries`; false, with nothing
// appended and the reason in `error`, when a listed path is not confined to
// a resource folder.
bool ReadPathFiles(const ZKSmartTool::CZKTLJson& data, bool withPath, bool withMd5,
                   std::vector<SZKDBPathFile>& entries, std::wstring& error);

}  // namespace ZKSmartDB
