/*
 * Loads the seed's templates and product versions into the store, with their files kept as
 * objects. Both kinds follow one path: read which object the row holds now, let storeFile keep or
 * replace it, then insert or update the row with the result. A replaced object is only noted in
 * the run's releasedObjects, and ApplySeed deals with that list after its commit. Bad entries
 * throw SeedError, which leaves the undoing to the caller's transaction.
 */
#include <filesystem>

#include "platform/cloud/Clock.h"
#include "platform/cloud/JsonFields.h"
#include "platform/cloud/ServiceContext.h"
#include "platform/cloud/seed/SeedFields.h"
#include "platform/cloud/seed/SeedSections.h"
#include "platform/cloud/services/library/ProductVersion.h"
#include "platform/cloud/store/FileDigest.h"
#include "platform/cloud/store/ObjectStore.h"
#include "platform/cloud/store/Store.h"

namespace LocalCloud {

namespace {

namespace fs = std::filesystem;

// The object holding the file: the current one when it holds the same bytes
// under the same name, else a new copy (the current one is then released).
StoredObject storeFile(SeedRun& run, const fs::path& file, const std::string& currentId, const char* section)
{
    ContentDigest digest;
    if (!DigestFile(file.string(), digest))
        throw SeedError(std::string(section) + ": cannot read " + file.string());
    ObjectStore& objects = run.context.objects;
    Store& store = run.context.store;
    const std::string name = file.filename().string();
    // Bytes and name must both match. A file renamed from a.zip to b.zip with the same content is
    // therefore stored anew, because the name is kept with the object.
    if (const auto current = currentId.empty() ? std::nullopt : objects.Find(store, currentId);
        current && current->md5 == digest.md5 && current->name == name)
        return *current;
    const StoredObject adopted = AdoptSeedFile(run, file, digest, false, section);
    // The old object is not removed here: the row still points to it, and a seed that fails later
    // must find it in place after the rollback.
    if (!currentId.empty())
        run.releasedObjects.push_back(currentId);
    return adopted;
}

// What a template's row holds before the seed touches it; an empty id means no such object.
struct CurrentObjects
{
    std::string file;
    std::string thumbnail;
    std::int64_t date = 0;
};

CurrentObjects currentTemplate(Store& store, const std::string& id)
{
    // NULL columns read as empty text or 0, the same values a missing row gives, so a new template
    // and one without files need no separate handling.
    auto statement = store.Prepare(
        "SELECT COALESCE(object_id, ''), COALESCE(thumb_object_id, ''), COALESCE(update_date, 0) FROM templates "
        "WHERE id = ?");
    statement.BindAll(id);
    if (!statement.Step())
        return {};
    return {statement.Text(0), statement.Text(1), statement.Int(2)};
}

// Inserts or updates one template. Its date moves to the present only if storeFile returned
// another object than the row had, so seeding an unchanged archive again keeps the old date.
void seedTemplate(SeedRun& run, const web::json::value& entry)
{
    constexpr const char* section = "templates";
    Store& store = run.context.store;
    const auto id = RequiredText(entry, "id", section);
    const auto current = currentTemplate(store, id);
    const auto archive = storeFile(run, SeedFilePath(run, RequiredText(entry, "zip", section), section), current.file,
                                   section);
    // An entry without "thumbnail" clears the one in the row, and the object it had is released.
    std::string thumbnail;
    if (entry.has_field("thumbnail"))
        thumbnail = storeFile(run, SeedFilePath(run, RequiredText(entry, "thumbnail", section), section),
                              current.thumbnail, section)
                        .id;
    else if (!current.thumbnail.empty())
        run.releasedObjects.push_back(current.thumbnail);
    // The date tells clients the archive changed.
    const std::int64_t date = archive.id == current.file ? current.date : run.context.clock.Now();
    // The update part leaves out download_count, so a template seeded again keeps its count; only
    // a new row starts at 0.
    store
        .Prepare("INSERT INTO templates(id, name, filename, label, size, md5, object_id, thumb_object_id, "
                 "download_count, update_date) VALUES(?, ?, ?, ?, ?, ?, ?, ?, 0, ?) ON CONFLICT(id) DO UPDATE SET "
                 "name = excluded.name, filename = excluded.filename, label = excluded.label, size = excluded.size, "
                 "md5 = excluded.md5, object_id = excluded.object_id, thumb_object_id = excluded.thumb_object_id, "
                 "update_date = excluded.update_date")
        .BindAll(id, RequiredText(entry, "name", section), archive.name, TextMember(entry, "label").value_or("100"),
                 static_cast<std::int64_t>(archive.size), archive.md5, archive.id, thumbnail, date)
        .Run();
}

// Inserts or updates one version of a product. The key is the pair of product and version: seeding
// 1.1 after 1.0 adds a row, while seeding 1.0 again replaces the package and remarks of the
// existing one.
void seedProduct(SeedRun& run, const web::json::value& entry)
{
    constexpr const char* section = "products";
    Store& store = run.context.store;
    const auto product = RequiredText(entry, "productId", section);
    const auto version = RequiredText(entry, "version", section);
    // Checked before the package is looked at, so a bad version never leads to a stored copy.
    if (!IsVersionNumber(version))
        throw SeedError("products: \"version\" must be numbers joined by \".\", not " + version);
    auto existing = store.Prepare("SELECT COALESCE(object_id, '') FROM product_versions WHERE product_id = ? AND version = ?");
    existing.BindAll(product, version);
    const std::string currentId = existing.Step() ? existing.Text(0) : std::string();
    const auto package =
        storeFile(run, SeedFilePath(run, RequiredText(entry, "package", section), section), currentId, section);
    // A missing "published" means true, also on update: a version seeded earlier with false
    // becomes published if the field is then left out.
    store
        .Prepare("INSERT INTO product_versions(product_id, version, remarks, object_id, md5, size, published) "
                 "VALUES(?, ?, ?, ?, ?, ?, ?) ON CONFLICT(product_id, version) DO UPDATE SET "
                 "remarks = excluded.remarks, object_id = excluded.object_id, md5 = excluded.md5, "
                 "size = excluded.size, published = excluded.published")
        .BindAll(product, version, TextMember(entry, "remarks").value_or(""), package.id, package.md5,
                 static_cast<std::int64_t>(package.size), std::int64_t(FlagMember(entry, "published", true) ? 1 : 0))
        .Run();
}

} // namespace

// Runs inside the transaction ApplySeed has open; it opens none itself, so a failing product also
// undoes the templates before it.
void SeedLibrary(const web::json::value& seed, SeedRun& run)
{
    ForEachEntry(seed, "templates", [&](const web::json::value& entry) { seedTemplate(run, entry); });
    ForEachEntry(seed, "products", [&](const web::json::value& entry) { seedProduct(run, entry); });
}

} // namespace LocalCloud
