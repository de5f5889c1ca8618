#pragma once

// One 3D Tiles tileset streamed from a server into a project ("3D_TILES"):
// the provider draws nothing itself; on every camera update it selects the
// tiles whose screen-space error fits the view (a tile out of view is not
// refined), gives each one an assembly holding a tile content object, fetches
// the children's contents while a refined tile builds, replaces parents by
// their children only once all of them are built (an "ADD" tile stays with
// its children), loads nested tilesets on demand, and keeps the border areas
// and holes that the editor places on the tileset. A content that fails is
// asked again after a growing number of camera passes; meanwhile its parent
// stands in for all its siblings.
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/db/model/CZKDBMod.h"
#include "core/db/readers/IZKDBAssetAccessor.h"
#include "core/db/readers/ReadResult.h"
#include "core/db/providers/TileBorderRecords.h"
#include "core/db/providers/TilesetSelect.h"
#include "platform/geomodel/CZKIMPosition.h"

namespace ZKSmartUnigine {
class IZKUNSceneManager;
}

namespace ZKSmartDB {

class CZKDBMod3DTile;
class UpdateMgrInternal;
struct SZKDB3DTileProviderData;

namespace detail {
struct STileRecord;
}

class CZKDBMod3DTileProvider : public CZKDBMod
{
public:
    using CZKIMPosition = ZKIM::GeometryPrimitiveResource::CZKIMPosition;
    using CZKIMBoundingBox = ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
    using SZKTLBorderInfo = ZKSmartPyramid::SZKTLBorderInfo;

    explicit CZKDBMod3DTileProvider(ProjInternal* proj);
    ~CZKDBMod3DTileProvider() override;

    std::wstring GetType() const override;
    pplx::task<std::wstring> GetShowInfo(std::shared_ptr<SZKDBShowInfo> info) override;
    // Only the second object is read or written: "baseUrl", "borderInfos",
    // "flatten3DTiles" and "holeInfos".
    bool LoadForwardInfo(const Json& root, const Json& properties) override;
    bool SaveForwardInfo(Json& root, Json& properties) const override;
    void OnCamera(const ZKSmartPyramid::SZKTLCamera& camera, const ZKSmartTool::SZKTLFrustum& frustum, double viewWidth,
                  double viewHeight) override;
    bool IsLoading() const override;
    void OnRemoveInScene() override;
    void OnAddInScene() override;

    // How long a tile content's fetch may take before it counts as failed.
    void SetRequestTimeout(std::chrono::milliseconds limit);
    // What the tileset, its nested tilesets and contents are fetched
    // through; the project manager's cloud access unless one is given.
    void SetAssetAccessor(std::shared_ptr<IZKDBAssetAccessor> accessor);
    // Why the last reading of the tileset failed, and its warnings.
    SZKDBReadReport GetReadReport() const;

    // For a provider outside the update manager's camera set: the folder
    // (ending with "/") and the base URL, then the tileset read.
    bool Set3DTileUrl(const std::wstring& path, const std::wstring& baseUrl);
    // Extents of the root tile's box, before any transform.
    double Get3DTileLength() const;
    double Get3DTileWidth() const;
    // Centre of the root box in degrees, height 0.
    CZKIMPosition Get3DTileCenterMapPt() const;
    // After the project's centre moved: the tileset is read again.
    void ChangeProjMapCenterPt();
    // Another copy of the tileset: only the provider's own folder is deleted,
    // border areas go with the old copy, holes stay.
    void Change3DTileUrl(const std::wstring& baseUrl);

    // Border areas in scene coordinates, one per index; an area with fewer
    // than three points or a negative height removes the GUID's area.
    void SetBorderInfoAry(const std::vector<SZKFTGuid>& guids, const std::vector<SZKTLBorderInfo>& borders);
    void SetBorderFlatten(const std::vector<SZKFTGuid>& guids, bool flatten);
    void SetBorderSelected(const std::vector<SZKFTGuid>& guids, bool selected);
    std::map<SZKFTGuid, SZKDBBorderInfoWrapper> GetBorderInfoWrapper() const;
    // The ring is closed and made counter-clockwise; a GUID given again
    // replaces its hole. False with fewer than three points or a negative height.
    bool AddHole(const SZKFTGuid& guid, const ZKSmartPyramid::SZKTLHoleInfo& info, bool haveWall);
    void RemoveHole(const SZKFTGuid& guid);
    void GetAllHole(std::vector<SZKFTGuid>& guids) const;
    bool GetHoleInfo(const SZKFTGuid& guid, ZKSmartPyramid::SZKTLHoleInfo& info, bool& haveWall) const;
    void RefreshHole();

private:
    // What a camera pass learnt of a subtree: whether all of it can be shown,
    // and whether some content of it failed.
    struct SPassState
    {
        bool ready = true;
        bool failed = false;
    };
    enum class EOwn { shown, loading, failed };

    bool ReadTileset();
    void RemoveInScene();
    void SelectCurTile(const ZKSmartTool::CZKTLCesiumTile& tile, detail::STileRecord& record, SPassState& state,
                       const std::wstring& baseDir);
    void SelectNestedTile(const ZKSmartTool::CZKTLCesiumTile& tile, const detail::STileRecord& record,
                          SPassState& state);
    // Whether the tile's box meets the view volume of the pass.
    bool InView(const ZKSmartTool::CZKTLCesiumTile& tile, detail::STileRecord& record);
    // While a refined tile builds: the contents of its children are fetched,
    // a bounded number at a time.
    void PrefetchChildren(const ZKSmartTool::CZKTLCesiumTile& tile, detail::STileRecord& record,
                          const std::wstring& baseDir);
    // The tile's own content: built when it has none, ended when its build
    // has, made again once a failed one's wait is over.
    EOwn Own(const ZKSmartTool::CZKTLCesiumTile& tile, detail::STileRecord& record);
    // The build of a tile assembly, handed back to the update manager when it ends.
    pplx::task<std::wstring> StartBuild(CZKDBAss* ass);
    void RemoveChildren(const ZKSmartTool::CZKTLCesiumTile& tile, detail::STileRecord& record);
    CZKDBAss* CreateAssByTile(const ZKSmartTool::CZKTLCesiumTile& tile, const detail::STileRecord& record);
    void RemoveAss(CZKDBAss* ass);
    void RemoveDepthAss(const ZKSmartTool::CZKTLCesiumTile& tile, detail::STileRecord& record);
    SZKDBSubTilesetLoad CreateTilesetTask(const ZKSmartTool::CZKTLCesiumTile& tile, const std::wstring& file);
    // The tile's box in scene coordinates, cached.
    const CZKIMBoundingBox& SceneBox(const ZKSmartTool::CZKTLCesiumTile& tile, detail::STileRecord& record);

    void SetBorderInfoWrapperAry(const std::vector<SZKDBBorderInfoWrapper>& list);
    void SelectModsByBorderInfo(const SZKTLBorderInfo& border, std::set<CZKDBMod3DTile*>& mods);
    void SelectBorderGuidsByBorderInfo(const SZKTLBorderInfo& border, std::set<SZKFTGuid>& guids);
    void AddHoleSpatial(const SZKFTGuid& guid);
    void RemoveHoleSpatial(const SZKFTGuid& guid);
    void SelectMod3DTileByBox(const CZKIMBoundingBox& box, std::set<CZKDBMod3DTile*>& mods);
    void SelectHoleByBox(const CZKIMBoundingBox& box, std::set<SZKFTGuid>& guids);
    // The live areas leave the engine and the index.
    void ClearLiveBorders();

    ZKSmartUnigine::IZKUNSceneManager* sceneManager() const;
    // The object path with one final "/".
    std::wstring folder() const;

    std::unique_ptr<SZKDB3DTileProviderData> m_provider;
    // The camera position of the current pass, in the project's frame.
    ZKSmartPyramid::SZKTLCamera m_camera;
    // The view volume of the current pass, in the engine's frame.
    ZKSmartTool::SZKTLFrustum m_frustum;
    double m_viewHeight = 0.0;
    UpdateMgrInternal* m_update = nullptr;
};

}  // namespace ZKSmartDB
