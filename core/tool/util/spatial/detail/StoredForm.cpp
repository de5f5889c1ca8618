/*
 * Reads stored values against a byte budget taken from the stream once, at construction. Each read
 * deducts its size through take before it touches the reader, so bytes consumed past this object
 * would not be counted.
 */
#include "core/tool/util/spatial/detail/StoredForm.h"

#include "platform/format/StreamBounds.h"

namespace glm::detail {

StoredFormReader::StoredFormReader(ZKSmartSerial::CZKFTSerialReader& reader,
                                   ZKSmartFormat::CZKFTInStream& source)
    : reader_(reader), left_(ZKSmartFormat::BytesLeft(source)) {}

bool StoredFormReader::HasRoom(uint64_t count, uint64_t size) const {
    // Dividing avoids the overflow that count * size could run into: with 10 bytes left and size
    // 4, 10 / 4 = 2, so two values fit and three do not. Nothing is deducted here.
    return size == 0 || count <= left_ / size;
}

bool StoredFormReader::take(uint64_t size) {
    if (left_ < size) return false;
    left_ -= size;
    return true;
}

bool StoredFormReader::Byte(uint8_t& value) {
    if (!take(1)) return false;
    reader_.ReadUInt8(value);
    return true;
}

bool StoredFormReader::UInt16(uint16_t& value) {
    if (!take(2)) return false;
    reader_.ReadUInt16(value);
    return true;
}

bool StoredFormReader::UInt32(uint32_t& value) {
    if (!take(4)) return false;
    reader_.ReadUInt32(value);
    return true;
}

bool StoredFormReader::Int32(int32_t& value) {
    if (!take(4)) return false;
    reader_.ReadUInt32(value);
    return true;
}

bool StoredFormReader::Float(float& value) {
    if (!take(4)) return false;
    reader_.ReadUInt32(value);
    return true;
}

bool StoredFormReader::Double(double& value) {
    if (!take(8)) return false;
    reader_.ReadDouble(value);
    return true;
}

}  // namespace glm::detail
