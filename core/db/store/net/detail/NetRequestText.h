#pragma once

#include <string>

#include <pplx/pplxtasks.h>

#include "core/tool/util/CZKTLJson.h"
#include "platform/format/SZKFTGuid.h"

namespace ZKSmartDB {

// The text percent-encoded as one query value or path segment: everything
// but the unreserved characters, so "&", "=", "+" and "/" cannot split it.
std::wstring EncodedValue(const std::wstring& text);
// The GUID's text, encoded as above.
std::wstring EncodedGuid(const ZKSmartFormat::SZKFTGuid& guid);

// JSON array of the GUID texts in order; null when there are none.
template <typename Guids>
ZKSmartTool::CZKTLJson GuidTextArray(const Guids& guids)
{
    ZKSmartTool::CZKTLJson array;
    for (const auto& guid : guids)
        array.AryPushBack() = guid.GetText();
    return array;
}

// The endpoint pattern: a failed request's text passes on unchanged and the
// out-arguments stay untouched; after a success `use` takes what it needs
// from the data and the text is empty.
template <typename Use>
pplx::task<std::wstring> OnSuccess(pplx::task<std::wstring> request, Use use)
{
    return request.then([use](const std::wstring& text) {
        if (text.empty())
            use();
        return text;
    });
}

}  // namespace ZKSmartDB
