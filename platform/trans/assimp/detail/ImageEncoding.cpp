/*
 * Turns image bytes or raw pixels into a PNG or JPEG stream with the stb libraries. Bytes that
 * start with a PNG or JPEG signature only have their header parsed and pass through unchanged. All
 * other bytes are decoded to four-channel pixels and handed to the raw-pixel path, which writes a
 * PNG into memory. A failure at any step gives an empty optional.
 */
#include "platform/trans/assimp/detail/ImageEncoding.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace ZKSmartTrans {
namespace detail {

namespace {

constexpr std::uint8_t kPngSignature[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::uint8_t kJpegSignature[] = {0xFF, 0xD8, 0xFF};

template <std::size_t N>
bool startsWith(const std::vector<std::uint8_t>& bytes, const std::uint8_t (&signature)[N])
{
    return bytes.size() >= N && std::equal(signature, signature + N, bytes.begin());
}

// stb may deliver its output in several pieces, so this appends; `context` is the byte vector that
// EncodeRgbaAsPng passes in.
void appendToVector(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* begin = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), begin, begin + size);
}

}  // namespace

std::optional<EncodedImage> EncodeAsPngOrJpeg(const std::vector<std::uint8_t>& bytes)
{
    // stb takes the length as int, so larger input is turned away before the narrowing cast.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX))
        return std::nullopt;
    const int length = static_cast<int>(bytes.size());
    int width = 0;
    int height = 0;
    int channels = 0;
    const bool png = startsWith(bytes, kPngSignature);
    if (png || startsWith(bytes, kJpegSignature)) {
        if (!stbi_info_from_memory(bytes.data(), length, &width, &height, &channels))
            return std::nullopt;
        return EncodedImage{png ? L"png" : L"jpg", bytes};
    }
    // The final 4 forces four channels whatever the file holds, which is why the count below
    // multiplies by 4 and not by `channels`.
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, 4), stbi_image_free);
    if (!pixels || width <= 0 || height <= 0)
        return std::nullopt;
    const std::size_t count = std::size_t(width) * std::size_t(height) * 4;
    return EncodeRgbaAsPng(std::vector<std::uint8_t>(pixels.get(), pixels.get() + count), width, height);
}

std::optional<EncodedImage> EncodeRgbaAsPng(const std::vector<std::uint8_t>& rgba, int width, int height)
{
    // The bound on width keeps the int row stride, width * 4, from overflowing.
    if (width <= 0 || height <= 0 || width > INT_MAX / 4 || rgba.size() != std::size_t(width) * std::size_t(height) * 4)
        return std::nullopt;
    EncodedImage image{L"png", {}};
    if (!stbi_write_png_to_func(appendToVector, &image.bytes, width, height, 4, rgba.data(), width * 4))
        return std::nullopt;
    return image;
}

}  // namespace detail
}  // namespace ZKSmartTrans
