// Folder paths and the folder tree of imported components.
#include <gtest/gtest.h>

#include "core/db/import/ImportFolderTree.h"

namespace ImportTest {
namespace {

using ZKSmartDB::AddDirTreeChildren;
using ZKSmartDB::GetCompDir;
using ZKSmartDB::MakeCompDirKey;

// The three classification levels are fixed with order 0, so keys built from these components
// differ only by floor, floor order and name.
ZKSmartZkg::SZKLGZkgComp Comp(const std::wstring& floor, int floorOrder, const std::wstring& name)
{
    ZKSmartZkg::SZKLGZkgComp comp;
    comp.floorName = floor;
    comp.floorOrder = floorOrder;
    comp.specialty = {L"S", 0};
    comp.mainType = {L"M", 0};
    comp.subType = {L"T", 0};
    comp.name = name;
    return comp;
}

TEST(FolderTree, PathComesFromTheLocationHierarchyWhenGiven)
{
    auto comp = Comp(L"F1", 0, L"n");
    EXPECT_EQ(GetCompDir(comp), L"F1☎S☎M☎T☎n☎");
    // Entries are separated by "@", and the folder name is the text between "^" and "$": "a^Floor
    // 1$x" yields "Floor 1". The classification and the component name then no longer appear in
    // the path.
    comp.properties[L"部位层级"] = L"a^Floor 1$x@b^Zone A$y";
    EXPECT_EQ(GetCompDir(comp), L"Floor 1☎Zone A☎");
    // One entry has no "^" and the other has nothing after it, so neither gives a folder. The
    // result is empty rather than a return to the classification path.
    comp.properties[L"部位层级"] = L"plain@c^";
    EXPECT_EQ(GetCompDir(comp), L"");
}

TEST(FolderTree, SiblingsSortByOrderAndLeavesByName)
{
    std::set<std::wstring> keys;
    for (const auto& [floor, order] : std::vector<std::pair<std::wstring, int>>{{L"F2", 2}, {L"F0", 0}, {L"F1", 1}})
        keys.insert(MakeCompDirKey(Comp(floor, order, L"x")));
    keys.insert(MakeCompDirKey(Comp(L"F0", 0, L"c")));
    keys.insert(MakeCompDirKey(Comp(L"F0", 0, L"a")));
    ZKSmartTool::CZKTLJson tree;
    tree[L"name"] = L"model";
    AddDirTreeChildren(keys, tree);

    const auto floors = tree[L"children"];
    // Five keys give three floors, because the components x, c and a of F0 share one branch.
    ASSERT_EQ(floors.GetArySize(), 3u);
    EXPECT_EQ(floors[0][L"name"].AsStr(), L"F0");
    EXPECT_EQ(floors[1][L"name"].AsStr(), L"F1");
    EXPECT_EQ(floors[2][L"name"].AsStr(), L"F2");
    EXPECT_FALSE(floors[0][L"isLeaf"].AsBool());
    // Steps from F0 through the S, M and T levels down to the components.
    const auto leaves = floors[0][L"children"][0][L"children"][0][L"children"][0][L"children"];
    ASSERT_EQ(leaves.GetArySize(), 3u);
    EXPECT_EQ(leaves[0][L"name"].AsStr(), L"a");
    EXPECT_EQ(leaves[1][L"name"].AsStr(), L"c");
    EXPECT_EQ(leaves[2][L"name"].AsStr(), L"x");
    EXPECT_TRUE(leaves[0][L"isLeaf"].AsBool());
    EXPECT_EQ(leaves[0][L"dir"].AsStr(), L"F0☎S☎M☎T☎a☎");
    EXPECT_FALSE(leaves[0].HasObjKey(L"children"));
}

TEST(FolderTree, MixedOrdersSortStrictly)
{
    // Orders that collide after truncation to 32 bits and leaves among ordered siblings.
    std::set<std::wstring> keys;
    int n = 0;
    // The cast to int turns 4294967295 into -1 and 4294967299 into 3, so the orders used are -1,
    // 3, -1, 3, 3, 0, -1. The running floor names F0 to F6 keep the siblings distinct, and none
    // may be lost to a tie.
    for (const long long order : {4294967295LL, 3LL, -1LL, 3LL, 4294967299LL, 0LL, 4294967295LL}) {
        auto comp = Comp(L"F" + std::to_wstring(n++), static_cast<int>(order), L"x");
        keys.insert(MakeCompDirKey(comp));
    }
    ZKSmartTool::CZKTLJson tree;
    AddDirTreeChildren(keys, tree);
    EXPECT_EQ(tree[L"children"].GetArySize(), 7u);
}

TEST(FolderTree, NoKeysGiveNoChildren)
{
    ZKSmartTool::CZKTLJson tree;
    tree[L"name"] = L"model";
    AddDirTreeChildren({}, tree);
    // The key is absent altogether, not present with an empty array.
    EXPECT_FALSE(tree.HasObjKey(L"children"));
}

}  // namespace
}  // namespace ImportTest
