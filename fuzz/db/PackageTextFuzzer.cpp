// The texts of a project-data package the import reads: the attribute text of
// installation items ("name:value$...") and the location tree "buwei.xml".
// Every property is stored under its own name; every location path ends with
// the separator and begins with its parent's path.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/db/import/CZKDBVxmImport.h"
#include "core/db/import/SZKDBAttrTables.h"
#include "core/engine/wrap/xml/CZKUNXml.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace {

void checkTree(ZKSmartTool::CZKTLJson node, const std::wstring& parentDir)
{
    ZKSmartTool::CZKTLJson children = node[L"children"];
    for (unsigned long long i = 0; i < children.GetArySize(); ++i) {
        ZKSmartTool::CZKTLJson child = children[i];
        const std::wstring dir = child[L"dir"];
        if (dir.empty() || dir.back() != L'\u260E' || dir.compare(0, parentDir.size(), parentDir) != 0)
            __builtin_trap();
        if (child[L"isLeaf"].AsBool() == child.HasObjKey(L"children"))
            __builtin_trap();
        checkTree(child, dir);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::wstring text = CZKTLStrTool::CvtUtf8ToWStr(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    if (data[0] % 2 == 0) {
        ZKSmartDB::BimPropertyMap props;
        ZKSmartDB::ParseAttrText(text, props);
        for (const auto& [key, property] : props)
            if (property.name != key || key.find(L'$') != std::wstring::npos)
                __builtin_trap();
        return 0;
    }
    ZKSmartUnigine::CZKUNXml xml;
    if (!xml.Parse(text) || xml.GetNumChildren() == 0)
        return 0;
    ZKSmartTool::CZKTLJson root;
    root[L"dir"] = L"";
    ZKSmartDB::CZKDBVxmImport::BuildDirTree(std::wstring(), xml.GetChild(0), root);
    checkTree(root, std::wstring());
    return 0;
}
