#pragma once

#include <cstdint>
#include <string>

namespace ZKSmartTool {

// A window of a raster in pixels, rows from the top.
struct SZKTLRasterWindow
{
    int column = 0;
    int row = 0;
    int width = 0;
    int height = 0;
};

// A raster of byte bands made by the GDAL library: a file opened read-only or
// a canvas in memory. Buffers are band-sequential: band b fills bytes b*w*h to
// (b+1)*w*h - 1 of a w x h buffer, each band row by row from the top.
class IZKTLGdalRaster
{
public:
    virtual ~IZKTLGdalRaster() = default;

    virtual std::int32_t GetWidth() const = 0;
    virtual std::int32_t GetHeight() const = 0;
    virtual std::int32_t GetBands() const = 0;

    // The first `bands` bands of the window resampled into a bufferWidth x
    // bufferHeight buffer; false when GDAL cannot read them.
    virtual bool Read(const SZKTLRasterWindow& window, int bands, std::uint8_t* bytes, int bufferWidth,
                      int bufferHeight) = 0;
    // A bufferWidth x bufferHeight buffer of `bands` bands resampled into the
    // window; false for a raster opened read-only or a window GDAL cannot write.
    virtual bool Write(const SZKTLRasterWindow& window, int bands, const std::uint8_t* bytes, int bufferWidth,
                       int bufferHeight) = 0;
    // A JPEG copy of the raster; false when it cannot be written.
    virtual bool SaveAsJpeg(const std::wstring& path) const = 0;
};

}  // namespace ZKSmartTool
