#include "core/tool/gis/terrain/GDALTile.h"

#include <gdal_alg.h>

namespace ctb {

GDALTile::~GDALTile()
{
    if (dataset)
        GDALClose(dataset);
    if (transformer)
        GDALDestroyGenImgProjTransformer(transformer);
}

}  // namespace ctb
