/*
 * Serves the first band of a raster as Float32 in square blocks and holds in memory just those
 * whose written content differed from the source. While writing goes on, GDAL's block cache calls
 * IReadBlock and IWriteBlock, and IWriteBlock decides whether a block is worth keeping. EndWrites
 * flushes that cache and switches the mode: IRasterIO then reads plain Float32 windows from the
 * source and lays the kept blocks over them. The kept blocks, their count, the no-data value and
 * the mode flag belong to the dataset; the band reaches them through its owner pointer.
 */
#include "core/tool/gis/gdal/terrain/PatchedRaster.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <gdal.h>

namespace ctb {
namespace {

constexpr int kBlockSide = 256;
// Blocks at the right and bottom edges are stored at this full size too, so every kept block has
// the same row stride.
constexpr std::size_t kBlockValues = std::size_t(kBlockSide) * kBlockSide;

}  // namespace

class PatchedRaster::Band final : public GDALRasterBand
{
public:
    Band(PatchedRaster* owner, GDALRasterBand* source) : m_owner(owner), m_source(source)
    {
        poDS = owner;
        nBand = 1;
        nRasterXSize = source->GetXSize();
        nRasterYSize = source->GetYSize();
        eDataType = GDT_Float32;
        eAccess = GA_Update;
        nBlockXSize = kBlockSide;
        nBlockYSize = kBlockSide;
    }

    double GetNoDataValue(int* success) override
    {
        if (success != nullptr)
            *success = m_owner->m_noData ? TRUE : FALSE;
        // Without a no-data value the number returned is only a filler; `success` is what tells
        // the two cases apart.
        return m_owner->m_noData.value_or(-1e10);
    }

protected:
    CPLErr IRasterIO(GDALRWFlag direction, int x, int y, int width, int height, void* data, int bufferWidth,
                     int bufferHeight, GDALDataType bufferType, GSpacing pixelSpace, GSpacing lineSpace,
                     GDALRasterIOExtraArg* extra) override
    {
        // A fractional window that differs from the integer one asks for resampling between
        // pixels, which a plain copy cannot give.
        const bool wholePixels = extra == nullptr || !extra->bFloatingPointWindowValidity ||
                                 (extra->dfXOff == x && extra->dfYOff == y && extra->dfXSize == width &&
                                  extra->dfYSize == height);
        // Before EndWrites, changed blocks may still sit in GDAL's cache and not in m_kept, so a
        // direct read would miss them. The base class goes through that cache and also handles
        // scaling and other data types.
        if (direction != GF_Read || !m_owner->m_writesEnded || bufferType != GDT_Float32 || bufferWidth != width ||
            bufferHeight != height || !wholePixels)
            return GDALRasterBand::IRasterIO(direction, x, y, width, height, data, bufferWidth, bufferHeight,
                                             bufferType, pixelSpace, lineSpace, extra);
        // The caller's spacings go to the source unchanged, so its values land where PatchWindow
        // later overwrites some of them.
        if (m_source->RasterIO(GF_Read, x, y, width, height, data, width, height, GDT_Float32, pixelSpace, lineSpace,
                               nullptr) != CE_None)
            return CE_Failure;
        PatchWindow(x, y, width, height, static_cast<GByte*>(data), pixelSpace, lineSpace);
        return CE_None;
    }

    CPLErr IReadBlock(int column, int row, void* data) override
    {
        if (const float* kept = m_owner->m_kept[BlockIndex(column, row)].get()) {
            std::memcpy(data, kept, kBlockValues * sizeof(float));
            return CE_None;
        }
        return ReadSource(column, row, static_cast<float*>(data));
    }

    CPLErr IWriteBlock(int column, int row, void* data) override
    {
        std::unique_ptr<float[]>& kept = m_owner->m_kept[BlockIndex(column, row)];
        // Only the first differing write allocates. A block once kept stays kept, even if a later
        // write brings back the source's values.
        if (!kept) {
            std::vector<float> source(kBlockValues, 0.0f);
            if (ReadSource(column, row, source.data()) != CE_None)
                return CE_Failure;
            // The cache may write back blocks whose values never changed; dropping them here is
            // what keeps memory use small.
            if (SameInRaster(column, row, source.data(), static_cast<const float*>(data)))
                return CE_None;
            kept = std::make_unique<float[]>(kBlockValues);
            ++m_owner->m_keptCount;
        }
        std::memcpy(kept.get(), data, kBlockValues * sizeof(float));
        return CE_None;
    }

private:
    // Copies the kept blocks' part of the window over the source's values read into `data`.
    void PatchWindow(int x, int y, int width, int height, GByte* data, GSpacing pixelSpace, GSpacing lineSpace) const
    {
        // A window with x = 250 and width = 10 touches columns 250 / 256 = 0 and 259 / 256 = 1.
        // Column 0 supplies pixels 250 to 255, column 1 pixels 256 to 259.
        for (int row = y / kBlockSide; row <= (y + height - 1) / kBlockSide; ++row) {
            for (int column = x / kBlockSide; column <= (x + width - 1) / kBlockSide; ++column) {
                const float* kept = m_owner->m_kept[BlockIndex(column, row)].get();
                if (kept == nullptr)
                    continue;
                const int left = std::max(x, column * kBlockSide);
                const int right = std::min(x + width, column * kBlockSide + Width(column));
                const int top = std::max(y, row * kBlockSide);
                const int bottom = std::min(y + height, row * kBlockSide + Height(row));
                // Rows of a kept block are kBlockSide values apart, while rows of the caller's
                // buffer follow its own spacings.
                for (int line = top; line < bottom; ++line)
                    GDALCopyWords(kept + std::size_t(line - row * kBlockSide) * kBlockSide + (left - column * kBlockSide),
                                  GDT_Float32, sizeof(float), data + (line - y) * lineSpace + (left - x) * pixelSpace,
                                  GDT_Float32, static_cast<int>(pixelSpace), right - left);
            }
        }
    }

    std::size_t BlockIndex(int column, int row) const
    {
        // Rounded up, as in the constructor that sizes m_kept; the two must agree. A raster 600
        // wide has 855 / 256 = 3 columns, so column 1 of row 2 is entry 7.
        const std::size_t columns = std::size_t(nRasterXSize + kBlockSide - 1) / kBlockSide;
        return std::size_t(row) * columns + std::size_t(column);
    }

    // The block's width and height inside the raster.
    int Width(int column) const { return std::min(kBlockSide, nRasterXSize - column * kBlockSide); }
    int Height(int row) const { return std::min(kBlockSide, nRasterYSize - row * kBlockSide); }

    CPLErr ReadSource(int column, int row, float* values) const
    {
        const int width = Width(column);
        const int height = Height(row);
        // The source fills only the part of an edge block inside the raster; zeros give the rest a
        // defined value.
        if (width < kBlockSide || height < kBlockSide)
            std::fill_n(values, kBlockValues, 0.0f);
        return m_source->RasterIO(GF_Read, column * kBlockSide, row * kBlockSide, width, height, values, width, height,
                                  GDT_Float32, sizeof(float), GSpacing(kBlockSide) * GSpacing(sizeof(float)), nullptr);
    }

    bool SameInRaster(int column, int row, const float* a, const float* b) const
    {
        // The comparison is bitwise: a NaN equals the same NaN, but 0.0 and -0.0 differ. Padding
        // beyond the raster's edge is left out, so it cannot cause a block to be kept.
        const std::size_t bytes = std::size_t(Width(column)) * sizeof(float);
        for (int line = 0; line < Height(row); ++line)
            if (std::memcmp(a + std::size_t(line) * kBlockSide, b + std::size_t(line) * kBlockSide, bytes) != 0)
                return false;
        return true;
    }

    PatchedRaster* m_owner;
    GDALRasterBand* m_source;
};

PatchedRaster::PatchedRaster(GDALDataset* source) : m_source(source)
{
    nRasterXSize = source->GetRasterXSize();
    nRasterYSize = source->GetRasterYSize();
    eAccess = GA_Update;
    // The dataset takes ownership of the band, which holds a plain pointer back to it.
    SetBand(1, new Band(this, source->GetRasterBand(1)));
    const std::size_t columns = std::size_t((nRasterXSize + kBlockSide - 1) / kBlockSide);
    const std::size_t rows = std::size_t((nRasterYSize + kBlockSide - 1) / kBlockSide);
    m_kept.resize(columns * rows);
}

// The flush ends in IWriteBlock, which stores into m_kept. That member is gone once the base
// class's destructor runs, so the flush has to happen in this body.
PatchedRaster::~PatchedRaster()
{
    // Dirty blocks reach the band while it still exists.
    FlushCache(true);
}

CPLErr PatchedRaster::GetGeoTransform(double* transform)
{
    return m_source->GetGeoTransform(transform);
}

const OGRSpatialReference* PatchedRaster::GetSpatialRef() const
{
    return m_source->GetSpatialRef();
}

// The mode changes even when the flush fails, so the caller has to check the result to know that
// all written blocks arrived.
CPLErr PatchedRaster::EndWrites()
{
    // Written blocks reach the kept ones, and the band's cached blocks go.
    const CPLErr flushed = GetRasterBand(1)->FlushCache();
    m_writesEnded = true;
    return flushed;
}

void PatchedRaster::SetNoData(std::optional<double> value)
{
    m_noData = value;
}

std::size_t PatchedRaster::KeptBytes() const
{
    // Edge blocks count in full: each kept block is 65536 values of 4 bytes, or 262144 bytes.
    return m_keptCount * kBlockValues * sizeof(float);
}

}  // namespace ctb
