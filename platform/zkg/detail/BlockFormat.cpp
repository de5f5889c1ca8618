#include "platform/zkg/detail/BlockFormat.h"

#include <cstring>

#include <zlib.h>

#include "platform/zkg/detail/ByteWriter.h"

namespace ZKSmartZkg::detail {
namespace {

std::uint32_t crcOf(const std::uint8_t* data, std::uint64_t size)
{
    uLong crc = crc32_z(0L, Z_NULL, 0);
    return static_cast<std::uint32_t>(crc32_z(crc, data, static_cast<z_size_t>(size)));
}

}  // namespace

void appendFileHeader(std::vector<std::uint8_t>& out)
{
    ByteWriter writer(out);
    writer.raw(kFileMagic, sizeof kFileMagic);
    writer.u32(kFormatVersion);
    writer.u32(0);
}

bool checkFileHeader(const std::uint8_t (&bytes)[kFileHeaderSize])
{
    if (std::memcmp(bytes, kFileMagic, sizeof kFileMagic) != 0)
        return false;
    std::uint32_t version = 0;
    std::uint32_t reserved = 0;
    std::memcpy(&version, bytes + sizeof kFileMagic, sizeof version);
    std::memcpy(&reserved, bytes + sizeof kFileMagic + 4, sizeof reserved);
    return version == kFormatVersion && reserved == 0;
}

void appendTrailer(std::vector<std::uint8_t>& out, std::uint64_t indexOffset)
{
    ByteWriter writer(out);
    writer.u64(indexOffset);
    writer.raw(kTrailerMagic, sizeof kTrailerMagic);
}

bool parseTrailer(const std::uint8_t (&bytes)[kTrailerSize], std::uint64_t& indexOffset)
{
    if (std::memcmp(bytes + 8, kTrailerMagic, sizeof kTrailerMagic) != 0)
        return false;
    std::memcpy(&indexOffset, bytes, sizeof indexOffset);
    return true;
}

std::size_t beginBlock(std::vector<std::uint8_t>& out, BlockKind kind)
{
    const std::size_t start = out.size();
    ByteWriter writer(out);
    writer.u32(static_cast<std::uint32_t>(kind));
    writer.u64(0);
    return start;
}

void finishBlock(std::vector<std::uint8_t>& out, std::size_t start)
{
    const std::uint64_t length = out.size() - start - kBlockHeaderSize;
    std::memcpy(out.data() + start + 4, &length, sizeof length);
    const std::uint32_t crc = crcOf(out.data() + start, out.size() - start);
    ByteWriter(out).u32(crc);
}

bool readExact(ZKSmartFormat::CZKFTInStream& stream, std::uint64_t offset, void* buffer, std::size_t size)
{
    stream.Seek(static_cast<std::int64_t>(offset));
    std::size_t length = size;
    return stream.Read(buffer, length) && length == size;
}

bool readBlock(ZKSmartFormat::CZKFTInStream& stream, std::uint64_t offset, std::uint64_t limit, BlockKind kind,
               std::vector<std::uint8_t>& payload)
{
    if (offset > limit || limit - offset < kBlockOverhead)
        return false;
    std::uint8_t header[kBlockHeaderSize];
    if (!readExact(stream, offset, header, sizeof header))
        return false;
    std::uint32_t storedKind = 0;
    std::uint64_t length = 0;
    std::memcpy(&storedKind, header, sizeof storedKind);
    std::memcpy(&length, header + 4, sizeof length);
    if (storedKind != static_cast<std::uint32_t>(kind) || length > limit - offset - kBlockOverhead)
        return false;

    payload.resize(length + kBlockCrcSize);
    if (!readExact(stream, offset + kBlockHeaderSize, payload.data(), payload.size()))
        return false;
    std::uint32_t storedCrc = 0;
    std::memcpy(&storedCrc, payload.data() + length, sizeof storedCrc);
    payload.resize(length);
    // The CRC covers the header and the payload.
    const uLong headerCrc = crc32_z(crc32_z(0L, Z_NULL, 0), header, sizeof header);
    return crc32_z(headerCrc, payload.data(), static_cast<z_size_t>(length)) == storedCrc;
}

}  // namespace ZKSmartZkg::detail
