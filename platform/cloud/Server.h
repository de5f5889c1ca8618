#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/cloud/Clock.h"
#include "platform/cloud/Faults.h"
#include "platform/cloud/Journal.h"
#include "platform/cloud/RequestLog.h"
#include "platform/cloud/ServiceConfig.h"
#include "platform/cloud/conversion/VxmRunner.h"
#include "platform/cloud/conversion/VxmService.h"
#include "platform/cloud/http/CloudReply.h"
#include "platform/cloud/http/CloudRequest.h"
#include "platform/cloud/http/HttpListener.h"
#include "platform/cloud/http/Router.h"
#include "platform/cloud/hub/Hub.h"
#include "platform/cloud/hub/HubService.h"
#include "platform/cloud/services/account/Credentials.h"
#include "platform/cloud/services/account/DeviceService.h"
#include "platform/cloud/services/account/LoginService.h"
#include "platform/cloud/services/account/UserCentreService.h"
#include "platform/cloud/services/admin/AdminService.h"
#include "platform/cloud/services/gis/GisService.h"
#include "platform/cloud/services/gis/WmtsService.h"
#include "platform/cloud/services/library/ModelLibraryService.h"
#include "platform/cloud/services/library/UpdateService.h"
#include "platform/cloud/services/objects/ObjectService.h"
#include "platform/cloud/services/project/ProjectService.h"
#include "platform/cloud/services/project/ResourceService.h"
#include "platform/cloud/services/project/RowService.h"
#include "platform/cloud/services/project/StoreFileService.h"
#include "platform/cloud/services/project/TaskService.h"
#include "platform/cloud/services/project/WebService.h"
#include "platform/cloud/store/ObjectStore.h"
#include "platform/cloud/store/Store.h"
#include "platform/cloud/store/StoreExtractor.h"

namespace LocalCloud {

struct ServerOptions
{
    // Mount suffixes in front of "/v1.0/service" besides "/halvo" and "/api/halvo".
    std::vector<std::string> suffixes;
    // Empty: the admin routes answer 404.
    std::string adminKey;
    // The console converter that runs conversions in the "console" mode.
    std::string console;
};

// The whole service behind one entry point: a request in, a reply out. The
// HTTP listener and the in-process tests both call Handle.
class Server
{
public:
    Server(ServerOptions options, RequestLog& log);

    // Makes the data folder (0700) with its database, "objects/" and an empty
    // "tmp/", and starts the store extractor.
    bool Open(const std::string& dataFolder, std::string& error);
    bool ApplySeedFile(const std::string& file, std::string& error);
    // The Ed25519 private key (PEM file) update packages are signed with;
    // without one they are served unsigned. False with the reason.
    bool LoadUpdateKey(const std::string& pemFile, std::string& error)
    {
        return updates_.LoadSigningKey(pemFile, error);
    }
    // The base of URLs the service hands out; set once the port is known.
    void SetPublicUrl(const std::string& url);
    // Opens the hub's WebSocket port (0: a free one); HubPort() then names it.
    bool OpenHub(int port, std::string& error);
    int HubPort() const { return hub_.Port(); }
    // Closes every hub socket normally; the hub serves no more.
    void CloseHub() { hub_.Close(); }

    CloudReply Handle(const CloudRequest& request);
    // Decides from a request's head whether its body streams to a file (an
    // object upload) or is refused unread.
    Admission Admit(const CloudRequest& head);

private:
    CloudReply dispatch(const CloudRequest& request, const RequestTarget& target, std::string& route,
                        Principal& principal);
    // The service's own answer, past the faults.
    CloudReply serve(const CloudRequest& request, const RequestTarget& target, std::string& route,
                     Principal& principal);
    // Runs the handler with the store lock held, touching the session the credential named.
    CloudReply callHandler(const Router::Route& route, Call& call, std::int64_t session);
    CloudReply internalError(const Router::Route& route, const std::exception& failure);
    bool isAdmin(const CloudRequest& request) const;
    HubRules hubRules();

    ServerOptions options_;
    std::vector<std::string> suffixes_;
    RequestLog& log_;
    Store store_;
    Clock clock_;
    ServiceConfig config_;
    Credentials credentials_;
    ObjectStore objects_;
    ServiceContext context_;
    StoreExtractor extractor_;
    Hub hub_;
    VxmRunner runner_;
    Journal journal_;
    Faults faults_;
    Router router_;
    UserCentreService userCentre_;
    ProjectService projects_;
    RowService rows_;
    ResourceService resources_;
    ObjectService objectService_;
    StoreFileService storeFiles_;
    GisService gis_;
    WmtsService wmts_;
    TaskService tasks_;
    LoginService login_;
    DeviceService devices_;
    ModelLibraryService modelLibrary_;
    UpdateService updates_;
    VxmService vxm_;
    HubService hubService_;
    WebService web_;
    AdminService admin_;
    std::atomic<int> internalErrors_{0};
};

} // namespace LocalCloud
