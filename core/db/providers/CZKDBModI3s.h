#pragma once

// The geometry of one node of an I3S scene layer ("I3SMESH"): its feature
// data, shared resource, textures and geometry buffers are fetched into the
// layer's local copy, decoded by the layer reader and handed to the show data
// with one engine patch id per feature. Never stored.
#include <memory>
#include <string>

#include "core/db/model/CZKDBMod.h"

namespace ZKSmartTool {
class IZKTLI3sNode;
}

namespace ZKSmartDB {

namespace detail {
class CI3sReader;
}

struct SZKDBModI3sData;

class CZKDBModI3s : public CZKDBMod
{
public:
    CZKDBModI3s();
    ~CZKDBModI3s() override;

    std::wstring GetType() const override;
    // "" on success, "i3s feature load error" when no feature data could be
    // read, or the message of another failure ("error" without one).
    pplx::task<std::wstring> GetShowInfo(std::shared_ptr<SZKDBShowInfo> info) override;

    // The node belongs to the reader, which the object keeps alive.
    void SetNode(ZKSmartTool::IZKTLI3sNode* node, const std::wstring& baseUrl,
                 std::shared_ptr<detail::CI3sReader> reader);

protected:
    // Fetches one resource of the node below the layer folder; the request is
    // the path without its extension, or without its last segment.
    pplx::task<std::wstring> DownloadI3sFile(const std::wstring& path, bool cutAtDot) const;

private:
    void fill(SZKDBShowInfo& info);

    std::unique_ptr<SZKDBModI3sData> m_i3s;
};

}  // namespace ZKSmartDB
