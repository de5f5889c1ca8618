#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/cloud/ServiceContext.h"
#include "platform/cloud/http/Router.h"

namespace LocalCloud {

// A seeded WMTS layer; tiles lie in "gis/wmts/<dir>/<z>/<row>/<col>.<jpg|png>".
struct WmtsLayer
{
    std::string identifier;
    std::string dir;
    std::string tileSet; // "EPSG:4326" or "EPSG:3857"
    std::string format;  // "image/jpeg" or "image/png"
    int minLevel = 0;
    int maxLevel = 0;
    double west = -180, south = -90, east = 180, north = 90;
    std::string fill; // file in the layer folder served for missing tiles in range
};

// Tile range of a layer at a level, inclusive.
struct TileLimits
{
    long long minRow, maxRow, minCol, maxCol;
};

bool IsWmtsTileSet(const std::string& identifier);
// Matrix width and height of a set's level.
TileLimits MatrixLimits(const std::string& tileSet, int level);
// The tiles of the layer's bounding box at a level.
TileLimits LayerLimits(const WmtsLayer& layer, int level);

// The WMTS 1.0.0 capabilities document of the layers.
std::string WmtsCapabilities(const std::vector<WmtsLayer>& layers);

// KVP WMTS: GetCapabilities and GetTile at "/wmts"; public data, no credential.
class WmtsService
{
public:
    explicit WmtsService(ServiceContext& context) : context_(context) {}
    void Register(Router& router);

private:
    CloudReply handle(Call& call);
    CloudReply tile(Call& call, const std::map<std::string, std::string>& parameters);

    ServiceContext& context_;
};

} // namespace LocalCloud
