/*
 * Keeps a byte raster created by the GDAL library as a canvas, writes cuts into it at fractional
 * positions and reads it back whole for export. The canvas is made once, in the constructor, and
 * the other methods fail if that did not succeed.
 */
#include "core/tool/gis/CZKTLGdalImageSplice.h"

#include <cmath>
#include <vector>

#include "core/tool/gis/CZKTLGdalImageCut.h"
#include "core/tool/gis/GdalLibrary.h"
#include "core/tool/gis/detail/BandPixels.h"

namespace ZKSmartTool {

CZKTLGdalImageSplice::CZKTLGdalImageSplice(int width, int height, int channels)
    : width_(width), height_(height), channels_(channels)
{
    if (IZKTLGdal* gdal = GdalLibrary())
        canvas_ = gdal->CreateRaster(width, height, channels);
}

CZKTLGdalImageSplice::~CZKTLGdalImageSplice() = default;

bool CZKTLGdalImageSplice::SpliceImage(const CZKTLGdalImageCut& cut, double left, double bottom, double width,
                                       double height)
{
    if (!canvas_ || cut.GetData().empty() || cut.GetChannels() < channels_)
        return false;
    // The origin rounds down and the size rounds up, so adjoining windows meet or overlap instead
    // of leaving a gap. On a 100-pixel canvas, left 1/3 and width 1/3 give columns 33 to 66, and
    // the next third starts at 66.
    const int column = static_cast<int>(std::floor(width_ * left));
    const int row = static_cast<int>(std::floor((1.0 - (bottom + height)) * height_));
    const int windowWidth = static_cast<int>(std::ceil(width_ * width));
    const int windowHeight = static_cast<int>(std::ceil(height_ * height));
    if (windowWidth <= 0 || windowHeight <= 0)
        return false;
    // The first `channels_` bands of the cut lie at its start, one after the other.
    return canvas_->Write(SZKTLRasterWindow{column, row, windowWidth, windowHeight}, channels_, cut.GetData().data(),
                          cut.GetWidth(), cut.GetHeight());
}

bool CZKTLGdalImageSplice::SaveToZkgGeoImg(ZKSmartZkg::SZKLGZkgGeoImage& image) const
{
    if (!canvas_ || channels_ > 4)
        return false;
    std::vector<std::uint8_t> bands(std::size_t(channels_) * std::size_t(width_) * std::size_t(height_));
    if (!canvas_->Read(SZKTLRasterWindow{0, 0, width_, height_}, channels_, bands.data(), width_, height_))
        return false;
    // Converted into a separate buffer first, so a refused conversion leaves the caller's record
    // as it was.
    std::vector<std::uint8_t> rgba;
    if (!detail::bandsToRgba(bands, width_, height_, channels_, rgba))
        return false;
    image.width = static_cast<std::uint32_t>(width_);
    image.height = static_cast<std::uint32_t>(height_);
    image.pixels = std::move(rgba);
    return true;
}

bool CZKTLGdalImageSplice::SaveToJpg(const std::wstring& path) const
{
    return canvas_ && canvas_->SaveAsJpeg(path);
}

}  // namespace ZKSmartTool
