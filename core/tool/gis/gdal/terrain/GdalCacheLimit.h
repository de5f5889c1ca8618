#pragma once

// GDAL's block cache held to at most a bound while the object lives, then set
// back: a conversion that reads a raster once needs a few rows of blocks, not
// the whole raster cached.
#include <gdal.h>

#include <algorithm>

namespace ZKSmartTool {

class GdalCacheLimit
{
public:
    explicit GdalCacheLimit(GIntBig bytes) : m_before(GDALGetCacheMax64())
    {
        GDALSetCacheMax64(std::min(m_before, bytes));
    }
    ~GdalCacheLimit() { GDALSetCacheMax64(m_before); }
    GdalCacheLimit(const GdalCacheLimit&) = delete;
    GdalCacheLimit& operator=(const GdalCacheLimit&) = delete;

private:
    GIntBig m_before;
};

}  // namespace ZKSmartTool
