/*
 * Builds and checks the container's framing in a byte buffer and reads framed blocks back from a
 * stream. A writer calls beginBlock, appends the payload, then calls finishBlock with the returned
 * position; nothing else may enter the buffer before that call. On the way back, BlockSource::read
 * checks a block's bounds and kind before its CRC and gets its bytes through cover, which keeps
 * one window of the file in memory. Payload pointers lead into that window.
 */
#include "platform/zkg/detail/BlockFormat.h"

#include <algorithm>
#include <cstring>

#include <zlib.h>

#include "platform/zkg/detail/ByteWriter.h"

namespace ZKSmartZkg::detail {
namespace {

// The window of a BlockSource: a quarter of it before the offset asked for.
constexpr std::uint64_t kWindowSize = 1 << 17;
constexpr std::uint64_t kWindowBack = kWindowSize / 4;

std::uint32_t crcOf(const std::uint8_t* data, std::uint64_t size)
{
    // With a null buffer crc32_z returns the starting value for a checksum. Its length is a
    // z_size_t, where plain crc32 takes only 32 bits.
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
    // With 8 payload bytes the buffer has grown by 20 since `start`, so the length is 20 - 12 = 8.
    // It goes in at +4, behind the kind, and before the CRC is computed, because the CRC covers it
    // too.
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

bool BlockSource::cover(std::uint64_t offset, std::uint64_t size)
{
    if (offset >= windowStart_ && offset - windowStart_ <= windowSize_ && size <= windowSize_ - (offset - windowStart_))
        return true;
    if (offset > fileSize_ || size > fileSize_ - offset)
        return false;
    // A component block follows the geometry blocks it refers to, so the window
    // reaches back as well as forward from what is asked.
    std::uint64_t start = offset - std::min<std::uint64_t>(offset, kWindowBack);
    // For 12 bytes at offset 1000000 of a large file, start is 967232 and end 1098304, one full
    // window.
    std::uint64_t end = std::min<std::uint64_t>(fileSize_, std::max(offset + size, start + kWindowSize));
    // With the full step back, a block over 98304 bytes does not fit; the window then holds
    // exactly that block.
    if (offset + size - start > kWindowSize) {
        start = offset;
        end = offset + size;
    }
    // The buffer is about to be overwritten, so the window is marked empty first; a failed read
    // then leaves no stale range to match.
    windowSize_ = 0;
    window_.resize(std::max<std::size_t>(window_.size(), end - start));
    if (!readExact(stream_, start, window_.data(), end - start))
        return false;
    windowStart_ = start;
    windowSize_ = end - start;
    return true;
}

bool BlockSource::read(std::uint64_t offset, std::uint64_t limit, BlockKind kind, const std::uint8_t*& payload,
                       std::size_t& size, std::string& error)
{
    const std::string at = " at offset " + std::to_string(offset);
    if (offset > limit || limit - offset < kBlockOverhead) {
        error = "block" + at + " lies outside its part of the file";
        return false;
    }
    if (!cover(offset, kBlockHeaderSize)) {
        error = "block header" + at + " cannot be read";
        return false;
    }
    const std::uint8_t* header = window_.data() + (offset - windowStart_);
    std::uint32_t storedKind = 0;
    std::uint64_t length = 0;
    std::memcpy(&storedKind, header, sizeof storedKind);
    std::memcpy(&length, header + 4, sizeof length);
    if (storedKind != static_cast<std::uint32_t>(kind)) {
        error = "block" + at + " is of kind " + std::to_string(storedKind) + ", not " +
                std::to_string(static_cast<std::uint32_t>(kind));
        return false;
    }
    // The first check keeps this subtraction from wrapping. Testing the stored length here, before
    // cover, also keeps a damaged one from sizing the window.
    if (length > limit - offset - kBlockOverhead) {
        error = "block" + at + " runs past its part of the file";
        return false;
    }
    if (!cover(offset, kBlockOverhead + length)) {
        error = "block" + at + " cannot be read";
        return false;
    }
    // The second cover may have moved or reallocated the window, so the block's address is worked
    // out again rather than taken from `header`.
    const std::uint8_t* block = window_.data() + (offset - windowStart_);
    std::uint32_t storedCrc = 0;
    std::memcpy(&storedCrc, block + kBlockHeaderSize + length, sizeof storedCrc);
    // The CRC covers the header and the payload.
    if (crcOf(block, kBlockHeaderSize + length) != storedCrc) {
        error = "block" + at + " fails its CRC check";
        return false;
    }
    payload = block + kBlockHeaderSize;
    size = static_cast<std::size_t>(length);
    return true;
}

}  // namespace ZKSmartZkg::detail
