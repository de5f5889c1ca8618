#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Base.h"
#include "platform/engine/MathLib.h"
#include "platform/engine/detail/PixelBytes.h"

namespace Unigine {

// 2D or cube image. Rows run from the top; faces are +x, -x, +y, -y, +z, -z.
// Reads png, jpg, tga, bmp and dds (RGBA8, RGB8, DXT1, DXT5, all as RGBA8);
// writes png, jpg (no alpha), tga and dds (RGBA8, RGB8, DXT1, DXT5).
class Image : public detail::SelfHandle {
public:
    enum {
        FORMAT_R8 = 0,
        FORMAT_RG8,
        FORMAT_RGB8,
        FORMAT_RGBA8,
        FORMAT_R16,
        FORMAT_RG16,
        FORMAT_RGB16,
        FORMAT_RGBA16,
        FORMAT_R16F,
        FORMAT_RG16F,
        FORMAT_RGB16F,
        FORMAT_RGBA16F,
        FORMAT_R32F,
        FORMAT_RG32F,
        FORMAT_RGB32F,
        FORMAT_RGBA32F,
        FORMAT_DXT1 = 19,
        FORMAT_DXT5 = 20,
    };

    // Integer formats use i (raw values), float formats use f; a channel the
    // format lacks reads 0, alpha 255 (or 1.0).
    struct Pixel {
        int i[4] = {0, 0, 0, 0};
        float f[4] = {0, 0, 0, 0};
    };

    static Ptr<Image> create();
    // No pixels when the file can't be read.
    static Ptr<Image> create(const char* path);

    int load(const char* path);
    // The format follows the extension: png, jpg/jpeg, tga or dds.
    int save(const char* path) const;
    // Decodes a file held in memory (as load does).
    int decode(const uint8_t* data, size_t size, const char* name);

    int create2D(int width, int height, int format, int layers = 1, int clear = 1, int allocate = 1);
    int createCube(int size, int format);
    void clear();
    // Sets every texel of every face to pixel (uncompressed formats only; logs
    // and returns 0 otherwise). The texels are written on first access.
    int fill(const Pixel& pixel);
    // Replaces this image with a copy of the other.
    int copy(const Ptr<Image>& source);
    Ptr<Image> clone() const;
    int convertToFormat(int format);

    bool isLoaded() const { return !pixels_.empty(); }
    bool isCube() const { return faces_ == 6; }
    bool isCompressed() const;
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    int getFormat() const { return format_; }
    // Bytes per pixel; 0 for block-compressed formats.
    int getPixelSize() const;
    // Null without pixels. The writable form counts as a change of the pixels.
    unsigned char* getPixels(int face = 0);
    const unsigned char* getPixels(int face = 0) const;
    // While every texel is one value that was not yet written out (a created or
    // filled image whose pixels were never asked for): true, with that texel's
    // getPixelSize() bytes (at most 16) in texel. Reading it writes nothing.
    bool getUniformTexel(unsigned char* texel) const;
    // Differs from every stamp seen before once the pixels may have changed
    // (loaded, created, converted, copied, set2D or the writable getPixels);
    // no two images share one, so textures made from an image are keyed by it.
    uint64_t getChangeStamp() const;
    size_t getFaceSize() const;

    // Out of range or compressed: logs and reads an empty pixel / writes nothing.
    Pixel get2D(int x, int y) const;
    void set2D(int x, int y, const Pixel& pixel);
    // The cube face texel the direction points at.
    Pixel getCube(const Math::vec3& direction) const;

private:
    Image() = default;
    bool checkTexel(int x, int y, const char* what) const;
    void take(detail::PixelBytes pixels, int width, int height, int format, int faces);
    const unsigned char* facePixels(int face) const;

    detail::PixelBytes pixels_;
    mutable uint64_t stamp_ = 0;  // 0: changed since the last stamp was drawn
    int width_ = 0;
    int height_ = 0;
    int format_ = FORMAT_RGBA8;
    int faces_ = 1;
};

// Block-compresses the image in place (format FORMAT_DXT1 or FORMAT_DXT5; quality
// above 0 refines the end points); 1 on success.
int compressImage(const Ptr<Image>& image, int quality, int format, int mipmaps = -1);

}  // namespace Unigine
