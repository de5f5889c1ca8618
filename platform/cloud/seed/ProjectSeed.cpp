/*
 * Turns project folders on disk into stored projects, then copies the GIS folder. For a project
 * not yet known, it creates the record under the seeded owner, records the known database files as
 * store files and queues their extraction, and records the other regular files as resources. Files
 * go through AdoptSeedFile, which lists each new object in the run so that ApplySeed can remove it
 * if the seed fails.
 */
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

#include "platform/cloud/Clock.h"
#include "platform/cloud/JsonFields.h"
#include "platform/cloud/ServiceContext.h"
#include "platform/cloud/seed/SeedFields.h"
#include "platform/cloud/seed/SeedSections.h"
#include "platform/cloud/services/objects/UploadSlots.h"
#include "platform/cloud/services/project/Projects.h"
#include "platform/cloud/services/project/ResourceService.h"
#include "platform/cloud/services/project/StoreFileService.h"
#include "platform/cloud/store/FileDigest.h"
#include "platform/cloud/store/ObjectStore.h"
#include "platform/cloud/store/Store.h"
#include "platform/cloud/store/StoreExtractor.h"

namespace LocalCloud {

namespace {

namespace fs = std::filesystem;

constexpr const char* projectsSection = "projects";

// The store files of a project folder by the store type they fill.
const std::pair<const char*, const char*> storeFiles[] = {{"projdata.db3", businessProperties},
                                                          {"bimpropdata.db3", bimProperties}};

// The extensions clients upload as gzip.
const std::set<std::string> gzipExtensions = {".b3dm", ".glb", ".gltf", ".zkbin", ".mesh", ".dds", ".node", ".json"};

// The GUID of a folder "proj_<guid>": hex digits and "-" only.
std::string projectGuid(const fs::path& folder)
{
    // "proj_1a-2b" gives "1a-2b". A name without the prefix, or with nothing after it, leaves the
    // GUID empty and is refused like one with other characters.
    const std::string name = folder.filename().string();
    const std::string guid = name.rfind("proj_", 0) == 0 ? name.substr(5) : std::string();
    // The parameter is unsigned because isxdigit is undefined for negative values, which a plain
    // char can hold for bytes above 127.
    const bool plain = !guid.empty() && std::all_of(guid.begin(), guid.end(), [](unsigned char c) {
        return std::isxdigit(c) || c == '-';
    });
    if (!plain)
        throw SeedError(std::string(projectsSection) + ": \"folder\" must end in proj_<guid>, not " + name);
    return guid;
}

ContentDigest digestOf(const fs::path& file)
{
    ContentDigest digest;
    if (!DigestFile(file.string(), digest))
        throw SeedError(std::string(projectsSection) + ": cannot read " + file.string());
    return digest;
}

// Records the file, stored as gzip, as if it had arrived for an upload slot. The extraction is
// only queued here, not awaited.
void seedStoreFile(SeedRun& run, const fs::path& file, const std::string& guid, const char* type,
                   const Principal& owner)
{
    UploadSlot slot;
    slot.projectId = guid;
    slot.target = type;
    RecordStoreArrival(run.context, slot, AdoptSeedFile(run, file, digestOf(file), true, projectsSection));
    QueueExtraction(run.context, guid, type, owner);
}

void seedResource(SeedRun& run, const fs::path& file, const std::string& path, const std::string& guid,
                  std::int64_t enterpriseId)
{
    // The path is checked before the file is digested and copied, so a refused path costs no
    // stored object.
    if (const auto problem = ResourcePathProblem(path); !problem.empty())
        throw SeedError(std::string(projectsSection) + ": " + problem + ": " + path);
    const ContentDigest content = digestOf(file);
    UploadSlot slot;
    slot.target = path;
    slot.projectId = guid;
    slot.enterpriseId = enterpriseId;
    // The extension is compared as written: "a.glb" is stored as gzip, "a.GLB" as it is.
    RecordResourceArrival(run.context, slot,
                          AdoptSeedFile(run, file, content, gzipExtensions.count(file.extension().string()) > 0,
                                        projectsSection));
    // The size passed on is that of the original file, also when the stored object is compressed.
    MarkResourceRecorded(run.context.store, enterpriseId, path, static_cast<std::int64_t>(content.size), guid);
}

// A project that exists already is left as it is: uploads made since the
// first seeding are kept.
void seedProject(SeedRun& run, const web::json::value& entry)
{
    const fs::path folder = SeedFolderPath(run, RequiredText(entry, "folder", projectsSection), projectsSection);
    const std::string guid = projectGuid(folder);
    Store& store = run.context.store;
    // Only the folder and its name have been checked by now; for a project that exists, the
    // enterprise and owner of the entry are not even read.
    if (FindProject(store, guid))
        return;
    // Only the first store file is required. A folder without bimpropdata.db3 is accepted and the
    // loop below skips it.
    if (!fs::is_regular_file(folder / storeFiles[0].first))
        throw SeedError(std::string(projectsSection) + ": no " + storeFiles[0].first + " in " + folder.string());
    Principal owner;
    owner.enterpriseId = RequiredInteger(entry, "enterprise", projectsSection);
    owner.userId = SeededUserId(store, RequiredText(entry, "owner", projectsSection));
    // The UPDATE that follows changes only a row that is already there, so this call has to come
    // before it.
    TouchProject(store, guid, owner, run.context.clock.Now());
    store.Prepare("UPDATE projects SET dept_id = ?, prof_type = ? WHERE id = ?")
        .BindAll(TextMember(entry, "dept").value_or(""), IntegerMember(entry, "profType").value_or(0), guid)
        .Run();
    for (const auto& [name, type] : storeFiles)
        if (fs::is_regular_file(folder / name))
            seedStoreFile(run, folder / name, guid, type, owner);
    // The directory walk reports errors by throwing filesystem_error, which ApplySeed does not
    // catch; it is turned into a SeedError so that the seed fails with a message.
    try {
        for (const auto& item : fs::recursive_directory_iterator(folder)) {
            const fs::path relative = item.path().lexically_relative(folder);
            // The comparison uses the path relative to the folder, so only the top level counts:
            // "projdata.db3" is left out, while "sub/projdata.db3" is recorded as a resource.
            const bool storeFile = std::any_of(std::begin(storeFiles), std::end(storeFiles),
                                               [&](const auto& known) { return relative == known.first; });
            // In folder "proj_1a" the file "tiles/0.b3dm" gets the path "/proj_1a/tiles/0.b3dm",
            // with forward slashes on every platform.
            if (item.is_regular_file() && !storeFile)
                seedResource(run, item.path(), "/proj_" + guid + "/" + relative.generic_string(), guid,
                             owner.enterpriseId);
        }
    } catch (const fs::filesystem_error& failure) {
        throw SeedError(std::string(projectsSection) + ": cannot read " + folder.string() + ": " + failure.what());
    }
}

// The files of the seed's GIS folder join the data folder's "gis/", replacing
// those of the same name.
void seedGisFiles(SeedRun& run, const web::json::value& seed)
{
    if (!seed.has_field("gis"))
        return;
    const fs::path from = SeedFolderPath(run, RequiredText(seed, "gis", "gis"), "gis");
    std::error_code failure;
    // Files already in the target under other names stay, as this merges the folders and deletes
    // nothing.
    fs::copy(from, fs::path(run.context.dataFolder) / "gis",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing, failure);
    if (failure)
        throw SeedError("gis: cannot copy " + from.string() + ": " + failure.message());
}

} // namespace

// The GIS files come last, so a bad project entry throws before any of them is overwritten.
void SeedProjects(const web::json::value& seed, SeedRun& run)
{
    ForEachEntry(seed, projectsSection, [&](const web::json::value& entry) { seedProject(run, entry); });
    seedGisFiles(run, seed);
}

} // namespace LocalCloud
