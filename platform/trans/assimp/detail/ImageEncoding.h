#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ZKSmartTrans {
namespace detail {

// Encoded image bytes and their format, "png" or "jpg".
struct EncodedImage
{
    std::wstring format;
    std::vector<std::uint8_t> bytes;
};

// PNG and JPEG bytes are kept as they are once their header reads; any other
// format that decodes (BMP, TGA, GIF, PSD, ...) is re-encoded as PNG. Nothing
// for bytes that do not decode.
std::optional<EncodedImage> EncodeAsPngOrJpeg(const std::vector<std::uint8_t>& bytes);

// RGBA pixels, four bytes each, the top row first, as PNG.
std::optional<EncodedImage> EncodeRgbaAsPng(const std::vector<std::uint8_t>& rgba, int width, int height);

}  // namespace detail
}  // namespace ZKSmartTrans
