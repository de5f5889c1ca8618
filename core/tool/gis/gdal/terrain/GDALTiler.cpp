/*
 * Cuts a georeferenced raster into square grids of samples placed by a geotransform in the tile
 * grid's units. The constructor works out the raster's bounds and resolution in the grid's system
 * and, where the two systems differ, sets gridWkt_ and gridToDataset_, which steer the later
 * calls. CreateWarpedTile builds a warped VRT from a source and transformer that are prepared on
 * the first call and cloned for each tile. ReadSamples reads averages straight from band 1 where
 * no reprojection is needed, and ContinueRasterEdge gives samples left NaN the height of the
 * nearest raster pixel.
 */
#include "core/tool/gis/gdal/terrain/GDALTiler.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <vector>

#include <gdal_alg.h>
#include <gdal_alg_priv.h>
#include <gdalwarper.h>
#include <ogr_spatialref.h>

#include "core/tool/gis/terrain/chunk/CTBException.h"

namespace ctb {
namespace {

constexpr double kDefaultNoData = -32768.0;

// Held for the whole GDALTiler constructor, so tilers are set up one at a time across the process.
std::mutex& constructionMutex()
{
    static std::mutex mutex;
    return mutex;
}

struct WarpOptionsDeleter
{
    void operator()(GDALWarpOptions* options) const { GDALDestroyWarpOptions(options); }
};
using WarpOptionsPtr = std::unique_ptr<GDALWarpOptions, WarpOptionsDeleter>;

struct TransformerDeleter
{
    void operator()(void* transformer) const { GDALDestroyTransformer(transformer); }
};
using TransformerPtr = std::unique_ptr<void, TransformerDeleter>;

// Drops one reference and closes the dataset only with the last one. An overview needs this rather
// than a plain close, because a warped VRT made from it holds a reference of its own and may
// outlive the tiler.
struct DatasetReleaser
{
    void operator()(GDALDataset* dataset) const { GDALReleaseDataset(dataset); }
};
using DatasetPtr = std::unique_ptr<GDALDataset, DatasetReleaser>;

struct StringListDeleter
{
    void operator()(char** list) const { CSLDestroy(list); }
};
using StringListPtr = std::unique_ptr<char*, StringListDeleter>;

struct PoleCheckedDeleter
{
    void operator()(PoleCheckedTransformer* transformer) const { DestroyPoleChecked(transformer); }
};

OGRSpatialReference datasetSrs(GDALDataset* dataset)
{
    OGRSpatialReference srs;
    // Keeps x as longitude or easting. Without it GDAL 3 follows the authority's axis order, which
    // is latitude first for EPSG:4326, and the xs and ys passed to the transformations would be
    // swapped.
    srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    srs.importFromWkt(dataset->GetProjectionRef());
    return srs;
}

OGRSpatialReference gridSrs(const TileGrid& grid)
{
    OGRSpatialReference srs;
    srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    if (srs.importFromEPSG(grid.GetEpsgCode()) != OGRERR_NONE)
        throw CTBException("The tile grid's spatial reference system is not known");
    return srs;
}

// The no-data value of a band as the warper uses it, source and destination alike.
double warpNoData(GDALDataset* dataset, int band)
{
    int hasNoData = FALSE;
    const double noData = dataset->GetRasterBand(band)->GetNoDataValue(&hasNoData);
    // The fallback also applies to the source side, so in a band without a no-data value a pixel
    // that holds exactly -32768 counts as missing.
    return hasNoData ? noData : kDefaultNoData;
}

// Bands map one to one, and source and destination share each band's no-data value, so a gap in
// the source is still recognisable in the output. The arrays come from CPLMalloc because
// GDALDestroyWarpOptions frees them with GDAL's own allocator.
WarpOptionsPtr makeWarpOptions(GDALDataset* dataset, const TilerOptions& options)
{
    WarpOptionsPtr warp(GDALCreateWarpOptions());
    warp->eResampleAlg = options.resampleAlg;
    warp->dfWarpMemoryLimit = options.warpMemoryLimit;
    warp->hSrcDS = dataset;
    const int bands = dataset->GetRasterCount();
    warp->nBandCount = bands;
    warp->panSrcBands = static_cast<int*>(CPLMalloc(sizeof(int) * bands));
    warp->panDstBands = static_cast<int*>(CPLMalloc(sizeof(int) * bands));
    warp->padfSrcNoDataReal = static_cast<double*>(CPLMalloc(sizeof(double) * bands));
    warp->padfSrcNoDataImag = static_cast<double*>(CPLMalloc(sizeof(double) * bands));
    warp->padfDstNoDataReal = static_cast<double*>(CPLMalloc(sizeof(double) * bands));
    warp->padfDstNoDataImag = static_cast<double*>(CPLMalloc(sizeof(double) * bands));
    for (int i = 0; i < bands; ++i) {
        warp->panSrcBands[i] = i + 1;
        warp->panDstBands[i] = i + 1;
        warp->padfSrcNoDataReal[i] = warpNoData(dataset, i + 1);
        warp->padfDstNoDataReal[i] = warp->padfSrcNoDataReal[i];
        warp->padfSrcNoDataImag[i] = 0;
        warp->padfDstNoDataImag[i] = 0;
    }
    return warp;
}

TransformerPtr makeTransformer(GDALDataset* source, char** transformerOptions, const char* failure)
{
    TransformerPtr transformer(GDALCreateGenImgProjTransformer2(source, nullptr, transformerOptions));
    if (!transformer)
        throw CTBException(failure);
    return transformer;
}

// The overview level whose reduction matches the target ratio best, or -1 for the full raster.
int matchingOverview(GDALDataset* dataset, double targetRatio)
{
    // Level -1 stands for the full raster with ratio 1. For a raster 1000 pixels wide with
    // overviews of 500 and 250, the ratios are 1, 2 and 4: a target of 3 lies between 2 and 4 and
    // stops at level 0, the finer of the two, so detail is reduced and not invented. A target of
    // 10 matches nothing and the loop ends on the coarsest level, 1.
    GDALRasterBand* band = dataset->GetRasterBand(1);
    const int count = band->GetOverviewCount();
    const auto ratio = [&](int level) {
        return level < 0 ? 1.0 : double(dataset->GetRasterXSize()) / band->GetOverview(level)->GetXSize();
    };
    int level = -1;
    for (; level < count - 1; ++level) {
        if ((ratio(level) < targetRatio && targetRatio < ratio(level + 1)) || std::fabs(ratio(level) - targetRatio) < 0.1)
            break;
    }
    return level;
}

// The source raster's overview `level` as a dataset of its own; null when it cannot be opened.
DatasetPtr openOverview(GDALDataset* dataset, int level)
{
    // The raster is opened a second time by its description; where that fails, MakeWarpSource
    // keeps using the full raster.
    const std::string option = "OVERVIEW_LEVEL=" + std::to_string(level);
    const char* openOptions[] = {option.c_str(), nullptr};
    return DatasetPtr(GDALDataset::Open(dataset->GetDescription(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr,
                                        openOptions, nullptr));
}

// A run of samples along one axis and the part of the raster (in its pixels)
// that their pixels cover: samples whose pixels lie wholly inside the raster
// form runs; a sample cut by the raster's edge is a run of its own.
struct SampleRun
{
    int first;
    int count;
    double start;
    double length;
    bool whole;
};

// The runs of `size` samples whose pixel i spans [origin + i * step, origin + (i + 1) * step).
std::vector<SampleRun> sampleRuns(double origin, double step, double extent, int size)
{
    // With origin -0.5, step 2, extent 10 and size 6, sample 0 spans -0.5 to 1.5 and becomes a cut
    // run from 0 with length 1.5. Samples 1 to 4 form one whole run from 1.5 with length 8. Sample
    // 5 spans 9.5 to 11.5 and is cut to length 0.5.
    std::vector<SampleRun> runs;
    for (int i = 0; i < size; ++i) {
        const double low = origin + i * step;
        const double high = low + step;
        const double from = std::max(low, 0.0);
        const double to = std::min(high, extent);
        // Written as a negation so that a NaN position is skipped as well as a sample wholly
        // outside the raster.
        if (!(to > from))
            continue;
        const bool whole = low >= 0 && high <= extent;
        if (whole && !runs.empty() && runs.back().whole && runs.back().first + runs.back().count == i) {
            ++runs.back().count;
            // Multiplied afresh rather than summed, so rounding does not build up along a long
            // run.
            runs.back().length = runs.back().count * step;
        } else {
            runs.push_back({i, 1, from, to - from, whole});
        }
    }
    return runs;
}

}  // namespace

// `dataset` owns nothing: it points at the tiler's dataset or at `overview`. Members are destroyed
// in reverse order, so the transformer goes before the overview it was made from.
struct GDALTiler::WarpSource
{
    DatasetPtr overview;
    GDALDataset* dataset = nullptr;
    TransformerPtr transformer;
};

std::unique_ptr<GDALTiler::WarpSource> GDALTiler::MakeWarpSource(char** transformerOptions) const
{
    auto source = std::make_unique<WarpSource>();
    source->dataset = dataset_;
    source->transformer = makeTransformer(dataset_, transformerOptions, "Could not create image to image transformer");
    if (dataset_->GetRasterBand(1)->GetOverviewCount() == 0)
        return source;
    double suggested[6];
    int pixels = 0;
    int lines = 0;
    // Overviews only save work, so a failure to estimate the output size is no error and the full
    // raster is used.
    if (GDALSuggestedWarpOutput(dataset_, GDALGenImgProjTransform, source->transformer.get(), suggested, &pixels,
                                &lines) != CE_None)
        return source;
    const double targetRatio = 1.0 / suggested[1];
    const int level = targetRatio > 1.0 ? matchingOverview(dataset_, targetRatio) : -1;
    if (level >= 0)
        source->overview = openOverview(dataset_, level);
    // An overview has its own pixel grid: at half the width, one of its pixels covers two of the
    // full raster's. The transformer therefore has to be remade from the dataset that will be
    // read.
    if (source->overview) {
        source->dataset = source->overview.get();
        source->transformer = makeTransformer(source->overview.get(), transformerOptions,
                                              "Could not create overview image to image transformer");
    }
    return source;
}

GDALTiler::GDALTiler(GDALDataset* dataset, const TileGrid& grid, const TilerOptions& options)
    : grid_(grid), dataset_(dataset), options_(options)
{
    std::lock_guard<std::mutex> lock(constructionMutex());
    double gt[6];
    if (dataset_->GetGeoTransform(gt) != CE_None)
        throw CTBException("Could not get transformation information from source dataset");
    // The rows run south from gt[3], so gt[5] is negative. An origin of (100, 50), a pixel size of
    // 0.1 and 200 x 100 pixels give x from 100 to 120 and y from 40 to 50.
    const Bounds<double> extent(gt[0], gt[3] + dataset_->GetRasterYSize() * gt[5],
                                gt[0] + dataset_->GetRasterXSize() * gt[1], gt[3]);

    const char* projection = dataset_->GetProjectionRef();
    if (projection == nullptr || *projection == '\0')
        throw CTBException("The source dataset does not have a spatial reference system assigned");

    OGRSpatialReference srcSrs = datasetSrs(dataset_);
    const OGRSpatialReference tileSrs = gridSrs(grid_);
    if (srcSrs.IsSame(&tileSrs)) {
        bounds_ = extent;
        resolution_ = std::fabs(gt[1]);
    } else {
        switch (srcSrs.Validate()) {
        case OGRERR_NONE:
            break;
        case OGRERR_CORRUPT_DATA:
            throw CTBException("The source spatial reference system appears to be corrupted");
        case OGRERR_UNSUPPORTED_SRS:
            throw CTBException("The source spatial reference system is not supported");
        default:
            throw CTBException("There is an unhandled return value from `srcSRS.Validate()`");
        }
        std::unique_ptr<OGRCoordinateTransformation> transformation(
            OGRCreateCoordinateTransformation(&srcSrs, &tileSrs));
        if (!transformation)
            throw CTBException("The source dataset to tile grid coordinate transformation could not be created");
        double xs[4] = {extent.GetMinX(), extent.GetMaxX(), extent.GetMaxX(), extent.GetMinX()};
        double ys[4] = {extent.GetMinY(), extent.GetMinY(), extent.GetMaxY(), extent.GetMaxY()};
        if (!transformation->Transform(4, xs, ys))
            throw CTBException("Could not transform dataset bounds to tile spatial reference system");
        // The corners may change places under the transformation, so the box is taken from the
        // least and greatest of all four.
        bounds_ = Bounds<double>(*std::min_element(xs, xs + 4), *std::min_element(ys, ys + 4),
                                 *std::max_element(xs, xs + 4), *std::max_element(ys, ys + 4));
        // An average pixel width in grid units: a box 20 units wide over 2000 columns gives 0.01.
        resolution_ = bounds_.GetWidth() / dataset_->GetRasterXSize();

        char* wkt = nullptr;
        if (tileSrs.exportToWkt(&wkt) != OGRERR_NONE) {
            CPLFree(wkt);
            throw CTBException("Could not create grid WKT string");
        }
        // From here on a non-empty gridWkt_ means that reprojection is needed: CreateWarpedTile
        // names both systems to the transformer, and ReadSamples declines.
        gridWkt_ = wkt;
        CPLFree(wkt);
        gridToDataset_.reset(OGRCreateCoordinateTransformation(&tileSrs, &srcSrs));
        if (!gridToDataset_)
            throw CTBException("The tile grid to source dataset coordinate transformation could not be created");
    }
    // Taken last because the destructor does not run when a constructor throws; an earlier
    // reference would never be given back.
    dataset_->Reference();
}

GDALTiler::~GDALTiler()
{
    // The warp source's transformer was built on the dataset, which may be closed just below, so
    // it cannot wait for the members' own destruction.
    warpSource_.reset();
    if (dataset_->Dereference() <= 0)
        GDALClose(dataset_);
}

float GDALTiler::WarpedNoData() const
{
    // Narrowed to float so that it compares equal to heights read as GDT_Float32.
    return static_cast<float>(warpNoData(dataset_, 1));
}

std::uint16_t GDALTiler::MaxLevel() const
{
    // Counts how often the initial resolution must be divided by the zoom factor to get down to
    // the dataset's, rounded up. From 0.703125 to 0.01 with factor 2 the ratio is about 70.3, its
    // base-2 logarithm about 6.14, and the level 7. A raster coarser than level 0 gives a negative
    // number, which is clamped to 0.
    const float logZoom = std::log(grid_.GetZoomFactor());
    const double level = std::ceil(std::log(grid_.GetInitialResolution()) / logZoom - std::log(resolution_) / logZoom);
    return static_cast<std::uint16_t>(std::clamp(level, 0.0, 65535.0));
}

std::unique_ptr<GDALTile> GDALTiler::CreateWarpedTile(const double geoTransform[6], int size) const
{
    if (dataset_ == nullptr)
        throw CTBException("No GDAL dataset is set");
    const char* projection = dataset_->GetProjectionRef();
    if (projection == nullptr || *projection == '\0')
        throw CTBException("The source dataset no longer has a spatial reference system assigned");

    // The transformers (and their coordinate transformation) are built once
    // and cloned for every tile.
    if (!warpSource_) {
        StringListPtr transformerOptions;
        if (!gridWkt_.empty()) {
            char** list = CSLSetNameValue(nullptr, "SRC_SRS", projection);
            transformerOptions.reset(CSLSetNameValue(list, "DST_SRS", gridWkt_.c_str()));
        }
        warpSource_ = MakeWarpSource(transformerOptions.get());
    }
    // Bands and no-data values come from the full raster even when an overview is then put in as
    // the source.
    WarpOptionsPtr warp = makeWarpOptions(dataset_, options_);
    warp->hSrcDS = warpSource_->dataset;
    TransformerPtr transformer(GDALCloneTransformer(warpSource_->transformer.get()));
    if (!transformer)
        throw CTBException("Could not create image to image transformer");

    // The shared transformer was made without a destination dataset, so it ends in grid
    // coordinates. This geotransform makes the clone end in this tile's pixels, and it is the only
    // part that differs between tiles.
    GDALSetGenImgProjTransformerDstGeoTransform(transformer.get(), geoTransform);

    TransformerPtr approximator;
    std::unique_ptr<PoleCheckedTransformer, PoleCheckedDeleter> checked;
    if (options_.errorThreshold != 0) {
        // Ownership moves from `transformer` to `checked`. The approximator only points to
        // `checked`, which is why the finished tile has to carry it alongside the VRT.
        checked.reset(CreatePoleChecked(transformer.release(), geoTransform));
        approximator.reset(GDALCreateApproxTransformer(PoleCheckedTransform, checked.get(), options_.errorThreshold));
        if (!approximator)
            throw CTBException("Could not create linear approximator");
        warp->pfnTransformer = GDALApproxTransform;
        warp->pTransformerArg = approximator.get();
    } else {
        warp->pfnTransformer = GDALGenImgProjTransform;
        warp->pTransformerArg = transformer.get();
    }
    warp->papszWarpOptions = CSLSetNameValue(warp->papszWarpOptions, "NUM_THREADS", "1");
    // Pixels the source does not cover hold the no-data value, not a height of 0.
    warp->papszWarpOptions = CSLSetNameValue(warp->papszWarpOptions, "INIT_DEST", "NO_DATA");

    GDALDataset* vrt = GDALDataset::FromHandle(
        GDALCreateWarpedVRT(warp->hSrcDS, size, size, const_cast<double*>(geoTransform), warp.get()));
    if (vrt == nullptr)
        throw CTBException("Could not create warped VRT");
    // The VRT now owns the transformer it was given and holds its own reference on the source.
    approximator.release();
    // Just one of the two pointers still holds the transformer given to the VRT; the other is
    // already null, so releasing both suits either branch.
    transformer.release();
    warp->pTransformerArg = nullptr;
    // The tile takes over the VRT and the checked transformer before the projection is set, so the
    // exception below frees both.
    auto tile = std::make_unique<GDALTile>(TileCoordinate(), vrt, checked.release());

    if (vrt->SetProjection(gridWkt_.empty() ? projection : gridWkt_.c_str()) != CE_None)
        throw CTBException("Could not set projection on VRT");
    return tile;
}

bool GDALTiler::ReadSamples(const double geoTransform[6], int size, float* values) const
{
    double gt[6];
    // The direct read needs samples and raster pixels to share axes, so any rotation, reprojection
    // or other resampling method is left to the warper. `values` is untouched on this return.
    if (!gridWkt_.empty() || options_.resampleAlg != GRA_Average || dataset_->GetRasterCount() == 0 ||
        dataset_->GetGeoTransform(gt) != CE_None || gt[2] != 0 || gt[4] != 0 || !(gt[1] > 0) || !(gt[5] < 0) ||
        geoTransform[2] != 0 || geoTransform[4] != 0)
        return false;
    GDALRasterBand* band = dataset_->GetRasterBand(1);
    const int width = dataset_->GetRasterXSize();
    const int height = dataset_->GetRasterYSize();
    // Sample positions are turned into raster pixels. With a raster origin of 100 and pixels of
    // 0.1, samples starting at 100.5 with step 0.2 get origin 5 and step 2, so each averages two
    // columns. For the rows both steps are negative, and their quotient is positive again.
    const std::vector<SampleRun> columns =
        sampleRuns((geoTransform[0] - gt[0]) / gt[1], geoTransform[1] / gt[1], width, size);
    const std::vector<SampleRun> rows =
        sampleRuns((geoTransform[3] - gt[3]) / gt[5], geoTransform[5] / gt[5], height, size);

    // Samples off the raster or over no data only are left uncovered (NaN).
    std::fill_n(values, std::size_t(size) * size, std::numeric_limits<float>::quiet_NaN());
    for (const SampleRun& row : rows) {
        for (const SampleRun& column : columns) {
            // RasterIO splits its window evenly among the output samples, which holds for a whole
            // run but not for a sample cut at the edge; that one is read with its own shorter
            // window.
            GDALRasterIOExtraArg extra;
            INIT_RASTERIO_EXTRA_ARG(extra);
            extra.eResampleAlg = GRIORA_Average;
            extra.bFloatingPointWindowValidity = TRUE;
            extra.dfXOff = column.start;
            extra.dfYOff = row.start;
            extra.dfXSize = column.length;
            extra.dfYSize = row.length;
            // The integer window encloses the fractional one given in `extra`: a start of 1.5 and
            // a length of 8 give x0 = 1 and x1 = 10. The limits keep it on the raster and at least
            // one pixel wide when rounding falls on an edge.
            const int x0 = std::min(width - 1, static_cast<int>(std::floor(column.start)));
            const int y0 = std::min(height - 1, static_cast<int>(std::floor(row.start)));
            const int x1 = std::min(width, static_cast<int>(std::ceil(column.start + column.length)));
            const int y1 = std::min(height, static_cast<int>(std::ceil(row.start + row.length)));
            float* block = values + std::size_t(row.first) * size + column.first;
            // The line spacing is a full row of the output grid, so a narrow block lands in its
            // own columns and leaves its neighbours alone. For size 65 that is 260 bytes.
            if (band->RasterIO(GF_Read, x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0), block, column.count,
                               row.count, GDT_Float32, sizeof(float), GSpacing(size) * GSpacing(sizeof(float)),
                               &extra) != CE_None)
                throw CTBException("Could not read heights from raster");
        }
    }
    int hasNoData = FALSE;
    // The no-data value is narrowed as the samples were, or the comparison could miss. A no-data
    // value of NaN matches nothing in the replacement, but its samples already read as NaN.
    const float noData = static_cast<float>(band->GetNoDataValue(&hasNoData));
    if (hasNoData)
        std::replace(values, values + std::size_t(size) * size, noData, std::numeric_limits<float>::quiet_NaN());
    return true;
}

void GDALTiler::ContinueRasterEdge(const double geoTransform[6], int size, float* values) const
{
    // Row-major indices of the samples to fill; xs, ys and placed run parallel to it. Collecting
    // them first lets the coordinates be transformed in one call.
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < std::size_t(size) * size; ++i)
        if (std::isnan(values[i]))
            open.push_back(i);
    double gt[6];
    double inverse[6];
    if (open.empty() || dataset_->GetRasterCount() == 0 || dataset_->GetGeoTransform(gt) != CE_None ||
        !GDALInvGeoTransform(gt, inverse))
        return;
    std::vector<double> xs(open.size());
    std::vector<double> ys(open.size());
    std::vector<int> placed(open.size(), TRUE);
    for (std::size_t k = 0; k < open.size(); ++k) {
        // Half a pixel is added to reach the sample's centre: with size 65, index 66 is column 1
        // of row 1 and is placed at 1.5, 1.5.
        const double column = double(open[k] % std::size_t(size)) + 0.5;
        const double row = double(open[k] / std::size_t(size)) + 0.5;
        // A place beyond the raster's bounds moves to the nearest place on
        // them: nearer to the raster than any projection's domain ends.
        xs[k] = std::clamp(geoTransform[0] + column * geoTransform[1] + row * geoTransform[2], bounds_.GetMinX(),
                           bounds_.GetMaxX());
        ys[k] = std::clamp(geoTransform[3] + column * geoTransform[4] + row * geoTransform[5], bounds_.GetMinY(),
                           bounds_.GetMaxY());
    }
    if (gridToDataset_) {
        // Success is tracked per point, so one place that cannot be transformed does not cost the
        // others their height.
        std::vector<int> transformed(open.size(), FALSE);
        gridToDataset_->Transform(open.size(), xs.data(), ys.data(), nullptr, transformed.data());
        for (std::size_t k = 0; k < open.size(); ++k)
            placed[k] = placed[k] && transformed[k];
    }
    GDALRasterBand* band = dataset_->GetRasterBand(1);
    int hasNoData = FALSE;
    const float noData = static_cast<float>(band->GetNoDataValue(&hasNoData));
    const int width = dataset_->GetRasterXSize();
    const int height = dataset_->GetRasterYSize();
    for (std::size_t k = 0; k < open.size(); ++k) {
        const double pixel = inverse[0] + xs[k] * inverse[1] + ys[k] * inverse[2];
        const double line = inverse[3] + xs[k] * inverse[4] + ys[k] * inverse[5];
        // This has to come before the casts below, since converting a NaN to int is undefined.
        if (!placed[k] || !std::isfinite(pixel) || !std::isfinite(line))
            continue;
        // A place on the raster's right bound gives pixel 200 for a width of 200, one past the
        // end, and is brought back to column 199.
        const int column = static_cast<int>(std::clamp(std::floor(pixel), 0.0, double(width - 1)));
        const int row = static_cast<int>(std::clamp(std::floor(line), 0.0, double(height - 1)));
        float value = 0;
        if (band->RasterIO(GF_Read, column, row, 1, 1, &value, 1, 1, GDT_Float32, 0, 0, nullptr) != CE_None)
            throw CTBException("Could not read heights from raster");
        if (!(hasNoData && value == noData) && !std::isnan(value))
            values[open[k]] = value;
    }
}

}  // namespace ctb
