#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace Unigine {
namespace detail {

// Little-endian reads over a byte range; a read past the end fails and sticks.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool ok() const { return ok_; }
    size_t remaining() const { return size_ - offset_; }
    size_t offset() const { return offset_; }

    bool bytes(void* out, size_t count) {
        if (!ok_ || count > remaining()) return ok_ = false;
        if (count) std::memcpy(out, data_ + offset_, count);
        offset_ += count;
        return true;
    }
    const uint8_t* skip(size_t count) {
        if (!ok_ || count > remaining()) {
            ok_ = false;
            return nullptr;
        }
        const uint8_t* at = data_ + offset_;
        offset_ += count;
        return at;
    }
    template <class T>
    T value() {
        T v{};
        bytes(&v, sizeof v);
        return v;
    }
    // A count of items of itemSize bytes each, refused when the rest can't hold them.
    bool count(uint32_t& n, size_t itemSize) {
        n = value<uint32_t>();
        if (ok_ && itemSize && n > remaining() / itemSize) ok_ = false;
        return ok_;
    }
    bool text(std::string& out) {
        uint32_t n = 0;
        if (!count(n, 1)) return false;
        out.assign(reinterpret_cast<const char*>(data_ + offset_), n);
        offset_ += n;
        return true;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t offset_ = 0;
    bool ok_ = true;
};

}  // namespace detail
}  // namespace Unigine
