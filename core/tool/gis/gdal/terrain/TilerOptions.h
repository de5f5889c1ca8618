#pragma once

#include <gdalwarper.h>

namespace ctb {

struct TilerOptions
{
    // Largest error in pixels of the approximating transformer; 0 transforms every pixel exactly.
    float errorThreshold = 0.125f;
    // Bytes the warper may use; 0 leaves GDAL's default.
    double warpMemoryLimit = 0.0;
    GDALResampleAlg resampleAlg = GRA_Average;
};

}  // namespace ctb
