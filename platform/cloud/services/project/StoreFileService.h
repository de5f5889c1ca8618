#pragma once

#include "platform/cloud/ServiceContext.h"
#include "platform/cloud/http/Principal.h"
#include "platform/cloud/http/Router.h"

namespace LocalCloud {

class StoreExtractor;
struct StoredObject;
struct UploadSlot;

// A project's store files ("BUSINESS_PROPERTIES", "BIM_PROPERTIES"): upload
// slot, extraction start and state, and the download of the server's copy.
class StoreFileService
{
public:
    StoreFileService(ServiceContext& context, StoreExtractor& extractor) : context_(context), extractor_(extractor) {}
    void Register(Router& router);

private:
    CloudReply uploadUrl(Call& call);
    CloudReply downloadUrl(Call& call);
    CloudReply extractionState(Call& call);
    CloudReply uploaded(Call& call);

    ServiceContext& context_;
    StoreExtractor& extractor_;
};

// A store upload arrived: it waits as the pending store file of its project and type.
void RecordStoreArrival(ServiceContext& context, const UploadSlot& slot, const StoredObject& object);

// Queues the extraction of the project's pending store file of the type for
// the principal; the extractor takes it once woken.
void QueueExtraction(ServiceContext& context, const std::string& projectId, const std::string& type,
                     const Principal& principal);

} // namespace LocalCloud
