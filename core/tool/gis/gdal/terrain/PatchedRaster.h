#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include <gdal_priv.h>

namespace ctb {

// Band 1 of a raster as a Float32 raster of its own that reads through to the
// source, except for the blocks written to it whose content differs from the
// source's: those it keeps in memory. Filling a few holes of a large DEM thus
// holds the blocks around the holes, not a copy of the whole raster; writes
// and the reads before EndWrites go through GDAL's block cache, bounded as
// usual. The source must outlive it.
class PatchedRaster final : public GDALDataset
{
public:
    explicit PatchedRaster(GDALDataset* source);
    ~PatchedRaster() override;
    PatchedRaster(const PatchedRaster&) = delete;
    PatchedRaster& operator=(const PatchedRaster&) = delete;

    CPLErr GetGeoTransform(double* transform) override;
    const OGRSpatialReference* GetSpatialRef() const override;

    // The band's no-data value from now on; none by default.
    void SetNoData(std::optional<double> value);
    // Keeps what was written and from then on reads Float32 windows straight
    // from the source and the kept blocks, outside GDAL's block cache, so a
    // read costs what a read of the source does. No writes may follow.
    CPLErr EndWrites();
    // Bytes of the blocks kept because they differ from the source.
    std::size_t KeptBytes() const;

private:
    class Band;

    GDALDataset* m_source;
    std::optional<double> m_noData;
    // One entry per block, rows of blocks from the top; empty where the block reads as the source's.
    std::vector<std::unique_ptr<float[]>> m_kept;
    std::size_t m_keptCount = 0;
    bool m_writesEnded = false;
};

}  // namespace ctb
