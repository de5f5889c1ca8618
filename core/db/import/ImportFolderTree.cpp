/*
 * Turns components into folder paths and ordered keys, and a set of such keys into a nested JSON
 * tree. The key text links the two halves: keyPart writes one level of it and insertKey takes it
 * apart again, so a change to the marks or the separator has to reach both. AddDirTreeChildren
 * first merges the keys into a temporary DirNode tree and only then lets addChildren sort and
 * write it, because siblings can be ordered only once they are all known.
 */
#include "core/db/import/ImportFolderTree.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <tuple>
#include <vector>

namespace ZKSmartDB {

namespace {

constexpr const wchar_t* kLocationKey = L"部位层级";
constexpr const wchar_t* kOrderMark = L"$@";
// Marks the component level of a key. siblingLess compares after narrowing to 32 bits, so an order
// of -1 would count as this value too.
constexpr std::uint32_t kLeafOrder = 4294967295u;

// Every part between the separators, empty ones included.
std::vector<std::wstring> split(const std::wstring& text, const std::wstring& separator)
{
    // The result has at least one part: an empty text gives one empty string, which lets
    // GetCompDir call front() without a test.
    std::vector<std::wstring> parts;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = text.find(separator, begin);
        parts.push_back(text.substr(begin, end == std::wstring::npos ? std::wstring::npos : end - begin));
        if (end == std::wstring::npos)
            return parts;
        begin = end + separator.size();
    }
}

std::wstring joinLevels(const std::vector<std::wstring>& levels)
{
    std::wstring path;
    for (const std::wstring& level : levels) {
        if (!level.empty())
            path += level + kDirSeparator;
    }
    return path;
}

struct DirNode
{
    std::wstring name;
    // Names from the root down to this node, each followed by the separator.
    std::wstring dir;
    std::int64_t order = 0;
    std::vector<std::unique_ptr<DirNode>> children;
};

// Walks down one level per part, reusing a child of the same name, so keys with a common beginning
// share their nodes. The first key to reach a node fixes its order; a different order in a later
// key is ignored.
void insertKey(DirNode& root, const std::wstring& key)
{
    DirNode* node = &root;
    std::wstring rest = key;
    while (!rest.empty()) {
        const std::size_t end = rest.find(kDirSeparator);
        const std::wstring part = rest.substr(0, end);
        rest = end == std::wstring::npos ? std::wstring() : rest.substr(end + 1);
        const std::vector<std::wstring> fields = split(part, kOrderMark);
        // A part without exactly one mark adds no node, and the next level then hangs under the
        // current one.
        if (fields.size() != 2)
            continue;
        auto found = std::find_if(node->children.begin(), node->children.end(),
                                  [&](const std::unique_ptr<DirNode>& child) { return child->name == fields[0]; });
        if (found == node->children.end()) {
            auto child = std::make_unique<DirNode>();
            child->name = fields[0];
            // Read as 64 bits because 4294967295 does not fit a signed 32-bit number; text without
            // digits gives 0.
            child->order = std::wcstoll(fields[1].c_str(), nullptr, 10);
            child->dir = node->dir + fields[0] + kDirSeparator;
            node->children.push_back(std::move(child));
            // push_back may move the vector's storage, so the iterator has to be taken again.
            found = node->children.end() - 1;
        }
        node = found->get();
    }
}

// Ordered siblings first by order, then the leaves (order 4294967295) by
// name; names break ties, so the order is strict and total.
bool siblingLess(const std::unique_ptr<DirNode>& a, const std::unique_ptr<DirNode>& b)
{
    const auto key = [](const DirNode& node) {
        const auto order = static_cast<std::uint32_t>(node.order);
        const bool leaf = order == kLeafOrder;
        // false sorts before true: (false, 2, "B") comes before (true, 0, "A").
        return std::make_tuple(leaf, leaf ? 0u : order, std::cref(node.name));
    };
    return key(*a) < key(*b);
}

void addChildren(DirNode& node, ZKSmartTool::CZKTLJson& json)
{
    std::stable_sort(node.children.begin(), node.children.end(), siblingLess);
    ZKSmartTool::CZKTLJson array = json[L"children"];
    for (const auto& child : node.children) {
        ZKSmartTool::CZKTLJson item = array.AryPushBack();
        item[L"name"] = child->name;
        item[L"dir"] = child->dir;
        // Decided by the children and not by the order value, which serves only for sorting.
        item[L"isLeaf"] = child->children.empty();
        if (!child->children.empty())
            addChildren(*child, item);
    }
}

std::wstring keyPart(const std::wstring& name, long long order)
{
    // "F1" with order 2 gives "F1$@2" and the separator.
    return name + kOrderMark + std::to_wstring(order) + kDirSeparator;
}

}  // namespace

std::wstring GetCompDir(const ZKSmartZkg::SZKLGZkgComp& comp)
{
    const auto location = comp.properties.find(kLocationKey);
    if (location == comp.properties.end())
        return joinLevels({comp.floorName, comp.specialty.name, comp.mainType.name, comp.subType.name, comp.name});
    std::vector<std::wstring> levels;
    for (const std::wstring& item : split(location->second, L"@")) {
        // "0^A$1@1^B$2" splits at "@" into two items, loses the text from "$" on, and yields the
        // levels A and B. An item without "^" adds no level.
        const std::vector<std::wstring> named = split(split(item, L"$").front(), L"^");
        if (named.size() > 1)
            levels.push_back(named[1]);
    }
    return joinLevels(levels);
}

std::wstring MakeCompDirKey(const ZKSmartZkg::SZKLGZkgComp& comp)
{
    // The location property plays no part here, and an empty name keeps its level, unlike in
    // GetCompDir.
    return keyPart(comp.floorName, comp.floorOrder) + keyPart(comp.specialty.name, comp.specialty.order) +
           keyPart(comp.mainType.name, comp.mainType.order) + keyPart(comp.subType.name, comp.subType.order) +
           keyPart(comp.name, kLeafOrder);
}

void AddDirTreeChildren(const std::set<std::wstring>& keys, ZKSmartTool::CZKTLJson& tree)
{
    DirNode root;
    for (const std::wstring& key : keys)
        insertKey(root, key);
    // Without a node, `tree` gets no "children" entry.
    if (!root.children.empty())
        addChildren(root, tree);
}

}  // namespace ZKSmartDB
