#pragma once

#include "platform/cloud/Router.h"
#include "platform/cloud/ServiceContext.h"

namespace LocalCloud {

// The console and preview pages the project service hands out addresses of.
// Each address carries a ticket that opens one page once, within five
// minutes of its issue; a used, expired or unknown ticket gives 403.
class WebService
{
public:
    explicit WebService(ServiceContext& context) : context_(context) {}
    void Register(Router& router);

private:
    CloudReply console(Call& call);
    CloudReply preview(Call& call);

    // Uses up the request's ticket; the principal it was issued to.
    std::optional<Principal> useTicket(const Call& call);

    ServiceContext& context_;
};

} // namespace LocalCloud
