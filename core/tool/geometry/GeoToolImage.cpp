/*
 * Stores and reads images in a binary stream, converts them to and from WebP, unpacks
 * length-prefixed LZMA blocks and drives the conversion of an HSF file through the graphics
 * director. WriteImage and ReadImage mirror each other field by field, so a change to one needs
 * the same change in the other. The readers compare declared sizes with the bytes left in the
 * stream before they allocate or decode. ReadImage and WebPDecode touch the target image after
 * their checks have passed.
 */
#include <webp/decode.h>
#include <webp/encode.h>

#include <algorithm>

#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/format/CZKFTLzmaTool.h"
#include "platform/format/StreamBounds.h"
#include "platform/graph/IGIDirector.h"

using ZKSmartZkg::SZKLGZkgClr;
using ZKSmartZkg::SZKLGZkgGeoImage;
using ZKSmartZkg::SZKLGZkgGeoImageStream;

namespace {

// libwebp takes quality on a scale from 0 to 100.
constexpr float kWebPQuality = 70.0f;
constexpr int kHsfExportVersion = 4;
const wchar_t* const kDisplacementSettings = L"CompDisplacement.ini";

// Stored names are UTF-16; wide text holds code points.
std::vector<std::uint16_t> toUtf16(const std::wstring& text)
{
    std::vector<std::uint16_t> units;
    units.reserve(text.size());
    for (wchar_t c : text)
    {
        const auto code = static_cast<std::uint32_t>(c);
        // Code points above 0xFFFF become a surrogate pair: 0x1F600 less 0x10000 is 0xF600, which
        // gives 0xD83D and 0xDE00. Values beyond 0x10FFFF have no UTF-16 form and are replaced by
        // 0xFFFD.
        if (code >= 0x10000 && code <= 0x10FFFF)
        {
            units.push_back(static_cast<std::uint16_t>(0xD800 + ((code - 0x10000) >> 10)));
            units.push_back(static_cast<std::uint16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        }
        else
        {
            units.push_back(static_cast<std::uint16_t>(code <= 0xFFFF ? code : 0xFFFD));
        }
    }
    return units;
}

std::wstring fromUtf16(const std::vector<std::uint16_t>& units)
{
    std::wstring text;
    text.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i)
    {
        const std::uint32_t unit = units[i];
        // A pair needs a high unit directly followed by a low one; the index test keeps a high
        // unit at the very end from reading past the vector. Unpaired surrogates are copied as
        // they are.
        const bool pair = unit >= 0xD800 && unit < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
                          units[i + 1] < 0xE000;
        if (pair)
        {
            // The increment consumes the low unit, so the loop goes on after the pair.
            text.push_back(static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (units[++i] - 0xDC00)));
            continue;
        }
        text.push_back(static_cast<wchar_t>(unit));
    }
    return text;
}

bool readU32(ZKSmartSerial::CZKFTSerialReader& reader, std::uint32_t& value)
{
    // Leaves value untouched when fewer than four bytes remain.
    if (ZKSmartFormat::BytesLeft(*reader.GetStream()) < 4)
        return false;
    reader.ReadUInt32(value);
    return true;
}

}  // namespace

void CZKTLGeoTool::WriteClr(const SZKLGZkgClr& clr, ZKSmartSerial::CZKFTSerialWriter& writer)
{
    // ReadClr depends on this channel order.
    writer.WriteUInt8(clr.r);
    writer.WriteUInt8(clr.g);
    writer.WriteUInt8(clr.b);
    writer.WriteUInt8(clr.a);
}

void CZKTLGeoTool::ReadClr(SZKLGZkgClr& clr, ZKSmartSerial::CZKFTSerialReader& reader)
{
    reader.ReadUInt8(clr.r);
    reader.ReadUInt8(clr.g);
    reader.ReadUInt8(clr.b);
    reader.ReadUInt8(clr.a);
}

void CZKTLGeoTool::WriteImage(ZKSmartSerial::CZKFTSerialWriter& writer, const SZKLGZkgGeoImage& image)
{
    writer.WriteUInt32(image.width);
    writer.WriteUInt32(image.height);
    const std::vector<std::uint16_t> name = toUtf16(image.name);
    // The length counts UTF-16 units, not characters, because ReadImage takes two bytes for each.
    writer.WriteUInt32(static_cast<std::uint32_t>(name.size()));
    for (std::uint16_t unit : name)
        writer.WriteUInt16(unit);
    // The version goes in front of the transform since ReadSerial needs it to interpret what
    // follows.
    writer.WriteUInt32(ZKIM::GeometryPrimitiveResource::CZKIMTransf::SerialVersion);
    image.transf.WriteSerial(writer, ZKIM::GeometryPrimitiveResource::CZKIMTransf::SerialVersion);
    // The pixel block always has the declared size (zero-padded), so a reader stays in step.
    ZKSmartFormat::CZKFTOutStream& out = *writer.GetStream();
    const std::uint64_t total = image.PixelByteCount();
    // Pixels beyond the declared size are not written. With 16 bytes declared and 10 present, 6
    // zeros follow.
    const std::size_t present = static_cast<std::size_t>(std::min<std::uint64_t>(total, image.pixels.size()));
    out.Write(image.pixels.data(), present);
    static const std::vector<std::uint8_t> zeros(64 * 1024, 0);
    // Padding goes out in blocks of at most 65536 bytes, so 150000 missing bytes take two full
    // blocks and one of 18928. A short write ends the loop instead of repeating it for a large
    // declared size.
    for (std::uint64_t left = total - present; left > 0;)
    {
        const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(left, zeros.size()));
        if (out.Write(zeros.data(), chunk) != chunk)
            return;
        left -= chunk;
    }
}

void CZKTLGeoTool::ReadImage(ZKSmartSerial::CZKFTSerialReader& reader, SZKLGZkgGeoImage& image)
{
    ZKSmartFormat::CZKFTInStream& stream = *reader.GetStream();
    // Everything is read into a local image and moved out at the end. A failed read therefore
    // leaves the caller's image as it was, which is the sole sign of failure, although the stream
    // has already advanced.
    SZKLGZkgGeoImage read;
    std::uint32_t nameLength = 0;
    // The product is formed in 64 bits: a length of 0x80000000 doubled in 32 bits would wrap to 0
    // and pass the test.
    if (!readU32(reader, read.width) || !readU32(reader, read.height) || !readU32(reader, nameLength) ||
        ZKSmartFormat::BytesLeft(stream) < std::uint64_t{nameLength} * 2)
        return;
    std::vector<std::uint16_t> name(nameLength);
    for (std::uint16_t& unit : name)
        reader.ReadUInt16(unit);
    read.name = fromUtf16(name);
    std::uint32_t version = 0;
    if (!readU32(reader, version) || ZKSmartFormat::BytesLeft(stream) < 12 * sizeof(double) || !read.transf.ReadSerial(reader, version))
        return;
    const std::uint64_t pixelBytes = read.PixelByteCount();
    // Checked before the resize, so that a damaged width or height cannot trigger a huge
    // allocation.
    if (ZKSmartFormat::BytesLeft(stream) < pixelBytes)
        return;
    read.pixels.resize(static_cast<std::size_t>(pixelBytes));
    std::size_t length = read.pixels.size();
    // Read changes length to the number of bytes it delivered, so a short read is caught by the
    // comparison.
    if (length > 0 && (!stream.Read(read.pixels.data(), length) || length != read.pixels.size()))
        return;
    image = std::move(read);
}

bool CZKTLGeoTool::DecodeToOutStream(ZKSmartSerial::CZKFTSerialReader& reader, ZKSmartFormat::CZKFTOutStream& out)
{
    ZKSmartFormat::CZKFTInStream& in = *reader.GetStream();
    // With start at 100 and a stored length of 20, 16 bytes must follow the length field and the
    // block ends at 120.
    const std::int64_t start = in.Tell();
    std::uint32_t length = 0;
    // The length counts its own four bytes; the block must lie inside the stream.
    const bool fits = readU32(reader, length) && length >= 4 && length - 4 <= ZKSmartFormat::BytesLeft(in);
    const std::int64_t end = start + std::int64_t{length};
    const bool decoded = fits && ZKSmartLzma::CZKFTLzmaTool::Decode(in, out) && in.Tell() <= end;
    // Success moves to the declared end even if the decoder stopped earlier, so the next field is
    // found. Failure returns to the length field, which lets the caller try another reading.
    in.Seek(decoded ? end : start);
    return decoded;
}

bool CZKTLGeoTool::CheckImageHaveAlph(const SZKLGZkgGeoImage& image)
{
    if (image.pixels.empty() || image.height == 0)
        return false;
    // Limits the scan to whole pixels that are both declared and present, four bytes each with
    // alpha last. One alpha other than 255 is enough.
    const std::size_t count = std::min<std::uint64_t>(image.PixelByteCount(), image.pixels.size()) / 4;
    for (std::size_t i = 0; i < count; ++i)
    {
        if (image.pixels[i * 4 + 3] != 255)
            return true;
    }
    return false;
}

bool CZKTLGeoTool::WebPEncode(const SZKLGZkgGeoImage& image, SZKLGZkgGeoImageStream& stream)
{
    if (image.width == 0 || image.height == 0 || image.pixels.size() < image.PixelByteCount())
        return false;
    std::uint8_t* encoded = nullptr;
    const std::size_t size = WebPEncodeRGBA(image.pixels.data(), static_cast<int>(image.width),
                                            static_cast<int>(image.height), static_cast<int>(image.width * 4),
                                            kWebPQuality, &encoded);
    // libwebp reports failure as size 0. Its output buffer belongs to the caller and has to go
    // back through WebPFree on both paths.
    if (size == 0)
    {
        WebPFree(encoded);
        return false;
    }
    stream.size = static_cast<std::uint32_t>(size);
    stream.data.assign(encoded, encoded + size);
    WebPFree(encoded);
    return true;
}

bool CZKTLGeoTool::WebPDecode(const SZKLGZkgGeoImageStream& stream, SZKLGZkgGeoImage& image)
{
    // The smaller of the declared and the held size keeps the decoder inside the buffer.
    const std::size_t size = std::min<std::size_t>(stream.size, stream.data.size());
    if (size == 0)
        return false;
    int width = 0;
    int height = 0;
    if (!WebPGetInfo(stream.data.data(), size, &width, &height))
        return false;
    std::uint8_t* decoded = WebPDecodeRGBA(stream.data.data(), size, &width, &height);
    if (!decoded)
        return false;
    image.width = static_cast<std::uint32_t>(width);
    image.height = static_cast<std::uint32_t>(height);
    // Width and height have to be set first, because PixelByteCount derives the copy length from
    // them.
    image.pixels.assign(decoded, decoded + image.PixelByteCount());
    WebPFree(decoded);
    return true;
}

bool CZKTLGeoTool::CvtHsfToZkg(const std::wstring& hsfPath, const std::wstring& zkgPath)
{
    ZKSmartGraph::IGIDirector* director = ZKSmartGraph::GetIGIDirector();
    ZKSmartGraph::IGIDocument* document = director->CreateDocument(0, 0);
    if (!document)
        return false;
    bool converted = document->LoadHsf(hsfPath, 0) && document->GetExport()->PrepareExport(L"", 0);
    if (converted)
    {
        const std::wstring settings = CZKTLStrTool::GetAbsPath(CZKTLFileTool::GetModPath() + kDisplacementSettings);
        converted = document->ExportToZkg(zkgPath, CZKTLFileTool::GetPureName(zkgPath), settings, kHsfExportVersion);
    }
    // Reached after success and after failure alike, so a created document is released exactly
    // once.
    director->ReleaseDocument(document);
    return converted;
}
