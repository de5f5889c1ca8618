#pragma once

#include <memory>
#include <string>

#include "core/tool/gis/CZKTLCesiumTile.h"

namespace ZKSmartTool {

// One 3D Tiles "tileset.json" document: its asset version, the glTF up axis and
// the root tile.
class CZKTLCesiumTileset
{
public:
    CZKTLCesiumTileset();
    CZKTLCesiumTileset(const CZKTLCesiumTileset& other);
    ~CZKTLCesiumTileset();
    CZKTLCesiumTileset& operator=(const CZKTLCesiumTileset& other);

    // Loads into the root tile: its current transform places the whole tree and
    // loaded sub-tiles are appended after those it already holds.
    bool LoadFile(const std::wstring& path);
    // False when the file cannot be written completely.
    bool SaveFile(const std::wstring& path) const;

    void SetVer(const std::wstring& version);
    std::wstring GetVer() const;
    void EnableZUpAxis(bool zUp);
    bool IsZUpAxis() const;
    CZKTLCesiumTile& GetRootTile();
    const CZKTLCesiumTile& GetRootTile() const;

private:
    struct Data;
    std::unique_ptr<Data> m_data;
};

}  // namespace ZKSmartTool
