#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/zkg/SZKLGZkgGeo.h"

namespace ZKSmartTool {

class CZKTLGdalImage;

// A rectangle cut out of a raster into memory. The bytes are band-sequential:
// band b fills bytes b*w*h to (b+1)*w*h - 1, each band row by row from the top.
class CZKTLGdalImageCut
{
public:
    CZKTLGdalImageCut() = default;

    // x0 < x1 are fractions of the width from the left, y0 < y1 fractions of the
    // height from the bottom. False without a raster, for an empty window or when
    // GDAL cannot read it; the cut is then empty.
    bool CutImage(CZKTLGdalImage& image, double x0, double x1, double y0, double y1);
    bool CutImage(const std::wstring& path, double x0, double x1, double y0, double y1);
    // RGBA record of the cut; false without bytes or for more than four bands,
    // with the record untouched.
    bool SaveToZkgGeoImg(ZKSmartZkg::SZKLGZkgGeoImage& image) const;

    const std::vector<std::uint8_t>& GetData() const { return data_; }
    std::int32_t GetWidth() const { return width_; }
    std::int32_t GetHeight() const { return height_; }
    std::int32_t GetChannels() const { return channels_; }

private:
    void clear();

    std::vector<std::uint8_t> data_;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::int32_t channels_ = 0;
};

}  // namespace ZKSmartTool
