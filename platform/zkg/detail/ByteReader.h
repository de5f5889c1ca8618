#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace ZKSmartZkg::detail {

// Reads little-endian values from a byte range. Any read past the end, and any
// count whose elements cannot fit in what is left, marks the reader failed;
// a failed reader returns zeros, so decoders check ok() once at the end.
class ByteReader
{
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t u8() { return take<std::uint8_t>(); }
    std::uint16_t u16() { return take<std::uint16_t>(); }
    std::uint32_t u32() { return take<std::uint32_t>(); }
    std::int32_t i32() { return take<std::int32_t>(); }
    std::uint64_t u64() { return take<std::uint64_t>(); }
    float f32() { return take<float>(); }
    double f64() { return take<double>(); }
    bool boolean() { return u8() != 0; }

    // Wide text is stored as it is in memory: 32-bit code units.
    std::wstring text()
    {
        static_assert(sizeof(wchar_t) == 4, "text is stored as 32-bit code units");
        const std::size_t length = count(4);
        std::wstring value(length, L'\0');
        raw(value.data(), length * sizeof(wchar_t));
        return value;
    }

    // A 32-bit count whose elements take at least minElementSize bytes each.
    std::size_t count(std::size_t minElementSize)
    {
        const std::size_t value = u32();
        if (minElementSize != 0 && value > remaining() / minElementSize)
            return fail();
        return value;
    }

    bool raw(void* out, std::size_t size)
    {
        if (size > remaining()) {
            fail();
            return false;
        }
        if (size != 0)
            std::memcpy(out, data_ + position_, size);
        position_ += size;
        return true;
    }

    // Count, then the elements' bytes copied in one go; for arrays of plain values.
    template <typename T>
    void plainArray(std::vector<T>& values)
    {
        static_assert(std::is_trivially_copyable_v<T>, "elements are copied as bytes");
        values.resize(count(sizeof(T)));
        raw(values.data(), values.size() * sizeof(T));
    }

    std::size_t remaining() const { return size_ - position_; }
    bool ok() const { return !failed_; }
    bool atEnd() const { return !failed_ && position_ == size_; }
    std::size_t fail()
    {
        failed_ = true;
        position_ = size_;
        return 0;
    }

private:
    template <typename T>
    T take()
    {
        T value{};
        raw(&value, sizeof value);
        return value;
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
    bool failed_ = false;
};

}  // namespace ZKSmartZkg::detail
