#pragma once

#include "platform/cloud/ServiceContext.h"
#include "platform/cloud/http/Router.h"

namespace LocalCloud {

// Versioned rows of a project's store by kind: find, list, compare, id list,
// upsert (insert, update and force insert alike) and deletion.
class RowService
{
public:
    explicit RowService(ServiceContext& context) : context_(context) {}
    void Register(Router& router);

    // Most rows one upsert request may carry.
    static constexpr std::size_t maxBatchRows = 5000;

private:
    CloudReply find(Call& call);
    CloudReply listByIds(Call& call);
    CloudReply compareVersions(Call& call);
    CloudReply idList(Call& call);
    CloudReply upsert(Call& call);
    CloudReply deleteByIds(Call& call);
    CloudReply deleteAll(Call& call);

    ServiceContext& context_;
};

// A stored row as replies show it: the document plus "version" (for project
// rows the project record). None when absent.
std::optional<web::json::value> RowReply(ServiceContext& context, const std::string& kind,
                                         const std::string& projectId, const std::string& id);

} // namespace LocalCloud
