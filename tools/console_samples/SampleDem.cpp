/*
 * Computes a smooth artificial terrain and writes it as a compressed one-band GeoTIFF in
 * geographic coordinates. The heights come from a formula over pixel positions; the georeferencing
 * alone ties them to a place.
 */
#include <cmath>
#include <memory>
#include <vector>

#include <gdal_priv.h>

#include "core/tool/gis/CZKTLGdalTool.h"
#include "tools/console_samples/SampleInputs.h"

namespace {

constexpr int kSize = 257;
constexpr double kWest = 116.30;
constexpr double kNorth = 40.00;
constexpr double kSpan = 0.10;

// Lets unique_ptr close the dataset through GDAL on all return paths.
struct DatasetClose
{
    void operator()(GDALDataset* dataset) const { GDALClose(dataset); }
};

// Two hills and a valley, in metres above the ellipsoid.
float heightAt(int x, int y)
{
    // A bell shape in pixel units: at one radius from the centre about 37 % of the top is left, so
    // 420 falls to about 155.
    const auto hill = [&](double cx, double cy, double radius, double top) {
        const double dx = x - cx;
        const double dy = y - cy;
        return top * std::exp(-(dx * dx + dy * dy) / (radius * radius));
    };
    return float(60 + hill(80, 90, 45, 420) + hill(180, 170, 60, 300) - hill(140, 60, 30, 40) +
                 8 * std::sin(x * 0.07) * std::cos(y * 0.05));
}

}  // namespace

bool WriteSampleDem(const std::string& path, std::string& reason)
{
    ZKSmartTool::CZKTLGdalTool::GetInstance()->InitGDAL();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
    const char* options[] = {"COMPRESS=DEFLATE", nullptr};
    // A missing driver also gives a null dataset, so one check covers both failures.
    std::unique_ptr<GDALDataset, DatasetClose> dataset(
        driver == nullptr ? nullptr
                          : driver->Create(path.c_str(), kSize, kSize, 1, GDT_Float32, const_cast<char**>(options)));
    if (!dataset) {
        reason = "cannot create " + path;
        return false;
    }
    // The origin is the north-west corner and the row step is negative, so 257 rows run from 40.00
    // down to 39.90.
    double transform[6] = {kWest, kSpan / kSize, 0, kNorth, 0, -kSpan / kSize};
    dataset->SetGeoTransform(transform);
    OGRSpatialReference srs;
    srs.importFromEPSG(4326);
    dataset->SetSpatialRef(&srs);
    std::vector<float> heights(kSize * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            heights[y * kSize + x] = heightAt(x, y);
    if (dataset->GetRasterBand(1)->RasterIO(GF_Write, 0, 0, kSize, kSize, heights.data(), kSize, kSize,
                                            GDT_Float32, 0, 0, nullptr) != CE_None) {
        reason = "cannot write " + path;
        return false;
    }
    return true;
}
