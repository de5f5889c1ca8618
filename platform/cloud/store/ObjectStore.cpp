/*
 * Files are kept under random ids, each with one database record. A finished temporary file is
 * renamed into place first and recorded second, so a failed move leaves no record behind. Look-ups
 * on either connection share one query, and removal first asks the other tables whether they still
 * name the id.
 */
#include "platform/cloud/store/ObjectStore.h"

#include <filesystem>

#include "platform/cloud/Crypto.h"
#include "platform/cloud/store/Store.h"

namespace LocalCloud {

std::string NewObjectId()
{
    std::string hex = RandomSaltHex();
    // Each offset counts the hyphens already put in, so the order must stay ascending:
    // 0123456789abcdef0123456789abcdef becomes 01234567-89ab-cdef-0123-456789abcdef.
    for (const std::size_t at : {8u, 13u, 18u, 23u})
        hex.insert(at, "-");
    return hex;
}

std::string ObjectStore::TempPath() const
{
    return (std::filesystem::path(root_) / "tmp" / ("up-" + RandomSaltHex())).string();
}

std::string ObjectStore::PathOf(const std::string& id) const
{
    // The first two characters pick the folder: id 3fa8... lies at objects/3f/3fa8..., which
    // spreads the files over many folders.
    return (std::filesystem::path(root_) / "objects" / id.substr(0, 2) / id).string();
}

std::optional<StoredObject> ObjectStore::Adopt(Store& store, const std::string& file, StoredObject object,
                                               std::int64_t now)
{
    object.id = NewObjectId();
    const std::filesystem::path target = PathOf(object.id);
    std::error_code failure;
    std::filesystem::create_directories(target.parent_path(), failure);
    // A folder that could not be created shows up here too, since the rename then fails and sets
    // the same error code again.
    std::filesystem::rename(file, target, failure);
    if (failure)
        return std::nullopt;
    store
        .Prepare("INSERT INTO objects(id, file, name, size, md5, gzip, raw_md5, raw_size, created) "
                 "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .BindAll(object.id, target.filename().string(), object.name, static_cast<std::int64_t>(object.size),
                 object.md5, std::int64_t(object.gzip ? 1 : 0), object.rawMd5,
                 static_cast<std::int64_t>(object.rawSize), now)
        .Run();
    return object;
}

namespace {

// The column order is tied to the indexes read in objectOf.
constexpr const char* objectByIdSql =
    "SELECT COALESCE(name, ''), size, md5, gzip, raw_md5, raw_size FROM objects WHERE id = ?";

std::optional<StoredObject> objectOf(Statement& statement, const std::string& id)
{
    statement.BindAll(id);
    if (!statement.Step())
        return std::nullopt;
    StoredObject object;
    object.id = id;
    object.name = statement.Text(0);
    object.size = static_cast<std::uint64_t>(statement.Int(1));
    object.md5 = statement.Text(2);
    object.gzip = statement.Int(3) != 0;
    object.rawMd5 = statement.Text(4);
    object.rawSize = static_cast<std::uint64_t>(statement.Int(5));
    return object;
}

} // namespace

std::optional<StoredObject> ObjectStore::Find(Store& store, const std::string& id)
{
    auto statement = store.Prepare(objectByIdSql);
    return objectOf(statement, id);
}

std::optional<StoredObject> ObjectStore::FindCommitted(Store& store, const std::string& id)
{
    auto reader = store.Read();
    // Declared after the lease, so it is destroyed first, as the lease requires.
    auto statement = reader.Prepare(objectByIdSql);
    return objectOf(statement, id);
}

void ObjectStore::RemoveIfUnreferenced(Store& store, const std::string& id)
{
    if (id.empty())
        return;
    // ?1 is bound once for all branches, and LIMIT 1 ends the whole union at the first reference.
    // A slot counts only with purpose 'vxm'; slots of other purposes do not keep an object.
    auto referenced = store.Prepare(
        "SELECT 1 FROM resources WHERE object_id = ?1 UNION ALL "
        "SELECT 1 FROM store_files WHERE object_id = ?1 OR pending_object_id = ?1 UNION ALL "
        "SELECT 1 FROM slots WHERE object_id = ?1 AND purpose = 'vxm' UNION ALL "
        "SELECT 1 FROM vxm WHERE object_id = ?1 UNION ALL "
        "SELECT 1 FROM templates WHERE object_id = ?1 OR thumb_object_id = ?1 UNION ALL "
        "SELECT 1 FROM product_versions WHERE object_id = ?1 LIMIT 1");
    referenced.BindAll(id);
    if (referenced.Step())
        return;
    store.Prepare("DELETE FROM objects WHERE id = ?").BindAll(id).Run();
    std::error_code ignored;
    std::filesystem::remove(PathOf(id), ignored);
}

} // namespace LocalCloud
