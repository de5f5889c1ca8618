#pragma once

#include "platform/cloud/ServiceContext.h"
#include "platform/cloud/http/Router.h"

namespace LocalCloud {

class Store;
struct StoredObject;
struct UploadSlot;

// Project resources: upload slots, upload records, deletion and listings
// with signed download URLs. A resource is listed from the arrival of its
// upload; the record only confirms its MD5 and sets its size and project.
class ResourceService
{
public:
    explicit ResourceService(ServiceContext& context) : context_(context) {}
    void Register(Router& router);

private:
    CloudReply uploadUrls(Call& call);
    CloudReply saveRecords(Call& call);
    CloudReply deletePaths(Call& call);
    CloudReply deleteFolder(Call& call);
    CloudReply listFolder(Call& call, bool withMd5);
    CloudReply listPaths(Call& call, bool withMd5);

    ServiceContext& context_;
};

// A resource upload arrived: the path now names the object (the content's
// MD5 and size); the object it named before goes unless still used.
void RecordResourceArrival(ServiceContext& context, const UploadSlot& slot, const StoredObject& object);

// The upload record of an arrived resource: its size and project.
void MarkResourceRecorded(Store& store, std::int64_t enterpriseId, const std::string& path, std::int64_t size,
                          const std::string& projectId);

// Whether the enterprise may write the path: not into the folder of another
// enterprise's project. Each enterprise has paths of its own.
bool MayWriteResource(Store& store, const std::string& path, std::int64_t enterpriseId);

// "" for a good resource path, else what is wrong with it.
std::string ResourcePathProblem(const std::string& path);

// The text after the first "proj_" up to the next "/" ("" without either).
std::string ExtractProjGuid(const std::string& path);

} // namespace LocalCloud
