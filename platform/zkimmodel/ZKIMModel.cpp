/*
 * Looks up the name associated with a component type in a fixed table, from the first entry to the
 * last.
 */
#include "platform/zkimmodel/ZKIMModel.h"

#include <iterator>

namespace ZKIM::Interface {
namespace {

struct AssociatedName
{
    Product::EZKIMComponentType type;
    const wchar_t* name;
};

// The first match wins, so a type should appear once; the order is otherwise free. A type without
// an entry here counts as having no name.
constexpr AssociatedName associatedNames[] = {
    {Product::eCompWall, L"墙"},
    {Product::eCompColumn, L"柱"},
    {Product::eCompBeam, L"梁"},
    {Product::eCompSlab, L"板"},
    {Product::eCompDoor, L"门"},
    {Product::eCompWindow, L"窗"},
    {Product::eCompStair, L"楼梯"},
    {Product::eCompRebar, L"钢筋"},
    {Product::eCompPipe, L"管道"},
    {Product::eCompDuct, L"风管"},
    {Product::eCompCableTray, L"桥架"},
    {Product::eCompEquipment, L"设备"},
    {Product::eCompValve, L"阀门"},
    {Product::eCompPipeFitting, L"管件"},
};

}  // namespace

bool GetZKIMCompAssociatedName(Product::EZKIMComponentType type, std::wstring& name)
{
    for (const AssociatedName& entry : associatedNames) {
        if (entry.type != type) continue;
        // Assigned on a match alone, which keeps the caller's text intact otherwise.
        name = entry.name;
        return true;
    }
    return false;
}

}  // namespace ZKIM::Interface
