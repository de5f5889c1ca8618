/*
 * Groups the admin handlers around the parts of the service they act on. The constructor copies
 * nothing and keeps references, so the context, journal, faults, clock and extractor must outlive
 * this object. The handlers share one shape, a Call in and a CloudReply out.
 */
#pragma once

#include "platform/cloud/ServiceContext.h"
#include "platform/cloud/http/Router.h"

namespace LocalCloud {

class Clock;
class Faults;
class Journal;
class StoreExtractor;

// Test control under "/_admin", answered only with the admin key.
class AdminService
{
public:
    AdminService(ServiceContext& context, Journal& journal, Faults& faults, Clock& clock, StoreExtractor& extractor)
        : context_(context), journal_(journal), faults_(faults), clock_(clock), extractor_(extractor)
    {
    }
    void Register(Router& router);

private:
    CloudReply seed(Call& call);
    CloudReply journal(Call& call);
    CloudReply armFault(Call& call);
    CloudReply config(Call& call);
    CloudReply advanceClock(Call& call);
    CloudReply revokeSessions(Call& call);

    ServiceContext& context_;
    Journal& journal_;
    Faults& faults_;
    Clock& clock_;
    StoreExtractor& extractor_;
};

} // namespace LocalCloud
