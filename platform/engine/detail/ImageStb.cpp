/*
 * Decodes image files held in memory into raw pixels, and encodes raw pixels back into file bytes,
 * using the stb libraries. Decoding reads the header first, refuses sizes beyond the limits, and
 * only then loads the pixels, as 16-bit or 8-bit channels to match the file. Encoding picks the
 * stb writer by extension and collects its output in a vector through a callback. Both functions
 * return false and fill in reason when they fail.
 */
#include "platform/engine/detail/ImageStb.h"

#include <climits>
#include <cstring>

#include <stb_image.h>
#include <stb_image_write.h>

#include "platform/engine/Image.h"

namespace Unigine {
namespace detail {
namespace {

constexpr int MAX_STB_SIZE = 16384;
// A header alone makes stb allocate, so large claims are refused before decoding.
constexpr long long MAX_PIXELS = 8192ll * 8192ll;
constexpr int JPEG_QUALITY = 95;

// stb may hand over one file in several pieces, so each call appends to the vector passed as
// context.
void appendBytes(void* context, void* data, int size) {
    auto* file = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    file->insert(file->end(), bytes, bytes + size);
}

}  // namespace

bool decodeWithStb(const uint8_t* data, size_t size, DecodedImage& image, std::string& reason) {
    // Cleared first, so each failure below leaves an empty image rather than stale pixels.
    image = DecodedImage();
    // stb takes the length as an int, so a larger size would not survive the cast below.
    if (size > size_t(INT_MAX)) {
        reason = "file too large";
        return false;
    }
    const int length = int(size);
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(data, length, &width, &height, &channels)) {
        reason = stbi_failure_reason() ? stbi_failure_reason() : "unknown image format";
        return false;
    }
    // Both limits count: 16384 x 4096 is exactly MAX_PIXELS and passes, while 16384 x 8192 has
    // legal sides but too many pixels.
    if (width <= 0 || height <= 0 || width > MAX_STB_SIZE || height > MAX_STB_SIZE ||
        (long long)width * height > MAX_PIXELS) {
        reason = "image size out of range";
        return false;
    }
    const bool wide = stbi_is_16_bit_from_memory(data, length);
    void* pixels =
        wide ? static_cast<void*>(stbi_load_16_from_memory(data, length, &width, &height, &channels, 0))
             : static_cast<void*>(stbi_load_from_memory(data, length, &width, &height, &channels, 0));
    if (!pixels) {
        reason = stbi_failure_reason() ? stbi_failure_reason() : "can't decode the image";
        return false;
    }
    image.width = width;
    image.height = height;
    // Needs the formats of one depth to be consecutive by channel count: three 16-bit channels
    // give FORMAT_R16 + 2.
    image.format = (wide ? Image::FORMAT_R16 : Image::FORMAT_R8) + channels - 1;
    const size_t bytes = size_t(width) * height * channels * (wide ? 2 : 1);
    image.pixels = PixelBytes(bytes);
    std::memcpy(image.pixels.data(), pixels, bytes);
    stbi_image_free(pixels);
    return true;
}

bool encodeWithStb(const std::string& extension, int format, int width, int height, const uint8_t* pixels,
                   std::vector<uint8_t>& file, std::string& reason) {
    if (format < Image::FORMAT_R8 || format > Image::FORMAT_RGBA8) {
        reason = "png, jpg and tga files hold 8-bit formats only";
        return false;
    }
    const int channels = format + 1;
    // A wrong format leaves file untouched; from here on its old content is gone, even if the
    // extension is then refused.
    file.clear();
    int written = 0;
    if (extension == "png") {
        written =
            stbi_write_png_to_func(appendBytes, &file, width, height, channels, pixels, width * channels);
    } else if (extension == "tga") {
        written = stbi_write_tga_to_func(appendBytes, &file, width, height, channels, pixels);
    } else if (extension == "jpg" || extension == "jpeg") {
        if (channels == 4 || channels == 2) {
            // jpg has no alpha: keep the colour channels only.
            const int kept = channels - 1;
            // Texels are repacked without their last channel: for four channels, texel 2 is read
            // at byte 8 and written at byte 6.
            std::vector<uint8_t> opaque(size_t(width) * height * kept);
            for (size_t i = 0, n = size_t(width) * height; i < n; ++i)
                std::memcpy(&opaque[i * kept], pixels + i * channels, size_t(kept));
            written =
                stbi_write_jpg_to_func(appendBytes, &file, width, height, kept, opaque.data(), JPEG_QUALITY);
        } else {
            written =
                stbi_write_jpg_to_func(appendBytes, &file, width, height, channels, pixels, JPEG_QUALITY);
        }
    } else {
        reason = "unknown image extension \"" + extension + "\"";
        return false;
    }
    if (!written) reason = "can't encode the image";
    return written != 0;
}

}  // namespace detail
}  // namespace Unigine
