#pragma once

#include "platform/cloud/ServiceContext.h"
#include "platform/cloud/http/Router.h"
#include "platform/cloud/services/account/Logins.h"

namespace LocalCloud {

// The editor's device and organisation service: session heartbeat,
// organisation tree, scene projects, device bindings and the BIM-relation
// lists. Replies are the envelope on success and an HTTP error status with
// {"code","infoCode","msg"} otherwise; "1002" means no valid credential,
// "1007" a session ended by a login elsewhere.
class DeviceService
{
public:
    explicit DeviceService(ServiceContext& context);
    void Register(Router& router);

private:
    CloudReply heartbeat(Call& call);
    CloudReply tree(Call& call);
    CloudReply sceneProjects(Call& call);
    CloudReply createSceneProject(Call& call);
    CloudReply renameSceneProject(Call& call);
    CloudReply dropBindings(Call& call);
    CloudReply addBindings(Call& call);
    CloudReply bimRelations(Call& call);
    CloudReply dwgRelations(Call& call);

    // Registers a route whose handler runs only for a valid credential.
    void add(Router& router, const char* method, const char* path, CloudReply (DeviceService::*member)(Call&));
    bool isOwnDepartment(const std::string& department, std::int64_t enterpriseId);
    std::optional<std::int64_t> sceneProjectOwner(const std::string& id);
    // The refusal when the scene project is not the caller's.
    std::optional<CloudReply> refuseSceneProject(const Call& call, const std::string& id);

    ServiceContext& context_;
    Logins logins_;
};

} // namespace LocalCloud
