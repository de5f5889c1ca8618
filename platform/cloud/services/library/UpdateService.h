#pragma once

#include <string>

#include "platform/cloud/Crypto.h"
#include "platform/cloud/ServiceContext.h"
#include "platform/cloud/http/Router.h"

namespace LocalCloud {

// The update service: the newest published version of a product with the
// download URL of its package and, with a signing key, the package's
// signature ("fullSign", base64 Ed25519 over "kelvarn-update-package\n" +
// product id + "\n" + version + "\n" + the package's SHA-256 hex + "\n").
class UpdateService
{
public:
    explicit UpdateService(ServiceContext& context) : context_(context) {}
    void Register(Router& router);
    // The Ed25519 private key (PEM file) the packages are signed with; without
    // one the replies carry no signature. False with the reason.
    bool LoadSigningKey(const std::string& pemFile, std::string& error) { return key_.Load(pemFile, error); }

private:
    CloudReply latest(Call& call);

    ServiceContext& context_;
    SigningKey key_;
};

} // namespace LocalCloud
