#pragma once

#include <functional>
#include <vector>

#include "platform/cloud/ServiceContext.h"
#include "platform/cloud/conversion/Conversions.h"
#include "platform/cloud/http/Router.h"

namespace LocalCloud {

class VxmRunner;

// Server-side conversion of project-data packages: the package's upload
// address, saving the model record that queues its conversion, the
// conversions and failures of a BIM project, progress, cancelling, and the
// converted models of BIM projects. Conversions run by the configured mode:
// "timed" on the service clock, "manual" by the admin route, "console" by the
// console converter.
class VxmService
{
public:
    VxmService(ServiceContext& context, VxmRunner& runner) : context_(context), runner_(runner) {}
    void Register(Router& router);

private:
    CloudReply uploadUrl(Call& call);
    CloudReply cancel(Call& call);
    CloudReply save(Call& call);
    CloudReply conversions(Call& call);
    CloudReply failures(Call& call);
    CloudReply progress(Call& call);
    CloudReply convertedModels(Call& call);
    CloudReply setState(Call& call);

    // The conversions of the request's project in the states, as entry makes them.
    CloudReply projectList(Call& call, const std::vector<std::string>& states,
                           const std::function<web::json::value(const Conversion&)>& entry);
    // The conversion when it is one of the caller's enterprise, else why not.
    std::optional<Conversion> ownConversion(const Call& call, const std::string& id, CloudReply& refusal);
    // Brings timed conversions up to the service clock.
    void advance();
    // The refusal when the BIM project is missing or another enterprise's.
    std::optional<CloudReply> refuseProject(const Call& call, const std::string& projectId, bool bimOnly);

    ServiceContext& context_;
    VxmRunner& runner_;
};

} // namespace LocalCloud
