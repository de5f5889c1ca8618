/*
 * Finds the face and vertex counts at the front of a Draco stream without decoding the mesh. A
 * bounds-checked cursor, Fields, moves through the header, the optional metadata and the start of
 * the connectivity data; each field is found only by reading or skipping those before it, so the
 * order of calls is the format. The bitstream version decides how wide a count is and which fields
 * exist. A read that would pass the end returns false, and the caller turns that into a failure
 * status.
 */
#include "core/tool/formats/codec/DracoMeshCounts.h"

#include <cstddef>
#include <cstring>
#include <limits>
#include <string>

namespace ZKSmartTool {
namespace {

constexpr std::uint8_t kTriangularMesh = 1;
constexpr std::uint8_t kSequentialMethod = 0;
constexpr std::uint8_t kEdgebreakerMethod = 1;
constexpr std::uint16_t kMetadataFlag = 0x8000;

// Puts versions on one ordered scale, major first: 1.3 becomes 259 and 2.2 becomes 514. Both parts
// come from single bytes, so a minor number cannot spill into the major one.
int versionOf(int major, int minor) { return major * 256 + minor; }

// Little-endian fields in the order the bitstream gives them.
class Fields {
public:
    Fields(const std::uint8_t* data, std::size_t length) : m_at(data), m_end(data + length) {}

    std::size_t remaining() const { return std::size_t(m_end - m_at); }
    // The count is compared before the pointer moves, so m_at never passes m_end and remaining()
    // cannot wrap to a huge size.
    bool skip(std::size_t count) {
        if (count > remaining()) return false;
        m_at += count;
        return true;
    }
    bool byte(std::uint8_t& value) {
        if (remaining() < 1) return false;
        value = *m_at++;
        return true;
    }
    // Bytes 0x00 0x80 give 0x8000. If only the low byte is there it is already consumed on
    // failure, so a caller has to stop rather than try another read.
    bool u16(std::uint16_t& value) {
        std::uint8_t low = 0, high = 0;
        if (!byte(low) || !byte(high)) return false;
        value = std::uint16_t(low | high << 8);
        return true;
    }
    bool u32(std::uint32_t& value) {
        if (remaining() < 4) return false;
        // Each byte is widened to unsigned before its shift; shifting a promoted int by 24 could
        // reach the sign bit.
        value = std::uint32_t(m_at[0]) | std::uint32_t(m_at[1]) << 8 | std::uint32_t(m_at[2]) << 16 |
                std::uint32_t(m_at[3]) << 24;
        m_at += 4;
        return true;
    }
    // Seven bits a byte, lowest first, as Draco writes 32-bit counts.
    bool varint(std::uint32_t& value) {
        std::uint64_t result = 0;
        // Five bytes at most, with shifts 0 to 28. They can carry 35 bits, which is why the sum is
        // kept in 64 bits and checked against the 32-bit maximum. Bytes 0xAC 0x02 give 44 + 256 =
        // 300.
        for (int shift = 0; shift < 35; shift += 7) {
            std::uint8_t next = 0;
            if (!byte(next)) return false;
            result |= std::uint64_t(next & 0x7F) << shift;
            if (!(next & 0x80)) {
                if (result > std::numeric_limits<std::uint32_t>::max()) return false;
                value = std::uint32_t(result);
                return true;
            }
        }
        // The fifth byte still announced another one, so this is no 32-bit count.
        return false;
    }
    // A count written as 32 bits before bitstream 2.0 (or `varintFrom`), as a varint since.
    bool count(int version, int varintFrom, std::uint32_t& value) {
        return version < varintFrom ? u32(value) : varint(value);
    }

private:
    const std::uint8_t* m_at;
    const std::uint8_t* m_end;
};

bool skipName(Fields& fields) {
    std::uint8_t length = 0;
    return fields.byte(length) && fields.skip(length);
}

// One metadata record (entries and the number of named sub-records that
// follow it) after another, as many as the records announce.
bool skipMetadata(Fields& fields) {
    std::uint64_t records = 1;
    // The number of records still to read replaces recursion, so deep nesting costs no stack. Only
    // the first record has no name before it. If it announces two sub-records, the counter goes
    // from 1 to 3 and then to 2 as the loop steps on.
    for (bool named = false; records > 0; --records, named = true) {
        if (named && !skipName(fields)) return false;
        std::uint32_t entries = 0;
        if (!fields.varint(entries)) return false;
        for (std::uint32_t i = 0; i < entries; ++i) {
            std::uint32_t size = 0;
            if (!skipName(fields) || !fields.varint(size) || !fields.skip(size)) return false;
        }
        std::uint32_t subRecords = 0;
        // Each sub-record takes at least one byte, so a number above the bytes left can be refused
        // at once.
        if (!fields.varint(subRecords) || subRecords > fields.remaining()) return false;
        records += subRecords;
    }
    return true;
}

bool skipGeometryMetadata(Fields& fields) {
    std::uint32_t attributes = 0;
    if (!fields.varint(attributes)) return false;
    for (std::uint32_t i = 0; i < attributes; ++i) {
        std::uint32_t id = 0;
        if (!fields.varint(id) || !skipMetadata(fields)) return false;
    }
    // The record of the geometry itself comes after those of its attributes and is read even when
    // there are none.
    return skipMetadata(fields);
}

}  // namespace

Result<DracoMeshCounts> ReadDracoMeshCounts(const void* data, std::int32_t length) {
    if (!data || length < 0) return Status::Failure("no Draco data");
    Fields fields(static_cast<const std::uint8_t*>(data), std::size_t(length));
    constexpr std::size_t kMagicSize = 5;
    std::uint8_t major = 0, minor = 0, type = 0, method = 0;
    std::uint16_t flags = 0;
    // This has to come before memcmp, which would otherwise read past the end of a short block.
    if (fields.remaining() < kMagicSize) return Status::Failure("Draco data shorter than its header");
    if (std::memcmp(data, "DRACO", kMagicSize) != 0) return Status::Failure("not Draco data");
    if (!fields.skip(kMagicSize) || !fields.byte(major) || !fields.byte(minor) || !fields.byte(type) ||
        !fields.byte(method) || !fields.u16(flags))
        return Status::Failure("Draco data shorter than its header");
    const int version = versionOf(major, minor);
    if (type != kTriangularMesh) return Status::Failure("Draco data that is no triangle mesh");
    if (version < versionOf(1, 0) || version > versionOf(2, 2))
        return Status::Failure("Draco bitstream version " + std::to_string(major) + "." + std::to_string(minor) +
                               " is not read");
    // The metadata lies between the header and the counts, so it must be skipped exactly or the
    // counts would be read from the wrong place. Before version 1.3 the flag is ignored.
    if (version >= versionOf(1, 3) && (flags & kMetadataFlag) && !skipGeometryMetadata(fields))
        return Status::Failure("Draco metadata that ends early");
    const char* const truncated = "Draco mesh that ends before its counts";
    DracoMeshCounts counts;
    if (method == kSequentialMethod) {
        // A sequential mesh gives faces before vertices and uses varints only from 2.2, whereas
        // the edgebreaker branch below reads vertices first and uses varints from 2.0.
        if (!fields.count(version, versionOf(2, 2), counts.faces) ||
            !fields.count(version, versionOf(2, 2), counts.vertices))
            return Status::Failure(truncated);
        return counts;
    }
    if (method != kEdgebreakerMethod) return Status::Failure("unknown Draco mesh method " + std::to_string(method));
    std::uint8_t traversal = 0;
    // Stays 0 from version 2.2 on, where the stream has no such field; for older streams it is
    // added to the vertex count at the end.
    std::uint32_t added = 0;
    if (!fields.byte(traversal) ||
        (version < versionOf(2, 2) && !fields.count(version, versionOf(2, 0), added)) ||
        !fields.count(version, versionOf(2, 0), counts.vertices) || !fields.count(version, versionOf(2, 0), counts.faces))
        return Status::Failure(truncated);
    // Subtracting from the maximum tests the sum without wrapping it: with 4294967290 vertices, 5
    // more are accepted and 6 are refused.
    if (added > std::numeric_limits<std::uint32_t>::max() - counts.vertices)
        return Status::Failure("Draco mesh whose vertex count overflows");
    counts.vertices += added;
    return counts;
}

}  // namespace ZKSmartTool
