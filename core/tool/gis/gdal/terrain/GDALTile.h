#pragma once

#include <gdal_priv.h>

#include "core/tool/gis/gdal/terrain/PoleCheckedTransform.h"
#include "core/tool/gis/terrain/Tile.h"

namespace ctb {

// A tile warped out of the source raster: an in-memory warped VRT, and the
// pole-checked image-to-image transformer when an approximating transformer
// wraps it (the VRT destroys only the transformer it was given).
class GDALTile : public Tile
{
public:
    GDALTile(const TileCoordinate& coordinate, GDALDataset* dataset, PoleCheckedTransformer* wrappedTransformer)
        : Tile(coordinate), dataset(dataset), transformer(wrappedTransformer)
    {
    }
    GDALTile(const GDALTile&) = delete;
    GDALTile& operator=(const GDALTile&) = delete;
    ~GDALTile() override;

    GDALDataset* dataset;
    PoleCheckedTransformer* transformer;
};

}  // namespace ctb
