/*
 * Interleaves band-sequential bytes into RGBA pixels, building them in a local buffer that
 * replaces the caller's only once the checks have passed.
 */
#include "core/tool/gis/detail/BandPixels.h"

#include <cstddef>
#include <utility>

namespace ZKSmartTool::detail {

bool bandsToRgba(const std::vector<std::uint8_t>& bands, int width, int height, int channels,
                 std::vector<std::uint8_t>& rgba)
{
    if (channels < 1 || channels > 4 || width < 0 || height < 0)
        return false;
    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    // Surplus bytes are ignored; 2 x 2 pixels in 3 bands need at least 12.
    if (bands.size() < pixels * std::size_t(channels))
        return false;
    // Band b starts b * pixels bytes in: with 4 pixels, pixel 1 of band 2 is byte 9.
    auto band = [&](int b, std::size_t i) { return bands[std::size_t(b) * pixels + i]; };

    std::vector<std::uint8_t> out(pixels * 4);
    for (std::size_t i = 0; i < pixels; ++i) {
        std::uint8_t* p = &out[i * 4];
        switch (channels) {
        case 1:
            p[0] = p[1] = p[2] = band(0, i);
            p[3] = 255;
            break;
        case 2:
            p[0] = band(0, i);
            p[1] = band(1, i);
            p[2] = 0;
            p[3] = 255;
            break;
        default:
            p[0] = band(0, i);
            p[1] = band(1, i);
            p[2] = band(2, i);
            p[3] = channels == 4 ? band(3, i) : 255;
            break;
        }
    }
    // Nothing reads the bands after this, so both arguments may even be the same vector.
    rgba = std::move(out);
    return true;
}

}  // namespace ZKSmartTool::detail
