#pragma once

#include <cstdint>

namespace ZKSmartDB {

struct SZKDBCompRecord;

// Options of the native-model, project-data package and DWG imports.
struct SZKDBImptZkgOpt
{
    // Vertex normals for triangle batches that have none.
    std::uint8_t createNorm = 0;
    // The walk also writes project-level information.
    std::uint8_t setProjInfo = 0;
    // Octree level of the top tiles; stored on the project.
    std::uint32_t minTileLevel = 1;
    std::uint32_t threadCount = 7;
    std::uint32_t reservedValue = 1;
    // The DWG import lays its geometry at z = 0.
    std::uint8_t flattenZ = 1;
};

// Progress of the native-model and package imports.
class IZKDBImptZkgCall
{
public:
    virtual void SetTotal(int total) = 0;
    // False asks the import to stop.
    virtual bool OnProgress(int index) = 0;
    virtual void OnCompEnd(const SZKDBCompRecord& component) = 0;
    virtual ~IZKDBImptZkgCall() = default;
};

}  // namespace ZKSmartDB
