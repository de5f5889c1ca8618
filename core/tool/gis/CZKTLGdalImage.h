#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/tool/gis/gdal/api/IZKTLGdalRaster.h"

namespace ZKSmartTool {

// A raster file opened read-only through the GDAL library.
class CZKTLGdalImage
{
public:
    CZKTLGdalImage();
    ~CZKTLGdalImage();
    CZKTLGdalImage(const CZKTLGdalImage&) = delete;
    CZKTLGdalImage& operator=(const CZKTLGdalImage&) = delete;

    // Closes the previous raster first. False also when the GDAL library
    // cannot be loaded (GdalLibrary gives the reason).
    bool Open(const std::wstring& path);
    bool IsValid() const;
    // 0 without a raster.
    std::int32_t GetWidth() const;
    std::int32_t GetHeight() const;
    std::int32_t GetChannels() const;
    // Null without a raster.
    IZKTLGdalRaster* GetRaster() const;

private:
    std::unique_ptr<IZKTLGdalRaster> raster_;
};

}  // namespace ZKSmartTool
