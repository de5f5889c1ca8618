#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/format/SZKFTGuid.h"
#include "platform/geomodel/CZKIMBoundingBox.h"
#include "platform/geomodel/CZKIMTransf.h"

namespace ZKSmartDB::testing {

// A city of box buildings on a grid, written as 3D Tiles with the tools
// library's b3dm and tileset writers: the root tile shows one box per block
// of 10 x 10 buildings, each of the four quadrant tiles one box per block of
// 5 x 5, and each leaf tile its 5 x 5 buildings with one batch per building.
// The leaves of the last quadrant lie in a nested tileset "q3/tileset.json".
// Coordinates are metres around the city centre, x east, y north, z up.
struct STiledCity
{
    int columns = 40;
    int rows = 25;
    double spacing = 100.0;
    double footprint = 20.0;
    double rootError = 100.0;
    double quadrantError = 25.0;
    // With a root transform into earth-centred coordinates at this place
    // (degrees, metres); otherwise the tiles stay in city coordinates.
    bool earthCentred = true;
    double longitude = 121.5;
    double latitude = 31.2;
    double height = 0.0;
    // False: the root has no content, as the tiled import writes it.
    bool rootContent = true;

    // Writes "tileset.json" and the tiles into the folder; false with the reason.
    bool Write(const std::filesystem::path& folder, std::string& error) const;

    int BuildingCount() const { return columns * rows; }
    // Leaf tiles: one per block of 5 x 5 buildings.
    int LeafCount() const;
    // The batch GUID of building i (row-major from the south-west).
    static ZKSmartFormat::SZKFTGuid BuildingGuid(int index);
    ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox BuildingBox(int column, int row) const;
    // The whole city and each leaf block in city coordinates.
    ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox CityBox() const;
    std::vector<ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox> LeafBoxes() const;
    // City coordinates into earth-centred ones (the root transform).
    ZKIM::GeometryPrimitiveResource::CZKIMTransf RootTransf() const;
};

}  // namespace ZKSmartDB::testing
