#pragma once

// The production asset accessor: the cloud access's HTTP clients, one per
// origin, on its download threads.
#include "core/db/readers/IZKDBAssetAccessor.h"

namespace ZKSmartDB {

class CZKDBNetAccess;

namespace detail {

class CNetAssetAccessor : public IZKDBAssetAccessor
{
public:
    // The access outlives the accessor and its fetches.
    explicit CNetAssetAccessor(const CZKDBNetAccess& net) : m_net(net) {}

    pplx::task<SZKDBAssetResponse> Get(const std::wstring& url, const HeaderMap& headers) override;

private:
    const CZKDBNetAccess& m_net;
};

}  // namespace detail
}  // namespace ZKSmartDB
