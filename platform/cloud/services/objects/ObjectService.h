#pragma once

#include <optional>

#include "platform/cloud/ServiceContext.h"
#include "platform/cloud/http/CloudReply.h"
#include "platform/cloud/http/CloudRequest.h"
#include "platform/cloud/http/RequestTarget.h"
#include "platform/cloud/http/Router.h"

namespace LocalCloud {

struct UploadSlot;

// Object storage: single-PUT uploads to issued slots and downloads by signed
// URL. Neither carries a credential; the slot's token and the URL's signature
// are the capabilities.
class ObjectService
{
public:
    explicit ObjectService(ServiceContext& context) : context_(context) {}
    void Register(Router& router);

    // For an upload, before its body is read: the refusal (plain status and
    // text) when the slot cannot take it. Call with the store lock.
    std::optional<CloudReply> RefuseUpload(const CloudRequest& request, const RequestTarget& target);
    // True for requests whose body is an upload (streamed to a file).
    static bool IsUpload(const CloudRequest& request, const RequestTarget& target);

private:
    // The refusal when the slot's enterprise may no longer write its target.
    std::optional<CloudReply> refuseTarget(const UploadSlot& slot);
    CloudReply upload(Call& call);
    CloudReply download(Call& call);

    ServiceContext& context_;
};

} // namespace LocalCloud
