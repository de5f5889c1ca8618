/*
 * Reads the top level of a 2D DDS file into RGBA8 and writes one face as a DDS file. readDds()
 * takes the header fields strictly in file order, checks them, and then sends the texels to
 * decodeDxt() or decodeUncompressed(). writeDds() fills the same 128 bytes, magic included, and
 * appends the pixels unchanged. Both report failure by returning false with a text in reason.
 */
#include "platform/engine/detail/ImageDds.h"

#include <algorithm>

#include "platform/engine/Image.h"
#include "platform/engine/detail/ByteReader.h"
#include "platform/engine/detail/ImageDxt.h"
#include "platform/engine/detail/ImageFormats.h"

namespace Unigine {
namespace detail {
namespace {

constexpr uint32_t MAGIC = 0x20534444;  // "DDS "
constexpr uint32_t HEADER_SIZE = 124;
constexpr uint32_t PIXEL_FORMAT_SIZE = 32;
// The four characters are packed with the first in the lowest byte: 0x44 is 'D', 0x58 'X', 0x54
// 'T' and 0x31 '1'.
constexpr uint32_t FOURCC_DXT1 = 0x31545844;
constexpr uint32_t FOURCC_DXT5 = 0x35545844;
constexpr uint32_t PF_ALPHA = 0x1, PF_FOURCC = 0x4, PF_RGB = 0x40;
constexpr uint32_t FLAGS_TEXTURE = 0x1 | 0x2 | 0x4 | 0x1000;  // caps, height, width, pixel format
constexpr uint32_t FLAG_PITCH = 0x8, FLAG_LINEAR_SIZE = 0x80000;
constexpr uint32_t CAPS_TEXTURE = 0x1000;
constexpr uint32_t CAPS2_CUBE_OR_VOLUME = 0x200 | 0x200000;
constexpr int MAX_SIZE = 16384;

// The masks are in the order red, green, blue, alpha, and bits is the size of a whole texel.
struct PixelFormat {
    uint32_t flags = 0, fourCC = 0, bits = 0, masks[4] = {};
};

// Byte position (0-3) of an 8-bit mask, -1 otherwise.
int maskByte(uint32_t mask) {
    // Only whole, byte-aligned masks match: 0xff0000 gives 2, while the 5-bit red mask 0xf800
    // gives -1.
    for (int b = 0; b < 4; ++b)
        if (mask == 0xffu << (8 * b)) return b;
    return -1;
}

bool decodeUncompressed(const PixelFormat& pf, const uint8_t* texels, DdsImage& image, std::string& reason) {
    const int pixelBytes = int(pf.bits / 8);
    // Maps each output channel to its byte in the source texel. A file storing blue first has red
    // mask 0xff0000 and blue mask 0xff, so red is taken from byte 2 and blue from byte 0.
    int position[4];
    for (int c = 0; c < 3; ++c) position[c] = maskByte(pf.masks[c]);
    position[3] = pf.flags & PF_ALPHA ? maskByte(pf.masks[3]) : -1;
    for (int c = 0; c < 4; ++c) {
        // The upper bound matters for 24-bit texels: a mask of 0xff000000 names byte 3, which
        // belongs to the next texel or lies past the end of the data.
        if ((c < 3 || pf.flags & PF_ALPHA) && (position[c] < 0 || position[c] >= pixelBytes)) {
            reason = "unsupported DDS channel masks";
            return false;
        }
    }
    const size_t count = size_t(image.width) * image.height;
    image.rgba = PixelBytes(count * 4);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* in = texels + i * pixelBytes;
        uint8_t* out = image.rgba.data() + i * 4;
        // Position -1 is left only for alpha in files without the alpha flag, which become opaque.
        for (int c = 0; c < 4; ++c) out[c] = position[c] < 0 ? 255 : in[position[c]];
    }
    image.sourceFormat = pf.flags & PF_ALPHA ? Image::FORMAT_RGBA8 : Image::FORMAT_RGB8;
    return true;
}

}  // namespace

// The image is reset at the start and its size is set before the texels are checked, so its
// contents count only when true is returned.
bool readDds(const uint8_t* data, size_t size, DdsImage& image, std::string& reason) {
    image = DdsImage();
    ByteReader in(data, size);
    if (in.value<uint32_t>() != MAGIC || !in.ok()) {
        reason = in.ok() ? "not a DDS file (bad magic)" : "truncated DDS header";
        return false;
    }
    const uint32_t headerSize = in.value<uint32_t>();
    in.value<uint32_t>();  // flags: readers rely on the pixel format instead
    const uint32_t height = in.value<uint32_t>(), width = in.value<uint32_t>();
    in.skip(4 + 4 + 4 + 11 * 4);  // pitch, depth, mip count, reserved
    PixelFormat pf;
    const uint32_t pfSize = in.value<uint32_t>();
    pf.flags = in.value<uint32_t>();
    pf.fourCC = in.value<uint32_t>();
    pf.bits = in.value<uint32_t>();
    for (uint32_t& mask : pf.masks) mask = in.value<uint32_t>();
    in.value<uint32_t>();  // caps
    const uint32_t caps2 = in.value<uint32_t>();
    in.skip(3 * 4);
    // One check covers all the reads above, as none of the fields after the magic is used before
    // it. The last skip ends the header at byte 128, where the texels start.
    if (!in.ok()) {
        reason = "truncated DDS header";
        return false;
    }
    if (headerSize != HEADER_SIZE || pfSize != PIXEL_FORMAT_SIZE) {
        reason = "unknown DDS header version";
        return false;
    }
    // The limit keeps the casts to int and the size products below in range: 16384 x 16384 texels
    // in RGBA8 are 1 GiB.
    if (width == 0 || height == 0 || width > MAX_SIZE || height > MAX_SIZE) {
        reason = "DDS size " + std::to_string(width) + "x" + std::to_string(height) + " out of range";
        return false;
    }
    if (caps2 & CAPS2_CUBE_OR_VOLUME) {
        reason = "cube and volume DDS files are not supported";
        return false;
    }
    image.width = int(width);
    image.height = int(height);

    // The FourCC flag is tested first, so it wins when a file sets the RGB flag too.
    if (pf.flags & PF_FOURCC) {
        const bool dxt5 = pf.fourCC == FOURCC_DXT5;
        if (!dxt5 && pf.fourCC != FOURCC_DXT1) {
            reason = "unsupported DDS compression";
            return false;
        }
        const int format = dxt5 ? Image::FORMAT_DXT5 : Image::FORMAT_DXT1;
        // Takes the blocks of the top level only; smaller mip levels that follow stay unread. A
        // 5x5 DXT1 level is 2x2 blocks, or 32 bytes.
        const uint8_t* blocks = in.skip(faceBytes(format, image.width, image.height));
        if (!blocks) {
            reason = "truncated DDS texels";
            return false;
        }
        image.rgba = PixelBytes(size_t(width) * height * 4);
        decodeDxt(dxt5, blocks, image.width, image.height, image.rgba.data());
        image.sourceFormat = format;
        return true;
    }
    if (!(pf.flags & PF_RGB) || (pf.bits != 24 && pf.bits != 32)) {
        reason = "unsupported DDS pixel format";
        return false;
    }
    // Rows are taken as tightly packed, as the pitch field was skipped: a 24-bit row of 5 texels
    // is 15 bytes.
    const uint8_t* texels = in.skip(size_t(width) * height * (pf.bits / 8));
    if (!texels) {
        reason = "truncated DDS texels";
        return false;
    }
    return decodeUncompressed(pf, texels, image, reason);
}

// pixels must hold faceBytes() bytes for the given format and size; the length is not passed in
// and so cannot be checked.
bool writeDds(int format, int width, int height, const uint8_t* pixels, std::vector<uint8_t>& file,
              std::string& reason) {
    PixelFormat pf;
    uint32_t flags = FLAGS_TEXTURE, pitchOrSize = 0;
    const size_t bytes = faceBytes(format, width, height);
    switch (format) {
        case Image::FORMAT_RGBA8:
            // Red in the lowest byte matches the memory order of the pixels, so they can be copied
            // without swapping channels.
            pf = {PF_RGB | PF_ALPHA, 0, 32, {0xff, 0xff00, 0xff0000, 0xff000000u}};
            flags |= FLAG_PITCH;
            pitchOrSize = uint32_t(width) * 4;
            break;
        case Image::FORMAT_RGB8:
            pf = {PF_RGB, 0, 24, {0xff, 0xff00, 0xff0000, 0}};
            flags |= FLAG_PITCH;
            pitchOrSize = uint32_t(width) * 3;
            break;
        case Image::FORMAT_DXT1:
        case Image::FORMAT_DXT5:
            pf = {PF_FOURCC, format == Image::FORMAT_DXT5 ? FOURCC_DXT5 : FOURCC_DXT1, 0, {}};
            flags |= FLAG_LINEAR_SIZE;
            // Block formats store the size of the whole level here, whereas the uncompressed ones
            // store the bytes of one row.
            pitchOrSize = uint32_t(bytes);
            break;
        default:
            reason = "DDS files hold RGBA8, RGB8, DXT1 or DXT5 only";
            return false;
    }
    if (width <= 0 || height <= 0 || width > MAX_SIZE || height > MAX_SIZE) {
        reason = "DDS size out of range";
        return false;
    }
    // Word 0 is the magic and words 1 to 31 are the 124-byte header. Words not set below stay
    // zero, and the pixel format starts at word 19, which is byte 76.
    uint32_t header[32] = {};
    header[0] = MAGIC;
    header[1] = HEADER_SIZE;
    header[2] = flags;
    header[3] = uint32_t(height);
    header[4] = uint32_t(width);
    header[5] = pitchOrSize;
    header[19] = PIXEL_FORMAT_SIZE;
    header[20] = pf.flags;
    header[21] = pf.fourCC;
    header[22] = pf.bits;
    for (int c = 0; c < 4; ++c) header[23 + c] = pf.masks[c];
    header[27] = CAPS_TEXTURE;
    file.resize(sizeof header + bytes);
    // Writing the lowest byte first gives a little-endian file whatever the byte order of the
    // host.
    for (int i = 0; i < 32; ++i)
        for (int b = 0; b < 4; ++b) file[size_t(i) * 4 + b] = uint8_t(header[i] >> (8 * b));
    std::copy_n(pixels, bytes, file.data() + sizeof header);
    return true;
}

}  // namespace detail
}  // namespace Unigine
