/*
 * Turns a window given in fractions into whole pixels, reads its bands into memory and can repack
 * them as RGBA. Each cut first empties the previous one and stores its result last, so bytes and
 * sizes stay consistent.
 */
#include "core/tool/gis/CZKTLGdalImageCut.h"

#include "core/tool/gis/CZKTLGdalImage.h"
#include "core/tool/gis/detail/BandPixels.h"

namespace ZKSmartTool {

bool CZKTLGdalImageCut::CutImage(CZKTLGdalImage& image, double x0, double x1, double y0, double y1)
{
    clear();
    IZKTLGdalRaster* raster = image.GetRaster();
    if (raster == nullptr)
        return false;
    const int rasterWidth = raster->GetWidth();
    const int rasterHeight = raster->GetHeight();
    const int bands = raster->GetBands();
    // Sizes are truncated: with 1000 x 800 pixels, x 0.25 to 0.75 and y 0.25 to 0.5 give a 500 x
    // 200 window at column 250, row 400, since rows count from the top.
    const int width = static_cast<int>((x1 - x0) * rasterWidth);
    const int height = static_cast<int>((y1 - y0) * rasterHeight);
    if (width <= 0 || height <= 0 || bands <= 0)
        return false;

    std::vector<std::uint8_t> data(std::size_t(bands) * std::size_t(width) * std::size_t(height));
    const int column = static_cast<int>(rasterWidth * x0);
    const int row = static_cast<int>((1.0 - y1) * rasterHeight);
    if (!raster->Read(SZKTLRasterWindow{column, row, width, height}, bands, data.data(), width, height))
        return false;

    data_ = std::move(data);
    width_ = width;
    height_ = height;
    channels_ = bands;
    return true;
}

bool CZKTLGdalImageCut::CutImage(const std::wstring& path, double x0, double x1, double y0, double y1)
{
    CZKTLGdalImage image;
    if (!image.Open(path)) {
        // The other overload, which does its own clearing, is not reached when the file does not
        // open.
        clear();
        return false;
    }
    return CutImage(image, x0, x1, y0, y1);
}

bool CZKTLGdalImageCut::SaveToZkgGeoImg(ZKSmartZkg::SZKLGZkgGeoImage& image) const
{
    if (data_.empty())
        return false;
    std::vector<std::uint8_t> rgba;
    if (!detail::bandsToRgba(data_, width_, height_, channels_, rgba))
        return false;
    image.width = static_cast<std::uint32_t>(width_);
    image.height = static_cast<std::uint32_t>(height_);
    image.pixels = std::move(rgba);
    return true;
}

void CZKTLGdalImageCut::clear()
{
    data_.clear();
    width_ = height_ = channels_ = 0;
}

}  // namespace ZKSmartTool
