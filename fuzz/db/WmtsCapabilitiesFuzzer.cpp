// Reads arbitrary bytes as the WMTS capabilities document of a map service,
// with the options of a few map URLs.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/db/readers/WmtsCapabilities.h"
#include "core/tool/util/CZKTLStrTool.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ZKSmartUnigine::CZKUNXml root;
    if (!root.Parse(CZKTLStrTool::CvtUtf8ToWStr(std::string(reinterpret_cast<const char*>(data), size))))
        return 0;
    for (const wchar_t* url : {L"http://h/w?layer=L&tilematrixset=S", L"http://h/w?layer=L&tilematrixset=S&localproj",
                               L"http://h/w?layer=L&tilematrixset=S&topleftcornerexchange&dpi=-1"}) {
        ZKSmartDB::SZKDBTileMatrixSet set;
        ZKSmartDB::ReadWmtsCapabilities(root, ZKSmartDB::ReadWmtsOptions(url), set);
    }
    return 0;
}
