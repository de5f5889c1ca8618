/*
 * Applies a whole seed document to the store in one transaction. The sections run in a fixed
 * order, as later ones look up rows of earlier ones: accounts and layers first, then the
 * organisation, the library, the projects and at last the config. The store can roll back its
 * records but not object files, so the SeedRun lists those added and those replaced. After a
 * failure the added files are removed; after the commit the replaced ones are, if nothing refers
 * to them.
 */
#include "platform/cloud/seed/Seed.h"

#include <filesystem>

#include "platform/cloud/Crypto.h"
#include "platform/cloud/JsonFields.h"
#include "platform/cloud/ServiceConfig.h"
#include "platform/cloud/ServiceContext.h"
#include "platform/cloud/seed/SeedFields.h"
#include "platform/cloud/seed/SeedSections.h"
#include "platform/cloud/services/account/Credentials.h"
#include "platform/cloud/services/gis/WmtsService.h"
#include "platform/cloud/store/ObjectStore.h"
#include "platform/cloud/store/Store.h"
#include "platform/cloud/store/StoreError.h"

namespace LocalCloud {

namespace {

// Seeded tokens and session keys are guessable if short.
constexpr std::size_t minSeedSecret = 16;

// Inserts or updates a user by name and then replaces the memberships. Left-out flags fall back to
// upload allowed and single session off, on updates as well.
void seedUser(Store& store, const web::json::value& user)
{
    const auto name = RequiredText(user, "name", "users");
    const auto password = RequiredText(user, "password", "users");
    // The password is first turned into its MD5 hex and that is hashed with the salt. Salt and
    // hash are written together, since a hash can be checked only with the salt it was made with.
    const auto salt = RandomSaltHex();
    store
        .Prepare("INSERT INTO users(name, pwd_salt, pwd_hash, can_upload, single_session) VALUES(?, ?, ?, ?, ?) "
                 "ON CONFLICT(name) DO UPDATE SET pwd_salt = excluded.pwd_salt, pwd_hash = excluded.pwd_hash, "
                 "can_upload = excluded.can_upload, single_session = excluded.single_session")
        .BindAll(name, salt, PasswordHash(Md5Hex(password), salt), std::int64_t(FlagMember(user, "canUpload", true)),
                 std::int64_t(FlagMember(user, "singleSession", false)))
        .Run();
    // The id is read back by name because an update keeps the existing row and its id.
    const std::int64_t id = SeededUserId(store, name);
    // The list in the seed replaces the old one: a user in enterprises 1 and 2 who is seeded with
    // [2] loses 1, and one seeded without a list loses both. Entries that are not integers are
    // skipped and repeated ones ignored.
    store.Prepare("DELETE FROM memberships WHERE user_id = ?").BindAll(id).Run();
    if (user.has_field("enterprises") && user.at("enterprises").is_array())
        for (const auto& enterprise : user.at("enterprises").as_array())
            if (enterprise.is_integer())
                store.Prepare("INSERT OR IGNORE INTO memberships(user_id, enterprise_id) VALUES(?, ?)")
                    .BindAll(id, enterprise.as_number().to_int64())
                    .Run();
}

// Inserts or updates an app by its appId, with the secret hashed in the same way as a user's
// password. The name falls back to the appId. An owner is optional and stored as NULL if absent,
// but an owner who is named must exist, or SeededUserId throws.
void seedApp(Store& store, const web::json::value& app)
{
    const auto appId = RequiredText(app, "appId", "apps");
    const auto secret = RequiredText(app, "secret", "apps");
    const auto owner = TextMember(app, "owner");
    const auto salt = RandomSaltHex();
    store
        .Prepare("INSERT INTO apps(app_id, name, secret_salt, secret_hash, enterprise_id, owner_user_id, can_upload) "
                 "VALUES(?, ?, ?, ?, ?, ?, ?) ON CONFLICT(app_id) DO UPDATE SET name = excluded.name, "
                 "secret_salt = excluded.secret_salt, secret_hash = excluded.secret_hash, "
                 "enterprise_id = excluded.enterprise_id, owner_user_id = excluded.owner_user_id, "
                 "can_upload = excluded.can_upload")
        .BindAll(appId, TextMember(app, "name").value_or(appId), salt, PasswordHash(Md5Hex(secret), salt),
                 RequiredInteger(app, "enterprise", "apps"),
                 owner ? SqlValue(SeededUserId(store, *owner)) : SqlValue(nullptr),
                 std::int64_t(FlagMember(app, "canUpload", true)))
        .Run();
}

std::string seedSecret(const web::json::value& item, const char* name, const char* section)
{
    const auto secret = RequiredText(item, name, section);
    // The length is counted in bytes: 15 are refused, 16 are enough.
    if (secret.size() < minSeedSecret)
        throw SeedError(std::string(section) + ": \"" + name + "\" shorter than 16 characters");
    return secret;
}

// A name of one path segment inside the data folder.
std::string segmentName(const web::json::value& item, const char* name, const char* section)
{
    const auto text = RequiredText(item, name, section);
    // The explicit length 3 keeps the null character in the set; without it the literal would end
    // there and only the two slashes would be looked for.
    if (text == "." || text == ".." || text.find_first_of(std::string("/\\\0", 3)) != std::string::npos)
        throw SeedError(std::string(section) + ": \"" + name + "\" must be a plain file or folder name");
    return text;
}

// Inserts or updates one tile layer by its identifier. The values are checked before the statement
// runs, and missing ones get defaults: EPSG:4326, JPEG, level 0 only and the whole globe.
void seedWmtsLayer(Store& store, const web::json::value& layer)
{
    const auto identifier = RequiredText(layer, "identifier", "wmts");
    const auto set = TextMember(layer, "set").value_or("EPSG:4326");
    if (!IsWmtsTileSet(set))
        throw SeedError("wmts: \"set\" must be EPSG:4326 or EPSG:3857");
    const auto format = TextMember(layer, "format").value_or("image/jpeg");
    if (format != "image/jpeg" && format != "image/png")
        throw SeedError("wmts: \"format\" must be image/jpeg or image/png");
    const auto minLevel = IntegerMember(layer, "minLevel").value_or(0);
    const auto maxLevel = IntegerMember(layer, "maxLevel").value_or(0);
    // As maxLevel defaults to 0 and not to minLevel, an entry with only "minLevel": 3 is refused
    // because 0 < 3.
    if (minLevel < 0 || maxLevel < minLevel || maxLevel > 30)
        throw SeedError("wmts: levels must satisfy 0 <= minLevel <= maxLevel <= 30");
    // Order is west, south, east, north, in the array of the seed as in the columns below.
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
    // "fill" may be left out, but if it is there it must be a plain name; an empty one is refused.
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

// Fills the sections that need no files. Users come before apps, tokens and sessions, which find
// theirs through SeededUserId; with tokens first, a user new in this document would be unknown and
// the seed would fail.
void applySections(const web::json::value& seed, Store& store, Credentials& credentials, std::int64_t tokenTtl)
{
    ForEachEntry(seed, "enterprises", [&](const web::json::value& enterprise) {
        store.Prepare("INSERT INTO enterprises(id, name) VALUES(?, ?) ON CONFLICT(id) DO UPDATE SET name = excluded.name")
            .BindAll(RequiredInteger(enterprise, "id", "enterprises"), TextMember(enterprise, "name").value_or(""))
            .Run();
    });
    ForEachEntry(seed, "users", [&](const web::json::value& user) { seedUser(store, user); });
    ForEachEntry(seed, "apps", [&](const web::json::value& app) { seedApp(store, app); });
    // The token text must pass seedSecret. Its lifetime is the configured one at the time of the
    // call, before this document's own "config" is applied.
    ForEachEntry(seed, "tokens", [&](const web::json::value& token) {
        Principal principal;
        principal.userId = SeededUserId(store, RequiredText(token, "user", "tokens"));
        principal.enterpriseId = RequiredInteger(token, "enterprise", "tokens");
        principal.appId = TextMember(token, "app").value_or("");
        credentials.StoreToken(seedSecret(token, "token", "tokens"), "seed", principal, tokenTtl);
    });
    ForEachEntry(seed, "sessions", [&](const web::json::value& session) {
        credentials.StoreSession(seedSecret(session, "key", "sessions"),
                                 SeededUserId(store, RequiredText(session, "user", "sessions")),
                                 RequiredInteger(session, "enterprise", "sessions"));
    });
    // Regions are matched by id; a missing latitude or longitude is stored as 0.
    ForEachEntry(seed, "regions", [&](const web::json::value& region) {
        store
            .Prepare("INSERT INTO regions(id, parent_id, name, lat, lon) VALUES(?, ?, ?, ?, ?) ON CONFLICT(id) DO "
                     "UPDATE SET parent_id = excluded.parent_id, name = excluded.name, lat = excluded.lat, "
                     "lon = excluded.lon")
            .BindAll(RequiredText(region, "id", "regions"), TextMember(region, "parent").value_or(""),
                     TextMember(region, "name").value_or(""), RealMember(region, "lat"), RealMember(region, "lon"))
            .Run();
    });
    ForEachEntry(seed, "gisLayers", [&](const web::json::value& layer) {
        store
            .Prepare("INSERT INTO gis_layers(id, type, name, url) VALUES(?, ?, ?, ?) ON CONFLICT(id) DO UPDATE SET "
                     "type = excluded.type, name = excluded.name, url = excluded.url")
            .BindAll(RequiredText(layer, "id", "gisLayers"), TextMember(layer, "type").value_or(""),
                     TextMember(layer, "name").value_or(""), TextMember(layer, "url").value_or(""))
            .Run();
    });
    ForEachEntry(seed, "wmts", [&](const web::json::value& layer) { seedWmtsLayer(store, layer); });
}

// Removes the files of objects a failed seed stored; their records were rolled back.
void discardAdopted(const SeedRun& run)
{
    // Errors in removing a file are dropped, so the caller still reports the failure that stopped
    // the seed.
    std::error_code ignored;
    for (const auto& id : run.adoptedObjects)
        std::filesystem::remove(run.context.objects.PathOf(id), ignored);
}

} // namespace

bool ApplySeed(const web::json::value& seed, const std::string& baseFolder, ServiceContext& context,
               std::string& error)
{
    if (!seed.is_object()) {
        error = "seed is not a JSON object";
        return false;
    }
    // Both object lists start empty and belong to this run alone.
    SeedRun run{context, baseFolder, {}, {}};
    try {
        // Declared inside the try block, so leaving it by an exception destroys the transaction
        // before a handler runs. The records are thus gone by the time discardAdopted deletes
        // their files.
        Transaction transaction(context.store);
        applySections(seed, context.store, context.credentials, context.config.Get().tokenTtlSeconds);
        SeedOrganisation(seed, context.store);
        SeedLibrary(seed, run);
        SeedProjects(seed, run);
        // The config comes last, so it is not touched if a section before it fails. Apply puts its
        // reason in error, and the throw takes the same way back as other bad input.
        if (seed.has_field("config") && !context.config.Apply(seed.at("config"), error))
            throw SeedError(error);
        transaction.Commit();
    } catch (const SeedError& failure) {
        discardAdopted(run);
        error = failure.what();
        return false;
    } catch (const StoreError& failure) {
        // A failure of the store itself is undone like a bad document; the "store: " prefix tells
        // the two apart in the message.
        discardAdopted(run);
        error = std::string("store: ") + failure.what();
        return false;
    }
    // Runs only after the commit, when the rows point to the new objects. An object that another
    // row still uses is kept.
    for (const auto& id : run.releasedObjects)
        context.objects.RemoveIfUnreferenced(context.store, id);
    return true;
}

} // namespace LocalCloud
