#pragma once

#include "platform/cloud/ServiceContext.h"
#include "platform/cloud/http/Router.h"

namespace LocalCloud {

// Application and user login, application upload rights and lists, regions.
class UserCentreService
{
public:
    explicit UserCentreService(ServiceContext& context) : context_(context) {}
    void Register(Router& router);

private:
    CloudReply appToken(Call& call);
    CloudReply canUpload(Call& call);
    CloudReply userLogin(Call& call);
    CloudReply apps(Call& call);
    CloudReply regions(const std::string& parentId);

    ServiceContext& context_;
};

} // namespace LocalCloud
