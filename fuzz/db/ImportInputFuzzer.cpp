// The outside texts the importers read before anything is written: the
// external files a glTF document names, and the location hierarchy and
// classification of native model components that become folder paths and
// the folder tree. Every URI accepted as in the folder must have no root,
// scheme or ".." part; paths and trees are built without failing.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/db/import/GltfExternalFiles.h"
#include "core/db/import/ImportFolderTree.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace {

void checkUris(const std::string& bytes)
{
    std::vector<std::wstring> uris;
    ZKSmartDB::ListGltfExternalUris(bytes, uris);
    for (const std::wstring& uri : uris) {
        if (!ZKSmartDB::IsUriInFolder(uri))
            continue;
        if (uri.front() == L'/' || uri.find(L':') != std::wstring::npos)
            __builtin_trap();
        const std::wstring wrapped = L"/" + uri + L"/";
        if (wrapped.find(L"/../") != std::wstring::npos || wrapped.find(L"/./") != std::wstring::npos)
            __builtin_trap();
    }
}

void checkTree(const std::string& bytes)
{
    const std::wstring text = CZKTLStrTool::CvtUtf8ToWStr(bytes);
    ZKSmartZkg::SZKLGZkgComp comp;
    comp.properties[L"部位层级"] = text;
    const std::wstring dir = ZKSmartDB::GetCompDir(comp);
    if (!dir.empty() && dir.back() != ZKSmartDB::kDirSeparator)
        __builtin_trap();
    std::set<std::wstring> keys;
    std::size_t begin = 0;
    int order = 0;
    while (begin <= text.size() && keys.size() < 64) {
        const std::size_t end = std::min(text.find(L'\n', begin), text.size());
        ZKSmartZkg::SZKLGZkgComp named;
        named.floorName = text.substr(begin, end - begin);
        named.floorOrder = order++ % 3 - 1;
        named.name = named.floorName;
        keys.insert(ZKSmartDB::MakeCompDirKey(named));
        begin = end + 1;
    }
    ZKSmartTool::CZKTLJson tree;
    ZKSmartDB::AddDirTreeChildren(keys, tree);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    checkUris(bytes);
    checkTree(bytes);
    return 0;
}
