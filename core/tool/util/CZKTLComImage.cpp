/*
 * Holds one picture of 32-bit pixels, alpha in the top byte, and loads, resamples, encodes and
 * inspects it. Loads and SetRgbaImage replace the pixel record, resampling builds a new record and
 * moves it in, and the getters and savers read it. All of this rests on one shared rule: the pixel
 * vector holds width times height entries, row after row without padding. The scaling helpers need
 * positive sizes, which the calling methods establish first.
 */
#include "core/tool/util/CZKTLComImage.h"

#include <stb_image.h>
#include <stb_image_resize.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/tool/util/ImageCodec.h"
#include "core/tool/util/detail/NativePath.h"
#include "platform/zkg/SZKLGZkgGeo.h"

namespace ZKSmartTool {

namespace {

constexpr int kComImageJpegQuality = 75;

// Gives the narrow string that stb and fopen take as a file name.
std::string imageNativePath(const std::wstring& path)
{
    return detail::toNativePath(path).string();
}

// Nearest power of two, computed in single precision as the image files expect; ties go up.
std::int32_t nearestPowerOfTwo(std::int32_t size)
{
    // The size must be above zero, since the logarithm of zero has no integer value. For 5 the
    // candidates are 4 and 8 and 4 is nearer; for 6 both are 2 away, the strict comparison fails
    // and 8 is returned.
    const float value = float(size);
    const int exponent = int(std::log2(value));
    const float lower = std::ldexp(1.0f, exponent);
    const float upper = std::ldexp(1.0f, exponent + 1);
    return std::fabs(lower - value) < std::fabs(upper - value) ? std::int32_t(lower) : std::int32_t(upper);
}

// Channel 0 is the lowest byte and channel 3, alpha, the highest.
unsigned char channelOf(std::uint32_t pixel, int channel)
{
    return static_cast<unsigned char>(pixel >> (8 * channel));
}

// Averages each 2 by 2 block in integers. The source must be exactly twice the given size on both
// axes, or the reads at 2 * x + 1 and 2 * y + 1 miss or leave the picture.
std::vector<std::uint32_t> halveExactly(const SZKTLRgbaImage& source, std::int32_t width, std::int32_t height)
{
    std::vector<std::uint32_t> out(std::size_t(width) * std::size_t(height), 0);
    const auto at = [&source](std::int32_t x, std::int32_t y) { return source.pixels[std::size_t(y) * source.width + x]; };
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x) {
            std::uint32_t pixel = 0;
            for (int c = 0; c < 4; ++c) {
                const unsigned sum = channelOf(at(2 * x, 2 * y), c) + channelOf(at(2 * x + 1, 2 * y), c) +
                                     channelOf(at(2 * x, 2 * y + 1), c) + channelOf(at(2 * x + 1, 2 * y + 1), c);
                // Adding 2 before the shift rounds halves up: a sum of 6 gives 8 >> 2 = 2. The
                // largest sum, 1020, gives 255, so no channel spills into the next.
                pixel |= std::uint32_t((sum + 2) >> 2) << (8 * c);
            }
            out[std::size_t(y) * width + x] = pixel;
        }
    return out;
}

// Source interval [first, last) covered by destination index `index` along one axis.
void coveredSpan(std::int32_t index, std::int32_t sourceSize, std::int32_t destinationSize, float& first, float& last)
{
    // Shrinking 5 pixels to 2 gives a ratio of 2.5; index 1 has its centre at 3.75 and covers 2.5
    // to 5. Without shrinking, the span is one source pixel wide, clipped at the borders.
    const float ratio = float(sourceSize) / float(destinationSize);
    const float centre = (float(index) + 0.5f) * ratio;
    const float extent = sourceSize > destinationSize ? ratio : 1.0f;
    first = std::max(centre - extent / 2, 0.0f);
    last = std::min(centre + extent / 2, float(sourceSize));
}

// Weights every source pixel by the area it shares with the destination pixel's rectangle,
// treating alpha like the colour channels.
std::vector<std::uint32_t> scaleByArea(const SZKTLRgbaImage& source, std::int32_t width, std::int32_t height)
{
    std::vector<std::uint32_t> out(std::size_t(width) * std::size_t(height), 0);
    for (std::int32_t y = 0; y < height; ++y) {
        float top = 0;
        float bottom = 0;
        coveredSpan(y, source.height, height, top, bottom);
        for (std::int32_t x = 0; x < width; ++x) {
            float left = 0;
            float right = 0;
            coveredSpan(x, source.width, width, left, right);
            float sums[4] = {};
            float weightSum = 0;
            // Truncating the start reaches the first partly covered row. A span of 0 to 2.5 visits
            // rows 0, 1 and 2 with overlaps 1, 1 and 0.5.
            for (auto sy = std::int32_t(top); sy < source.height && float(sy) < bottom; ++sy) {
                const float overlapY = std::min(float(sy + 1), bottom) - std::max(float(sy), top);
                for (auto sx = std::int32_t(left); sx < source.width && float(sx) < right; ++sx) {
                    const float weight = overlapY * (std::min(float(sx + 1), right) - std::max(float(sx), left));
                    if (weight <= 0)
                        continue;
                    const std::uint32_t pixel = source.pixels[std::size_t(sy) * source.width + sx];
                    for (int c = 0; c < 4; ++c)
                        sums[c] += weight * float(channelOf(pixel, c));
                    weightSum += weight;
                }
            }
            std::uint32_t pixel = 0;
            // Dividing by the weight actually gathered keeps the average right where a span was
            // clipped. With no weight the pixel stays 0 and nothing is divided by zero.
            for (int c = 0; c < 4 && weightSum > 0; ++c)
                pixel |= std::uint32_t(std::lround(sums[c] / weightSum)) << (8 * c);
            out[std::size_t(y) * width + x] = pixel;
        }
    }
    return out;
}

}  // namespace

// The record is created here and only its contents are replaced later, so the methods dereference
// image_ without a null check.
CZKTLComImage::CZKTLComImage() : image_(std::make_unique<SZKTLRgbaImage>()) {}

CZKTLComImage::~CZKTLComImage() = default;

bool CZKTLComImage::IsValid() const
{
    return image_->width > 0 && image_->height > 0;
}

// Takes the record as it is; its pixel count must match its width and height, because other
// methods index by those sizes.
void CZKTLComImage::SetRgbaImage(SZKTLRgbaImage image)
{
    *image_ = std::move(image);
}

// The previous picture is replaced before the result is judged, so it does not survive a load that
// yields an empty one.
bool CZKTLComImage::LoadFile(const std::wstring& path)
{
    *image_ = LoadImageRgba(imageNativePath(path));
    return IsValid();
}

bool CZKTLComImage::LoadByZkgGeoImage(const ZKSmartZkg::SZKLGZkgGeoImage& image)
{
    // These checks come before any change, so a record with too few bytes leaves the current
    // picture as it was.
    const std::uint64_t byteCount = image.PixelByteCount();
    if (byteCount == 0 || image.pixels.size() < byteCount)
        return false;
    SZKTLRgbaImage copy;
    copy.width = std::int32_t(image.width);
    copy.height = std::int32_t(image.height);
    copy.pixels.resize(std::size_t(byteCount / 4));
    std::memcpy(copy.pixels.data(), image.pixels.data(), std::size_t(byteCount));
    *image_ = std::move(copy);
    return true;
}

bool CZKTLComImage::LoadByZkgGeoImageStream(const ZKSmartZkg::SZKLGZkgGeoImageStream& stream)
{
    // An unsupported format returns before the picture is cleared; once past this point, a failed
    // decode leaves it empty.
    if (stream.format != L"png" && stream.format != L"jpg")
        return false;
    *image_ = SZKTLRgbaImage();
    // The stated size may exceed the bytes present, so the smaller of the two bounds the decoder's
    // read.
    const std::size_t size = std::min<std::size_t>(stream.size, stream.data.size());
    int width = 0;
    int height = 0;
    int channels = 0;
    // The final 4 asks stb for four channels whatever the source has, which the 4-byte copy below
    // relies on.
    std::unique_ptr<unsigned char, void (*)(void*)> pixels(
        size == 0 ? nullptr : stbi_load_from_memory(stream.data.data(), int(size), &width, &height, &channels, 4),
        stbi_image_free);
    if (!pixels || width <= 0 || height <= 0)
        return false;
    image_->width = width;
    image_->height = height;
    image_->pixels.resize(std::size_t(width) * std::size_t(height));
    std::memcpy(image_->pixels.data(), pixels.get(), image_->pixels.size() * 4);
    return true;
}

bool CZKTLComImage::SaveFile(const std::wstring& path)
{
    const std::string native = imageNativePath(path);
    const std::string extension = GetImageExtName(native);
    // The name is checked before the disk is touched, so an unsupported extension never removes a
    // file.
    if (extension != ".png" && extension != ".jpg")
        return false;
    std::error_code error;
    const auto status = std::filesystem::status(native, error);
    // Removal precedes the validity check, so saving an empty picture still deletes an existing
    // file. Directories are left alone, and a removal error is not reported.
    if (std::filesystem::exists(status) && !std::filesystem::is_directory(status))
        std::filesystem::remove(native, error);
    if (!IsValid())
        return false;
    if (extension == ".png")
        return stbi_write_png(native.c_str(), image_->width, image_->height, 4, image_->pixels.data(),
                              image_->width * 4) != 0;
    // JPEG has no alpha channel, so transparency is lost here.
    return stbi_write_jpg(native.c_str(), image_->width, image_->height, 4, image_->pixels.data(), kComImageJpegQuality) != 0;
}

// Each side is rounded on its own, so the aspect ratio can change: 300 by 200 becomes 256 by 256.
bool CZKTLComImage::NormlizePowerTwo()
{
    if (!IsValid())
        return false;
    const std::int32_t width = nearestPowerOfTwo(image_->width);
    const std::int32_t height = nearestPowerOfTwo(image_->height);
    if (width == image_->width && height == image_->height)
        return true;
    SZKTLRgbaImage resized;
    resized.width = width;
    resized.height = height;
    resized.pixels.resize(std::size_t(width) * std::size_t(height));
    const auto* source = reinterpret_cast<const unsigned char*>(image_->pixels.data());
    auto* target = reinterpret_cast<unsigned char*>(resized.pixels.data());
    // Alpha is filtered as a plain fourth channel and values are used without gamma conversion. On
    // failure the new record is dropped and the old picture stays.
    if (stbir_resize_uint8_generic(source, image_->width, image_->height, image_->width * 4, target, width, height,
                                   width * 4, 4, STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP, STBIR_FILTER_DEFAULT,
                                   STBIR_COLORSPACE_LINEAR, nullptr) == 0)
        return false;
    *image_ = std::move(resized);
    return true;
}

void CZKTLComImage::LimitImageSize(unsigned maxWidth, unsigned maxHeight)
{
    const auto width = unsigned(image_->width);
    const auto height = unsigned(image_->height);
    // A zero limit means no scaling and also keeps the divisions below defined; an empty picture
    // always fits.
    if (maxWidth == 0 || maxHeight == 0 || (width <= maxWidth && height <= maxHeight))
        return;
    // The larger ratio marks the tighter limit. For 800 by 400 within 200 by 200 the ratios are 4
    // and 2, so the width becomes 200 and the height 400 / 4 = 100.
    const double widthRatio = double(width) / maxWidth;
    const double heightRatio = double(height) / maxHeight;
    // A side that would round to nothing keeps one pixel.
    if (widthRatio > heightRatio)
        ScaleImage(std::int32_t(maxWidth), std::max(std::int32_t(height / widthRatio), 1));
    else
        ScaleImage(std::max(std::int32_t(width / heightRatio), 1), std::int32_t(maxHeight));
}

void CZKTLComImage::ScaleImage(std::int32_t width, std::int32_t height)
{
    // Going from 400 by 200 to 200 by 100 takes the integer path, which averages the same blocks
    // as the area path without floating point.
    const bool exactHalf = image_->width == 2 * width && image_->height == 2 * height;
    SZKTLRgbaImage scaled;
    scaled.width = width;
    scaled.height = height;
    scaled.pixels = exactHalf ? halveExactly(*image_, width, height) : scaleByArea(*image_, width, height);
    *image_ = std::move(scaled);
}

unsigned CZKTLComImage::GetWidth() const { return unsigned(image_->width); }
unsigned CZKTLComImage::GetHeight() const { return unsigned(image_->height); }

bool CZKTLComImage::GetZkgGeoImage(ZKSmartZkg::SZKLGZkgGeoImage& image) const
{
    if (!IsValid())
        return false;
    image.width = GetWidth();
    image.height = GetHeight();
    image.pixels.resize(GetDataSize());
    std::memcpy(image.pixels.data(), image_->pixels.data(), image.pixels.size());
    return true;
}

// The stream's format is overwritten even when encoding fails, while its data and size change only
// on success.
bool CZKTLComImage::GetZkgGeoImageStream(ZKSmartZkg::SZKLGZkgGeoImageStream& stream) const
{
    if (!IsValid())
        return false;
    std::wstring format;
    unsigned char* bytes = nullptr;
    int length = 0;
    const bool encoded = EncodeImageToMemory(*image_, format, bytes, length);
    stream.format = format;
    if (encoded) {
        stream.data.assign(bytes, bytes + length);
        stream.size = std::uint32_t(length);
    }
    // The encoder's buffer belongs to this method and is freed on both outcomes; freeing null does
    // nothing.
    std::free(bytes);
    return encoded;
}

// The pointer leads into the picture's own pixels, so writes change it, and it goes stale once a
// load or resampling replaces the record.
unsigned char* CZKTLComImage::GetData()
{
    return IsValid() ? reinterpret_cast<unsigned char*>(image_->pixels.data()) : nullptr;
}

unsigned CZKTLComImage::GetDataSize() const
{
    return unsigned(image_->width) * unsigned(image_->height) * 4;
}

bool CZKTLComImage::IsJpgFile(const std::wstring& path)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(imageNativePath(path).c_str(), "rb"), std::fclose);
    if (!file || std::fgetc(file.get()) != 0xFF)
        return false;
    // Further 0xFF bytes are skipped as fill, so FF FF D8 also passes. End of file yields a
    // negative value, which ends the loop and fails the test.
    int marker = std::fgetc(file.get());
    while (marker == 0xFF)
        marker = std::fgetc(file.get());
    return marker == 0xD8;
}

bool CZKTLComImage::CheckHaveAlph() const
{
    // Alpha is the top byte, so 0xFE123456 lies below the bound while any opaque pixel does not.
    // An empty picture gives false.
    return std::any_of(image_->pixels.begin(), image_->pixels.end(),
                       [](std::uint32_t pixel) { return pixel < 0xFF000000u; });
}

}  // namespace ZKSmartTool
