#include "core/tool/gis/CZKTLGdalImageSplice.h"

#include <cmath>
#include <vector>

#include <gdal_priv.h>

#include "core/tool/gis/CZKTLGdalImageCut.h"
#include "core/tool/gis/CZKTLGdalTool.h"
#include "core/tool/gis/detail/BandPixels.h"
#include "core/tool/util/detail/NativePath.h"

namespace ZKSmartTool {

CZKTLGdalImageSplice::CZKTLGdalImageSplice(int width, int height, int channels)
    : width_(width), height_(height), channels_(channels)
{
    CZKTLGdalTool::GetInstance()->InitGDAL();
    GDALDriver* memory = GetGDALDriverManager()->GetDriverByName("MEM");
    if (memory != nullptr && width > 0 && height > 0 && channels > 0)
        dataset_ = memory->Create("", width, height, channels, GDT_Byte, nullptr);
}

CZKTLGdalImageSplice::~CZKTLGdalImageSplice()
{
    if (dataset_ != nullptr)
        GDALClose(dataset_);
}

bool CZKTLGdalImageSplice::SpliceImage(const CZKTLGdalImageCut& cut, double left, double bottom, double width,
                                       double height)
{
    if (dataset_ == nullptr || cut.GetData().empty() || cut.GetChannels() < channels_)
        return false;
    const int column = static_cast<int>(std::floor(width_ * left));
    const int row = static_cast<int>(std::floor((1.0 - (bottom + height)) * height_));
    const int windowWidth = static_cast<int>(std::ceil(width_ * width));
    const int windowHeight = static_cast<int>(std::ceil(height_ * height));
    if (windowWidth <= 0 || windowHeight <= 0)
        return false;
    // The first `channels_` bands of the cut lie at its start, one after the other.
    auto* bytes = const_cast<std::uint8_t*>(cut.GetData().data());
    return dataset_->RasterIO(GF_Write, column, row, windowWidth, windowHeight, bytes, cut.GetWidth(),
                              cut.GetHeight(), GDT_Byte, channels_, nullptr, 0, 0, 0, nullptr) == CE_None;
}

bool CZKTLGdalImageSplice::SaveToZkgGeoImg(ZKSmartZkg::SZKLGZkgGeoImage& image) const
{
    if (dataset_ == nullptr || channels_ > 4)
        return false;
    std::vector<std::uint8_t> bands(std::size_t(channels_) * std::size_t(width_) * std::size_t(height_));
    if (dataset_->RasterIO(GF_Read, 0, 0, width_, height_, bands.data(), width_, height_, GDT_Byte, channels_,
                           nullptr, 0, 0, 0, nullptr) != CE_None)
        return false;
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
    GDALDriver* jpeg = GetGDALDriverManager()->GetDriverByName("JPEG");
    if (dataset_ == nullptr || jpeg == nullptr)
        return false;
    const std::string native = detail::toNativePath(path).string();
    GDALDataset* copy = jpeg->CreateCopy(native.c_str(), dataset_, TRUE, nullptr, nullptr, nullptr);
    if (copy == nullptr)
        return false;
    GDALClose(copy);
    return true;
}

}  // namespace ZKSmartTool
