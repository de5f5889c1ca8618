/*
 * Lists the files a glTF model refers to by URI and tests whether a URI is a plain relative path
 * below its folder. The input may be JSON text or the binary container, whose first chunk is read
 * as the JSON. The listed URIs are returned as written; the path test is a separate step.
 */
#include "core/db/import/GltfExternalFiles.h"

#include <cstdint>
#include <cstring>

#include "core/tool/util/CZKTLJson.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartDB {

namespace {

constexpr std::size_t kGlbHeader = 12;
constexpr std::size_t kChunkHeader = 8;

}  // namespace

bool ListGltfExternalUris(const std::string& bytes, std::vector<std::wstring>& uris)
{
    std::string text = bytes;
    if (bytes.compare(0, 4, "glTF") == 0) {
        if (bytes.size() < kGlbHeader + kChunkHeader)
            return false;
        std::uint32_t length = 0;
        std::memcpy(&length, bytes.data() + kGlbHeader, sizeof(length));
        // The size test above keeps this subtraction from wrapping, and nothing is added to
        // length, so a huge value is refused too.
        if (length > bytes.size() - kGlbHeader - kChunkHeader)
            return false;
        text = bytes.substr(kGlbHeader + kChunkHeader, length);
    }
    ZKSmartTool::CZKTLJson json;
    ZKSmartTool::CZKTLJson::Parse(CZKTLStrTool::CvtUtf8ToWStr(text), json);
    if (!json.IsObject())
        return false;
    for (const wchar_t* kind : {L"buffers", L"images"}) {
        const ZKSmartTool::CZKTLJson list = json[kind];
        for (unsigned long long i = 0; i < list.GetArySize(); ++i) {
            const std::wstring uri = list[i][L"uri"].AsStr();
            // A data URI carries its content inline and names no file.
            if (!uri.empty() && uri.compare(0, 5, L"data:") != 0)
                uris.push_back(uri);
        }
    }
    return true;
}

bool IsUriInFolder(const std::wstring& uri)
{
    // Percent signs are refused because the parts are compared undecoded: "%2e%2e" would otherwise
    // pass as an ordinary name.
    if (uri.empty() || uri.front() == L'/' || uri.find_first_of(L":\\%") != std::wstring::npos ||
        uri.find(L'\0') != std::wstring::npos)
        return false;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = uri.find(L'/', begin);
        const std::wstring part = uri.substr(begin, end == std::wstring::npos ? std::wstring::npos : end - begin);
        // "textures/a.png" passes; "a/../b", "a//b" and a trailing slash do not.
        if (part.empty() || part == L"." || part == L"..")
            return false;
        if (end == std::wstring::npos)
            return true;
        begin = end + 1;
    }
}

}  // namespace ZKSmartDB
