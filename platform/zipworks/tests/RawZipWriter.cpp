/*
 * Builds a zip archive in strings and writes them to a file in one go: local headers with their
 * data, then the central directory, then the end record. Both headers of an entry take their
 * middle fields from one shared string, so a false size or CRC reads the same in each. Values are
 * recorded as the caller gave them, without any check that they agree.
 */
#include "platform/zipworks/tests/RawZipWriter.h"

#include <zlib.h>

#include <fstream>

namespace {

// Low byte first, as zip wants it. Bits above the low 16 are dropped, so a length of 65536 would
// be recorded as 0.
void put16(std::string& out, std::uint32_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

// The low half goes first: 0x04034b50 comes out as the bytes 50 4B 03 04, which begin with "PK".
void put32(std::string& out, std::uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

std::uint32_t crcOf(const std::string& bytes)
{
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// Zip entries hold raw deflate data: the zlib stream without its 2-byte header
// and 4-byte checksum.
std::string rawDeflate(const std::string& data)
{
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    // size goes in as the room in the buffer and comes back as the length of the stream, so the
    // cut below must use the new value. A 20-byte stream leaves 14 bytes, from index 2 on.
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
              static_cast<uLong>(data.size()), 6);
    return out.substr(2, size - 6);
}

}  // namespace

void writeRawZip(const std::string& path, const std::vector<RawZipEntry>& entries)
{
    std::string body;
    std::string central;
    std::vector<std::uint32_t> offsets;
    std::vector<std::string> commons;  // of the local headers, for entries that share their data
    for (const RawZipEntry& entry : entries) {
        // Taken before the local header is appended, so it is where that header will start.
        std::uint32_t offset = static_cast<std::uint32_t>(body.size());
        const std::uint32_t crc = entry.recordedCrc.value_or(crcOf(entry.data));
        const std::string stored = entry.deflated ? rawDeflate(entry.data) : entry.data;
        const std::uint32_t size = entry.recordedSize.value_or(static_cast<std::uint32_t>(entry.data.size()));
        std::string common;  // from the version needed to the extra field length
        put16(common, 20);
        put16(common, entry.flags);
        put16(common, entry.method);
        put16(common, 0);  // time
        put16(common, 0x21);  // date: 1980-01-01
        put32(common, crc);
        put32(common, static_cast<std::uint32_t>(stored.size()));
        put32(common, size);
        put16(common, static_cast<std::uint32_t>(entry.name.size()));
        put16(common, static_cast<std::uint32_t>(entry.extra.size()));
        offsets.push_back(offset);
        commons.push_back(common);

        // The index must name an entry that has a local header of its own; at() throws if it is
        // past the entries seen so far.
        if (entry.dataOf) {
            offset = offsets.at(*entry.dataOf);
            // Five 2-byte and three 4-byte fields make 22 bytes. The cut drops the two lengths
            // after them, because this record is followed by its own name and extra field.
            common = commons.at(*entry.dataOf).substr(0, 22);
            put16(common, static_cast<std::uint32_t>(entry.name.size()));
            put16(common, static_cast<std::uint32_t>(entry.extra.size()));
        } else {
            put32(body, 0x04034b50);
            body += common + entry.name + entry.extra + stored;
        }

        put32(central, 0x02014b50);
        put16(central, (static_cast<std::uint32_t>(entry.madeBy) << 8) | 20);
        central += common;
        put16(central, 0);  // comment length
        put16(central, 0);  // disk
        put16(central, 0);  // internal attributes
        put32(central, entry.externalAttributes);
        put32(central, offset);
        central += entry.name + entry.extra;
    }
    std::string end;
    put32(end, 0x06054b50);
    put16(end, 0);
    put16(end, 0);
    put16(end, static_cast<std::uint32_t>(entries.size()));
    put16(end, static_cast<std::uint32_t>(entries.size()));
    put32(end, static_cast<std::uint32_t>(central.size()));
    // The central directory starts right after the body, so the size of the body is its offset.
    put32(end, static_cast<std::uint32_t>(body.size()));
    put16(end, 0);
    std::ofstream(path, std::ios::binary) << body << central << end;
}

std::string unicodePathField(const std::string& storedName, const std::string& utf8)
{
    std::string field;
    put16(field, 0x7075);
    // The length covers a version byte, a 4-byte CRC and the name: 8 for a 3-byte name.
    put16(field, static_cast<std::uint32_t>(5 + utf8.size()));
    field += '\x01';
    // The CRC is of the name in the header, which lets a reader notice a field that no longer
    // belongs to that name.
    put32(field, crcOf(storedName));
    return field + utf8;
}
