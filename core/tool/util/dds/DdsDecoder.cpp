// The library's C entry, which the image codec resolves by name.
#include "core/tool/util/dds/api/DdsDecoder.h"

#include <FreeImage.h>

#include <cstring>
#include <memory>

namespace {

// Lets every early return release what was allocated so far; the loaded and the converted bitmap
// are separate allocations, each with its own owner.
struct BitmapDeleter
{
    void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapDeleter>;

}  // namespace

extern "C" {

__attribute__((visibility("default"))) bool ZKSmartToolDecodeDds(const char* path, std::int32_t& width,
                                                                  std::int32_t& height,
                                                                  std::vector<std::uint32_t>& pixels)
{
    const Bitmap loaded(FreeImage_Load(FIF_DDS, path, 0));
    if (!loaded)
        return false;
    // The conversion yields a new bitmap with four bytes per pixel whatever the file's format,
    // which the fixed step of 4 in the pixel loop relies on.
    const Bitmap bitmap(FreeImage_ConvertTo32Bits(loaded.get()));
    if (!bitmap)
        return false;
    const auto decodedWidth = static_cast<std::int32_t>(FreeImage_GetWidth(bitmap.get()));
    const auto decodedHeight = static_cast<std::int32_t>(FreeImage_GetHeight(bitmap.get()));
    if (decodedWidth <= 0 || decodedHeight <= 0)
        return false;
    // The outputs are first written here, after the last check, so a failed call leaves the
    // caller's values untouched.
    width = decodedWidth;
    height = decodedHeight;
    pixels.resize(std::size_t(width) * std::size_t(height));
    // FreeImage keeps rows bottom-up in BGRA byte order.
    for (std::int32_t y = 0; y < height; ++y) {
        const BYTE* row = FreeImage_GetScanLine(bitmap.get(), height - 1 - y);
        for (std::int32_t x = 0; x < width; ++x) {
            const BYTE* bgra = row + 4 * x;
            const std::uint8_t rgba[4] = {bgra[FI_RGBA_RED], bgra[FI_RGBA_GREEN], bgra[FI_RGBA_BLUE],
                                          bgra[FI_RGBA_ALPHA]};
            // Copying bytes keeps R first in memory on either endianness; at width 4, pixel x 2, y
            // 1 fills entry 6.
            std::memcpy(&pixels[std::size_t(y) * width + x], rgba, 4);
        }
    }
    return true;
}

}
