/*
 * Closes the tile's dataset, if it has one, before destroying its transformer.
 */
#include "core/tool/gis/terrain/GDALTile.h"

namespace ctb {

GDALTile::~GDALTile()
{
    if (dataset)
        GDALClose(dataset);
    DestroyPoleChecked(transformer);
}

}  // namespace ctb
