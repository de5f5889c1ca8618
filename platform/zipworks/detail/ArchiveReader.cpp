/*
 * Opens an archive, checks all its entries and then hands out their data. The archive is seen in
 * two ways: through libzip, for names, sizes and unpacked data, and as plain bytes through
 * readAt_, for where the entries lie. Plan requires both views to agree, turns names into relative
 * paths and uses PathClaims to refuse paths that collide. Plan and Read need a successful OpenFile
 * or OpenBuffer first. Read calls share one buffer, so a reader serves one Read at a time.
 */
#include "platform/zipworks/detail/ArchiveReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <utility>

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
    // Unix archivers keep the file mode in the upper 16 bits: 0xA1FF0000 gives 0xA1FF, octal
    // 120777, which is a link.
    return system == ZIP_OPSYS_UNIX && S_ISLNK(attributes >> 16);
}

// Paths already given to files and to folders (named or implied by a deeper
// entry), as a tree of their parts: a claim costs the length of its path,
// however deep it goes and however many came before.
class PathClaims
{
public:
    // The reason when the path cannot be claimed.
    std::string claim(const std::string& path, bool folder)
    {
        // Each part but the last is claimed as a folder. "a/b.txt" claims "a" below 0 with id 1,
        // then "b.txt" below 1 with id 2. A later file "a" finds the folder already there and is
        // refused.
        std::size_t parent = 0;  // the target folder
        std::size_t start = 0;
        for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', start)) {
            const Claim& part = claimPart(parent, path.substr(start, slash - start), true);
            if (!part.folder) return "\"" + path.substr(0, slash) + "\" is both a file and a folder";
            parent = part.id;
            start = slash + 1;
        }
        // claimPart returns a new claim and an old one alike; only a grown map shows that the path
        // was free.
        const std::size_t before = parts_.size();
        const Claim& last = claimPart(parent, path.substr(start), folder);
        if (parts_.size() > before) return {};
        // A folder may be claimed again, because a deeper entry can imply it before or after its
        // own entry. A file may not.
        if (!last.folder) return folder ? "\"" + path + "\" is both a file and a folder" : "duplicate name";
        return folder ? std::string() : "\"" + path + "\" is both a file and a folder";
    }

private:
    // The id stands for this part as the parent of the parts below it. The folder flag stays as
    // first claimed.
    struct Claim
    {
        std::size_t id;
        bool folder;
    };
    struct PartHash
    {
        std::size_t operator()(const std::pair<std::size_t, std::string>& part) const
        {
            // The parent id is mixed in so that equal names in different folders tend to spread
            // out; the map still compares the whole pair.
            return std::hash<std::string>()(part.second) * 31 + part.first;
        }
    };

    // The claim of the part below the folder `parent`: the one there, or a new one.
    const Claim& claimPart(std::size_t parent, std::string name, bool folder)
    {
        // Claims are never erased, so size plus one is unused, and never 0, which is the target
        // folder. When the part exists, try_emplace keeps the old claim and this id is dropped.
        const std::size_t id = parts_.size() + 1;
        return parts_.try_emplace({parent, std::move(name)}, Claim{id, folder}).first->second;
    }

    std::unordered_map<std::pair<std::size_t, std::string>, Claim, PartHash> parts_;
};

}  // namespace

ArchiveReader::~ArchiveReader()
{
    // Also cleans up after an OpenFile that failed halfway, when libzip has the archive but there
    // may be no descriptor.
    if (archive_) zip_discard(archive_);
    if (fd_ >= 0) ::close(fd_);
}

bool ArchiveReader::OpenFile(const std::string& path, std::string& reason)
{
    int code = 0;
    archive_ = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!archive_) {
        reason = path + ": " + libzipErrorText(code);
        return false;
    }
    struct stat info;
    // A descriptor of our own for the raw reads, apart from the one libzip uses.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0 || ::fstat(fd_, &info) != 0) {
        reason = path + ": " + std::strerror(errno);
        return false;
    }
    size_ = static_cast<std::uint64_t>(info.st_size);
    readAt_ = [fd = fd_](std::uint64_t offset, void* out, std::size_t size) {
        auto* to = static_cast<char*>(out);
        while (size > 0) {
            // pread takes the offset with each call and moves no file position. It may return less
            // than asked, hence the loop; 0 means the file ends before the wanted range does.
            const ssize_t got = ::pread(fd, to, size, static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            to += got;
            offset += static_cast<std::uint64_t>(got);
            size -= static_cast<std::size_t>(got);
        }
        return true;
    };
    return true;
}

bool ArchiveReader::OpenBuffer(const void* data, std::size_t size, std::string& reason)
{
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the bytes, which stay the caller's.
    zip_source_t* source = zip_source_buffer_create(data, size, 0, &error);
    if (source) archive_ = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!archive_) {
        reason = zip_error_strerror(&error);
        // zip_open_from_source owns the source only on success.
        if (source) zip_source_free(source);
    }
    zip_error_fini(&error);
    size_ = size;
    readAt_ = [bytes = static_cast<const char*>(data), size](std::uint64_t offset, void* out, std::size_t count) {
        // Comparing by subtraction cannot wrap around as offset + count could. With size 100,
        // offset 90 and count 20, only 10 bytes remain and the read is refused.
        if (offset > size || size - offset < count) return false;
        std::copy(bytes + offset, bytes + offset + count, static_cast<char*>(out));
        return true;
    };
    return archive_ != nullptr;
}

bool ArchiveReader::Plan(std::vector<PlannedEntry>& entries, std::string& reason) const
{
    entries.clear();
    std::vector<EntryExtent> extents;
    if (!readCentralDirectory(readAt_, size_, extents, reason)) return false;
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    // Equal counts are what allow extents to be indexed by libzip's entry index below.
    if (count < 0 || extents.size() != static_cast<zip_uint64_t>(count)) {
        reason = "damaged archive: its central directory lists " + std::to_string(extents.size()) +
                 " entries, libzip reads " + std::to_string(count);
        return false;
    }
    PathClaims claims;
    for (zip_uint64_t index = 0; index < static_cast<zip_uint64_t>(count); ++index) {
        zip_stat_t stat;
        // decodeEntryName gets both the stored bytes and libzip's conversion to UTF-8, which takes
        // a name as CP437 unless it is marked as UTF-8.
        const char* raw = zip_get_name(archive_, index, ZIP_FL_ENC_RAW);
        const char* strict = zip_get_name(archive_, index, ZIP_FL_ENC_STRICT);
        if (!raw || !strict || zip_stat_index(archive_, index, 0, &stat) != 0) {
            reason = "entry " + std::to_string(index) + ": " + zip_strerror(archive_);
            return false;
        }
        // libzip found the same directory: a second one, in a comment say, would give other sizes.
        if (extents[index].compressedSize != stat.comp_size)
            return refuse(raw, "the central directory reads two ways", reason);
        const std::string name = decodeEntryName(raw, strict);
        PlannedEntry entry;
        entry.index = index;
        // Either separator at the end marks a folder, as some archives use backslashes.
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
            // An empty path is the target folder itself, so there is nothing to claim or plan.
            if (entry.folder) continue;
            return refuse(name, "empty name", reason);
        }
        why = claims.claim(entry.path, entry.folder);
        if (!why.empty()) return refuse(name, why, reason);
        entries.push_back(std::move(entry));
    }
    // Covers the extents of all entries, including folders skipped above. After a false result
    // entries may already be filled, so callers must go by the result.
    return checkExtentsApart(extents, reason);
}

bool ArchiveReader::Read(const PlannedEntry& entry, const Sink& sink, std::string& reason) const
{
    zip_file_t* file = zip_fopen_index(archive_, entry.index, 0);
    if (!file) {
        reason = entry.path + ": " + zip_strerror(archive_);
        return false;
    }
    // Kept for later calls, so that unpacking many small entries allocates once.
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
        // Tested before the sink runs, so it never receives more than the recorded size: if 10
        // bytes are recorded and 12 arrive, that piece is not passed on.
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
    // Every way out of the loop comes through here to close the file. zip_fclose returns its error
    // code directly, and it is reported only if nothing failed earlier, which keeps the first
    // reason.
    const int closed = zip_fclose(file);
    if (ok && closed != 0) {
        reason = entry.path + ": " + libzipErrorText(closed);
        ok = false;
    }
    return ok;
}

}  // namespace ZipInterface::detail
