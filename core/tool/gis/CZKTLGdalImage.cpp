/*
 * Owns at most one raster obtained from the GDAL library and answers size queries from it, so a
 * failed open simply reads as an image of size zero.
 */
#include "core/tool/gis/CZKTLGdalImage.h"

#include "core/tool/gis/GdalLibrary.h"

namespace ZKSmartTool {

CZKTLGdalImage::CZKTLGdalImage() = default;

CZKTLGdalImage::~CZKTLGdalImage() = default;

bool CZKTLGdalImage::Open(const std::wstring& path)
{
    // Pointers handed out earlier by GetRaster dangle from here on, even if the new open fails.
    raster_.reset();
    if (IZKTLGdal* gdal = GdalLibrary())
        raster_ = gdal->OpenRaster(path);
    return raster_ != nullptr;
}

bool CZKTLGdalImage::IsValid() const
{
    return raster_ != nullptr;
}

std::int32_t CZKTLGdalImage::GetWidth() const
{
    return raster_ ? raster_->GetWidth() : 0;
}

std::int32_t CZKTLGdalImage::GetHeight() const
{
    return raster_ ? raster_->GetHeight() : 0;
}

std::int32_t CZKTLGdalImage::GetChannels() const
{
    return raster_ ? raster_->GetBands() : 0;
}

IZKTLGdalRaster* CZKTLGdalImage::GetRaster() const
{
    return raster_.get();
}

}  // namespace ZKSmartTool
