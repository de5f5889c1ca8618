/*
 * Percent-encodes texts for request paths and queries by way of UTF-8; a "/" in the text becomes
 * "%2F".
 */
#include "core/db/store/net/detail/NetRequestText.h"

#include <cpprest/uri.h>

#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartDB {

std::wstring EncodedValue(const std::wstring& text)
{
    return CZKTLStrTool::CvtUtf8ToWStr(web::uri::encode_data_string(CZKTLStrTool::CvtWStrToUtf8(text)));
}

std::wstring EncodedGuid(const ZKSmartFormat::SZKFTGuid& guid) { return EncodedValue(guid.GetText()); }

}  // namespace ZKSmartDB
