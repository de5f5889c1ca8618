#include "platform/engine/detail/PixelBytes.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace Unigine {
namespace detail {

void PixelBytes::Free::operator()(std::uint8_t* bytes) const {
    std::free(bytes);
}

PixelBytes::PixelBytes(std::size_t size) : size_(size) {
    if (size == 0) return;
    bytes_.reset(static_cast<std::uint8_t*>(std::calloc(size, 1)));
    if (!bytes_) throw std::bad_alloc();
}

PixelBytes::PixelBytes(const PixelBytes& other) : PixelBytes(other.size_) {
    if (size_) std::memcpy(bytes_.get(), other.bytes_.get(), size_);
}

PixelBytes& PixelBytes::operator=(const PixelBytes& other) {
    if (this != &other) *this = PixelBytes(other);
    return *this;
}

PixelBytes::PixelBytes(PixelBytes&& other) noexcept : bytes_(std::move(other.bytes_)), size_(other.size_) {
    other.size_ = 0;
}

PixelBytes& PixelBytes::operator=(PixelBytes&& other) noexcept {
    bytes_ = std::move(other.bytes_);
    size_ = other.size_;
    other.size_ = 0;
    return *this;
}

}  // namespace detail
}  // namespace Unigine
