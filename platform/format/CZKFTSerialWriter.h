#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "platform/format/CZKFTOutStream.h"

namespace ZKSmartSerial {

// Binary writer over an output stream. Values of 2, 4 or 8 bytes are written
// byte-reversed when the machine's byte order differs from the data's.
class CZKFTSerialWriter
{
public:
    explicit CZKFTSerialWriter(ZKSmartFormat::CZKFTOutStream* stream, bool dataLittleEndian = true);

    void WriteUInt8(std::uint8_t value);
    void WriteUInt16(std::uint16_t value);
    // Any 4-byte value: unsigned or signed integers, floats.
    template <typename T>
    void WriteUInt32(const T& value)
    {
        writeValues<1>(&value, 1);
    }
    void WriteDouble(double value);

    // One element of three 4-byte values (three indices or three floats).
    template <typename T>
    void WriteUInt3(const T& element)
    {
        writeValues<3>(&element, 1);
    }

    // A 4-byte element count, then per element its 4-byte values.
    template <typename T>
    void WriteFloat3Array(const std::vector<T>& elements) { writeArray<3>(elements); }
    template <typename T>
    void WriteFloat2Array(const std::vector<T>& elements) { writeArray<2>(elements); }
    template <typename T>
    void WriteFloatArray(const std::vector<T>& elements) { writeArray<1>(elements); }
    // A 4-byte count, then the bytes.
    void WriteByteArray(const std::vector<std::uint8_t>& bytes);

    // The stream written to, for callers that write raw blocks.
    ZKSmartFormat::CZKFTOutStream* GetStream() const { return stream_; }

private:
    template <std::size_t ValuesPerElement, typename T>
    void writeArray(const std::vector<T>& elements)
    {
        WriteUInt32(static_cast<std::uint32_t>(elements.size()));
        writeValues<ValuesPerElement>(elements.data(), elements.size());
    }

    template <std::size_t ValuesPerElement, typename T>
    void writeValues(const T* elements, std::size_t count)
    {
        static_assert(sizeof(T) == ValuesPerElement * 4 && std::is_trivially_copyable_v<T>,
                      "elements are plain groups of 4-byte values");
        writeWords(elements, count * ValuesPerElement);
    }

    // Writes `count` 4-byte values, with one stream write when no bytes need reversing.
    void writeWords(const void* words, std::size_t count);
    void writeOrdered(const void* value, std::size_t size);

    ZKSmartFormat::CZKFTOutStream* stream_;
    bool machineLittleEndian_;
    bool dataLittleEndian_;
};

}  // namespace ZKSmartSerial
