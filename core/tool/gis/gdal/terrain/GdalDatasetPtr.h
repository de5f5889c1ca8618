#pragma once

// A GDAL dataset that is closed when its pointer goes.
#include <gdal_priv.h>

#include <memory>

namespace ZKSmartTool {

struct GdalDatasetClose
{
    void operator()(GDALDataset* dataset) const { GDALClose(dataset); }
};
using GdalDatasetPtr = std::unique_ptr<GDALDataset, GdalDatasetClose>;

}  // namespace ZKSmartTool
