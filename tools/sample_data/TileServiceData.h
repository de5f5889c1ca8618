#pragma once

// The terrain and map tile services of the local cloud service for the tile
// provider's tests and benchmarks: WMTS layers whose every tile is one image,
// and a quantized-mesh terrain that the project's own tiler writes from a
// generated DEM.
#include <filesystem>
#include <string>

namespace ZKSmartDB::testing::tiles {

// The DEM and the map layers cover this square of degrees.
constexpr double kWest = 116.0;
constexpr double kSouth = 39.0;
constexpr double kSide = 1.0;
constexpr double kCentreX = kWest + kSide / 2;
constexpr double kCentreY = kSouth + kSide / 2;

// The DEM is a tilted plane, so that a misplaced tile shows as a height step.
double DemHeight(double lon, double lat);

// The colours of the four quadrants of every tile of the "quads" layer:
// north-west, north-east, south-west, south-east.
extern const int kQuadrantColours[4][3];

// The seed of the layers "city" (one flat colour) and "quads" in EPSG:4326,
// and "merc" (as "city") in EPSG:3857.
std::string Seed();

// Writes the layers' images and the terrain "dem" below the service's data
// folder ("gis/wmts", "gis/terrain/dem"); the DEM itself goes to scratch.
// The failure, empty on success.
std::string WriteData(const std::filesystem::path& dataFolder, const std::filesystem::path& scratch);

}  // namespace ZKSmartDB::testing::tiles
