#pragma once

#include <string>

#include <pplx/pplxtasks.h>

#include "core/tool/util/CZKTLRestServ.h"

namespace ZKSmartDB {

// A path beside `path` that no other transfer uses: path, ".", a new GUID
// text and the suffix. Temporary files of transfers get such names, so that
// they never clash with a real file such as "a.json.gz" beside "a.json".
std::wstring UniqueSiblingPath(const std::wstring& path, const std::wstring& suffix);

// Fetches the request path into a temporary file beside `target` and moves it
// over `target` only when the fetch succeeded and, when `expectedMd5` is not
// empty, the file has that MD5 ("md5 error" otherwise). A failed fetch leaves
// `target` as it was and no temporary file behind. The client must outlive
// the task.
pplx::task<std::wstring> FetchFileInPlace(const ZKSmartTool::CZKTLRestServ& rest, const std::wstring& path,
                                          const std::wstring& target, const std::wstring& expectedMd5);

}  // namespace ZKSmartDB
