#pragma once

#include <cpprest/json.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/cloud/http/CloudReply.h"
#include "platform/cloud/http/CloudRequest.h"
#include "platform/cloud/http/Principal.h"
#include "platform/cloud/http/RequestTarget.h"

namespace LocalCloud {

// A request on its way to a handler.
struct Call
{
    const CloudRequest& request;
    const RequestTarget& target;
    // Values of the pattern's "{…}" parts, in order.
    std::vector<std::string> captures;
    Principal principal;

    // The body as JSON (null when empty). False when it is not JSON.
    bool JsonBody(web::json::value& body) const;
};

using Handler = std::function<CloudReply(Call&)>;
// Runs before the store lock is taken, for a route that may wait for other work.
using BeforeLock = std::function<void(const RequestTarget&)>;

enum class Access {
    Open,       // no credential needed
    Credential, // a valid credential, else code 40014
    Admin,      // the admin key, else HTTP 404
};

// Routes by method and path pattern. A pattern is "/"-separated: literal
// segments, "{name}" for one segment, "{name+}" for one or more segments
// (joined with "/"). The first registered route that matches wins.
class Router
{
public:
    struct Route
    {
        std::string method;
        std::string pattern;
        Access access;
        Handler handler;
        BeforeLock beforeLock;
        // Served without the store lock: the handler only reads, through the
        // store's read connection.
        bool readsOnly = false;
    };

    void Add(const std::string& method, const std::string& pattern, Access access, Handler handler,
             BeforeLock beforeLock = {});
    // An open route whose handler only reads, through the read connection, so
    // a writing request holds it up only for its own look-ups.
    void AddReader(const std::string& method, const std::string& pattern, Handler handler);

    // The matching route and its captures; none for an unknown path or method.
    const Route* Match(const std::string& method, const std::vector<std::string>& segments,
                       std::vector<std::string>& captures) const;

private:
    struct Compiled
    {
        Route route;
        std::vector<std::string> parts;
    };
    std::vector<Compiled> routes_;
};

} // namespace LocalCloud
