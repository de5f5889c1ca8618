/*
 * Reads numbers, word arrays and counted byte arrays from a stream, reversing bytes when data and
 * machine order differ. Failures are not returned: a scalar keeps its old value, missing words
 * become zero and a byte array ends up empty.
 */
#include "platform/format/CZKFTSerialReader.h"

#include <algorithm>
#include <cstring>

#include "platform/format/StreamBounds.h"
#include "platform/format/detail/ByteOrder.h"

namespace ZKSmartSerial {

CZKFTSerialReader::CZKFTSerialReader(ZKSmartFormat::CZKFTInStream* stream, bool dataLittleEndian)
    : stream_(stream), machineLittleEndian_(ZKSmartFormat::detail::isMachineLittleEndian()),
      dataLittleEndian_(dataLittleEndian)
{
}

void CZKFTSerialReader::ReadUInt8(std::uint8_t& value)
{
    readOrdered(&value, 1);
}

void CZKFTSerialReader::ReadUInt16(std::uint16_t& value)
{
    readOrdered(&value, 2);
}

void CZKFTSerialReader::ReadDouble(double& value)
{
    readOrdered(&value, 8);
}

void CZKFTSerialReader::ReadByteArray(std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    std::uint32_t count = 0;
    ReadUInt32(count);
    // The count comes from the data, so it is checked against what the stream still holds before
    // memory is allocated for it.
    if (count == 0 || !hasBytesLeft(count))
        return;
    bytes.resize(count);
    std::size_t length = count;
    if (!stream_->Read(bytes.data(), length) || length != count)
        bytes.clear();
}

void CZKFTSerialReader::readWords(void* words, std::size_t count)
{
    auto* bytes = static_cast<unsigned char*>(words);
    const std::size_t size = count * 4;
    std::size_t length = size;
    if (size == 0)
        return;
    if (!stream_->Read(bytes, length))
        length = 0;
    // Only complete words are kept: 10 bytes delivered out of 16 give whole = 8, and the last 8
    // bytes are zeroed, including the two of the broken word.
    const std::size_t whole = std::min(length, size) / 4 * 4;
    std::memset(bytes + whole, 0, size - whole);
    if (machineLittleEndian_ != dataLittleEndian_)
        for (std::size_t i = 0; i < whole; i += 4)
            std::reverse(bytes + i, bytes + i + 4);
}

bool CZKFTSerialReader::hasBytesLeft(std::uint64_t size)
{
    return size <= ZKSmartFormat::BytesLeft(*stream_);
}

void CZKFTSerialReader::readOrdered(void* value, std::size_t size)
{
    // Holds the widest scalar, so size must not exceed 8. Reading here first keeps a partial read
    // out of the caller's value.
    unsigned char bytes[8];
    std::size_t length = size;
    if (!stream_->Read(bytes, length) || length != size)
        return;
    if (machineLittleEndian_ != dataLittleEndian_)
        std::reverse(bytes, bytes + size);
    std::memcpy(value, bytes, size);
}

}  // namespace ZKSmartSerial
