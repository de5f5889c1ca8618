#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace ZKSmartZkg::detail {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the container is little-endian and copied in machine order");

// Appends little-endian values to a byte buffer.
class ByteWriter
{
public:
    explicit ByteWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    void u8(std::uint8_t value) { out_.push_back(value); }
    void u16(std::uint16_t value) { raw(&value, sizeof value); }
    void u32(std::uint32_t value) { raw(&value, sizeof value); }
    void i32(std::int32_t value) { raw(&value, sizeof value); }
    void u64(std::uint64_t value) { raw(&value, sizeof value); }
    void f32(float value) { raw(&value, sizeof value); }
    void f64(double value) { raw(&value, sizeof value); }
    void boolean(bool value) { u8(value ? 1 : 0); }

    // A count of 32-bit units, then the units: wide text is kept as it is in memory.
    void text(const std::wstring& value)
    {
        static_assert(sizeof(wchar_t) == 4, "text is stored as 32-bit code units");
        count(value.size());
        raw(value.data(), value.size() * sizeof(wchar_t));
    }

    // Element counts are 32-bit; a larger one marks the writer failed.
    void count(std::size_t value)
    {
        if (value > UINT32_MAX)
            failed_ = true;
        u32(static_cast<std::uint32_t>(value));
    }
    bool ok() const { return !failed_; }
    void fail() { failed_ = true; }

    void raw(const void* data, std::size_t size)
    {
        if (size == 0)
            return;
        const std::size_t at = out_.size();
        out_.resize(at + size);
        std::memcpy(out_.data() + at, data, size);
    }

    // Count, then the elements' bytes; for arrays of plain numbers.
    template <typename T>
    void plainArray(const std::vector<T>& values)
    {
        static_assert(std::is_trivially_copyable_v<T>, "elements are copied as bytes");
        count(values.size());
        raw(values.data(), values.size() * sizeof(T));
    }

    std::size_t size() const { return out_.size(); }

private:
    std::vector<std::uint8_t>& out_;
    bool failed_ = false;
};

}  // namespace ZKSmartZkg::detail
