#pragma once

#include <string>
#include <vector>

#include "platform/cloud/ServiceContext.h"
#include "platform/cloud/http/Router.h"

namespace LocalCloud {

class VxmRunner;

// Project records: find, lists, static-model ids, upload status and
// heartbeat, size, deletion, assignment of sub-projects, web-page URLs and
// renaming.
class ProjectService
{
public:
    ProjectService(ServiceContext& context, VxmRunner& runner) : context_(context), runner_(runner) {}
    // Registered before the row routes: "/bp/project/find", "/delete" and
    // "/deleteByIds" are the project kind's row routes too.
    void Register(Router& router);

private:
    CloudReply find(Call& call);
    CloudReply list(Call& call, bool ownOnly);
    CloudReply staticModelIds(Call& call);
    CloudReply uploadStatus(Call& call);
    CloudReply setSize(Call& call);
    // Deletes the projects and the files of their store files, in one transaction;
    // a console converting for one of them is stopped.
    void deleteProjects(const std::vector<std::string>& ids);
    CloudReply heartbeat(Call& call);
    CloudReply deleteOne(Call& call);
    CloudReply deleteMany(Call& call);
    CloudReply saveAssign(Call& call);
    CloudReply deleteAssign(Call& call);
    CloudReply dashboardUrl(Call& call);
    CloudReply previewUrl(Call& call);
    CloudReply rename(Call& call);

    // A single-use ticket for the page.
    std::string ticket(const Call& call, const std::string& page);

    ServiceContext& context_;
    VxmRunner& runner_;
};

} // namespace LocalCloud
