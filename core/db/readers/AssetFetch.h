#pragma once

// A fetched asset kept as a file of a local copy.
#include <string>

#include <pplx/pplxtasks.h>

#include "core/db/readers/IZKDBAssetAccessor.h"

namespace ZKSmartDB {

// The text of a response that is no asset: empty for status 200, the
// response's error when none came, else "error response errorcode=<status>"
// followed by the body, as the cloud access words it.
std::wstring ResponseFailure(const SZKDBAssetResponse& response);

// Fetches the URL into the file (its folder made) unless the file is there.
// Empty on success, else the failure; the file appears whole or not at all.
pplx::task<std::wstring> FetchIntoFile(IZKDBAssetAccessor& accessor, const std::wstring& url,
                                       const std::wstring& absFile);

}  // namespace ZKSmartDB
