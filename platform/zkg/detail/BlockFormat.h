#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/format/CZKFTInStream.h"
#include "platform/format/CZKFTOutStream.h"

// Framing of the native model container (FORMAT.md): file header, blocks with a
// kind, a 64-bit length and a CRC-32, and the trailer that locates the index.
namespace ZKSmartZkg::detail {

constexpr std::uint8_t kFileMagic[8] = {'Z', 'K', 'G', 'B', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t kTrailerMagic[8] = {'Z', 'K', 'G', 'I', 'N', 'D', 'E', 'X'};
constexpr std::uint32_t kFormatVersion = 1;
constexpr std::uint64_t kFileHeaderSize = 16;
constexpr std::uint64_t kTrailerSize = 16;
constexpr std::uint64_t kBlockHeaderSize = 12;  // kind u32, payload length u64
constexpr std::uint64_t kBlockCrcSize = 4;
constexpr std::uint64_t kBlockOverhead = kBlockHeaderSize + kBlockCrcSize;

enum class BlockKind : std::uint32_t
{
    Head = 1,
    Geometry = 2,
    Component = 3,
    IdentifiedGeometry = 4,
    Index = 5,
};

void appendFileHeader(std::vector<std::uint8_t>& out);
bool checkFileHeader(const std::uint8_t (&bytes)[kFileHeaderSize]);
void appendTrailer(std::vector<std::uint8_t>& out, std::uint64_t indexOffset);
// Index offset of a trailer; false when the magic does not match.
bool parseTrailer(const std::uint8_t (&bytes)[kTrailerSize], std::uint64_t& indexOffset);

// Starts a block in `out`: its header, with the length filled in by finishBlock.
std::size_t beginBlock(std::vector<std::uint8_t>& out, BlockKind kind);
// Sets the payload length of the block begun at `start` and appends its CRC.
void finishBlock(std::vector<std::uint8_t>& out, std::size_t start);

// Reads exactly `size` bytes at `offset`.
bool readExact(ZKSmartFormat::CZKFTInStream& stream, std::uint64_t offset, void* buffer, std::size_t size);

// Reads blocks of a file through a window of file bytes, so that reading
// neighbouring blocks, in either direction, costs one stream read per window.
class BlockSource
{
public:
    // The stream stays the caller's; `fileSize` bounds every read.
    BlockSource(ZKSmartFormat::CZKFTInStream& stream, std::uint64_t fileSize) : stream_(stream), fileSize_(fileSize) {}

    // Reads the block at `offset`, which must end at or before `limit`, and
    // checks its kind and CRC. On success `payload` and `size` give its payload,
    // valid until the next read; otherwise `error` says why.
    bool read(std::uint64_t offset, std::uint64_t limit, BlockKind kind, const std::uint8_t*& payload,
              std::size_t& size, std::string& error);

private:
    // Makes the window hold the `size` bytes at `offset`; false when the file does not.
    bool cover(std::uint64_t offset, std::uint64_t size);

    ZKSmartFormat::CZKFTInStream& stream_;
    std::uint64_t fileSize_;
    std::vector<std::uint8_t> window_;
    std::uint64_t windowStart_ = 0;
    std::size_t windowSize_ = 0;
};

}  // namespace ZKSmartZkg::detail
