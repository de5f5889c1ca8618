#pragma once

// How the streaming providers and the readers fetch what a URL names: the
// production accessor goes through the cloud access's HTTP clients, tests
// answer with canned responses.
#include <map>
#include <string>

#include <pplx/pplxtasks.h>

#include "core/tool/util/HttpReply.h"

namespace ZKSmartDB {

// Status 0 when no response came, the error then says why.
using SZKDBAssetResponse = ZKSmartTool::SZKTLHttpReply;

class IZKDBAssetAccessor
{
public:
    using HeaderMap = std::map<std::wstring, std::wstring>;

    virtual ~IZKDBAssetAccessor() = default;
    // GET of the URL (escaped by the caller). The task may end on any thread
    // and never throws; the accessor outlives the tasks it returned.
    virtual pplx::task<SZKDBAssetResponse> Get(const std::wstring& url, const HeaderMap& headers) = 0;
};

}  // namespace ZKSmartDB
