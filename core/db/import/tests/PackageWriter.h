#pragma once

// Project-data packages written by tests: the native model file, an
// attribute database with properties for the first two components and
// optionally the location tree, zipped into "<name>.vxm".
#include <string>
#include <vector>

#include "platform/zkg/SZKLGZkgComp.h"
#include "testing/TempDir.h"

namespace ImportTest {

struct SPackageFiles
{
    std::vector<ZKSmartZkg::SZKLGZkgComp> comps;
    std::wstring sourceType = L"土建";
    bool withTree = true;
};

// Writes the files into "<dir>/<name>/" and returns that folder.
std::string WritePackageFiles(const TempDir& dir, const std::string& name, const SPackageFiles& files);
// Zips the folder into "<folder>.vxm"; its path.
std::wstring PackFolder(const std::string& folder);

}  // namespace ImportTest
