#pragma once

#include "platform/cloud/ServiceContext.h"
#include "platform/cloud/http/Router.h"

namespace LocalCloud {

// Batch tasks: a credential creates one and gets its report URL, whose key
// is the job's only capability; the job posts its progress there until a
// final status; the creator reads the state.
class TaskService
{
public:
    explicit TaskService(ServiceContext& context) : context_(context) {}
    void Register(Router& router);

private:
    CloudReply create(Call& call);
    CloudReply report(Call& call);
    CloudReply find(Call& call);

    ServiceContext& context_;
};

} // namespace LocalCloud
