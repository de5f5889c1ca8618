#pragma once

#include <string>

#include "core/tool/util/CZKTLStrTool.h"
#include "platform/format/SZKFTGuid.h"

// Text conversions and store names that the store's readers, upload and
// download share.
namespace ZKSmartDB::detail {

// The table of the resource rows in the project store file.
constexpr const char* resTable = "zkdb_res";
// The server's name of the business property store.
constexpr const wchar_t* businessStore = L"BUSINESS_PROPERTIES";

inline std::string utf8(const std::wstring& text) { return CZKTLStrTool::CvtWStrToUtf8(text); }

inline std::wstring wide(const std::string& text) { return CZKTLStrTool::CvtUtf8ToWStr(text); }

inline ZKSmartFormat::SZKFTGuid guidOf(const std::wstring& text)
{
    ZKSmartFormat::SZKFTGuid guid;
    guid.SetText(text);
    return guid;
}

}  // namespace ZKSmartDB::detail
