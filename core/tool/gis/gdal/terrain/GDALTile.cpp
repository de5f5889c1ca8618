/*
 * Closes a tile's VRT before the transformer its approximator still points to.
 */
#include "core/tool/gis/gdal/terrain/GDALTile.h"

namespace ctb {

GDALTile::~GDALTile()
{
    if (dataset)
        GDALClose(dataset);
    DestroyPoleChecked(transformer);
}

}  // namespace ctb
