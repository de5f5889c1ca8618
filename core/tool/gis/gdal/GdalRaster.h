#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/tool/gis/gdal/api/IZKTLGdalRaster.h"

class GDALDataset;

namespace ZKSmartTool {

// A GDAL dataset of byte bands, closed with the object.
class GdalRaster final : public IZKTLGdalRaster
{
public:
    explicit GdalRaster(GDALDataset* dataset);
    ~GdalRaster() override;
    GdalRaster(const GdalRaster&) = delete;
    GdalRaster& operator=(const GdalRaster&) = delete;

    // Null when GDAL cannot open the file as a raster.
    static std::unique_ptr<IZKTLGdalRaster> Open(const std::wstring& path);
    // Null for an empty size or without GDAL's memory driver.
    static std::unique_ptr<IZKTLGdalRaster> Create(int width, int height, int bands);
    // A width x height float grid resampled to outWidth x outHeight through an in-memory raster.
    static bool ResampleGrid(const std::vector<float>& grid, int width, int height, int outWidth, int outHeight,
                             std::vector<float>& out);

    std::int32_t GetWidth() const override;
    std::int32_t GetHeight() const override;
    std::int32_t GetBands() const override;
    bool Read(const SZKTLRasterWindow& window, int bands, std::uint8_t* bytes, int bufferWidth,
              int bufferHeight) override;
    bool Write(const SZKTLRasterWindow& window, int bands, const std::uint8_t* bytes, int bufferWidth,
               int bufferHeight) override;
    bool SaveAsJpeg(const std::wstring& path) const override;

private:
    GDALDataset* m_dataset;
};

}  // namespace ZKSmartTool
