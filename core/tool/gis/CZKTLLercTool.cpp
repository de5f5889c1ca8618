/*
 * Reads and writes Lerc files through the Lerc C API, either as RGBA image records or as raw
 * rasters with a type code. Decoding loads the file, reads the blob's header, checks the claimed
 * size and then unpacks; encoding checks that the buffer matches its stated dimensions, compresses
 * in memory and writes the file. Failures of either direction are reported as false.
 */
#include "core/tool/gis/CZKTLLercTool.h"

#include <Lerc_c_api.h>

#include <fstream>
#include <iterator>
#include <limits>
#include <new>

#include "core/tool/util/detail/NativePath.h"

namespace ZKSmartTool {
namespace {

// Length of the header array passed to lerc_getBlobInfo; the kInfo constants below are positions
// in it.
constexpr int kBlobInfoSize = 11;
constexpr int kInfoDataType = 1;
constexpr int kInfoValuesPerPixel = 2;
constexpr int kInfoColumns = 3;
constexpr int kInfoRows = 4;
constexpr int kInfoBands = 5;
constexpr int kUnsignedByte = 1;
constexpr int kImageBands = 4;
// Decoded rasters are held in memory; a blob claiming more is refused.
constexpr std::uint64_t kMaxDecodedBytes = std::uint64_t(1) << 32;

struct BlobInfo
{
    int dataType = 0;
    int valuesPerPixel = 0;
    int columns = 0;
    int rows = 0;
    int bands = 0;
};

bool readFile(const std::wstring& path, std::vector<unsigned char>& bytes)
{
    std::ifstream file(detail::toNativePath(path), std::ios::binary);
    if (!file)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    // The Lerc calls take the length as an unsigned int, so this limit keeps the casts in blobInfo
    // and decodeBlob from cutting it short.
    return !bytes.empty() && bytes.size() <= std::numeric_limits<unsigned int>::max();
}

bool writeFile(const std::wstring& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream file(detail::toNativePath(path), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes, so a late write error still shows in the check below. A
    // file that did not open fails there too.
    file.close();
    return !file.fail();
}

bool blobInfo(const std::vector<unsigned char>& blob, BlobInfo& info)
{
    unsigned int values[kBlobInfoSize] = {};
    double ranges[3] = {};
    if (lerc_getBlobInfo(blob.data(), static_cast<unsigned int>(blob.size()), values, ranges, kBlobInfoSize, 3) != 0)
        return false;
    info.dataType = static_cast<int>(values[kInfoDataType]);
    info.valuesPerPixel = static_cast<int>(values[kInfoValuesPerPixel]);
    info.columns = static_cast<int>(values[kInfoColumns]);
    info.rows = static_cast<int>(values[kInfoRows]);
    info.bands = static_cast<int>(values[kInfoBands]);
    // decodedSize converts these counts to unsigned, so zero and negative values must be stopped
    // here.
    return info.valuesPerPixel > 0 && info.columns > 0 && info.rows > 0 && info.bands > 0;
}

// Byte count of the decoded raster; 0 when it is unknown or too large to hold.
std::uint64_t decodedSize(const BlobInfo& info)
{
    // An unknown type has element size 0, which makes the product 0 and so refuses the blob. One
    // band of 512 x 256 floats gives 512 * 256 * 4 = 524288 bytes.
    const int elementSize = CZKTLLercTool::ElementSize(info.dataType);
    const std::uint64_t size = std::uint64_t(info.bands) * std::uint64_t(info.rows) * std::uint64_t(info.columns) *
                               std::uint64_t(info.valuesPerPixel) * std::uint64_t(elementSize);
    return size <= kMaxDecodedBytes ? size : 0;
}

bool decodeBlob(const std::vector<unsigned char>& blob, const BlobInfo& info, std::vector<std::uint8_t>& decoded)
{
    const std::uint64_t size = decodedSize(info);
    if (size == 0)
        return false;
    // Even a size within the limit may not fit in memory; that becomes an ordinary failure instead
    // of an exception reaching the caller.
    try {
        decoded.assign(static_cast<std::size_t>(size), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The output pointer carries no length, so `decoded` must already have the size worked out
    // from these same dimensions. The 0 and null pointer mean that no validity mask is requested.
    if (lerc_decode(blob.data(), static_cast<unsigned int>(blob.size()), 0, nullptr, info.valuesPerPixel, info.columns,
                    info.rows, info.bands, static_cast<unsigned int>(info.dataType), decoded.data()) != 0) {
        decoded.clear();
        return false;
    }
    return true;
}

bool encodeToFile(const void* data, int dataType, int valuesPerPixel, int columns, int rows, int bands,
                  double maxError, const std::wstring& path)
{
    unsigned int size = 0;
    // Lerc is asked for the size first so that the buffer can be allocated before the encoding
    // call, which gets the same arguments.
    if (lerc_computeCompressedSize(data, static_cast<unsigned int>(dataType), valuesPerPixel, columns, rows, bands, 0,
                                   nullptr, maxError, &size) != 0)
        return false;
    std::vector<unsigned char> blob(size);
    unsigned int written = 0;
    if (lerc_encode(data, static_cast<unsigned int>(dataType), valuesPerPixel, columns, rows, bands, 0, nullptr,
                    maxError, blob.data(), size, &written) != 0)
        return false;
    // Trims the buffer to the bytes the encoder reports, so no unused tail ends up in the file.
    blob.resize(written);
    return writeFile(path, blob);
}

}  // namespace

int CZKTLLercTool::ElementSize(std::int32_t dataType)
{
    // 0 marks an unknown code, and callers rely on it to refuse the data.
    switch (dataType) {
    case 0:
    case 1:
        return 1;
    case 2:
    case 3:
        return 2;
    case 4:
    case 5:
    case 6:
        return 4;
    case 7:
        return 8;
    default:
        return 0;
    }
}

bool CZKTLLercTool::EncodeGeoImageToFile(const ZKSmartZkg::SZKLGZkgGeoImage& image, const std::wstring& path,
                                         double maxError)
{
    // Lerc gets a bare pointer and the dimensions, so a short pixel buffer would be read past its
    // end.
    if (image.width == 0 || image.height == 0 || image.pixels.size() != image.PixelByteCount())
        return false;
    return encodeToFile(image.pixels.data(), kUnsignedByte, 1, static_cast<int>(image.width),
                        static_cast<int>(image.height), kImageBands, maxError, path);
}

bool CZKTLLercTool::DecodeFileToGeoImage(ZKSmartZkg::SZKLGZkgGeoImage& image, const std::wstring& path)
{
    std::vector<unsigned char> blob;
    BlobInfo info;
    if (!readFile(path, blob) || !blobInfo(blob, info))
        return false;
    // Only byte rasters with one value per pixel and at most four bands fit into an RGBA record.
    if (info.dataType != kUnsignedByte || info.valuesPerPixel != 1 || info.bands > kImageBands)
        return false;
    std::vector<std::uint8_t> decoded;
    if (!decodeBlob(blob, info, decoded))
        return false;

    const std::size_t pixelCount = std::size_t(info.columns) * info.rows;
    image.width = static_cast<std::uint32_t>(info.columns);
    image.height = static_cast<std::uint32_t>(info.rows);
    // Filling with 255 first settles the channels the file lacks: a three-band file gets an opaque
    // alpha. The record is not touched before decoding has succeeded.
    image.pixels.assign(pixelCount * 4, 255);
    for (std::size_t i = 0; i < pixelCount; ++i)
        for (int k = 0; k < info.bands; ++k)
            image.pixels[i * 4 + k] = decoded[i * info.bands + k];
    return true;
}

bool CZKTLLercTool::EncodeLercDataToFile(const SZKTLLercData& data, const std::wstring& path, double maxError)
{
    const int elementSize = ElementSize(data.dataType);
    if (elementSize == 0 || data.columns <= 0 || data.rows <= 0 || data.bands <= 0 || data.valuesPerPixel <= 0)
        return false;
    const std::uint64_t expected = std::uint64_t(data.bands) * std::uint64_t(data.rows) * std::uint64_t(data.columns) *
                                   std::uint64_t(data.valuesPerPixel) * std::uint64_t(elementSize);
    // Guards the raw pointer passed on: one band of 100 x 50 floats must be exactly 20000 bytes.
    if (data.data.size() != expected)
        return false;
    return encodeToFile(data.data.data(), data.dataType, data.valuesPerPixel, data.columns, data.rows, data.bands,
                        maxError, path);
}

bool CZKTLLercTool::DecodeFileToLercData(SZKTLLercData& data, const std::wstring& path)
{
    // After a failure the bytes are empty, while the dimensions and type keep their earlier
    // values, so callers must go by the result.
    data.data.clear();
    std::vector<unsigned char> blob;
    BlobInfo info;
    std::vector<std::uint8_t> decoded;
    if (!readFile(path, blob) || !blobInfo(blob, info) || !decodeBlob(blob, info, decoded))
        return false;
    data.columns = info.columns;
    data.rows = info.rows;
    data.valuesPerPixel = info.valuesPerPixel;
    data.bands = info.bands;
    data.dataType = info.dataType;
    data.data = std::move(decoded);
    return true;
}

}  // namespace ZKSmartTool
