#pragma once

#include <string>

// Small deterministic inputs of the console converter's conversions.

// A city block as a native model file: a ground slab, six buildings with
// floor slabs inside them (which the outline drops), one textured roof and a
// tree mesh placed along the streets. False with the reason when it cannot be written.
bool WriteSampleCityBlock(const std::string& path, std::string& reason);

// A 257 x 257 elevation raster (GeoTIFF, EPSG:4326) of hills over
// (116.30, 39.90)-(116.40, 40.00). False with the reason when it cannot be written.
bool WriteSampleDem(const std::string& path, std::string& reason);
