#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "platform/format/CZKFTInStream.h"

namespace ZKSmartSerial {

// Binary reader over an input stream. Values of 2, 4 or 8 bytes are read
// byte-reversed when the machine's byte order differs from the data's. A short
// read leaves the destination as it was; an array whose declared count exceeds
// the bytes left in the stream is read as empty.
class CZKFTSerialReader
{
public:
    explicit CZKFTSerialReader(ZKSmartFormat::CZKFTInStream* stream, bool dataLittleEndian = true);

    void ReadUInt8(std::uint8_t& value);
    void ReadUInt16(std::uint16_t& value);
    // Any 4-byte value: unsigned or signed integers, floats.
    template <typename T>
    void ReadUInt32(T& value)
    {
        readValues<1>(&value, 1);
    }
    void ReadDouble(double& value);

    // One element of three 4-byte values (three indices or three floats).
    template <typename T>
    void ReadUInt3(T& element)
    {
        readValues<3>(&element, 1);
    }

    // A 4-byte element count, then per element its 4-byte values. The vector is replaced.
    template <typename T>
    void ReadFloat3Array(std::vector<T>& elements) { readArray<3>(elements); }
    template <typename T>
    void ReadFloat2Array(std::vector<T>& elements) { readArray<2>(elements); }
    template <typename T>
    void ReadFloatArray(std::vector<T>& elements) { readArray<1>(elements); }
    // A 4-byte count, then the bytes. The vector is replaced.
    void ReadByteArray(std::vector<std::uint8_t>& bytes);

    // The stream read from, for callers that read raw blocks or seek.
    ZKSmartFormat::CZKFTInStream* GetStream() const { return stream_; }

private:
    template <std::size_t ValuesPerElement, typename T>
    void readArray(std::vector<T>& elements)
    {
        elements.clear();
        std::uint32_t count = 0;
        ReadUInt32(count);
        if (!hasBytesLeft(std::uint64_t(count) * sizeof(T)))
            return;
        elements.resize(count);
        static_assert(sizeof(T) == ValuesPerElement * 4 && std::is_trivially_copyable_v<T>,
                      "elements are plain groups of 4-byte values");
        readWords(elements.data(), elements.size() * ValuesPerElement);
    }

    template <std::size_t ValuesPerElement, typename T>
    void readValues(T* elements, std::size_t count)
    {
        static_assert(sizeof(T) == ValuesPerElement * 4 && std::is_trivially_copyable_v<T>,
                      "elements are plain groups of 4-byte values");
        auto* bytes = reinterpret_cast<unsigned char*>(elements);
        for (std::size_t i = 0; i < count * ValuesPerElement; ++i)
            readOrdered(bytes + i * 4, 4);
    }

    // Reads `count` 4-byte values with one stream read into zeroed memory; after
    // a short read the values not wholly read are zero again.
    void readWords(void* words, std::size_t count);
    // Guards allocations against counts that the stream cannot hold.
    bool hasBytesLeft(std::uint64_t size);
    void readOrdered(void* value, std::size_t size);

    ZKSmartFormat::CZKFTInStream* stream_;
    bool machineLittleEndian_;
    bool dataLittleEndian_;
};

}  // namespace ZKSmartSerial
