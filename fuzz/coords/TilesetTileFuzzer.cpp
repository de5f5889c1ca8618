/*
 * Turns bytes into wide text, JSON and a tile in turn; the saved form is compared with nothing, so
 * only a crash or sanitizer report marks a bad input.
 */
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/tool/gis/CZKTLCesiumTile.h"
#include "core/tool/util/CZKTLStrTool.h"

// Reads arbitrary JSON as a tile object and writes the result back.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    ZKSmartTool::CZKTLJson document;
    ZKSmartTool::CZKTLJson::Parse(CZKTLStrTool::CvtUtf8ToWStr(text), document);
    ZKSmartTool::CZKTLCesiumTile tile;
    const ZKSmartTool::CZKTLJson& readOnly = document;
    // No parse result is checked before this, so LoadTile also meets whatever malformed text
    // leaves.
    if (tile.LoadTile(readOnly, ZKSmartTool::CZKTLCesiumTile::Transf())) {
        ZKSmartTool::CZKTLJson saved;
        tile.SaveTile(saved);
    }
    return 0;
}
