#pragma once

// A city block as a native model file: buildings on a grid, each floor with
// walls and a slab as components of finely cut boxes in a few materials,
// optionally one included geometry placed in every building.
#include <cstdint>
#include <string>
#include <vector>

#include "core/tool/util/Status.h"
#include "platform/zkg/SZKLGZkgComp.h"

namespace ZKSmartDB::testing {

struct SZkgCityBlock
{
    int columns = 2;
    int rows = 2;
    int floors = 2;
    // Faces of every box are cut into cuts x cuts squares: 12 * cuts^2 triangles a box.
    int cuts = 1;
    // Metres between building centres; footprint of a building in metres.
    double spacing = 40.0;
    double footprint = 20.0;
    double floorHeight = 3.0;
    // A shared geometry ("door") included once per building on the ground floor.
    bool withInclude = false;
    std::wstring sourceType = L"土建";
    std::wstring modelName = L"block";

    // Walls (four) and a slab per floor per building.
    int ComponentCount() const { return columns * rows * floors * 5; }
    std::int64_t TriangleCount() const;
    // The smallest cut count that gives at least `triangles` triangles.
    static int CutsFor(std::int64_t triangles, int columns, int rows, int floors);

    std::vector<ZKSmartZkg::SZKLGZkgComp> Components() const;
    ZKSmartTool::Status Write(const std::string& path) const;
};

// A box of `cuts` x `cuts` squares a face, from low to high in millimetres.
ZKSmartZkg::SZKLGZkgGeoTrangle CutBox(double x0, double y0, double z0, double x1, double y1, double z1, int cuts);

}  // namespace ZKSmartDB::testing
