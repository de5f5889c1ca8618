#pragma once

#include "platform/cloud/ServiceContext.h"
#include "platform/cloud/http/Router.h"

namespace LocalCloud {

// The update service: the newest published version of a product with the
// download URL of its package.
class UpdateService
{
public:
    explicit UpdateService(ServiceContext& context) : context_(context) {}
    void Register(Router& router);

private:
    CloudReply latest(Call& call);

    ServiceContext& context_;
};

} // namespace LocalCloud
