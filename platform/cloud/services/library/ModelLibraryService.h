#pragma once

#include "platform/cloud/ServiceContext.h"
#include "platform/cloud/http/Router.h"

namespace LocalCloud {

// The model library: pages of the template list with thumbnail URLs, and
// download URLs of template archives (each request counts a download).
class ModelLibraryService
{
public:
    explicit ModelLibraryService(ServiceContext& context) : context_(context) {}
    void Register(Router& router);

private:
    CloudReply page(Call& call);
    CloudReply download(Call& call);

    // The signed URL of an object that ends in its file name.
    std::string objectUrl(const std::string& objectId, const std::string& name);

    ServiceContext& context_;
};

} // namespace LocalCloud
