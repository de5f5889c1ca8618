#pragma once

// The content of one 3D Tiles tile (glTF, GLB or b3dm): fetched into the
// provider's folder, read, moved from earth-centred into scene coordinates
// and handed to the show data with its images and batch patch ids. It also
// carries the GUIDs of the provider's border areas and holes that overlap it
// and applies them to its textured engine materials.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/db/model/CZKDBMod.h"
#include "core/db/providers/ShowWarnings.h"
#include "platform/geomodel/CZKIMPosition.h"

namespace ZKSmartTool {
class CZKTLGltfSence;
}

namespace ZKSmartDB {

struct SZKDBMod3DTileData;

namespace detail {
class CFetchDeadline;
class CProviderFetch;
}  // namespace detail

class CZKDBMod3DTile : public CZKDBMod, public CZKDBShowWarnings
{
public:
    CZKDBMod3DTile();
    ~CZKDBMod3DTile() override;

    std::wstring GetType() const override;
    // "" on success, else the fetch's failure, "path empty", "local path
    // empty", why the content is not whole, "load gltf error" or "load gltf
    // rel error"; the show data is filled only on success. A fetched file
    // that does not read is deleted, so that the next try fetches it again.
    // Buffers and images that could not be fetched or read are warnings
    // (GetShowWarnings): the tile is shown without them.
    pplx::task<std::wstring> GetShowInfo(std::shared_ptr<SZKDBShowInfo> info) override;
    bool OnMat(ZKSmartUnigine::CZKUNMat& material, const ZKSmartPyramid::SZKTLMat& description) override;

    // url is relative to the base URL and begins with "/"; the data path is
    // the provider folder followed by url without its "/".
    void SetUrl(const std::wstring& baseUrl, const std::wstring& url);
    // Content into earth-centred coordinates, or into scene coordinates when flattened.
    void SetCartesianTransf(const CZKIMTransf& transf);
    void SetCenterMapPt(const ZKIM::GeometryPrimitiveResource::CZKIMPosition& centre);
    void SetIsFlatten3DTiles(bool flatten);
    // The provider's fetches and the time-out of the content's fetch (none without).
    void SetFetch(std::shared_ptr<detail::CProviderFetch> fetch, std::shared_ptr<detail::CFetchDeadline> deadline);

    // The GUID sets are copied in and out under the object's own lock, so
    // the engine thread's material calls never meet a half-made set.
    std::set<SZKFTGuid> GetBorderGuidSet() const;
    void SetBorderGuidSet(const std::set<SZKFTGuid>& guids);
    void GetHoleGuidSet(std::set<SZKFTGuid>& guids) const;
    void SetHoleGuidSet(const std::set<SZKFTGuid>& guids);
    void AddHoleGuid(const SZKFTGuid& guid);
    void RemoveHoleGuid(const SZKFTGuid& guid);

    // Re-apply the border areas or holes to the engine materials that took
    // the object's own images.
    void RefreshRelBorder();
    void RefreshHole();

private:
    // A buffer or image file of a text glTF: the name the content gives it and the project path it is stored at.
    struct SExternalFile
    {
        std::wstring name;
        std::wstring stored;
        bool image = false;
    };
    // The fetches of a text glTF's buffers and images that lie in the provider folder, one per file.
    std::vector<pplx::task<std::wstring>> fetchExternalFiles(ProjInternal& proj, const ZKSmartTool::CZKTLGltfSence& scene,
                                                             const std::wstring& path,
                                                             std::vector<SExternalFile>& files) const;
    std::wstring fill(ProjInternal& proj, ZKSmartTool::CZKTLGltfSence& scene, SZKDBShowInfo& info,
                      std::vector<std::wstring>& warnings);
    // The engine patch id of each batch, in batch order; the batch GUIDs become the drawn components.
    std::vector<std::int32_t> registerBatches(const ZKSmartTool::CZKTLGltfSence& scene);

    std::unique_ptr<SZKDBMod3DTileData> m_tile;
};

}  // namespace ZKSmartDB
