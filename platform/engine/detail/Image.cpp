/*
 * Keeps an image as one pixel buffer with its size, format and face count, and loads, saves,
 * converts and edits it. New contents go in through take(), which swaps buffer and description
 * together and resets the change stamp. Loading picks the decoder by the first four bytes of the
 * data, while saving picks the encoder by the file extension. Format changes pass texel by texel
 * through readPixel(), convertPixel() and writePixel(); block formats go by way of RGBA8 and
 * compressImage(). Failures mostly end in a logged error and a 0 result.
 */
#include "platform/engine/Image.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <string>

#include "platform/engine/detail/ImageDds.h"
#include "platform/engine/detail/ImageDxt.h"
#include "platform/engine/detail/ImageFormats.h"
#include "platform/engine/detail/ImageStb.h"
#include "platform/engine/detail/Paths.h"

namespace Unigine {
namespace {

// Bounds width and height in create2D() and createCube(). A face at this limit with 16-byte texels
// takes 4 GiB, so byte counts need size_t.
constexpr int MAX_SIZE = 16384;
constexpr size_t MAX_IMAGE_FILE = size_t(512) << 20;

// The dot must come after the last slash or backslash, so "Shot.PNG" gives "png" while "v1.2/shot"
// gives "". A null path also gives "".
std::string lowerExtension(const char* path) {
    const std::string p = path ? path : "";
    const size_t dot = p.find_last_of('.');
    const size_t slash = p.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string extension = p.substr(dot + 1);
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

}  // namespace

Ptr<Image> Image::create() {
    return Ptr<Image>::adopt(new Image);
}

// The result of load() is dropped, so a failed load still returns an image object, but an empty
// one.
Ptr<Image> Image::create(const char* path) {
    Ptr<Image> image = create();
    image->load(path);
    return image;
}

// A stamp of 0 marks the contents as changed; getChangeStamp() then hands out a new number. The
// buffer size must match the other arguments, since later offsets are computed from them and not
// checked against the buffer.
void Image::take(detail::PixelBytes pixels, int width, int height, int format, int faces) {
    stamp_ = 0;
    pixels_ = std::move(pixels);
    width_ = width;
    height_ = height;
    format_ = format;
    faces_ = faces;
}

void Image::clear() {
    take({}, 0, 0, FORMAT_RGBA8, 1);
}

// Clearing first means that a failed load leaves the image empty instead of keeping the previous
// pixels.
int Image::load(const char* path) {
    clear();
    std::vector<uint8_t> bytes;
    std::string reason;
    if (!detail::readFile(path, bytes, reason, MAX_IMAGE_FILE)) {
        Log::error("Image::load(): %s\n", reason.c_str());
        return 0;
    }
    return decode(bytes.data(), bytes.size(), path);
}

int Image::decode(const uint8_t* data, size_t size, const char* name) {
    clear();
    std::string reason;
    // The size test comes first so that a shorter buffer is not read past its end. Data with this
    // magic is never tried with stb, so the logged reason is the one from readDds().
    if (size >= 4 && std::equal(data, data + 4, "DDS ")) {
        detail::DdsImage dds;
        if (detail::readDds(data, size, dds, reason)) {
            // readDds() has already expanded the texels, so even a DXT5 file becomes an RGBA8
            // image here and saves uncompressed unless it is compressed again.
            take(std::move(dds.rgba), dds.width, dds.height, FORMAT_RGBA8, 1);
            return 1;
        }
    } else {
        detail::DecodedImage decoded;
        if (detail::decodeWithStb(data, size, decoded, reason)) {
            take(std::move(decoded.pixels), decoded.width, decoded.height, decoded.format, 1);
            return 1;
        }
    }
    Log::error("Image::load(): \"%s\": %s\n", name ? name : "", reason.c_str());
    return 0;
}

int Image::save(const char* path) const {
    std::string reason;
    std::vector<uint8_t> file;
    const std::string extension = lowerExtension(path);
    bool encoded = false;
    if (!isLoaded())
        reason = "the image has no pixels";
    else if (isCube())
        reason = "cube images can't be saved";
    else if (extension == "dds")
        encoded = detail::writeDds(format_, width_, height_, getPixels(), file, reason);
    else if (isCompressed())
        reason = "compressed images are saved as dds only";
    else
        encoded = detail::encodeWithStb(extension, format_, width_, height_, getPixels(), file, reason);
    // Nothing is written unless encoding succeeded; reason comes from whichever step failed.
    if (!encoded || !detail::writeFile(path, file.data(), file.size(), reason)) {
        Log::error("Image::save(): \"%s\": %s\n", path ? path : "", reason.c_str());
        return 0;
    }
    return 1;
}

int Image::create2D(int width, int height, int format, int, int, int) {
    if (width <= 0 || height <= 0 || width > MAX_SIZE || height > MAX_SIZE ||
        !detail::isKnownFormat(format)) {
        Log::error("Image::create2D(): bad size %dx%d or format %d\n", width, height, format);
        return 0;
    }
    // The one-byte zero pattern fits every texel size. getUniformTexel() can widen it to a whole
    // texel as long as unwrittenTexel() still reports it.
    const std::uint8_t zero = 0;
    take(detail::PixelBytes::filled(detail::faceBytes(format, width, height), &zero, 1), width, height, format, 1);
    return 1;
}

int Image::createCube(int size, int format) {
    if (size <= 0 || size > MAX_SIZE || !detail::isKnownFormat(format)) {
        Log::error("Image::createCube(): bad size %d or format %d\n", size, format);
        return 0;
    }
    // The six faces lie back to back: at size 64 in RGBA8 a face takes 16384 bytes, so face 2
    // starts at byte 32768.
    take(detail::PixelBytes(detail::faceBytes(format, size, size) * 6), size, size, format, 6);
    return 1;
}

// A null source returns 0 and leaves this image alone. Copying an image onto itself succeeds
// without touching its pixels or stamp.
int Image::copy(const Ptr<Image>& source) {
    if (!source) return 0;
    if (source.get() != this)
        take(source->pixels_, source->width_, source->height_, source->format_, source->faces_);
    return 1;
}

Ptr<Image> Image::clone() const {
    Ptr<Image> copy = create();
    copy->take(pixels_, width_, height_, format_, faces_);
    return copy;
}

// The pixel is read in this image's own format: f for float formats, i for integer ones, clamped
// to the channel range. One encoded texel becomes the pattern for the whole buffer, all faces
// included.
int Image::fill(const Pixel& pixel) {
    if (!isLoaded() || isCompressed()) {
        Log::error("Image::fill(): no pixels or a compressed format %d\n", format_);
        return 0;
    }
    detail::PixelLayout layout;
    detail::pixelLayout(format_, layout);
    std::uint8_t texel[detail::PixelBytes::kMaxTexel] = {};
    detail::writePixel(texel, layout, pixel);
    take(detail::PixelBytes::filled(pixels_.size(), texel, size_t(layout.pixelSize())), width_, height_, format_,
         faces_);
    return 1;
}

bool Image::isCompressed() const {
    return detail::isBlockFormat(format_);
}

// Block formats give 0, because pixelLayout() knows no single texel size for them.
int Image::getPixelSize() const {
    detail::PixelLayout layout;
    return detail::pixelLayout(format_, layout) ? layout.pixelSize() : 0;
}

size_t Image::getFaceSize() const {
    return detail::faceBytes(format_, width_, height_);
}

const unsigned char* Image::facePixels(int face) const {
    if (!isLoaded() || face < 0 || face >= faces_) return nullptr;
    // The first face without the size look-up: per-texel writers ask for it on every write.
    return face == 0 ? pixels_.data() : pixels_.data() + getFaceSize() * size_t(face);
}

// The stamp is reset when the pointer is handed out, not when bytes are written. After a
// getChangeStamp() call, fetch the pointer again before writing, or the change goes unnoticed.
unsigned char* Image::getPixels(int face) {
    stamp_ = 0;
    return const_cast<unsigned char*>(facePixels(face));
}

const unsigned char* Image::getPixels(int face) const {
    return facePixels(face);
}

// Answers from the fill pattern alone, without scanning pixels, so false does not mean that the
// texels differ. The pattern must divide the texel evenly: one zero byte becomes four for RGBA8.
// The caller provides room for getPixelSize() bytes.
bool Image::getUniformTexel(unsigned char* texel) const {
    std::size_t repeated = 0;
    const std::uint8_t* unwritten = pixels_.unwrittenTexel(repeated);
    const std::size_t size = std::size_t(getPixelSize());
    if (!unwritten || size == 0 || size > detail::PixelBytes::kMaxTexel || size % repeated != 0) return false;
    for (std::size_t i = 0; i < size; ++i) texel[i] = unwritten[i % repeated];
    return true;
}

// Stamps are given out lazily from one counter shared by all images. They start at 1, which leaves
// 0 to mean changed since the last call; without a change the same number comes back.
uint64_t Image::getChangeStamp() const {
    static std::atomic<uint64_t> last{0};
    if (stamp_ == 0) stamp_ = ++last;
    return stamp_;
}

int Image::convertToFormat(int format) {
    if (!isLoaded() || !detail::isKnownFormat(format)) {
        Log::error("Image::convertToFormat(): no pixels or bad format %d\n", format);
        return 0;
    }
    if (format == format_) return 1;
    // A block source is decoded to RGBA8 first and the code below carries on from there, so DXT1
    // to R8 takes two steps.
    if (isCompressed()) {
        detail::PixelBytes rgba(detail::faceBytes(FORMAT_RGBA8, width_, height_) * faces_);
        for (int face = 0; face < faces_; ++face)
            detail::decodeDxt(format_ == FORMAT_DXT5, getPixels(face), width_, height_,
                              rgba.data() + detail::faceBytes(FORMAT_RGBA8, width_, height_) * face);
        take(std::move(rgba), width_, height_, FORMAT_RGBA8, faces_);
        if (format == FORMAT_RGBA8) return 1;
    }
    // compressImage() may call back here to reach RGBA8. That call ends in the texel loop, as its
    // target is no block format.
    if (detail::isBlockFormat(format)) return compressImage(Ptr<Image>::of(this), 0, format);

    detail::PixelLayout from, to;
    detail::pixelLayout(format_, from);
    detail::pixelLayout(format, to);
    // Faces are contiguous, so a single loop covers them all.
    const size_t texels = size_t(width_) * height_ * faces_;
    detail::PixelBytes converted(texels * to.pixelSize());
    for (size_t i = 0; i < texels; ++i) {
        const Pixel pixel = detail::readPixel(pixels_.data() + i * from.pixelSize(), from);
        detail::writePixel(converted.data() + i * to.pixelSize(), to, detail::convertPixel(pixel, from, to));
    }
    take(std::move(converted), width_, height_, format, faces_);
    return 1;
}

// Compressed images are refused because their texels have no byte address of their own. The what
// argument is the caller's name for the log.
bool Image::checkTexel(int x, int y, const char* what) const {
    if (!isLoaded() || isCompressed() || x < 0 || y < 0 || x >= width_ || y >= height_) {
        Log::error("Image::%s(): no texel (%d, %d) in a %dx%d image of format %d\n", what, x, y, width_,
                   height_, format_);
        return false;
    }
    return true;
}

Image::Pixel Image::get2D(int x, int y) const {
    if (!checkTexel(x, y, "get2D")) return Pixel();
    detail::PixelLayout layout;
    detail::pixelLayout(format_, layout);
    // Rows are packed from the first one: texel (3, 2) of a 10 pixel wide RGBA8 image starts at
    // byte (2 * 10 + 3) * 4 = 92.
    return detail::readPixel(getPixels() + (size_t(y) * width_ + x) * layout.pixelSize(), layout);
}

void Image::set2D(int x, int y, const Pixel& pixel) {
    if (!checkTexel(x, y, "set2D")) return;
    detail::PixelLayout layout;
    detail::pixelLayout(format_, layout);
    detail::writePixel(getPixels() + (size_t(y) * width_ + x) * layout.pixelSize(), layout, pixel);
}

Image::Pixel Image::getCube(const Math::vec3& d) const {
    if (!isCube() || isCompressed() || !isLoaded()) {
        Log::error("Image::getCube(): not an uncompressed cube image\n");
        return Pixel();
    }
    // GL cube map face selection: major axis, then (s, t) on that face.
    const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    // Faces are numbered +X, -X, +Y, -Y, +Z, -Z. On ties x wins over y and z, and y wins over z.
    int face;
    float major, s, t;
    if (ax >= ay && ax >= az) {
        face = d.x >= 0 ? 0 : 1;
        major = ax;
        s = d.x >= 0 ? -d.z : d.z;
        t = -d.y;
    } else if (ay >= az) {
        face = d.y >= 0 ? 2 : 3;
        major = ay;
        s = d.x;
        t = d.y >= 0 ? d.z : -d.z;
    } else {
        face = d.z >= 0 ? 4 : 5;
        major = az;
        s = d.z >= 0 ? d.x : -d.x;
        t = -d.y;
    }
    // Only a zero direction gets here with major 0; it has no face and would divide by zero below.
    if (major == 0) return Pixel();
    // Dividing by major means the direction needs no unit length. With 64 pixel faces, (2, 1, 0)
    // picks face 0 with s = 0 and t = -1, giving x = 32 and y = 16. The clamp catches s = major,
    // which would land on column 64.
    const int x = std::clamp(int((s / major + 1) * 0.5f * width_), 0, width_ - 1);
    const int y = std::clamp(int((t / major + 1) * 0.5f * height_), 0, height_ - 1);
    detail::PixelLayout layout;
    detail::pixelLayout(format_, layout);
    return detail::readPixel(getPixels(face) + (size_t(y) * width_ + x) * layout.pixelSize(), layout);
}

int compressImage(const Ptr<Image>& image, int quality, int format, int) {
    if (!image || !image->isLoaded() || !detail::isBlockFormat(format)) {
        Log::error("compressImage(): no pixels or format %d is no block format\n", format);
        return 0;
    }
    if (image->getFormat() == format) return 1;
    // This converts the caller's image in place, as the encoder takes RGBA8 rows only.
    if (image->getFormat() != Image::FORMAT_RGBA8 && !image->convertToFormat(Image::FORMAT_RGBA8)) return 0;
    const int faces = image->isCube() ? 6 : 1;
    const size_t faceBytes = detail::faceBytes(format, image->getWidth(), image->getHeight());
    Ptr<Image> compressed = Image::create();
    if (faces == 6)
        compressed->createCube(image->getWidth(), format);
    else
        compressed->create2D(image->getWidth(), image->getHeight(), format);
    for (int face = 0; face < faces; ++face) {
        const std::vector<uint8_t> blocks =
            detail::encodeDxt(format == Image::FORMAT_DXT5, image->getPixels(face), image->getWidth(),
                              image->getHeight(), quality > 0);
        std::copy_n(blocks.data(), faceBytes, compressed->getPixels(face));
    }
    // The blocks were built in a separate image because the source faces were still being read.
    // Copying back changes the caller's image itself, not just the local pointer.
    image->copy(compressed);
    return 1;
}

}  // namespace Unigine
