#pragma once

// A tiled model that this system wrote into the project's resources
// ("ZKTILE_PROVIDER"): a "tileset.json" with b3dm or glTF tiles, streamed like
// 3D Tiles by screen-space error, each tile shown as a mesh object placed by
// its tile transform and the provider's own transform.
#include <memory>
#include <string>

#include "core/db/model/CZKDBMod.h"
#include "core/db/providers/TilesetSelect.h"
#include "core/db/readers/ReadResult.h"

namespace ZKSmartDB {

struct SZKDBZKTileProviderData;

namespace detail {
struct STileRecord;
}

class CZKDBModZKTileProvider : public CZKDBMod
{
public:
    explicit CZKDBModZKTileProvider(ProjInternal* proj);
    ~CZKDBModZKTileProvider() override;

    std::wstring GetType() const override;
    pplx::task<std::wstring> GetShowInfo(std::shared_ptr<SZKDBShowInfo> info) override;
    // No keys of its own.
    bool LoadForwardInfo(const Json& root, const Json& properties) override;
    bool SaveForwardInfo(Json& root, Json& properties) const override;
    void OnCamera(const ZKSmartPyramid::SZKTLCamera& camera, const ZKSmartTool::SZKTLFrustum& frustum, double viewWidth,
                  double viewHeight) override;
    bool IsLoading() const override;
    void OnRemoveInScene() override;
    void OnAddInScene() override;

    // The resource path of the set's "tileset.json"; true when it was read
    // and its root has a box, which becomes the object's border.
    bool SetTilesetPath(const std::wstring& path);
    // After the object moved: every loaded tile is placed again, with its own
    // tile transform, without being reloaded.
    void RefreshTileTransf();
    // Why the last reading of the tileset failed, and its warnings.
    SZKDBReadReport GetReadReport() const;

private:
    bool ReadTileset();
    void RemoveInScene();
    void SelectCurTile(const ZKSmartTool::CZKTLCesiumTile& tile, detail::STileRecord& record, bool& ready,
                       const std::wstring& baseDir);
    CZKDBAss* CreateAssByTile(const ZKSmartTool::CZKTLCesiumTile& tile, detail::STileRecord& record);
    pplx::task<std::wstring> PrepareAss(CZKDBAss* ass);
    void RemoveDepthAss(const ZKSmartTool::CZKTLCesiumTile& tile, detail::STileRecord& record);
    SZKDBSubTilesetLoad CreateTilesetTask(const ZKSmartTool::CZKTLCesiumTile& tile, const std::wstring& file);
    // The folder of the set's "tileset.json", relative to the resource root.
    std::wstring setFolder() const;

    std::unique_ptr<SZKDBZKTileProviderData> m_tiles;
};

}  // namespace ZKSmartDB
