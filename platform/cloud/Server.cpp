/*
 * Ties the services, the store, the injected faults and the hub together behind Handle. Handle
 * parses the target and calls dispatch, which applies a waiting fault; serve then matches the
 * route, checks access, takes the store lock and runs the handler, and Handle logs and journals
 * the outcome. Admit comes earlier for uploads and judges them by the head alone. Open has to
 * succeed before requests or a seed can use the store, as it opens the database. Credential
 * lookups and fault delays run outside the store lock, so one slow request does not stall the
 * rest.
 */
#include "platform/cloud/Server.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/cloud/Crypto.h"
#include "platform/cloud/hub/HubChannels.h"
#include "platform/cloud/seed/Seed.h"

namespace LocalCloud {

namespace {

const char* const builtInSuffixes[] = {"/halvo", "/api/halvo"};

// Succeeds as well when the folder already exists, since create_directories reports no failure
// then. Errors come back through the error code and the text, not as exceptions from creating the
// folder.
bool makePrivateFolder(const std::filesystem::path& folder, std::string& error)
{
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    if (failure || !std::filesystem::is_directory(folder)) {
        error = "cannot create " + folder.string();
        return false;
    }
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, failure);
    return true;
}

} // namespace

// Members are built in the order the header declares them, whatever the order here. context_ keeps
// references to the store, credentials, clock, config and objects, and the services take context_,
// so those must stay declared ahead of it and the services after it. The rules from hubRules() use
// only members declared before hub_.
Server::Server(ServerOptions options, RequestLog& log)
    : options_(std::move(options)),
      log_(log),
      credentials_(store_, clock_, config_),
      context_{store_, credentials_, clock_, config_, objects_, "", ""},
      extractor_(context_),
      hub_(hubRules()),
      runner_(context_, log),
      userCentre_(context_),
      projects_(context_, runner_),
      rows_(context_),
      resources_(context_),
      objectService_(context_),
      storeFiles_(context_, extractor_),
      gis_(context_),
      wmts_(context_),
      tasks_(context_),
      login_(context_),
      devices_(context_),
      modelLibrary_(context_),
      updates_(context_),
      vxm_(context_, runner_),
      hubService_(context_, hub_),
      web_(context_),
      admin_(context_, journal_, faults_, clock_, extractor_)
{
    suffixes_.assign(std::begin(builtInSuffixes), std::end(builtInSuffixes));
    suffixes_.insert(suffixes_.end(), options_.suffixes.begin(), options_.suffixes.end());
    userCentre_.Register(router_);
    projects_.Register(router_);
    rows_.Register(router_);
    resources_.Register(router_);
    objectService_.Register(router_);
    storeFiles_.Register(router_);
    gis_.Register(router_);
    wmts_.Register(router_);
    tasks_.Register(router_);
    login_.Register(router_);
    devices_.Register(router_);
    modelLibrary_.Register(router_);
    updates_.Register(router_);
    vxm_.Register(router_);
    hubService_.Register(router_);
    web_.Register(router_);
    runner_.SetConsole(options_.console);
    admin_.Register(router_);
    // When credentials are revoked the hub checks its open sockets again; a socket authenticates
    // at its handshake, so it would not notice by itself.
    credentials_.SetRevocationListener([this] { hub_.Revalidate(); });
}

bool Server::Open(const std::string& dataFolder, std::string& error)
{
    const std::filesystem::path folder(dataFolder);
    if (!makePrivateFolder(folder, error) || !makePrivateFolder(folder / "objects", error))
        return false;
    std::error_code failure;
    // Uploads are streamed to temporary files, and what an earlier run left there belongs to no
    // request any more. A failed removal is not reported here.
    std::filesystem::remove_all(folder / "tmp", failure);
    if (!makePrivateFolder(folder / "tmp", error))
        return false;
    {
        auto lock = store_.Lock();
        if (!store_.Open((folder / "cloud.db3").string(), error))
            return false;
        objects_.SetRoot(folder.string());
        context_.dataFolder = folder.string();
    }
    // The workers start last, once the database is open and the data folder is set in the context
    // they share, and after the store lock is released.
    extractor_.Start();
    runner_.Start();
    return true;
}

bool Server::ApplySeedFile(const std::string& file, std::string& error)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read seed " + file;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::error_code parseError;
    const auto seed = web::json::value::parse(text.str(), parseError);
    if (parseError) {
        error = "seed " + file + " is not JSON";
        return false;
    }
    std::error_code pathError;
    // The seed's own folder is passed along with the document. It is made absolute first, because
    // a bare name such as "seed.json" has an empty parent path.
    const auto folder = std::filesystem::absolute(file, pathError).parent_path().string();
    auto lock = store_.Lock();
    if (!ApplySeed(seed, folder, context_, error)) {
        error = "seed " + file + ": " + error;
        return false;
    }
    // The seed may have brought work for the extractor, which would otherwise not be told of it.
    extractor_.Wake();
    return true;
}

void Server::SetPublicUrl(const std::string& url)
{
    auto lock = store_.Lock();
    context_.publicUrl = url;
}

bool Server::OpenHub(int port, std::string& error)
{
    return hub_.Open(port, error);
}

// Builds the callbacks through which the hub asks about principals, channels and limits. They
// capture this, so the hub must not outlive the server. None lets a standard exception out into
// the hub's code where it touches the store: each falls back to a plain answer instead.
HubRules Server::hubRules()
{
    HubRules rules;
    rules.authenticate = [this](const CloudRequest& handshake) -> std::optional<Principal> {
        std::int64_t session = 0;
        try {
            return credentials_.Lookup(handshake, ParseRequestTarget(handshake.target, suffixes_), session);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    // Takes the store lock itself, so the hub must not ask while its thread already holds that
    // lock: the mutex is not recursive.
    rules.mayUse = [this](const std::string& channel, std::int64_t enterpriseId) {
        auto lock = store_.Lock();
        try {
            return ClaimHubChannel(store_, channel, enterpriseId, config_.Get().hubChannelsPerEnterprise);
        } catch (const std::exception&) {
            return false;
        }
    };
    // Read from the config on each call, so a setting changed at run time counts from the next
    // time the hub asks.
    rules.limits = [this] {
        const auto settings = config_.Get();
        return HubLimits{settings.hubPingMs, settings.hubQueueBytes, settings.hubSocketsPerPrincipal,
                         settings.hubSockets};
    };
    rules.enterprises = [this]() -> std::int64_t {
        try {
            auto reader = store_.Read();
            auto count = reader.Prepare("SELECT COUNT(*) FROM enterprises");
            return count.Step() ? count.Int(0) : 1;
        } catch (const std::exception&) {
            return 1;
        }
    };
    rules.handshakeDone = [this](int status, const std::string& principal) {
        log_.Write({clock_.Now(), "GET", "/hub/socket/{channel}", status, 0, 0, principal});
    };
    return rules;
}

bool Server::isAdmin(const CloudRequest& request) const
{
    // The empty test comes first because an empty header would otherwise equal an unset key. The
    // constant-time comparison keeps the reply time from telling how much of the key matched.
    return !options_.adminKey.empty() && ConstantTimeEqual(request.Header("x-lc-admin-key"), options_.adminKey);
}

CloudReply Server::Handle(const CloudRequest& request)
{
    const auto started = std::chrono::steady_clock::now();
    const RequestTarget target = ParseRequestTarget(request.target, suffixes_);
    // Stays "-" in the log when no route was reached: a bad target, an unknown endpoint, a refused
    // admin call or a fault that answered by itself.
    std::string route = "-";
    Principal principal;
    const auto problem = TargetProblem(target);
    const CloudReply reply = problem.empty() ? dispatch(request, target, route, principal) : BadRequest(problem);
    const auto elapsed = std::chrono::steady_clock::now() - started;
    log_.Write({clock_.Now(), request.method, route, reply.status, reply.envelopeCode,
                std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count(), principal.Name()});
    // Reading the journal is left out of it, so that looking at the entries does not add new ones.
    if (route != "/_admin/journal")
        journal_.Record(request, target, route, reply.status, reply.envelopeCode);
    return reply;
}

// Has three outcomes: an empty Admission for a request that is no upload, a temporary path the
// body streams to, or a refusal. An exception while checking becomes a 500 refusal, so the body is
// not accepted on a failed check.
Admission Server::Admit(const CloudRequest& head)
{
    const RequestTarget target = ParseRequestTarget(head.target, suffixes_);
    if (!ObjectService::IsUpload(head, target))
        return {};
    std::optional<CloudReply> refusal;
    {
        auto lock = store_.Lock();
        try {
            refusal = objectService_.RefuseUpload(head, target);
        } catch (const std::exception&) {
            refusal = TextReply(500, "internal error");
        }
    }
    if (!refusal)
        return {std::nullopt, objects_.TempPath()};
    // Refused before the body arrives: logged and journaled here, as Handle would.
    log_.Write({clock_.Now(), head.method, "/oss/put/{slot}", refusal->status, 0, 0, ""});
    journal_.Record(head, target, "/oss/put/{slot}", refusal->status, 0);
    return {std::move(refusal), ""};
}

CloudReply Server::dispatch(const CloudRequest& request, const RequestTarget& target, std::string& route,
                            Principal& principal)
{
    // Test control is exempt from faults and does not use one up; otherwise a fault matching these
    // paths could block the very calls that manage faults.
    const bool testControl = !target.segments.empty() && target.segments[0] == "_admin";
    const auto fault = testControl ? std::nullopt : faults_.Take(request.method, target.Path());
    if (fault) {
        // Both waits happen before the store lock is taken, and both can combine with any of the
        // answers below.
        if (fault->delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(fault->delayMs));
        if (fault->holdMs > 0)
            faults_.Hold(std::chrono::milliseconds(fault->holdMs));
        // The first answer present wins: envelope, then body, then status. With none of them the
        // real handler runs. For example, a fault with delayMs 200 and bodyBytes 10 waits 200 ms,
        // serves the request with all its effects and then passes the reply to CutBody with 10.
        if (fault->envelope)
            return JsonReply(fault->status.value_or(200), *fault->envelope);
        if (fault->body) {
            CloudReply reply = TextReply(fault->status.value_or(200), *fault->body);
            reply.contentType = fault->contentType;
            return reply;
        }
        if (fault->status) {
            CloudReply reply = Fail(*fault->status, "injected fault");
            reply.status = *fault->status;
            return reply;
        }
    }
    CloudReply reply = serve(request, target, route, principal);
    if (fault && fault->bodyBytes)
        CutBody(reply, std::uint64_t(*fault->bodyBytes));
    return reply;
}

CloudReply Server::serve(const CloudRequest& request, const RequestTarget& target, std::string& route,
                         Principal& principal)
{
    std::vector<std::string> captures;
    const Router::Route* match = router_.Match(request.method, target.segments, captures);
    // A refused admin call looks just like an unknown path, and since route is not yet set, the
    // log shows "-" for it too.
    if (!match || (match->access == Access::Admin && !isAdmin(request)))
        return NoSuchEndpoint();
    route = match->pattern;

    // Credentials are looked up before the store lock, so that a request
    // with many of them holds up no other.
    std::optional<Principal> authenticated;
    std::int64_t session = 0;
    if (match->access == Access::Credential) {
        try {
            authenticated = credentials_.Lookup(request, target, session);
        } catch (const std::exception& failure) {
            return internalError(*match, failure);
        }
        if (!authenticated)
            return NotLoggedIn();
    }
    // Runs the route's hook while this request does not hold the store lock, for work that should
    // not block others.
    if (match->beforeLock)
        match->beforeLock(target);
    // A readsOnly route gets an empty lock object and runs alongside other requests, so its
    // handler must not rely on the store lock. For other routes the lock lasts until serve
    // returns, covering the handler.
    auto lock = match->readsOnly ? std::unique_lock<std::mutex>() : store_.Lock();
    Call call{request, target, std::move(captures), authenticated.value_or(Principal{})};
    CloudReply reply = callHandler(*match, call, session);
    // Copied back because the handler works on the call's own principal and may change it; Handle
    // logs the name afterwards.
    principal = call.principal;
    return reply;
}

CloudReply Server::callHandler(const Router::Route& route, Call& call, std::int64_t session)
{
    // Touch is inside the try as well, so a failure to touch the session gives a numbered 500 like
    // a failing handler.
    try {
        credentials_.Touch(session);
        return route.handler(call);
    } catch (const std::exception& failure) {
        return internalError(route, failure);
    }
}

CloudReply Server::internalError(const Router::Route& route, const std::exception& failure)
{
    // The counter is atomic because readsOnly routes and credential lookups can fail at the same
    // time. The client sees only the number, and the log holds the same number with the route and
    // the cause.
    const int number = ++internalErrors_;
    log_.Note("internal error " + std::to_string(number) + " in " + route.pattern + ": " + failure.what());
    return Fail(500, "internal error " + std::to_string(number));
}

} // namespace LocalCloud
