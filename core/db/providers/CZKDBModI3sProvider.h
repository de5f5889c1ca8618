#pragma once

// One I3S scene layer streamed into a project ("I3S_PROVIDER"): the provider
// keeps a local copy of every document it fetches and, on every camera
// update, walks the node tree from the root: a node whose bounding sphere is
// small enough on screen for its LOD threshold is shown by an assembly of its
// own, a coarser one is refined into its children and withdrawn once every
// child is shown. Node documents are fetched without waiting and polled on
// later camera updates; a failed one is asked again after the providers'
// growing interval, a bounded number of times.
#include <memory>
#include <string>

#include "core/db/model/CZKDBMod.h"
#include "core/db/readers/IZKDBAssetAccessor.h"
#include "core/db/readers/ReadResult.h"
#include "platform/geomodel/CZKIMBoundingBox.h"
#include "platform/geomodel/CZKIMPosition.h"

namespace ZKSmartTool {
class IZKTLI3sNode;
}

namespace ZKSmartDB {

struct SZKDBI3sProviderData;
namespace detail {
class CRetryBackoff;
}

class CZKDBModI3sProvider : public CZKDBMod
{
public:
    using CZKIMPosition = ZKIM::GeometryPrimitiveResource::CZKIMPosition;
    using CZKIMBoundingBox = ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;

    // Failed fetches or reads of one node document in a row before the node is given up.
    static constexpr unsigned kNodeAttempts = 5;

    explicit CZKDBModI3sProvider(ProjInternal* proj);
    ~CZKDBModI3sProvider() override;

    std::wstring GetType() const override;
    pplx::task<std::wstring> GetShowInfo(std::shared_ptr<SZKDBShowInfo> info) override;
    // "baseUrl" and "localProj" of the second object.
    bool LoadForwardInfo(const Json& root, const Json& properties) override;
    bool SaveForwardInfo(Json& root, Json& properties) const override;
    void OnCamera(const ZKSmartPyramid::SZKTLCamera& camera, const ZKSmartTool::SZKTLFrustum& frustum, double viewWidth,
                  double viewHeight) override;
    bool IsLoading() const override;
    void OnRemoveInScene() override;
    void OnAddInScene() override;

    // For a provider outside the update manager's camera set: data path
    // (the layer folder), base URL and local-projection flag, then the layer read.
    bool SetI3sLayer(const std::wstring& path, const std::wstring& baseUrl, bool localProj);
    // Another service: only the provider's own folder is deleted. Nothing
    // without an assembly.
    void ChangeLayerUrl(const std::wstring& baseUrl, bool localProj);
    void ChangeProjMapCenterPt();
    // The middle of the layer extent in WGS 84; false, untouched, in local projection.
    bool GetCenterMapPt(CZKIMPosition& centre) const;
    // What the layer and its nodes are fetched through; the project
    // manager's cloud access unless one is given.
    void SetAssetAccessor(std::shared_ptr<IZKDBAssetAccessor> accessor);
    // Why the last reading of the layer failed, and its warnings.
    SZKDBReadReport GetReadReport() const;

private:
    bool ReadLayer();
    void RemoveInScene();
    pplx::task<std::wstring> DownloadI3sFile(const std::wstring& document) const;
    void SelectNode(ZKSmartTool::IZKTLI3sNode* node, bool& allReady);
    bool CheckNodeValid(ZKSmartTool::IZKTLI3sNode* node);
    bool CheckGeoError(const CZKIMBoundingBox& box, ZKSmartTool::IZKTLI3sNode* node) const;
    CZKDBAss* CreateAssByNode(ZKSmartTool::IZKTLI3sNode* node, const CZKIMBoundingBox& box);
    void RemoveDepthAss(ZKSmartTool::IZKTLI3sNode* node);
    CZKIMBoundingBox nodeBox(ZKSmartTool::IZKTLI3sNode* node) const;
    detail::CRetryBackoff& nodeRetry(ZKSmartTool::IZKTLI3sNode* node);

    std::unique_ptr<SZKDBI3sProviderData> m_i3s;
};

}  // namespace ZKSmartDB
