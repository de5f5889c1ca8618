// The resolution of tile content URIs and the escaping of request paths over
// arbitrary text: the first line is the tileset folder, the rest the URI. A
// resolved path must stay inside the provider folder and an escaped request
// must keep to the characters of a URL path.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/db/providers/detail/ProviderPaths.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "core/tool/util/UrlEscape.h"

namespace {

bool staysInside(const std::wstring& path)
{
    if (path.empty() || path.front() == L'/' || path.find(L'\\') != std::wstring::npos ||
        path.find(L'\0') != std::wstring::npos)
        return false;
    std::size_t from = 0;
    while (from <= path.size()) {
        std::size_t end = path.find(L'/', from);
        if (end == std::wstring::npos)
            end = path.size();
        const std::wstring segment = path.substr(from, end - from);
        if (segment.empty() || segment == L"." || segment == L"..")
            return false;
        from = end + 1;
    }
    return true;
}

bool isUrlPath(const std::wstring& escaped)
{
    for (wchar_t c : escaped)
        if (c <= 32 || c >= 127 || c == L'?' || c == L'#' || c == L'\\')
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::size_t line = text.find('\n');
    const std::wstring baseDir = CZKTLStrTool::CvtUtf8ToWStr(text.substr(0, line));
    const std::wstring uri = CZKTLStrTool::CvtUtf8ToWStr(line == std::string::npos ? std::string() : text.substr(line + 1));
    std::wstring resolved;
    if (ZKSmartDB::ResolveContentPath(uri, baseDir, resolved) && staysInside(baseDir) && !staysInside(resolved))
        __builtin_trap();
    if (!isUrlPath(ZKSmartTool::EscapeRequestPath(uri)))
        __builtin_trap();
    ZKSmartDB::CutAtExtension(uri);
    ZKSmartDB::CutAtLastSegment(uri);
    return 0;
}
