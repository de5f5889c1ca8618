/*
 * Wraps a GDAL dataset as a raster whose pixels are exchanged as bytes, either a file opened
 * read-only or a canvas in memory. Open and Create build the dataset and give it to an object that
 * closes it in its destructor; Read and Write then move windows through GDAL's RasterIO, which
 * resamples whenever window and buffer differ in size. ResampleGrid uses the same mechanism on a
 * temporary float raster and leaves no object behind.
 */
#include "core/tool/gis/gdal/GdalRaster.h"

#include <gdal_priv.h>

#include "core/tool/gis/gdal/terrain/GdalDatasetPtr.h"
#include "core/tool/util/detail/NativePath.h"

namespace ZKSmartTool {

namespace {

GDALDriver* driverByName(const char* name)
{
    // Null when the driver is not registered, so GdalOperations must have been constructed first.
    return GetGDALDriverManager()->GetDriverByName(name);
}

}  // namespace

// Takes ownership: the dataset must not be closed elsewhere, and it must not be null, since the
// getters use it unchecked.
GdalRaster::GdalRaster(GDALDataset* dataset) : m_dataset(dataset) {}

GdalRaster::~GdalRaster()
{
    GDALClose(m_dataset);
}

std::unique_ptr<IZKTLGdalRaster> GdalRaster::Open(const std::wstring& path)
{
    const std::string native = detail::toNativePath(path).string();
    GDALDataset* dataset = GDALDataset::Open(native.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY);
    if (dataset == nullptr)
        return nullptr;
    return std::make_unique<GdalRaster>(dataset);
}

std::unique_ptr<IZKTLGdalRaster> GdalRaster::Create(int width, int height, int bands)
{
    GDALDriver* memory = driverByName("MEM");
    if (memory == nullptr || width <= 0 || height <= 0 || bands <= 0)
        return nullptr;
    // The memory driver needs no file name and starts its bands at zero.
    GDALDataset* dataset = memory->Create("", width, height, bands, GDT_Byte, nullptr);
    if (dataset == nullptr)
        return nullptr;
    return std::make_unique<GdalRaster>(dataset);
}

// Needs at least width * height floats in the grid, because the write below reads that many
// without looking at the vector's size.
bool GdalRaster::ResampleGrid(const std::vector<float>& grid, int width, int height, int outWidth, int outHeight,
                              std::vector<float>& out)
{
    GDALDriver* memory = driverByName("MEM");
    if (memory == nullptr)
        return false;
    GdalDatasetPtr raster(memory->Create("", width, height, 1, GDT_Float32, nullptr));
    if (!raster)
        return false;
    GDALRasterBand* band = raster->GetRasterBand(1);
    // The cast comes before the product, so the multiplication is done in std::size_t and not in
    // int.
    out.assign(std::size_t(outWidth) * outHeight, 0.0f);
    // The write copies the grid one to one; the read asks for the whole raster in a buffer of the
    // output size, which makes GDAL resample. Without extra arguments it takes the nearest cell,
    // so output values are picked from the grid and not blended.
    return band->RasterIO(GF_Write, 0, 0, width, height, const_cast<float*>(grid.data()), width, height, GDT_Float32, 0,
                          0, nullptr) == CE_None &&
           band->RasterIO(GF_Read, 0, 0, width, height, out.data(), outWidth, outHeight, GDT_Float32, 0, 0,
                          nullptr) == CE_None;
}

std::int32_t GdalRaster::GetWidth() const
{
    return m_dataset->GetRasterXSize();
}

std::int32_t GdalRaster::GetHeight() const
{
    return m_dataset->GetRasterYSize();
}

std::int32_t GdalRaster::GetBands() const
{
    return m_dataset->GetRasterCount();
}

bool GdalRaster::Read(const SZKTLRasterWindow& window, int bands, std::uint8_t* bytes, int bufferWidth,
                      int bufferHeight)
{
    // A null band list means bands 1 to `bands`, and zero spacings mean tightly packed, band after
    // band. The buffer needs bands * bufferWidth * bufferHeight bytes: 3 bands at 256 x 256 take
    // 196608, the second starting at byte 65536. Samples of other types are converted to bytes.
    return m_dataset->RasterIO(GF_Read, window.column, window.row, window.width, window.height, bytes, bufferWidth,
                               bufferHeight, GDT_Byte, bands, nullptr, 0, 0, 0, nullptr) == CE_None;
}

bool GdalRaster::Write(const SZKTLRasterWindow& window, int bands, const std::uint8_t* bytes, int bufferWidth,
                       int bufferHeight)
{
    // GDAL only reads the buffer of a write.
    return m_dataset->RasterIO(GF_Write, window.column, window.row, window.width, window.height,
                               const_cast<std::uint8_t*>(bytes), bufferWidth, bufferHeight, GDT_Byte, bands, nullptr, 0,
                               0, 0, nullptr) == CE_None;
}

bool GdalRaster::SaveAsJpeg(const std::wstring& path) const
{
    GDALDriver* jpeg = driverByName("JPEG");
    if (jpeg == nullptr)
        return false;
    const std::string native = detail::toNativePath(path).string();
    // The JPEG driver writes by copying a finished dataset. TRUE asks for a strict copy, so GDAL
    // fails where it cannot keep the content equivalent.
    const GdalDatasetPtr copy(jpeg->CreateCopy(native.c_str(), m_dataset, TRUE, nullptr, nullptr, nullptr));
    return copy != nullptr;
}

}  // namespace ZKSmartTool
