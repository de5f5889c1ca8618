#pragma once

#include <gdal_priv.h>

namespace ctb {

// An in-memory copy of band 1 of the raster with every no-data pixel
// interpolated from the pixels around its hole (GDAL's FillNodata), with the
// raster's georeference and no-data value; null when the band has no no-data
// value or no pixel holds it. GDAL's work rasters of the fill lie in a
// private temporary folder while it runs. The caller closes the copy. Throws CTBException
// when the copy cannot be made.
GDALDataset* FilledNoDataCopy(GDALDataset* dataset);

}  // namespace ctb
