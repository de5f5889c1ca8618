#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Unigine {
namespace detail {

// Pixel storage: a block of bytes that starts zeroed without a pass that
// writes it. The block comes from calloc, which hands out large blocks as
// fresh zero pages that cost nothing until written (a cleared 1024 x 1024
// float image is 16 MiB, most of it never touched).
class PixelBytes {
public:
    PixelBytes() = default;
    // size zero bytes; throws std::bad_alloc when there is no room.
    explicit PixelBytes(std::size_t size);
    PixelBytes(const PixelBytes& other);
    PixelBytes& operator=(const PixelBytes& other);
    PixelBytes(PixelBytes&& other) noexcept;
    PixelBytes& operator=(PixelBytes&& other) noexcept;
    ~PixelBytes() = default;

    std::uint8_t* data() { return bytes_.get(); }
    const std::uint8_t* data() const { return bytes_.get(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

private:
    struct Free {
        void operator()(std::uint8_t* bytes) const;
    };
    std::unique_ptr<std::uint8_t, Free> bytes_;
    std::size_t size_ = 0;
};

}  // namespace detail
}  // namespace Unigine
