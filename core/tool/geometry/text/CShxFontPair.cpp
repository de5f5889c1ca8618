/*
 * Draws a line of text with two fonts that share one pen position: the font that drew a character
 * hands its end point to the other, so the next character can come from either.
 */
#include "core/tool/geometry/text/CShxFontPair.h"

#include <cstdint>

#include "core/tool/geometry/text/detail/GbkText.h"

namespace ZKSmartTool {

double CShxFontPair::DrawText(IGlyphCallback& callback, const std::string& text, double x, double y)
{
    normal.SetPen(x, y);
    big.SetPen(x, y);
    normal.UpdateScale();
    big.UpdateScale();
    callback.BeginStroke();
    callback.AddStrokePoint(x, y);
    const bool hasBig = big.GetKind() != CShxFont::kNone;
    for (std::size_t i = 0; i < text.size() && text[i] != '\0'; ++i)
    {
        const auto byte = static_cast<std::uint8_t>(text[i]);
        CShxFont* drawer = &normal;
        CShxFont* other = &big;
        std::uint32_t code = byte;
        if (hasBig && big.IsLeadByte(byte))
        {
            if (i + 1 >= text.size())
                break;
            // The lead byte becomes the high half: 0xB0 followed by 0xA1 gives code 0xB0A1.
            code = (std::uint32_t{byte} << 8) | static_cast<std::uint8_t>(text[++i]);
            drawer = &big;
            other = &normal;
        }
        drawer->DrawShape(callback, code);
        other->SetPen(drawer->GetPenX(), drawer->GetPenY());
    }
    callback.EndStroke();
    // The normal font's pen is current even when the big font drew last, because the loop copies
    // it over.
    return normal.GetPenX() - x;
}

double CShxFontPair::DrawWideText(IGlyphCallback& callback, const std::wstring& text, double x, double y)
{
    return DrawText(callback, detail::WideToGbk(text), x, y);
}

}  // namespace ZKSmartTool
