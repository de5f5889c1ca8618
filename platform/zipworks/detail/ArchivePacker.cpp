/*
 * Packs a folder tree into a zip archive with libzip. packFolder first lists the tree, then adds
 * each entry to an open archive, or writes a fixed end record when the list is empty. libzip reads
 * the file contents only in zip_close, so the sources must stay in place until then and a read
 * error shows up there. An archive that is not closed successfully is discarded.
 */
#include "platform/zipworks/detail/ArchivePacker.h"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/zipworks/detail/ZipErrors.h"

namespace fs = std::filesystem;

namespace ZipInterface::detail {
namespace {

constexpr zip_uint32_t deflateLevel = 6;

struct SourceEntry
{
    std::string name;  // "/" separated, folders with a final "/"
    fs::path path;
    bool folder = false;
};

bool collectEntries(const fs::path& root, const fs::path& archive, std::vector<SourceEntry>& entries,
                    std::string& reason)
{
    std::error_code error;
    // Without the follow option the walk does not enter symbolic links to folders.
    fs::recursive_directory_iterator it(root, fs::directory_options::none, error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        // Looks at the link itself and not at its target, so a link is neither a folder nor a
        // regular file and is skipped below.
        const fs::file_status status = it->symlink_status(error);
        if (error) break;
        const bool folder = fs::is_directory(status);
        if (!folder && !fs::is_regular_file(status)) continue;  // links, pipes, devices
        std::error_code absent;
        // The archive may lie inside the folder being packed. Names are compared first, which
        // spares most files the file system lookup. The separate error code keeps an archive that
        // does not exist yet from ending the walk.
        if (!folder && it->path().filename() == archive.filename() && fs::equivalent(it->path(), archive, absent))
            continue;
        SourceEntry entry;
        // With root "a", the file "a/b/c.txt" becomes "b/c.txt" and the folder "a/b" becomes "b/".
        entry.name = it->path().lexically_relative(root).generic_string() + (folder ? "/" : "");
        entry.path = it->path();
        entry.folder = folder;
        entries.push_back(std::move(entry));
    }
    if (error) {
        reason = root.string() + ": " + error.message();
        return false;
    }
    // Directory order is unspecified, so sorting makes the entry order repeatable. It also puts a
    // folder before its contents, as "b/" is a prefix of "b/c.txt".
    std::sort(entries.begin(), entries.end(),
              [](const SourceEntry& a, const SourceEntry& b) { return a.name < b.name; });
    return true;
}

// libzip removes an archive without entries instead of writing it: the
// 22-byte end record alone is the empty archive, written beside and renamed.
bool writeEmptyArchive(const std::string& zipFile, std::string& reason)
{
    const std::string part = zipFile + ".part";
    // The signature fills 4 bytes and the other 18 are zero: no entries, an empty directory and no
    // comment.
    static const char endRecord[22] = {'P', 'K', 5, 6};
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(endRecord, sizeof endRecord);
        // Flushing brings a write error to light before the rename can replace an existing
        // archive. The block then closes the stream.
        if (!out.flush()) {
            reason = part + ": cannot write";
            std::error_code ignored;
            fs::remove(part, ignored);
            return false;
        }
    }
    std::error_code error;
    fs::rename(part, zipFile, error);
    if (!error) return true;
    reason = zipFile + ": " + error.message();
    fs::remove(part, error);
    return false;
}

bool addEntry(zip_t* archive, const SourceEntry& entry, std::string& reason)
{
    zip_int64_t index = -1;
    if (entry.folder) {
        index = zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_UTF_8);
        struct stat info;
        if (index >= 0 && ::stat(entry.path.c_str(), &info) == 0)
            zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), info.st_mtime, 0);
        // Stored: libzip would set up a deflate stream for the empty data.
        if (index >= 0) zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    } else {
        // Start 0 and length -1 take the whole file.
        zip_source_t* source = zip_source_file(archive, entry.path.c_str(), 0, -1);
        if (source) {
            index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
            // zip_file_add takes over the source only when it succeeds; otherwise it still has to
            // be freed here.
            if (index < 0) zip_source_free(source);
        }
        if (index >= 0)
            zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, deflateLevel);
    }
    if (index >= 0) return true;
    reason = entry.path.string() + ": " + zip_strerror(archive);
    return false;
}

}  // namespace

bool packFolder(const std::string& srcFolder, const std::string& zipFile, std::string& reason)
{
    std::error_code error;
    if (!fs::is_directory(srcFolder, error)) {
        reason = srcFolder + ": not a folder";
        return false;
    }
    std::vector<SourceEntry> entries;
    if (!collectEntries(srcFolder, zipFile, entries, reason)) return false;
    if (entries.empty()) return writeEmptyArchive(zipFile, reason);

    int code = 0;
    // Truncating ignores the old contents, but the file on disk is replaced only by a successful
    // zip_close.
    zip_t* archive = zip_open(zipFile.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        reason = zipFile + ": " + libzipErrorText(code);
        return false;
    }
    for (const SourceEntry& entry : entries) {
        if (!addEntry(archive, entry, reason)) {
            zip_discard(archive);
            return false;
        }
    }
    // The archive is written to a temporary file and renamed only when complete.
    if (zip_close(archive) == 0) return true;
    reason = zipFile + ": " + zip_strerror(archive);
    // A failed zip_close leaves the archive open, so it must still be discarded, after its error
    // text has been read.
    zip_discard(archive);
    return false;
}

}  // namespace ZipInterface::detail
