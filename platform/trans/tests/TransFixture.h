#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/zkg/SZKLGZkgComp.h"
#include "platform/zkg/SZKLGZkgGeo.h"
#include "testing/TempDir.h"

struct aiScene;

namespace transtest {

// A temporary folder for one test, removed with everything in it.
class TempDir
{
public:
    std::filesystem::path path(const std::string& relative) const { return dir_.path() / relative; }
    void write(const std::string& relative, const std::string& content) const { dir_.write(relative, content); }
    void write(const std::string& relative, const std::vector<std::uint8_t>& content) const
    {
        dir_.write(relative, std::string(content.begin(), content.end()));
    }
    std::vector<std::uint8_t> read(const std::string& relative) const
    {
        const std::string bytes = dir_.read(relative);
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    }

private:
    ::TempDir dir_{"zk-trans"};
};

// RGBA pixels of a 2 x 1 image: red, then half-transparent blue.
std::vector<std::uint8_t> TwoPixels();
std::vector<std::uint8_t> EncodePng(const std::vector<std::uint8_t>& rgba, int width, int height);
std::vector<std::uint8_t> EncodeBmp(const std::vector<std::uint8_t>& rgba, int width, int height);
// RGBA pixels of encoded image bytes; empty when they do not decode.
std::vector<std::uint8_t> DecodeRgba(const std::vector<std::uint8_t>& bytes);

// One triangle (0, 0, 0), (1, 0, 0), (0, 2, 3) with texture coordinates (0, 0),
// (1, 0), (0, 1), in a mesh of the root node, with one material of diffuse
// colour (1, 0.5, 0.25). The caller owns the scene.
aiScene* NewTriangleScene();
// Writes the scene with Assimp's exporter; false when the exporter fails.
bool ExportScene(const aiScene& scene, const std::string& formatId, const std::filesystem::path& path);

std::wstring Wide(const std::filesystem::path& path);

// The corners of the first triangle of a triangle set, in index order.
struct Corner
{
    double x, y, z;
};
std::vector<Corner> FirstTriangle(const ZKSmartZkg::SZKLGZkgGeoTrangle& set);

// The only triangle set of a component geometry read by Cvt3DFileToComp.
const ZKSmartZkg::SZKLGZkgGeoTrangle& TrianglesOf(const ZKSmartZkg::SZKLGZkgCompGeo& geo);
const ZKSmartZkg::SZKLGZkgAttr& AttrOf(const ZKSmartZkg::SZKLGZkgCompGeo& geo);

}  // namespace transtest
