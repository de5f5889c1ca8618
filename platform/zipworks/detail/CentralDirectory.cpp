/*
 * Works backwards through a zip archive: from the end record, or the zip64 one a locator leads to,
 * to the central directory, and from each central record to the local header that fixes where the
 * data lies. Bytes come in through the caller's ReadAt, and the offsets and lengths they give are
 * held against the space before the end record. readCentralDirectory fills in the `start` and
 * `end` of each extent, which checkExtentsApart then compares, so it has to run second.
 */
#include "platform/zipworks/detail/CentralDirectory.h"

#include <algorithm>
#include <numeric>

namespace ZipInterface::detail {
namespace {

// Little-endian records of the zip format (APPNOTE 4.3): signature first.
constexpr std::uint32_t endSignature = 0x06054b50;
constexpr std::uint32_t zip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t zip64EndSignature = 0x06064b50;
constexpr std::uint32_t centralSignature = 0x02014b50;
constexpr std::uint32_t localSignature = 0x04034b50;
constexpr std::size_t endSize = 22;
constexpr std::size_t zip64LocatorSize = 20;
constexpr std::size_t zip64EndSize = 56;
constexpr std::size_t centralSize = 46;
constexpr std::size_t localSize = 30;
constexpr std::uint64_t maxCommentSize = 0xFFFF;
constexpr std::uint16_t zip64ExtraId = 0x0001;
// A 32-bit field with all bits set defers to a 64-bit value in the zip64 extra field.
constexpr std::uint32_t inZip64Extra = 0xFFFFFFFF;

std::uint16_t get16(const unsigned char* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// The upper half is widened before the shift: a 16-bit value promotes to signed int, where a set
// top bit would be shifted into the sign.
std::uint32_t get32(const unsigned char* p)
{
    return get16(p) | std::uint32_t(get16(p + 2)) << 16;
}

std::uint64_t get64(const unsigned char* p)
{
    return get32(p) | std::uint64_t(get32(p + 4)) << 32;
}

bool fail(std::string why, std::string& reason)
{
    reason = std::move(why);
    return false;
}

// The central directory as the end records give it.
struct Directory
{
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint64_t count = 0;
    std::uint64_t endsAt = 0;  // where the (zip64) end record starts: the directory ends there
};

// The end record nearest the end of the archive whose comment fits in it.
bool findEndRecord(const ReadAt& read, std::uint64_t archiveSize, std::uint64_t& at, unsigned char (&record)[endSize])
{
    if (archiveSize < endSize) return false;
    // The comment length is a 16-bit field, so the record starts within the last 22 + 65535 =
    // 65557 bytes; a shorter archive is searched whole.
    const std::uint64_t tailSize = std::min<std::uint64_t>(archiveSize, endSize + maxCommentSize);
    std::vector<unsigned char> tail(tailSize);
    if (!read(archiveSize - tailSize, tail.data(), tail.size())) return false;
    // Counts down from the last place where a whole record fits: in a tail of 100 bytes `i` runs
    // from 78 to 0. The test comes before the decrement, so the unsigned index never wraps.
    for (std::size_t i = tail.size() - endSize + 1; i-- > 0;) {
        // The signature alone is not enough, as the same four bytes can occur by chance: the
        // comment length at offset 20 must also stay within the tail. Bytes after the comment are
        // allowed.
        if (get32(&tail[i]) != endSignature || i + endSize + get16(&tail[i + 20]) > tail.size()) continue;
        at = archiveSize - tailSize + i;
        std::copy(tail.begin() + i, tail.begin() + i + endSize, record);
        return true;
    }
    return false;
}

bool locateDirectory(const ReadAt& read, std::uint64_t archiveSize, Directory& directory, std::string& reason)
{
    std::uint64_t at = 0;
    unsigned char end[endSize];
    if (!findEndRecord(read, archiveSize, at, end)) return fail("damaged archive: no end record", reason);
    directory = {get32(end + 16), get32(end + 12), get16(end + 10), at};
    unsigned char locator[zip64LocatorSize];
    // Without a locator in the 20 bytes just before the end record the archive is a plain one, and
    // the 32-bit values set above stand.
    if (at < zip64LocatorSize || !read(at - zip64LocatorSize, locator, sizeof locator) ||
        get32(locator) != zip64LocatorSignature)
        return true;
    const std::uint64_t zip64At = get64(locator + 8);
    unsigned char zip64End[zip64EndSize];
    // The zip64 record must fit whole before the locator. The first comparison keeps the
    // subtraction after it from wrapping, and adding to `zip64At` instead could overflow, since it
    // may be any 64-bit value.
    if (zip64At > at - zip64LocatorSize || at - zip64LocatorSize - zip64At < zip64EndSize ||
        !read(zip64At, zip64End, sizeof zip64End) || get32(zip64End) != zip64EndSignature)
        return fail("damaged archive: its zip64 end record is missing", reason);
    // All values are replaced together, and the directory is now expected to end at the zip64
    // record rather than at the plain one.
    directory = {get64(zip64End + 48), get64(zip64End + 40), get64(zip64End + 32), zip64At};
    return true;
}

// The zip64 extra field replaces, in this order, the 32-bit values set to all ones.
bool readZip64Extra(const unsigned char* extra, std::size_t size, std::uint64_t* const (&values)[3])
{
    // Each field is a 2-byte id, a 2-byte length and that many bytes; a remainder too short for
    // the 4-byte head is ignored.
    for (std::size_t at = 0; at + 4 <= size;) {
        const std::uint16_t id = get16(extra + at);
        const std::size_t length = get16(extra + at + 2);
        if (at + 4 + length > size) return false;
        if (id == zip64ExtraId) {
            std::size_t field = at + 4;
            for (std::uint64_t* value : values) {
                // Only deferred values take up room in the field. With size and start all ones but
                // a real compressed size, size is read from the first 8 bytes and start from the
                // next 8.
                if (*value != inZip64Extra) continue;
                if (field + 8 > at + 4 + length) return false;
                *value = get64(extra + field);
                field += 8;
            }
            return true;
        }
        at += 4 + length;
    }
    // Having no zip64 field is fine as long as no value was deferred to one.
    return std::none_of(std::begin(values), std::end(values), [](const std::uint64_t* v) { return *v == inZip64Extra; });
}

std::string entryLabel(const std::string& name)
{
    return "entry \"" + name + "\"";
}

// The local header's own name and extra lengths place the data.
bool placeData(const ReadAt& read, const Directory& directory, EntryExtent& entry, std::string& reason)
{
    unsigned char local[localSize];
    // The comparison with the directory's offset comes first so that the subtraction cannot wrap;
    // the header is read only when all its 30 bytes lie before the directory.
    if (entry.start > directory.offset || directory.offset - entry.start < localSize ||
        !read(entry.start, local, sizeof local) || get32(local) != localSignature)
        return fail(entryLabel(entry.name) + ": no local header where the central directory puts it", reason);
    // The local lengths can differ from the central ones, so they have to be read here. A header
    // at 100 with a 5-byte name, no extra field and 10 compressed bytes gives data from 135 to
    // 145.
    const std::uint64_t dataStart = entry.start + localSize + get16(local + 26) + get16(local + 28);
    if (dataStart > directory.offset || directory.offset - dataStart < entry.compressedSize)
        return fail(entryLabel(entry.name) + ": its data runs into the central directory", reason);
    entry.end = dataStart + entry.compressedSize;
    return true;
}

}  // namespace

bool readCentralDirectory(const ReadAt& read, std::uint64_t archiveSize, std::vector<EntryExtent>& entries,
                          std::string& reason)
{
    entries.clear();
    Directory directory;
    if (!locateDirectory(read, archiveSize, directory, reason)) return false;
    // The directory must fill the space up to the end record exactly: offset 1000 and size 200
    // need an end record at 1200. This also bounds the size by the archive's own length before
    // memory is allocated for it.
    if (directory.offset > directory.endsAt || directory.endsAt - directory.offset != directory.size)
        return fail("damaged archive: no central directory where its end record puts it (" +
                        std::to_string(directory.size) + " bytes at " + std::to_string(directory.offset) +
                        ", end record at " + std::to_string(directory.endsAt) + ")",
                    reason);
    std::vector<unsigned char> bytes(directory.size);
    if (!read(directory.offset, bytes.data(), bytes.size()))
        return fail("damaged archive: its central directory cannot be read", reason);
    std::size_t at = 0;
    for (std::uint64_t index = 0; index < directory.count; ++index) {
        const unsigned char* record = bytes.data() + at;
        // The count is only a claim, so each record is checked against the bytes left; a count set
        // too high fails here instead of reading past the buffer.
        if (bytes.size() - at < centralSize || get32(record) != centralSignature)
            return fail("damaged archive: its central directory ends after " + std::to_string(index) + " of " +
                            std::to_string(directory.count) + " entries",
                        reason);
        const std::size_t nameSize = get16(record + 28);
        const std::size_t extraSize = get16(record + 30);
        const std::size_t recordSize = centralSize + nameSize + extraSize + get16(record + 32);
        if (bytes.size() - at < recordSize)
            return fail("damaged archive: central record " + std::to_string(index) + " is cut short", reason);
        EntryExtent entry;
        entry.name.assign(reinterpret_cast<const char*>(record + centralSize), nameSize);
        std::uint64_t size = get32(record + 24);
        entry.compressedSize = get32(record + 20);
        entry.start = get32(record + 42);
        // The order of the pointers is the order in which the zip64 field stores its values.
        // `size` is not kept, but must be passed so that the later values are read from the right
        // place.
        if (!readZip64Extra(record + centralSize + nameSize, extraSize, {&size, &entry.compressedSize, &entry.start}))
            return fail(entryLabel(entry.name) + ": its zip64 sizes are missing", reason);
        if (!placeData(read, directory, entry, reason)) return false;
        entries.push_back(std::move(entry));
        at += recordSize;
    }
    return true;
}

bool checkExtentsApart(const std::vector<EntryExtent>& entries, std::string& reason)
{
    // Indexes are sorted rather than the entries, which stay in directory order. The sort is
    // stable, so of two entries with the same start the later one in the directory is named first
    // in the reason.
    std::vector<std::size_t> order(entries.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return entries[a].start < entries[b].start; });
    // Comparing neighbours is enough: an extent ends after it starts, so if each one ends by the
    // start of the next, it also ends before all later ones.
    for (std::size_t i = 1; i < order.size(); ++i) {
        const EntryExtent& before = entries[order[i - 1]];
        const EntryExtent& after = entries[order[i]];
        if (after.start < before.end)
            return fail(entryLabel(after.name) + ": its data overlaps that of " + entryLabel(before.name), reason);
    }
    return true;
}

}  // namespace ZipInterface::detail
