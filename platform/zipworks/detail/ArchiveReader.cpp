#include "platform/zipworks/detail/ArchiveReader.h"

#include <sys/stat.h>
#include <zip.h>

#include <memory>
#include <set>

#include "platform/zipworks/detail/EntryNames.h"
#include "platform/zipworks/detail/ZipErrors.h"

namespace ZipInterface::detail {
namespace {

constexpr std::size_t readPiece = 256 * 1024;

bool refuse(const std::string& name, const std::string& why, std::string& reason)
{
    reason = "entry \"" + name + "\": " + why;
    return false;
}

bool isSymbolicLink(zip_t* archive, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) return false;
    return system == ZIP_OPSYS_UNIX && S_ISLNK(attributes >> 16);
}

// Paths already given to files and to folders (named or implied by a deeper entry).
struct PathClaims
{
    std::set<std::string> files;
    std::set<std::string> folders;

    // The reason when the path cannot be claimed.
    std::string claim(const std::string& path, bool folder)
    {
        for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
            const std::string parent = path.substr(0, slash);
            if (files.count(parent)) return "\"" + parent + "\" is both a file and a folder";
            folders.insert(parent);
        }
        if (files.count(path)) return folder ? "\"" + path + "\" is both a file and a folder" : "duplicate name";
        if (folder) {
            folders.insert(path);
            return {};
        }
        if (folders.count(path)) return "\"" + path + "\" is both a file and a folder";
        files.insert(path);
        return {};
    }
};

}  // namespace

ArchiveReader::~ArchiveReader()
{
    if (archive_) zip_discard(archive_);
}

bool ArchiveReader::OpenFile(const std::string& path, std::string& reason)
{
    int code = 0;
    archive_ = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (archive_) return true;
    reason = path + ": " + libzipErrorText(code);
    return false;
}

bool ArchiveReader::OpenBuffer(const void* data, std::size_t size, std::string& reason)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(data, size, 0, &error);
    if (source) archive_ = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!archive_) {
        reason = zip_error_strerror(&error);
        if (source) zip_source_free(source);
    }
    zip_error_fini(&error);
    return archive_ != nullptr;
}

bool ArchiveReader::Plan(std::vector<PlannedEntry>& entries, std::string& reason) const
{
    entries.clear();
    PathClaims claims;
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    for (zip_uint64_t index = 0; index < static_cast<zip_uint64_t>(count); ++index) {
        zip_stat_t stat;
        const char* raw = zip_get_name(archive_, index, ZIP_FL_ENC_RAW);
        const char* strict = zip_get_name(archive_, index, ZIP_FL_ENC_STRICT);
        if (!raw || !strict || zip_stat_index(archive_, index, 0, &stat) != 0) {
            reason = "entry " + std::to_string(index) + ": " + zip_strerror(archive_);
            return false;
        }
        const std::string name = decodeEntryName(raw, strict);
        PlannedEntry entry;
        entry.index = index;
        entry.folder = !name.empty() && (name.back() == '/' || name.back() == '\\');
        entry.size = stat.size;
        entry.mtime = stat.mtime;
        std::string why;
        if (!entryRelativePath(name, entry.path, why)) return refuse(name, why, reason);
        if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
            return refuse(name, "encrypted", reason);
        if (!entry.folder && !zip_compression_method_supported(stat.comp_method, 0))
            return refuse(name, "compression method " + std::to_string(stat.comp_method) + " is not supported",
                          reason);
        if (isSymbolicLink(archive_, index)) return refuse(name, "symbolic link", reason);
        if (entry.path.empty()) {
            if (entry.folder) continue;
            return refuse(name, "empty name", reason);
        }
        why = claims.claim(entry.path, entry.folder);
        if (!why.empty()) return refuse(name, why, reason);
        entries.push_back(std::move(entry));
    }
    return true;
}

bool ArchiveReader::Read(const PlannedEntry& entry, const Sink& sink, std::string& reason) const
{
    zip_file_t* file = zip_fopen_index(archive_, entry.index, 0);
    if (!file) {
        reason = entry.path + ": " + zip_strerror(archive_);
        return false;
    }
    if (!piece_) piece_.reset(new char[readPiece]);
    char* const piece = piece_.get();
    std::uint64_t total = 0;
    bool ok = true;
    for (;;) {
        const zip_int64_t got = zip_fread(file, piece, readPiece);
        if (got < 0) {
            reason = entry.path + ": " + zip_file_strerror(file);
            ok = false;
            break;
        }
        if (got == 0) break;
        total += static_cast<std::uint64_t>(got);
        if (total > entry.size) {
            reason = entry.path + ": data longer than its recorded size";
            ok = false;
            break;
        }
        if (!sink(piece, static_cast<std::size_t>(got), reason)) {
            ok = false;
            break;
        }
    }
    if (ok && total < entry.size) {
        reason = entry.path + ": data shorter than its recorded size";
        ok = false;
    }
    const int closed = zip_fclose(file);
    if (ok && closed != 0) {
        reason = entry.path + ": " + libzipErrorText(closed);
        ok = false;
    }
    return ok;
}

}  // namespace ZipInterface::detail
