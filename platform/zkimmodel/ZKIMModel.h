#pragma once

#include <cstdint>
#include <string>

namespace ZKIM {
namespace Product {

// Component types of the model attribute database. The database may hold
// values beyond the named ones.
enum EZKIMComponentType : std::int32_t
{
    eCompWall = 1001,
    eCompColumn = 1002,
    eCompBeam = 1003,
    eCompSlab = 1004,
    eCompDoor = 1005,
    eCompWindow = 1006,
    eCompStair = 1007,
    eCompRebar = 2001,
    eCompPipe = 3101,
    eCompDuct = 3102,
    eCompCableTray = 3103,
    eCompEquipment = 3104,
    eCompValve = 3105,
    eCompPipeFitting = 3106,
};

}  // namespace Product

namespace Interface {

// True with the name associated with the type; false (name unchanged) for a
// type that has none.
bool GetZKIMCompAssociatedName(Product::EZKIMComponentType type, std::wstring& name);

}  // namespace Interface
}  // namespace ZKIM
