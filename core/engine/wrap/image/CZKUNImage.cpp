/*
 * Moves pictures between files, raw four-byte RGBA records and the engine's Image, resampling to
 * power-of-two sizes on request. Both loaders build the new engine image on the side and assign it
 * to image_ as the last step. A file that needs resampling is first turned into a record and then
 * takes the record path, where Normalize picks the size and ScaleImage computes the pixels. Export
 * and re-encoding share copyAsRgba, which needs a non-zero pixel size.
 */
#include "core/engine/wrap/image/CZKUNImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"

using Unigine::Image;
using Unigine::Ptr;
using ZKSmartZkg::SZKLGZkgGeoImage;

namespace ZKSmartUnigine {

namespace {

constexpr int kChannels = 4;

// n & (n - 1) clears the lowest set bit, so only a single-bit number leaves 0: 8 & 7 is 0, but 12
// & 11 is 8. Zero and negatives are ruled out first.
bool isPowerOf2(int n) { return n > 0 && (n & (n - 1)) == 0; }

// C++ remainders keep the sign of the dividend, so count is added before the second one: cell -1
// of 3 gives -1, then 2, the last cell.
int wrap(int cell, int count) { return ((cell % count) + count) % count; }

std::string utf8(const std::wstring& text) { return CZKTLStrTool::CvtWStrToUtf8(text); }

// The first min(size, 4) bytes of each pixel, the missing channels 255.
void copyAsRgba(const unsigned char* source, int pixelSize, size_t pixelCount, unsigned char* rgba) {
    const int copied = std::min(pixelSize, kChannels);
    for (size_t i = 0; i < pixelCount; ++i) {
        unsigned char* out = rgba + i * kChannels;
        std::memcpy(out, source + i * pixelSize, size_t(copied));
        std::fill(out + copied, out + kChannels, 255);
    }
}

}  // namespace

CZKUNImage::CZKUNImage(const std::wstring& name) : name_(name) {}

CZKUNImage::CZKUNImage(const Ptr<Image>& image) : image_(image) {}

bool CZKUNImage::IsValid() const { return bool(image_); }

bool CZKUNImage::LoadFile(const std::wstring& path, bool normalize) {
    const Ptr<Image> loaded = Image::create(utf8(path).c_str());
    if (!loaded || !loaded->isLoaded()) return false;
    const int width = loaded->getWidth();
    const int height = loaded->getHeight();
    // An image whose sides are both powers of two stays in the file's own format, even with
    // normalize.
    if (!normalize || (isPowerOf2(width) && isPowerOf2(height))) {
        image_ = loaded;
        return true;
    }
    SZKLGZkgGeoImage record;
    record.width = std::uint32_t(width);
    record.height = std::uint32_t(height);
    record.pixels.resize(record.PixelByteCount());
    unsigned char* out = record.pixels.data();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Image::Pixel pixel = loaded->get2D(x, y);
            for (int c = 0; c < kChannels; ++c) *out++ = static_cast<unsigned char>(pixel.i[c] & 0xFF);
        }
    return LoadGeoImage(&record, true);
}

bool CZKUNImage::LoadGeoImage(const SZKLGZkgGeoImage* geoImage, bool normalize) {
    if (!geoImage || geoImage->width == 0 || geoImage->height == 0) return false;
    // Checked before any read, because ScaleImage and the memcpy below take their byte counts from
    // the sizes. Surplus bytes are ignored.
    if (geoImage->pixels.size() < geoImage->PixelByteCount()) return false;
    SZKLGZkgGeoImage normalized;
    const SZKLGZkgGeoImage* source = geoImage;
    // One unsuitable side is enough; Normalize leaves the other as it is, so 3 x 2 becomes 4 x 2.
    if (normalize && (!isPowerOf2(int(geoImage->width)) || !isPowerOf2(int(geoImage->height)))) {
        Normalize(*geoImage, normalized);
        source = &normalized;
    }
    const Ptr<Image> image = Image::create();
    if (!image->create2D(int(source->width), int(source->height), Image::FORMAT_RGBA8, 1, 1, 1)) return false;
    std::memcpy(image->getPixels(), source->pixels.data(), size_t(source->PixelByteCount()));
    // A new image is assigned instead of overwriting the old pixels, so other holders of the old
    // pointer see no change. The record's name is not taken over.
    image_ = image;
    return true;
}

bool CZKUNImage::GetGeoImage(SZKLGZkgGeoImage& geoImage) {
    if (!image_ || !image_->isLoaded()) return false;
    const int pixelSize = image_->getPixelSize();
    if (pixelSize == 0) return false;
    geoImage.name = CZKTLStrTool::GetNewWGuid();
    geoImage.width = std::uint32_t(image_->getWidth());
    geoImage.height = std::uint32_t(image_->getHeight());
    geoImage.pixels.assign(geoImage.PixelByteCount(), 0);
    copyAsRgba(image_->getPixels(), pixelSize, size_t(geoImage.width) * geoImage.height, geoImage.pixels.data());
    return true;
}

int CZKUNImage::GetWidth() const { return image_ ? image_->getWidth() : 0; }

int CZKUNImage::GetHeight() const { return image_ ? image_->getHeight() : 0; }

bool CZKUNImage::IsHaveAlph() const {
    if (!image_ || image_->getWidth() <= 0 || image_->getHeight() <= 0) return false;
    const int format = image_->getFormat();
    // Eight-bit formats without alpha read it as 255; RGBA8 is read byte by byte.
    if (format == Image::FORMAT_R8 || format == Image::FORMAT_RG8 || format == Image::FORMAT_RGB8) return false;
    if (format == Image::FORMAT_RGBA8) {
        unsigned char texel[16];
        // An image filled with one value is answered from that value alone, without going through
        // its pixels.
        if (image_->getUniformTexel(texel)) return texel[kChannels - 1] != 255;
        const unsigned char* pixels = static_cast<const Image&>(*image_).getPixels();
        if (!pixels) return false;
        const size_t count = size_t(image_->getWidth()) * size_t(image_->getHeight());
        for (size_t i = 0; i < count; ++i)
            if (pixels[i * kChannels + kChannels - 1] != 255) return true;
        return false;
    }
    for (int y = 0; y < image_->getHeight(); ++y)
        for (int x = 0; x < image_->getWidth(); ++x)
            if (image_->get2D(x, y).i[3] != 255) return true;
    return false;
}

void CZKUNImage::MakeDXT() {
    // The engine image itself is converted, so everyone sharing the pointer gets DXT5. GetGeoImage
    // then returns false, as the pixel size is 0.
    if (image_) Unigine::compressImage(image_, 1, Image::FORMAT_DXT5, -1);
}

bool CZKUNImage::SaveImage(const std::wstring& path) {
    if (!image_) return false;
    if (image_->save(utf8(path).c_str()) == 1) return true;
    return SaveImagePower(path);
}

bool CZKUNImage::SaveImagePower(const std::wstring& path) {
    if (!image_) return false;
    const int width = image_->getWidth();
    const int height = image_->getHeight();
    std::wstring extension = CZKTLFileTool::GetExtName(path);
    CZKTLStrTool::MakeLower(extension);
    const Ptr<Image> target = Image::create();
    if (!target->create2D(width, height, extension == L".jpg" ? Image::FORMAT_RGB8 : Image::FORMAT_RGBA8))
        return false;

    Ptr<Image> source = image_;
    int pixelSize = source->getPixelSize();
    // copyAsRgba is given pixels of 1 to 4 bytes here. Others, such as compressed or float RGBA,
    // are converted on a clone, because convertToFormat would change the shared image.
    if (pixelSize == 0 || pixelSize > kChannels) {
        source = image_->clone();
        if (!source || !source->convertToFormat(Image::FORMAT_RGBA8)) return false;
        pixelSize = source->getPixelSize();
        if (pixelSize == 0 || pixelSize > kChannels) return false;
    }
    if (!source->isLoaded()) return false;
    std::vector<unsigned char> rgba(size_t(width) * height * kChannels);
    copyAsRgba(source->getPixels(), pixelSize, size_t(width) * height, rgba.data());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned char* in = &rgba[(size_t(y) * width + x) * kChannels];
            Image::Pixel pixel;
            for (int c = 0; c < kChannels; ++c) pixel.i[c] = in[c];
            target->set2D(x, y, pixel);
        }
    return target->save(utf8(path).c_str()) == 1;
}

// Rounds each side on its own, so proportions may change: 300 x 200 becomes 256 x 256. The pixel
// buffer must have its final size before ScaleImage writes through the raw pointer.
void CZKUNImage::Normalize(const SZKLGZkgGeoImage& src, SZKLGZkgGeoImage& dst) {
    dst.width = std::uint32_t(NearestPowerOf2(int(src.width)));
    dst.height = std::uint32_t(NearestPowerOf2(int(src.height)));
    dst.name = src.name;
    dst.pixels.assign(dst.PixelByteCount(), 0);
    ScaleImage(src.pixels.data(), int(src.width), int(src.height), dst.pixels.data(), int(dst.width),
               int(dst.height));
}

int CZKUNImage::NearestPowerOf2(int n) const {
    if (n <= 0 || isPowerOf2(n)) return n;
    // upper ends as the first power not below n. For 300 that is 512 with lower 256; the distances
    // 44 and 212 choose 256. For 6 both distances are 2, and the strict comparison gives 8.
    long long upper = 1;
    while (upper < n) upper <<= 1;
    const long long lower = upper / 2;
    return int(n - lower < upper - n ? lower : upper);
}

void CZKUNImage::ScaleImage(const unsigned char* src, int srcW, int srcH, unsigned char* dst, int dstW, int dstH) {
    auto at = [&](int x, int y, int c) { return src[(size_t(y) * srcW + x) * kChannels + c]; };
    // Taken only when both sides halve exactly. Bytes are summed as int, and the added 2 rounds to
    // nearest: 0, 1, 1, 1 gives 5 >> 2 = 1.
    if (srcW == 2 * dstW && srcH == 2 * dstH) {
        for (int y = 0; y < dstH; ++y)
            for (int x = 0; x < dstW; ++x)
                for (int c = 0; c < kChannels; ++c) {
                    const int sum = at(2 * x, 2 * y, c) + at(2 * x + 1, 2 * y, c) + at(2 * x, 2 * y + 1, c) +
                                    at(2 * x + 1, 2 * y + 1, c);
                    dst[(size_t(y) * dstW + x) * kChannels + c] = static_cast<unsigned char>((sum + 2) >> 2);
                }
        return;
    }
    const float sx = float(srcW) / float(dstW);
    const float sy = float(srcH) / float(dstH);
    // Half the window's width in source pixels. When shrinking, neighbouring windows meet without
    // overlapping: 300 to 256 gives windows 1.171875 wide, the first starting at 0. When
    // enlarging, the window is one pixel wide.
    const float halfX = srcW > dstW ? sx / 2.0f : 0.5f;
    const float halfY = srcH > dstH ? sy / 2.0f : 0.5f;
    for (int y = 0; y < dstH; ++y) {
        const float y0 = sy * (float(y) + 0.5f) - halfY;
        const float y1 = y0 + 2.0f * halfY;
        for (int x = 0; x < dstW; ++x) {
            // For 3 to 4 columns, x = 0 covers -0.125 to 0.875: an eighth of column -1, wrapped to
            // column 2, and seven eighths of column 0. With reds 0, 80, 160 that makes 20.
            const float x0 = sx * (float(x) + 0.5f) - halfX;
            const float x1 = x0 + 2.0f * halfX;
            float sum[kChannels] = {0, 0, 0, 0};
            float total = 0.0f;
            for (int cy = int(std::floor(y0)); float(cy) < y1; ++cy) {
                const float overlapY = std::min(y1, float(cy + 1)) - std::max(y0, float(cy));
                if (overlapY <= 0.0f) continue;
                for (int cx = int(std::floor(x0)); float(cx) < x1; ++cx) {
                    const float overlapX = std::min(x1, float(cx + 1)) - std::max(x0, float(cx));
                    if (overlapX <= 0.0f) continue;
                    const float weight = overlapX * overlapY;
                    total += weight;
                    for (int c = 0; c < kChannels; ++c) sum[c] += weight * float(at(wrap(cx, srcW), wrap(cy, srcH), c));
                }
            }
            // Dividing by the summed weights gives the mean. An enlarging window has area 1, so
            // 67.5 becomes 68, and the cap holds 255.5 at 255.
            for (int c = 0; c < kChannels; ++c)
                dst[(size_t(y) * dstW + x) * kChannels + c] =
                    static_cast<unsigned char>(std::min(255.0f, (sum[c] + 0.5f) / total));
        }
    }
}

}  // namespace ZKSmartUnigine
