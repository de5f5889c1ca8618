#pragma once

#include "platform/cloud/ServiceContext.h"
#include "platform/cloud/http/Router.h"

namespace LocalCloud {

// Public GIS data from the data folder: the layer list, quantized-mesh
// terrain ("gis/terrain/<name>/…") and static 3D Tiles and I3S folders
// ("gis/files/<name>/…"). Only the layer list needs a credential.
class GisService
{
public:
    explicit GisService(ServiceContext& context) : context_(context) {}
    void Register(Router& router);

private:
    CloudReply layers(Call& call);
    CloudReply terrain(Call& call);
    CloudReply staticFile(Call& call);

    ServiceContext& context_;
};

} // namespace LocalCloud
