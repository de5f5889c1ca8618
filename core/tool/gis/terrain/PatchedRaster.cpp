/*
 * Presents band 1 of a source raster as a writable float dataset without ever writing to the
 * source. GDAL's block cache calls the band: a read returns the block kept in memory, or the
 * source's pixels if none is kept, and a write keeps a block only if it differs from the source.
 * The dataset holds the kept blocks, their count and the no-data value, which the band reaches
 * through its owner. The source is used through a plain pointer and must outlive the dataset.
 */
#include "core/tool/gis/terrain/PatchedRaster.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace ctb {
namespace {

constexpr int kBlockSide = 256;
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
        // GDAL refuses writes to a band that is not open for update.
        eAccess = GA_Update;
        nBlockXSize = kBlockSide;
        nBlockYSize = kBlockSide;
    }

    double GetNoDataValue(int* success) override
    {
        if (success != nullptr)
            *success = m_owner->m_noData ? TRUE : FALSE;
        return m_owner->m_noData.value_or(-1e10);
    }

protected:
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
        // Only the first write of a block is compared with the source. Once kept, a block stays
        // kept and is overwritten, even if its old values come back.
        if (!kept) {
            std::vector<float> source(kBlockValues, 0.0f);
            if (ReadSource(column, row, source.data()) != CE_None)
                return CE_Failure;
            if (SameInRaster(column, row, source.data(), static_cast<const float*>(data)))
                return CE_None;
            kept = std::make_unique<float[]>(kBlockValues);
            ++m_owner->m_keptCount;
        }
        std::memcpy(kept.get(), data, kBlockValues * sizeof(float));
        return CE_None;
    }

private:
    std::size_t BlockIndex(int column, int row) const
    {
        // Rounded up, as in the constructor that sizes m_kept: a raster 600 wide has (600 + 255) /
        // 256 = 3 columns, so column 1 of row 2 is block 7.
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
        // Blocks on the east and south edges reach past the raster; the part outside is zeroed
        // because the read below does not touch it.
        if (width < kBlockSide || height < kBlockSide)
            std::fill_n(values, kBlockValues, 0.0f);
        // The line spacing stays a full 256 floats even for a narrower block, so each row starts
        // where GDAL expects it.
        return m_source->RasterIO(GF_Read, column * kBlockSide, row * kBlockSide, width, height, values, width, height,
                                  GDT_Float32, sizeof(float), GSpacing(kBlockSide) * GSpacing(sizeof(float)), nullptr);
    }

    bool SameInRaster(int column, int row, const float* a, const float* b) const
    {
        // Only pixels inside the raster count, so differing padding does not cause a block to be
        // kept. Bytes are compared, which makes identical NaNs equal.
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
    SetBand(1, new Band(this, source->GetRasterBand(1)));
    const std::size_t columns = std::size_t((nRasterXSize + kBlockSide - 1) / kBlockSide);
    const std::size_t rows = std::size_t((nRasterYSize + kBlockSide - 1) / kBlockSide);
    // One empty pointer per block; the 256 KiB of values are allocated only when a changed block
    // is written.
    m_kept.resize(columns * rows);
}

// The flush can call IWriteBlock, which reads the source and fills m_kept, so both must still be
// there.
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

void PatchedRaster::SetNoData(std::optional<double> value)
{
    m_noData = value;
}

std::size_t PatchedRaster::KeptBytes() const
{
    // Changed blocks still waiting in GDAL's cache are not counted until they are flushed.
    return m_keptCount * kBlockValues * sizeof(float);
}

}  // namespace ctb
