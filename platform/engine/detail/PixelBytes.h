#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace Unigine {
namespace detail {

// Pixel storage: a block of bytes. A block made by filled() reads as one
// texel repeated, but is allocated and written only on the first data() call,
// so that images that are cleared or filled and never read cost nothing
// (a 1024 x 1024 float image is 16 MiB); a copy of such a block is one too.
// Zero blocks come from calloc, which hands out large blocks as fresh zero
// pages, and large blocks are backed by huge pages where the kernel offers
// them. Concurrent readers of one block are safe; the first one writes it.
class PixelBytes {
public:
    static constexpr std::size_t kMaxTexel = 16;

    PixelBytes() = default;
    // size zero bytes, allocated now; throws std::bad_alloc when there is no room.
    explicit PixelBytes(std::size_t size);
    // size bytes of texel repeated (size a multiple of texelSize, texelSize at
    // most kMaxTexel), allocated on first access; data() throws std::bad_alloc
    // when there is no room then.
    static PixelBytes filled(std::size_t size, const std::uint8_t* texel, std::size_t texelSize);
    PixelBytes(const PixelBytes& other);
    PixelBytes& operator=(const PixelBytes& other);
    PixelBytes(PixelBytes&& other) noexcept;
    PixelBytes& operator=(PixelBytes&& other) noexcept;
    ~PixelBytes();

    std::uint8_t* data() {
        materialise();
        return bytes_;
    }
    const std::uint8_t* data() const {
        materialise();
        return bytes_;
    }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // While a block made by filled() is not yet written: its texel, of
    // texelSize bytes; null once data() has been called.
    const std::uint8_t* unwrittenTexel(std::size_t& texelSize) const {
        if (!pending_ || pending_->done.load(std::memory_order_acquire)) return nullptr;
        texelSize = pending_->texelSize;
        return pending_->texel;
    }

private:
    struct Pending {
        std::once_flag written;
        // Set once written: later calls skip call_once and its thread-local set-up.
        std::atomic<bool> done{false};
        std::uint8_t texel[kMaxTexel] = {};
        std::size_t texelSize = 1;
    };

    void materialise() const {
        if (pending_ && !pending_->done.load(std::memory_order_acquire))
            std::call_once(pending_->written, [this] {
                write();
                pending_->done.store(true, std::memory_order_release);
            });
    }
    void write() const;

    mutable std::uint8_t* bytes_ = nullptr;
    std::unique_ptr<Pending> pending_;
    std::size_t size_ = 0;
};

}  // namespace detail
}  // namespace Unigine
