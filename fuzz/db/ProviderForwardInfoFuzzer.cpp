// The saved forms of the streaming providers read from arbitrary JSON text,
// as a stored or synchronised row would bring them, and written back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/db/providers/CZKDBMod3DTileProvider.h"
#include "core/db/providers/CZKDBModI3sProvider.h"
#include "core/tool/util/CZKTLJson.h"
#include "core/tool/util/CZKTLStrTool.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ZKSmartTool::CZKTLJson json;
    ZKSmartTool::CZKTLJson::Parse(
        CZKTLStrTool::CvtUtf8ToWStr(std::string(reinterpret_cast<const char*>(data), size)), json);
    const ZKSmartTool::CZKTLJson& properties = json;
    ZKSmartDB::CZKDBMod3DTileProvider tileset(nullptr);
    tileset.LoadForwardInfo(properties, properties);
    ZKSmartTool::CZKTLJson saved;
    tileset.SaveForwardInfo(saved, saved);
    ZKSmartDB::CZKDBModI3sProvider layer(nullptr);
    layer.LoadForwardInfo(properties, properties);
    layer.SaveForwardInfo(saved, saved);
    return 0;
}
