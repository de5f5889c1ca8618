#pragma once

#include <cstdint>

#include "platform/format/CZKFTInStream.h"
#include "platform/format/CZKFTSerialReader.h"
#include "platform/format/CZKFTSerialWriter.h"

namespace glm::detail {

// Writes the values of the stored spatial forms in the archive's byte order.
class StoredFormWriter {
public:
    explicit StoredFormWriter(ZKSmartSerial::CZKFTSerialWriter& writer) : writer_(writer) {}

    void Byte(uint8_t value) { writer_.WriteUInt8(value); }
    void UInt16(uint16_t value) { writer_.WriteUInt16(value); }
    void UInt32(uint32_t value) { writer_.WriteUInt32(value); }
    void Int32(int32_t value) { writer_.WriteUInt32(value); }
    void Float(float value) { writer_.WriteUInt32(value); }
    void Double(double value) { writer_.WriteDouble(value); }

private:
    ZKSmartSerial::CZKFTSerialWriter& writer_;
};

// Reads the stored spatial forms from a stream that may be cut short or forged:
// a read fails, leaving the value untouched, when the stream has fewer bytes left
// than it needs, and counts can be checked against the bytes left before
// anything is allocated.
class StoredFormReader {
public:
    StoredFormReader(ZKSmartSerial::CZKFTSerialReader& reader, ZKSmartFormat::CZKFTInStream& source);

    bool Byte(uint8_t& value);
    bool UInt16(uint16_t& value);
    bool UInt32(uint32_t& value);
    bool Int32(int32_t& value);
    bool Float(float& value);
    bool Double(double& value);

    // True when `count` values of `size` bytes each are left in the stream.
    bool HasRoom(uint64_t count, uint64_t size) const;

private:
    bool take(uint64_t size);

    ZKSmartSerial::CZKFTSerialReader& reader_;
    uint64_t left_ = 0;
};

}  // namespace glm::detail
