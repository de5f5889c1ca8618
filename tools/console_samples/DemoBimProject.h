#pragma once

#include <filesystem>
#include <string>

// The demo BIM project "Demo BIM" with one model, "City block": the sample
// city block packaged as a project-data package, converted into a model
// project and attached to the BIM project as the home page's model manager
// attaches a converted package. Both are placed at the given longitude,
// latitude and height.
constexpr const char* kDemoBimGuid = "d3e0c1a2-5eed-4000-8000-000000000002";
constexpr const char* kDemoBimModelGuid = "d3e0c1a2-5eed-4000-8000-000000000003";

struct SDemoBimPlace {
    double longitude = 0.0;
    double latitude = 0.0;
    double height = 0.0;
};

// Writes the two project folders "proj_<guid>" into `projects`; the package is
// made in `scratch`. False with the reason.
bool WriteDemoBimProject(const std::filesystem::path& projects, const std::filesystem::path& scratch,
                         const SDemoBimPlace& place, std::string& reason);
