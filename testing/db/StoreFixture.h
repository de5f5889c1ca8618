#pragma once

// Project stores written straight through the store layer, as an older
// program or another editor left them.
#include <string>
#include <vector>

#include "core/db/store/datastore/SZKDBChangeSet.h"
#include "platform/format/SZKFTGuid.h"

namespace StoreFixture {

using Json = ZKSmartTool::CZKTLJson;

Json Parsed(const std::wstring& text);
// Writes the rows as locally created ones into the store of the project below the root.
bool WriteStore(const std::wstring& root, const ZKSmartFormat::SZKFTGuid& guid, const Json& projRow,
                const std::vector<Json>& comps = {}, const std::vector<Json>& asses = {});

}  // namespace StoreFixture
