/*
 * Allocates, fills, copies and frees the memory behind pixel blocks. A block from filled() holds
 * only its texel until data() triggers write(), which runs once under the flag in Pending. Copies
 * carry an unwritten texel over instead of the bytes, and moves hand over the memory and the
 * Pending together. Memory comes from malloc or calloc, so it must be released with free.
 */
#include "platform/engine/detail/PixelBytes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include <sys/mman.h>

namespace Unigine {
namespace detail {
namespace {

// Zeroed bytes; throws std::bad_alloc when there is no room.
std::uint8_t* allocateZeroed(std::size_t size) {
    auto* bytes = static_cast<std::uint8_t*>(std::calloc(size, 1));
    if (!bytes) throw std::bad_alloc();
    return bytes;
}

// Large blocks on huge pages, so that first writes fault once per 2 MiB rather
// than once per page.
void adviseHugePages(std::uint8_t* bytes, std::size_t size) {
    // The start is rounded up and the end down, as only whole 2 MiB pages inside the block can be
    // advised. A block from 1 MiB to 6 MiB gives the range 2 to 6 MiB; one that holds no whole
    // huge page is left alone. The call is a hint, so its result isn't needed.
    constexpr std::uintptr_t huge = std::uintptr_t(2) << 20;
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(bytes) + huge - 1) & ~(huge - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(bytes) + size) & ~(huge - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace

PixelBytes::PixelBytes(std::size_t size) : size_(size) {
    if (size) bytes_ = allocateZeroed(size);
}

PixelBytes PixelBytes::filled(std::size_t size, const std::uint8_t* texel, std::size_t texelSize) {
    PixelBytes pixels;
    // No Pending is made for an empty block, so data() returns null and never reaches write().
    if (size == 0) return pixels;
    pixels.size_ = size;
    pixels.pending_ = std::make_unique<Pending>();
    pixels.pending_->texelSize = std::clamp<std::size_t>(texelSize, 1, kMaxTexel);
    std::copy_n(texel, pixels.pending_->texelSize, pixels.pending_->texel);
    return pixels;
}

// Called from materialise() through call_once. If it throws, the flag stays unset and the next
// data() call tries again.
void PixelBytes::write() const {
    const Pending& pending = *pending_;
    const std::uint8_t* texelEnd = pending.texel + pending.texelSize;
    // An all-zero texel needs no copying, as calloc already delivers zeros.
    if (std::all_of(pending.texel, texelEnd, [](std::uint8_t b) { return b == 0; })) {
        bytes_ = allocateZeroed(size_);
        adviseHugePages(bytes_, size_);
        return;
    }
    bytes_ = static_cast<std::uint8_t*>(std::malloc(size_));
    if (!bytes_) throw std::bad_alloc();
    adviseHugePages(bytes_, size_);
    // One texel, then the written part copied onto the rest, doubling each time.
    std::size_t written = std::min(size_, pending.texelSize);
    std::memcpy(bytes_, pending.texel, written);
    // With a 4-byte texel and 20 bytes, written goes 4, 8, 16, 20. Each copy is at most as long as
    // the written part, so source and target never overlap.
    while (written < size_) {
        const std::size_t copied = std::min(written, size_ - written);
        std::memcpy(bytes_ + written, bytes_, copied);
        written += copied;
    }
}

PixelBytes::PixelBytes(const PixelBytes& other) : size_(other.size_) {
    if (!size_) return;
    // A fill not yet written stays one: the copy reads as the same texel.
    std::size_t texelSize = 0;
    if (const std::uint8_t* texel = other.unwrittenTexel(texelSize)) {
        *this = filled(size_, texel, texelSize);
        return;
    }
    const std::uint8_t* source = other.data();
    bytes_ = allocateZeroed(size_);
    std::memcpy(bytes_, source, size_);
}

PixelBytes& PixelBytes::operator=(const PixelBytes& other) {
    // The copy is made first, so a failed allocation leaves this block unchanged.
    if (this != &other) *this = PixelBytes(other);
    return *this;
}

// Leaves other empty with size 0. The once_flag can't be moved, but it lives on the heap in
// Pending, so only the pointer changes hands.
PixelBytes::PixelBytes(PixelBytes&& other) noexcept
    : bytes_(std::exchange(other.bytes_, nullptr)),
      pending_(std::move(other.pending_)),
      size_(std::exchange(other.size_, 0)) {}

PixelBytes& PixelBytes::operator=(PixelBytes&& other) noexcept {
    if (this == &other) return *this;
    std::free(bytes_);
    bytes_ = std::exchange(other.bytes_, nullptr);
    pending_ = std::move(other.pending_);
    size_ = std::exchange(other.size_, 0);
    return *this;
}

PixelBytes::~PixelBytes() {
    // bytes_ is null for a fill that was never written, which free accepts.
    std::free(bytes_);
}

}  // namespace detail
}  // namespace Unigine
