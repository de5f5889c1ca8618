/*
 * Gives the RGB value of a colour index by lookup in a 256-entry table built at compile time from
 * ten listed colours, 240 computed ones and six greys. Indexes outside 1 to 255 get the default
 * white, so a caller may pass whatever integer a drawing holds.
 */
#include "platform/dwgworks/detail/ColorIndex.h"

#include <array>

namespace DwgWorks::detail {
namespace {

// Indexes 10 to 249: 24 hues 15 degrees apart, each in five brightnesses, the
// even index fully saturated and the odd one half.
constexpr double brightness[5] = {255, 165, 127, 76, 38};

constexpr std::uint8_t channel(double value)
{
    // Truncates, so 127.5 becomes 127; rounding here would shift many table entries by one.
    return static_cast<std::uint8_t>(value);
}

// Index 30 has hue 2 and top 255, so rise is 255 * 2 / 4 = 127.5 and the result is 255,127,0.
// Index 11 has hue 0 and bottom 127.5, which gives 255,127,127.
constexpr Rgb palette(int index)
{
    const int hue = index / 10 - 1;  // 0..23
    const double top = brightness[(index % 10) / 2];
    const double bottom = index % 2 ? top / 2 : 0;
    const int sector = hue / 4;  // 60 degrees
    const double rise = bottom + (top - bottom) * (hue % 4) / 4.0;
    const double fall = top - (top - bottom) * (hue % 4) / 4.0;
    double r = 0, g = 0, b = 0;
    switch (sector) {
    case 0: r = top; g = rise; b = bottom; break;
    case 1: r = fall; g = top; b = bottom; break;
    case 2: r = bottom; g = top; b = rise; break;
    case 3: r = bottom; g = fall; b = top; break;
    case 4: r = rise; g = bottom; b = top; break;
    default: r = top; g = bottom; b = fall; break;
    }
    return {channel(r), channel(g), channel(b)};
}

constexpr std::array<Rgb, 256> makeTable()
{
    std::array<Rgb, 256> table{};
    const Rgb first[10] = {{255, 255, 255}, {255, 0, 0}, {255, 255, 0}, {0, 255, 0}, {0, 255, 255},
                           {0, 0, 255},     {255, 0, 255}, {255, 255, 255}, {128, 128, 128}, {192, 192, 192}};
    for (int i = 0; i < 10; ++i) table[i] = first[i];
    for (int i = 10; i < 250; ++i) table[i] = palette(i);
    const std::uint8_t greys[6] = {51, 91, 132, 173, 214, 255};
    for (int i = 0; i < 6; ++i) table[250 + i] = {greys[i], greys[i], greys[i]};
    return table;
}

constexpr std::array<Rgb, 256> table = makeTable();

}  // namespace

Rgb indexColor(int index)
{
    return index >= 1 && index <= 255 ? table[index] : Rgb{};
}

}  // namespace DwgWorks::detail
