/*
 * Moves images between files, encoded bytes and pixel vectors by way of stb. Loading from a path
 * tries stb first and falls back to the DDS reader with the same path. The two in-memory decoders
 * share one template and differ only in sample type and stb function. Encoding gathers stb's
 * output in a vector before copying it into the block handed to the caller.
 */
#include "core/tool/util/ImageCodec.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/tool/util/detail/DdsImage.h"

namespace ZKSmartTool {

namespace {

constexpr int kJpegQuality = 75;
constexpr std::uint32_t kOpaqueAlpha = 0xFF000000u;

// stb may deliver one image in several chunks, so each call appends to the vector behind context.
void appendToVector(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    const auto* bytes = static_cast<const unsigned char*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

// The size outputs may be null and are written only after a successful decode.
template <typename Sample, typename Decode>
std::vector<Sample> decodeWith(Decode decode, const unsigned char* bytes, int length, int* width, int* height,
                               int* channels)
{
    int w = 0;
    int h = 0;
    int n = 0;
    if (bytes == nullptr || length <= 0)
        return {};
    // The owner frees stb's block even if building the vector throws.
    std::unique_ptr<Sample, void (*)(void*)> samples(decode(bytes, length, &w, &h, &n, 0), stbi_image_free);
    if (!samples)
        return {};
    if (width != nullptr)
        *width = w;
    if (height != nullptr)
        *height = h;
    if (channels != nullptr)
        *channels = n;
    // Counts samples, not bytes: a 2x2 RGB image gives 12. Widening before multiplying avoids int
    // overflow.
    const std::size_t count = std::size_t(w) * std::size_t(h) * std::size_t(n);
    return std::vector<Sample>(samples.get(), samples.get() + count);
}

}  // namespace

std::string GetImageExtName(const std::string& path)
{
    const auto nameStart = path.find_last_of("\\/");
    const auto dot = path.rfind('.');
    // A dot before the last separator belongs to a directory: "a.b/pic" has its dot at 1 and
    // separator at 3, giving "".
    if (dot == std::string::npos || (nameStart != std::string::npos && dot < nameStart))
        return {};
    return path.substr(dot);
}

SZKTLRgbaImage LoadImageRgba(const std::string& path)
{
    std::string slashed = path;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    int width = 0;
    int height = 0;
    int channels = 0;
    // The 4 forces RGBA, so each pixel fills one 32-bit entry; channels still receives the file's
    // own count.
    std::unique_ptr<unsigned char, void (*)(void*)> pixels(stbi_load(slashed.c_str(), &width, &height, &channels, 4),
                                                            stbi_image_free);
    if (!pixels || width <= 0 || height <= 0)
        return detail::LoadDdsRgba(slashed);
    SZKTLRgbaImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(std::size_t(width) * std::size_t(height));
    std::memcpy(image.pixels.data(), pixels.get(), image.pixels.size() * 4);
    return image;
}

// On failure format may already have changed, while length is written only on success.
bool EncodeImageToMemory(const SZKTLRgbaImage& image, std::wstring& format, unsigned char*& bytes, int& length)
{
    format = L"jpg";
    // stb reads by width and height, so the vector must hold at least that many pixels.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < std::size_t(image.width) * std::size_t(image.height))
        return false;
    // Alpha is the top byte, so a plain comparison tests it: 0xFEFFFFFF is below the limit,
    // 0xFF000000 is not.
    const bool hasAlpha = std::any_of(image.pixels.begin(), image.pixels.end(),
                                      [](std::uint32_t pixel) { return pixel < kOpaqueAlpha; });
    std::vector<unsigned char> encoded;
    int written = 0;
    if (hasAlpha) {
        format = L"png";
        written = stbi_write_png_to_func(appendToVector, &encoded, image.width, image.height, 4, image.pixels.data(),
                                         image.width * 4);
    } else {
        written = stbi_write_jpg_to_func(appendToVector, &encoded, image.width, image.height, 4, image.pixels.data(),
                                         kJpegQuality);
    }
    if (written == 0 || encoded.empty()) {
        bytes = nullptr;
        return false;
    }
    bytes = static_cast<unsigned char*>(std::malloc(encoded.size()));
    if (bytes == nullptr)
        return false;
    std::memcpy(bytes, encoded.data(), encoded.size());
    length = int(encoded.size());
    return true;
}

std::vector<unsigned char> DecodeImage8(const unsigned char* bytes, int length, int* width, int* height, int* channels)
{
    return decodeWith<unsigned char>(stbi_load_from_memory, bytes, length, width, height, channels);
}

// By default stb converts 8-bit colour to linear floats with gamma 2.2, so values are not simply
// byte / 255.
std::vector<float> DecodeImageFloat(const unsigned char* bytes, int length, int* width, int* height, int* channels)
{
    return decodeWith<float>(stbi_loadf_from_memory, bytes, length, width, height, channels);
}

}  // namespace ZKSmartTool
