#pragma once

#include <cstdint>
#include <string>

class GDALDataset;

namespace ZKSmartTool {

// A raster file opened read-only through GDAL.
class CZKTLGdalImage
{
public:
    CZKTLGdalImage();
    ~CZKTLGdalImage();
    CZKTLGdalImage(const CZKTLGdalImage&) = delete;
    CZKTLGdalImage& operator=(const CZKTLGdalImage&) = delete;

    // Closes the previous raster first.
    bool Open(const std::wstring& path);
    bool IsValid() const;
    // 0 without a raster.
    std::int32_t GetWidth() const;
    std::int32_t GetHeight() const;
    std::int32_t GetChannels() const;
    GDALDataset* GetDataset() const;

private:
    GDALDataset* dataset_ = nullptr;
    bool valid_ = false;
};

}  // namespace ZKSmartTool
