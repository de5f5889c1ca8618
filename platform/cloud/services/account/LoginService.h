#pragma once

#include "platform/cloud/ServiceContext.h"
#include "platform/cloud/http/Router.h"
#include "platform/cloud/services/account/Logins.h"

namespace LocalCloud {

// The login service: the login form and its post, then, with the login
// cookie, the company list, the choice of enterprise (which opens the editor
// session), the editor's server address, the client token and the logout.
class LoginService
{
public:
    explicit LoginService(ServiceContext& context);
    void Register(Router& router);

private:
    CloudReply form(Call& call);
    CloudReply submit(Call& call);
    CloudReply companies(Call& call);
    CloudReply chooseEnterprise(Call& call);
    CloudReply serverAddresses(Call& call);
    CloudReply clientToken(Call& call);
    CloudReply logout(Call& call);

    // The request's login with the principal it acts for set on the call.
    std::optional<Logins::Login> login(Call& call);
    // The login's session chosen by the enterprise choice, else why not.
    std::optional<Logins::Session> session(Call& call, CloudReply& refusal);

    ServiceContext& context_;
    Logins logins_;
};

} // namespace LocalCloud
