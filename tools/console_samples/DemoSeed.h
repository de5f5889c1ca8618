#pragma once

#include <filesystem>
#include <string>

// Writes the local cloud service's default seed with its demo data into the
// folder (emptied first): the base seed's document, with its "templates"
// folder, gains the demo project "Demo city" (a city project's store in
// "projects/proj_<guid>", listed as a scene project of the department "d2"),
// the demo BIM project with its model (DemoBimProject.h, both project folders
// in "projects", of "d2"), and the GIS folder "gis" with a quantized-mesh
// terrain "dem" of a generated DEM, the map tile layers "city" and "quads" and
// a 3D Tiles city of 10 x 10 buildings standing on the terrain ("files/city"),
// each listed as a published layer. False with the reason when it cannot be written.
bool WriteDemoSeed(const std::filesystem::path& baseSeed, const std::filesystem::path& folder, std::string& reason);
