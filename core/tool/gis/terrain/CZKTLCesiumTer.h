#pragma once

#include <string>
#include <vector>

#include "core/tool/gis/terrain/IZKTLCesiumTer.h"
#include "platform/format/CZKFTInStream.h"

namespace ZKSmartTool {

class CZKTLCesiumTerMgr;

// One node of the terrain quadtree. It owns its children.
class CZKTLCesiumTer : public IZKTLCesiumTer
{
public:
    CZKTLCesiumTer(CZKTLCesiumTerMgr* manager, const SZKTLCesiumTileKey& key, float minHeight, float maxHeight);
    ~CZKTLCesiumTer() override;
    CZKTLCesiumTer(const CZKTLCesiumTer&) = delete;
    CZKTLCesiumTer& operator=(const CZKTLCesiumTer&) = delete;

    // A file that does not open or holds no usable tile is deleted.
    bool LoadTerFile(const std::wstring& path) override;
    // A flat tile at height 0, built in memory; false when it could not be made.
    bool CreateFlatTer() override;
    bool IsLoaded() override;
    ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox GetBox() override;
    ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox GetDegreeBox() override;
    double GetGeometricError() override;
    std::vector<IZKTLCesiumTer*>& GetSubTerAry(bool create) override;
    SZKTLCesiumTileKey& GetTileKey() override;
    std::wstring GetTileFile() override;
    SZKTLCesiumTileKey GetFlipKey() override;
    IZKTLCesiumTerMgr* GetTerMgr() override;
    std::vector<SZKTLCesiumLodInfo> GetLodInfo() override;
    SZKTLCesiumTerBuffer& GetTerBuffer() override;
    std::wstring GetImageKey(SZKTLCesiumTileKey key) override;

    const SZKTLCesiumRect& GetRect() const { return m_rect; }

private:
    // Decodes the tile, adds its skirted mesh to the box and marks the node loaded.
    bool LoadTerStream(ZKSmartFormat::CZKFTInStream& stream);

    CZKTLCesiumTerMgr* m_manager;
    SZKTLCesiumTileKey m_key;
    SZKTLCesiumTerBuffer m_terBuffer;
    float m_minHeight;
    float m_maxHeight;
    double m_geometricError;
    bool m_loaded = false;
    std::vector<IZKTLCesiumTer*> m_children;
    SZKTLCesiumRect m_rect;
    ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox m_box;
};

}  // namespace ZKSmartTool
