/*
 * Helpers shared by the seed sections: they read typed fields from entries, walk a section's
 * array, resolve file names and copy files into the object store. Required values and unusable
 * files throw SeedError with the section's name in the text, while optional flags and numbers
 * quietly fall back to a default. AdoptSeedFile is the one that changes state: it adds an object
 * and notes its id in the run, so that a failed seed can be cleaned up.
 */
#include "platform/cloud/seed/SeedFields.h"

#include "platform/cloud/Clock.h"
#include "platform/cloud/JsonFields.h"
#include "platform/cloud/ServiceContext.h"
#include "platform/cloud/store/FileDigest.h"
#include "platform/cloud/store/ObjectStore.h"
#include "platform/cloud/store/Store.h"

namespace LocalCloud {

namespace fs = std::filesystem;

namespace {

// With base folder "/seeds", "a.zip" becomes "/seeds/a.zip" and "/x/a.zip" stays as it is. A
// relative name without a base folder is refused, since it would otherwise depend on the working
// directory.
fs::path resolve(const SeedRun& run, const std::string& name, const char* section)
{
    fs::path path(name);
    if (path.is_relative()) {
        if (run.baseFolder.empty())
            throw SeedError(std::string(section) + ": \"" + name + "\" must be an absolute file name here");
        path = fs::path(run.baseFolder) / path;
    }
    return path;
}

} // namespace

std::string RequiredText(const web::json::value& item, const char* name, const char* section)
{
    const auto text = TextMember(item, name);
    // Empty text counts as missing, so callers can rely on a value of at least one character.
    if (!text || text->empty())
        throw SeedError(std::string(section) + ": needs \"" + name + "\" (text)");
    return *text;
}

std::int64_t RequiredInteger(const web::json::value& item, const char* name, const char* section)
{
    const auto number = IntegerMember(item, name);
    if (!number)
        throw SeedError(std::string(section) + ": needs \"" + name + "\" (integer)");
    return *number;
}

// A value of another type counts as missing: the text "false" gives the fallback, not false.
bool FlagMember(const web::json::value& item, const char* name, bool fallback)
{
    return item.has_field(name) && item.at(name).is_boolean() ? item.at(name).as_bool() : fallback;
}

// Integers are accepted too; a missing value cannot be told from a given 0.
double RealMember(const web::json::value& item, const char* name)
{
    return item.has_field(name) && item.at(name).is_number() ? item.at(name).as_double() : 0.0;
}

// A missing section is no error, so a seed may hold just what it needs. Entries are checked one at
// a time: if the third is not an object, the first two have already been applied and only the
// caller's transaction takes them back.
void ForEachEntry(const web::json::value& seed, const char* section,
                  const std::function<void(const web::json::value&)>& apply)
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

// Searches the table, not the document, so users from earlier seeds are found as well.
std::int64_t SeededUserId(Store& store, const std::string& name)
{
    auto statement = store.Prepare("SELECT id FROM users WHERE name = ?");
    statement.BindAll(name);
    if (!statement.Step())
        throw SeedError("unknown user " + name);
    return statement.Int(0);
}

fs::path SeedFilePath(const SeedRun& run, const std::string& name, const char* section)
{
    const fs::path path = resolve(run, name, section);
    // The error_code form does not throw; a path that cannot be examined is reported as missing.
    std::error_code failure;
    if (!fs::is_regular_file(path, failure))
        throw SeedError(std::string(section) + ": no file " + path.string());
    return path;
}

fs::path SeedFolderPath(const SeedRun& run, const std::string& name, const char* section)
{
    const fs::path path = resolve(run, name, section);
    std::error_code failure;
    if (!fs::is_directory(path, failure))
        throw SeedError(std::string(section) + ": no folder " + path.string());
    return path;
}

// Works on a temporary copy, which is then handed to the object store, so the seed's own file
// stays where it is. The raw digest and size describe the original, md5 and size the stored bytes:
// a file of 1000 bytes that shrinks to 300 has rawSize 1000 and size 300.
StoredObject AdoptSeedFile(SeedRun& run, const fs::path& file, const ContentDigest& content, bool gzip,
                           const char* section)
{
    ObjectStore& objects = run.context.objects;
    const std::string copy = objects.TempPath();
    StoredObject object;
    object.name = file.filename().string();
    object.rawMd5 = content.md5;
    object.rawSize = content.size;
    object.gzip = gzip;
    // Starts as the original's digest, which also holds for a plain copy; only the gzip branch has
    // to compute a new one.
    ContentDigest stored = content;
    std::error_code failure;
    const bool written = gzip ? GzipFile(file.string(), copy) && DigestFile(copy, stored)
                              : fs::copy_file(file, copy, failure);
    object.md5 = stored.md5;
    object.size = stored.size;
    const auto adopted = written ? objects.Adopt(run.context.store, copy, object, run.context.clock.Now())
                                 : std::nullopt;
    // Reached when either the copy or the adoption failed. The temporary file may or may not
    // exist, and removing a missing one is no error.
    if (!adopted) {
        fs::remove(copy, failure);
        throw SeedError(std::string(section) + ": cannot store " + file.string());
    }
    // Noted at once, so that discardAdopted finds the file even if the very next step throws.
    run.adoptedObjects.push_back(adopted->id);
    return *adopted;
}

} // namespace LocalCloud
