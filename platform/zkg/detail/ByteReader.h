#pragma once

#include <cstdint>
#include <cstring>
#include <string>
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

    std::wstring text()
    {
        const std::size_t length = count(4);
        std::wstring value(length, L'\0');
        for (std::size_t i = 0; i < length; ++i)
            value[i] = static_cast<wchar_t>(u32());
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

    template <typename T>
    void plainArray(std::vector<T>& values)
    {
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
