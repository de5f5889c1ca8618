#pragma once

// The geometry of one node of an I3S scene layer ("I3SMESH"): its feature
// data, shared resource, textures and geometry buffers are fetched into the
// layer's local copy, decoded by the layer reader and handed to the show data
// with one engine patch id per feature. Never stored.
#include <memory>
#include <string>

#include "core/db/model/CZKDBMod.h"
#include "core/db/providers/ShowWarnings.h"

namespace ZKSmartTool {
class IZKTLI3sNode;
}

namespace ZKSmartDB {

class CI3sLayerReader;
namespace detail {
class CProviderFetch;
}

struct SZKDBModI3sData;

class CZKDBModI3s : public CZKDBMod, public CZKDBShowWarnings
{
public:
    CZKDBModI3s();
    ~CZKDBModI3s() override;

    std::wstring GetType() const override;
    // "" on success, "i3s feature load error" when no feature data could be
    // read, or the message of another failure ("error" without one).
    // Documents that could not be fetched and images that cannot be read
    // are warnings (GetShowWarnings).
    pplx::task<std::wstring> GetShowInfo(std::shared_ptr<SZKDBShowInfo> info) override;

    // The node belongs to the reader, which the object keeps alive; its
    // documents are fetched as the provider's.
    void SetNode(ZKSmartTool::IZKTLI3sNode* node, const std::wstring& baseUrl,
                 std::shared_ptr<CI3sLayerReader> reader, std::shared_ptr<detail::CProviderFetch> fetch);

protected:
    // Fetches one resource of the node below the layer folder; the request is
    // the path without its extension, or without its last segment.
    pplx::task<std::wstring> DownloadI3sFile(const std::wstring& path, bool cutAtDot) const;

private:
    void fill(SZKDBShowInfo& info, std::vector<std::wstring>& warnings);

    std::unique_ptr<SZKDBModI3sData> m_i3s;
};

}  // namespace ZKSmartDB
