#pragma once

#include "platform/cloud/Router.h"
#include "platform/cloud/ServiceContext.h"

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

    // Brings timed conversions up to the service clock.
    void advance();
    // The refusal when the BIM project is missing or another enterprise's.
    std::optional<CloudReply> refuseProject(const Call& call, const std::string& projectId, bool bimOnly);

    ServiceContext& context_;
    VxmRunner& runner_;
};

} // namespace LocalCloud
