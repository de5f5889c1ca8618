#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/tool/gis/gdal/api/IZKTLGdalRaster.h"
#include "platform/zkg/SZKLGZkgGeo.h"

namespace ZKSmartTool {

class CZKTLGdalImageCut;

// An in-memory canvas of bytes, zero where nothing was pasted, onto which cuts
// are pasted; exported as an RGBA record or a JPEG file. Without the GDAL
// library (GdalLibrary gives the reason) there is no canvas.
class CZKTLGdalImageSplice
{
public:
    CZKTLGdalImageSplice(int width, int height, int channels);
    ~CZKTLGdalImageSplice();
    CZKTLGdalImageSplice(const CZKTLGdalImageSplice&) = delete;
    CZKTLGdalImageSplice& operator=(const CZKTLGdalImageSplice&) = delete;

    // Pastes the cut into the window at (left, bottom) of size width x height,
    // fractions of the canvas with bottom measured from its bottom edge; GDAL
    // resamples the cut to the window. False for a cut with fewer channels than
    // the canvas, an empty cut, or a window GDAL cannot write.
    bool SpliceImage(const CZKTLGdalImageCut& cut, double left, double bottom, double width, double height);
    // RGBA record of the canvas; false, with the record untouched, without a
    // canvas or for more than four channels.
    bool SaveToZkgGeoImg(ZKSmartZkg::SZKLGZkgGeoImage& image) const;
    bool SaveToJpg(const std::wstring& path) const;

private:
    std::unique_ptr<IZKTLGdalRaster> canvas_;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::int32_t channels_ = 0;
};

}  // namespace ZKSmartTool
