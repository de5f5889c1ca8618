/*
 * Loads a JSON seed into the store: accounts, credentials, map layers and, last, the service
 * configuration. ApplySeed opens one transaction and applySections walks the sections in a fixed
 * order, passing each entry to a function that checks it and writes it. Rows written here directly
 * are inserted or, if their key exists, updated, so a seed can be applied again. Faulty content is
 * thrown as SeedError from any depth and turned into an error text in ApplySeed.
 */
#include "platform/cloud/Seed.h"

#include <functional>

#include "platform/cloud/Credentials.h"
#include "platform/cloud/Crypto.h"
#include "platform/cloud/JsonFields.h"
#include "platform/cloud/ServiceConfig.h"
#include "platform/cloud/Store.h"
#include "platform/cloud/StoreError.h"
#include "platform/cloud/WmtsService.h"

namespace LocalCloud {

namespace {

// Seeded tokens and session keys are guessable if short.
constexpr std::size_t minSeedSecret = 16;

// Carries a message about faulty seed content up to ApplySeed, which passes it on unchanged,
// whereas store failures get a "store: " prefix.
class SeedError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// An empty text counts as missing. For a user without a name the message reads: users: needs
// "name" (text).
std::string requiredText(const web::json::value& item, const char* name, const char* section)
{
    const auto text = TextMember(item, name);
    if (!text || text->empty())
        throw SeedError(std::string(section) + ": needs \"" + name + "\" (text)");
    return *text;
}

std::int64_t requiredInteger(const web::json::value& item, const char* name, const char* section)
{
    const auto number = IntegerMember(item, name);
    if (!number)
        throw SeedError(std::string(section) + ": needs \"" + name + "\" (integer)");
    return *number;
}

// A member of the wrong type is treated as absent, so "canUpload": "no" yields the fallback and
// not false. The item must be an object, which forEach has checked.
bool flag(const web::json::value& item, const char* name, bool fallback)
{
    return item.has_field(name) && item.at(name).is_boolean() ? item.at(name).as_bool() : fallback;
}

double real(const web::json::value& item, const char* name)
{
    return item.has_field(name) && item.at(name).is_number() ? item.at(name).as_double() : 0.0;
}

// A section that is absent is skipped, so a seed may hold just the parts it wants to change.
// Entries are applied one by one, and a bad one throws after those before it were written; the
// transaction in ApplySeed covers that.
void forEach(const web::json::value& seed, const char* section, const std::function<void(const web::json::value&)>& apply)
{
    if (!seed.has_field(section))
        return;
    const auto& items = seed.at(section);
    if (!items.is_array())
        throw SeedError(std::string(section) + " is not an array");
    for (const auto& item : items.as_array()) {
        if (!item.is_object())
            throw SeedError(std::string(section) + ": an entry is not an object");
        apply(item);
    }
}

// Finds users from this seed as well as those already stored, since it reads within the same
// transaction.
std::int64_t userId(Store& store, const std::string& name)
{
    auto statement = store.Prepare("SELECT id FROM users WHERE name = ?");
    statement.BindAll(name);
    if (!statement.Step())
        throw SeedError("unknown user " + name);
    return statement.Int(0);
}

// The name is the key: a second entry with the same name overwrites the password and both flags of
// the first, and flags left out go back to their defaults.
void seedUser(Store& store, const web::json::value& user)
{
    const auto name = requiredText(user, "name", "users");
    const auto password = requiredText(user, "password", "users");
    // The password is reduced to its MD5 hex before the salted hash, so a check against pwd_hash
    // has to begin with that same digest.
    const auto salt = RandomSaltHex();
    store
        .Prepare("INSERT INTO users(name, pwd_salt, pwd_hash, can_upload, single_session) VALUES(?, ?, ?, ?, ?) "
                 "ON CONFLICT(name) DO UPDATE SET pwd_salt = excluded.pwd_salt, pwd_hash = excluded.pwd_hash, "
                 "can_upload = excluded.can_upload, single_session = excluded.single_session")
        .BindAll(name, salt, PasswordHash(Md5Hex(password), salt), std::int64_t(flag(user, "canUpload", true)),
                 std::int64_t(flag(user, "singleSession", false)))
        .Run();
    // Looked up by name because the statement above may have updated an existing row, which keeps
    // its id.
    const std::int64_t id = userId(store, name);
    // Memberships are replaced, not merged. A user in enterprises 1 and 2 who is seeded again with
    // [2, 3] ends up in 2 and 3, and one seeded without a list ends up in none. Elements that are
    // not integers are skipped and repeated ones ignored.
    store.Prepare("DELETE FROM memberships WHERE user_id = ?").BindAll(id).Run();
    if (user.has_field("enterprises") && user.at("enterprises").is_array())
        for (const auto& enterprise : user.at("enterprises").as_array())
            if (enterprise.is_integer())
                store.Prepare("INSERT OR IGNORE INTO memberships(user_id, enterprise_id) VALUES(?, ?)")
                    .BindAll(id, enterprise.as_number().to_int64())
                    .Run();
}

// The owner is optional and stored as null when absent, but a name that is given must belong to a
// known user. Without a name of its own the app is called by its appId.
void seedApp(Store& store, const web::json::value& app)
{
    const auto appId = requiredText(app, "appId", "apps");
    const auto secret = requiredText(app, "secret", "apps");
    const auto owner = TextMember(app, "owner");
    const auto salt = RandomSaltHex();
    store
        .Prepare("INSERT INTO apps(app_id, name, secret_salt, secret_hash, enterprise_id, owner_user_id, can_upload) "
                 "VALUES(?, ?, ?, ?, ?, ?, ?) ON CONFLICT(app_id) DO UPDATE SET name = excluded.name, "
                 "secret_salt = excluded.secret_salt, secret_hash = excluded.secret_hash, "
                 "enterprise_id = excluded.enterprise_id, owner_user_id = excluded.owner_user_id, "
                 "can_upload = excluded.can_upload")
        .BindAll(appId, TextMember(app, "name").value_or(appId), salt, PasswordHash(Md5Hex(secret), salt),
                 requiredInteger(app, "enterprise", "apps"),
                 owner ? SqlValue(userId(store, *owner)) : SqlValue(nullptr),
                 std::int64_t(flag(app, "canUpload", true)))
        .Run();
}

// The limit applies to bytes: 15 fail, 16 pass. The message names the member but does not repeat
// the secret.
std::string seedSecret(const web::json::value& item, const char* name, const char* section)
{
    const auto secret = requiredText(item, name, section);
    if (secret.size() < minSeedSecret)
        throw SeedError(std::string(section) + ": \"" + name + "\" shorter than 16 characters");
    return secret;
}

// A name of one path segment inside the data folder.
std::string segmentName(const web::json::value& item, const char* name, const char* section)
{
    // The length 3 is passed explicitly because the set contains a NUL, at which a plain literal
    // would end. "tiles" passes; "a/b", "a\b" and ".." are refused, so the name cannot lead out of
    // its folder.
    const auto text = requiredText(item, name, section);
    if (text == "." || text == ".." || text.find_first_of(std::string("/\\\0", 3)) != std::string::npos)
        throw SeedError(std::string(section) + ": \"" + name + "\" must be a plain file or folder name");
    return text;
}

// Optional members take defaults, and each is checked before the row is written.
void seedWmtsLayer(Store& store, const web::json::value& layer)
{
    const auto identifier = requiredText(layer, "identifier", "wmts");
    const auto set = TextMember(layer, "set").value_or("EPSG:4326");
    if (!IsWmtsTileSet(set))
        throw SeedError("wmts: \"set\" must be EPSG:4326 or EPSG:3857");
    const auto format = TextMember(layer, "format").value_or("image/jpeg");
    if (format != "image/jpeg" && format != "image/png")
        throw SeedError("wmts: \"format\" must be image/jpeg or image/png");
    // Both levels default to 0, so a layer giving only "minLevel": 3 is refused, because its
    // maxLevel of 0 lies below it.
    const auto minLevel = IntegerMember(layer, "minLevel").value_or(0);
    const auto maxLevel = IntegerMember(layer, "maxLevel").value_or(0);
    if (minLevel < 0 || maxLevel < minLevel || maxLevel > 30)
        throw SeedError("wmts: levels must satisfy 0 <= minLevel <= maxLevel <= 30");
    // West, south, east, north in degrees, the whole world by default. The order must match the
    // columns bound below.
    double box[4] = {-180, -90, 180, 90};
    if (layer.has_field("bbox")) {
        const auto& given = layer.at("bbox");
        if (!given.is_array() || given.size() != 4)
            throw SeedError("wmts: \"bbox\" must be [west, south, east, north]");
        for (std::size_t i = 0; i < 4; ++i) {
            if (!given.at(i).is_number())
                throw SeedError("wmts: \"bbox\" must hold numbers");
            box[i] = given.at(i).as_double();
        }
    }
    // An empty text stands for no fill; once the member is present it has to be a plain name.
    const auto fill = layer.has_field("fill") ? segmentName(layer, "fill", "wmts") : std::string();
    store
        .Prepare("INSERT INTO wmts_layers(identifier, dir, tile_set, format, min_level, max_level, west, south, east, "
                 "north, fill) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(identifier) DO UPDATE SET "
                 "dir = excluded.dir, tile_set = excluded.tile_set, format = excluded.format, "
                 "min_level = excluded.min_level, max_level = excluded.max_level, west = excluded.west, "
                 "south = excluded.south, east = excluded.east, north = excluded.north, fill = excluded.fill")
        .BindAll(identifier, segmentName(layer, "dir", "wmts"), set, format, minLevel, maxLevel, box[0], box[1],
                 box[2], box[3], fill)
        .Run();
}

// The order matters: apps, tokens and sessions look users up by name, so users have to be written
// before them.
void applySections(const web::json::value& seed, Store& store, Credentials& credentials, std::int64_t tokenTtl)
{
    forEach(seed, "enterprises", [&](const web::json::value& enterprise) {
        store.Prepare("INSERT INTO enterprises(id, name) VALUES(?, ?) ON CONFLICT(id) DO UPDATE SET name = excluded.name")
            .BindAll(requiredInteger(enterprise, "id", "enterprises"), TextMember(enterprise, "name").value_or(""))
            .Run();
    });
    forEach(seed, "users", [&](const web::json::value& user) { seedUser(store, user); });
    forEach(seed, "apps", [&](const web::json::value& app) { seedApp(store, app); });
    // The user must exist and the secret must be long enough, or the whole seed fails. An app is
    // optional and left empty when absent.
    forEach(seed, "tokens", [&](const web::json::value& token) {
        Principal principal;
        principal.userId = userId(store, requiredText(token, "user", "tokens"));
        principal.enterpriseId = requiredInteger(token, "enterprise", "tokens");
        principal.appId = TextMember(token, "app").value_or("");
        credentials.StoreToken(seedSecret(token, "token", "tokens"), "seed", principal, tokenTtl);
    });
    forEach(seed, "sessions", [&](const web::json::value& session) {
        credentials.StoreSession(seedSecret(session, "key", "sessions"),
                                 userId(store, requiredText(session, "user", "sessions")),
                                 requiredInteger(session, "enterprise", "sessions"));
    });
    // A region without a parent stores an empty text, not null, and a missing coordinate becomes
    // 0.
    forEach(seed, "regions", [&](const web::json::value& region) {
        store
            .Prepare("INSERT INTO regions(id, parent_id, name, lat, lon) VALUES(?, ?, ?, ?, ?) ON CONFLICT(id) DO "
                     "UPDATE SET parent_id = excluded.parent_id, name = excluded.name, lat = excluded.lat, "
                     "lon = excluded.lon")
            .BindAll(requiredText(region, "id", "regions"), TextMember(region, "parent").value_or(""),
                     TextMember(region, "name").value_or(""), real(region, "lat"), real(region, "lon"))
            .Run();
    });
    forEach(seed, "gisLayers", [&](const web::json::value& layer) {
        store
            .Prepare("INSERT INTO gis_layers(id, type, name, url) VALUES(?, ?, ?, ?) ON CONFLICT(id) DO UPDATE SET "
                     "type = excluded.type, name = excluded.name, url = excluded.url")
            .BindAll(requiredText(layer, "id", "gisLayers"), TextMember(layer, "type").value_or(""),
                     TextMember(layer, "name").value_or(""), TextMember(layer, "url").value_or(""))
            .Run();
    });
    forEach(seed, "wmts", [&](const web::json::value& layer) { seedWmtsLayer(store, layer); });
}

} // namespace

// Returns false with error set for a seed that is not an object, for faulty content, for a refused
// configuration and for store failures. Other exceptions reach the caller.
bool ApplySeed(const web::json::value& seed, Store& store, Credentials& credentials, ServiceConfig& config,
               std::string& error)
{
    if (!seed.is_object()) {
        error = "seed is not a JSON object";
        return false;
    }
    try {
        Transaction transaction(store);
        // The token lifetime is read before the seed's own "config" is applied, so seeded tokens
        // get the one in force until then.
        applySections(seed, store, credentials, config.Get().tokenTtlSeconds);
        // Apply receives error itself, so its message is passed on as it is.
        if (seed.has_field("config") && !config.Apply(seed.at("config"), error))
            return false;
        // Reached only after every section and the configuration went through. It stays inside the
        // try so that a StoreError from committing is reported too.
        transaction.Commit();
    } catch (const SeedError& failure) {
        error = failure.what();
        return false;
    } catch (const StoreError& failure) {
        error = std::string("store: ") + failure.what();
        return false;
    }
    return true;
}

} // namespace LocalCloud
