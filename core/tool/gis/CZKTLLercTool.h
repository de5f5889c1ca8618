#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/zkg/SZKLGZkgGeo.h"

namespace ZKSmartTool {

// Raster files holding one LERC blob: RGBA image records and general LERC rasters.
class CZKTLLercTool
{
public:
    // A LERC raster: bands x rows x columns x valuesPerPixel elements of dataType,
    // band after band, each band row by row from the top, as raw bytes.
    struct SZKTLLercData
    {
        std::int32_t columns = 0;
        std::int32_t rows = 0;
        std::int32_t valuesPerPixel = 0;
        std::int32_t bands = 1;
        // LERC codes: 0 int8, 1 uint8, 2 int16, 3 uint16, 4 int32, 5 uint32, 6 float32, 7 float64.
        std::int32_t dataType = 0;
        std::vector<std::uint8_t> data;
    };

    // Bytes of one element of a LERC data type; 0 for an unknown type.
    static int ElementSize(std::int32_t dataType);

    // The image's RGBA bytes as a four-band unsigned 8-bit blob, band k holding
    // the k-th quarter of the byte sequence. False when LERC fails or the file
    // cannot be written.
    static bool EncodeGeoImageToFile(const ZKSmartZkg::SZKLGZkgGeoImage& image, const std::wstring& path, double maxError);
    // Reads an unsigned 8-bit blob of one value per pixel and at most 4 bands;
    // missing channels are 255.
    static bool DecodeFileToGeoImage(ZKSmartZkg::SZKLGZkgGeoImage& image, const std::wstring& path);

    // False when LERC fails, the data does not hold the counted elements, or the file cannot be written.
    static bool EncodeLercDataToFile(const SZKTLLercData& data, const std::wstring& path, double maxError);
    // On failure the record holds no data.
    static bool DecodeFileToLercData(SZKTLLercData& data, const std::wstring& path);
};

}  // namespace ZKSmartTool
