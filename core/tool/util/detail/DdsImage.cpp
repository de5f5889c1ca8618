#include "core/tool/util/detail/DdsImage.h"

#include <FreeImage.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>

namespace ZKSmartTool::detail {

namespace {

struct BitmapDeleter
{
    void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapDeleter>;

constexpr std::uint64_t kHeaderSize = 128;

// True when the file holds its whole first level; FreeImage decodes a cut file
// without saying so.
bool isComplete(const std::string& path)
{
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    const auto size = static_cast<std::uint64_t>(file.tellg());
    std::uint32_t header[32] = {};
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(header), sizeof header))
        return false;
    const std::uint64_t height = header[3];
    const std::uint64_t width = header[4];
    const std::uint32_t fourCc = header[21];
    const std::uint64_t blocks = ((width + 3) / 4) * ((height + 3) / 4);
    std::uint64_t level = 0;
    if (fourCc == 0x31545844)  // "DXT1"
        level = blocks * 8;
    else if (fourCc == 0x33545844 || fourCc == 0x35545844)  // "DXT3", "DXT5"
        level = blocks * 16;
    else
        level = height * width * (header[22] / 8);
    return size >= kHeaderSize + level;
}

}  // namespace

SZKTLRgbaImage LoadDdsRgba(const std::string& path)
{
    SZKTLRgbaImage image;
    // Only DDS goes through FreeImage; every other format is stb's.
    if (FreeImage_GetFileType(path.c_str(), 0) != FIF_DDS || !isComplete(path))
        return image;
    const Bitmap loaded(FreeImage_Load(FIF_DDS, path.c_str(), 0));
    if (!loaded)
        return image;
    const Bitmap bitmap(FreeImage_ConvertTo32Bits(loaded.get()));
    if (!bitmap)
        return image;
    const auto width = static_cast<std::int32_t>(FreeImage_GetWidth(bitmap.get()));
    const auto height = static_cast<std::int32_t>(FreeImage_GetHeight(bitmap.get()));
    if (width <= 0 || height <= 0)
        return image;
    image.width = width;
    image.height = height;
    image.pixels.resize(std::size_t(width) * std::size_t(height));
    // FreeImage keeps rows bottom-up in BGRA byte order.
    for (std::int32_t y = 0; y < height; ++y) {
        const BYTE* row = FreeImage_GetScanLine(bitmap.get(), height - 1 - y);
        for (std::int32_t x = 0; x < width; ++x) {
            const BYTE* bgra = row + 4 * x;
            const std::uint8_t rgba[4] = {bgra[FI_RGBA_RED], bgra[FI_RGBA_GREEN], bgra[FI_RGBA_BLUE],
                                          bgra[FI_RGBA_ALPHA]};
            std::memcpy(&image.pixels[std::size_t(y) * width + x], rgba, 4);
        }
    }
    return image;
}

}  // namespace ZKSmartTool::detail
