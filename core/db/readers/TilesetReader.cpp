/*
 * Loads a tileset document into its model and turns a failed load into an error and an unfamiliar
 * asset version into a warning.
 */
#include "core/db/readers/TilesetReader.h"

namespace ZKSmartDB {

SZKDBReadResult<ZKSmartTool::CZKTLCesiumTileset> ReadTilesetFile(const std::wstring& absPath)
{
    SZKDBReadResult<ZKSmartTool::CZKTLCesiumTileset> result;
    if (absPath.empty() || !result.model.LoadFile(absPath)) {
        // A failed load may leave the model half filled, so an empty one goes back with the error.
        result.model = ZKSmartTool::CZKTLCesiumTileset();
        result.Fail(L"the tileset cannot be read: no JSON document, no asset version or no root tile with a bounding volume");
        return result;
    }
    const std::wstring version = result.model.GetVer();
    if (version != L"1.0" && version != L"1.1")
        result.Warn(L"tileset version \"" + version + L"\", read as 1.0");
    return result;
}

}  // namespace ZKSmartDB
