/*
 * Puts binary values on the output stream in the data's byte order. Doubles and 2-byte values go
 * through writeOrdered; counts, 4-byte values and arrays go through writeWords, which passes the
 * block on whole when the orders match and otherwise falls back to writeOrdered for each value.
 * Single bytes have no order and are written directly.
 */
#include "platform/format/CZKFTSerialWriter.h"

#include <algorithm>
#include <cstring>

#include "platform/format/detail/ByteOrder.h"

namespace ZKSmartSerial {

CZKFTSerialWriter::CZKFTSerialWriter(ZKSmartFormat::CZKFTOutStream* stream, bool dataLittleEndian)
    : stream_(stream), machineLittleEndian_(ZKSmartFormat::detail::isMachineLittleEndian()),
      dataLittleEndian_(dataLittleEndian)
{
}

void CZKFTSerialWriter::WriteUInt8(std::uint8_t value)
{
    stream_->Write(&value, 1);
}

void CZKFTSerialWriter::WriteUInt16(std::uint16_t value)
{
    writeOrdered(&value, 2);
}

void CZKFTSerialWriter::WriteDouble(double value)
{
    writeOrdered(&value, 8);
}

void CZKFTSerialWriter::WriteByteArray(const std::vector<std::uint8_t>& bytes)
{
    WriteUInt32(static_cast<std::uint32_t>(bytes.size()));
    if (!bytes.empty())
        stream_->Write(bytes.data(), bytes.size());
}

void CZKFTSerialWriter::writeWords(const void* words, std::size_t count)
{
    const auto* bytes = static_cast<const unsigned char*>(words);
    if (machineLittleEndian_ == dataLittleEndian_) {
        if (count != 0)
            stream_->Write(bytes, count * 4);
        return;
    }
    for (std::size_t i = 0; i < count; ++i)
        writeOrdered(bytes + i * 4, 4);
}

void CZKFTSerialWriter::writeOrdered(const void* value, std::size_t size)
{
    // Reversing a copy leaves the caller's value untouched; 8 bytes hold the largest size passed,
    // a double. With differing orders, 0x0102 held as 02 01 goes out as 01 02.
    unsigned char bytes[8];
    std::memcpy(bytes, value, size);
    if (machineLittleEndian_ != dataLittleEndian_)
        std::reverse(bytes, bytes + size);
    stream_->Write(bytes, size);
}

}  // namespace ZKSmartSerial
