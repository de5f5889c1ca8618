#pragma once

#include <gdal_priv.h>

namespace ctb {

// Band 1 of the raster with every no-data pixel interpolated from the pixels
// around its hole (GDAL's FillNodata), as a raster that reads through to the
// source and keeps in memory only the blocks the fill changed (PatchedRaster),
// with the source's georeference; its no-data value is the source's while
// some pixel still holds it, else none (so a Float32 band whose no-data value
// no pixel holds reads as it is, without one). Null when the band has no
// no-data value, or when no pixel holds it in a band of another type. GDAL's
// work rasters of the fill lie in a private temporary folder while it runs.
// The source must outlive the copy, which the caller closes. Throws
// CTBException when the copy cannot be made.
GDALDataset* FilledNoDataCopy(GDALDataset* dataset);

}  // namespace ctb
