/*
 * Hands each asset request, URL and headers unchanged, to the cloud access and returns its task.
 */
#include "core/db/providers/detail/NetAssetAccessor.h"

#include "core/db/store/net/CZKDBNetAccess.h"

namespace ZKSmartDB::detail {

pplx::task<SZKDBAssetResponse> CNetAssetAccessor::Get(const std::wstring& url, const HeaderMap& headers)
{
    return m_net.GetUrlReply(url, headers);
}

}  // namespace ZKSmartDB::detail
