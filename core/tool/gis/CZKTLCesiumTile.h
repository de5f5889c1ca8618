#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/tool/util/CZKTLJson.h"
#include "platform/format/SZKFTGuid.h"
#include "platform/geomodel/CZKIMBoundingBox.h"
#include "platform/geomodel/CZKIMTransf.h"

namespace ZKSmartTool {

class CZKTLCesiumTileset;

// One tile of a 3D Tiles tileset with its sub-tree. The bounding volume is kept
// as an axis-aligned box in the tile's own frame (after its transform).
class CZKTLCesiumTile
{
public:
    using Box = ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
    using Transf = ZKIM::GeometryPrimitiveResource::CZKIMTransf;

    CZKTLCesiumTile();
    // Copies every value and both links and deep-copies the sub-tree.
    CZKTLCesiumTile(const CZKTLCesiumTile& other);
    ~CZKTLCesiumTile();
    CZKTLCesiumTile& operator=(const CZKTLCesiumTile& other);

    // Reads a tile object and its sub-tree; `parentTransf` is the accumulated
    // transform of the parent. Children that do not load are skipped.
    bool LoadTile(const CZKTLJson& tile, const Transf& parentTransf);
    bool SaveTile(CZKTLJson& tile) const;

    void SetBox(const Box& box);
    Box GetBox() const;
    void SetGeometricError(double error);
    double GetGeometricError() const;
    void EnableReplaceRefine(bool replace);
    bool IsReplaceRefine() const;
    void SetContentUri(const std::wstring& uri);
    const std::wstring& GetContentUri() const;
    // The tile's own transform relative to its parent.
    void SetTransf(const Transf& transf);
    Transf GetTransf() const;
    void SetContentCompGuid(const ZKSmartFormat::SZKFTGuid& guid);
    ZKSmartFormat::SZKFTGuid GetContentCompGuid() const;

    // Appends a deep copy whose parent is this tile.
    void AddSubTile(const CZKTLCesiumTile& tile);
    const std::vector<CZKTLCesiumTile*>& GetSubTileAry() const;
    CZKTLCesiumTile* GetParentTile() const;
    // The owning tileset of this tile or of the nearest ancestor that has one.
    CZKTLCesiumTileset* GetOwnTileset() const;

private:
    friend class CZKTLCesiumTileset;
    struct Data;

    void setOwnTileset(CZKTLCesiumTileset* tileset);
    void copySubTiles(const CZKTLCesiumTile& other);
    void releaseSubTiles();

    std::unique_ptr<Data> m_data;
};

}  // namespace ZKSmartTool
