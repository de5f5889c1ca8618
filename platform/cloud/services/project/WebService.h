#pragma once

#include "platform/cloud/ServiceContext.h"
#include "platform/cloud/http/Router.h"

namespace LocalCloud {

// The console and preview pages the project service hands out addresses of.
// Each address carries a ticket that opens its page (for a preview, of its
// project) once, within five minutes of its issue; a used, expired or unknown
// ticket, or one made for another page, gives 403.
// The pages tickets are made for.
std::string ConsolePage();
std::string PreviewPage(const std::string& projectId);

class WebService
{
public:
    explicit WebService(ServiceContext& context) : context_(context) {}
    void Register(Router& router);

private:
    CloudReply console(Call& call);
    CloudReply preview(Call& call);

    // Uses up the request's ticket if it was made for the page; the principal it was issued to.
    std::optional<Principal> useTicket(const Call& call, const std::string& page);

    ServiceContext& context_;
};

} // namespace LocalCloud
