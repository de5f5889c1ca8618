#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/tool/gis/CesiumTerRecords.h"
#include "platform/zkg/SZKLGZkgGeo.h"
#include "platform/zkg/SZKLGZkgGeoTrangle.h"

namespace ZKSmartTool {

// One rectangle of a source image for CZKTLGdalTool::ImageStitch. Left and right
// are fractions of the width; top and bottom fractions of the height measured
// from the bottom edge (top > bottom). Row and column place the block in the result.
struct SZKGdalRegionCoord
{
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    std::int32_t row = 0;
    std::int32_t column = 0;
};

// Process-wide GDAL helper: starts GDAL, turns elevation data into skirted
// triangle meshes, converts spatial-reference text and stitches images.
class CZKTLGdalTool
{
public:
    static CZKTLGdalTool* GetInstance();

    // Loads the GDAL library (GdalLibrary), which starts GDAL: GDAL_DATA, when
    // unset, points at the "gdal-data" folder beside the program if there is
    // one, else GDAL keeps the system's data; the drivers are registered;
    // GDAL's and PROJ's messages are dropped. False when the library cannot be
    // loaded. Every operation that needs GDAL does so itself; safe from any thread.
    bool InitGDAL();

    // The tile's triangles with a skirt hanging to z = -50 along each edge list.
    // False for a tile without positions.
    static bool GetTrangle(const SZKTLCesiumTerBuffer& tile, ZKSmartZkg::SZKLGZkgGeoTrangle& out);

    static bool CvtWktToProj4(const std::wstring& wkt, std::wstring& proj4);
    static bool CvtProj4ToWkt(const std::wstring& proj4, std::wstring& wkt);

    // Elevation rasters to simplified skirted meshes; `cellSize` is the spacing of
    // the source samples and the largest height error of the simplification.
    static bool CvtLercFileToTrangle(const std::wstring& path, double cellSize, ZKSmartZkg::SZKLGZkgGeoTrangle& out);
    static bool CvtGeoImageToTrangle(const ZKSmartZkg::SZKLGZkgGeoImage& image, double cellSize,
                                     ZKSmartZkg::SZKLGZkgGeoTrangle& out);
    // An elevation image whose green and blue bands encode the height.
    static bool CvtImageFileToTrangle(const std::wstring& path, double cellSize, ZKSmartZkg::SZKLGZkgGeoTrangle& out);
    // A square grid of 2^k + 1 heights per side, row 0 at the north.
    static bool CvtHeightmapToTrangle(const std::vector<float>& heights, int width, int height, double cellSize,
                                      ZKSmartZkg::SZKLGZkgGeoTrangle& out);

    // Copies region i of image i into one JPEG file. False when an image does not
    // open, a block cannot be read or placed, or the JPEG cannot be written.
    bool ImageStitch(const std::vector<std::wstring>& paths, const std::vector<SZKGdalRegionCoord>& regions,
                     const std::wstring& outputPath);

private:
    CZKTLGdalTool() = default;

    enum class EdgeKey { X, Y };
    static void DealEdge(const SZKTLCesiumTerBuffer& tile, const std::vector<std::int32_t>& edge, EdgeKey key,
                         bool descending, ZKSmartZkg::SZKLGZkgGeoTrangle& out);
};

}  // namespace ZKSmartTool
