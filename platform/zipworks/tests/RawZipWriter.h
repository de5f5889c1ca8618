#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Writes zip archives byte by byte, for entries no zip library would make:
// names in any code page, lying sizes, duplicate names, links, odd methods.
struct RawZipEntry
{
    explicit RawZipEntry(std::string storedName, std::string content = "content")
        : name(std::move(storedName)), data(std::move(content)) {}
    RawZipEntry& Flags(std::uint16_t bits) { flags = bits; return *this; }
    RawZipEntry& Method(std::uint16_t number) { method = number; return *this; }
    // Stores the data deflated (method 8).
    RawZipEntry& Deflated() { deflated = true; method = 8; return *this; }
    RawZipEntry& Extra(std::string fields) { extra = std::move(fields); return *this; }
    RawZipEntry& UnixMode(std::uint32_t mode) { madeBy = 3; externalAttributes = mode << 16; return *this; }
    RawZipEntry& RecordedSize(std::uint32_t size) { recordedSize = size; return *this; }
    RawZipEntry& RecordedCrc(std::uint32_t crc) { recordedCrc = crc; return *this; }
    // No data of its own: the central record points at an earlier entry's local header.
    RawZipEntry& SharesDataOf(std::size_t entry) { dataOf = entry; return *this; }

    std::string name;  // stored bytes
    std::string data;  // uncompressed
    bool deflated = false;
    std::uint16_t flags = 0;  // general purpose bits: 0x800 UTF-8 name, 0x1 encrypted
    std::uint16_t method = 0;
    std::string extra;  // extra fields, in both headers
    std::uint8_t madeBy = 0;  // 3: Unix, the external attributes then hold the mode in the high half
    std::uint32_t externalAttributes = 0;
    std::optional<std::uint32_t> recordedSize;  // uncompressed size to record instead of the data's
    std::optional<std::uint32_t> recordedCrc;  // CRC to record instead of the data's
    std::optional<std::size_t> dataOf;  // index of the entry whose data this one's record names
};

void writeRawZip(const std::string& path, const std::vector<RawZipEntry>& entries);

// An Info-ZIP Unicode-path extra field (0x7075) giving `utf8` for the stored name.
std::string unicodePathField(const std::string& storedName, const std::string& utf8);
